// "先聊聊" against the loopback service (the letter about the wish, the
// wisher's home page), and what a member sees when the service fails a
// comment, a praise, a follow, a face-to-face help, a letter or a page of a
// member's wishes: an answer with another "flg", no connection, an answer
// that is no JSON.
#include <gtest/gtest.h>

#include "wishes_support.h"
#include "Items/DonationModel.h"
#include "Wishes/aboutWishTalkVC.h"
#include "Wishes/detailWishViewController.h"
#include "Wishes/myWishLishVC.h"
#include "../../../support/FingerSending.h"
#include "Addresses/ExpressInfoViewController.h"
#include "ui/AlertDriving.h"
#include "ui/NavigationItem.h"
#include "ui/TapDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using namespace wishes_test;

// Drives the wish screens by simulated touch against the loopback service, checking both what is
// drawn and what was sent. The talk tests follow a letter from the prompt to the fields of its
// request; the failure test takes one detail page and one list through the three answers of
// failures(). A failing step first scripts a one-time answer and notes a count of requests, toasts
// or alerts, then acts and waits for that count to grow, so leftovers of an earlier step cannot
// satisfy it. The clock is manual, so tips of one round stay until letTipsGo() runs.
class WishTalk : public WishesFixture {
  protected:
    // The logged-in member is 10001, so that id makes the wish the member's own and another id
    // makes it someone else's. The record is set before the push, so the page has it when its view
    // is built.
    std::shared_ptr<aboutWishTalkVC> openTalk(const std::string& wisher) {
        auto wish = WishTableListModel::fromRow(wishRow({.id = "5001", .userId = wisher}), WishTableListModel::RowKind::List);
        auto page = aboutWishTalkVC::initWithNibName();
        page->setReceiveModel(wish);
        push(page);
        return page;
    }
};

TEST_F(WishTalk, ALetterAboutTheWishNeedsTextAndSaysHowItWent) {
    auto page = openTalk("10002");
    shot("talk-page");
    struct Case {
        const char* name;
        std::optional<ScriptedAnswer> answer;
        const char* tip;
    };
    // Kept in a named variable because Case stores name.c_str(): failures() returns by value, and
    // the pointers would dangle if the vector did not outlive the cases.
    const auto failing = failures();
    // An empty answer means nothing is scripted, so the service's standing reply to a letter
    // applies and the sending is expected to succeed.
    std::vector<Case> cases{{"sent", std::nullopt, "站内信已发送"}};
    for (const auto& [name, failure] : failing) cases.push_back({name.c_str(), failure, "站内信发送失败"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer) api.answerOnce(ApiType::SendLetter, *c.answer);
        // Taken afresh in each round, so that one more request means this round's letter and
        // back() below reads that one, not an earlier one.
        const auto before = sent(ApiType::SendLetter);
        ASSERT_TRUE(driver->tap(*page->nowTalkWithHerBtn).ok());
        driver->settle();
        auto prompt = driving::topAlert();
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->message(), "发送给：阿梅");
        EXPECT_FALSE(prompt->buttonAtIndex(prompt->firstOtherButtonIndex())->isEnabled()) << "nothing typed yet";
        ASSERT_TRUE(driving::typeInto(*driver, *prompt->textFieldAtIndex(0), "自行车还在吗？").ok());
        driver->settle();
        EXPECT_TRUE(prompt->buttonAtIndex(prompt->firstOtherButtonIndex())->isEnabled());
        // Three of the four rounds expect the same words, so the mark is set just before the press
        // that should bring them up.
        driver->markTips();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
        // The request count proves the letter arrived and the tip proves its answer was handled;
        // the fields are read only after both.
        ASSERT_TRUE(until([&] { return sent(ApiType::SendLetter) == before + 1 && driver->sawTip(c.tip); }));
        const auto letter = api.requestsOfType(ApiType::SendLetter).back();
        EXPECT_EQ(letter.field("toUser"), "10002");
        EXPECT_EQ(letter.field("type"), "WISH");
        EXPECT_EQ(letter.field("key"), "5001");
        EXPECT_EQ(letter.field("content"), "自行车还在吗？");
        // Clears what is still open, so the next round's topAlert() finds its own prompt. The
        // limit of three keeps an alert that will not close from looping forever.
        for (int i = 0; i < 3 && driving::topAlert(); ++i) (void)driving::pressAlertButtonAtIndex(*driver, 0);
        letTipsGo();
    }
}

TEST_F(WishTalk, TheWisherReachesNoHomePageOfTheirOwnAndOthersDo) {
    auto own = openTalk("10001");
    own->cheakWishPersonHome();
    // The next check expects that nothing happens, so the screen settles first to give a wrongly
    // pushed page the time to appear.
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), own);
    auto other = openTalk("10002");
    other->cheakWishPersonHome();
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "OtherUsersHomeVC"; }));
}

class WishFailures : public WishesFixture {};

