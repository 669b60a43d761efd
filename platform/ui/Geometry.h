// Plane geometry of the view system, in points: points, sizes, rectangles, edge
// insets, affine transforms, content-mode placement and vector paths.
#pragma once

#include <cmath>
#include <vector>

namespace kv {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
    bool isEmpty() const { return !(width > 0 && height > 0); }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const EdgeInsets&) const = default;
};

// A rectangle with origin at its top-left corner (y grows downwards). A negative
// size is allowed and read as standardised, as the platform does.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    static Rect null();  // the "no rectangle" result of a failed intersection

    bool operator==(const Rect&) const = default;

    double minX() const { return std::fmin(origin.x, origin.x + size.width); }
    double midX() const { return origin.x + size.width / 2; }
    double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    double minY() const { return std::fmin(origin.y, origin.y + size.height); }
    double midY() const { return origin.y + size.height / 2; }
    double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    Point center() const { return {midX(), midY()}; }

    bool isNull() const;  // the result of intersecting disjoint rectangles
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }
    Rect standardized() const;

    // Half-open, as on the platform: the max edges are outside.
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    // Rect::null() when the two do not overlap.
    Rect intersection(const Rect& r) const;
    Rect unionWith(const Rect& r) const;
    // Positive dx/dy shrink the rectangle on both sides.
    Rect insetBy(double dx, double dy) const;
    Rect insetBy(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    // The smallest rectangle with whole-number edges that contains this one.
    Rect integral() const;
};

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform rotation(double radians);
    static AffineTransform scale(double sx, double sy);
    static AffineTransform translation(double tx, double ty);

    bool operator==(const AffineTransform&) const = default;
    bool isIdentity() const { return *this == AffineTransform{}; }

    // this, then other: concat(t1, t2) maps p to t2(t1(p)), the platform's order.
    AffineTransform concat(const AffineTransform& other) const;
    AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform translated(double dx, double dy) const { return translation(dx, dy).concat(*this); }
    double determinant() const { return a * d - b * c; }
    // A singular transform gives itself back, as on the platform.
    AffineTransform inverted() const;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed corners.
    Rect apply(const Rect& r) const;
};

// How content of one size is placed in a container: images in image views and
// layer contents, and custom-drawn views on resize.
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,  // drawn like ScaleToFill; the view is redrawn on bounds changes
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// The rectangle content of `content` size takes inside `container` in a mode.
Rect rectForContentMode(ContentMode mode, Size content, const Rect& container);

// A vector path (lines, curves, arcs), for shadow paths, mask shapes and custom drawing.
class Path {
  public:
    enum class Op { Move, Line, Curve, Close };
    struct Element {
        Op op;
        Point p[3];  // Move/Line: p[0]; Curve: two controls then the end
    };

    static Path rect(const Rect& r);
    static Path roundedRect(const Rect& r, double radius);
    static Path ellipse(const Rect& r);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void quadCurveTo(Point control, Point end);
    // A circular arc around `center`, angles in radians from the x axis,
    // clockwise on screen when `clockwise` (y grows downwards).
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& r);
    void closePath();
    void append(const Path& other);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    Point currentPoint() const { return current_; }
    // The box of every point, control points included.
    Rect bounds() const;
    Path transformed(const AffineTransform& t) const;

  private:
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
};

}  // namespace kv
