// The award lists against the loopback service: the flower list's own row,
// its pages of ten with places that ties share across pages, one page at a
// time; the points view with its own row alone; a failed summary that leaves
// the hidden placeholder and is asked again by a load-more; member rows that
// open the member's home page.
#include <gtest/gtest.h>

#include "Foundation/ApiTypes.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Rewards/AwardListVC.h"
#include "net/HttpOperation.h"
#include "rewards_support.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// Each pair is a member id and a flower count. The count goes in as a JSON string, and the id also
// forms both names, so every row can be told apart. An empty list gives an empty array, which the
// tests use as a page with no members.
Value page(const std::vector<std::pair<std::string, std::string>>& members) {
    Value list = Value::array();
    for (const auto& [id, flowers] : members)
        list.append(parse(R"({"userId":")" + id + R"(","userName":"u)" + id + R"(","nickName":"会员)" + id +
                          R"(","usr_img":"","flowers":")" + flowers + R"("})"));
    return list;
}

// The own id is fixed at 10001, so a board page that also lists 10001 lists this same member. The
// place travels as "currUserRank" and the count as "count", both as strings.
Value summary(const std::string& place, const std::string& count) {
    return parse(R"({"userId":"10001","nickName":"小林","usr_img":"","count":")" + count + R"(","currUserRank":")" +
                 place + R"("})");
}

class AwardList : public test::RewardsFixture {
  protected:
    // The title is set before presenting because it decides what the list asks for: the flower
    // title sends type "FLOWER", "我的奖品" sends "POINT". A failed ASSERT leaves only this helper,
    // not the test that called it.
    void open(const std::string& title) {
        list = AwardListVC::initWithNibName("AwardListVC");
        list->navTitle = title;
        ASSERT_TRUE(root->presentViewController(list->wrappedForPresenting(), false));
        driver->settle();
    }
    // Null when the table has no cell for that row or the cell is of another class, so a test
    // checks the pointer first where the row may be out of view.
    std::shared_ptr<AwardListCell> row(long r) {
        return std::dynamic_pointer_cast<AwardListCell>(list->redListTableView->cellForRow({0, r}));
    }
    long rows() { return list->redListTableView->numberOfRows(0); }
    std::vector<test::RecordedRequest> sent(int type) { return server->requestsOfType(type); }
    std::shared_ptr<AwardListVC> list;
};

