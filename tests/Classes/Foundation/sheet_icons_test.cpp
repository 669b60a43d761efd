// The paged icon share sheet through the headless driver: the room its title
// makes, the strip's frames, the icons' centres in both layouts, pages and
// the page control, the headline words, and a tapped icon closing the sheet
// without counting as an ordinary button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/ODActionSheet.h"
#include "foundation/FileManager.h"
#include "ui/Driver.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Takes an ODActionSheet of icons from creation to dismissal and checks its geometry, its texts
// and what its two delegates hear. The sheet asks IconSource for its cells, which are filled from
// this table, and hands icon taps back to it, while ButtonListener records button clicks and
// dismissals. The fixture supplies a visible window and a Driver, and the frames of strip and
// icons are read only after a show and a settle. Sources are passed by address, so each must stay
// in scope for as long as its sheet may call it. The last test builds cells without a sheet.
const std::vector<std::pair<std::string, std::string>> kIcons = {{"shareDonationMoreFunction", "微信好友"},
                                                                 {"support", "朋友圈"},
                                                                 {"haveSupport", "QQ好友"},
                                                                 {"support", "QQ空间"},
                                                                 {"haveSupport", "新浪微博"},
                                                                 {"support", "腾讯微博"},
                                                                 {"support", "通讯录"},
                                                                 {"support", "短信"},
                                                                 {"support", "邮件"},
                                                                 {"support", "复制"},
                                                                 {"support", "收藏"},
                                                                 {"support", "举报"}};

// Plays the caller's part: it supplies the count and the cells, and keeps the tapped indexes in
// order so a test can compare the whole list.
class IconSource : public ODActionSheetDelegate {
  public:
    explicit IconSource(int n) : count(n) {}
    std::int32_t numberOfItemsInActionSheet() override { return count; }
    std::shared_ptr<View> cellForActionAtIndex(long index) override {
        auto cell = ODActionSheetCell::init();
        // The index wraps at the table's twelve entries, so index 12 would show the first icon
        // again and a count above twelve stays inside the table.
        const auto& icon = kIcons[static_cast<std::size_t>(index) % kIcons.size()];
        cell->iconView->setImage(Image::named(icon.first));
        cell->titleLabel->setText(icon.second);
        cell->index = index;
        return cell;
    }
    void DidTapOnItemAtIndex(long index) override { tapped.push_back(index); }

    int count;
    std::vector<long> tapped;
};

// Keeps clicks and dismissals in separate lists, because closing by an icon has to show up in the
// second and not in the first.
class ButtonListener : public ActionSheetDelegate {
  public:
    void actionSheetClickedButtonAtIndex(ActionSheet&, long index) override { clicked.push_back(index); }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, long index) override {
        dismissed.push_back(index);
    }
    std::vector<long> clicked;
    std::vector<long> dismissed;
};

class SheetIconsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        listener = std::make_shared<ButtonListener>();
    }
    // As the callers do: create, no destructive button, the caller as delegate, show.
    std::shared_ptr<ODActionSheet> showFirst(IconSource& source, bool withButtons = true) {
        // The same count goes in as an argument and comes back from numberOfItemsInActionSheet, so
        // the two ways the sheet learns it agree. Without buttons the sheet gets only the source
        // and the count.
        auto sheet =
            withButtons ? ODActionSheet::initwithIconSheetDelegate(&source, source.count, std::string("关注"),
                                                                   std::string("取消"), std::string("举报"))
                        : ODActionSheet::initwithIconSheetDelegate(&source, source.count);
        sheet->setDestructiveButtonIndex(-1);
        sheet->setDelegate(listener);
        sheet->showInView(*window);
        // Lets the presentation finish, so callers read final frames rather than ones from the
        // middle of an animation.
        driver->settle();
        return sheet;
    }
    // Centres come in the order of items() and in the coordinates of each cell's superview, so an
    // icon on the second page lies one strip width further right.
    std::vector<Point> centres(const ODActionSheet& sheet) const {
        std::vector<Point> out;
        for (const auto& cell : sheet.items()) out.push_back(cell->center());
        return out;
    }
    // Must return void because it uses ASSERT macros. A failure in here ends only this helper, and
    // the calling test runs on.
    void screenshot(const std::string& name) {
        const std::string dir = test::outputDirectory() + "/sheet";
        ASSERT_TRUE(FileManager::createDirectory(dir, true).ok());
        ASSERT_TRUE(driver->screenshot(dir + "/" + name).ok());
    }

    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<ButtonListener> listener;
};

