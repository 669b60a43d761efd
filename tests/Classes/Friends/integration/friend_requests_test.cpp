// "新的朋友" against the loopback service: paging by 20 with the delayed
// empty answer once the list is complete, accepting (the friend book's
// key), ignoring that waits for the service and only then closes, and the
// chat stream's sent presences, which close the screen only for the member
// of the ignored row.
#include <gtest/gtest.h>

#include "Community/XMPPDelegate.h"
#include "Friends/VerifyAddFriendRequestsViewController.h"
#include "Personal/OtherUsersHomeVC.h"
#include "chat/XMLElement.h"
#include "foundation/Format.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/ProgressOverlay.h"
#include "friends_failure_support.h"
#include "../../../support/DoubleTaps.h"
#include "ui/AlertView.h"
#include "friends_screen_support.h"
#include "ui/ListDriving.h"
#include <cmath>
#include "../../../support/FingerPulls.h"
#include "ui/ListDriving.h"

namespace kv {
namespace {

using friends_test::FriendScreenFixture;
using test::ScriptedAnswer;
using namespace driving;

// Row i gets userid 500 + i and jid r<i>@localhost, so requests(2) gives members 501 and 502 with
// r1 and r2; the tests below rely on this arithmetic when they check friendUserId and the presence
// addresses. A count of 0 skips the loop and answers a successful, empty page.
ScriptedAnswer requests(long count, long from = 1) {
    Value list = Value::array();
    for (long i = from; i < from + count; ++i)
        list.append(Value::dictionary({{"userid", kv::format("%ld", 500 + i)},
                                       {"true_name", kv::format("请求%ld", i)},
                                       {"jid", kv::format("r%ld@localhost", i)}}));
    return ScriptedAnswer::envelope(list);
}

// The stanza carries just a type and a recipient, which is what the presence tests vary; it is
// handed to the screen's handlers directly and never travels over a connection.
XMLElementPtr presence(const std::string& type, const std::string& to) {
    auto p = XMLElement::elementWithName("presence");
    p->addAttribute("type", type);
    p->addAttribute("to", to);
    return p;
}

class FriendRequests : public FriendScreenFixture {
  protected:
    // The answer is scripted before the push, because opening the screen sends the first request
    // of type 45 by itself. The wait for listAnswers == 1 makes every test start with the first
    // page in place, so later counts begin at 1. A helper that returns a value cannot use ASSERT,
    // so a failed wait is recorded and the test runs on.
    std::shared_ptr<VerifyAddFriendRequestsViewController> open(const ScriptedAnswer& first) {
        server->answer(45, first);
        auto screen = VerifyAddFriendRequestsViewController::init();
        push(screen);
        EXPECT_TRUE(until([&] { return screen->listAnswers == 1; }));
        return screen;
    }
    // Lists sPage of each type 45 request in the order sent. A request without the field shows as
    // "?" and so fails the comparison instead of dropping out of the list.
    std::vector<std::string> pages() const {
        std::vector<std::string> out;
        for (const auto& r : server->requestsOfType(45)) out.push_back(r.field("sPage").value_or("?"));
        return out;
    }
    // Settles first so that an alert still on its way in is found, and again so that it is gone
    // before the caller looks at the screen. With no alert up it does nothing.
    void closeAlert() {
        driver->settle();
        if (topAlert()) (void)pressAlertButtonAtIndex(*driver, 0);
        driver->settle();
    }
};

// Twenty rows fill a page of 20, so the end of the list is still unknown and a pull-up asks for
// page 2. That page comes back empty, which completes the list.
TEST_F(FriendRequests, AShortPageCompletesTheListAndAFullOneLetsTheNextFollow) {
    auto screen = open(requests(20));
    EXPECT_EQ(screen->verifyRequests.size(), 20u);
    server->answer(45, requests(0));
    // The last argument picks the direction: true pulls up for the next page, false further down
    // pulls down for a refresh.
    ASSERT_TRUE(test::pullList(*driver, *screen->tableView(), true));
    ASSERT_TRUE(until([&] { return screen->listAnswers == 2; }));
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(server->requestsOfType(45)[1].field("pageSize"), "20");
    // Complete: a pull-up sends nothing and ends one second later.
    settleScrolling(*screen->tableView());
    // NaN from pullUp is taken as a pull that did not happen; without this check the counts below
    // could hold simply because nothing was pulled.
    ASSERT_FALSE(std::isnan(pullUp(*screen->tableView(), test::kPullPast)));
    // 0.9 s and then 0.2 s bracket the one-second delay: at 0.9 the load is still open, at 1.1 it
    // has ended.
    driver->advance(0.9);
    EXPECT_EQ(screen->listAnswers, 2);
    driver->advance(0.2);
    // listAnswers counts ended loads, not replies from the service: it rises to 3 here while the
    // requests stay at 2.
    EXPECT_EQ(screen->listAnswers, 3);
    EXPECT_FALSE(screen->pullingDelegate()->isReloading());
    EXPECT_EQ(server->requestsOfType(45).size(), 2u);
    EXPECT_EQ(screen->verifyRequests.size(), 20u);
    // A refresh starts at page 1 again.
    server->answer(45, requests(2));
    settleScrolling(*screen->tableView());
    ASSERT_TRUE(scrollTableToRow(*screen->tableView(), IndexPath::forRow(0, 0))) << "back to the top first";
    ASSERT_TRUE(test::pullList(*driver, *screen->tableView(), false));
    // The fourth ended load is the refresh, after the opening page, the empty page 2 and the
    // delayed end without a request.
    ASSERT_TRUE(until([&] { return screen->listAnswers == 4; }));
    EXPECT_EQ(pages().back(), "1");
    // Page 1 replaces the rows; appending would give 22.
    EXPECT_EQ(screen->verifyRequests.size(), 2u);
    screenshot("requests");
}

// Each failure hits a list that already holds two rows, so the test can tell a kept list from an
// emptied one.
TEST_F(FriendRequests, AFailedRefreshKeepsTheRowsAndTellsWhy) {
    auto screen = open(requests(2));
    const auto failures = friends_test::failedAnswers();
    int answers = 1;
    for (const auto& [name, answer] : failures) {
        SCOPED_TRACE(name);
        server->answer(45, answer);
        pullDown(*screen->tableView(), 80);
        // A failed load raises listAnswers too, even when the connection is dropped or reset, so
        // one wait serves the whole table and the expected value grows by one per round.
        ASSERT_TRUE(until([&] { return screen->listAnswers == answers + 1; }));
        ++answers;
        driver->settle();
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(alertButtonTitles(*topAlert()), (std::vector<std::string>{"确认"}));
        // The alert has to go before the next round, or topAlert() would be satisfied by the old
        // one.
        closeAlert();
        EXPECT_EQ(screen->verifyRequests.size(), 2u);
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
    }
}

// Refusal comes before success on the same row: the key must still be missing after the first tap
// and present after the second. The other order would leave the key set and prove nothing about
// the refusal.
TEST_F(FriendRequests, AcceptingMarksTheFriendBookAndAFailureSaysSo) {
    auto screen = open(requests(2));
    // The standard defaults are shared beyond this screen, so a key left by an earlier acceptance
    // is removed before the first tap.
    auto defaults = UserDefaults::standard();
    (void)defaults->removeObjectForKey("NOTI_NEWFRIENDS_INFO_SUCCESS");
    server->answer(51, ScriptedAnswer::envelope(Value::dictionary(), 0, "不行"));
    ASSERT_TRUE(driver->tap(*driver->findAllByText("验证通过")[0]).ok());
    ASSERT_TRUE(until([&] { return topAlert() != nullptr; }));
    EXPECT_TRUE(driver->showsText("验证失败！"));
    closeAlert();
    EXPECT_TRUE(defaults->objectForKey("NOTI_NEWFRIENDS_INFO_SUCCESS").isNil());

    server->answer(51, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*driver->findAllByText("验证通过")[0]).ok());
    // Accepting loads the list again; that second load is the sign that the acceptance has gone
    // through.
    ASSERT_TRUE(until([&] { return screen->listAnswers == 2; }));
    // The tapped button is the first one, row 0, hence member 500 + 1.
    EXPECT_EQ(server->requestsOfType(51).back().field("friendUserId"), "501");
    EXPECT_TRUE(driver->showsText("验证通过成功"));
    // The stored value is the key's own name, so a reader must compare with that string and not
    // expect a flag.
    EXPECT_EQ(defaults->stringForKey("NOTI_NEWFRIENDS_INFO_SUCCESS"), "NOTI_NEWFRIENDS_INFO_SUCCESS");
}

// The second row is used so that a handler which always took row 0 would be caught: `index` must
// be 1 and the member sent must be 502.
TEST_F(FriendRequests, IgnoringWaitsForTheServiceAndClosesOnlyWhenItIsDone) {
    auto screen = open(requests(2));
    server->answer(83, ScriptedAnswer::envelope(Value::dictionary(), 0, "删除失败"));
    ASSERT_TRUE(driver->tap(*driver->findAllByText("忽略")[1]).ok());
    ASSERT_TRUE(until([&] { return topAlert() != nullptr; }));
    EXPECT_FALSE(driver->showsText("忽略成功"));
    closeAlert();
    EXPECT_EQ(navigation->topViewController(), screen);
    // The refused row stays recorded in `index` after the alert is closed.
    EXPECT_EQ(screen->index, 1);

    server->answer(83, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*driver->findAllByText("忽略")[1]).ok());
    // Leaving the screen is the event waited for, since after a refusal the same tap left it on
    // top.
    ASSERT_TRUE(until([&] { return navigation->topViewController() != screen; }));
    EXPECT_EQ(server->requestsOfType(83).back().field("friendUserId"), "502");
    EXPECT_TRUE(driver->showsText("忽略成功"));
}

