// The small-red-flower board against the loopback service: the own summary
// first, then the list pages with the last row's place and flowers, one page
// at a time, the summary asked again when a pull-up finds no record, and the
// rows' badges, amounts and cities; and the overview with its two strips.
#include <gtest/gtest.h>

#include "Foundation/ApiTypes.h"
#include "Rewards/RankListCell.h"
#include "Rewards/SmallRedlistDetailVC.h"
#include "Rewards/SmallRedlistVC.h"
#include "rewards_support.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// The arguments are spliced into the JSON text unescaped, so a quote or backslash in one would
// break the parse. Place and flowers travel as strings, and the nickname is built from the id: id
// "3" gives 会员3, which the overview test looks for on screen.
Value flowerRow(const std::string& id, const std::string& rank, const std::string& flowers, const std::string& city) {
    return parse(R"({"userId":")" + id + R"(","nickName":"会员)" + id + R"(","usr_img":"","rank":")" + rank +
                 R"(","flowers":")" + flowers + R"(","fromCity":")" + city + R"(","isFriend":0})");
}

// A page is a bare array with no wrapper object of its own; an empty vector gives an empty array,
// which stands for a page with no more rows.
Value flowerPage(const std::vector<Value>& rows) {
    Value list = Value::array();
    for (const auto& r : rows) list.append(r);
    return list;
}

// Mind the order: the place comes first in the arguments but fills currUserRank, the last key.
// summary("3", "42") is place 3 with 42 flowers.
Value summary(const std::string& place, const std::string& count) {
    return parse(R"({"userId":"10001","nickName":"小林","usr_img":"","count":")" + count + R"(","currUserRank":")" +
                 place + R"("})");
}

class FlowerBoard : public test::RewardsFixture {
  protected:
    // Returns by value, so each call is a snapshot: call it again inside a wait, and copy a
    // request out before using it in later statements.
    std::vector<test::RecordedRequest> sent(int type) { return server->requestsOfType(type); }
    // Section 0 holds the own record and section 1 the other members. The result is null when the
    // cell is of another type or missing, and the callers dereference it unchecked.
    std::shared_ptr<RankListCell> cellAt(long section, long r) {
        return std::dynamic_pointer_cast<RankListCell>(board->redListTableView->cellForRow({section, r}));
    }
    // cellAt reads this member, so a test has to assign it before asking for cells.
    std::shared_ptr<SmallRedlistDetailVC> board;
};

TEST_F(FlowerBoard, TheSummaryComesFirstThenPagesCarryTheLastRowsPlaceAndFlowers) {
    server->answer(ApiType::MyBoardPlace, ScriptedAnswer::envelope(summary("3", "42")));
    // The second row has place 4, not 2, so that its place can't be confused with its position in
    // the list, and it falls outside the three badges. Its empty city exercises the fallback text.
    server->answer(ApiType::FlowerBoard,
                   ScriptedAnswer::envelope(flowerPage({flowerRow("2", "1", "90", "上海"), flowerRow("3", "4", "80", "")})));
    board = SmallRedlistDetailVC::initWithNibName("SmallRedlistDetailVC");
    board->navTitle = "全球小红花榜";
    push(board);
    // Three entries: the own record from the summary plus the two rows of the page.
    ASSERT_TRUE(until([&] { return board->dataOwnerArray->size() == 3; }));
    EXPECT_EQ(board->title(), "全球小红花榜");
    ASSERT_EQ(sent(ApiType::MyBoardPlace).size(), 1u);
    EXPECT_EQ(sent(ApiType::MyBoardPlace)[0].field("type"), std::string("FLOWER"));
    auto first = sent(ApiType::FlowerBoard).at(0);
    EXPECT_EQ(first.fields.size(), 4u) << "only the own record: no place or flowers to page from";
    EXPECT_EQ(first.field("sPage"), std::string("1"));
    EXPECT_EQ(first.field("pageSize"), std::string("10"));

    // Rows: the own place from the summary, badges for the first three, cities.
    auto own = cellAt(0, 0);
    EXPECT_FALSE(own->rankOtherSelfImage->isHidden()) << "own place 3 shows the third badge";
    EXPECT_TRUE(own->sortNumLbl->isHidden());
    EXPECT_EQ(own->sendNumLbl->text(), "42朵");
    struct Case {
        long row;
        bool badge;
        const char* number;
        const char* city;
    };
    // Badge and number exclude each other: place 1 shows the badge and hides the number, place 4
    // the reverse. A city gets the prefix 来自, an empty one reads 保密.
    for (const Case& c : {Case{0, true, "1", "来自上海"}, Case{1, false, "4", "保密"}}) {
        auto cell = cellAt(1, c.row);
        EXPECT_EQ(!cell->rankOtherPersonImage->isHidden(), c.badge) << c.row;
        EXPECT_EQ(cell->sortNumLbl->isHidden(), c.badge) << c.row;
        if (!c.badge) {
            EXPECT_EQ(cell->sortNumLbl->text(), c.number);
        }
        EXPECT_EQ(cell->fromWhereLaber->text(), c.city) << c.row;
    }
    // Other members' flowers are the bare number, while the own row adds 朵.
    EXPECT_EQ(cellAt(1, 1)->sendNumLbl->text(), "80");
    shot("flower_board");

    // Pull-ups: quick ones while a page is out ask once; an empty page still raises the number.
    auto gate = holdNextAnswer(ApiType::FlowerBoard, ScriptedAnswer::envelope(flowerPage({})));
    ASSERT_TRUE(pullUpList(*board->redListTableView));
    ASSERT_TRUE(until([&] { return gate->held() == 1; }));
    pullUpList(*board->redListTableView);  // the loading overlay takes this finger
    gate->open();
    // Page 2 came back empty, yet sPage goes on to 3. Settling afterwards gives a stray extra
    // request time to show up before the count.
    ASSERT_TRUE(until([&] { return board->sPage == 3 && !board->pagePending(); }));
    settle();
    ASSERT_EQ(sent(ApiType::FlowerBoard).size(), 2u);
    auto second = sent(ApiType::FlowerBoard)[1];
    // The first request's four fields plus rank and flowers, taken from the last row loaded: place
    // 4 with 80 flowers.
    EXPECT_EQ(second.fields.size(), 6u);
    EXPECT_EQ(second.field("sPage"), std::string("2"));
    EXPECT_EQ(second.field("rank"), std::string("4"));
    EXPECT_EQ(second.field("flowers"), std::string("80"));
    ASSERT_TRUE(pullUpList(*board->redListTableView));
    ASSERT_TRUE(until([&] { return sent(ApiType::FlowerBoard).size() == 3; }));
    EXPECT_EQ(sent(ApiType::FlowerBoard)[2].field("sPage"), std::string("3"));
}

