// The wish lists against the loopback service: tabs by tap and by swipe
// offset, one first page per tab in flight, the footer's place, refreshes and
// pages that fail, the cache of the wish list, what a row opens, and the
// fulfilled-wish list that asks again on every appearance.
#include <gtest/gtest.h>

#include "wishes_support.h"
#include "Activities/CampaignDonationsMainVC.h"
#include "Foundation/CFileOperate.h"
#include "Items/HomePageTemplateModel.h"
#include "Wishes/MyHelpWishViewController.h"
#include "Wishes/WishTableListTableViewCell.h"
#include "Wishes/WishTableListViewController.h"
#include "Wishes/detailWishViewController.h"
#include "Wishes/myWishListViewController.h"
#include "Wishes/myWishLishVC.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/TextLayout.h"
#include "ui/DrawnLayout.h"

namespace kv {
namespace {

using namespace wishes_test;

// Fixture for the list screens. Its helpers bring a screen to a loaded state and move its pages,
// while the tests count the requests the loopback service received.
class WishLists : public WishesFixture {
  protected:
    // Pushes a screen and waits until its tables exist and its progress overlay is gone, so that
    // callers may use table(0) straight away. It returns the concrete type it was given. A timeout
    // is recorded with EXPECT, since ASSERT cannot be used in a function that returns a value, and
    // the screen is still returned.
    template <class Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen) {
        push(screen);
        EXPECT_TRUE(until([&] { return screen->tablesBuilt() && !ProgressOverlay::overlayFor(*screen->view()); }));
        return screen;
    }
    // Sets the offset directly instead of dragging, which lets a test land exactly on a boundary
    // point.
    static void swipeTo(WishTabsViewController& screen, double x) { screen.pagingView()->setContentOffset(Point{x, 0}); }
};

// Checks both sides of each boundary. On the wish list 159 stays on tab 0 while 160 is already tab
// 1, and 479 is tab 1 while 480 is tab 2. The helped list treats its boundary the other way: 160
// is still tab 0 and 161 is tab 1. One rounding rule for both screens would break one of them.
TEST_F(WishLists, TheSwipeOffsetPicksTheTab) {
    api.answer(ApiType::WishList, ScriptedAnswer::envelope(wishPage({{.id = "1"}})));
    api.answer(ApiType::HelpedWishes, ScriptedAnswer::envelope(wishPage({{.id = "2", .state = "10"}})));
    auto all = open(WishTableListViewController::init());
    auto helped = open(MyHelpWishViewController::init());
    // The plain pointer lets one table of cases cover two screen classes; all and helped own the
    // screens for the whole loop.
    struct Case {
        WishTabsViewController* screen;
        double x;
        long tab;
    };
    // The cases run on the same two screens without a reset, so the tab reached by one case is the
    // starting point of the next on that screen.
    for (const Case& c : {Case{all.get(), 159, 0}, Case{all.get(), 160, 1}, Case{all.get(), 479, 1},
                          Case{all.get(), 480, 2}, Case{helped.get(), 160, 0}, Case{helped.get(), 161, 1}}) {
        SCOPED_TRACE(c.x);
        swipeTo(*c.screen, c.x);
        EXPECT_EQ(c.screen->currentTab(), c.tab);
    }
    shot("list-swiped");
}

// A campaign row shows its donation button and still the state with the
// helping member; a five-digit reward reads whole.
TEST_F(WishLists, ACampaignRowShowsItsStateAndHelperAndABigRewardReadsWhole) {
    // Both rows carry the same five-digit reward, but only the first is of kind "2" with a helper.
    // The loop can then expect the state, avatar and button to differ by row and the reward to
    // read alike.
    api.answer(ApiType::WishList,
               ScriptedAnswer::envelope(wishPage({{.id = "5005", .state = "10", .helper = "10010", .kind = "2", .reward = "99999"},
                                                  {.id = "5001", .reward = "99999"}})));
    auto screen = open(WishTableListViewController::init());
    ASSERT_EQ(screen->rows(0).size(), 2U);
    shot("list-campaign-row-and-big-reward");
    for (long row : {0L, 1L}) {
        SCOPED_TRACE(row);
        // The table hands out a general cell, so the cast is asserted before its labels are read.
        auto cell = std::dynamic_pointer_cast<WishTableListTableViewCell>(screen->table(0)->cellForRow(IndexPath{0, row}));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(driver->isVisible(*cell->stateLabel));
        EXPECT_EQ(cell->stateLabel->text(), row == 0 ? "帮助中" : "去帮助他");
        EXPECT_EQ(driver->isVisible(*cell->applyImage), row == 0) << "the helping member's avatar";
        EXPECT_EQ(driver->isVisible(*cell->ributionBtn), row == 0) << "the donation button of a campaign";
        EXPECT_EQ(cell->beanNumLabel->text(), "99999");
        // Compares the width the text needs with the width its label has. The label's text alone
        // would still read "99999" if the drawing were cut.
        EXPECT_LE(measureText("99999", cell->beanNumLabel->font()).width, cell->beanNumLabel->frame().size.width)
            << "the reward is not cut";
        // The unit label has to start where the digits end or further right. With the number at x
        // 200 and 40 wide, for example, it may start at 240 but not at 239.
        EXPECT_GE(cell->beanKeLabel->frame().origin.x, cell->beanNumLabel->frame().origin.x +
                                                           measureText("99999", cell->beanNumLabel->font()).width);
        // The plain row shows no button, so overlap matters on the campaign row alone. The casts
        // give the brace list one element type, as labels and an image view are mixed in it.
        if (row == 0) {
            // The button covers neither the text nor the state line.
            for (const View* other : {static_cast<const View*>(cell->storyLabel.get()), static_cast<const View*>(cell->stateLabel.get()),
                                      static_cast<const View*>(cell->applyImage.get()), static_cast<const View*>(cell->prias_label.get())})
                EXPECT_FALSE(cell->ributionBtn->frame().intersects(other->frame()));
        }
    }
}

// A story longer than the row's text box ends in an ellipsis, on a plain
// row and on a campaign row's narrower text, rather than stopping unmarked.
TEST_F(WishLists, AStoryLongerThanItsBoxEndsInAnEllipsis) {
    const std::string story = "为山区的两所小学募集课外读物，每一本书都是一扇窗，欢迎大家捐出家中闲置的好书，"
                              "也欢迎转告身边的朋友一起来帮忙。";
    // The page is built first and the long story is then written into both rows in place. This has
    // to happen before the page is wrapped in the answer below.
    Value page = wishPage({{.id = "5001"}, {.id = "5005", .kind = "2"}});
    for (Value& row : page.mutableDictionary().find("wishes")->mutableArray())
        row.mutableDictionary().find("wishSimpleInfo")->set("story", story);
    api.answer(ApiType::WishList, ScriptedAnswer::envelope(page));
    auto screen = open(WishTableListViewController::init());
    ASSERT_EQ(screen->rows(0).size(), 2U);
    shot("list-long-stories");
    std::vector<std::string> cut;
    // The check covers the whole window, but only findings about this story are kept, so a remark
    // on some other text does not fail the test. Comparing with an empty vector prints the
    // descriptions of what was found.
    for (const DrawnLayoutFinding& f : checkDrawnLayout(*screen->view()->window()))
        if (f.text == story) cut.push_back(f.describe());
    EXPECT_EQ(cut, std::vector<std::string>{});
}

// Follows one list through four requests: the first pages of tabs 0 and 1, a further page of tab
// 1, and the empty first page of tab 2. Each count is checked after the actions that could have
// sent one too many.
TEST_F(WishLists, ATabAsksOnceWhileItsFirstPageIsUnderWayAndTheFooterFollowsTheRows) {
    api.answer(ApiType::MemberWishes, ScriptedAnswer::envelope(wishPage({{.id = "1"}, {.id = "2"}, {.id = "3"}, {.id = "4"}})));
    auto screen = open(myWishLishVC::init());
    // The gate holds back tab 1's first page, which keeps that request under way for as long as
    // the test needs to tap and drag.
    auto firstPage = std::make_shared<kv::test::AnswerGate>();
    api.answer(ApiType::MemberWishes, ScriptedAnswer::envelope(wishPage({{.id = "5", .state = "10"}, {.id = "6", .state = "10"}})).heldBy(firstPage));
    ASSERT_TRUE(driver->tap(*screen->tabButtons()[1]).ok());
    ASSERT_TRUE(until([&] { return firstPage->held() == 1; }));
    // The tab again, by its button and by small drags of the pages, while its page is out.
    (void)driver->tapNow(*screen->tabButtons()[1]);
    for (double x : {10.0, -10.0, 10.0}) dragScrollView(*screen->pagingView(), {x, 0}, {0, 0});
    settleScrolling(*screen->pagingView());
    driver->settle();
    // Opened after all the repeated entries, so a duplicate request would already have been sent
    // when the count is read.
    firstPage->open();
    ASSERT_TRUE(until([&] { return screen->rows(1).size() == 2; }));
    EXPECT_EQ(sent(ApiType::MemberWishes), 2U);
    EXPECT_EQ(api.requestsOfType(ApiType::MemberWishes)[1].field("state"), "10");
    // The footer stands at the larger of the rows' height and the table's height. Four rows are
    // asserted to be taller than the table, so tab 0's footer sits below the fourth row; tab 1 has
    // two rows and its footer sits at the table's bottom edge.
    const double height = screen->table(0)->frame().size.height;
    ASSERT_LT(height, 4 * WishTableListTableViewCell::kCellHeight);
    EXPECT_DOUBLE_EQ(screen->footer(0)->frame().origin.y, 4 * WishTableListTableViewCell::kCellHeight);
    EXPECT_DOUBLE_EQ(screen->footer(1)->frame().origin.y, height) << "fewer rows than fill the table";
    // Entering it again asks nothing while it has rows.
    ASSERT_TRUE(driver->tap(*screen->tabButtons()[1]).ok());
    settle();
    EXPECT_EQ(sent(ApiType::MemberWishes), 2U);
    // A further page follows the last row; an empty tab pages nothing.
    ASSERT_TRUE(pullUpList(*screen->table(1)));
    ASSERT_TRUE(until([&] { return sent(ApiType::MemberWishes) == 3; }));
    EXPECT_EQ(api.requestsOfType(ApiType::MemberWishes)[2].field("minTm"), "20241201120000000");
    ASSERT_TRUE(until([&] { return screen->rows(1).size() == 4; }));
    api.answer(ApiType::MemberWishes, ScriptedAnswer::envelope(wishPage({})));
    ASSERT_TRUE(driver->tap(*screen->tabButtons()[2]).ok());
    ASSERT_TRUE(until([&] { return sent(ApiType::MemberWishes) == 4; }));
    settle();
    // With no last row to continue from, the pull must send nothing. The settling before the count
    // gives a wrong request time to arrive.
    ASSERT_TRUE(pullUpList(*screen->table(2)));
    settle();
    EXPECT_EQ(sent(ApiType::MemberWishes), 4U) << "the empty tab's first page, and no further page";
}

// Both screens are opened at the start, with the helped list on top. Its failures are tried first,
// and popping it then uncovers the wish list for the second loop.
TEST_F(WishLists, FailedRefreshesAndPagesKeepTheRowsAndEndLoading) {
    api.answer(ApiType::WishList, ScriptedAnswer::envelope(wishPage({{.id = "1"}, {.id = "2"}})));
    api.answer(ApiType::HelpedWishes, ScriptedAnswer::envelope(wishPage({{.id = "3", .state = "10"}})));
    auto all = open(WishTableListViewController::init());
    auto helped = open(MyHelpWishViewController::init());
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        // Tries the same failure on a refresh and then on a further page. The failure is scripted
        // once per pull, and the standing good answer stays behind it.
        for (bool up : {false, true}) {
            api.answerOnce(ApiType::HelpedWishes, failure);
            ASSERT_TRUE(up ? pullUpList(*helped->table(0)) : pullDownList(*helped->table(0)));
            // The loop pulls both ways, so header and footer must both have stopped loading before
            // the rows are counted.
            ASSERT_TRUE(until([&] { return !helped->header(0)->isLoading() && !helped->footer(0)->isLoading(); }));
            settle();
            EXPECT_EQ(helped->rows(0).size(), 1U);
        }
        letTipsGo();
    }
    navigation->popViewControllerAnimated(false);
    driver->settle();
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        api.answerOnce(ApiType::WishList, failure);
        ASSERT_TRUE(pullDownList(*all->table(0)));
        ASSERT_TRUE(driver->waitForText("请求数据失败"));
        EXPECT_EQ(all->rows(0).size(), 2U);
        // The tip must be gone before the next failure is tried, or the wait for its text would be
        // satisfied by the old one.
        letTipsGo();
    }
}

