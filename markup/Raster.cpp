/*
 * Turns closed contours into per-pixel coverage and blends colours through it into a canvas. After
 * Begin sets the area, contour edges pass through AddLine, which cuts them at the area's sides, to
 * AccumulateLine, which stores per row how coverage changes from column to column. Fill and Take
 * run Sweep, which sums those changes from left to right and zeroes them. Because Begin reuses the
 * buffers, a shape with contours has to end in Fill or Take before the next one starts. FillPixels
 * and BlendMask write to the canvas without Coverage.
 */
#include "markup/Raster.h"

#include <algorithm>
#include <cmath>

namespace editor {

void Coverage::Begin(const PixelRect& where)
{
    area = where;
    if (area.IsEmpty()) area = PixelRect{};
    rowLength = area.Width() + 2;
    const size_t needed = static_cast<size_t>(rowLength) * static_cast<size_t>(std::max(0, area.Height()));
    if (cells.size() < needed) cells.assign(needed, 0.0f); // kept zero by each sweep
    const size_t rows = static_cast<size_t>(std::max(0, area.Height()));
    // A right end of 0 marks a row that no edge has written yet: AccumulateLine tests for it, and
    // Sweep puts it back.
    if (rowLeft.size() < rows) {
        rowLeft.assign(rows, 0);
        rowRight.assign(rows, 0);
    }
    touched = false;
}

// Moves the points to coordinates local to the area and joins the last one to the first, so
// callers do not repeat the starting point.
void Coverage::AddContour(const Point* points, size_t count)
{
    if (count < 2 || area.IsEmpty()) return;
    for (size_t i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % count];
        AddLine(a.x - area.left, a.y - area.top, b.x - area.left, b.y - area.top);
    }
}

void Coverage::AddOriented(std::vector<Point> points, bool hole)
{
    // The shoelace sum, twice the signed area: (0,0), (2,0), (2,2), (0,2) gives 8. Solid contours
    // are turned to the positive sense and holes to the negative one.
    double twiceArea = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if ((twiceArea < 0) != hole) std::reverse(points.begin(), points.end());
    AddContour(points);
}

void Coverage::AddLine(double x0, double y0, double x1, double y1)
{
    // Rows above and below the area take nothing; what lies left of it reaches its pixels as a
    // vertical edge at its left side (everything right of it is covered the same), and what lies right
    // of it as one past its right side, which touches none of its pixels.
    const double height = area.Height();
    if ((y0 <= 0 && y1 <= 0) || (y0 >= height && y1 >= height) || y0 == y1) return;
    // With a width of 10 this is 11, the last index of a 12-cell row. Sweep visits columns below
    // 10, so what is written there never shows.
    const double right = area.Width() + 1;
    const double cuts[2] = {0.0, right};
    double xs[4] = {x0, 0, 0, x1};
    double ys[4] = {y0, 0, 0, y1};
    int n = 1;
    // Split where the segment crosses either side, in order along it.
    double ts[2];
    int cutCount = 0;
    for (double cut : cuts) {
        // The comparisons are strict, so an end lying on a side makes no empty piece. From x = -5
        // to 16 with the sides at 0 and 11, the cuts fall at 5/21 and 16/21.
        if ((x0 < cut && x1 > cut) || (x0 > cut && x1 < cut)) ts[cutCount++] = (cut - x0) / (x1 - x0);
    }
    // A segment running leftwards meets the right side first, so its cuts were found in reverse.
    if (cutCount == 2 && ts[0] > ts[1]) std::swap(ts[0], ts[1]);
    for (int i = 0; i < cutCount; ++i) {
        xs[n] = x0 + (x1 - x0) * ts[i];
        ys[n] = y0 + (y1 - y0) * ts[i];
        // Exactly on the side, whatever the rounding.
        xs[n] = std::fabs(xs[n]) < std::fabs(xs[n] - right) ? 0.0 : right;
        ++n;
    }
    xs[n] = x1;
    ys[n] = y1;
    for (int i = 0; i < n; ++i) {
        // Clamping changes x alone: a piece left of the area keeps its y range, and with it all it
        // adds to the pixels on its right.
        AccumulateLine(std::clamp(xs[i], 0.0, right), ys[i], std::clamp(xs[i + 1], 0.0, right), ys[i + 1]);
    }
}

namespace {

// The integral of min(max(u, 0), 1) from 0 to u.
inline double Ramp(double u)
{
    if (u <= 0) return 0;
    if (u <= 1) return 0.5 * u * u;
    return u - 0.5;
}

} // namespace