TEST_F(FlowerBoard, AFailedSummaryLeavesItEmptyAndAPullUpAsksForTheSummaryAgain) {
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::MyBoardPlace, failure.answer);
        board = SmallRedlistDetailVC::init();
        push(board);
        // A count of exactly one holds in each round only because the records are cleared at the
        // end of the loop.
        ASSERT_TRUE(until([&] { return sent(ApiType::MyBoardPlace).size() == 1; }));
        // The failure has to arrive before the checks below, or they would pass merely because
        // nothing had been answered yet.
        ASSERT_TRUE(answered());
        settle();
        EXPECT_TRUE(board->dataOwnerArray->empty());
        EXPECT_TRUE(sent(ApiType::FlowerBoard).empty()) << "no page without the summary";
        EXPECT_EQ(board->redListTableView->numberOfRows(*board->redListTableView, 1), 0);

        // The good answers are scripted only after the empty state is checked, so the pull-up is
        // what brings the data in.
        server->answer(ApiType::MyBoardPlace, ScriptedAnswer::envelope(summary("12", "5")));
        server->answer(ApiType::FlowerBoard, ScriptedAnswer::envelope(flowerPage({flowerRow("2", "1", "90", "上海")})));
        ASSERT_TRUE(pullUpList(*board->redListTableView)) << "the empty board takes no finger";
        ASSERT_TRUE(until([&] { return board->dataOwnerArray->size() == 2; }));
        // One failed request and one retry.
        EXPECT_EQ(sent(ApiType::MyBoardPlace).size(), 2u);
        // Place 12 is past the badges, so the own row shows it as a number.
        EXPECT_EQ(cellAt(0, 0)->sortNumLbl->text(), "12");
        // The old board leaves the screen and settles before the last reference here is dropped
        // and the records are cleared, so the next failure starts with a new board and a zero
        // count.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        board.reset();
        server->clearRecords();
    }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

class RankOverview : public test::RewardsFixture {};

// A strip whose page failed says nothing of an empty board: no 还没有积分排名.
TEST_F(RankOverview, StripsShowTheirFirstPagesAFailedOneNoEmptyLabelAndMoreLeadsToTheFlowerBoard) {
    server->answer(ApiType::FlowerBoard, ScriptedAnswer::envelope(flowerPage({flowerRow("2", "1", "90", "上海"),
                                                                              flowerRow("3", "2", "80", "北京")})));
    server->answer(ApiType::PointsBoard, ScriptedAnswer::drop());
    auto overview = SmallRedlistVC::init();
    push(overview);
    // The failed strip never fills its array, so the wait watches for its request instead; the
    // answers are then awaited before checking that nothing was shown.
    ASSERT_TRUE(until([&] {
        return overview->dataFlowerArray.size() == 2 && !server->requestsOfType(ApiType::PointsBoard).empty();
    }));
    ASSERT_TRUE(test::waitForAnswers(*server));
    settle();
    EXPECT_TRUE(overview->rankingLbl->isHidden()) << "a failed ranking told as an empty one";
    EXPECT_FALSE(driver->showsText("还没有积分排名"));
    EXPECT_EQ(overview->title(), "排行榜");
    EXPECT_TRUE(overview->redFlowersLbl->isHidden());
    EXPECT_TRUE(overview->dataRankArray.empty()) << "a failed ranking adds no rows";
    EXPECT_EQ(overview->gloableRedflowerScrollView->contentSize().width, 160);
    // The second row's nickname, so the strip has drawn past its first entry.
    EXPECT_TRUE(driver->showsText("会员3"));
    auto first = server->requestsOfType(ApiType::FlowerBoard).at(0);
    EXPECT_EQ(first.fields.size(), 4u);
    EXPECT_EQ(first.field("sPage"), std::string("1"));
    shot("rank_overview");

    // The board asks for the summary as soon as it opens, so this answer has to be ready before
    // the tap.
    server->answer(ApiType::MyBoardPlace, ScriptedAnswer::envelope(summary("3", "42")));
    auto more = driver->findByTag(SmallRedlistVC::kFlowerBoardTag);
    ASSERT_TRUE(more);
    ASSERT_TRUE(driver->tap(*more).ok());
    ASSERT_TRUE(until([&] { return top<SmallRedlistDetailVC>() != nullptr; }));
    // Nothing in this test sets navTitle, so the title has to come from the code under test.
    EXPECT_EQ(top<SmallRedlistDetailVC>()->title(), "全球小红花榜");
}

}  // namespace
}  // namespace kv