TEST_F(AwardList, TheFlowerListPagesOneAtATimeAndTiesSharePlacesAcrossPages) {
    server->answer(ApiType::MyBoardPlace, ScriptedAnswer::envelope(summary("12", "42")));
    server->answerOnce(ApiType::FlowerBoard, ScriptedAnswer::envelope(page({{"2", "9"}, {"3", "7"}, {"4", "7"}})));
    open(AwardListVC::kFlowerListTitle);
    // The own row from the summary and the three members share one array: 1 + 3 = 4. The table
    // then adds the load-more row, which makes the five rows checked below.
    ASSERT_TRUE(until([&] { return list->dataOwnerArray.size() == 4; }));
    EXPECT_EQ(list->title(), "全球小红花榜");
    EXPECT_EQ(sent(ApiType::MyBoardPlace).at(0).field("type"), std::string("FLOWER"));
    const auto first = sent(ApiType::FlowerBoard).at(0);
    EXPECT_EQ(first.fields.size(), 4u);
    EXPECT_EQ(first.field("sPage"), std::string("1"));
    EXPECT_EQ(first.field("pageSize"), std::string("10"));
    // sPage holds the page to ask for next, not the one last shown: page 1 has arrived, so it
    // reads 2.
    EXPECT_EQ(list->sPage, 2);
    ASSERT_EQ(rows(), 5) << "own row, three members, the load-more row";

    auto own = row(0);
    EXPECT_EQ(own->design(), AwardListCell::Design::Own);
    EXPECT_EQ(own->sortNumLbl->text(), "12");
    EXPECT_EQ(own->sendNumLbl->text(), "42");
    EXPECT_EQ(own->flowerImgView->image(), Image::named("flower_bg"));
    EXPECT_EQ(row(1)->cellBgImgView->image(), Image::named("content_top_bg"));
    EXPECT_EQ(row(4)->design(), AwardListCell::Design::LoadMore);
    EXPECT_FALSE(row(4)->isHidden());
    shot("award_flower_list");

    // A quick second load-more while the page is out asks once; the next page
    // ties with the last row of the first, and shares its place.
    auto gate = holdNextAnswer(ApiType::FlowerBoard, ScriptedAnswer::envelope(page({{"5", "7"}, {"6", "5"}})));
    ASSERT_TRUE(pullUpList(*list->redListTableView));
    // Once the gate holds the answer, the request has surely reached the service, so the second
    // pull below falls while the first page is still out.
    ASSERT_TRUE(until([&] { return gate->held() == 1; }));
    pullUpList(*list->redListTableView);  // the loading overlay takes this finger
    gate->open();
    // The size alone could be right before the list is ready for another page, so the wait also
    // covers the pending flag. The four entries and the two new ones make six.
    ASSERT_TRUE(until([&] { return list->dataOwnerArray.size() == 6 && !list->pagePending(); }));
    settle();
    ASSERT_EQ(sent(ApiType::FlowerBoard).size(), 2u);
    EXPECT_EQ(sent(ApiType::FlowerBoard)[1].field("sPage"), std::string("2"));
    EXPECT_EQ(sent(ApiType::FlowerBoard)[1].fields.size(), 4u);
    // The flowers run 9, 7, 7 on the first page and 7, 5 on the second. The 7 that opens page two
    // continues the tie at place 2, and the 5 counts the four rows above it and takes place 5. Row
    // 0 is the own row, hence the loop from 1.
    const std::vector<std::string> places = {"1", "2", "2", "2", "5"};
    for (long r = 1; r <= 5; ++r) EXPECT_EQ(row(r)->sortNumLbl->text(), places[static_cast<std::size_t>(r - 1)]) << r;

    // An empty page still moves the page on; the load-more button asks for it.
    server->answerOnce(ApiType::FlowerBoard, ScriptedAnswer::envelope(page({})));
    driver->settle();
    // Six entries fill rows 0 to 5, so the load-more row is row 6. It has to be scrolled into view
    // before its cell can be fetched and its button tapped.
    list->redListTableView->scrollToRow({0, 6}, TableViewScrollPosition::Bottom, false);
    driver->settle();
    ASSERT_TRUE(row(6));
    ASSERT_TRUE(driver->tap(*row(6)->loadMoreButton).ok());
    // An empty page leaves the array at six entries, so the page number going from 3 to 4 is the
    // only sign that the answer was taken in.
    ASSERT_TRUE(until([&] { return list->sPage == 4; }));
    EXPECT_EQ(sent(ApiType::FlowerBoard).at(2).field("sPage"), std::string("3"));

    // A failed page keeps the page number: the next load-more asks it again.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        const std::size_t before = sent(ApiType::FlowerBoard).size();
        server->answerOnce(ApiType::FlowerBoard, failure.answer);
        ASSERT_TRUE(pullUpList(*list->redListTableView));
        // The request count is checked before the pending flag: the flag is also clear before the
        // pull has sent anything, and alone it could end the wait too early.
        ASSERT_TRUE(until([&] { return sent(ApiType::FlowerBoard).size() == before + 1 && !list->pagePending(); }));
        EXPECT_EQ(list->sPage, 4);
        EXPECT_EQ(list->dataOwnerArray.size(), 6u);
        EXPECT_EQ(sent(ApiType::FlowerBoard).back().field("sPage"), std::string("4"));
    }
}

TEST_F(AwardList, ThePointsViewShowsTheOwnRowAloneAndItsLoadMoreAsksNothing) {
    server->answer(ApiType::MyBoardPlace, ScriptedAnswer::envelope(summary("15", "286")));
    open("我的奖品");
    // The points view stops at the summary: one entry for the own row, with no board page to
    // follow. With the load-more row that gives two table rows.
    ASSERT_TRUE(until([&] { return list->dataOwnerArray.size() == 1; }));
    settle();
    EXPECT_EQ(sent(ApiType::MyBoardPlace).at(0).field("type"), std::string("POINT"));
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(row(0)->sendNumLbl->text(), "积分:286");
    EXPECT_EQ(row(0)->flowerImgView->image(), nullptr);
    shot("award_points_view");
    ASSERT_TRUE(pullUpList(*list->redListTableView));
    ASSERT_FALSE(row(1)->loadMoreButton->isHidden());
    ASSERT_TRUE(driver->tap(*row(1)->loadMoreButton).ok());
    // A request that should not happen cannot be waited for, so the test lets things settle before
    // it looks for one.
    settle();
    EXPECT_TRUE(sent(ApiType::FlowerBoard).empty());

    // The close button dismisses the list.
    ASSERT_TRUE(driver->tap(*list->dissmisButton).ok());
    ASSERT_TRUE(until([&] { return root->presentedViewController() == nullptr; }));
}