// Accept and ignore take the same failure in turn on one open screen, so every round also shows
// that the failure before it left both rows and their buttons usable.
TEST_F(FriendRequests, FailedAcceptsAndIgnoresLeaveTheListAndTheScreen) {
    auto screen = open(requests(2));
    auto defaults = UserDefaults::standard();
    (void)defaults->removeObjectForKey("NOTI_NEWFRIENDS_INFO_SUCCESS");
    for (const auto& [name, answer] : friends_test::failedAnswers()) {
        SCOPED_TRACE(name);
        server->answer(51, answer);
        // Counted before the tap: requests pile up over the rounds, so the wait asks for one more
        // than this and an alert, not merely for any request of this type.
        const std::size_t accepts = server->requestsOfType(51).size();
        ASSERT_TRUE(driver->tap(*driver->findAllByText("验证通过")[0]).ok());
        ASSERT_TRUE(until([&] { return server->requestsOfType(51).size() > accepts && topAlert() != nullptr; }));
        EXPECT_TRUE(driver->showsText("验证失败！"));
        closeAlert();
        server->answer(83, answer);
        const std::size_t ignores = server->requestsOfType(83).size();
        ASSERT_TRUE(driver->tap(*driver->findAllByText("忽略")[0]).ok());
        ASSERT_TRUE(until([&] { return server->requestsOfType(83).size() > ignores && topAlert() != nullptr; }));
        EXPECT_FALSE(driver->showsText("忽略成功"));
        closeAlert();
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_EQ(screen->verifyRequests.size(), 2u);
    }
    // Checked once after all rounds, as a single wrongly handled failure would have left the key
    // behind.
    EXPECT_TRUE(defaults->objectForKey("NOTI_NEWFRIENDS_INFO_SUCCESS").isNil());
}

