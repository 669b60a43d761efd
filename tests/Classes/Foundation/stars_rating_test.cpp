// Star ratings: the row's geometry, scores (clamped, partial stars), the
// pixels of a partly filled star, fills from taps and drags through the
// driver, and the star buttons of the evaluation form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/StarsView.h"
#include "foundation/FileManager.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Reads a star row back as a list of fill fractions, which most tests below compare after setting
// a score or sending a touch. Scores and touches both end in each star's percent, but only
// setScore changes the stored score. One test renders a single star and compares pixels, and the
// touch fixture places a row in a window so that taps go through the Driver. The star buttons at
// the end are a separate control that works with tags and selected states instead of fractions.
std::vector<double> percents(const StarsView& row) {
    std::vector<double> out;
    for (const auto& star : row.starViewArr()) out.push_back(star->percent());
    return out;
}

TEST(StarsRatingTest, RowGeometryMatchesTheHeaders) {
    auto row = StarsView::initWithStarSize({15, 15}, 3, 5);
    // Five stars of 15 and four gaps of 3 make 5 * 15 + 4 * 3 = 87. The star at index 3 starts at
    // 3 * (15 + 3) = 54.
    EXPECT_EQ(row->frame(), Rect(0, 0, 87, 15));
    ASSERT_EQ(row->starViewArr().size(), 5u);
    EXPECT_DOUBLE_EQ(row->starViewArr()[3]->frame().origin.x, 54);
    EXPECT_EQ(percents(*row), (std::vector<double>{1, 1, 1, 1, 1}));  // all start full
    EXPECT_TRUE(row->selectable());

    auto empty = StarsView::initWithStarSize({15, 15}, 3, 0);
    EXPECT_TRUE(empty->starViewArr().empty());
    EXPECT_TRUE(empty->subviews().empty());
}

TEST(StarsRatingTest, ScoresFillWholeStarsThenTheFraction) {
    struct Case {
        double score;
        double stored;
        std::vector<double> fills;
    };
    // A score of 2.25 fills two stars, a quarter of the third and nothing after it. Scores outside
    // the row are clamped before they are stored: 7 becomes 5 and -1 becomes 0.
    const Case cases[] = {
        {2.25, 2.25, {1, 1, 0.25, 0, 0}}, {5.0, 5.0, {1, 1, 1, 1, 1}},   {7, 5, {1, 1, 1, 1, 1}},
        {-1, 0, {0, 0, 0, 0, 0}},         {3.5, 3.5, {1, 1, 1, 0.5, 0}}, {0, 0, {0, 0, 0, 0, 0}},
    };
    // One row serves all cases, so a score also has to empty what the last one filled, as when -1
    // follows 7.
    auto row = StarsView::initWithStarSize({15, 15}, 3, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        row->setScore(c.score);
        EXPECT_DOUBLE_EQ(row->score(), c.stored);
        EXPECT_EQ(percents(*row), c.fills);
    }
}

// Reads one pixel (2 per point) of a rendered view.
std::uint32_t pixelAt(const ImagePtr& image, int x, int y) {
    const Bitmap& b = image->uprightBitmap();
    return b.pixel(x, y);
}

// Two 0xAARRGGBB pixels alike up to resampling noise.
bool alike(std::uint32_t a, std::uint32_t b) {
    // Compares the four channels one by one, up to a difference of 6 each. They are cast to int
    // first, since an unsigned difference would wrap round when the second is larger.
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > 6) return false;
    }
    return true;
}

TEST(StarsRatingTest, HalfStarShowsRedLeftAndGreyRight) {
    auto star = std::make_shared<StarView>(Rect(0, 0, 15, 15));
    star->setPercent(0.5);
    // The same star is drawn three times, so each snapshot has to keep its own pixels after the
    // percent changes.
    ImagePtr half = snapshot(*star);
    star->setPercent(1);
    ImagePtr red = snapshot(*star);
    star->setPercent(0);
    ImagePtr grey = snapshot(*star);
    ASSERT_TRUE(half && red && grey);
    // Middle row, a quarter in from each side: the left matches the full red
    // star there, the right the empty grey one.
    EXPECT_TRUE(alike(pixelAt(half, 7, 15), pixelAt(red, 7, 15)));
    EXPECT_TRUE(alike(pixelAt(half, 22, 15), pixelAt(grey, 22, 15)));
    // Makes sure red and grey differ by more than the tolerance; otherwise the two matches above
    // would prove nothing.
    EXPECT_FALSE(alike(pixelAt(red, 7, 15), pixelAt(grey, 7, 15)));
    EXPECT_FALSE(alike(pixelAt(half, 22, 15), pixelAt(red, 22, 15)));

    auto left = StarView::segmentImage(star->starHighLightImage(), 0.25, true);
    ASSERT_TRUE(left);
    EXPECT_DOUBLE_EQ(left->size().width, star->starHighLightImage()->size().width * 0.25);
}