// Each count is checked twice: on a sheet that was only created, and on one that was shown. Five
// icons tell the two apart, with 11 line feeds at creation and 12 once shown.
TEST_F(SheetIconsTest, FirstLayoutRoomStripAndPages) {
    struct Case {
        int n;
        std::size_t feedsAtCreation;
        std::size_t feedsShown;
        Rect strip;
        double contentWidth;
        bool pageControl;
    };
    // The strip is 105 high for one row, 170 for two and 390 for three, and the tallest starts at
    // 5 instead of 40. The content is two widths of 320 from nine icons on, while the page control
    // is expected at twelve and not at nine.
    const Case cases[] = {
        {2, 6, 6, {0, 40, 320, 105}, 320, false},
        {5, 11, 12, {0, 40, 320, 170}, 320, false},
        {9, 16, 16, {0, 5, 320, 390}, 640, false},
        {12, 16, 16, {0, 5, 320, 390}, 640, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        IconSource source(c.n);
        auto made = ODActionSheet::initwithIconSheetDelegate(&source, c.n);
        EXPECT_EQ(made->title(), std::string(c.feedsAtCreation, '\n'));
        auto sheet = showFirst(source);
        EXPECT_EQ(sheet->title(), std::string(c.feedsShown, '\n'));
        EXPECT_EQ(sheet->scrollView()->frame(), c.strip);
        EXPECT_DOUBLE_EQ(sheet->scrollView()->contentSize().width, c.contentWidth);
        EXPECT_EQ(sheet->items().size(), static_cast<std::size_t>(c.n));
        EXPECT_EQ(sheet->pageControl() != nullptr, c.pageControl);
        // Closed without animation and settled while this turn's source still exists, so the next
        // count starts with no sheet on the window.
        sheet->dismissWithClickedButtonIndex(0, false);
        driver->settle();
    }
}

TEST_F(SheetIconsTest, FirstLayoutIconCentres) {
    IconSource five(5);
    auto sheet = showFirst(five);
    // Strip 320 x 170, divisor 4: rows at 32.5 and 117.5; columns at 41.33, 148, 254.67.
    const auto c = centres(*sheet);
    ASSERT_EQ(c.size(), 5u);
    // With three columns the centres lie at odd sixths of the width, less 12: 320 / 6 - 12 = 41.33
    // for the first and 5 * 320 / 6 - 12 = 254.67 for the third. Index 3 therefore starts the
    // second row.
    EXPECT_NEAR(c[0].x, 320.0 / 6 - 12, 1e-4);
    EXPECT_NEAR(c[0].y, 170.0 / 4 - 10, 1e-4);
    EXPECT_NEAR(c[2].x, 5 * 320.0 / 6 - 12, 1e-4);
    EXPECT_NEAR(c[3].x, c[0].x, 1e-4);
    EXPECT_NEAR(c[3].y, 3 * 170.0 / 4 - 10, 1e-4);
    screenshot("first_layout_5.png");
    sheet->dismissWithClickedButtonIndex(0, false);
    driver->settle();

    IconSource twelve(12);
    sheet = showFirst(twelve);
    const auto t = centres(*sheet);
    ASSERT_EQ(t.size(), 12u);
    for (int i = 0; i < 3; ++i) {  // the second page's row sits like the first page's first row
        // A page holds nine icons in three rows of three, so indexes 9 to 11 open the second page,
        // shifted by exactly one strip width of 320.
        EXPECT_NEAR(t[9 + i].x, t[i].x + 320, 1e-4);
        EXPECT_NEAR(t[9 + i].y, t[i].y, 1e-4);
    }
    EXPECT_EQ(sheet->pageControl()->numberOfPages(), 2);
    // An offset of 330 is just past one page of 320, so the control has to follow the scrolling to
    // page 1. The steps below go the other way, from the control to the strip.
    sheet->scrollView()->setContentOffset({330, 0});
    EXPECT_EQ(sheet->pageControl()->currentPage(), 1);
    sheet->pageControl()->setCurrentPage(0);
    sheet->changePage(*sheet->pageControl());
    // Gives the scroll back to the first page time to run before the offset is read.
    driver->advance(1);
    EXPECT_DOUBLE_EQ(sheet->scrollView()->contentOffset().x, 0);
}

TEST_F(SheetIconsTest, NewerLayoutHeadlinesAndCentres) {
    IconSource four(4);
    auto sheet =
        ODActionSheet::initwithNewIconSheetDelegate(&four, 4, "inteStr", std::string("取消"), std::nullopt);
    // The headline is found by its tag and has its words before the sheet is shown. The type
    // string picks them: "inteStr" here and "share" further down give different texts.
    auto headline = std::dynamic_pointer_cast<Label>(sheet->viewWithTag(ODActionSheet::kHeadlineTag));
    ASSERT_TRUE(headline);
    EXPECT_EQ(headline->text(), "邀请好友");
    sheet->setDelegate(listener);
    sheet->showNewInView(*window);
    driver->settle();
    EXPECT_EQ(sheet->title(), std::string(6, '\n'));
    EXPECT_EQ(sheet->scrollView()->frame(), Rect(9, 40, 302, 87));
    const auto c = centres(*sheet);
    ASSERT_EQ(c.size(), 4u);
    // Four icons share the strip's 302 points, so the centres are 302 / 4 = 75.5 apart, starting
    // at 20. The height is 87 / 2 - 10 = 33.5.
    const double xs[] = {20, 95.5, 171, 246.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(c[i].x, xs[i]);
        EXPECT_DOUBLE_EQ(c[i].y, 33.5);
    }
    EXPECT_TRUE(driver->showsText("邀请好友"));
    screenshot("newer_layout_4.png");
    sheet->dismissWithClickedButtonIndex(0, false);
    driver->settle();

    IconSource nine(9);
    auto other =
        ODActionSheet::initwithNewIconSheetDelegate(&nine, 9, "share", std::string("取消"), std::nullopt);
    auto otherHeadline = std::dynamic_pointer_cast<Label>(other->viewWithTag(ODActionSheet::kHeadlineTag));
    EXPECT_EQ(otherHeadline->text(), "转发这条成功分享");
    EXPECT_EQ(other->title(), std::string(24, '\n'));
    other->setIsSuccessShare(true);
    // Read through the label fetched earlier, so setIsSuccessShare has to change that label in
    // place and not swap in a new one.
    EXPECT_EQ(otherHeadline->frame(), Rect(0, 0, 320, 40));
    other->showNewInView(*window);
    driver->settle();
    const auto n = centres(*other);
    ASSERT_EQ(n.size(), 9u);
    EXPECT_DOUBLE_EQ(n[5].x, 20);  // five fill the first row, four the second
    EXPECT_GT(n[5].y, n[4].y);
    screenshot("newer_layout_9.png");
}

TEST_F(SheetIconsTest, TappedIconReportsAndClosesWithoutAButtonClick) {
    IconSource six(6);
    auto sheet = showFirst(six);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "关注");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "举报");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    ASSERT_TRUE(driver->showsText("QQ空间"));
    ASSERT_TRUE(driver->tap("QQ空间").ok());
    // "QQ空间" is the fourth entry of the table, hence index 3.
    EXPECT_EQ(six.tapped, (std::vector<long>{3}));
    driver->advance(1);
    EXPECT_FALSE(sheet->isVisible());
    // The dismissal is reported with index 0, which is also the index of "关注". The empty click
    // list is what shows that no button was chosen.
    EXPECT_TRUE(listener->clicked.empty());
    EXPECT_EQ(listener->dismissed, (std::vector<long>{0}));
}

