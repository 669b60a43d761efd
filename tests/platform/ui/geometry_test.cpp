/*
 * Checks rectangles, affine transforms, content placement and path bounds against numbers worked
 * out by hand. The tests need no window or clock and share no state, so they can run in any order.
 * Results that must come out exactly are compared with EXPECT_EQ, while angles and rounded corners
 * get a tolerance of 1e-9. The null rectangle links several tests: disjoint intersections, insets
 * that are too large and empty paths yield it, and a union leaves it out.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "ui/Geometry.h"

namespace kv {
namespace {

constexpr double kPi = std::numbers::pi;

void expectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.origin.x, x, 1e-9);
    EXPECT_NEAR(r.origin.y, y, 1e-9);
    EXPECT_NEAR(r.size.width, w, 1e-9);
    EXPECT_NEAR(r.size.height, h, 1e-9);
}

TEST(GeometryTest, RectEdgesStandardiseNegativeSizes) {
    // A negative size runs back from the origin: x goes from 10 to 10 - 4 = 6, so the left edge is
    // 6 and the right edge is 10.
    Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so a point on
// the border between two adjoining rectangles lies in just one of them.
TEST(GeometryTest, ContainsIsHalfOpen) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_TRUE(r.contains(Point{9.999, 9.999}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
}

TEST(GeometryTest, IntersectionAndUnion) {
    struct Case {
        Rect a, b;
        bool intersects;
        Rect expected;  // null when disjoint
    };
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5)},
        {Rect(0, 0, 10, 10), Rect(20, 0, 5, 5), false, Rect::null()},
        // Touching edges meet in a zero-width rectangle but do not intersect.
        {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), false, Rect(10, 0, 0, 10)},
        {Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), true, Rect(2, 2, 3, 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        Rect i = c.a.intersection(c.b);
        // Null is recognised through isNull, so the test does not depend on which numbers stand
        // for it.
        if (c.expected.isNull()) {
            EXPECT_TRUE(i.isNull());
        } else {
            EXPECT_EQ(i, c.expected);
        }
    }
    // The union is the smallest box around both, gap included: it reaches 4 + 1 = 5 across and 5 +
    // 1 = 6 down.
    EXPECT_EQ(Rect(0, 0, 1, 1).unionWith(Rect(4, 5, 1, 1)), Rect(0, 0, 5, 6));
    EXPECT_EQ(Rect::null().unionWith(Rect(1, 1, 2, 2)), Rect(1, 1, 2, 2));
}

TEST(GeometryTest, InsetOffsetIntegral) {
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
    // Taking 6 from both sides of a width of 10 would leave -2, and the result is null rather than
    // a flipped rectangle.
    EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 0).isNull());
    // The insets are given as top, left, bottom, right: the origin moves to (2, 1), the width is
    // 10 - 2 - 4 = 4 and the height 10 - 1 - 3 = 6.
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(EdgeInsets{1, 2, 3, 4}), Rect(2, 1, 4, 6));
    EXPECT_EQ(Rect(1, 2, 3, 4).offsetBy(10, 20), Rect(11, 22, 3, 4));
    // Edges are rounded outwards, not the size: 0.5 to 2.6 becomes 0 to 3, and 1.2 to 4.1 becomes
    // 1 to 5, hence a height of 4.
    EXPECT_EQ(Rect(0.5, 1.2, 2.1, 2.9).integral(), Rect(0, 1, 3, 4));
}

TEST(GeometryTest, TransformsComposeInThePlatformsOrder) {
    // concat(a, b) applies a first: scale then move is not move then scale.
    AffineTransform scaleThenMove = AffineTransform::scale(2, 2).concat(AffineTransform::translation(10, 0));
    EXPECT_EQ(scaleThenMove.apply(Point{1, 1}), (Point{12, 2}));
    AffineTransform moveThenScale = AffineTransform::translation(10, 0).concat(AffineTransform::scale(2, 2));
    EXPECT_EQ(moveThenScale.apply(Point{1, 1}), (Point{22, 2}));

    // A quarter turn is exact and turns clockwise on screen (y down).
    AffineTransform quarter = AffineTransform::rotation(kPi / 2);
    EXPECT_EQ(quarter.apply(Point{1, 0}), (Point{0, 1}));
    // The exact comparison needs true zeros in the matrix, although the cosine of the double
    // nearest to a quarter turn is not quite zero.
    EXPECT_EQ(quarter, (AffineTransform{0, 1, -1, 0, 0, 0}));

    AffineTransform t = AffineTransform::rotation(kPi / 6).scaled(2, 3).translated(5, -7);
    Point p{3, 4};
    Point back = t.inverted().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
    // A singular transform inverts to itself.
    AffineTransform flat = AffineTransform::scale(0, 1);
    EXPECT_EQ(flat.inverted(), flat);
}

TEST(GeometryTest, TransformedRectIsTheBoxOfItsCorners) {
    // The quarter turn sends (x, y) to (-y, x), so the height of 20 becomes the span from -20 to 0
    // across.
    expectRect(AffineTransform::rotation(kPi / 2).apply(Rect(0, 0, 10, 20)), -20, 0, 20, 10);
    Rect diamond = AffineTransform::rotation(kPi / 4).apply(Rect(-1, -1, 2, 2));
    EXPECT_NEAR(diamond.size.width, 2 * std::sqrt(2.0), 1e-9);
}

TEST(GeometryTest, ContentModesPlaceContent) {
    const Rect box(0, 0, 100, 50);
    const Size content{20, 20};
    struct Case {
        ContentMode mode;
        Rect expected;
    };
    // Fit takes the smaller ratio, 50 / 20 = 2.5, and fill the larger, 100 / 20 = 5, which
    // overflows the box by 25 above and below. The other modes after ScaleToFill keep the 20 by 20
    // size, and centring leaves (100 - 20) / 2 = 40 and (50 - 20) / 2 = 15.
    const Case cases[] = {
        {ContentMode::ScaleToFill, Rect(0, 0, 100, 50)},
        {ContentMode::ScaleAspectFit, Rect(25, 0, 50, 50)},
        {ContentMode::ScaleAspectFill, Rect(0, -25, 100, 100)},
        {ContentMode::Center, Rect(40, 15, 20, 20)},
        {ContentMode::Top, Rect(40, 0, 20, 20)},
        {ContentMode::Bottom, Rect(40, 30, 20, 20)},
        {ContentMode::Left, Rect(0, 15, 20, 20)},
        {ContentMode::Right, Rect(80, 15, 20, 20)},
        {ContentMode::TopLeft, Rect(0, 0, 20, 20)},
        {ContentMode::BottomRight, Rect(80, 30, 20, 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rectForContentMode(c.mode, content, box), c.expected) << static_cast<int>(c.mode);
    }
}

TEST(GeometryTest, PathBoundsAndRoundedRects) {
    Path p = Path::roundedRect(Rect(10, 10, 40, 20), 50);  // radius clamps to half the short side
    Rect b = p.bounds();
    EXPECT_NEAR(b.minX(), 10, 1e-9);
    EXPECT_NEAR(b.maxX(), 50, 1e-9);
    EXPECT_NEAR(b.minY(), 10, 1e-9);
    EXPECT_NEAR(b.maxY(), 30, 1e-9);
    EXPECT_TRUE(Path().bounds().isNull());
    Path moved = Path::rect(Rect(0, 0, 2, 2)).transformed(AffineTransform::translation(5, 5));
    EXPECT_EQ(moved.bounds(), Rect(5, 5, 2, 2));
}

}  // namespace
}  // namespace kv
