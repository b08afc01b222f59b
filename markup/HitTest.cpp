/*
 * Answers what lies under a point and computes the geometry of dragging handles. ShapeAt asks
 * HitsShape about the shapes from last to first, while HandleAt and HandleAtBox build a list of
 * handle points and pick the nearest one within the tolerance. DragHandle then turns the chosen
 * handle and a pointer position into a new shape, using the angle and square constraints where
 * asked. Nothing here keeps state or changes its input: each function returns a new value.
 */
#include "markup/HitTest.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

double DistanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // The position of the nearest point along the segment, from 0 at `a` to 1 at `b`. The clamp
    // below makes points beyond an end measure to that end, and a segment of no length measures to
    // `a`.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool Inside(const Bounds& b, Point p) { return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom; }

bool NearPolyline(const std::vector<Point>& points, Point p, double reach)
{
    // A single point has no segment for the loop to test, so it is hit as a dot.
    if (points.size() == 1) return std::hypot(p.x - points[0].x, p.y - points[0].y) <= reach;
    for (size_t i = 1; i < points.size(); ++i) {
        if (DistanceToSegment(p, points[i - 1], points[i]) <= reach) return true;
    }
    return false;
}

} // namespace

Bounds BoxOf(Point a, Point b)
{
    return Bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool HitsShape(const Shape& shape, Point p, double tolerance)
{
    if (shape.points.empty()) return false;
    // Distances are measured from the middle of the stroke: a width of 6 with a tolerance of 4
    // reaches 7.
    const double reach = StrokeWidth(shape) / 2.0 + tolerance;
    switch (shape.kind) {
    case ShapeKind::Arrow:
        if (shape.points.size() < 2) return false;
        // A thin shaft counts as reaching at least 2 to either side before the tolerance is added,
        // so a hairline arrow can still be picked.
        if (DistanceToSegment(p, shape.points[0], shape.points[1]) <= std::max(reach, tolerance + 2)) return true;
        {
            // The head too, which is wider than the shaft.
            const ArrowHead head = MakeArrowHead(shape.points[0], shape.points[1], shape.style.width);
            const double r = std::hypot(head.points[1].x - head.points[0].x, head.points[1].y - head.points[0].y);
            // The head is tested as a circle around the arrow's end point, not by its outline:
            // with r at 20 and a tolerance of 3 the radius is 17.
            return std::hypot(p.x - shape.points[1].x, p.y - shape.points[1].y) <= r * 0.7 + tolerance;
        }
    case ShapeKind::Line:
    case ShapeKind::Pen:
    case ShapeKind::Highlighter: return NearPolyline(shape.points, p, reach);
    case ShapeKind::Rectangle: {
        if (shape.points.size() < 2) return false;
        const Bounds b = BoxOf(shape.points[0], shape.points[1]);
        const Bounds outer{b.left - reach, b.top - reach, b.right + reach, b.bottom + reach};
        if (!Inside(outer, p)) return false;
        if (shape.style.fill) return true;
        const Bounds inner{b.left + reach, b.top + reach, b.right - reach, b.bottom - reach};
        // Unfilled, only a band along the outline is hit: with a reach of 3, sides at 0 and 100
        // give an outer box from -3 to 103 and an inner one from 3 to 97. A rectangle too small to
        // have an inner box is hit throughout.
        return inner.IsEmpty() || !Inside(inner, p);
    }
    case ShapeKind::Ellipse: {
        if (shape.points.size() < 2) return false;
        const Bounds b = BoxOf(shape.points[0], shape.points[1]);
        const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        const double rx = (b.right - b.left) / 2, ry = (b.bottom - b.top) / 2;
        const auto within = [&](double grow) {
            const double ax = rx + grow, ay = ry + grow;
            // With no radius left there is no inside, which also avoids dividing by zero. For the
            // shrunken ellipse this means a thin one is hit all over.
            if (ax <= 0 || ay <= 0) return false;
            const double u = (p.x - cx) / ax, v = (p.y - cy) / ay;
            return u * u + v * v <= 1.0;
        };
        if (!within(reach)) return false;
        // The unfilled outline is the ring between the grown and the shrunken ellipse: a
        // horizontal radius of 20 and a reach of 3 hit between 17 and 23 from the centre along
        // that axis.
        return shape.style.fill || !within(-reach);
    }
    case ShapeKind::Text:
    case ShapeKind::Redact: {
        const Bounds b = ShapeBounds(shape);
        return Inside(Bounds{b.left - tolerance, b.top - tolerance, b.right + tolerance, b.bottom + tolerance}, p);
    }
    case ShapeKind::StepNumber:
        return std::hypot(p.x - shape.points[0].x, p.y - shape.points[0].y) <=
            StepRadius(shape.style.textSize) + tolerance;
    }
    return false;
}

ShapeId ShapeAt(const EditState& state, Point p, double tolerance)
{
    // Going backward lets the later shape win where two overlap.
    for (auto it = state.shapes.rbegin(); it != state.shapes.rend(); ++it) {
        if (HitsShape(*it, p, tolerance)) return it->id;
    }
    return 0;
}

std::vector<HandlePoint> BoxHandles(const Bounds& b)
{
    const double mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
    return {{Handle::TopLeft, {b.left, b.top}}, {Handle::Top, {mx, b.top}}, {Handle::TopRight, {b.right, b.top}},
        {Handle::Right, {b.right, my}}, {Handle::BottomRight, {b.right, b.bottom}}, {Handle::Bottom, {mx, b.bottom}},
        {Handle::BottomLeft, {b.left, b.bottom}}, {Handle::Left, {b.left, my}}};
}

std::vector<HandlePoint> HandlesOf(const Shape& shape)
{
    switch (shape.kind) {
    case ShapeKind::Arrow:
    case ShapeKind::Line:
        if (shape.points.size() < 2) return {};
        return {{Handle::Start, shape.points[0]}, {Handle::End, shape.points[1]}};
    case ShapeKind::Rectangle:
    case ShapeKind::Ellipse:
    case ShapeKind::Redact:
        if (shape.points.size() < 2) return {};
        return BoxHandles(BoxOf(shape.points[0], shape.points[1]));
    case ShapeKind::Pen:
    case ShapeKind::Highlighter:
    case ShapeKind::Text:
    // These kinds have no handles, so HandleAt gives Handle::None for them.
    case ShapeKind::StepNumber: return {};
    }
    return {};
}

namespace {

Handle Nearest(const std::vector<HandlePoint>& handles, Point p, double tolerance)
{
    Handle best = Handle::None;
    double bestDistance = tolerance;
    for (const HandlePoint& h : handles) {
        // The larger of the two axis distances makes the catch area a square around the handle,
        // its edge included.
        const double d = std::max(std::fabs(p.x - h.at.x), std::fabs(p.y - h.at.y));
        // On a tie the later handle wins: in a box shrunk to a point all eight coincide, and Left
        // is chosen.
        if (d <= bestDistance) {
            bestDistance = d;
            best = h.handle;
        }
    }
    return best;
}

} // namespace

Handle HandleAt(const Shape& shape, Point p, double tolerance) { return Nearest(HandlesOf(shape), p, tolerance); }

Handle HandleAtBox(const Bounds& box, Point p, double tolerance) { return Nearest(BoxHandles(box), p, tolerance); }

Point ConstrainAngle(Point from, Point to)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (length == 0) return to;
    const double step = 3.14159265358979323846 / 4;
    // Snaps to the nearest multiple of 45 degrees: an offset of (10, 3), at about 17 degrees, goes
    // to 0 and ends as (10, 0), while (10, 6), at about 31, goes to 45 and ends as (10, 10).
    const double angle = std::round(std::atan2(dy, dx) / step) * step;
    // Along the chosen direction, as far as the pointer reaches along it.
    const double ux = std::round(std::cos(angle) * 1e9) / 1e9, uy = std::round(std::sin(angle) * 1e9) / 1e9;
    const double along = dx * ux + dy * uy;
    // This exact comparison relies on the rounding above: the cosine of 90 degrees computes to a
    // tiny nonzero value, which would make a vertical line pass for a diagonal.
    const bool diagonal = ux != 0 && uy != 0;
    if (diagonal) {
        // Equal steps both ways, so that the line is exactly diagonal in pixels.
        const double side = std::max(std::fabs(dx), std::fabs(dy));
        return Point{from.x + (ux > 0 ? side : -side), from.y + (uy > 0 ? side : -side)};
    }
    return Point{from.x + ux * along, from.y + uy * along};
}

