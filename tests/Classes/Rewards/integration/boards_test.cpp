// The points and carbon leader boards against the loopback service: the
// parameters of each period's pages, the pages a swipe and a button ask for,
// one first page in flight per period, the rows' badges and amounts, the
// avatars' roads, and the switcher among the boards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Rewards/CarbonDischargeVC.h"
#include "Rewards/CarbonOrFlowerOrScoreViewController.h"
#include "Rewards/LeaderBoardScreens.h"
#include "Rewards/RankListCell.h"
#include "Rewards/RankPeriodTables.h"
#include "rewards_support.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TipLog.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// The place and the amount are strings, as the board parses them, while isFriend is a bare 1 or 0.
// The amount may be text that is not a number, and an empty city stands for a member who gives
// none.
Value row(const std::string& id, const std::string& rank, const std::string& count, bool friendOf = false,
          const std::string& city = "上海") {
    return parse(R"({"userId":")" + id + R"(","nickName":"会员)" + id + R"(","usr_img":"","rank":")" + rank +
                 R"(","userCount":")" + count + R"(","fromCity":")" + city + R"(","isFriend":)" +
                 (friendOf ? "1" : "0") + "}");
}

// The first page carries the member's own row beside the list. Later pages pass an empty
// dictionary for it, which adds no entry.
Value boardPage(const Value& own, const std::vector<Value>& rows) {
    Value list = Value::array();
    for (const auto& r : rows) list.append(r);
    return Value::dictionary({{"currUserRankInfo", own}, {"userRankInfo", list}});
}

class Boards : public test::RewardsFixture {
  protected:
    std::vector<test::RecordedRequest> sent(int type) { return server->requestsOfType(type); }
    // The screen as the switcher lays it: a child filling the screen.
    template <class Screen>
    std::shared_ptr<Screen> open() {
        auto board = Screen::init();
        push(board);
        return board;
    }
    // Section 0 holds the own row and section 1 the members, so the member in row r is entry r + 1
    // of the period's list. Null when there is no such cell.
    std::shared_ptr<RankListCell> cellAt(const std::shared_ptr<RankPeriodTableView>& table, long section, long r) {
        return std::dynamic_pointer_cast<RankListCell>(table->cellForRow({section, r}));
    }
};

