// Draws shapes with the coverage rasterizer, through a placement of image coordinates onto the canvas
// (1:1 for the flattened output, the view's zoom and pan for the viewer). Text comes as coverage masks
// from a TextMasks, which the GDI side provides (editor/TextMasks.h); without one text is left out.
#pragma once

#include "markup/Raster.h"
#include "markup/Shapes.h"

#include <string>
#include <vector>

namespace editor {

// canvas = image * scale + offset, each axis.
struct Placement {
    double scaleX = 1;
    double scaleY = 1;
    double offsetX = 0;
    double offsetY = 0;
    Point Apply(Point p) const { return Point{p.x * scaleX + offsetX, p.y * scaleY + offsetY}; }
    double Scale() const { return (scaleX + scaleY) / 2; }
};

// Text as coverage: one mask per text at a cell height in canvas pixels.
class TextMasks {
public:
    virtual ~TextMasks() = default;
    // The lines of `text` (separated by '\n') at `height` pixels, left-aligned; `bold` for step numbers.
    virtual Mask Render(const std::wstring& text, int height, bool bold) = 0;
    // The size Render gives, without drawing.
    virtual void Measure(const std::wstring& text, int height, bool bold, int& width, int& lineHeight, int& lines) = 0;
};

// The text's box for a text shape at its size: its top-left stays, the bottom-right is measured.
Point MeasureTextBox(TextMasks& masks, const Shape& shape);
// The gap between a text's box and its letters, in image pixels.
double TextPadding(int textSize);
// The colour a text's background box has: white behind dark text, near black behind light text.
uint32_t TextBackground(uint32_t color);
// The colour of the number on a step's circle.
uint32_t StepNumberColor(uint32_t color);
// The highlighter's alpha.
constexpr uint8_t kHighlighterAlpha = 110;

// What redactions show: the image with every redaction burnt in (markup/Redaction.h BurnRedactions),
// in image pixels, top-down, `stride` pixels a row.
struct RedactedImage {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Draws `shape` onto `canvas` within `clip` (canvas pixels). A redaction shows its box of `redacted`
// through the placement, nearest pixel, opaque, so that it covers the shapes below it as it covers the
// image; without `redacted` (a button's picture) it is a box of its colour.
void DrawShape(const Canvas& canvas, const PixelRect& clip, const Shape& shape, const Placement& place,
    Coverage& coverage, TextMasks* text, const RedactedImage* redacted = nullptr);
// The canvas pixels `shape` may touch through `place` (not clipped).
PixelRect ShapePixels(const Shape& shape, const Placement& place);

// The flattened image: `pixels` (width x height, top-down, 32-bit) with every shape drawn in at the
// image's own size, cut to the crop. The alpha byte of every pixel is 255. Under each redaction not
// covered by a shape above it, it holds exactly what BurnRedactions draws into the whole image.
struct Flattened {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
Flattened Flatten(const uint32_t* pixels, int width, int height, int stride, const EditState& state, TextMasks* text);

} // namespace editor
