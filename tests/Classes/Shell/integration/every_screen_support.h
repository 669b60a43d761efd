// Every screen the app registers, opened by class name over the app's tabs
// with the sample world and the keys the tours give it: the tours' steps and
// openings, and a fixture that opens a screen afresh as its openers show it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ScreenRegistry.h"
#include "Shell/RVSideMenu.h"
#include "Shell/WelComeViewController.h"
#include "device/Location.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace kv::test {

using Arguments = std::vector<std::pair<std::string, std::string>>;

// Every step of the tours, as a verb and the rest of its line, the scripts
// in the order of their names.
inline const std::vector<std::pair<std::string, std::string>>& tourSteps() {
    static const std::vector<std::pair<std::string, std::string>> steps = [] {
        std::vector<std::pair<std::string, std::string>> found;
        std::vector<std::filesystem::path> scripts;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(KV_SOURCE_DIR) + "/tests/tours"))
            if (entry.path().extension() == ".script") scripts.push_back(entry.path());
        std::sort(scripts.begin(), scripts.end());
        for (const auto& script : scripts) {
            std::ifstream in(script);
            for (std::string line; std::getline(in, line);) {
                std::istringstream words(line);
                std::string verb, rest;
                if (!(words >> verb)) continue;
                std::getline(words >> std::ws, rest);
                found.emplace_back(verb, rest);
            }
        }
        return found;
    }();
    return steps;
}

// The keys each screen's first `open` step in the tours gives it: the sample
// world's records those screens show.
inline const std::map<std::string, Arguments, std::less<>>& tourOpenings() {
    static const std::map<std::string, Arguments, std::less<>> openings = [] {
        std::map<std::string, Arguments, std::less<>> found;
        for (const auto& [verb, rest] : tourSteps()) {
            std::istringstream words(rest);
            std::string name;
            if (verb != "open" || !(words >> name) || found.count(name)) continue;
            Arguments arguments;
            for (std::string pair; words >> pair;) {
                const auto equals = pair.find('=');
                if (equals != std::string::npos)
                    arguments.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
            }
            found.emplace(name, std::move(arguments));
        }
        return found;
    }();
    return openings;
}

