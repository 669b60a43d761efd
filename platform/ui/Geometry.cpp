/*
 * Carries out the arithmetic behind rectangles, transforms, content placement and paths. Rectangle
 * methods read edges through minX() to maxY(), so most accept negative sizes, and a rectangle with
 * an infinite origin stands for "none" and is passed through or tested before any arithmetic.
 * Transforms map a rectangle by its corners and a path by its points. A path is a flat list of
 * elements plus two points, the current one and the start of the subpath, which the drawing
 * methods keep in step. Arcs, quadratic curves and ellipses are all reduced to cubic curves, so a
 * reader of the list handles only four operations.
 */
#include "ui/Geometry.h"

#include <algorithm>
#include <limits>
#include <numbers>

namespace kv {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// sin/cos of quarter turns come out as 6e-17 instead of 0; snapping them keeps
// the frames of views turned by ±90° exact.
double snap(double v) {
    // The tolerance is a few rounding steps wide around 1: cos(pi/2), about 6e-17, becomes 0,
    // while a real small angle such as 1e-6 passes unchanged.
    if (std::fabs(v) < 1e-15) return 0;
    if (std::fabs(v - 1) < 1e-15) return 1;
    if (std::fabs(v + 1) < 1e-15) return -1;
    return v;
}

}  // namespace

// --- Rect -----------------------------------------------------------------

Rect Rect::null() {
    return Rect(kInf, kInf, 0, 0);
}

// One infinite coordinate of either sign is enough. Callers test this first because infinity minus
// infinity, or infinity times 0, gives NaN, which would spread into the result.
bool Rect::isNull() const {
    return std::isinf(origin.x) || std::isinf(origin.y);
}

Rect Rect::standardized() const {
    if (isNull()) return *this;
    return Rect(minX(), minY(), width(), height());
}

bool Rect::contains(Point p) const {
    if (isNull()) return false;
    // A rectangle of zero width or height contains no point, since its min and max edges coincide.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
    if (isNull() || r.isNull()) return false;
    // Edges are inclusive here, unlike the point test, so a rectangle contains itself.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
    // intersection() also returns a result for a shared edge: (0,0,10,10) and (10,0,5,5) meet in
    // (10,0,0,5), which is not null but has no width, so the size test below turns it down.
    Rect i = intersection(r);
    if (i.isNull()) return false;
    // Rectangles that only touch along an edge do not intersect; a zero-sized one inside does.
    bool zeroSized = width() == 0 || height() == 0 || r.width() == 0 || r.height() == 0;
    // When either input has zero width or height the overlap cannot have an area, so a non-null
    // meeting is enough, on an edge as well as inside.
    return zeroSized || (i.size.width > 0 && i.size.height > 0);
}