// The summary comes first and the board page only follows its success. When the summary fails, a
// load-more therefore has to start again from the summary, not from the page.
TEST_F(AwardList, AFailedSummaryLeavesTheHiddenPlaceholderAndALoadMoreAsksForItAgain) {
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        // From the second round on, the good answers set further down in the round before still
        // stand; this single failure has to be served ahead of them.
        server->answerOnce(ApiType::MyBoardPlace, failure.answer);
        open(AwardListVC::kFlowerListTitle);
        ASSERT_TRUE(until([&] { return sent(ApiType::MyBoardPlace).size() == 1; }));
        // The count above shows only that the request arrived. The checks below mean something
        // only once its failure has been handled, since the array starts out empty too.
        ASSERT_TRUE(answered());
        settle();
        EXPECT_TRUE(list->dataOwnerArray.empty());
        EXPECT_TRUE(sent(ApiType::FlowerBoard).empty()) << "no page without the summary";
        ASSERT_EQ(rows(), 1);
        EXPECT_TRUE(row(0)->isHidden());

        server->answer(ApiType::MyBoardPlace, ScriptedAnswer::envelope(summary("12", "42")));
        server->answer(ApiType::FlowerBoard, ScriptedAnswer::envelope(page({{"2", "9"}})));
        ASSERT_TRUE(pullUpList(*list->redListTableView)) << "the empty list takes no finger";
        // One pull brings both steps: the repeated summary gives the own row and the page behind
        // it gives one member, two entries in all.
        ASSERT_TRUE(until([&] { return list->dataOwnerArray.size() == 2; }));
        EXPECT_EQ(sent(ApiType::MyBoardPlace).size(), 2u);
        root->dismissViewControllerAnimated(false);
        driver->settle();
        list.reset();
        // Every round counts requests from zero, so the records go together with the dismissed
        // list; otherwise the wait for exactly one summary request would fail in the next round.
        server->clearRecords();
    }
}

TEST_F(AwardList, AMemberRowOpensThatMembersHomeAndTheOwnRowsDoNothing) {
    server->answer(ApiType::MyBoardPlace, ScriptedAnswer::envelope(summary("12", "42")));
    // Member 10001 is the one in the summary, so the table reads: row 0 the own row, row 1 the
    // same member on the board, row 2 member 3, row 3 load-more.
    server->answer(ApiType::FlowerBoard, ScriptedAnswer::envelope(page({{"10001", "50"}, {"3", "7"}})));
    open(AwardListVC::kFlowerListTitle);
    ASSERT_TRUE(until([&] { return list->dataOwnerArray.size() == 3; }));
    auto navigationOf = [&] { return list->navigationController(); };
    ASSERT_TRUE(navigationOf());
    struct Case {
        long row;
        bool opens;
    };
    // The own row, the member himself listed, the load-more row outside its button, another member.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{3, false}, Case{2, true}}) {
        // Row 2 is tried last because it pushes the home page over the list, after which the other
        // rows could no longer be tapped.
        SCOPED_TRACE(c.row);
        // A finger on the row's left end, beside any button it has.
        auto cell = list->redListTableView->cellForRow({0, c.row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tapAt(cell->convertPointTo({12, cell->bounds().midY()}, nullptr)).ok());
        driver->settle();
        settle();
        auto home = std::dynamic_pointer_cast<OtherUsersHomeVC>(navigationOf()->topViewController());
        EXPECT_EQ(home != nullptr, c.opens);
    }
    // The single request is the first page: tapping the load-more row beside its button asks for
    // nothing.
    EXPECT_EQ(sent(ApiType::FlowerBoard).size(), 1u);
}

}  // namespace
}  // namespace kv
