// A main screen of four navigation tabs in a shown window, touched through
// the driver, with a recording delegate that can refuse tabs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Shell/CustomedNavigationBarViewController.h"
#include "Shell/TavorTabBarController.h"
#include "foundation/RunLoop.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Window.h"

namespace kv::tabbar_test {

// A screen that counts its appearance calls.
class CountingScreen : public ViewController {
  public:
    int appeared = 0;
    int disappeared = 0;
    void viewDidAppear(bool) override { ++appeared; }
    void viewDidDisappear(bool) override { ++disappeared; }
};

// Keeps plain addresses for comparing identity and owns none of the controllers. With an empty
// refused set every tab is allowed.
class RecordingDelegate : public TavorTabBarControllerDelegate {
  public:
    std::set<const ViewController*> refused;
    // Every question in order, including those answered with no; shown gets only the tabs reported
    // as selected.
    std::vector<const ViewController*> asked;
    std::vector<const ViewController*> shown;

    bool tabBarControllerShouldSelectViewController(TavorTabBarController&, ViewController& c) override {
        // Recorded before the answer is worked out, so refused taps are counted too.
        asked.push_back(&c);
        return !refused.contains(&c);
    }
    void tabBarControllerDidSelectViewController(TavorTabBarController&, ViewController& c) override {
        shown.push_back(&c);
    }
};

// Builds a fresh main screen for each test. Index k means the same tab in roots, navs_ and the
// bar's buttons, until a test inserts or removes a tab.
class TabBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // From here on time moves only when a test advances it, so animations can be stopped
        // halfway.
        RunLoop::main().useManualClock();
        // The same controllers are kept twice: here under the base type that the initializer
        // takes, and in navs_ under the type that nav() returns.
        std::vector<std::shared_ptr<ViewController>> navs;
        std::vector<std::shared_ptr<Button>> buttons;
        for (int k = 0; k < 4; ++k) {
            auto root = std::make_shared<CountingScreen>();
            root->setTitle("根" + std::to_string(k));
            roots.push_back(root);
            auto nav = CustomedNavigationBarViewController::initWithRootViewController(root);
            navs_.push_back(nav);
            navs.push_back(nav);
            buttons.push_back(std::make_shared<Button>());
        }
        tabs = TavorTabBarController::initWithViewControllers(navs, buttons);
        // A plain pointer to a fixture member, which TearDown takes back.
        tabs->delegate = &delegate;
        tabs->tabBar()->setBackgroundImage(Image::named("img_home_newbg"));
        window = std::make_shared<Window>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        // Lets the first appearance finish, so that tests start from a settled screen.
        driver->runUntilIdle();
    }
    void TearDown() override {
        // Needs a controller in tabs, so a test that releases it has to put another in its place.
        tabs->delegate = nullptr;
        driver.reset();
        window->setRootViewController(nullptr);
        window.reset();
    }

    NavigationController& nav(std::size_t k) { return *navs_.at(k); }
    std::vector<const ViewController*> navs() const {
        std::vector<const ViewController*> list;
        for (const auto& n : navs_) list.push_back(n.get());
        return list;
    }
    Button& button(std::size_t k) { return *tabs->tabBar()->buttons().at(k); }
    // An ASSERT needs a void function and ends only this helper; the calling test goes on after a
    // failed tap.
    void tapTab(std::size_t k) { ASSERT_TRUE(driver->tap(button(k)).ok()) << "tab " << k; }
    // The title label the last redraw put on tab k's button.
    std::shared_ptr<Label> titleOf(std::size_t k) {
        for (const auto& v : button(k).subviews()) {
            auto label = std::dynamic_pointer_cast<Label>(v);
            // Badge dots are labels on the same button, so only a label with text counts as the
            // title.
            if (label && !label->text().empty()) return label;
        }
        return nullptr;
    }
    // The index whose navigation controller's view the transition view holds, or -1.
    int shownTab() {
        const auto& views = tabs->transitionView()->subviews();
        // No view, or a second one left behind by a switch, gives -1 and fails any comparison with
        // a tab.
        if (views.size() != 1) return -1;
        for (std::size_t k = 0; k < navs_.size(); ++k) {
            // A tab not shown yet may have no view; asking this way does not load one.
            if (navs_[k]->viewIfLoaded() == views.front()) return static_cast<int>(k);
        }
        return -1;
    }
    // Pushes a screen on tab k's stack and lets the push end.
    void pushOn(std::size_t k) {
        auto screen = std::make_shared<ViewController>();
        screen->setTitle("详情");
        ASSERT_TRUE(nav(k).pushViewController(screen, false));
        driver->runUntilIdle();
        // Holds only if the stack was at its root before: one screen plus the pushed one.
        ASSERT_EQ(nav(k).viewControllers().size(), 2u);
    }

    RecordingDelegate delegate;
    std::vector<std::shared_ptr<CountingScreen>> roots;
    std::shared_ptr<TavorTabBarController> tabs;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;

  private:
    // Shared ownership keeps nav(k) usable even after the tab controller has let go of it.
    std::vector<std::shared_ptr<NavigationController>> navs_;
};

}  // namespace kv::tabbar_test
