// The black list: pages asked one after another and a failed or empty page
// asked again, a pull-down that asks nothing, a removal that waits for the
// service, is cancelled by "取消", and removes the member it was asked for.
#include "friends_screen_support.h"

#include "../../../support/DoubleTaps.h"
#include "../../../support/DrawnWhole.h"

#include "Friends/BlackFriendsListViewController.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "../../../support/FingerPulls.h"
#include "ui/ListDriving.h"

namespace kv::friends_test {
namespace {

// One entry of the list answer: the member sits under blackUser, with createAt beside it, not
// inside. The id given here is what a removal later sends as blackUserId.
Value blocked(const std::string& id, const std::string& name) {
    return Value::dictionary(
        {{"blackUser", Value::dictionary({{"userid", id}, {"true_name", name}, {"username", "u" + id}})},
         {"createAt", "20241120100000000"}});
}

// Requests of type 64 fetch a page of the list and those of type 71 remove a member. The tests
// script the answer before the gesture that asks for it, then compare the requests sent with the
// rows kept.
class BlackList : public FriendScreenFixture {
  protected:
    // Waits for exactly one list request since the server started, so it suits only the first
    // opening in a test. A test that opens the screen repeatedly has to count from its own
    // starting number.
    std::shared_ptr<BlackFriendsListViewController> open() {
        auto screen = BlackFriendsListViewController::initWithNibName();
        push(screen);
        until([&] { return server->requestsOfType(64).size() == 1; });
        settle();
        driver->settle();
        return screen;
    }
    void pullUp(BlackFriendsListViewController& screen) {
        // Counted before the gesture, so a request sent while the finger is still pulling already
        // ends the wait below.
        const std::size_t before = server->requestsOfType(64).size();
        settleScrolling(*screen.tableView());
        EXPECT_TRUE(test::pullList(*driver, *screen.tableView(), true));
        until([&] { return server->requestsOfType(64).size() > before; });
        settle();
        driver->settle();
    }
    // As a finger brings out a row's "删除": the bar's edit button (once),
    // then the row's minus.
    std::shared_ptr<TableViewCell> showDelete(BlackFriendsListViewController& screen, long row) {
        auto& table = *screen.blackFriendsTableView();
        // Tapped only when the table is not yet editing, so a call that finds it in that state
        // goes straight to the row's minus.
        if (!table.isEditing()) {
            const auto& items = screen.navigationItem()->rightBarButtonItems();
            EXPECT_FALSE(items.empty());
            if (items.empty() || !items.front()->customView()) return nullptr;
            EXPECT_TRUE(driver->tap(*items.front()->customView()).ok());
            driver->advance(0.5);
            driver->settle();
            EXPECT_TRUE(table.isEditing());
        }
        auto cell = table.cellForRow(IndexPath::forRow(row, 0));
        EXPECT_TRUE(cell);
        // Callers get null when there is no edit button or no cell, and a cell without its "删除"
        // when the minus did not respond. They check both before using the confirmation button.
        if (!cell) return nullptr;
        // 19 points in from the row's left edge at half its height, the middle of the 38-point
        // strip that holds the minus.
        EXPECT_TRUE(driver->tapAt(cell->convertPointTo({19, cell->bounds().height() / 2}, nullptr)).ok());
        driver->advance(0.5);
        driver->settle();
        EXPECT_TRUE(cell->showingDeleteConfirmation()) << "the minus brings out 删除";
        return cell;
    }
    // As a finger removes a row: its "删除" brought out and tapped.
    void tapRemove(BlackFriendsListViewController& screen, long row) {
        // This only brings up the question. No removal is sent until the test answers the alert.
        auto cell = showDelete(screen, row);
        ASSERT_TRUE(cell && cell->showingDeleteConfirmation());
        ASSERT_TRUE(driver->tap(*cell->deleteConfirmationButton()).ok());
        driver->settle();
    }
    // Reads the screen's own array in order, not the drawn rows; a member without a name appears
    // as an empty string.
    static std::vector<std::string> names(const BlackFriendsListViewController& screen) {
        std::vector<std::string> out;
        for (const auto& m : screen.mDataArray) out.push_back(m->true_name.value_or(""));
        return out;
    }
};

TEST_F(BlackList, PagesFollowEachOtherAndAFailedOrEmptyPageIsAskedAgain) {
    // Each answerOnce serves a single request, so every pull-up below gets its own scripted
    // answer.
    server->answerOnce(64, ScriptedAnswer::envelope(Value::array({blocked("1", "广告号"), blocked("2", "骗子")})));
    auto screen = open();
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"广告号", "骗子"}));
    EXPECT_EQ(screen->title(), "黑名单列表");
    screenshot("black-list");

    server->answerOnce(64, ScriptedAnswer::drop());
    pullUp(*screen);
    server->answerOnce(64, ScriptedAnswer::envelope(Value::array()));
    pullUp(*screen);
    server->answerOnce(64, ScriptedAnswer::envelope(Value::array({blocked("3", "刷屏")})));
    pullUp(*screen);
    server->answerOnce(64, ScriptedAnswer::envelope(Value::array()));
    pullUp(*screen);
    std::vector<std::string> pages;
    for (const auto& r : server->requestsOfType(64)) pages.push_back(r.field("sPage").value_or(""));
    // The dropped and the empty answer both leave the screen at page 2, so 2 is asked three times.
    // Only the answer with "刷屏" moves it on to 3, which comes back empty.
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "2", "2", "3"}));
    EXPECT_EQ(server->requestsOfType(64).front().field("pageSize"), "10");
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"广告号", "骗子", "刷屏"}));

    // A pull-down asks nothing and keeps the rows.
    settleScrolling(*screen->tableView());
    ASSERT_TRUE(test::pullList(*driver, *screen->tableView(), false));
    settle();
    driver->settle();
    // Still the five from before: one on opening and four pull-ups.
    EXPECT_EQ(server->requestsOfType(64).size(), 5u);
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"广告号", "骗子", "刷屏"}));
}