TEST_F(Boards, EachPeriodAsksItsFirstPageOnceThenPagesOnWithTheLastRow) {
    server->answer(ApiType::PointsBoard,
                   ScriptedAnswer::envelope(boardPage(row("10001", "8", "120"), {row("2", "1", "900"), row("3", "2", "800")})));
    auto board = open<RankListVC>();
    // The own row and the two members make three entries. Only the day has been asked for at this
    // point; the other periods wait until they are chosen.
    ASSERT_TRUE(until([&] { return board->lists[0]->size() == 3; }));
    ASSERT_EQ(sent(ApiType::PointsBoard).size(), 1u) << "one request before any button";
    auto first = sent(ApiType::PointsBoard)[0];
    // The four fields are the ones named below, so the first page goes out without a page number.
    EXPECT_EQ(first.fields.size(), 4u);
    EXPECT_EQ(first.field("type"), std::string("DAY"));
    EXPECT_EQ(first.field("pageSize"), std::string("10"));
    EXPECT_EQ(first.field("userId"), std::string("10001"));
    EXPECT_EQ(first.field("ticket"), std::string("T-10001"));

    // Pull-ups: seven keys, the page number rising, the last row's place and amount.
    server->answer(ApiType::PointsBoard, ScriptedAnswer::envelope(boardPage(Value::dictionary(), {row("4", "3", "700")})));
    ASSERT_TRUE(pullUpList(*board->tables[0]));
    ASSERT_TRUE(until([&] { return board->lists[0]->size() == 4; }));
    server->answer(ApiType::PointsBoard, ScriptedAnswer::envelope(boardPage(Value::dictionary(), {})));
    ASSERT_TRUE(pullUpList(*board->tables[0]));
    // An empty page does not change the list, so the wait is on the third request and not on the
    // size.
    ASSERT_TRUE(until([&] { return sent(ApiType::PointsBoard).size() == 3; }));
    settle();
    const auto pages = sent(ApiType::PointsBoard);
    // The four fields of the first page plus sPage, rank and userCount. The last two come from the
    // last row shown: member 3 with place 2 and 800 for page two, then member 4 with place 3 for
    // page three.
    EXPECT_EQ(pages[1].fields.size(), 7u);
    EXPECT_EQ(pages[1].field("sPage"), std::string("2"));
    EXPECT_EQ(pages[1].field("rank"), std::string("2"));
    EXPECT_EQ(pages[1].field("userCount"), std::string("800"));
    EXPECT_EQ(pages[2].field("sPage"), std::string("3"));
    EXPECT_EQ(pages[2].field("rank"), std::string("3"));
    EXPECT_EQ(board->lists[0]->size(), 4u) << "an empty page adds nothing";

    // A failed later page keeps its number for the next pull-up.
    server->answerOnce(ApiType::PointsBoard, ScriptedAnswer::drop());
    ASSERT_TRUE(pullUpList(*board->tables[0]));
    ASSERT_TRUE(until([&] { return sent(ApiType::PointsBoard).size() == 4; }));
    // The drop has to be dealt with before the next pull-up, which should be a new request and not
    // a second finger on the one still out.
    ASSERT_TRUE(answered());
    ASSERT_TRUE(pullUpList(*board->tables[0]));
    ASSERT_TRUE(until([&] { return sent(ApiType::PointsBoard).size() == 5; }));
    // The empty page 3 moved the number on to 4 and the dropped request did not, so the fourth and
    // the fifth request both ask for page 4.
    EXPECT_EQ(sent(ApiType::PointsBoard)[4].field("sPage"), std::string("4"));
}

TEST_F(Boards, ASwipeOrAButtonAsksAPeriodsFirstPageOnceAndOnlyOneAtATime) {
    server->answer(ApiType::CarbonBoard, ScriptedAnswer::envelope(boardPage(row("10001", "5", "3.456"), {row("2", "1", "9")})));
    auto board = open<CarbonDischargeRankVC>();
    ASSERT_TRUE(until([&] { return board->lists[0]->size() == 2; }));
    // Quick taps on the week while its first page is on its way ask once.
    auto gate = holdNextAnswer(ApiType::CarbonBoard, ScriptedAnswer::envelope(boardPage(row("10001", "6", "2"), {})));
    ASSERT_TRUE(driver->tap(*board->periodButtons[1]).ok());
    // The answer is held back from here until the gate opens, so the repeated taps surely fall
    // while the week's first page is still out.
    ASSERT_TRUE(until([&] { return gate->held() == 1; }));
    // The result is dropped on purpose: whether a tap lands does not matter, only that it leads to
    // no further request.
    for (int again = 0; again < 2; ++again) (void)driver->tapNow(*board->periodButtons[1]);
    driver->settle();
    gate->open();
    // The week's answer has an own row and no members, so its list ends at one entry.
    ASSERT_TRUE(until([&] { return board->lists[1]->size() == 1; }));
    settle();
    // All periods share one request type, so they are told apart by the "type" field. A request
    // without that field counts for none of them.
    auto asked = [&](const char* type) {
        long n = 0;
        for (const auto& r : sent(ApiType::CarbonBoard)) n += r.field("type") == std::string(type);
        return n;
    };
    EXPECT_EQ(asked("WEEK"), 1);
    EXPECT_EQ(board->lists[1]->size(), 1u);
    EXPECT_EQ(board->periodButtons[1]->currentTitleColor(), Color::rgb(134, 168, 41));
    EXPECT_EQ(board->periodButtons[0]->currentTitleColor(), Color::black());

    // A swipe ending on the third page chooses the month and asks for it once.
    ASSERT_EQ(swipePage(*board->rankScrollView, +1), 2);
    ASSERT_TRUE(until([&] { return asked("MONTH") == 1; }));
    EXPECT_EQ(board->currentPage, 2);
    // With the month answered, swiping away and back tests another case than the taps above: a
    // period already loaded is not asked for again, though nothing is on its way.
    ASSERT_TRUE(answered());
    ASSERT_EQ(swipePage(*board->rankScrollView, -1), 1);
    ASSERT_EQ(swipePage(*board->rankScrollView, +1), 2);
    settle();
    EXPECT_EQ(asked("MONTH"), 1);
    EXPECT_EQ(asked("WEEK"), 1);
    EXPECT_EQ(asked("DAY"), 1);
}

