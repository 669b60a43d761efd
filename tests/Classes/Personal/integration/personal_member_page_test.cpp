// Another member's home page against the loopback service: what the page
// request asks, the bars of a friend, a stranger and the member himself, the
// letter that needs text, the friendship request, the shop page and its
// blank-free link.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "letter_fingers.h"
#include "member_page_support.h"
#include "../../Foundation/integration/api_client_support.h"
#include "../../../support/TestEnvironment.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Friends/FriendListUserModel.h"
#include "Personal/MyHomeListViewController.h"
#include "Personal/OtherUsersHomeVC.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ListDriving.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/ImageView.h"
#include "ui/Renderer.h"
#include "media/Bitmap.h"

namespace kv {
namespace {

using test::MemberPage;
using test::memberPage;
using test::ScriptedAnswer;

// Opens other members' pages from a scripted MemberPage answer, then works their buttons and
// checks both the screen and the requests the service recorded. The usual path is to script the
// answer, call open() with a user id, tap, wait for an alert or a request, and read the recorded
// fields. Answers must be scripted before the step that asks for them, because open() already
// loads the page. Recorded requests add up over a test, so the tests take front(), back() or the
// count according to which request they mean. Alerts are waited away before the next tap where one
// would cover the page.
TEST_F(MemberPage, AFriendAStrangerAndTheMemberHimself) {
    struct Case {
        const char* name;
        std::string userId;
        bool friendFlag;
        bool bar;
        const char* right;
    };
    // "10001" is the logged-in member, the same id the deletion test finds in "userId". The
    // stranger and the member himself get the same answer with the friend flag false, so the
    // missing bar in the third case follows from the id alone.
    const Case cases[] = {{"friend", "10002", true, true, "发送消息"},
                          {"stranger", "10003", false, true, "申请好友"},
                          {"himself", "10001", false, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(c.friendFlag)));
        auto page = open(c.userId);
        // Earlier cases have left their requests in the record, so the newest one belongs to this
        // page.
        const auto sent = server->requestsOfType(ApiType::MemberPage).back();
        EXPECT_EQ(sent.field("otherUserId"), c.userId);
        EXPECT_EQ(sent.field("pageSize"), std::string("3"));
        EXPECT_EQ(page->buttonView != nullptr, c.bar);
        EXPECT_EQ(page->rightButton->isHidden(), !c.bar) << "the report button goes with the bar";
        if (c.bar) {
            EXPECT_TRUE(driver->showsText("发站内信"));
            EXPECT_TRUE(driver->showsText(c.right));
        }
        EXPECT_TRUE(driver->showsText("申请数:3"));
        // Back to the root, so the next case opens its page on a clean stack and the text searches
        // do not meet this one.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// A block shows a box for each of the member's latest shares or applications
// and nothing where there is none: no empty boxes that look like pictures
// still to come.
TEST_F(MemberPage, OnlyTheSharesAndApplicationsThereAreGetABox) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(true)));
    auto page = open("10002");
    // There are three slots for each kind however many records came; the table below indexes them
    // up to 2, so the size is asserted first.
    ASSERT_EQ(page->shareThumbs.size(), 3u);
    ASSERT_EQ(page->supplyThumbs.size(), 3u);
    // Bring the application block onto the screen.
    auto& scroll = *page->totalScrollView;
    ASSERT_TRUE(dragScrollView(scroll, {0, -300}, {0, 0}));
    ASSERT_TRUE(settleScrolling(scroll));
    driver->settle();
    const double scale = 2;
    const Bitmap picture = renderView(*window, scale);
    // Tells from the drawn pixels whether a slot has a box: the colour at the slot's centre is
    // compared with the block's ground at the same height, 4 points in from the block's left edge.
    // Any differing channel means a box. Points become pixels through the scale, so a block
    // starting at x = 10 is sampled at pixel (10 + 4) * 2 = 28.
    auto boxShown = [&](const ImageView& thumb) {
        const Rect r = thumb.convertRectTo(thumb.bounds(), window.get());
        const Rect block = thumb.superview()->convertRectTo(thumb.superview()->bounds(), window.get());
        const Rgba8 inside = picture.colorAt(static_cast<int>(r.midX() * scale), static_cast<int>(r.midY() * scale));
        const Rgba8 ground = picture.colorAt(static_cast<int>((block.minX() + 4) * scale), static_cast<int>(r.midY() * scale));
        return inside.r != ground.r || inside.g != ground.g || inside.b != ground.b;
    };
    struct Slot {
        const char* name;
        std::shared_ptr<ImageView> thumb;
        bool shown;
    };
    // The answer brings two shares and no application, so the third share slot and the application
    // slots checked here must look like the ground.
    for (const Slot& slot : {Slot{"first share", page->shareThumbs[0], true}, Slot{"second share", page->shareThumbs[1], true},
                             Slot{"third share", page->shareThumbs[2], false},
                             Slot{"first application", page->supplyThumbs[0], false},
                             Slot{"third application", page->supplyThumbs[2], false}}) {
        SCOPED_TRACE(slot.name);
        const Rect r = slot.thumb->convertRectTo(slot.thumb->bounds(), window.get());
        // The sample is only meaningful where the slot itself is drawn. It has to lie between y =
        // 64 and y = 568 - 50 = 518; under the bottom bar the pixel would show the bar's colour
        // instead.
        ASSERT_GT(r.minY(), 64);
        ASSERT_LT(r.maxY(), 568 - 50) << "the slot is on screen above the bar";
        EXPECT_EQ(boxShown(*slot.thumb), slot.shown);
    }
}

