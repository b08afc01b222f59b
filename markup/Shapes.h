// The editor's document model: plain values only, no window types. Shapes lie in image coordinates
// (continuous: the pixel (x, y) spans x..x+1, y..y+1); their order in EditState::shapes is their
// z-order, the first drawn first. The state a step of the history changes is EditState: the shapes and
// the crop. The selection and the current style live beside it, in the editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace editor {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

// Whole image pixels [left, right) x [top, bottom).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const PixelRect& o) const { return !(*this == o); }
};

// Continuous bounds.
struct Bounds {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

enum class ShapeKind : uint8_t {
    Arrow,       // points: tail, tip
    Line,        // points: the two ends
    Rectangle,   // points: two opposite corners
    Ellipse,     // points: two opposite corners of the box it fills
    Pen,         // points: the stroke, in order
    Highlighter, // likewise, translucent
    Text,        // points: top-left, bottom-right of the text's box as measured when it was committed
    StepNumber,  // points: the circle's centre
    Redact,      // points: two opposite corners; whole pixels, opaque
};

constexpr int kMinWidth = 1;
constexpr int kMaxWidth = 40;
constexpr int kMinTextSize = 8;
constexpr int kMaxTextSize = 200;
// Pixelation's blocks are never finer than this many image pixels: finer ones leave text readable.
constexpr int kMinBlockSize = 8;
constexpr int kMaxBlockSize = 256;

enum class RedactKind : uint8_t {
    Solid,    // an opaque box of the style's colour
    Pixelate, // blocks of the covered pixels' jittered means with noise (markup/Redaction.h)
};

struct Style {
    uint32_t color = 0xE02020; // 0xRRGGBB
    int width = 3;             // stroke width in image pixels, kMinWidth..kMaxWidth
    bool fill = false;         // rectangles and ellipses filled; a background box behind text
    int textSize = 24;         // text and step numbers: the font's cell height in image pixels
    bool doubleHead = false;   // arrows: a head at both ends
    RedactKind redact = RedactKind::Solid; // redactions: what covers the box
    int blockSize = 0; // pixelation: the block's side in image pixels; 0 for the box's own default
    bool operator==(const Style& o) const
    {
        return color == o.color && width == o.width && fill == o.fill && textSize == o.textSize &&
            doubleHead == o.doubleHead && redact == o.redact && blockSize == o.blockSize;
    }
    bool operator!=(const Style& o) const { return !(*this == o); }
};

using ShapeId = uint32_t;

struct Shape {
    ShapeId id = 0; // stable for the document's life, never reused; 0 is none
    ShapeKind kind = ShapeKind::Line;
    std::vector<Point> points;
    Style style;
    std::wstring text; // Text: lines separated by '\n'
    int number = 0;    // StepNumber: 1, 2, 3... in the order placed
    // Redact, pixelated: the seed of its randomness, drawn from the system's cryptographic source when
    // the redaction is made and kept with it, so that it looks the same each time it is drawn.
    uint64_t seed = 0;
    bool operator==(const Shape& o) const
    {
        return id == o.id && kind == o.kind && points == o.points && style == o.style && text == o.text &&
            number == o.number && seed == o.seed;
    }
    bool operator!=(const Shape& o) const { return !(*this == o); }
};

struct EditState {
    std::vector<Shape> shapes; // in z-order, bottom first
    bool cropped = false;
    PixelRect crop; // where `cropped`: the part of the image kept, inside it
    bool operator==(const EditState& o) const
    {
        return shapes == o.shapes && cropped == o.cropped && (!cropped || crop == o.crop);
    }
    bool operator!=(const EditState& o) const { return !(*this == o); }
};

// The shape with `id`, null where none.
const Shape* FindShape(const EditState& state, ShapeId id);
Shape* FindShape(EditState& state, ShapeId id);
int IndexOf(const EditState& state, ShapeId id); // -1 where none

// The width its stroke is drawn with: the style's, except the highlighter, which is a broad marker.
double StrokeWidth(const Shape& shape);
// The area a shape paints, its stroke and heads included (continuous, not rounded).
Bounds ShapeBounds(const Shape& shape);
// Moves every point by (dx, dy).
void Translate(Shape& shape, double dx, double dy);
// Gives the step numbers 1, 2, 3... in the order they were placed (by id); true where one changed.
bool RenumberSteps(EditState& state);
// The next step number a new step shape gets.
int NextStepNumber(const EditState& state);

// A point put where a stroke of `width` through it covers whole pixels: the centre of a pixel for odd
// widths, a corner between pixels for even ones.
Point SnapToStroke(Point p, int width);
// The whole-pixel box a redaction covers: its corners' box grown outward to whole pixels.
PixelRect RedactPixels(const Shape& shape);
// The image size after the crop.
PixelRect VisibleArea(const EditState& state, int imageWidth, int imageHeight);

// Arrowhead sizes for a stroke width: the head's length along the shaft and its half-width across it.
struct ArrowHeadSize {
    double length = 0;
    double halfWidth = 0;
    double notch = 0; // how far the back of the head is cut in toward the tip, along the shaft
};
ArrowHeadSize ArrowHeadFor(int width);
// The head of an arrow pointing from `tail` to `tip`: the tip, a wing, the notch on the shaft and the
// other wing, scaled down along with the head where the arrow is shorter than twice the head.
struct ArrowHead {
    Point points[4];
    Point shaftEnd; // where the shaft stops, inside the head
};
ArrowHead MakeArrowHead(Point tail, Point tip, int width);

// The step number's circle radius for a text size.
double StepRadius(int textSize);

} // namespace editor
