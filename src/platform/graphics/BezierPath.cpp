/*
 * Implements a copy-on-write path of moves, lines, cubic curves and closes, shared between copies
 * through one `Data` block. Every change of the elements goes through `changingElements`, which
 * first calls `ownData` to clone the block when another holder shares it, then drops the cached
 * bounds. Drawing calls add an implicit MoveTo when there is no open subpath. `subpathStart`
 * tracks the last MoveTo so the current point after a close is found directly. Shape appenders and
 * arcs are built from `moveTo`, `lineTo`, `curveTo` and `closePath`, and `bounds` is worked out
 * lazily by solving each cubic's derivative for its extrema.
 */
#include "platform/graphics/BezierPath.h"

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/QtPathConversion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// The handle length of a cubic that approximates a quarter of a unit circle.
constexpr double kQuarterCircleHandle = 0.55228474983079339840;

// Whole multiples of 90 degrees take exact cosines and sines of 0 and ±1, so arc pieces end
// exactly on the axes. Any other angle goes through radians. The 1e15 bound keeps the cast to long
// long in range.
Point pointAt(Point centre, double radius, double degrees) {
    const double quarter = degrees / 90.0;
    double c = 0;
    double s = 0;
    if (std::isfinite(quarter) && quarter == std::floor(quarter) && std::fabs(quarter) < 1e15) {
        // The remainder can be negative, so 4 is added before the second modulo. For -90 degrees,
        // quarter is -1, -1 % 4 is -1, and (-1 + 4) % 4 gives k = 3, so c = 0 and s = -1.
        const long long k = ((static_cast<long long>(quarter) % 4) + 4) % 4;
        c = (k == 0) ? 1 : (k == 2 ? -1 : 0);
        s = (k == 1) ? 1 : (k == 3 ? -1 : 0);
    } else {
        const double radians = degrees * std::numbers::pi / 180.0;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    return Point{centre.x + radius * c, centre.y + radius * s};
}

// A running box of the points added. `any` separates "no points yet" from a real point at (0, 0),
// so an empty extent gives the default Rect.
struct Extent {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    bool any = false;

    void add(Point p) {
        if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
            return;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }

    Rect rect() const { return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect(); }
};

// One coordinate of the cubic at t, in Bernstein form; it equals p0 at t = 0 and p3 at t = 1.
double cubicAt(double p0, double p1, double p2, double p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Parameters in (0, 1) where one coordinate of the cubic has a zero derivative.
int cubicExtrema(double p0, double p1, double p2, double p3, double out[2]) {
    // B'(t) / 3 = a·t² + b·t + c
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    int count = 0;
    auto keep = [&](double t) {
        if (t > 0 && t < 1) {
            out[count++] = t;
        }
    };
    const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (scale == 0) {
        return 0;
    }
    if (std::fabs(a) <= 1e-12 * scale) {
        if (b != 0) {
            keep(-c / b);
        }
        return count;
    }
    // A negative discriminant means the derivative never reaches zero, so the coordinate is
    // monotonic over the segment.
    const double disc = b * b - 4 * a * c;
    if (disc < 0) {
        return 0;
    }
    const double root = std::sqrt(disc);
    // The numerically stable pair of roots.
    const double q = -0.5 * (b + (b >= 0 ? root : -root));
    // Only roots strictly inside (0, 1) are kept; measureBounds adds the end points separately.
    // `q` is zero only when b and c are both zero, and then the only root is t = 0, which is
    // dropped anyway.
    keep(q / a);
    if (q != 0) {
        keep(c / q);
    }
    return count;
}

// Calls `visit` with each point the elements use, in order: a move's or a line's point, a curve's two
// control points and its end (a close uses none).
template <class Elements, class Visit>
void forEachPointOf(Elements& elements, Visit visit) {
    // `Elements` may be const or not, so the same walk serves reading (controlPointBounds) and
    // rewriting in place (transform, translate). The unused slots of moves and lines are never
    // visited.
    for (auto& e : elements) {
        switch (e.type) {
        case PathElementType::MoveTo:
        case PathElementType::LineTo:
            visit(e.points[0]);
            break;
        case PathElementType::CurveTo:
            visit(e.points[0]);
            visit(e.points[1]);
            visit(e.points[2]);
            break;
        case PathElementType::ClosePath:
            break;
        }
    }
}

} // namespace

// A single static block serves every path without data, so reading a never-changed path allocates
// nothing.
const BezierPath::Data& BezierPath::emptyData() {
    static const Data empty;
    return empty;
}

// use_count above 1 means another path, or the `keep` in appendPath, still holds the block, so it
// is cloned before writing. The clone carries the cached bounds and their flag. Attribute setters
// keep that cache, because bounds depend only on the elements.
BezierPath::Data& BezierPath::ownData() {
    if (!data_) {
        data_ = std::make_shared<Data>();
    } else if (data_.use_count() != 1) {
        data_ = std::make_shared<Data>(*data_);
    }
    return *data_;
}

// The flag is cleared on this path's own block after any clone, so copies still sharing the old
// block keep their measured bounds.
std::vector<PathElement>& BezierPath::changingElements() {
    Data& d = ownData();
    d.boundsKnown = false;
    return d.elements;
}

BezierPath BezierPath::withRect(const Rect& rect) {
    BezierPath path;
    path.appendRect(rect);
    return path;
}

BezierPath BezierPath::withOvalInRect(const Rect& rect) {
    BezierPath path;
    path.appendOvalInRect(rect);
    return path;
}

BezierPath BezierPath::withRoundedRect(const Rect& rect, double xRadius, double yRadius) {
    BezierPath path;
    path.appendRoundedRect(rect, xRadius, yRadius);
    return path;
}

void BezierPath::moveTo(Point p) {
    std::vector<PathElement>& elements = changingElements();
    // The index is taken before the push, so it points at the new MoveTo.
    data_->subpathStart = elements.size();
    elements.push_back(PathElement{PathElementType::MoveTo, {p, {}, {}}});
}

// After a close, currentPoint gives the closed subpath's start, so the new subpath begins there.
void BezierPath::ensureSubpathForDrawing() {
    const std::vector<PathElement>& elements = data().elements;
    if (elements.empty()) {
        moveTo(Point{0, 0});
    } else if (elements.back().type == PathElementType::ClosePath) {
        moveTo(currentPoint());
    }
}

void BezierPath::lineTo(Point p) {
    ensureSubpathForDrawing();
    changingElements().push_back(PathElement{PathElementType::LineTo, {p, {}, {}}});
}

void BezierPath::curveTo(Point control1, Point control2, Point end) {
    ensureSubpathForDrawing();
    changingElements().push_back(PathElement{PathElementType::CurveTo, {control1, control2, end}});
}

void BezierPath::closePath() {
    const std::vector<PathElement>& elements = data().elements;
    // Nothing is added on an empty path or after another close. Checking through `data()` first
    // leaves a shared path shared when nothing changes.
    if (elements.empty() || elements.back().type == PathElementType::ClosePath) {
        return;
    }
    changingElements().push_back(PathElement{PathElementType::ClosePath, {}});
}

void BezierPath::relativeMoveTo(Point offset) {
    const Point c = currentPoint();
    moveTo(Point{c.x + offset.x, c.y + offset.y});
}

void BezierPath::relativeLineTo(Point offset) {
    const Point c = currentPoint();
    lineTo(Point{c.x + offset.x, c.y + offset.y});
}

void BezierPath::relativeCurveTo(Point control1Offset, Point control2Offset, Point endOffset) {
    const Point c = currentPoint();
    curveTo(Point{c.x + control1Offset.x, c.y + control1Offset.y},
            Point{c.x + control2Offset.x, c.y + control2Offset.y},
            Point{c.x + endOffset.x, c.y + endOffset.y});
}

void BezierPath::appendRect(const Rect& rect) {
    const Rect r = rect.standardized();
    // Room for the five elements at once, rather than as they come (growing as push_back would, so that
    // many rectangles appended one by one still cost linear time).
    std::vector<PathElement>& elements = changingElements();
    if (elements.capacity() - elements.size() < 5) {
        elements.reserve(std::max(elements.size() + 5, 2 * elements.capacity()));
    }
    moveTo(Point{r.minX(), r.minY()});
    lineTo(Point{r.maxX(), r.minY()});
    lineTo(Point{r.maxX(), r.maxY()});
    lineTo(Point{r.minX(), r.maxY()});
    closePath();
}

// Four quarter curves, each with handles of half the rectangle's side times the constant. For a 2
// by 2 rectangle at the origin, the first curve runs from (2, 1) through handles (2, 1.552) and
// (1.552, 2) to (1, 2).
void BezierPath::appendOvalInRect(const Rect& rect) {
    const Rect r = rect.standardized();
    const double cx = r.midX();
    const double cy = r.midY();
    const double hx = r.width() / 2 * kQuarterCircleHandle;
    const double hy = r.height() / 2 * kQuarterCircleHandle;
    moveTo(Point{r.maxX(), cy});
    curveTo(Point{r.maxX(), cy + hy}, Point{cx + hx, r.maxY()}, Point{cx, r.maxY()});
    curveTo(Point{cx - hx, r.maxY()}, Point{r.minX(), cy + hy}, Point{r.minX(), cy});
    curveTo(Point{r.minX(), cy - hy}, Point{cx - hx, r.minY()}, Point{cx, r.minY()});
    curveTo(Point{cx + hx, r.minY()}, Point{r.maxX(), cy - hy}, Point{r.maxX(), cy});
    closePath();
}

void BezierPath::appendRoundedRect(const Rect& rect, double xRadius, double yRadius) {
    const Rect r = rect.standardized();
    const double rx = std::min(xRadius, r.width() / 2);
    const double ry = std::min(yRadius, r.height() / 2);
    // Written as `!(r > 0)` so that NaN radii, negative radii and zero-sized rectangles all give
    // square corners. For example, width 10 with xRadius 8 clamps rx to 5.
    if (!(rx > 0) || !(ry > 0)) {
        appendRect(r);
        return;
    }
    const double hx = rx * kQuarterCircleHandle;
    const double hy = ry * kQuarterCircleHandle;
    const double x0 = r.minX();
    const double y0 = r.minY();
    const double x1 = r.maxX();
    const double y1 = r.maxY();
    // Starts just after the top-left corner and runs along the top edge, the right side, the
    // bottom and the left side, with a quarter curve at each corner.
    moveTo(Point{x0 + rx, y0});
    lineTo(Point{x1 - rx, y0});
    curveTo(Point{x1 - rx + hx, y0}, Point{x1, y0 + ry - hy}, Point{x1, y0 + ry});
    lineTo(Point{x1, y1 - ry});
    curveTo(Point{x1, y1 - ry + hy}, Point{x1 - rx + hx, y1}, Point{x1 - rx, y1});
    lineTo(Point{x0 + rx, y1});
    curveTo(Point{x0 + rx - hx, y1}, Point{x0, y1 - ry + hy}, Point{x0, y1 - ry});
    lineTo(Point{x0, y0 + ry});
    curveTo(Point{x0, y0 + ry - hy}, Point{x0 + rx - hx, y0}, Point{x0 + rx, y0});
    closePath();
}

void BezierPath::appendArc(Point centre, double radius, double startAngle, double endAngle, bool clockwise) {
    // Non-finite input adds nothing at all, not even a move. A negative radius is treated as 0,
    // which only moves or draws to the centre.
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(radius)) {
        return;
    }
    const double r = std::max(radius, 0.0);
    // The raw difference is wrapped into the requested direction. Counter-clockwise from 350 to 10
    // gives -340, then fmod(-340, 360) + 360 = 20. Clockwise from 0 to 90 gives fmod(90, 360) -
    // 360 = -270. Clockwise from 0 to 360 wraps to -360, which is set to 0.
    double sweep = endAngle - startAngle;
    if (clockwise) {
        if (sweep > 0) {
            sweep = std::fmod(sweep, 360.0) - 360.0;
            if (sweep == -360.0) {
                sweep = 0; // end equals start plus whole turns in the other direction: nothing to sweep
            }
        }
        sweep = std::max(sweep, -360.0);
    } else {
        if (sweep < 0) {
            sweep = std::fmod(sweep, 360.0) + 360.0;
            if (sweep == 360.0) {
                sweep = 0;
            }
        }
        sweep = std::min(sweep, 360.0);
    }

    const Point start = pointAt(centre, r, startAngle);
    if (!hasCurrentPoint()) {
        moveTo(start);
    } else if (data().elements.back().type == PathElementType::ClosePath || !(currentPoint() == start)) {
        lineTo(start);
    }
    // A zero sweep or zero radius still leaves the arc's start moved or drawn to.
    if (sweep == 0 || r == 0) {
        return;
    }

    // The 1e-9 stops a sweep of exactly 90 degrees (or a multiple) from splitting into an extra
    // piece. A sweep of 270 gives 3 pieces of 90, and -100 gives 2 pieces of -50. For a 90-degree
    // step, 4/3·tan(22.5°) equals the quarter-circle constant. A negative step gives a negative
    // handle, which turns the tangents for clockwise arcs.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
    const double step = sweep / segments;
    const double handle = 4.0 / 3.0 * std::tan(step * std::numbers::pi / 180.0 / 4.0) * r;
    Point p0 = start;
    for (int i = 1; i <= segments; ++i) {
        // Each end is computed from startAngle rather than accumulated, so errors do not build up
        // and pointAt's exact case applies at multiples of 90.
        const double a1 = startAngle + step * i;
        const Point p3 = pointAt(centre, r, a1);
        // Unit tangents at both ends, in the direction of increasing angle.
        const double t0x = -(p0.y - centre.y) / r;
        const double t0y = (p0.x - centre.x) / r;
        const double t1x = -(p3.y - centre.y) / r;
        const double t1y = (p3.x - centre.x) / r;
        curveTo(Point{p0.x + handle * t0x, p0.y + handle * t0y},
                Point{p3.x - handle * t1x, p3.y - handle * t1y}, p3);
        p0 = p3;
    }
}