// The declaration's first line stands on the line of its caption "个人宣言",
// a short one and one of many lines alike: as drawn, the first row of ink of
// each lies within a few points of the other's.
TEST_F(MemberPage, ADeclarationStartsOnTheLineOfItsCaption) {
    // One sentence is 6 characters and stays short; twenty make 120 characters, which wrap over
    // many lines.
    for (int sentences : {1, 20}) {
        SCOPED_TRACE(sentences);
        std::string declaration;
        for (int i = 0; i < sentences; ++i) declaration += "旧物有新家，";
        Value answer = memberPage(false);
        // The changed user info is put back into the answer, so that the envelope built from it
        // carries the new declaration.
        Value info = answer["userInfo"];
        info.set("declaration", Value(declaration));
        answer.set("userInfo", info);
        server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(answer));
        auto page = open("10003");
        auto caption = driver->findByText("个人宣言");
        ASSERT_TRUE(caption && page->declarationLbl);
        ASSERT_TRUE(driver->showsText(declaration));
        const double scale = 2;
        const Bitmap picture = renderView(*window, scale);
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/personal_declaration_" +
                                       std::to_string(sentences) + ".png")
                        .ok());
        // The first row (in points) from `top` down with a pixel of text on the white box.
        auto firstInk = [&](const Rect& column, double top, double bottom) {
            // Rows are the outer loop, so the first hit is the topmost ink in the column. White
            // adds up to 765 and a pixel counts as ink below 600, which leaves out pale edges of
            // the letters. Dividing by the scale gives points again: pixel row 101 becomes 50.5.
            for (int y = static_cast<int>(top * scale); y < static_cast<int>(bottom * scale); ++y)
                for (int x = static_cast<int>(column.minX() * scale); x < static_cast<int>(column.maxX() * scale); ++x) {
                    const Rgba8 c = picture.colorAt(x, y);
                    if (c.r + c.g + c.b < 600) return y / scale;
                }
            // With no ink at all the lower limit comes back, which shows up as a large distance in
            // the comparison below.
            return bottom;
        };
        const Rect captionAt = caption->convertRectTo(caption->bounds(), window.get());
        const Rect textAt = page->declarationLbl->convertRectTo(page->declarationLbl->bounds(), window.get());
        // Both scans start on the same row, 4 points above the caption, so the two results are
        // directly comparable.
        const double top = captionAt.minY() - 4;
        const double captionInk = firstInk(captionAt, top, captionAt.maxY() + 4);
        // A long declaration can reach below the visible part. The scan stops at 518, where the
        // bottom bar begins, so that nothing drawn on the bar is taken for the text.
        const double textInk = firstInk(textAt, top, std::min(textAt.maxY(), 568.0 - 50));
        EXPECT_NEAR(textInk, captionInk, 3) << "the declaration's first line starts at " << textInk
                                            << ", its caption's at " << captionInk;
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// Follows one letter from the bar's button to the recorded request. The send button at index 1
// opens up only once the field has text, and the request then carries the member's id, the stock
// title and the typed words.
TEST_F(MemberPage, TheLetterNeedsTextAndGoesUntitledToTheMember) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(false)));
    auto page = open("10003");
    // The bar's letter button.
    std::shared_ptr<View> letter;
    // The same words stand on a button in the page's header too, so the match is narrowed to the
    // one inside the bar.
    for (const auto& v : driver->findAllByText("发站内信"))
        if (v->isDescendantOf(page->buttonView.get())) letter = v;
    ASSERT_TRUE(letter);
    ASSERT_TRUE(driver->tap(*letter).ok());
    ASSERT_TRUE(waitFor([] { return driving::topAlert() != nullptr; }));
    driver->settle();
    auto alert = driving::topAlert();
    // Named as the page names him, not by his account number.
    EXPECT_EQ(alert->message(), "发送给：阿梅");
    EXPECT_FALSE(alert->buttonAtIndex(1)->isEnabled()) << "no text, no letter";
    ASSERT_TRUE(driving::typeInto(*driver, *alert->textFieldAtIndex(0), "你好").ok());
    driver->settle();
    EXPECT_TRUE(alert->buttonAtIndex(1)->isEnabled());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
    // The request is sent off the test's own path, so the record is waited for before its first
    // entry is read.
    ASSERT_TRUE(waitFor([&] { return !server->requestsOfType(ApiType::SendLetter).empty(); }));
    const auto sent = server->requestsOfType(ApiType::SendLetter).front();
    EXPECT_EQ(sent.field("toUser"), std::string("10003"));
    EXPECT_EQ(sent.field("title"), std::string("无主题"));
    EXPECT_EQ(sent.field("content"), std::string("你好"));
}

