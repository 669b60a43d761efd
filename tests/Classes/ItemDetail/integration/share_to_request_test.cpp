// Answering a request with a share against the loopback service: the done
// button follows the history's selection and the new share's title; the
// courier booking gets the chosen share tied to the request, and every answer
// of the give-away gives the booking screen back, a failure told.
#include <gtest/gtest.h>

#include "itemdetail_support.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Foundation/NetController.h"
#include "ItemDetail/ShareToViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Publishing/CreateShareViewController.h"
#include "Publishing/HistoricalShareViewController.h"
#include "Publishing/ItemPhotoStrip.h"
#include "../../../support/DrawnContrast.h"
#include "../../../support/TypingEnds.h"
#include "ui/BarButtonItem.h"
#include "ui/ImagePicker.h"
#include "ui/ImageView.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/TapDriving.h"
#include "ui/ProgressOverlay.h"
#include "ui/SegmentedControl.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

class ShareToRequest : public itemdetail_test::DetailFixture {
  protected:
    void SetUp() override {
        DetailFixture::SetUp();
        Value shares = Value::array();
        for (const char* id : {"2201", "2202"})
            shares.append(Value::dictionary({{"id", id}, {"title", std::string("旧书") + id}, {"story", "还很新"},
                                             {"state", "2"}, {"createTm", "20241101090000000"}}));
        api.answer(ApiType::MyShares, ScriptedAnswer::envelope(shares));
        // The tags a new share's picker offers.
        api.answer(ApiType::ChannelCategories,
                   ScriptedAnswer::envelope(Value::array({Value::dictionary({{"stuffName", "图书"}, {"code", "01"}}),
                                                          Value::dictionary({{"stuffName", "家居"}, {"code", "05"}})})));
        request = RequestModel::init();
        request->itemLocalID = "3001";
        screen = ShareToViewController::initWithApplyingItemModel(request);
        push(screen);
        ASSERT_TRUE(until([&] { return screen->historyViewController()->dataSource.size() == 2; }));
        driver->settle();
    }
    void TearDown() override {
        screen.reset();
        DetailFixture::TearDown();
    }
    // A finger on a segment of the bar's segmented control.
    Status tapSegment(int index) {
        auto segment = screen->segment();
        const Rect bounds = segment->bounds();
        const double width = bounds.size.width / segment->numberOfSegments();
        Status done = driver->tapAt(segment->convertPointTo({width * (index + 0.5), bounds.size.height / 2}, nullptr));
        driver->settle();
        return done;
    }
    Status tapDone() {
        auto done = driving::rightBarControl(*screen->navigationItem());
        if (!done) return Error{"test", 1, "no done button"};
        return driver->tap(*done);
    }
    std::shared_ptr<RequestModel> request;
    std::shared_ptr<ShareToViewController> screen;
};

// On the app's red bar both segments read (white on red, red on white), and
// the done button is the app's done picture with its divider beside it.
TEST_F(ShareToRequest, TheBarsControlsReadOnTheRedBar) {
    navigation->navigationBar()->setBarTintColor(Color::rgb(232, 58, 22));
    driver->settle();
    auto segment = screen->segment();
    const double width = segment->bounds().size.width / segment->numberOfSegments();
    for (int index : {0, 1}) {
        const Rect shown = segment->convertRectTo({width * index, 0, width, segment->bounds().size.height}, nullptr);
        EXPECT_GE(test::drawnContrast(*driver, shown.insetBy(3, 3)), 3.0) << "segment " << index;
    }
    const auto items = screen->navigationItem()->rightBarButtonItems();
    ASSERT_EQ(items.size(), 2u);
    auto done = std::dynamic_pointer_cast<Button>(driving::rightBarControl(*screen->navigationItem()));
    ASSERT_TRUE(done);
    EXPECT_TRUE(showsPicture(done->imageForState(ControlState::Normal), "nav_bar_btn_done"));
    EXPECT_TRUE(done->titleForState(ControlState::Normal).value_or("").empty()) << "a picture, not a word";
    auto divider = std::dynamic_pointer_cast<ImageView>(items[1]->customView());
    ASSERT_TRUE(divider);
    EXPECT_TRUE(showsPicture(divider->image(), "nav_fliter_line"));
    shot("share-to-request-bar");
}