// 验证通过 and 忽略 each tapped twice 0.15 s apart, with the answer held past
// both taps and with a success or a refusal arriving between them: one answer
// for the row the finger was on, told once, and the member where one tap
// leaves him (the list after accepting, the page before after ignoring, the
// list after a refusal).
TEST_F(FriendRequests, ADoubleTapAnswersARequestOnce) {
    // `row` picks the button among those with the same text, and friendId must be 500 + row + 1.
    // `leaves` says whether success closes the screen.
    struct Case {
        const char* button;
        std::size_t row;
        int api;
        const char* friendId;
        const char* told;
        bool leaves;
    };
    const Case cases[] = {{"验证通过", 0, 51, "501", "验证通过成功", false}, {"忽略", 1, 83, "502", "忽略成功", true}};
    for (const Case& c : cases) {
        for (const test::AnswerTiming timing : test::kEveryTiming) {
            SCOPED_TRACE(std::string(c.button) + ", " + test::describe(timing));
            auto screen = open(requests(2));
            // The service keeps its record over all rounds, so each round compares with its own
            // starting count.
            const std::size_t before = server->requestsOfType(c.api).size();
            auto gate = std::make_shared<test::AnswerGate>();
            // Scripted for a single request. Success and refusal are both handed over, and the
            // timing decides which one is sent and when the gate lets it through.
            server->answerOnce(c.api, test::heldAnswer(timing, ScriptedAnswer::envelope(Value::dictionary()),
                                                       ScriptedAnswer::envelope(Value(), 0, "请求已过期"), gate));
            const auto buttons = driver->findAllByText(c.button);
            ASSERT_GT(buttons.size(), c.row);
            const std::uint64_t tips = tip_log::mark();
            ASSERT_TRUE(test::doubleTap(*driver, *buttons[c.row], *gate, timing));
            // Releases an answer that was held past both taps; without it the wait below would
            // find no alert.
            gate->open();
            ASSERT_TRUE(until([&] { return topAlert() != nullptr; }));
            // One more second gives a wrongly sent second request time to turn up before the
            // requests are counted.
            driver->advance(1);
            driver->settle();
            const auto sent = server->requestsOfType(c.api);
            ASSERT_EQ(sent.size(), before + 1) << "one answer for a double tap";
            EXPECT_EQ(sent.back().field("friendUserId"), c.friendId);
            EXPECT_EQ(test::toldSince(tips, "请求已过期"), 1u) << "told once";
            if (!test::refusedBetween(timing)) {
                EXPECT_TRUE(driver->showsText(c.told));
            }
            // Both sides are booleans: accepting stays in each timing, ignoring leaves unless the
            // refusal came between the taps.
            EXPECT_EQ(navigation->topViewController() != screen, c.leaves && !test::refusedBetween(timing));
            closeAlert();
            // Puts the home page back on top, so the next round pushes its new screen from the
            // same place whether or not this one closed itself.
            navigation->popToRootViewControllerAnimated(false);
            driver->settle();
        }
    }
}

