// Kestrava's own antialiased rasterizer. Contours are accumulated as signed areas per pixel (each edge
// adds, to every pixel of its rows, exactly the part of the pixel's area that lies to its right), so a
// pixel's coverage is the exact area of the shape inside it; coverage fills blend a colour into 32-bit
// premultiplied pixels, source over. The same code draws the view and the flattened output, so the
// bytes are the same on every system.
#pragma once

#include "markup/Shapes.h"

#include <cstdint>
#include <vector>

namespace editor {

// A top-down rectangle of 32-bit pixels (B, G, R, A in memory); `stride` in pixels.
struct Canvas {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// An 8-bit coverage mask, row by row.
struct Mask {
    int width = 0;
    int height = 0;
    int originX = 0; // where the text starts within the mask, right of room for overhangs
    std::vector<uint8_t> coverage;
};

// The colour and alpha a shape is drawn with: 0xRRGGBB, 0..255.
struct Paint {
    uint32_t color = 0;
    uint8_t alpha = 255;
};

class Coverage {
public:
    // Starts a new shape whose pixels lie within `area` (pixels outside it are never touched).
    void Begin(const PixelRect& area);
    // A closed contour. Coverage is the absolute sum of the windings, at most 1: contours added with
    // the same orientation unite, one added the other way round cuts a hole.
    void AddContour(const Point* points, size_t count);
    void AddContour(const std::vector<Point>& points) { AddContour(points.data(), points.size()); }
    // The contour turned so that it adds (solid) or cuts (a hole), whichever way it was given.
    void AddOriented(std::vector<Point> points, bool hole);
    // Blends `paint` through the coverage into `canvas` and clears the coverage for the next shape.
    void Fill(const Canvas& canvas, Paint paint);
    // The coverage of each pixel of the area, 0..1, for tests; clears it like Fill.
    std::vector<float> Take();

private:
    void AddLine(double x0, double y0, double x1, double y1);
    void AccumulateLine(double x0, double y0, double x1, double y1);
    template <typename Visit> void Sweep(Visit visit);

    PixelRect area;
    int rowLength = 0;           // area width + 2: an edge's last effect may fall past the right side
    std::vector<float> cells;    // the area's differences, row by row; all zero between shapes
    // The columns each row's edges wrote, [rowLeft, rowRight): past the last of them a closed
    // contour's sum is zero again, so the sweep stops there.
    std::vector<int> rowLeft, rowRight;
    int touchedTop = 0, touchedBottom = 0, touchedLeft = 0, touchedRight = 0; // local, within the area
    bool touched = false;
};

// Source over of one colour at 0..255 of coverage-times-alpha, exact to the rounding of /255.
uint32_t BlendPixel(uint32_t destination, uint32_t color, unsigned alpha);
// Fills whole pixels, no antialiasing: every pixel of `rect` within the canvas becomes the colour, opaque.
void FillPixels(const Canvas& canvas, const PixelRect& rect, uint32_t color);
// Blends `paint` through `mask` placed with its top-left at (x, y), within `clip`.
void BlendMask(const Canvas& canvas, const PixelRect& clip, const Mask& mask, int x, int y, Paint paint);

} // namespace editor