Point ConstrainSquare(Point from, Point to)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double side = std::max(std::fabs(dx), std::fabs(dy));
    // The longer side sets the size and each sign is kept: (-10, 4) becomes (-10, 10). An offset
    // of zero counts as positive.
    return Point{from.x + (dx < 0 ? -side : side), from.y + (dy < 0 ? -side : side)};
}

Bounds DragBoxHandle(const Bounds& box, Handle handle, Point to)
{
    Bounds b = box;
    switch (handle) {
    case Handle::TopLeft: b.left = to.x; b.top = to.y; break;
    case Handle::Top: b.top = to.y; break;
    case Handle::TopRight: b.right = to.x; b.top = to.y; break;
    case Handle::Right: b.right = to.x; break;
    case Handle::BottomRight: b.right = to.x; b.bottom = to.y; break;
    case Handle::Bottom: b.bottom = to.y; break;
    case Handle::BottomLeft: b.left = to.x; b.bottom = to.y; break;
    case Handle::Left: b.left = to.x; break;
    case Handle::None:
    case Handle::Start:
    case Handle::End: break;
    }
    // Sorts the sides again after a drag past the opposite one: with left at 10 and right at 50,
    // dragging Right to 0 gives 0 to 10.
    return BoxOf(Point{b.left, b.top}, Point{b.right, b.bottom});
}