void BezierPath::appendPath(const BezierPath& other) {
    const Data& from = other.data();
    if (from.elements.empty()) {
        return;
    }
    const bool otherHasMove = from.elements[from.subpathStart].type == PathElementType::MoveTo;
    const std::size_t otherStart = from.subpathStart;
    // Held while this path changes: were the other this path or a copy sharing its data, the change
    // copies the data first and the elements read below stay as they were.
    const std::shared_ptr<Data> keep = other.data_;
    std::vector<PathElement>& elements = changingElements();
    // This path's old size shifts the other's MoveTo index. For example, with 5 elements here and
    // the other's last MoveTo at 2, subpathStart becomes 7.
    const std::size_t offset = elements.size();
    elements.insert(elements.end(), from.elements.begin(), from.elements.end());
    if (otherHasMove) {
        data_->subpathStart = offset + otherStart;
    }
}

void BezierPath::removeAllPoints() {
    // An empty path returns early, so it is neither allocated nor cloned. The line attributes
    // stay.
    if (isEmpty()) {
        return;
    }
    changingElements().clear();
    data_->subpathStart = 0;
}

Point BezierPath::currentPoint() const {
    const Data& d = data();
    if (d.elements.empty()) {
        return Point{0, 0};
    }
    const PathElement& last = d.elements.back();
    if (last.type != PathElementType::ClosePath) {
        return last.endPoint();
    }
    const PathElement& start = d.elements[d.subpathStart];
    // The stored index normally names a MoveTo; (0, 0) is the fallback otherwise.
    return start.type == PathElementType::MoveTo ? start.points[0] : Point{0, 0};
}

