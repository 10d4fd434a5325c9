#pragma once

#include "platform/foundation/Geometry.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class AffineTransform;

enum class PathElementType { MoveTo, LineTo, CurveTo, ClosePath };

// One element of a path. MoveTo and LineTo use points[0]; CurveTo holds its first control point,
// its second control point and its end point in points[0..2]; ClosePath uses none.
struct PathElement {
    PathElementType type = PathElementType::MoveTo;
    std::array<Point, 3> points{};

    Point endPoint() const { return type == PathElementType::CurveTo ? points[2] : points[0]; }
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class WindingRule { NonZero, EvenOdd };

// A path of straight and cubic segments in a y-down space, with the attributes used to stroke and
// fill it. It is a value: a copy shares the elements and attributes of the path it was made from until
// either of them changes (only then are they copied), so that the many views that show one typeset
// outline hold it once. A path and its copies are changed on one thread at a time.
//
// Drawing commands need a current point. A line or curve added to an empty path starts its subpath at
// (0, 0); a line or curve added right after a close starts a new subpath at the point the closed one
// began (an explicit MoveTo element is added in both cases).
//
// Rectangles, ovals and rounded rectangles are closed subpaths traced in the direction of increasing
// angle (from the x axis towards the y axis), the same direction as a counter-clockwise arc.
class BezierPath {
public:
    BezierPath() = default;

    static BezierPath withRect(const Rect& rect);
    static BezierPath withOvalInRect(const Rect& rect);
    static BezierPath withRoundedRect(const Rect& rect, double xRadius, double yRadius);

    // Construction.
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void closePath();
    // The relative forms take offsets from the current point ((0, 0) when there is none).
    void relativeMoveTo(Point offset);
    void relativeLineTo(Point offset);
    void relativeCurveTo(Point control1Offset, Point control2Offset, Point endOffset);

    void appendRect(const Rect& rect);
    void appendOvalInRect(const Rect& rect);
    // Radii are clamped to half the width and half the height; a radius of 0 gives square corners.
    void appendRoundedRect(const Rect& rect, double xRadius, double yRadius);
    // An arc of the circle around centre: a point at angle θ (degrees) is centre + r·(cos θ, sin θ), so
    // in the y-down space angles grow towards the y axis. Counter-clockwise (clockwise = false) walks
    // from start to end with increasing angle, clockwise with decreasing angle; a sweep of a full turn
    // or more draws one full circle. A line joins the current point to the arc's start (or the arc
    // starts a new subpath when there is no current point).
    void appendArc(Point centre, double radius, double startAngle, double endAngle, bool clockwise = false);
    // Appends the other path's elements; this path's line attributes stay.
    void appendPath(const BezierPath& other);

    void removeAllPoints();

    // Inspection.
    bool isEmpty() const { return data().elements.empty(); }
    std::size_t elementCount() const { return data().elements.size(); }
    const PathElement& elementAt(std::size_t index) const { return data().elements.at(index); }
    const std::vector<PathElement>& elements() const { return data().elements; }
    bool hasCurrentPoint() const { return !isEmpty(); }
    // The end of the last element, or the start of the last subpath after a close; (0, 0) when empty.
    Point currentPoint() const;

    // The exact bounds of the outline (curve extrema solved, control points not counted); every
    // point the path moves or draws to is inside. An empty path has the zero rectangle. Worked out on
    // the first call after a change and kept until the next one: a glyph outline is measured many times
    // while the views that show it are laid out, and its copies keep what it knew.
    Rect bounds() const;
    // The bounds of every point of the path, control points included.
    Rect controlPointBounds() const;

    // Whether the point lies in the area the path fills under its winding rule (open subpaths count
    // as closed).
    bool containsPoint(Point p) const;

    // Changing in place.
    void transformUsingAffineTransform(const AffineTransform& transform);
    void translate(double dx, double dy);
    // Scales about (0, 0); a negative factor mirrors the path.
    void scale(double sx, double sy);

    // Line attributes. The dash pattern holds absolute lengths (on, off, on, ...) in the path's units,
    // independent of the line width; an empty pattern strokes a solid line.
    double lineWidth() const { return data().lineWidth; }
    void setLineWidth(double width);
    LineCap lineCapStyle() const { return data().lineCap; }
    void setLineCapStyle(LineCap cap);
    LineJoin lineJoinStyle() const { return data().lineJoin; }
    void setLineJoinStyle(LineJoin join);
    // The largest ratio of a miter's length to the line width before the join is bevelled.
    double miterLimit() const { return data().miterLimit; }
    void setMiterLimit(double limit);
    const std::vector<double>& lineDashPattern() const { return data().dashPattern; }
    double lineDashPhase() const { return data().dashPhase; }
    void setLineDash(std::vector<double> pattern, double phase);
    WindingRule windingRule() const { return data().windingRule; }
    void setWindingRule(WindingRule rule);

    // Equal paths have the same elements and line attributes, whatever either has measured.
    friend bool operator==(const BezierPath& a, const BezierPath& b);

private:
    // What a path is; shared by its copies until one of them changes.
    struct Data {
        std::vector<PathElement> elements;
        // The index of the last MoveTo, so that the current point after a close is found without walking
        // back through the subpath (path data may close and draw on many thousands of times). Derived
        // from the elements alone, so it never makes two paths with the same elements unequal.
        std::size_t subpathStart = 0;
        double lineWidth = 1.0;
        double miterLimit = 10.0;
        std::vector<double> dashPattern;
        double dashPhase = 0;
        LineCap lineCap = LineCap::Butt;
        LineJoin lineJoin = LineJoin::Miter;
        WindingRule windingRule = WindingRule::NonZero;
        // The bounds last worked out, for as long as the elements stay as they are; the copies that share
        // them share what was measured.
        mutable bool boundsKnown = false;
        mutable Rect bounds;
    };

    // The path's data; a path that was never changed (or was moved from) has the empty default's.
    const Data& data() const { return data_ ? *data_ : emptyData(); }
    static const Data& emptyData();
    // The data this path alone holds, copied first when a copy still shares it.
    Data& ownData();
    // Sets one line attribute; a value the path already has leaves a shared path shared.
    template <typename T>
    void setAttribute(T Data::*attribute, T value) {
        if (value != data().*attribute) {
            ownData().*attribute = value;
        }
    }
    // Every change of the elements goes through here first: the bounds measured are forgotten.
    std::vector<PathElement>& changingElements();
    void ensureSubpathForDrawing();
    Rect measureBounds() const;

    std::shared_ptr<Data> data_;
};

} // namespace platform