Shape DragHandle(const Shape& original, Handle handle, Point to, bool constrain)
{
    // The handle names a side of `original`, so a continuing drag must pass the shape as it was at
    // the start. Once a box has flipped, its own right side is the one that should stay fixed.
    Shape shape = original;
    if (shape.points.size() < 2) return shape;
    if (handle == Handle::Start || handle == Handle::End) {
        const size_t moved = handle == Handle::Start ? 0 : 1;
        const Point fixed = shape.points[1 - moved];
        shape.points[moved] = constrain ? ConstrainAngle(fixed, to) : to;
        return shape;
    }
    const Bounds box = BoxOf(shape.points[0], shape.points[1]);
    const bool corner = handle == Handle::TopLeft || handle == Handle::TopRight || handle == Handle::BottomLeft ||
        handle == Handle::BottomRight;
    // Side handles ignore `constrain` and move their one side freely.
    if (constrain && corner) {
        // The opposite corner stays; the dragged one keeps the box square.
        const Point opposite{handle == Handle::TopLeft || handle == Handle::BottomLeft ? box.right : box.left,
            handle == Handle::TopLeft || handle == Handle::TopRight ? box.bottom : box.top};
        // The fixed corner is stored first, wherever it lies, so the two points need not be
        // top-left and bottom-right; readers sort them with BoxOf.
        shape.points[0] = opposite;
        shape.points[1] = ConstrainSquare(opposite, to);
        return shape;
    }
    const Bounds b = DragBoxHandle(box, handle, to);
    shape.points[0] = Point{b.left, b.top};
    shape.points[1] = Point{b.right, b.bottom};
    return shape;
}

} // namespace editor