bool operator==(const BezierPath& a, const BezierPath& b) {
    const BezierPath::Data& x = a.data();
    const BezierPath::Data& y = b.data();
    // Copies, and paths without data, share one block and are equal at once. Through this
    // shortcut, a path holding NaN still equals its copies, though not a separately built path.
    if (&x == &y) {
        return true;
    }
    return x.elements == y.elements && x.lineWidth == y.lineWidth && x.lineCap == y.lineCap &&
           x.lineJoin == y.lineJoin && x.miterLimit == y.miterLimit && x.dashPattern == y.dashPattern &&
           x.dashPhase == y.dashPhase && x.windingRule == y.windingRule;
}

Rect BezierPath::bounds() const {
    // A path without data returns the default Rect without allocating. The const method writes the
    // mutable cache held in the shared block.
    if (!data_) {
        return Rect();
    }
    if (!data_->boundsKnown) {
        data_->bounds = measureBounds();
        data_->boundsKnown = true;
    }
    return data_->bounds;
}

Rect BezierPath::measureBounds() const {
    Extent extent;
    // The pen is tracked because a curve's element holds only its controls and end; its start is
    // the previous end. A close moves the pen back to the subpath's start.
    Point current{0, 0};
    Point subpathStart{0, 0};
    for (const PathElement& e : data().elements) {
        switch (e.type) {
        case PathElementType::MoveTo:
            current = subpathStart = e.points[0];
            extent.add(current);
            break;
        case PathElementType::LineTo:
            current = e.points[0];
            extent.add(current);
            break;
        case PathElementType::CurveTo: {
            const Point& c1 = e.points[0];
            const Point& c2 = e.points[1];
            const Point& end = e.points[2];
            double ts[2];
            // Example: a curve from (0,0) with controls (0,1), (1,1) and end (1,0). For x, roots
            // of 1 and 0 are both rejected. For y, a = 0 so t = 0.5, which gives y = 0.75; the box
            // reaches 0.75, not the control points' 1.
            const int nx = cubicExtrema(current.x, c1.x, c2.x, end.x, ts);
            for (int i = 0; i < nx; ++i) {
                extent.add(Point{cubicAt(current.x, c1.x, c2.x, end.x, ts[i]),
                                 cubicAt(current.y, c1.y, c2.y, end.y, ts[i])});
            }
            const int ny = cubicExtrema(current.y, c1.y, c2.y, end.y, ts);
            for (int i = 0; i < ny; ++i) {
                extent.add(Point{cubicAt(current.x, c1.x, c2.x, end.x, ts[i]),
                                 cubicAt(current.y, c1.y, c2.y, end.y, ts[i])});
            }
            extent.add(end);
            current = end;
            break;
        }
        case PathElementType::ClosePath:
            current = subpathStart;
            break;
        }
    }
    return extent.rect();
}