TEST_F(ShareToRequest, TheDoneButtonFollowsTheSelectionAndTheNewSharesTitle) {
    EXPECT_FALSE(screen->doneButton()->isEnabled());
    ASSERT_TRUE(driver->tap("旧书2202").ok());
    driver->settle();
    EXPECT_TRUE(screen->doneButton()->isEnabled());
    shot("share-to-request");
    ASSERT_TRUE(tapSegment(1).ok());
    EXPECT_EQ(screen->segment()->selectedSegmentIndex(), 1);
    EXPECT_FALSE(screen->doneButton()->isEnabled()) << "no title yet";
    auto field = screen->createViewController()->itemTitleTextField();
    ASSERT_TRUE(driver->tap(*field).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "   "));
    EXPECT_FALSE(screen->doneButton()->isEnabled()) << "white space is no title";
    ASSERT_TRUE(driving::typeText("台灯").ok());
    driver->settle();
    EXPECT_TRUE(screen->doneButton()->isEnabled());
    ASSERT_TRUE(tapSegment(0).ok());
    EXPECT_TRUE(screen->doneButton()->isEnabled()) << "the history row is still chosen";
    EXPECT_EQ(field->text(), "   台灯");
}

// The new share's title, typed with the drawn keys, ends with a touch on the
// page beside the form; the story box the keys covered then takes the next
// tap and the keys.
TEST_F(ShareToRequest, ATouchBesideTheNewSharesTitleEndsTyping) {
    const test::TypingEndRow row{
        "share-to-request-title-beside",
        [this](Driver&) { ASSERT_TRUE(tapSegment(1).ok()); },
        [this](Driver&) -> std::shared_ptr<View> { return screen->createViewController()->itemTitleTextField(); },
        "deng",
        test::TypingEndWay::TouchAt,
        {160, 340},
        {},
        "",
        [this](Driver&) -> std::shared_ptr<View> { return screen->createViewController()->itemStoryTextView(); },
        test::acts::focuses(
            [this](Driver&) -> std::shared_ptr<View> { return screen->createViewController()->itemStoryTextView(); })};
    EXPECT_TRUE(test::endsTyping(*driver, row));
}

// A new share made for a request has no count, limit or region: it goes on
// to the courier booking with a photo, tag, title and story alone, and a
// missing photo is what it is told about.
TEST_F(ShareToRequest, ANewShareForTheRequestNeedsNoCountOrRegion) {
    ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
    ASSERT_TRUE(tapSegment(1).ok());
    auto form = screen->createViewController();
    EXPECT_FALSE(driver->showsText("选择省市")) << "no region row";
    const auto fill = [&] {
        // The tag row's clear cover over its field opens the picker.
        const auto& tag = *form->tagTokenField();
        const Rect at = tag.convertRectTo(tag.bounds(), nullptr);
        ASSERT_TRUE(driver->tapAt(Point{at.midX(), at.midY()}).ok());
        afterClock([] { return false; }, 0.5);
        { Status s = driver->tap("图书"); ASSERT_TRUE(s.ok()) << s.error().localizedDescription; }
        afterClock([] { return false; }, 0.5);
        ASSERT_TRUE(driving::typeInto(*driver, *form->itemTitleTextField(), "台灯").ok());
        ASSERT_TRUE(driving::pressReturn().ok());
        driver->settle();
        Status typed = driving::typeInto(*driver, *form->itemStoryTextView(), "用了两年的台灯，灯泡是新换的");
        ASSERT_TRUE(typed.ok()) << typed.error().localizedDescription;
    };
    fill();
    driver->markTips();
    ASSERT_TRUE(tapDone().ok());
    driver->settle();
    EXPECT_TRUE(driver->sawTip("您还没有设置物品图片呢"));
    EXPECT_EQ(navigation->topViewController(), screen);

    // The photo from the library, through the form's photo area and the source
    // sheet: typing ended with the ✓, so the story's clear cover is gone and
    // the first touch on the area opens the sheet.
    const auto& area = *form->photoStrip->takePhotoView;
    const Rect at = area.convertRectTo(area.bounds(), nullptr);
    ASSERT_TRUE(driver->tapAt(Point{at.midX(), at.midY()}).ok());
    afterClock([] { return false; }, 0.5);
    ASSERT_TRUE(driver->tap("相册").ok()) << "one touch on the photo area opens the source sheet";
    afterClock([] { return false; }, 0.5);
    std::shared_ptr<ImagePickerController> picker;
    for (auto at = navigation->presentedViewController(); at && !picker; at = at->presentedViewController())
        picker = std::dynamic_pointer_cast<ImagePickerController>(at);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickImageAtIndex(0));
    ASSERT_TRUE(until([&] { return form->photoStrip->photoCount() == 1; }));
    driver->settle();
    ASSERT_TRUE(tapDone().ok());
    afterClock([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }, 2);
    auto booking = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    ASSERT_TRUE(booking) << "on to the booking with no count or region asked";
    EXPECT_FALSE(driver->sawTip("您还没有设置发货地址呢"));
    EXPECT_FALSE(driver->sawTip("您还没有设置物品数量呢"));
    EXPECT_EQ(booking->donationModel()->title, "台灯");
    ImagePickerController::setPhotoFolder("");
}