TEST_F(Boards, RowsShowBadgesAmountsAndCitiesAsTheBoardSays) {
    // One answer covers the cases: an own row, a friend in second place with a city, and a fourth
    // place with an amount that is not a number and no city.
    server->answer(ApiType::CarbonBoard,
                   ScriptedAnswer::envelope(boardPage(row("10001", "5", "3.456"),
                                                      {row("2", "2", "3.456", true), row("3", "4", "abc", false, "")})));
    auto board = open<CarbonDischargeRankVC>();
    ASSERT_TRUE(until([&] { return board->lists[0]->size() == 3; }));
    auto table = board->tables[0];
    table->reloadData();
    driver->settle();
    auto own = cellAt(table, 0, 0);
    ASSERT_TRUE(own);
    // The own row rounds to one decimal and the member rows to two, so the same 3.456 reads
    // "3.5kg" here and "3.46kg" below.
    EXPECT_EQ(own->sendNumLbl->text(), "3.5kg");
    EXPECT_FALSE(own->displayDischargeCabonLaber->isHidden());
    auto second = cellAt(table, 1, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->sendNumLbl->text(), "3.46kg");
    // Second place shows a picture and hides the number; fourth place does the reverse, as checked
    // below.
    EXPECT_FALSE(second->rankOtherPersonImage->isHidden());
    EXPECT_TRUE(second->sortNumLbl->isHidden());
    EXPECT_FALSE(second->isFriendImageView->isHidden());
    EXPECT_EQ(second->fromWhereLaber->text(), "来自上海");
    auto fourth = cellAt(table, 1, 1);
    ASSERT_TRUE(fourth);
    // An amount that cannot be read as a number counts as zero, still with two decimals.
    EXPECT_EQ(fourth->sendNumLbl->text(), "0.00kg");
    EXPECT_TRUE(fourth->rankOtherPersonImage->isHidden());
    EXPECT_EQ(fourth->sortNumLbl->text(), "4");
    EXPECT_EQ(fourth->fromWhereLaber->text(), "保密");
    shot("carbon_board");

    // The own row opens the carbon-saving page of the day's own row.
    auto ownRow = table->cellForRow({0, 0});
    ASSERT_TRUE(ownRow);
    ASSERT_TRUE(driver->tap(*ownRow).ok());
    driver->settle();
    auto page = top<CarbonDischargeVC>();
    ASSERT_TRUE(page);
    // The first entry of the day's list is the own row. The page gets it directly, and it is also
    // kept in the shared SaveDayCarbonDischarge.
    EXPECT_EQ(page->userRankModel, board->lists[0]->front());
    EXPECT_EQ(SaveDayCarbonDischarge::shared().dayCarbonData, board->lists[0]->front());
}