Rect Rect::intersection(const Rect& r) const {
    if (isNull() || r.isNull()) return null();
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    // Rectangles touching along an edge meet in a zero-width (or zero-height) rectangle.
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Null is the neutral element, so a running union can start from Rect::null(). A zero-sized
// rectangle still counts: (0,0,10,10) with (20,5,0,0) gives (0,0,20,10).
Rect Rect::unionWith(const Rect& r) const {
    if (isNull()) return r.standardized();
    if (r.isNull()) return standardized();
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX());
    double y1 = std::max(maxY(), r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect s = standardized();
    Rect out(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
    // A width of 20 inset by 10 leaves 0, which is kept; inset by 11 it would be -2, and the
    // result is null. Negative dx or dy enlarge the rectangle.
    if (out.size.width < 0 || out.size.height < 0) return null();
    return out;
}

Rect Rect::insetBy(const EdgeInsets& in) const {
    // The platform's inset-by-edges does not standardise or fail; negative sizes stay.
    return Rect(origin.x + in.left, origin.y + in.top, size.width - in.left - in.right,
                size.height - in.top - in.bottom);
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return *this;
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

// Rounds the edges outwards, not the size: (0.5,0.5,1,1) has edges 0.5 and 1.5, so it becomes
// (0,0,2,2).
Rect Rect::integral() const {
    if (isNull()) return *this;
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    double x1 = std::ceil(maxX());
    double y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// --- AffineTransform --------------------------------------------------------

AffineTransform AffineTransform::rotation(double radians) {
    double s = snap(std::sin(radians));
    double c = snap(std::cos(radians));
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::scale(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::translation(double tx, double ty) {
    return {1, 0, 0, 1, tx, ty};
}

// The order matters for the translation. Scaling by 2 and then moving by 10 gives tx = 10, so x =
// 3 lands on 16; moving first gives tx = 10 * 2 = 20, so it lands on 26.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    double det = determinant();
    // Returning the transform itself avoids dividing by zero, but a caller that must know whether
    // an inverse exists has to check determinant() first.
    if (det == 0 || !std::isfinite(det)) return *this;
    // The last two terms take the translation back through the inverted matrix: for scale 2 with
    // tx = 10, det is 4 and tx becomes -2 * 10 / 4 = -5, so 16 goes back to 16 * 0.5 - 5 = 3.
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    // A rotation can make any corner the outermost, so all four are mapped. A quarter turn of
    // (0,0,10,20) gives the box (-20,0,20,10).
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// --- Content modes ------------------------------------------------------------

Rect rectForContentMode(ContentMode mode, Size content, const Rect& box) {
    const double cw = content.width, ch = content.height;
    const double bw = box.size.width, bh = box.size.height;
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return box;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // Content without an area has no aspect ratio, and the divisions below need non-zero
            // sizes.
            if (cw <= 0 || ch <= 0) return box;
            double sx = bw / cw, sy = bh / ch;
            // For 200x100 content in a 100x100 box the ratios are 0.5 and 1. Fit takes 0.5 and
            // gives 100x50 placed 25 down; fill takes 1 and gives 200x100 starting 50 left of the
            // box, so the caller must clip if the overhang should not show.
            double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            double w = cw * s, h = ch * s;
            return Rect(box.origin.x + (bw - w) / 2, box.origin.y + (bh - h) / 2, w, h);
        }
        default:
            break;
    }
    // The remaining modes keep the content's size. Both axes start centred and each case replaces
    // only those it pins to an edge, so Center needs no case.
    double x = box.origin.x + (bw - cw) / 2;
    double y = box.origin.y + (bh - ch) / 2;
    switch (mode) {
        case ContentMode::Top:
            y = box.origin.y;
            break;
        case ContentMode::Bottom:
            y = box.origin.y + bh - ch;
            break;
        case ContentMode::Left:
            x = box.origin.x;
            break;
        case ContentMode::Right:
            x = box.origin.x + bw - cw;
            break;
        case ContentMode::TopLeft:
            x = box.origin.x, y = box.origin.y;
            break;
        case ContentMode::TopRight:
            x = box.origin.x + bw - cw, y = box.origin.y;
            break;
        case ContentMode::BottomLeft:
            x = box.origin.x, y = box.origin.y + bh - ch;
            break;
        case ContentMode::BottomRight:
            x = box.origin.x + bw - cw, y = box.origin.y + bh - ch;
            break;
        default:
            break;
    }
    return Rect(x, y, cw, ch);
}

// --- Path -------------------------------------------------------------------------

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r0, double radius) {
    Rect r = r0.standardized();
    // Half the shorter side is the most two corners can share: 100x40 with radius 30 gets 20.
    // Standardising first keeps the upper limit from being negative, which std::clamp does not
    // allow.
    radius = std::clamp(radius, 0.0, std::min(r.size.width, r.size.height) / 2);
    if (radius <= 0) return rect(r);
    constexpr double pi = std::numbers::pi;
    Path p;
    // Only the corners are drawn explicitly: addArc() joins each arc to the current point with a
    // line, which makes the top, right and bottom edges, and closePath() makes the left one.
    p.moveTo({r.minX() + radius, r.minY()});
    p.addArc({r.maxX() - radius, r.minY() + radius}, radius, -pi / 2, 0, true);
    p.addArc({r.maxX() - radius, r.maxY() - radius}, radius, 0, pi / 2, true);
    p.addArc({r.minX() + radius, r.maxY() - radius}, radius, pi / 2, pi, true);
    p.addArc({r.minX() + radius, r.minY() + radius}, radius, pi, 3 * pi / 2, true);
    p.closePath();
    return p;
}

Path Path::ellipse(const Rect& r0) {
    Rect r = r0.standardized();
    // Four cubic quarter arcs; k is the usual circle approximation constant.
    constexpr double k = 0.5522847498307936;
    double cx = r.midX(), cy = r.midY(), rx = r.size.width / 2, ry = r.size.height / 2;
    Path p;
    // Runs from the rightmost point through the bottom, left and top, clockwise on screen like
    // addRect().
    p.moveTo({cx + rx, cy});
    p.curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    p.curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    p.curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    p.curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    p.closePath();
    return p;
}

// Also records where closePath() will return to.
void Path::moveTo(Point p) {
    elements_.push_back({Op::Move, {p, {}, {}}});
    current_ = subpathStart_ = p;
}

// The first element of a path is a Move: on an empty path a line turns into one, and curveTo()
// inserts one at its first control point.
void Path::lineTo(Point p) {
    if (elements_.empty()) {
        moveTo(p);
        return;
    }
    elements_.push_back({Op::Line, {p, {}, {}}});
    current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point end) {
    if (elements_.empty()) moveTo(c1);
    elements_.push_back({Op::Curve, {c1, c2, end}});
    current_ = end;
}

// Raises the curve to a cubic by placing each control two thirds of the way from an end point to
// c: from (0,0) over (3,3) to (6,0) gives (2,2) and (4,2), the same curve exactly.
void Path::quadCurveTo(Point c, Point end) {
    Point s = current_;
    Point c1{s.x + 2.0 / 3.0 * (c.x - s.x), s.y + 2.0 / 3.0 * (c.y - s.y)};
    Point c2{end.x + 2.0 / 3.0 * (c.x - end.x), end.y + 2.0 / 3.0 * (c.y - end.y)};
    curveTo(c1, c2, end);
}

void Path::addArc(Point center, double radius, double start, double end, bool clockwise) {
    constexpr double twoPi = 2 * std::numbers::pi;
    // Screen-clockwise is increasing angle with y down.
    double sweep = end - start;
    // Brings the sweep into the asked direction: clockwise from pi/2 to 0 is -pi/2, which becomes
    // 3pi/2. A sweep of exactly one turn is kept, so 0 to 2pi draws a full circle.
    if (clockwise) {
        while (sweep < 0) sweep += twoPi;
        if (sweep > twoPi) sweep = std::fmod(sweep, twoPi);
    } else {
        while (sweep > 0) sweep -= twoPi;
        if (sweep < -twoPi) sweep = std::fmod(sweep, twoPi);
    }
    Point first{center.x + radius * std::cos(start), center.y + radius * std::sin(start)};
    if (elements_.empty()) {
        moveTo(first);
    } else {
        lineTo(first);
    }
    // One curve covers at most about a quarter turn, which keeps the error small. The 1e-9 stops a
    // rounding excess over a quarter from adding a piece, and the minimum of 1 keeps the division
    // below valid for a zero sweep.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / pieces;
    // The control distance as a fraction of the radius, about 0.5523 for a quarter turn as in
    // ellipse(). It takes the sign of step, so anticlockwise arcs need no case of their own.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a0 = start;
    for (int i = 0; i < pieces; ++i) {
        double a1 = a0 + step;
        Point p0{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
        Point p1{center.x + radius * std::cos(a1), center.y + radius * std::sin(a1)};
        // The controls lie on the tangents, forwards from p0 and backwards from p1, so
        // neighbouring pieces join smoothly.
        Point c1{p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0)};
        Point c2{p1.x + k * radius * std::sin(a1), p1.y - k * radius * std::cos(a1)};
        curveTo(c1, c2, p1);
        a0 = a1;
    }
}

void Path::addRect(const Rect& r) {
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    closePath();
}

void Path::closePath() {
    if (elements_.empty()) return;
    elements_.push_back({Op::Close, {}});
    // Drawing after a close continues from the subpath's start, not from the last point drawn.
    current_ = subpathStart_;
}

// The other path brings its own leading Move, so no line joins the two.
void Path::append(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    current_ = other.current_;
    subpathStart_ = other.subpathStart_;
}

Rect Path::bounds() const {
    if (elements_.empty()) return Rect::null();
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (const Element& e : elements_) {
        // Reads only the slots the operation uses; the unused ones hold zeros and would pull the
        // box towards the origin.
        int n = e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, e.p[i].x);
            y0 = std::min(y0, e.p[i].y);
            x1 = std::max(x1, e.p[i].x);
            y1 = std::max(y1, e.p[i].y);
        }
    }
    // The limits stay inverted if no x could be compared, as with NaN coordinates.
    if (x0 > x1) return Rect::null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Mapping the control points is enough, since an affine map of a cubic curve is the curve of the
// mapped points. The two tracked points are mapped as well, so drawing can continue on the result.
Path Path::transformed(const AffineTransform& t) const {
    Path out = *this;
    for (Element& e : out.elements_) {
        for (Point& p : e.p) p = t.apply(p);
    }
    out.current_ = t.apply(current_);
    out.subpathStart_ = t.apply(subpathStart_);
    return out;
}

}  // namespace kv
