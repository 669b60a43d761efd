// The draggable channel tile through the headless driver: crossing the line
// changes its group (the line itself counts as above) and tells the editor,
// a release goes back to the slot or asks the editor for one, and the shake.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/CUIDragButton.h"
#include "Foundation/CUserInfoDTO.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/Window.h"

namespace kv {
namespace {

class RecordingEditor : public UIDragButtonDelegate {
  public:
    void arrangeUpButtonsWithButton(CUIDragButton&, bool add) override {
        calls.push_back(std::string("up:") + (add ? "add" : "remove"));
    }
    void arrangeDownButtonsWithButton(CUIDragButton&, bool add) override {
        calls.push_back(std::string("down:") + (add ? "add" : "remove"));
    }
    void setDownButtonsFrameWithAnimate(bool animate, CUIDragButton&) override {
        calls.push_back(std::string("layoutDown:") + (animate ? "animated" : "still"));
    }
    void checkLocationOfOthersWithButton(CUIDragButton&) override { ++checks; }
    void removeShakingButton(CUIDragButton&, bool) override { calls.push_back("removeShaking"); }

    std::vector<std::string> calls;
    int checks = 0;
};

class DragTileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        board = std::make_shared<View>(Rect(0, 0, 320, 568));
        window->addSubview(board);
        // A lower tile in the slot whose reference point is (160, 300).
        tile = CUIDragButton::initWithFrame({124, 280, 68, 37}, Image::named("home_item_titlewhite"),
                                            board.get(), "体育", "canchange");
        tile->location = 1;
        tile->downLineY = 200;
        tile->delegate = &editor;
        board->addSubview(tile);
        driver->settle();
    }

    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<View> board;
    std::shared_ptr<CUIDragButton> tile;
    RecordingEditor editor;
};

TEST_F(DragTileTest, CreationKeepsTitleTypeAndSlot) {
    EXPECT_EQ(tile->lastCenter, (Point{158, 298.5}));
    EXPECT_EQ(tile->title, "体育");
    EXPECT_EQ(tile->type, "canchange");
    EXPECT_EQ(tile->currentTitle(), "体育");
    EXPECT_EQ(tile->titleColorForState(ControlState::Highlighted), Color::rgb(66, 66, 66));
}

TEST_F(DragTileTest, CentreOnTheLineCountsAsAbove) {
    // The pan begins once the finger has moved 10 points, so the tile follows
    // from there: a 110-point stroke brings its centre from 300 to exactly 200.
    for (long line : {199L, 200L}) {
        SCOPED_TRACE(line);
        tile->location = 1;
        tile->downLineY = line;
        tile->lastCenter = {160, 300};
        tile->setCenter({160, 300});
        tile->delegate = nullptr;
        ASSERT_TRUE(driver->drag({160, 300}, {0, -110}, 300).ok());
        EXPECT_EQ(tile->location, line == 200 ? 0 : 1);
        driver->advance(0.6);
    }
}

TEST_F(DragTileTest, CrossingUpChangesGroupAndReleaseAsksForASlot) {
    ASSERT_TRUE(CUserInfoDTO::init());
    tile->lastCenter = {160, 300};
    tile->setCenter({160, 300});
    ASSERT_TRUE(driver->drag({160, 300}, {0, -110}, 300).ok());
    EXPECT_EQ(tile->location, 0);
    EXPECT_EQ(tile->lastCenter, (Point{0, 0}));
    // On crossing the tile is placed at (centre + step) - (36, 20) at 68 x 37:
    // centre 200, step -5, so its frame's middle is 1.5 points above that.
    EXPECT_EQ(tile->frame(), Rect(124 + 36 - 36, 200 - 5 - 20, 68, 37));
    EXPECT_GT(editor.checks, 0);
    EXPECT_EQ(CUserInfoDTO::instance()->getBtnStats(), Value("0"));
    // Crossing told the lower group it left; the release (no slot) asks the upper group for one.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"down:remove", "up:add"}));
    driver->advance(0.6);
    EXPECT_EQ(tile->currentBackgroundImage(), Image::named("home_item_titlewhite"));
}

TEST_F(DragTileTest, CrossingDownLaysOutTheLowerGroup) {
    tile->location = 0;
    tile->downLineY = 400;
    tile->lastCenter = {160, 300};
    tile->setCenter({160, 300});
    ASSERT_TRUE(driver->drag({160, 300}, {0, 200}, 300).ok());
    EXPECT_EQ(tile->location, 1);
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"up:remove", "layoutDown:animated", "down:add"}));
}

TEST_F(DragTileTest, ReleaseWithASlotReturnsToItInHalfASecond) {
    tile->lastCenter = {160, 300};
    tile->setCenter({160, 300});
    ASSERT_TRUE(driver->drag({160, 300}, {40, 30}, 300).ok());
    EXPECT_EQ(tile->location, 1);  // stayed below the line
    EXPECT_TRUE(editor.calls.empty());
    EXPECT_EQ(tile->frame(), Rect(124, 280, 68, 37));  // the model frame is set at once
    ASSERT_TRUE(tile->layer()->animationKeys().size() > 0);
    driver->advance(0.5);
    EXPECT_TRUE(tile->layer()->animationKeys().empty());
    EXPECT_EQ(tile->frame(), Rect(124, 280, 68, 37));
}

TEST_F(DragTileTest, TileWithoutDelegateStaysWhereDropped) {
    tile->delegate = nullptr;
    tile->lastCenter = {160, 300};
    tile->setCenter({160, 300});
    ASSERT_TRUE(driver->drag({160, 300}, {0, -160}, 300).ok());
    EXPECT_EQ(tile->location, 0);
    driver->advance(0.6);
    EXPECT_LT(tile->center().y, 200);
}

TEST_F(DragTileTest, ShakeStartsAndStops) {
    tile->stopShake();  // nothing running: nothing changes
    EXPECT_TRUE(tile->layer()->animationKeys().empty());
    tile->startShake();
    auto shake = tile->layer()->animationForKey(CUIDragButton::kShakeKey);
    ASSERT_TRUE(shake);
    EXPECT_DOUBLE_EQ(shake->duration, 0.08);
    EXPECT_TRUE(shake->autoreverses);
    driver->advance(10);
    EXPECT_TRUE(tile->layer()->animationForKey(CUIDragButton::kShakeKey));
    tile->stopShake();
    EXPECT_FALSE(tile->layer()->animationForKey(CUIDragButton::kShakeKey));
}

}  // namespace
}  // namespace kv