// Every distinct set of keys the tours' `open` steps give the screen, in the
// order they first come; none when the tours never open it by name.
inline std::vector<Arguments> tourOpeningsOf(std::string_view name) {
    std::vector<Arguments> found;
    for (const auto& [verb, rest] : tourSteps()) {
        std::istringstream words(rest);
        std::string opened;
        if (verb != "open" || !(words >> opened) || opened != name) continue;
        Arguments arguments;
        for (std::string pair; words >> pair;) {
            const auto equals = pair.find('=');
            if (equals != std::string::npos)
                arguments.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
        if (std::find(found.begin(), found.end(), arguments) == found.end())
            found.push_back(std::move(arguments));
    }
    return found;
}

// Where the tours first put the phone: the screens that locate find stores there.
inline std::string tourPlace() {
    for (const auto& [verb, rest] : tourSteps())
        if (verb == "locate") return rest;
    return {};
}

class RegisteredScreen : public SandboxAppTest {
  public:
    // The screens the registry does not open, reached by a member's taps
    // over the tabs: the drawer, by the channel page's drawer button; the
    // channel page loading its first channel afresh, picked in the drawer
    // after another; the first start's channel chooser, which the channel
    // page lays over the window as the guide closes.
    static constexpr const char* kFirstStartChooser = "FirstStartChannelChooser";
    static const std::vector<std::string>& screensByRoad() {
        static const std::vector<std::string> roads = {"LeftSideViewController", "SharePlateViewController",
                                                       kFirstStartChooser};
        return roads;
    }

  protected:
    void SetUp() override {
        SandboxAppTest::SetUp();
        session_ = CFactoryClass::init();  // the session cache the launch makes
        auto location = LocationServices::shared();
        was_ = {location->servicesEnabled(), location->authorizationStatus(), location->currentLocation()};
        ASSERT_TRUE(location->applySetting(tourPlace()).ok()) << "the tours put the phone nowhere";
    }
    void TearDown() override {
        SandboxAppTest::TearDown();
        session_.reset();
        auto location = LocationServices::shared();
        location->setServicesEnabled(was_.enabled);
        location->setAuthorizationStatus(was_.status);
        if (was_.at) {
            location->setCurrentCoordinate(was_.at->coordinate, was_.at->horizontalAccuracy);
        } else {
            location->clearCurrentLocation();
        }
    }
    // The screen a member sees: the top of what is presented, else the top
    // of the selected tab's stack.
    static std::shared_ptr<ViewController> topScreen() {
        std::shared_ptr<ViewController> top = AppDelegate::shared()->tab()->selectedViewController();
        for (auto at = AppDelegate::shared()->window->rootViewController();
             at && at->presentedViewController(); at = at->presentedViewController())
            top = at->presentedViewController();
        if (auto stack = std::dynamic_pointer_cast<NavigationController>(top);
            stack && stack->topViewController())
            return stack->topViewController();
        return top;
    }
    // The views the app lays over the whole window as it starts.
    void noteTheAppsOwnViews() {
        for (const auto& level :
             {std::static_pointer_cast<View>(app->window), app->window->rootViewController()->view()})
            for (const auto& view : level->subviews()) appsOwn_.insert(view.get());
    }
    // The screen opened afresh over the tabs, as its openers show it, once
    // whatever an earlier tap opened (a screen, an alert, the keys, an
    // overlay) is put away. Its first answers in: no spinner over it.
    ::testing::AssertionResult openAfresh(const std::string& name) {
        const auto opening = tourOpenings().find(name);
        return openAfresh(name, opening != tourOpenings().end() ? opening->second : Arguments{});
    }
    // Whatever an earlier tap opened (a screen, an alert, the keys, an
    // overlay, the drawer) put away, and the first tab's stack at its root.
    std::shared_ptr<NavigationController> standOnTheFirstTab() {
        for (const auto& alert : AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        for (const auto& window : Application::shared()->windows()) {
            window->endEditing(true);
            for (const auto& overlay : window->overlays()) window->removeOverlay(overlay.get());
        }
        auto root = app->window->rootViewController();
        // A pop-up a tap laid over the whole app (a drop-down list, a
        // covering button) goes with the screen that laid it.
        for (const auto& level : {std::static_pointer_cast<View>(app->window), root->view()})
            for (const auto& laid : std::vector<std::shared_ptr<View>>(level->subviews()))
                if (!appsOwn_.count(laid.get())) laid->removeFromSuperview();
        auto tab = AppDelegate::shared()->tab();
        for (auto presenter : {std::static_pointer_cast<ViewController>(tab), root})
            if (presenter && presenter->presentedViewController())
                presenter->dismissViewControllerAnimated(false);
        if (auto menu = AppDelegate::shared()->sideController()) menu->hideMenuViewController();
        finger().settle();
        tab->setSelectedIndex(0);
        auto stack = std::dynamic_pointer_cast<NavigationController>(tab->selectedViewController());
        if (!stack) return nullptr;
        stack->popToRootViewControllerAnimated(false);
        finger().settle();
        return stack;
    }
    // The same with the keys given.
    ::testing::AssertionResult openAfresh(const std::string& name, const Arguments& arguments) {
        auto stack = standOnTheFirstTab();
        if (!stack) return ::testing::AssertionFailure() << "the first tab has no stack";
        openedFrom_ = server->requestCount();
        auto root = app->window->rootViewController();
        auto made = ScreenRegistry::shared().make(name, ScreenArguments(arguments));
        if (!made) return ::testing::AssertionFailure() << name << ": " << made.error().localizedDescription;
        if (made->how == ScreenOpening::How::Present) {
            root->presentViewController(made->controller, true);
        } else {
            stack->pushViewController(made->controller, true);
        }
        // A presented screen comes in its own navigation stack.
        auto shown = made->controller;
        if (auto inStack = std::dynamic_pointer_cast<NavigationController>(shown);
            inStack && inStack->topViewController())
            shown = inStack->topViewController();
        if (!finger().waitUntil([&] { return topScreen() == shown; }))
            return ::testing::AssertionFailure() << name << " never came on top";
        screen_ = topScreen();
        // Every answer it asked for in (a chat's server, never set up here, stays silent).
        test::waitForAnswers(*server);
        finger().waitUntil([&] { return ProgressOverlay::allOverlaysFor(*screen_->view()).empty(); });
        finger().settle();
        return ::testing::AssertionSuccess();
    }
    // The drawer brought out by its button on the channel page, the first
    // tab's root; nothing when a step of it fails.
    std::shared_ptr<ViewController> drawerOut(ViewController& page, std::string& why) {
        auto item = page.navigationItem()->leftBarButtonItem();
        std::shared_ptr<View> button;
        if (item && item->customView())
            for (const auto& found : finger().findAll([&](const View& view) {
                     return dynamic_cast<const Button*>(&view) &&
                            view.isDescendantOf(item->customView().get());
                 }))
                if (!button) button = found;
        if (!button) return why = "the channel page shows no drawer button", nullptr;
        finger().waitSinceLastTap(Driver::kMemberPace);
        if (!finger().tap(*button).ok()) return why = "the drawer button took no finger", nullptr;
        auto menu = AppDelegate::shared()->sideController();
        auto drawer = menu ? menu->leftMenuViewController : nullptr;
        if (!drawer || !finger().waitUntil([&] { return menu->visibleType != RVSideMenu::kMenuHidden; }))
            return why = "the drawer never came out", nullptr;
        finger().settle();
        return drawer;
    }
    // The drawer's rows, from the top.
    std::vector<std::shared_ptr<View>> drawerRows(ViewController& drawer) {
        auto rows = finger().findAll([&](const View& view) {
            return dynamic_cast<const TableViewCell*>(&view) && view.isDescendantOf(drawer.view().get());
        });
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a->convertRectTo(a->bounds(), nullptr).minY() <
                   b->convertRectTo(b->bounds(), nullptr).minY();
        });
        return rows;
    }
    // The channel chooser as a fresh start with no channel chosen shows it:
    // the app started anew, its channel page asking for the channels as it is
    // made; the guide the launch presents paged through by a finger to
    // 开始体验. The chooser is a window of its own over the app's: from here
    // on the finger reads and takes every window, topmost first.
    ::testing::AssertionResult chooserByFreshStart() {
        for (const auto& alert : AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        CFileOperate().deleteFilePath(Value("choosePlateInfo"));
        openedFrom_ = server->requestCount();
        relaunch();
        app->driver = std::make_unique<Driver>();
        appsOwn_.clear();
        noteTheAppsOwnViews();
        // What the launch finds with no channel chosen.
        if (auto cache = CUserInfoDTO::instance()) cache->setChannelState(true);
        auto guide = WelComeViewController::init();
        app->window->rootViewController()->presentViewController(guide, false);
        finger().settle();
        constexpr int kMostGuidePages = 8;
        for (int page = 0; !finger().findByText("开始体验"); ++page) {
            if (page == kMostGuidePages)
                return ::testing::AssertionFailure() << "the guide offers no 开始体验";
            finger().waitSinceLastTap(Driver::kMemberPace);
            if (!finger().swipe(*guide->view(), SwipeDirection::Left).ok())
                return ::testing::AssertionFailure() << "the guide's page took no swipe";
            finger().settle();
        }
        // The member has read the guide: what the app asked as it started has its answers.
        test::waitForAnswers(*server);
        finger().waitSinceLastTap(Driver::kMemberPace);
        if (!finger().tap("开始体验").ok()) return ::testing::AssertionFailure() << "开始体验 took no finger";
        if (!finger().waitForText("进入你感兴趣的分类吧"))
            return ::testing::AssertionFailure() << "no chooser came up";
        test::waitForAnswers(*server);
        finger().settle();
        auto stack = std::dynamic_pointer_cast<NavigationController>(
            AppDelegate::shared()->tab()->viewControllers().at(0));
        if (!stack || stack->viewControllers().empty())
            return ::testing::AssertionFailure() << "the first tab has no stack";
        screen_ = stack->viewControllers().front();
        return ::testing::AssertionSuccess();
    }
    // The drawer, by its button on the channel page; the channel page
    // loading its first channel, picked in the drawer after another channel
    // (the page loads only a channel it does not show already).
    ::testing::AssertionResult openByRoad(const std::string& name) {
        if (name == kFirstStartChooser) return chooserByFreshStart();
        auto stack = standOnTheFirstTab();
        if (!stack || stack->viewControllers().empty())
            return ::testing::AssertionFailure() << "the first tab has no stack";
        auto page = stack->viewControllers().front();
        openedFrom_ = server->requestCount();
        std::string why;
        auto drawer = drawerOut(*page, why);
        if (!drawer) return ::testing::AssertionFailure() << why;
        if (name == "LeftSideViewController") {
            screen_ = drawer;
            test::waitForAnswers(*server);
            finger().settle();
            return ::testing::AssertionSuccess();
        }
        for (const std::size_t pick : {std::size_t{1}, std::size_t{0}}) {
            if (pick == 0 && !(drawer = drawerOut(*page, why))) return ::testing::AssertionFailure() << why;
            const auto rows = drawerRows(*drawer);
            if (rows.size() <= pick) return ::testing::AssertionFailure() << "the drawer lists too few rows";
            // What the other channel asked is the road's, not the opening's.
            test::waitForAnswers(*server);
            if (pick == 0) openedFrom_ = server->requestCount();
            finger().waitSinceLastTap(Driver::kMemberPace);
            if (!finger().tap(*rows[pick]).ok())
                return ::testing::AssertionFailure() << "the drawer's row " << pick + 1 << " took no finger";
            test::waitForAnswers(*server);
            finger().waitUntil([&] { return ProgressOverlay::allOverlaysFor(*page->view()).empty(); });
            finger().settle();
        }
        screen_ = page;
        return ::testing::AssertionSuccess();
    }
    std::shared_ptr<ViewController> screen_;
    // How many requests the server had recorded as the last opening began:
    // those after it are the opening's own.
    std::size_t openedFrom_ = 0;
    std::shared_ptr<CFactoryClass> session_;
    std::set<const View*> appsOwn_;
    // The location service as the test found it.
    struct {
        bool enabled;
        AuthorizationStatus status;
        std::optional<Location> at;
    } was_{};
};

}  // namespace kv::test