// The page's letter under a nervous finger.
TEST_F(MemberPage, TheLetterGoesOnceAndARefusalLetsTheNextTapSend) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(false)));
    auto page = open("10003");
    // The button is looked up again on each call, so the helper can run the steps repeatedly
    // without holding on to a view from an earlier round.
    const auto tapLetter = [&] {
        std::shared_ptr<View> letter;
        for (const auto& v : driver->findAllByText("发站内信"))
            if (v->isDescendantOf(page->buttonView.get())) letter = v;
        ASSERT_TRUE(letter);
        ASSERT_TRUE(driver->tap(*letter).ok());
    };
    // The step that leaves the place is empty, because the letter is written on the page itself
    // and no other screen has to be popped between rounds.
    test::LetterPlace place{"member page", tapLetter, [] {}, "阿梅", "10003", "无主题", "发送成功"};
    test::LetterFinger(*driver, *server).checkEveryWay(place);
}

// Checks a request that was accepted, a second tap on the same page, and a refusal on the page
// opened anew. The refusal is scripted before the second tap: if that tap sent a request, it would
// use the answer up and the count would be 2.
TEST_F(MemberPage, FriendshipIsAskedAndARefusalIsShown) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(false)));
    server->answerOnce(ApiType::AddFriend, ScriptedAnswer::envelope(Value::dictionary(), 1, "好友请求已发送"));
    auto page = open("10003");
    ASSERT_TRUE(driver->tap("申请好友").ok());
    ASSERT_TRUE(waitFor([] { return driving::topAlert() && driving::topAlert()->message() == "好友请求已发送"; }));
    EXPECT_EQ(server->requestsOfType(ApiType::AddFriend).front().field("friendUserId"), std::string("10003"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    RunLoop::main().advance(1);
    server->answerOnce(ApiType::AddFriend, ScriptedAnswer::envelope(Value::dictionary(), 6, "对方已拒绝"));
    // The clock is moved in steps of half a second until the alert is gone, since it would still
    // cover the button for the next tap.
    ASSERT_TRUE(waitFor([&] {
        driver->advance(0.5);
        return !driving::topAlert();
    }));
    // A sent request keeps the button until the page is left: the same tap
    // sends nothing more.
    driver->tapNow("申请好友");
    driver->settle();
    EXPECT_EQ(server->requestsOfType(ApiType::AddFriend).size(), 1u);
    // On the page opened anew a refusal is shown.
    navigation->popViewControllerAnimated(false);
    // The new page starts without the memory of the request already sent, so this tap does reach
    // the service and takes the refusal still waiting there.
    page = open("10003");
    ASSERT_TRUE(driver->tap("申请好友").ok());
    ASSERT_TRUE(waitFor([] { return !NetController::shownAlerts().empty(); }));
    EXPECT_EQ(NetController::shownAlerts().back().message, "对方已拒绝");
    // A refused request must not change the friendship on the page's model.
    EXPECT_FALSE(page->userModel->isFriend);
}

// Runs the deletion three times on one page: cancelled, refused by the service, and accepted. Only
// the last may change the model, and each round has to see its prompt gone before the next tap.
TEST_F(MemberPage, AFriendshipEndsOnlyAfterTheMemberConfirmsAndTheServiceTookIt) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(true)));
    auto page = open("10002");
    EXPECT_FALSE(driver->showsText("删除好友")) << "below the fold until the member scrolls";
    // Two strokes up, above the bottom bar.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(dragScrollView(*page->totalScrollView, {0, -250}, {0, 0}));
        driver->settle();
    }
    // The prompt carries the same words as its title, so the later rounds tap this view itself
    // instead of searching by text.
    const auto unfriend = driver->findByText("删除好友");
    ASSERT_TRUE(unfriend);
    EXPECT_TRUE(driver->showsText("发送站内信"));

    // "取消" keeps the friend.
    ASSERT_TRUE(driver->tap("删除好友").ok());
    ASSERT_TRUE(waitFor([] { return driving::topAlert() != nullptr; }));
    driver->settle();
    EXPECT_EQ(driving::topAlert()->title(), "删除好友");
    EXPECT_EQ(driving::topAlert()->message(), "您确认要删除好友：阿梅");
    EXPECT_EQ(driving::alertButtonTitles(*driving::topAlert()), (std::vector<std::string>{"取消", "删除"}));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    // The fading prompt must be gone before the next round, as the wait there only asks whether
    // some alert is on top.
    ASSERT_TRUE(waitFor([&] {
        driver->advance(0.5);
        return !driving::topAlert();
    }));
    // Checked after the prompt has closed, so a request sent by closing it would be in the record.
    EXPECT_TRUE(server->requestsOfType(ApiType::DeleteFriend).empty());

    // A refusal is shown and the friendship stays.
    server->answerOnce(ApiType::DeleteFriend, ScriptedAnswer::envelope(Value::dictionary(), 5, "删除失败"));
    {
        const Status tapped = driver->tap(*unfriend);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    }
    ASSERT_TRUE(waitFor([] { return driving::topAlert() != nullptr; }));
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "删除").ok());
    ASSERT_TRUE(waitFor([] { return !NetController::shownAlerts().empty(); }));
    EXPECT_EQ(NetController::shownAlerts().back().message, "删除失败");
    EXPECT_TRUE(page->userModel->isFriend);
    // The button is usable again after the refusal, which the next round depends on no less than
    // the member does.
    EXPECT_TRUE(page->rightButton->isEnabled());
    driver->settle();
    ASSERT_TRUE(waitFor([&] {
        driver->advance(0.5);
        return !driving::topAlert();
    }));

    // A standing answer takes the place of the single refusal, which the round before has used up.
    server->answer(ApiType::DeleteFriend, ScriptedAnswer::envelope());
    {
        const Status tapped = driver->tap(*unfriend);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    }
    ASSERT_TRUE(waitFor([] { return driving::topAlert() != nullptr; }));
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "删除").ok());
    // The model changes only when the answer has arrived, so the wait watches the model and not
    // the request.
    ASSERT_TRUE(waitFor([&] {
        driver->settle();
        return !page->userModel->isFriend;
    }));
    // The refused deletion is in the record as well; the newest entry is the one that was
    // accepted.
    const auto sent = server->requestsOfType(ApiType::DeleteFriend).back();
    EXPECT_EQ(sent.field("friendUserId"), std::string("10002"));
    EXPECT_EQ(sent.field("userId"), std::string("10001"));
    EXPECT_FALSE(driver->showsText("删除好友"));
    // A stranger's buttons at once: nothing offers a chat or a letter that
    // would ask for friendship instead.
    EXPECT_TRUE(driver->findAllByText("发送消息").empty()) << "no chat with a stranger";
    EXPECT_TRUE(driver->findAllByText("发送站内信").empty()) << "no letter button that asks for friendship";
    EXPECT_EQ(driver->findAllByText("发站内信").size(), 2U) << "the header's button and the bar's";
    EXPECT_TRUE(driver->showsText("申请好友"));
    EXPECT_TRUE(page->rightButton->isEnabled());
    driver->settle();
    // The button that now reads "加为好友" asks for friendship.
    server->answerOnce(ApiType::AddFriend, ScriptedAnswer::envelope(Value::dictionary(), 1, "好友请求已发送"));
    ASSERT_TRUE(driver->tap("加为好友").ok());
    // Nothing has asked for friendship in this test so far, so a count of 1 can only come from
    // this tap.
    ASSERT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::AddFriend).size() == 1; }));
    EXPECT_EQ(server->requestsOfType(ApiType::AddFriend).front().field("friendUserId"), std::string("10002"));
}

