// What the publishing screen tests share: the loopback API server and image
// store, the sample member, a window with a navigation stack driven by the
// headless driver on the manual clock, and the failures a member can meet.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/FingerTyping.h"
#include "../../../support/Waiting.h"
#include "../../../support/StoreServer.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemModel.h"
#include "Publishing/ReReleaseShareVC.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "net/UploadClient.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Driver.h"
#include "ui/ImagePicker.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Window.h"

namespace kv::test {

// 杭州 as the region picker hands it over to a form.
inline std::shared_ptr<ItemAddressModel> hangzhouAddress() {
    auto address = std::make_shared<ItemAddressModel>();
    address->provinceId = "33";
    address->provinceName = "浙江";
    address->cityId = "3301";
    address->cityName = "杭州";
    // Assigns right to left, so the district's id and name both hold "404".
    address->districtId = address->districtName = "404";
    return address;
}

// The re-release form of an ended share, filled as the member's list hands it over.
inline std::shared_ptr<ReReleaseShareVC> endedShareReRelease(const std::string& limit, const std::string& count,
                                                             const std::vector<std::string>& photos = {"a.jpg"}) {
    // Limit and count go in as the strings the test gives, with no parsing here, so a test can
    // hand over empty or non-numeric text as well.
    auto form = ReReleaseShareVC::init();
    form->donationId = "2003";
    form->donationtitle = "山地自行车";
    form->stroy = "骑了两年的山地车，刹车和变速都好用。";
    form->tagLabel = "运动户外";
    form->cityName = "杭州";
    form->cityId = "3301";
    form->maxAppCount = limit;
    form->donationCount = count;
    for (const std::string& name : photos) {
        // With the default list, "a.jpg" becomes the web base address followed by
        // "imgserver/2024/11/a.jpg".
        const std::string web = ItemModel::webBaseAddress() + "imgserver/2024/11/" + name;
        // No local id and the same web address twice: the photo stands for one already on the
        // server, which the flag on the next line marks.
        auto photo = ItemImageModel::allocWithLocalItemId(std::nullopt, web, web);
        photo->isNetSource = true;
        form->releaseImageArray.push_back(photo);
    }
    // The first photo doubles as the cover, so the list must not be empty: front() on an empty
    // vector is undefined.
    form->firstImgUrl = ItemModel::webBaseAddress() + "imgserver/2024/11/" + photos.front();
    return form;
}

// Each test gets its own servers, window and driver, but the addresses, the member, the run loop
// and the photo folder are process-wide. SetUp points those at this test's servers before a screen
// exists, and TearDown takes the screens down before it clears the addresses. A test pushes a
// form, acts through the driver and lets waitUntil or run move the loop.
class PublishingScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(api.start());
        // Both servers must be up before their addresses are handed on below. A failed ASSERT ends
        // SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(store.start());
        NetController::setApiBaseAddress(api.baseUrl());
        UploadClient::setUploadAddress(store.uploadUrl());
        UserModel::sharedUser()->setUserId(std::string("10001"));
        UserModel::sharedUser()->setTicket(std::string("ticket-10001"));
        // From here a test moves time itself, through run, waitUntil or popAll, so delays and
        // animations don't depend on the machine's speed.
        RunLoop::main().useManualClock();
        AppDelegate::shared()->configGlobalUIAppearance();
        window = std::make_shared<Window>();
        navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
        // Scripted up front so that a test which picks a photo needs no upload token answer of its
        // own; a test may script this request differently afterwards.
        api.answer(ApiType::UploadToken,
                   ScriptedAnswer::envelope(Value::dictionary({{"uploadToken", "token"},
                                                               {"imgserver", "imgserver"},
                                                               {"dir", "2024/12"},
                                                               {"fileName", "pic.jpg"}})));
    }
    void TearDown() override {
        while (auto alert = driving::topAlert()) alert->dismissWithClickedButtonIndex(0, false);
        // The driver was built on the window, so it goes first; then the root controller is
        // detached before the fixture lets go of the window.
        driver.reset();
        window->setRootViewController(nullptr);
        window.reset();
        // Drops the shared controller so that the next test doesn't inherit its state.
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
        UploadClient::setUploadAddress("");
        ImagePickerController::setPhotoFolder("");
    }
    // Runs the loop (real answers, the manual clock's steps) until the predicate holds.
    void waitUntil(const std::function<bool()>& predicate) {
        // The limit of 30 keeps a predicate that never holds from hanging the run. EXPECT records
        // the failure and lets the test go on, so a caller can't take the condition for granted
        // afterwards.
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] {
                // Settles before each check, so the predicate sees the screen after pending work
                // and not halfway through it.
                driver->settle();
                return predicate();
            },
            30));
        driver->settle();
    }
    void run(double seconds) {
        RunLoop::main().advance(seconds);
        driver->settle();
    }
    // The library's first picture, through the photo area and the source sheet.
    void pickPhoto(View& photoArea) {
        // Set before the tap so the picker finds its pictures; TearDown clears it again.
        ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
        ASSERT_TRUE(driver->tap(photoArea).ok());
        run(0.5);
        ASSERT_TRUE(driver->tap("相册").ok());
        run(0.5);
        std::shared_ptr<ImagePickerController> picker;
        // Walks the chain of presented screens from the stack upward and stops at the first
        // picker, since the picker may lie above another presented screen.
        for (auto at = navigation->presentedViewController(); at && !picker; at = at->presentedViewController())
            picker = std::dynamic_pointer_cast<ImagePickerController>(at);
        // A failed ASSERT leaves only this helper; the calling test runs on unless it checks
        // HasFatalFailure().
        ASSERT_TRUE(picker);
        ASSERT_TRUE(picker->pickImageAtIndex(0));
        // The top screen is looked up anew at each check, and the helper returns once no progress
        // overlay is left on it.
        waitUntil([&] { return ProgressOverlay::allOverlaysFor(*navigation->topViewController()->view()).empty(); });
    }
    // Hands the screen back with its own type, so a test can create, push and keep it in one
    // expression.
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        navigation->pushViewController(screen, false);
        driver->settle();
        return screen;
    }
    // Back to the empty root, the clock past every tip and animation.
    void popAll() {
        while (auto alert = driving::topAlert()) alert->dismissWithClickedButtonIndex(0, false);
        // Alerts are gone by now, and the pop isn't animated, so the root is on top before the
        // clock moves on.
        navigation->popToRootViewControllerAnimated(false);
        RunLoop::main().advance(3);
        driver->settle();
    }
    // The form's ✓ in the navigation bar, the button a finger taps to send it.
    static std::shared_ptr<View> doneButton(ViewController& form) {
        // Null when the form has no right-hand items; otherwise the custom view of the first one,
        // which a test should check before tapping.
        const auto items = form.navigationItem()->rightBarButtonItems();
        return items.empty() ? nullptr : items.front()->customView();
    }
    static std::size_t overlaysOn(ViewController& screen) {
        return ProgressOverlay::allOverlaysFor(*screen.view()).size();
    }

    // The ways a request can fail that the member sees.
    struct Failure {
        const char* what;
        // A function, not a stored answer, so each use builds a fresh one.
        std::function<ScriptedAnswer()> answer;
        // True only for the row with code 1000, so a test looping over the failures can expect
        // something different there.
        bool servicesOwn1000;
    };
    // Two rows are well-formed envelopes with an error code, 5 and 1000; the other two are an HTML
    // body and a reset connection, which carry no code to read.
    static std::vector<Failure> failures() {
        return {
            {"the service refuses", [] { return ScriptedAnswer::envelope(Value::dictionary(), 5, "不能发布"); }, false},
            {"the service's 1000", [] { return ScriptedAnswer::envelope(Value::dictionary(), 1000, "违规内容"); }, true},
            {"an unreadable answer", [] { return ScriptedAnswer::html(); }, false},
            {"no connection", [] { return ScriptedAnswer::reset(); }, false},
        };
    }

    // Members are destroyed in reverse order, so the servers declared first outlive the window,
    // the stack and the driver.
    ApiServer api;
    StoreServer store;
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;
    std::unique_ptr<Driver> driver;
};

}  // namespace kv::test