TEST_F(BlackList, AnEmptyListShowsAnEmptyTable) {
    server->answer(64, ScriptedAnswer::envelope(Value::array()));
    auto screen = open();
    EXPECT_TRUE(screen->mDataArray.empty());
    EXPECT_EQ(screen->numberOfRows(*screen->blackFriendsTableView(), 0), 0);
}

TEST_F(BlackList, ARemovalWaitsForTheServiceAndRemovesTheMemberAskedFor) {
    server->answer(64, ScriptedAnswer::envelope(Value::array({blocked("1", "广告号"), blocked("2", "骗子")})));
    auto screen = open();
    auto& table = *screen->blackFriendsTableView();

    tapRemove(*screen, 1);
    EXPECT_TRUE(driver->showsText("确定要删除吗?"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    driver->settle();
    // "取消" must end the matter on the phone, with no request sent at all.
    EXPECT_EQ(server->requestsOfType(71).size(), 0u);
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"广告号", "骗子"}));

    // Refused: the row stays.
    server->answer(71, ScriptedAnswer::envelope(Value(), 0));
    tapRemove(*screen, 1);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    ASSERT_TRUE(until([&] { return server->requestsOfType(71).size() == 1; }));
    settle();
    driver->settle();
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"广告号", "骗子"}));

    // The list changes while the removal waits: the member asked for goes.
    auto removal = std::make_shared<kv::test::AnswerGate>();
    // The gate keeps the answer back until it is opened, which leaves time to change the list
    // while the removal is under way.
    server->answer(71, ScriptedAnswer::envelope(Value::dictionary(), 1, "已移出黑名单").heldBy(removal));
    tapRemove(*screen, 1);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    auto extra = std::make_shared<UserModel>();
    extra->setUserId(std::string("9"));
    extra->true_name = "新来的";
    // The new member at the front moves "骗子" from row 1 to row 2 and puts "广告号" in row 1. Removing
    // by the remembered row would take "广告号" and leave "骗子".
    screen->mDataArray.insert(screen->mDataArray.begin(), extra);
    table.reloadData();
    removal->open();
    ASSERT_TRUE(until([&] { return screen->mDataArray.size() == 2; }));
    // back(), because the refused removal earlier in this test is also among the requests of type
    // 71.
    EXPECT_EQ(server->requestsOfType(71).back().field("blackUserId"), "2");
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"新来的", "广告号"}));
}

