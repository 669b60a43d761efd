// Frame, bounds, centre and transform; conversion between views; hit-testing.
#include <gtest/gtest.h>

#include <numbers>

#include "UiTestSupport.h"
#include "ui/View.h"

namespace kv {
namespace {

using testing::UiTest;
constexpr double kPi = std::numbers::pi;

// The tolerance absorbs rounding: the cosine of kPi / 2 is not exactly zero in a double, so
// rotated coordinates miss whole numbers by a tiny amount. A failure is reported at these lines,
// not at the caller's, which is why the table loop below adds a trace with the case name.
void expectPoint(Point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

void expectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.origin.x, x, 1e-9);
    EXPECT_NEAR(r.origin.y, y, 1e-9);
    EXPECT_NEAR(r.size.width, w, 1e-9);
    EXPECT_NEAR(r.size.height, h, 1e-9);
}

class ViewGeometryTest : public UiTest {};

TEST_F(ViewGeometryTest, FrameBoundsAndCenterStayConsistent) {
    auto v = std::make_shared<View>(Rect(10, 20, 100, 50));
    // The centre is in the parent's coordinates: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45. The
    // bounds keep the size but start at zero.
    expectPoint(v->center(), 60, 45);
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));

    // Moving the centre leaves the size alone, so the frame's origin becomes 0 - 100 / 2 = -50 and
    // 0 - 50 / 2 = -25.
    v->setCenter(Point{0, 0});
    expectRect(v->frame(), -50, -25, 100, 50);

    v->setBounds(Rect(5, 5, 40, 40));  // size changes around the centre; the origin scrolls content
    // The centre is still (0, 0), so a size of 40 puts the origin at -20. The bounds origin of (5,
    // 5) has no part in the frame.
    expectRect(v->frame(), -20, -20, 40, 40);

    // A negative frame is standardised.
    v->setFrame(Rect(10, 10, -4, -4));
    // The negative size runs back from 10 to 6, so the origin moves to 6 and the size turns
    // positive.
    expectRect(v->frame(), 6, 6, 4, 4);
}

TEST_F(ViewGeometryTest, TransformsChangeTheFrameNotTheBounds) {
    auto v = std::make_shared<View>(Rect(0, 0, 100, 50));
    v->setTransform(AffineTransform::rotation(kPi / 2));
    // The centre stays at (50, 25) while a quarter turn swaps the extents to 50 by 100: x is 50 -
    // 25 = 25 and y is 25 - 50 = -25.
    expectRect(v->frame(), 25, -25, 50, 100);
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));

    // A new transform replaces the old one. Had the scale been added to the rotation, the frame
    // would be 100 wide and 200 high instead of 200 by 100.
    v->setTransform(AffineTransform::scale(2, 2));
    expectRect(v->frame(), -50, -25, 200, 100);

    // Setting the frame under a transform keeps the transform and finds the
    // bounds size that gives it (here: halves of the frame).
    v->setFrame(Rect(0, 0, 100, 60));
    EXPECT_EQ(v->transform(), AffineTransform::scale(2, 2));
    EXPECT_EQ(v->bounds().size, (Size{50, 30}));
    expectRect(v->frame(), 0, 0, 100, 60);

    // A 45° turn has no such size: only the centre moves.
    v->setTransform(AffineTransform::rotation(kPi / 4));
    // The requested frame's centre is 100 + 10 / 2 = 105 on both axes. The bounds keep the 50 by
    // 30 left by the step before.
    v->setFrame(Rect(100, 100, 10, 10));
    EXPECT_EQ(v->bounds().size, (Size{50, 30}));
    expectPoint(v->center(), 105, 105);
}

TEST_F(ViewGeometryTest, AnchorPointMovesTheFrameAroundThePosition) {
    auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
    v->layer()->setAnchorPoint(Point{0, 0});
    // The centre is the position at which the anchor point sits, so it does not change. The frame
    // shifts instead, until its top-left corner lies on (50, 50).
    expectPoint(v->center(), 50, 50);
    expectRect(v->frame(), 50, 50, 100, 100);
    v->setTransform(AffineTransform::rotation(kPi / 2));  // turns around the top-left corner
    // The turn sends (x, y) to (-y, x), so relative to the anchor the square covers x -100..0 and
    // y 0..100. Adding (50, 50) gives an origin of (-50, 50).
    expectRect(v->frame(), -50, 50, 100, 100);
}