// A member row whose avatar cannot load shows the period tables' own
// placeholder, the picture of a member without one, on both boards.
TEST_F(Boards, AnAvatarThatCannotLoadShowsThePeriodTablesPlaceholder) {
    const Value page = boardPage(row("10001", "5", "3"), {row("2", "1", "9"), row("3", "2", "8")});
    server->answer(ApiType::PointsBoard, ScriptedAnswer::envelope(page));
    server->answer(ApiType::CarbonBoard, ScriptedAnswer::envelope(page));
    struct Case {
        const char* board;
        // Opens the board and hands back its day table, the type both boards have in common, so
        // that the checks below can run on either. The checks inside use EXPECT because a value
        // has to be returned.
        std::function<std::shared_ptr<RankPeriodTableView>()> open;
    };
    const std::vector<Case> cases{
        {"points",
         [&] {
             auto board = open<RankListVC>();
             EXPECT_TRUE(until([&] { return board->lists[0]->size() == 3; }));
             return board->tables[0];
         }},
        {"carbon",
         [&] {
             auto board = open<CarbonDischargeRankVC>();
             EXPECT_TRUE(until([&] { return board->lists[0]->size() == 3; }));
             return board->tables[0];
         }},
    };
    const ImagePtr placeholder = Image::named("default_avatar");
    // Checked first because its bitmap is read below; a missing picture should stop the test here.
    ASSERT_TRUE(placeholder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        auto table = c.open();
        ASSERT_TRUE(table);
        table->reloadData();
        ASSERT_TRUE(answered());
        driver->settle();
        auto member = cellAt(table, 1, 0);
        ASSERT_TRUE(member && member->userImgView->image());
        // The bitmaps are compared and not the image pointers, so it is the picture shown that
        // counts.
        EXPECT_TRUE(member->userImgView->image()->uprightBitmap() == placeholder->uprightBitmap())
            << "the avatar shows the picture of a member without one";
        shot(std::string("board_placeholder_") + c.board);
        // The board has to leave the stack before the next case pushes its own.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(Boards, AnAvatarOpensItsOwnRowsMemberAfterTheListGrew) {
    // The member 10001 appears twice, as the own row and in first place on the board. Member 7 is
    // entry 2 of the list but row 1 of section 1, so an avatar that mixed up the two counts would
    // open the wrong member.
    server->answer(ApiType::PointsBoard, ScriptedAnswer::envelope(boardPage(
                                             row("10001", "3", "120"), {row("10001", "1", "900"), row("7", "2", "800")})));
    auto board = open<RankListVC>();
    ASSERT_TRUE(until([&] { return board->lists[0]->size() == 3; }));
    auto table = board->tables[0];
    table->reloadData();
    driver->settle();
    // Points end in a tick mark, where the carbon board writes "kg".
    EXPECT_EQ(cellAt(table, 1, 1)->sendNumLbl->text(), "800'");
    // The member's own row among the board opens nothing.
    ASSERT_TRUE(driver->tap(*cellAt(table, 1, 0)->imageViewButton).ok());
    driver->settle();
    // The stack is unchanged: the avatar in row 0 belongs to the member himself, although he is
    // shown among the others.
    EXPECT_EQ(navigation->topViewController(), board);
    ASSERT_TRUE(driver->tap(*cellAt(table, 1, 1)->imageViewButton).ok());
    ASSERT_TRUE(until([&] { return top<OtherUsersHomeVC>() != nullptr; }));
    navigation->popToViewController(board.get(), false);
    driver->settle();
}

TEST_F(Boards, TheSwitcherOpensOnThePointsBoardAndSwapsBoardsInPlace) {
    server->answer(ApiType::PointsBoard, ScriptedAnswer::envelope(boardPage(row("10001", "8", "120"), {row("2", "1", "900")})));
    server->answer(ApiType::CarbonBoard, ScriptedAnswer::envelope(boardPage(row("10001", "5", "3.4"), {row("2", "1", "9")})));
    auto switcher = CarbonOrFlowerOrScoreViewController::init();
    push(switcher);
    // Both boards ask for their first page as the switcher opens, although only the points board
    // is a child of it at that time.
    ASSERT_TRUE(until([&] { return requests(ApiType::PointsBoard) == 1 && requests(ApiType::CarbonBoard) == 1; }));
    EXPECT_EQ(switcher->inputLabel->text(), "积分榜");
    EXPECT_EQ(switcher->rightBarButton->currentTitle(), "关于积分");
    EXPECT_EQ(switcher->childViewControllers().size(), 1u);
    // The create call returns the board already on show and not a new one, which is why the checks
    // further down can use it to reach the same list.
    EXPECT_EQ(switcher->childViewControllers().front(), switcher->createRankListVC());
    driver->advance(1);
    shot("points_board");

    switcher->changeOpenStatus();
    driver->advance(0.1);
    ASSERT_TRUE(switcher->isOpened());
    // The popover is handed over by reference in the next step, so it has to exist first.
    ASSERT_TRUE(switcher->popover);
    // Choosing an entry swaps the child, changes the title and closes the list. Index 2 is the
    // carbon board, which has no button on the right; index 0, used below, is the points board.
    switcher->popoverViewDidSelectItemAtIndex(*switcher->popover, 2);
    driver->advance(1);
    EXPECT_EQ(switcher->inputLabel->text(), "减少碳排放");
    EXPECT_TRUE(switcher->rightBarButton->isHidden());
    EXPECT_EQ(switcher->childViewControllers().front(), switcher->createCarbonDischargeVC());
    EXPECT_FALSE(switcher->isOpened());
    switcher->typeCtrValueChanged(0);
    EXPECT_EQ(switcher->inputLabel->text(), "积分榜");
    EXPECT_EQ(switcher->createRankListVC()->lists[0]->size(), 2u) << "shown as it was left";
    // Coming back keeps the board with its two entries and sends no second request.
    EXPECT_EQ(requests(ApiType::PointsBoard), 1u);
}

// A board of the switcher loads while another is shown: its refusal is said
// when the member brings it up, once however often he comes back to it, and
// never over the board he is reading.
TEST_F(Boards, TheSwitchersBoardRefusedOutOfSightSaysSoWhenBroughtUp) {
    server->answer(ApiType::PointsBoard,
                   ScriptedAnswer::envelope(boardPage(row("10001", "8", "120"), {row("2", "1", "900")})));
    // Refused once only, at the moment when the points board is the one on screen.
    server->answerOnce(ApiType::CarbonBoard,
                       ScriptedAnswer::envelope(Value::dictionary(), 0, "服务器开小差了"));
    // Taken before the switcher exists, so that tips from earlier tests are left out of the count
    // and every tip of this one is in it.
    const std::uint64_t mark = tip_log::mark();
    const auto told = [&] {
        std::size_t count = 0;
        for (const tip_log::Entry& tip : tip_log::shownSince(mark)) count += tip.text == kGeneralErrorText;
        return count;
    };
    auto switcher = CarbonOrFlowerOrScoreViewController::init();
    push(switcher);
    ASSERT_TRUE(
        until([&] { return requests(ApiType::PointsBoard) == 1 && requests(ApiType::CarbonBoard) == 1; }));
    // The refusal must have arrived before the count is read; a count of zero would otherwise
    // prove nothing about a board that is out of sight.
    ASSERT_TRUE(answered());
    driver->advance(2);
    EXPECT_EQ(told(), 0u) << "the points board on screen came whole";

    // By finger: the title opens the list of boards, a row of it brings that board.
    const auto bringUp = [&](const std::string& row, const std::string& title) {
        ASSERT_TRUE(driver->tap(*switcher->inputLabel).ok());
        driver->advance(0.5);
        ASSERT_TRUE(driver->tap(row).ok());
        driver->advance(1);
        ASSERT_EQ(switcher->inputLabel->text(), title);
    };
    // The rows of the list start with two spaces and the title does not, so the first text finds
    // the row to tap and the second is the title expected afterwards.
    bringUp("  减少碳排放", "减少碳排放");
    // An ASSERT inside the lambda leaves only the lambda, so the test itself has to stop here when
    // a step failed.
    if (HasFatalFailure()) return;
    EXPECT_EQ(told(), 1u) << "the carbon board says its refusal as it comes up";
    driver->advance(2);
    bringUp("  积分榜", "积分榜");
    if (HasFatalFailure()) return;
    bringUp("  减少碳排放", "减少碳排放");
    if (HasFatalFailure()) return;
    // The second visit to the carbon board adds no tip: the count stays at the 1 reached on the
    // first.
    EXPECT_EQ(told(), 1u) << "said once";
}

}  // namespace
}  // namespace kv