// Expects x within [0, width + 1], as AddLine clamps it; y may run past the area, and the row
// range below cuts it. Edges going down count positive and edges going up negative, so the running
// sum is 1 or -1 between the two sides of a simple contour and 0 past them.
void Coverage::AccumulateLine(double x0, double y0, double x1, double y1)
{
    if (y0 == y1) return;
    float direction = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        direction = -1;
    }
    const int rows = area.Height();
    const double slope = (x1 - x0) / (y1 - y0);
    const int firstRow = std::max(0, static_cast<int>(std::floor(y0)));
    // An edge ending exactly on a row border, say y1 = 3.0, ends in row 2, since it has no height
    // in row 3.
    const int lastRow = std::min(rows - 1, static_cast<int>(std::ceil(y1)) - 1);
    const int lastColumn = rowLength - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        const double ya = std::max(y0, double(row));
        const double yb = std::min(y1, double(row + 1));
        if (yb <= ya) continue;
        const double xa = x0 + (ya - y0) * slope;
        const double xb = x0 + (yb - y0) * slope;
        const double d = (yb - ya) * direction;
        float* line = &cells[static_cast<size_t>(row) * static_cast<size_t>(rowLength)];
        const double left = std::min(xa, xb);
        const double right = std::max(xa, xb);
        const int first = std::min(lastColumn, static_cast<int>(std::floor(left)));
        int touchedEnd = first + 1;
        // An edge that ends on the column's right border belongs here too. For x from 3.25 to 4
        // the middle is 3.625, so with d = 1 column 3 gets 0.375 and column 4 the other 0.625.
        if (right - left < 1e-9 || static_cast<int>(std::floor(right)) == first || right <= first + 1) {
            // Within one column: the pixel gets the part right of the edge's middle, the rest goes on.
            const double within = std::clamp((left + right) / 2 - first, 0.0, 1.0);
            line[first] += static_cast<float>(d * (1 - within));
            if (first + 1 <= lastColumn) line[first + 1] += static_cast<float>(d * within);
        } else {
            // Pixel c gets d times the mean, along the edge, of how much of it lies right of the edge.
            const double width = right - left;
            double previous = 0;
            int c = first;
            for (; c <= lastColumn; ++c) {
                // For an edge from x = 0.5 to 2.5 the parts of columns 0 to 3 are 0.0625, 0.5,
                // 0.9375 and 1. Only the differences are stored, 0.0625, 0.4375, 0.4375 and
                // 0.0625, which add up to d once the edge is passed.
                const double part = c >= right ? 1.0 : (Ramp(c + 1 - left) - Ramp(c + 1 - right)) / width;
                line[c] += static_cast<float>(d * (part - previous));
                previous = part;
                if (part >= 1.0) break;
            }
            touchedEnd = std::min(c, lastColumn);
        }
        const int touchedLast = std::min(lastColumn, touchedEnd + 1);
        const bool rowNew = !touched || row < touchedTop || row >= touchedBottom || rowRight[static_cast<size_t>(row)] == 0;
        if (rowNew) {
            rowLeft[static_cast<size_t>(row)] = first;
            rowRight[static_cast<size_t>(row)] = touchedLast + 1;
        } else {
            rowLeft[static_cast<size_t>(row)] = std::min(rowLeft[static_cast<size_t>(row)], first);
            rowRight[static_cast<size_t>(row)] = std::max(rowRight[static_cast<size_t>(row)], touchedLast + 1);
        }
        if (!touched) {
            touched = true;
            touchedTop = row;
            touchedBottom = row + 1;
            touchedLeft = first;
            touchedRight = touchedLast + 1;
        } else {
            touchedTop = std::min(touchedTop, row);
            touchedBottom = std::max(touchedBottom, row + 1);
            touchedLeft = std::min(touchedLeft, first);
            touchedRight = std::max(touchedRight, touchedLast + 1);
        }
    }
}