// The gate keeps the first request's answer back, so the second tap surely falls while the request
// is out. Without it the loopback answer could arrive first, and the test would check a tap after
// the answer instead.
TEST_F(MemberPage, ASecondTapWhileTheFriendshipRequestIsOutSendsNothing) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(false)));
    auto held = std::make_shared<kv::test::AnswerGate>();
    server->answer(ApiType::AddFriend, ScriptedAnswer::envelope(Value::dictionary(), 1, "好友请求已发送").heldBy(held));
    auto page = open("10003");
    ASSERT_TRUE(driver->tap("申请好友").ok());
    // The first request has to be recorded before the second tap; otherwise the count could not
    // tell which tap sent it.
    ASSERT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::AddFriend).size() == 1; }));
    ASSERT_TRUE(driver->tapNow("申请好友").ok());
    // Releases the answer. The success alert then shows that the first request finished normally
    // although a second tap came in between.
    held->open();
    ASSERT_TRUE(waitFor([] { return driving::topAlert() && driving::topAlert()->message() == "好友请求已发送"; }));
    driver->settle();
    EXPECT_EQ(server->requestsOfType(ApiType::AddFriend).size(), 1U);
}

TEST_F(MemberPage, AFriendsChatAddressComesFromTheFriendTable) {
    // The row goes in before the page opens, so that it is there when the page looks for it. It is
    // keyed by both sides, the friend as "userId" and the logged-in member as "masterUserId",
    // because one table can hold the friends of several members.
    ASSERT_TRUE(ShareDatabaseManager::sharedDBManager()->insert(
        FriendListUserModel::kTableName,
        Value::dictionary({{"userId", "10002"}, {"masterUserId", "10001"}, {"jidStr", "13800000002@localhost"}})));
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(true)));
    auto page = open("10002");
    EXPECT_EQ(page->userModel->jidStr, std::string("13800000002@localhost"));
}

