// The item list base screen and its cell: what a share and a request show,
// the credit badge's look by reputation, where the level badge goes, that a
// reused cell keeps nothing of the record before, and a screen of ten rows
// that refreshes by a pull and stops loading when told.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../support/TestEnvironment.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ItemTableViewCell.h"
#include "Foundation/ItemTableViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserLevelGradeView.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/Window.h"

namespace {

using namespace kv;

// Builds a record whose fields depend on n, so a row can be recognised and the variants occur side
// by side: odd n has a true name, each third one is a single piece, and each fourth has a blank
// position and falls back to the address city. Tests change single fields afterwards.
std::shared_ptr<DonationModel> share(int n) {
    auto s = std::make_shared<DonationModel>();
    s->itemLocalID = std::to_string(n);
    s->title = "闲置的书 " + std::to_string(n);
    s->story = "九成新，欢迎来拿";
    s->maxAppCount = "3";
    s->req_counts = std::to_string(n);
    s->commentNum = n;
    s->praiseNum = 2 * n;
    // For n from 1 to 10 the reputation climbs from 46 to 100, so a list of ten passes through
    // several badge bands.
    s->repution = std::to_string(40 + 6 * n);
    s->donationCount = n % 3 == 0 ? "1" : "2";
    s->donationType = n == 2 ? "2" : "1";
    s->itemOwner->setUserName("user" + std::to_string(n));
    s->itemOwner->true_name = n % 2 ? "王小明" : "";
    // The remainder is taken before the subtraction: 1 gives level -2, 9 gives 6 and 10 gives -3.
    s->itemOwner->userLevel = std::to_string(n % 10 - 3);
    s->addressModel->positionCityName = n % 4 == 0 ? "  " : "上海";
    s->addressModel->cityName = "北京";
    return s;
}

// GoogleTest builds a new fixture for each test, so each starts with an unused cell. Reuse is
// exercised by calling setItem more than once within one test.
class ListCellTest : public ::testing::Test {
  protected:
    std::shared_ptr<ItemTableViewCell> cell =
        ItemTableViewCell::initWithStyle(TableViewCellStyle::Default, "c");
};

TEST_F(ListCellTest, AShareShowsItsLimitApplicantsAndReceiver) {
    auto s = share(1);
    cell->setItem(s);
    EXPECT_EQ(cell->_titleLabel->text(), "闲置的书 1");
    EXPECT_EQ(cell->_stateLabel->text(), "限3人");
    EXPECT_EQ(cell->_reqCountLabel->text(), "    1人申请");
    EXPECT_EQ(cell->_commentCountLabel->text(), "1人评论");
    EXPECT_EQ(cell->_praiseCountLabel->text(), "2赞");
    EXPECT_EQ(cell->_praiseCountLabel->textAlignment(), TextAlignment::Right);
    EXPECT_EQ(cell->_nickNameLabel->text(), "王小明");
    EXPECT_EQ(cell->_loactionLabel->text(), "上海");
    EXPECT_FALSE(cell->_applyImage->superview());

    // The same cell now takes a second record, so whatever the first one set has to be
    // overwritten. share(3) has three applicants, yet with usr_img set the label shows the success
    // text instead of the count.
    auto received = share(3);
    received->usr_img = "http://127.0.0.1:9/receiver.png";
    // share(3) has a true name because 3 is odd; it is removed here to reach the fallback to the
    // user name.
    received->itemOwner->true_name.reset();
    cell->setItem(received);
    EXPECT_EQ(cell->_reqCountLabel->text(), "    成功申请");
    EXPECT_TRUE(cell->_applyImage->superview());
    EXPECT_EQ(cell->_applyImage->frame(), Rect(60, 140, 18, 18));
    EXPECT_EQ(cell->_nickNameLabel->text(), "user3");  // no true name
    EXPECT_TRUE(cell->activityCount->isHidden());      // a single piece
}

TEST_F(ListCellTest, ARequestShowsItsStateAndHelpers) {
    // No address is filled in, so the place label ends at its last fallback. The counts are worded
    // differently from a share's: the helpers' text has no leading blanks.
    auto request = std::make_shared<RequestModel>();
    request->state = "1";
    request->req_counts = "4";
    request->commentNum = 2;
    request->praiseNum = 0;
    cell->setItem(request);
    EXPECT_EQ(cell->_stateLabel->text(), "进行中");
    EXPECT_EQ(cell->_reqCountLabel->text(), "4帮助");
    EXPECT_EQ(cell->_commentCountLabel->text(), "2评论");
    EXPECT_EQ(cell->_praiseCountLabel->text(), "0赞");
    EXPECT_EQ(cell->_loactionLabel->text(), "保密");  // neither city
    EXPECT_TRUE(cell->activityIdentifierView->isHidden());
}

// A city made only of blanks, tabs or line breaks counts as missing. In the second case the
// position is a blank and a line break, so 北京 from the address is shown; in the third neither is
// left and the label says 保密.
TEST_F(ListCellTest, ThePlaceFallsBackFromPositionToAddressCityToSecret) {
    struct Case {
        const char* position;
        const char* city;
        const char* shown;
    };
    for (const Case& c :
         {Case{"上海", "北京", "上海"}, Case{" \n", "北京", "北京"}, Case{"", "\t", "保密"}}) {
        auto s = share(1);
        s->addressModel->positionCityName = c.position;
        s->addressModel->cityName = c.city;
        cell->setItem(s);
        EXPECT_EQ(cell->_loactionLabel->text(), c.shown);
    }
}

TEST_F(ListCellTest, TheCreditBadgeLookFollowsTheReputation) {
    struct Case {
        const char* reputation;
        const char* image;
        Color title;
    };
    const Case cases[] = {
        {"49", "creditPointRank_50", Color::rgb(129, 18, 162)},
        {"50", "creditPointRank_60", Color::rgb(198, 44, 44)},
        {"79", "creditPointRank_80", Color::rgb(234, 139, 157)},
        {"85", "creditPointRank_90", Color::rgb(255, 208, 0)},
        {"90", "creditPointRank_100", Color::rgb(134, 158, 41)},
        {"120", "creditPointRank_100", Color::rgb(134, 158, 41)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reputation);
        // Each round makes a new record with the same itemLocalID and another reputation. The
        // badge must change all the same, so the cell can't treat records with equal ids as the
        // one it already shows.
        auto s = share(1);
        s->repution = c.reputation;
        cell->setItem(s);
        // The look is checked on its own and then on the cell, so a wrong band can be told from a
        // cell that does not apply it.
        EXPECT_EQ(creditBadgeLook(Value(c.reputation).integerValue()).patternImage, std::string(c.image));
        ASSERT_TRUE(cell->_creditBtn->superview());
        EXPECT_EQ(cell->_creditBtn->titleLabel()->text(), std::string("信用: ") + c.reputation + "'");
        EXPECT_EQ(cell->_creditBtn->titleLabel()->textColor(), c.title);
        EXPECT_TRUE(cell->_creditBtn->backgroundColor().isPattern());
        EXPECT_EQ(cell->_creditBtn->frame().size, (Size{60, 16}));
        EXPECT_EQ(cell->_creditBtn->frame().origin.y, 9);
    }
}

TEST_F(ListCellTest, TheLevelBadgeFollowsTheCreditBadgeOrTheNameAndIsClearedOnReuse) {
    auto s = share(1);
    // A name of one character makes the text narrower than its label, which separates a position
    // measured from the text from one measured from the label's edge.
    s->itemOwner->true_name = "王";
    cell->setItem(s);
    // The badges are placed in the content view's coordinates, so the name label's bounds are
    // converted to them before any comparison.
    const Rect name =
        cell->_nickNameLabel->convertRectTo(cell->_nickNameLabel->bounds(), cell->contentView().get());
    // The width of the name's text is worked back from the credit badge, which starts 15 points
    // after the text. That avoids fixing a font measure in the test.
    const double nameWidth = cell->_creditBtn->frame().origin.x - 15 - name.origin.x;
    EXPECT_GT(nameWidth, 5);
    EXPECT_LT(nameWidth, name.size.width);  // the text is shorter than its label
    // The credit badge is 60 wide and starts 15 after the text, so the level badge begins exactly
    // where the credit badge ends.
    EXPECT_EQ(cell->userLevelGradeView->frame().origin.x, name.origin.x + nameWidth + 60 + 15);
    EXPECT_EQ(cell->userLevelGradeView->frame().origin.y, name.origin.y);
    EXPECT_EQ(cell->userLevelGradeView->userLevel(), -2);
    EXPECT_FALSE(cell->userLevelGradeView->isHidden());

    // The name stays the same, so the width measured above still applies. Without a reputation
    // both the 60 of the credit badge and the gap of 15 disappear, and the level badge moves up to
    // the end of the text.
    auto plain = share(2);
    plain->repution = std::string();
    plain->itemOwner->true_name = "王";
    plain->itemOwner->userLevel.reset();
    cell->setItem(plain);
    EXPECT_FALSE(cell->_creditBtn->superview());
    EXPECT_EQ(cell->userLevelGradeView->frame().origin.x, name.origin.x + nameWidth);
    EXPECT_TRUE(cell->userLevelGradeView->isHidden());  // no stale level from the record before
}

TEST_F(ListCellTest, TheSameRecordTwiceRebuildsNothing) {
    auto s = share(1);
    s->isAvoidAudit = "true";
    cell->setItem(s);
    // These shared pointers keep the first views alive after the cell drops them, so the later
    // comparisons can't be fooled by a new view at the same address.
    auto credit = cell->_creditBtn;
    auto exempt = cell->_msView;
    EXPECT_TRUE(exempt->superview());
    cell->setItem(s);
    EXPECT_EQ(cell->_creditBtn, credit);
    EXPECT_EQ(cell->_msView, exempt);
    // Another record replaces them rather than stacking a second one.
    cell->setItem(share(2));
    EXPECT_NE(cell->_creditBtn, credit);
    EXPECT_FALSE(credit->superview());
    EXPECT_FALSE(exempt->superview());
}

TEST(ListLevelBadge, PicturesByLevelAndTheFrameLessEighteen) {
    struct Case {
        long level;
        const char* picture;
    };
    for (const Case& c :
         {Case{0, "user_level_grade_new"}, Case{-3, "user_level_grade_0"}, Case{9, "image_sharelevel_99"}}) {
        auto badge = UserLevelGradeView::allocWithUserLevel(c.level, nullptr);
        ASSERT_EQ(badge->imagePathArray().size(), 1u);
        EXPECT_EQ(badge->imagePathArray()[0], c.picture);
        EXPECT_EQ(badge->subviews().size(), 1u);
        // The level pictures are 36 x 18 points.
        EXPECT_EQ(badge->frame(), Rect(0, 0, 18, 0));
    }
    auto badge = std::make_shared<UserLevelGradeView>();
    badge->setUserLevel(12);  // nothing set before: no picture
    EXPECT_TRUE(badge->subviews().empty());
    // Setting the same level twice must leave one picture view, not two on top of each other.
    badge->setUserLevel(4);
    badge->setUserLevel(4);
    EXPECT_EQ(badge->subviews().size(), 1u);
    badge->setUserLevel(42);  // outside the table: the previous picture again
    EXPECT_EQ(badge->imagePathArray()[0], "image_sharelevel_44");
}

// A list screen as the subclasses write it: rows come from refreshData.
class TenSharesScreen : public ItemTableViewController {
  public:
    int refreshes = 0;
    void refreshData() override {
        ++refreshes;
        // Clearing first keeps a repeated refresh at ten rows instead of appending another ten.
        dataSource.clear();
        for (int i = 1; i <= 10; ++i) dataSource.push_back(share(i));
        // The reload is only queued here, so after a pull the screen still counts as loading until
        // the run loop has run.
        reloadData();
    }
};

TEST(ListScreen, TenRowsArriveByAPullAndLoadingEnds) {
    RunLoop::main().useManualClock();
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    auto screen = std::make_shared<TenSharesScreen>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    screen->searchEmptyTipsLabel();
    const auto& table = screen->tableView();
    EXPECT_EQ(table->rowHeight(), 150);
    // Showing the screen does not load anything; the first rows come with the pull.
    EXPECT_EQ(table->numberOfRows(0), 0);

    pullDown(*table, 73);
    EXPECT_EQ(screen->refreshes, 1);
    EXPECT_TRUE(screen->pullingDelegate()->isReloading());
    RunLoop::main().runUntilIdle();  // reloadData hops to the main queue
    EXPECT_FALSE(screen->pullingDelegate()->isReloading());
    EXPECT_EQ(table->numberOfRows(0), 10);
    EXPECT_TRUE(screen->searchEmptyTipsLabel()->isHidden());
    // The first reload leaves the header text empty although the rows are there. The result count
    // appears with the next reload of the table.
    EXPECT_EQ(screen->searchTableHeaderView()->text(), "");
    table->reloadData();
    EXPECT_EQ(screen->searchTableHeaderView()->text(), "   共有10条搜索结果");

    settleScrolling(*table);
    EXPECT_EQ(table->contentOffset().y, 0);  // back from the loading inset
    Driver driver(window);
    driver.settle();
    EXPECT_TRUE(driver.showsText("闲置的书 1"));
    EXPECT_TRUE(driver.showsText("限3人"));
    EXPECT_TRUE(driver.screenshot(test::outputDirectory() + "/list_ten_rows.png").ok());

    // Rows count from 0, so row 9 is the tenth record. The cast gives null if the table hands out
    // another kind of cell, hence the assertion before use.
    auto cell =
        std::dynamic_pointer_cast<ItemTableViewCell>(scrollTableToRow(*table, IndexPath::forRow(9, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->_titleLabel->text(), "闲置的书 10");

    // Refreshing as if pulled, from code.
    screen->fetchNewestItemsFromNet();
    EXPECT_EQ(screen->refreshes, 2);
    RunLoop::main().runUntilIdle();
    driver.settle();
    // The inset opened for loading has to be closed again on this path too, or the list would stay
    // pushed down.
    EXPECT_EQ(table->contentInset(), EdgeInsets{});
}

}  // namespace