// open() already demands built tables and no overlay, so a first page that fails has to get that
// far too. The answer is then replaced before the pull, and the single row can only come from the
// second request.
TEST_F(WishLists, AFailedFirstPageStillBuildsTheTablesToPullAgain) {
    api.answer(ApiType::MemberWishes, ScriptedAnswer::envelope(Value::dictionary(), 4, "稍后再试"));
    auto screen = open(myWishLishVC::init());
    EXPECT_TRUE(screen->tablesBuilt());
    EXPECT_TRUE(screen->rows(0).empty());
    api.answer(ApiType::MemberWishes, ScriptedAnswer::envelope(wishPage({{.id = "1"}})));
    ASSERT_TRUE(pullDownList(*screen->table(0)));
    ASSERT_TRUE(until([&] { return screen->rows(0).size() == 1; }));
}

TEST_F(WishLists, TheWishListShowsItsCacheAndRowsOpenTheDetailOrTheCampaign) {
    // Takes just the array of wishes out of the page, since that is what gets stored under "所有心愿"
    // and read back by the list. Row 0 is of kind "2" and row 1 is plain, which gives one row for
    // each destination.
    Value rows = wishPage({{.id = "7001", .kind = "2"}, {.id = "5001"}})["wishes"];
    ASSERT_TRUE(CFileOperate().saveArrayToFile(rows, Value("所有心愿")));
    auto screen = WishTableListViewController::init();
    push(screen);
    ASSERT_TRUE(until([&] { return screen->rows(0).size() == 2; }));
    EXPECT_EQ(sent(ApiType::WishList), 0U) << "the cached first page shows without asking";
    ASSERT_TRUE(driver->tap(*screen->table(0)->cellForRow(IndexPath{0, 0})).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "CampaignDonationsMainVC"; }));
    auto campaign = std::dynamic_pointer_cast<CampaignDonationsMainVC>(navigation->topViewController());
    // The cast and the model are both asserted before the next line reads through them. The
    // campaign screen receives the wish's id, "7001", as its redirect_param.
    ASSERT_TRUE(campaign && campaign->itemModel);
    EXPECT_EQ(campaign->itemModel->redirect_param, std::optional<std::string>("7001"));
    // The list has to be on top again before its second row can be tapped.
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(driver->tap(*screen->table(0)->cellForRow(IndexPath{0, 1})).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "detailWishViewController"; }));
}