// A "BUSINESS" answer gives the shop view and hides the scroll view that a person's page uses. The
// buttons' actions are called directly; the link is read from the list of addresses the
// application opened outside.
TEST_F(MemberPage, AShopPageAndItsLinkWithoutBlanks) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(false, "BUSINESS")));
    auto page = open("10006");
    ASSERT_TRUE(page->businessView);
    EXPECT_TRUE(page->totalScrollView->isHidden());
    EXPECT_TRUE(driver->showsText("她的店铺"));
    page->urlBtnAction();
    EXPECT_EQ(Application::shared()->urlsOpenedOutside().back(), "http://shop.test/ab");
    // The index counts from 0, so this is the shop's second share.
    page->shareBtnAction(1);
    driver->settle();
    EXPECT_EQ(navigation->topViewController()->className(), "SellShareVC") << "a trial share opens its own detail";
}

// The observer counts notifications while the page is left by pushing the list of the member's
// shares. One departure must give exactly one reload.
TEST_F(MemberPage, LeavingAsksTheFriendBookToReload) {
    server->answer(ApiType::MemberPage, ScriptedAnswer::envelope(memberPage(false)));
    int reloads = 0;
    // The block refers to the local counter, so the observer has to be removed before the test
    // returns.
    NotificationCenter::defaultCenter().addObserver(this, "refreshCathDataNotification",
                                                    [&](const Notification&) { ++reloads; });
    auto page = open("10003");
    page->hisShareButtonClick();
    driver->settle();
    auto list = std::dynamic_pointer_cast<MyHomeListViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentViewType, MyHomeListViewController::kShares);
    // The list works on the page's own member and not on the one logged in.
    EXPECT_EQ(list->userModel, page->userModel);
    EXPECT_EQ(reloads, 1);
    NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
}  // namespace kv
