// Which shape or handle lies under the pointer, and what a drag of a handle does: plain geometry in
// image coordinates. `tolerance` is how far from a stroke a press still takes it, in image pixels (the
// editor gives a few client pixels' worth at the current zoom).
#pragma once

#include "markup/Shapes.h"

#include <vector>

namespace editor {

// Whether `p` lies on `shape`: on its stroke (within half its width plus the tolerance), inside it where
// it is filled or a box of its own (text, step numbers, redactions).
bool HitsShape(const Shape& shape, Point p, double tolerance);
// The topmost shape under `p`; 0 where none.
ShapeId ShapeAt(const EditState& state, Point p, double tolerance);

// A shape's handles: both ends of lines and arrows; the corners and the middles of the sides of boxes,
// ellipses, redactions and the crop; none for strokes, text and step numbers (they move only).
enum class Handle : uint8_t { None, Start, End, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
struct HandlePoint {
    Handle handle;
    Point at;
};
std::vector<HandlePoint> HandlesOf(const Shape& shape);
std::vector<HandlePoint> BoxHandles(const Bounds& box);
// The handle of `shape` within `tolerance` of `p` (the nearest); Handle::None where none.
Handle HandleAt(const Shape& shape, Point p, double tolerance);
Handle HandleAtBox(const Bounds& box, Point p, double tolerance);

// The shape `original` with `handle` dragged to `to`. With `constrain` (Shift): an end of a line or an
// arrow keeps the line at a multiple of 45 degrees from the other end; a box's corner keeps it square.
Shape DragHandle(const Shape& original, Handle handle, Point to, bool constrain);
// The same for a box (the crop): the corners of `box` with `handle` moved to `to`, normalised.
Bounds DragBoxHandle(const Bounds& box, Handle handle, Point to);

// A line from `from` to `to` turned to the nearest multiple of 45 degrees, its length kept along it.
Point ConstrainAngle(Point from, Point to);
// The corner `to` moved so that the box from `from` is square (the larger side wins).
Point ConstrainSquare(Point from, Point to);

// The two corners' box.
Bounds BoxOf(Point a, Point b);

} // namespace editor