TEST_F(SheetIconsTest, NoIconsLeavesTheStripEmptyAndReshowingReplacesCells) {
    IconSource none(0);
    auto sheet = showFirst(none);
    EXPECT_TRUE(sheet->items().empty());
    sheet->dismissWithClickedButtonIndex(0, false);
    driver->settle();

    IconSource three(3);
    auto again = showFirst(three);
    // A copy that keeps the old cells alive across the reload, so that their superview can still
    // be asked for afterwards.
    auto first = again->items();
    again->reloadData();
    EXPECT_EQ(again->items().size(), 3u);
    EXPECT_FALSE(first[0]->superview());  // old cells are gone
    // At least three, since the strip may hold views of its own beside the cells.
    EXPECT_EQ(again->scrollView()->subviews().size() >= 3, true);
}

TEST(SheetCellTest, CellsLookAsTheSheetDrawsThem) {
    auto cell = ODActionSheetCell::init();
    // The icon's right edge, 21 + 32 = 53, and the 70 wide label both reach past the 50 wide cell,
    // so clipping a cell to its bounds would cut them.
    EXPECT_EQ(cell->frame(), Rect(0, 0, 50, 70));
    EXPECT_EQ(cell->iconView->frame(), Rect(21, 10, 32, 32));
    EXPECT_EQ(cell->titleLabel->frame(), Rect(0, 55, 70, 13));
    EXPECT_DOUBLE_EQ(cell->iconView->layer()->cornerRadius(), 8);
    EXPECT_EQ(cell->titleLabel->textColor(), Color(0.2, 0.2, 0.2, 1));

    // The taller cell moves the icon down to 30 and the label to 75, but keeps the icon's size and
    // its left edge.
    auto tall = AlerkCellView::initWithImageName("support", "通讯录", {0, 0, 75, 100});
    EXPECT_EQ(tall->iconView->frame(), Rect(21, 30, 32, 32));
    EXPECT_EQ(tall->iconView->image(), Image::named("support"));
    EXPECT_EQ(tall->titleLabel->text(), "通讯录");
    EXPECT_EQ(tall->titleLabel->frame(), Rect(0, 75, 70, 20));
}

}  // namespace
}  // namespace kv