// Both pulls are carried out as gestures but must leave the request count at 1 and nothing
// reloading. What brings the second request is the screen appearing again.
TEST_F(WishLists, TheFulfilledListAsksOnEveryAppearanceAndPullsNothing) {
    api.answer(ApiType::MemberWishes, ScriptedAnswer::envelope(wishPage({{.id = "1", .state = "2"}})));
    auto screen = myWishListViewController::initWithModel(WishTableListModel::init());
    push(screen);
    ASSERT_TRUE(until([&] { return screen->dataScourse.size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::MemberWishes)[0].field("state"), "2");
    ASSERT_TRUE(pullDownList(*screen->tableView()));
    ASSERT_TRUE(pullUpList(*screen->tableView()));
    settle();
    EXPECT_EQ(sent(ApiType::MemberWishes), 1U);
    EXPECT_FALSE(screen->pullingDelegate()->isReloading());
    // A bare screen is pushed and popped just to cover the list and let it appear once more.
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(until([&] { return sent(ApiType::MemberWishes) == 2; }));
    // The count rises when the request arrives, before its answer has been applied. Settling first
    // means that a doubled row would be there to see: the second answer holds the same wish, and
    // the list must still show one.
    settle();
    EXPECT_EQ(screen->dataScourse.size(), 1U) << "each wish once";
}

}  // namespace
}  // namespace kv