// The row is 5 * 30 + 4 * 10 = 190 wide and its stars start at 0, 40, 80, 120 and 160. Tests give
// touch positions in these row coordinates.
class StarsTouchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        row = StarsView::initWithStarSize({30, 30}, 10, 5);
        row->setCenter({160, 200});
        window->addSubview(row);
        // A new row starts full, so it is emptied first; otherwise a fill caused by a touch could
        // not be seen.
        row->setScore(0);
        driver->settle();
    }
    // Takes an x along the row at half the stars' height and turns it into the window point that
    // the Driver needs.
    Point onRow(double x) const { return row->convertPointTo({x, 15}, window.get()); }

    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<StarsView> row;
};

TEST_F(StarsTouchTest, TapFillsUpToTheTouchedStar) {
    ASSERT_TRUE(driver->tapAt(onRow(85)).ok());  // third star (80..110)
    EXPECT_EQ(percents(*row), (std::vector<double>{1, 1, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(row->score(), 0);  // touches never change the score

    // Without decimals the touch at 85, only 5 points into its star, filled that star whole. From
    // here on the fill follows the position: (127.5 - 120) / 30 = 0.25.
    row->setSupportDecimal(true);
    ASSERT_TRUE(driver->tapAt(onRow(127.5)).ok());  // a quarter into the fourth (120..150)
    EXPECT_EQ(percents(*row), (std::vector<double>{1, 1, 1, 0.25, 0}));

    // Over a gap between stars nothing changes.
    ASSERT_TRUE(driver->tapAt(onRow(35)).ok());
    EXPECT_EQ(percents(*row), (std::vector<double>{1, 1, 1, 0.25, 0}));
}

TEST_F(StarsTouchTest, DragFollowsTheFingerAndOffSwitchIgnoresTouches) {
    // From 5 the finger moves 160 to the right and ends at 165, inside the star that runs from 160
    // to 190. On its way it crosses the gaps, which must not stop the fill.
    ASSERT_TRUE(driver->drag(onRow(5), {160, 0}, 50).ok());  // ends on the fifth star
    EXPECT_EQ(percents(*row), (std::vector<double>{1, 1, 1, 1, 1}));

    // The score is set before touches are switched off and leaves one star lit, so a tap that
    // still worked would show as five.
    row->setScore(1);
    row->setSelectable(false);
    ASSERT_TRUE(driver->tapAt(onRow(165)).ok());
    EXPECT_EQ(percents(*row), (std::vector<double>{1, 0, 0, 0, 0}));

    row->setSelectable(true);
    row->setScore(2.25);
    driver->settle();
    const std::string dir = test::outputDirectory() + "/stars";
    ASSERT_TRUE(FileManager::createDirectory(dir, true).ok());
    ASSERT_TRUE(driver->screenshot(dir + "/stars_row.png").ok());
}

TEST(StarButtonsTest, TapLightsUpToTheTappedStar) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    Driver driver(window);
    auto stars = std::make_shared<Btn_StarView>(Rect(20, 100, 280, 40));
    window->addSubview(stars);
    std::vector<long> tapped;
    // The lighting is done by this handler, which passes the sender's tag on to refreshView. It
    // captures the shared pointer by reference, so the stored handler does not keep its own view
    // alive.
    stars->layoutSubviewWith(3, [&](Control& sender) {
        tapped.push_back(sender.tag());
        stars->refreshView(sender.tag());
    });
    ASSERT_EQ(stars->starCount(), 3);
    ASSERT_EQ(stars->subviews().size(), 3u);
    auto button = [&](long tag) { return std::dynamic_pointer_cast<Button>(stars->viewWithTag(tag)); };
    const double w = button(100)->frame().size.width;
    // The buttons are tagged from 100 upwards, and neighbours are 9 points apart.
    EXPECT_DOUBLE_EQ(button(101)->frame().origin.x, w + 9);

    ASSERT_TRUE(driver.tap(*button(101)).ok());
    EXPECT_EQ(tapped, (std::vector<long>{101}));
    EXPECT_TRUE(button(100)->isSelected());
    EXPECT_TRUE(button(101)->isSelected());
    EXPECT_FALSE(button(102)->isSelected());

    stars->refreshView(103);  // past the last star: ignored
    EXPECT_TRUE(button(101)->isSelected());
    stars->clearStarView();
    for (long tag : {100, 101, 102}) EXPECT_FALSE(button(tag)->isSelected());

    // All three are lit first, so that the call with 99 has something to switch off.
    stars->refreshView(102);
    stars->refreshView(99);  // below the first: every star off
    for (long tag : {100, 101, 102}) EXPECT_FALSE(button(tag)->isSelected());

    // Rebuilding replaces the buttons.
    stars->layoutSubviewWith(5, {});
    // Exactly five: had the three old buttons stayed, there would be eight.
    EXPECT_EQ(stars->subviews().size(), 5u);
}

}  // namespace
}  // namespace kv