// Skips pixels whose running sum is exactly zero, so a visitor has to supply its own value for
// those. Cells and row ranges are reset as they are read.
template <typename Visit> void Coverage::Sweep(Visit visit)
{
    if (!touched) return;
    const int width = area.Width();
    for (int row = touchedTop; row < touchedBottom; ++row) {
        float* line = &cells[static_cast<size_t>(row) * static_cast<size_t>(rowLength)];
        const int left = rowLeft[static_cast<size_t>(row)], right = rowRight[static_cast<size_t>(row)];
        rowLeft[static_cast<size_t>(row)] = 0;
        rowRight[static_cast<size_t>(row)] = 0;
        float sum = 0;
        for (int c = left; c < right; ++c) {
            sum += line[c];
            line[c] = 0;
            if (sum != 0 && c < width) visit(row, c, std::min(1.0f, std::fabs(sum)));
        }
        // Past the last edge the sum no longer changes; a closed contour leaves it at zero.
        if (sum > 0.5f / 255 || sum < -0.5f / 255) {
            // Rounding in the float sums stays below this threshold of half an 8-bit step and is
            // not smeared across the rest of the row.
            const float rest = std::min(1.0f, std::fabs(sum));
            for (int c = right; c < width; ++c) visit(row, c, rest);
        }
    }
    touched = false;
}

uint32_t BlendPixel(uint32_t destination, uint32_t color, unsigned alpha)
{
    if (alpha == 0) return destination;
    const uint32_t opaque = 0xFF000000u | (color & 0xFFFFFFu);
    if (alpha >= 255) return opaque;
    const unsigned keep = 255 - alpha;
    // Rounded division by 255 without dividing, for the range up to 255 * 255 that these sums can
    // reach: 32640 gives 128.
    const auto div255 = [](unsigned x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
    const unsigned b = div255((color & 0xFF) * alpha + (destination & 0xFF) * keep);
    const unsigned g = div255(((color >> 8) & 0xFF) * alpha + ((destination >> 8) & 0xFF) * keep);
    const unsigned r = div255(((color >> 16) & 0xFF) * alpha + ((destination >> 16) & 0xFF) * keep);
    // Over an opaque destination this is alpha + keep = 255, so opaque pixels stay opaque.
    const unsigned a = alpha + div255((destination >> 24) * keep);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void Coverage::Fill(const Canvas& canvas, Paint paint)
{
    const uint32_t color = paint.color & 0xFFFFFF;
    const unsigned alpha = paint.alpha;
    const int offsetX = area.left, offsetY = area.top;
    Sweep([&](int row, int column, float coverage) {
        const int x = column + offsetX, y = row + offsetY;
        // The area may reach outside the canvas, so each pixel is checked before it is addressed.
        if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
        const unsigned c = static_cast<unsigned>(coverage * 255.0f + 0.5f);
        if (c == 0) return;
        uint32_t& pixel = canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.stride) + static_cast<size_t>(x)];
        pixel = BlendPixel(pixel, color, (c * alpha + 127) / 255);
    });
}

std::vector<float> Coverage::Take()
{
    // Starts at zero because Sweep does not visit uncovered pixels.
    std::vector<float> result(static_cast<size_t>(std::max(0, area.Width())) * static_cast<size_t>(std::max(0, area.Height())), 0.0f);
    const int width = area.Width();
    Sweep([&](int row, int column, float coverage) {
        result[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] = coverage;
    });
    return result;
}

void FillPixels(const Canvas& canvas, const PixelRect& rect, uint32_t color)
{
    const int left = std::max(0, rect.left), top = std::max(0, rect.top);
    const int right = std::min(canvas.width, rect.right), bottom = std::min(canvas.height, rect.bottom);
    // The top byte of `color` is dropped: the pixels come out opaque whatever it holds.
    const uint32_t opaque = 0xFF000000u | (color & 0xFFFFFF);
    for (int y = top; y < bottom; ++y) {
        uint32_t* line = canvas.pixels + static_cast<size_t>(y) * static_cast<size_t>(canvas.stride);
        std::fill(line + left, line + right, opaque);
    }
}

void BlendMask(const Canvas& canvas, const PixelRect& clip, const Mask& mask, int x, int y, Paint paint)
{
    // Starting no earlier than (x, y) and ending no later than the mask does keeps row - y and
    // column - x inside it. A mask placed at x = -3 is read from its column 3.
    const int left = std::max({0, clip.left, x}), top = std::max({0, clip.top, y});
    const int right = std::min({canvas.width, clip.right, x + mask.width});
    const int bottom = std::min({canvas.height, clip.bottom, y + mask.height});
    for (int row = top; row < bottom; ++row) {
        const uint8_t* coverage = &mask.coverage[static_cast<size_t>(row - y) * static_cast<size_t>(mask.width)];
        uint32_t* line = canvas.pixels + static_cast<size_t>(row) * static_cast<size_t>(canvas.stride);
        for (int column = left; column < right; ++column) {
            const unsigned c = coverage[column - x];
            if (c != 0) line[column] = BlendPixel(line[column], paint.color, (c * paint.alpha + 127) / 255);
        }
    }
}

} // namespace editor