// The handlers are called directly with made-up stanzas. The case that closes the screen comes
// last, because the ones before it need the screen still on top.
TEST_F(FriendRequests, OnlyAPresenceToTheIgnoredRowsMemberClosesTheScreen) {
    auto screen = open(requests(2));
    auto& stream = *XMPPDelegate::shared()->xmppStream();
    // No row at `index` in an empty list: only the overlay goes.
    screen->index = 5;
    // The list has rows 0 and 1, so index 5 names no member and the handler must not read a row
    // there. The overlay is put up by hand so that its removal can be seen.
    ProgressOverlay::showAddedTo(*screen->view(), false);
    screen->xmppStreamDidSendPresence(stream, *presence("subscribed", "r1@localhost"));
    driver->settle();
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
    EXPECT_EQ(navigation->topViewController(), screen);
    // To another member: only the overlay goes.
    screen->index = 0;
    ProgressOverlay::showAddedTo(*screen->view(), false);
    // Index 0 is r1@localhost, so r2 is somebody else, with or without the "/phone" resource.
    screen->xmppStreamDidSendPresence(stream, *presence("subscribed", "r2@localhost/phone"));
    driver->settle();
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
    EXPECT_FALSE(topAlert());
    // A failed one to that member says so and stays.
    screen->xmppStreamDidFailToSendPresence(stream, *presence("unsubscribed", "r1@localhost"), Error());
    driver->settle();
    EXPECT_TRUE(driver->showsText("忽略失败！"));
    closeAlert();
    EXPECT_EQ(navigation->topViewController(), screen);
    // To that member: reported and closed.
    screen->xmppStreamDidSendPresence(stream, *presence("subscribed", "r1@localhost/phone"));
    // The resource after the slash does not count in the comparison: r1@localhost/phone still
    // matches the row's r1@localhost.
    driver->settle();
    EXPECT_TRUE(driver->showsText("验证通过成功"));
    EXPECT_NE(navigation->topViewController(), screen);
}

// Calls the avatar's action with the cell instead of tapping. The size check guards rows[0], and
// the search by class name is what makes the static cast valid.
TEST_F(FriendRequests, TheAvatarOpensTheRequestersPage) {
    auto screen = open(requests(1));
    auto rows = driver->findAllByClass("VerifyFriendRequestsCell");
    ASSERT_EQ(rows.size(), 1u);
    screen->gotoUserCenterWithCell(static_cast<VerifyFriendRequestsCell&>(*rows[0]));
    driver->settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<OtherUsersHomeVC>(navigation->topViewController()));
}

}  // namespace
}  // namespace kv
