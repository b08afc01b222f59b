/*
 * Implements the queries and edits on the shape list: lookup by id, painted bounds, step
 * numbering, and the geometry of strokes, redactions and arrowheads. Nothing is cached, so each
 * result is worked out from the shape or state passed in. Bounds and redaction boxes start from
 * the box around a shape's points, which each kind then widens or rounds. Only Translate and
 * RenumberSteps write to the shapes.
 */
#include "markup/Shapes.h"

#include <algorithm>
#include <cmath>

namespace editor {

const Shape* FindShape(const EditState& state, ShapeId id)
{
    for (const Shape& shape : state.shapes) {
        if (shape.id == id) return &shape;
    }
    return nullptr;
}

// Casting const away is legal because the state passed in is itself non-const. The pointer aims
// into the shapes vector, so adding, removing or reordering shapes invalidates it.
Shape* FindShape(EditState& state, ShapeId id)
{
    return const_cast<Shape*>(FindShape(static_cast<const EditState&>(state), id));
}

int IndexOf(const EditState& state, ShapeId id)
{
    for (size_t i = 0; i < state.shapes.size(); ++i) {
        if (state.shapes[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

namespace {

Bounds PointsBox(const std::vector<Point>& points)
{
    Bounds b;
    if (points.empty()) return b;
    // Seeded from the first point, since a zero box would drag the origin into every result.
    // Taking min and max lets opposite corners come in either order.
    b = Bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

Bounds Grown(Bounds b, double by) { return Bounds{b.left - by, b.top - by, b.right + by, b.bottom + by}; }

} // namespace

double StrokeWidth(const Shape& shape)
{
    if (shape.kind == ShapeKind::Highlighter) return shape.style.width * 3.0 + 6.0;
    return shape.style.width;
}

Bounds ShapeBounds(const Shape& shape)
{
    const Bounds box = PointsBox(shape.points);
    const double half = StrokeWidth(shape) / 2.0;
    switch (shape.kind) {
    // The head is normally wider than the shaft: at width 3 its half-width is about 9.06 against
    // 1.5, giving a margin of about 10.06.
    case ShapeKind::Arrow: return Grown(box, std::max(half, ArrowHeadFor(shape.style.width).halfWidth) + 1);
    case ShapeKind::Line: return Grown(box, half * std::sqrt(2.0) + 1); // square caps at any angle
    case ShapeKind::Rectangle:
    case ShapeKind::Ellipse:
    case ShapeKind::Pen:
    case ShapeKind::Highlighter: return Grown(box, half + 1);
    case ShapeKind::Text: return box;
    case ShapeKind::StepNumber: {
        if (shape.points.empty()) return box;
        const double r = StepRadius(shape.style.textSize) + 1;
        return Bounds{shape.points[0].x - r, shape.points[0].y - r, shape.points[0].x + r, shape.points[0].y + r};
    }
    case ShapeKind::Redact: {
        const PixelRect p = RedactPixels(shape);
        return Bounds{double(p.left), double(p.top), double(p.right), double(p.bottom)};
    }
    }
    return box;
}

void Translate(Shape& shape, double dx, double dy)
{
    for (Point& p : shape.points) {
        p.x += dx;
        p.y += dy;
    }
}

bool RenumberSteps(EditState& state)
{
    std::vector<Shape*> steps;
    for (Shape& shape : state.shapes) {
        if (shape.kind == ShapeKind::StepNumber) steps.push_back(&shape);
    }
    // Sorting pointers by id finds the order of placing while the shapes keep their z-order. If
    // ids 5, 9 and 12 held 1, 2 and 3 and 9 is deleted, 12 becomes 2.
    std::sort(steps.begin(), steps.end(), [](const Shape* a, const Shape* b) { return a->id < b->id; });
    bool changed = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (steps[i]->number != number) {
            steps[i]->number = number;
            changed = true;
        }
    }
    return changed;
}

// Counts rather than looking for the highest number, so it relies on the steps already running
// 1..n, as RenumberSteps leaves them.
int NextStepNumber(const EditState& state)
{
    int count = 0;
    for (const Shape& shape : state.shapes) count += shape.kind == ShapeKind::StepNumber ? 1 : 0;
    return count + 1;
}

Point SnapToStroke(Point p, int width)
{
    // With x = 10.3, width 3 gives 10.5 and covers 9 to 12; width 4 gives 10 and covers 8 to 12.
    if (width % 2 == 1) return Point{std::floor(p.x) + 0.5, std::floor(p.y) + 0.5};
    return Point{std::floor(p.x + 0.5), std::floor(p.y + 0.5)};
}

PixelRect RedactPixels(const Shape& shape)
{
    const Bounds b = PointsBox(shape.points);
    // Rounding outward keeps partly covered pixels inside: 2.3 to 5.1 becomes 2 to 6.
    return PixelRect{int(std::floor(b.left)), int(std::floor(b.top)), int(std::ceil(b.right)), int(std::ceil(b.bottom))};
}

PixelRect VisibleArea(const EditState& state, int imageWidth, int imageHeight)
{
    const PixelRect whole{0, 0, imageWidth, imageHeight};
    if (!state.cropped) return whole;
    PixelRect c{std::max(0, state.crop.left), std::max(0, state.crop.top), std::min(imageWidth, state.crop.right),
        std::min(imageHeight, state.crop.bottom)};
    // A crop lying wholly outside the image falls back to the whole image, so a non-empty image
    // never yields an empty area.
    if (c.IsEmpty()) return whole;
    return c;
}

ArrowHeadSize ArrowHeadFor(int width)
{
    // The clamp keeps the quadratic below on its rising side; it would peak near width 57. Width 3
    // gives a length of about 20.7, width 40 gives 113.
    const double w = std::clamp(width, kMinWidth, kMaxWidth);
    // Thin arrows need a head several times their width to be seen at all; thick ones would get a
    // head as large as a hand at the same ratio, so the head grows more slowly than the width.
    const double length = 9.0 + 4.0 * w - 0.035 * w * w;
    const double halfWidth = 0.42 * length + 0.5 * w * 0.25;
    return ArrowHeadSize{length, halfWidth, 0.22 * length};
}

ArrowHead MakeArrowHead(Point tail, Point tip, int width)
{
    ArrowHeadSize size = ArrowHeadFor(width);
    const double dx = tip.x - tail.x;
    const double dy = tip.y - tail.y;
    const double length = std::hypot(dx, dy);
    ArrowHead head;
    // Without a direction the divisions below would be by zero, so the head collapses onto the
    // tip.
    if (length <= 0) {
        for (Point& p : head.points) p = tip;
        head.shaftEnd = tip;
        return head;
    }
    // A short arrow keeps its head within half its length (a double head meets in the middle).
    const double room = length / 2;
    if (size.length > room) {
        const double k = room / size.length;
        size.length *= k;
        // Keeping the half-width at least half a pixel beyond the shaft's also keeps `widest`
        // above zero.
        size.halfWidth = std::max(size.halfWidth * k, width / 2.0 + 0.5);
        size.notch *= k;
    }
    const double ux = dx / length;
    const double uy = dy / length;
    const Point base{tip.x - ux * size.length, tip.y - uy * size.length};
    head.points[0] = tip;
    head.points[1] = Point{base.x - uy * size.halfWidth, base.y + ux * size.halfWidth};
    head.points[2] = Point{base.x + ux * size.notch, base.y + uy * size.notch};
    head.points[3] = Point{base.x + uy * size.halfWidth, base.y - ux * size.halfWidth};
    // Into the head past its notch, so that no seam shows between the shaft and the head.
    // The shaft's square end stays inside the head where the head is wider there than the shaft.
    const double widest = size.length * (1.0 - (width / 2.0) / size.halfWidth);
    const double into = std::max(size.notch, std::min(size.notch + 1.0, widest));
    head.shaftEnd = Point{base.x + ux * into, base.y + uy * into};
    return head;
}

// The floor of 8 applies to text sizes up to 10; size 24 gives 18.
double StepRadius(int textSize) { return std::max(8.0, textSize * 0.75); }

} // namespace editor