TEST_F(ShareToRequest, TheBookingGivesTheChosenShareAndEveryAnswerGivesItBack) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool success;
        const char* told = "";  // the alert's text, when the service gave one
    };
    // A success holds the confirm for good, so it comes last.
    const Case cases[] = {{"refusal", ScriptedAnswer::envelope(Value::dictionary(), 0, "对方已关闭求助"), false, "对方已关闭求助"},
                          {"no connection", ScriptedAnswer::drop(), false},
                          {"success", ScriptedAnswer::envelope(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (navigation->topViewController() != screen) {
            push(screen);
            driver->settle();
        }
        // Shown again, the history reloads under its loading page: its rows are
        // for a finger once the answer is in.
        ASSERT_TRUE(driver->tap("旧书2201").ok()) << "the history's rows take a touch";
        driver->settle();
        ASSERT_TRUE(tapDone().ok());
        afterClock([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }, 2);
        auto booking = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
        ASSERT_TRUE(booking);
        ASSERT_TRUE(booking->donationModel());
        EXPECT_EQ(booking->donationModel()->itemLocalID, "2201");
        EXPECT_EQ(booking->donationModel()->belongToRequest, request);
        api.answer(ApiType::GiveShareToRequest, c.answer);
        booking->donationModel()->isFaceToFaceShare = true;  // as the booking's face-to-face step sets it
        const auto alerts = NetController::shownAlerts().size();
        const auto sent = api.requestsOfType(ApiType::GiveShareToRequest).size();
        booking->confirmBlock();
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::GiveShareToRequest).size() == sent + 1; }));
        EXPECT_EQ(api.requestsOfType(ApiType::GiveShareToRequest).back().field("requestId"), "3001");
        if (c.success) {
            EXPECT_TRUE(afterClock([&] { return driver->showsText("分享成功，请等待对方确认"); }, 3));
            EXPECT_TRUE(afterClock([&] { return navigation->topViewController() == screen; }, 2));
            driver->settle();  // the alert has come in whole
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
            ASSERT_TRUE(driver->waitUntilGone("分享成功，请等待对方确认")) << "told once";
        } else {
            EXPECT_TRUE(afterClock([&] { return NetController::shownAlerts().size() > alerts; }, 3)) << "the failure is told";
            if (*c.told) {
                EXPECT_EQ(NetController::shownAlerts().back().message, c.told) << "in the service's own words";
            }
            EXPECT_EQ(navigation->topViewController(), booking);
        }
        EXPECT_FALSE(ProgressOverlay::overlayFor(*booking->view()));
        if (auto item = booking->navigationItem()->rightBarButtonItem()) {
            EXPECT_TRUE(item->isEnabled());
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

}  // namespace
}  // namespace kv