TEST_F(WishFailures, WhatTheMemberSeesWhenTheServiceFails) {
    // A standing answer, unlike the one-time failures below. The RowSpec defaults supply praiseNum
    // "3", isPraise "false" and state "1", which the later checks rely on.
    api.answer(ApiType::WishDetail, ScriptedAnswer::envelope(wishRow({.id = "5001"})));
    api.answer(ApiType::CommentList, ScriptedAnswer::envelope(commentPage({comment("c1", "10011", "阿芳", "好")}, 1)));
    auto wish = WishTableListModel::init();
    wish->requestId = "5001";
    auto screen = detailWishViewController::initWithItemModel(wish);
    push(screen);
    // Only requestId was set above, so a filled true_name shows that the detail answer has
    // arrived. The overlay must be gone too before the page is touched.
    ASSERT_TRUE(until([&] { return !screen->itemModel->true_name.empty() && !ProgressOverlay::overlayFor(*screen->view()); }));
    // All three rounds share one screen, so each has to leave it as it was: three praises, nothing
    // followed, the wish open.
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        // A comment: the text stays in the unlocked bar.
        api.answerOnce(ApiType::PostComment, failure);
        const auto comments = sent(ApiType::PostComment);
        ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("添加评论")).ok());
        driver->settle();
        typeAndSend(*screen, "路过");
        ASSERT_TRUE(until([&] { return sent(ApiType::PostComment) == comments + 1 && screen->sendMessageBtn()->isEnabled(); }));
        EXPECT_TRUE(toastSays(*screen->view(), "评论失败,请重新评论!"));
        EXPECT_EQ(screen->messageTextView()->text(), "路过");
        EXPECT_TRUE(screen->sendMessageBtn()->isEnabled());
        screen->view()->endEditing(true);
        // A praise: the service's reason, the count unchanged.
        api.answerOnce(ApiType::Praise, failure);
        // The toast of the failed comment may still be showing, so the wait compares with this
        // count instead of expecting exactly one.
        const auto toasts = Toast::toastsOn(*screen->view()).size();
        const auto praise = driver->waitForTouchable("赞:(3)");
        ASSERT_TRUE(praise);
        ASSERT_TRUE(driver->tap(*praise).ok());
        ASSERT_TRUE(until([&] { return Toast::toastsOn(*screen->view()).size() > toasts; }));
        EXPECT_EQ(screen->itemModel->isParise, "false");
        driver->settle();
        EXPECT_TRUE(driver->showsText("赞:(3)")) << "the count drawn unchanged";
        // A follow: the client's alert, nothing followed.
        const auto alerts = NetController::shownAlerts().size();
        api.answerOnce(ApiType::FocusItem, failure);
        ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("更多")).ok());
        driver->settle();
        ASSERT_TRUE(driver->waitForTouchable("关注"));
        ASSERT_TRUE(driver->tap("关注").ok());
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() == alerts + 1; }));
        EXPECT_FALSE(screen->itemModel->isFocused);
        ASSERT_TRUE(test::closeAlerts(*driver));
        // A face-to-face help: the alert, the wish still open and no toast of beans.
        api.answerOnce(ApiType::HelpWish, failure);
        ASSERT_TRUE(driver->tap("帮助ta").ok());
        driver->settle();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }));
        auto form = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
        ASSERT_TRUE(form);
        ASSERT_TRUE(driver->tap(*form->faceShareButton).ok());
        ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "FaceToFaceShareViewController"; }));
        driver->settle();
        auto done = driving::rightBarControl(*navigation->topViewController()->navigationItem());
        ASSERT_TRUE(done);
        ASSERT_TRUE(driver->tap(*done).ok());
        // The baseline is still the one from before the follow: its alert made one, this help
        // makes two. Closing an alert does not lower the count.
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() == alerts + 2; }));
        EXPECT_EQ(screen->itemModel->state, "1");
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*navigation->topViewController()->view()).empty())
            << "nothing left spinning where the member is";
        ASSERT_TRUE(test::closeAlerts(*driver));
        // Brings the next round back to the detail page when the help pages are still on top of
        // it.
        if (navigation->topViewController() != screen) navigation->popToViewController(screen.get(), false);
        driver->settle();
        EXPECT_TRUE(driver->waitForTouchable("帮助ta")) << "the wish is still open to help";
        letTipsGo();
    }
    // A member's wishes: the alert, the rows kept.
    api.answer(ApiType::MemberWishes, ScriptedAnswer::envelope(wishPage({{.id = "1"}})));
    auto list = myWishLishVC::init();
    push(list);
    // The first load must finish before a failure is scripted, or it would use up that answer
    // itself; it also supplies the row that has to survive.
    ASSERT_TRUE(until([&] { return list->rows(0).size() == 1; }));
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        // These alerts are not closed between rounds, so the baseline is read again each time.
        const auto alerts = NetController::shownAlerts().size();
        api.answerOnce(ApiType::MemberWishes, failure);
        list->refrashWishList(0);
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() == alerts + 1; }));
        EXPECT_EQ(list->rows(0).size(), 1U);
    }
}

}  // namespace
}  // namespace kv