Rect BezierPath::controlPointBounds() const {
    Extent extent;
    // Every box from bounds() lies within this one.
    forEachPointOf(data().elements, [&extent](const Point& p) { extent.add(p); });
    return extent.rect();
}

bool BezierPath::containsPoint(Point p) const {
    if (isEmpty()) {
        return false;
    }
    // The fill test is delegated to a QPainterPath built from this path.
    return toQPainterPath(*this).contains(QPointF(p.x, p.y));
}

void BezierPath::transformUsingAffineTransform(const AffineTransform& transform) {
    // AffineTransform::transformPoint's arithmetic, term for term, without a call per point.
    const AffineTransform t = transform;
    const auto map = [&t](Point& p) {
        p = Point{t.m11 * p.x + t.m21 * p.y + t.tX, t.m12 * p.x + t.m22 * p.y + t.tY};
    };
    if (!isEmpty()) {
        // Only the points in use are mapped, so the unused slots of moves and lines keep their
        // values. The empty check avoids allocating data for an empty path.
        forEachPointOf(changingElements(), map);
    }
}

void BezierPath::translate(double dx, double dy) {
    // As transformUsingAffineTransform moves by a translation, term for term so that it gives the same
    // bits (a product with zero keeps its sign and carries an infinity's NaN), without the products by one.
    const auto move = [dx, dy](Point& p) { p = Point{p.x + 0.0 * p.y + dx, 0.0 * p.x + p.y + dy}; };
    if (!isEmpty()) {
        forEachPointOf(changingElements(), move);
    }
}

void BezierPath::scale(double sx, double sy) {
    // Routed through the general transform, so the result matches transformUsingAffineTransform
    // with the same scaling.
    transformUsingAffineTransform(AffineTransform::scaling(sx, sy));
}

void BezierPath::setLineDash(std::vector<double> pattern, double phase) {
    // Nothing is cloned when the pattern and phase are unchanged. The pattern is taken by value
    // and moved in.
    if (pattern == data().dashPattern && phase == data().dashPhase) {
        return;
    }
    Data& d = ownData();
    d.dashPattern = std::move(pattern);
    d.dashPhase = phase;
}

void BezierPath::setLineWidth(double width) {
    setAttribute(&Data::lineWidth, width);
}

void BezierPath::setLineCapStyle(LineCap cap) {
    setAttribute(&Data::lineCap, cap);
}

void BezierPath::setLineJoinStyle(LineJoin join) {
    setAttribute(&Data::lineJoin, join);
}

void BezierPath::setMiterLimit(double limit) {
    setAttribute(&Data::miterLimit, limit);
}

void BezierPath::setWindingRule(WindingRule rule) {
    setAttribute(&Data::windingRule, rule);
}

} // namespace platform