// The alert's 确定 tapped twice 0.15 s apart, with the answer held past both
// taps and with a success or a refusal arriving between them: one removal,
// of the member asked for, and nothing else taken off or asked.
TEST_F(BlackList, ARemovalConfirmedTwiceRemovesOneMember) {
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        server->answer(64, ScriptedAnswer::envelope(Value::array({blocked("1", "广告号"), blocked("2", "骗子")})));
        // The server keeps its requests through all rounds of the loop, so both the list requests
        // and the removals are counted from where the round begins.
        const std::size_t pages = server->requestsOfType(64).size();
        auto screen = BlackFriendsListViewController::initWithNibName();
        push(screen);
        until([&] { return server->requestsOfType(64).size() == pages + 1; });
        settle();
        driver->settle();
        const std::size_t before = server->requestsOfType(71).size();
        auto gate = std::make_shared<kv::test::AnswerGate>();
        server->answerOnce(71, test::heldAnswer(timing, ScriptedAnswer::envelope(Value::dictionary(), 1, "已移出黑名单"),
                                                ScriptedAnswer::envelope(Value(), 0, "移出失败"), gate));
        auto cell = showDelete(*screen, 1);
        ASSERT_TRUE(cell && cell->showingDeleteConfirmation());
        ASSERT_TRUE(driver->tap(*cell->deleteConfirmationButton()).ok());
        driver->settle();
        auto alert = driving::topAlert();
        ASSERT_TRUE(alert);
        // Button 1 is "确定". It is fetched once and held, so both taps go to the same button even
        // if the alert has begun to close after the first.
        auto confirm = alert->buttonAtIndex(1);
        ASSERT_TRUE(confirm);
        // Marked before the taps, so messages from earlier rounds do not count towards this one's
        // refusal.
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(test::doubleTap(*driver, *confirm, *gate, timing));
        gate->open();
        if (test::refusedBetween(timing)) {
            // A refusal changes no row, so there is nothing in the list to wait for; a success is
            // awaited by the list shrinking to one.
            ASSERT_TRUE(kv::test::waitForAnswers());
        } else {
            ASSERT_TRUE(until([&] { return screen->mDataArray.size() == 1; }));
        }
        // Gives a second removal or a second question time to appear before the counts are taken.
        driver->advance(1);
        settle();
        driver->settle();
        const auto sent = server->requestsOfType(71);
        ASSERT_EQ(sent.size(), before + 1) << "one removal for a double tap";
        EXPECT_EQ(sent.back().field("blackUserId"), "2");
        if (test::refusedBetween(timing)) {
            EXPECT_EQ(names(*screen), (std::vector<std::string>{"广告号", "骗子"}));
            EXPECT_LE(test::toldSince(tips, "移出失败"), 1u) << "the refusal told once at most";
            // Closes whatever alerts the refusal left, so that the check below can expect none.
            // The break keeps a press that fails from looping forever.
            while (!AlertView::visibleAlerts().empty())
                if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
        } else {
            EXPECT_EQ(names(*screen), (std::vector<std::string>{"广告号"}));
        }
        EXPECT_TRUE(AlertView::visibleAlerts().empty()) << "no second question";
        EXPECT_EQ(navigation->topViewController(), screen);
        // Takes this round's screen off the stack, so the next timing starts from the root with a
        // newly made list.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// While a row's "删除" shows, its name stays where it was, whole, between the
// minus and the button.
TEST_F(BlackList, WhileDeleteShowsTheNameStandsWholeBesideTheMinus) {
    server->answer(64, ScriptedAnswer::envelope(Value::array({blocked("1", "广告号"), blocked("2", "骗子")})));
    auto screen = open();
    auto cell = showDelete(*screen, 0);
    ASSERT_TRUE(cell && cell->showingDeleteConfirmation());
    screenshot("black-list-delete-showing");
    const auto& button = *cell->deleteConfirmationButton();
    // The strip covering the minus, 38 points wide over the full row height. It and the button's
    // rectangle are converted alike, so the name is checked against both in the same coordinates.
    const Rect minus = cell->convertRectTo(Rect{0, 0, 38, cell->bounds().height()}, nullptr);
    EXPECT_TRUE(test::drawnWhole(*driver, "广告号", {minus, button.convertRectTo(button.bounds(), nullptr)}));
    EXPECT_TRUE(test::drawnWhole(*driver, "删除"));
    // The neighbouring row, whose "删除" was not brought out, must keep its name whole too.
    EXPECT_TRUE(test::drawnWhole(*driver, "骗子"));
}

}  // namespace
}  // namespace kv::friends_test