TEST_F(ViewGeometryTest, ConversionsGoThroughEveryTransform) {
    auto root = std::make_shared<View>(Rect(0, 0, 320, 568));
    auto a = std::make_shared<View>(Rect(10, 20, 100, 100));
    auto b = std::make_shared<View>(Rect(5, 5, 50, 50));
    auto scrolled = std::make_shared<View>(Rect(200, 0, 100, 100));
    auto turned = std::make_shared<View>(Rect(100, 300, 100, 40));
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(scrolled);
    root->addSubview(turned);
    scrolled->setBounds(Rect(0, 30, 100, 100));  // content scrolled up by 30
    // The turn is about the centre, (150, 320) in the root. The view's own (0, 0) lies (-50, -20)
    // from it, which turns into (20, -50) and lands on (170, 270).
    turned->setTransform(AffineTransform::rotation(kPi / 2));

    struct Case {
        const char* name;
        const View* from;
        const View* to;
        Point p;
        Point expected;
    };
    // The origin of b is at (10 + 5, 20 + 5) = (15, 25) in the root, so (1, 2) becomes (16, 27).
    // Going on to the scrolled sibling subtracts its frame origin and adds its bounds origin: 15 -
    // 200 = -185 and 25 - 0 + 30 = 55.
    const Case cases[] = {
        {"child to root", b.get(), root.get(), {1, 2}, {16, 27}},
        {"root to child", root.get(), b.get(), {16, 27}, {1, 2}},
        {"sibling to sibling", b.get(), scrolled.get(), {0, 0}, {-185, 55}},
        {"scrolled bounds", scrolled.get(), root.get(), {0, 30}, {200, 0}},
        {"turned: its top-left", turned.get(), root.get(), {0, 0}, {170, 270}},
        {"turned: along its x", turned.get(), root.get(), {10, 0}, {170, 280}},
        {"null is the root space", b.get(), nullptr, {0, 0}, {15, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPoint(c.from->convertPointTo(c.p, c.to), c.expected.x, c.expected.y);
        // The same conversion asked of the receiving view must agree. The null case has no view to
        // ask, so it is checked in one direction only.
        if (c.to) expectPoint(c.to->convertPointFrom(c.p, c.from), c.expected.x, c.expected.y);
    }
    // A rectangle converts to the box around its turned corners: (0, 0) goes to (170, 270) and
    // (100, 40) to (130, 370), which makes 40 by 100. The way back restores the bounds.
    expectRect(turned->convertRectTo(turned->bounds(), root.get()), 130, 270, 40, 100);
    expectRect(root->convertRectTo(Rect(130, 270, 40, 100), turned.get()), 0, 0, 100, 40);
}

TEST_F(ViewGeometryTest, ConversionWithoutTargetUsesTheWindow) {
    auto window = std::make_shared<testing::TestWindow>(Rect(0, 100, 320, 468));
    auto v = std::make_shared<View>(Rect(10, 10, 50, 50));
    window->addSubview(v);
    // The result is in the window's own coordinates. If the window's frame origin were added, y
    // would be 110.
    expectPoint(v->convertPointTo(Point{0, 0}, nullptr), 10, 10);
    expectPoint(v->convertPointFrom(Point{10, 10}, nullptr), 0, 0);
}

TEST_F(ViewGeometryTest, HitTesting) {
    // root 320x568
    //  panel (20,100,200,200)
    //    button (10,10,50,50)
    //    hiddenChild (100,10,50,50) hidden
    //    fadedChild (100,70,50,50) alpha 0.005
    //    deaf (10,70,50,50) no user interaction, with a child that would take touches
    //    outside (190,150,50,50): sticks out of the panel by 40
    //  turned (100,400,100,40) rotated 90° about its centre: covers x 130..170, y 370..470
    auto root = std::make_shared<View>(Rect(0, 0, 320, 568));
    auto panel = std::make_shared<View>(Rect(20, 100, 200, 200));
    auto button = std::make_shared<View>(Rect(10, 10, 50, 50));
    auto hiddenChild = std::make_shared<View>(Rect(100, 10, 50, 50));
    auto fadedChild = std::make_shared<View>(Rect(100, 70, 50, 50));
    auto deaf = std::make_shared<View>(Rect(10, 70, 50, 50));
    auto deafChild = std::make_shared<View>(Rect(0, 0, 50, 50));
    auto outside = std::make_shared<View>(Rect(190, 150, 50, 50));
    auto turned = std::make_shared<View>(Rect(100, 400, 100, 40));
    root->addSubview(panel);
    panel->addSubview(button);
    panel->addSubview(hiddenChild);
    panel->addSubview(fadedChild);
    panel->addSubview(deaf);
    deaf->addSubview(deafChild);
    panel->addSubview(outside);
    root->addSubview(turned);
    hiddenChild->setHidden(true);
    fadedChild->setAlpha(0.005);
    deaf->setUserInteractionEnabled(false);
    turned->setTransform(AffineTransform::rotation(kPi / 2));

    struct Case {
        const char* name;
        Point p;  // in root coordinates
        View* expected;
    };
    // Each level subtracts its origin: (40, 120) is (20, 20) in the panel, inside the button.
    // (230, 255) is (210, 155) there, within the outside view but past the panel's width of 200,
    // so the panel is passed over with its children and the root answers. The last two turned
    // cases pick points that lie in only one of the turned and unturned areas.
    const Case cases[] = {
        {"button", {40, 120}, button.get()},
        {"panel beside the button", {25, 105}, panel.get()},
        {"empty part of the panel", {200, 280}, panel.get()},
        {"hidden child: its parent", {130, 120}, panel.get()},
        {"nearly transparent child: its parent", {130, 180}, panel.get()},
        {"no interaction: not even its child", {40, 180}, panel.get()},
        {"child inside the parent's bounds", {215, 255}, outside.get()},
        {"child outside the parent's bounds", {230, 255}, root.get()},
        {"turned view along its turned extent", {150, 460}, turned.get()},
        {"turned view's unturned frame", {110, 420}, root.get()},
        {"outside the root", {-1, 10}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(root->hitTest(c.p, nullptr).get(), c.expected);
    }
}

// Both siblings have the same frame, so nothing but their order can decide the hit, and reordering
// alone must change the answer.
TEST_F(ViewGeometryTest, LaterSiblingsAreHitFirst) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto under = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto over = std::make_shared<View>(Rect(0, 0, 100, 100));
    root->addSubview(under);
    root->addSubview(over);
    EXPECT_EQ(root->hitTest(Point{50, 50}, nullptr), over);
    root->bringSubviewToFront(under.get());
    EXPECT_EQ(root->hitTest(Point{50, 50}, nullptr), under);
}

}  // namespace
}  // namespace kv
