/*
 * Draws shapes onto a canvas through a placement, and flattens an image with its shapes into a new
 * one. DrawShape limits the work to the pixels a shape can reach, then builds contours for
 * Coverage, blends text masks, or copies redacted pixels. Flatten burns the redactions into a copy
 * of the image, cuts out the visible area and calls DrawShape for the shapes in z-order. One
 * Coverage is shared by successive shapes, so a case that adds contours has to fill them before it
 * returns. Geometry is stored in image coordinates and turned into canvas pixels by Placement.
 */
#include "markup/ShapeRender.h"

#include "markup/HitTest.h"
#include "markup/Redaction.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Enough corners that the polygon strays at most a twentieth of a pixel from the curve.
int CornersFor(double radius)
{
    // Such a tiny radius would push the acos argument below to zero or less, and past -1 there is
    // no result.
    if (radius <= 0.05) return 8;
    // A side of an n-gon strays radius * (1 - cos(pi / n)) from the circle; this solves for n. A
    // radius of 10 gives 32 corners. Past a radius of about 21,000 the cap of 1440 wins and the
    // stray exceeds the twentieth.
    const int n = static_cast<int>(std::ceil(kPi / std::acos(1.0 - 0.05 / radius)));
    return std::clamp(n, 12, 1440);
}

std::vector<Point> EllipsePolygon(Point centre, double rx, double ry)
{
    // The larger radius sets the count, so the flatter direction gets more corners than it needs.
    const int n = CornersFor(std::max(rx, ry));
    std::vector<Point> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        points[static_cast<size_t>(i)] = Point{centre.x + rx * std::cos(t), centre.y + ry * std::sin(t)};
    }
    return points;
}

std::vector<Point> BoxPolygon(double left, double top, double right, double bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// A segment `half` wide each side; `capA`/`capB` extend it that far past its ends (square caps).
void AddSegment(Coverage& coverage, Point a, Point b, double half, bool capA, bool capB)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    // Without a length there is no direction: a capped segment becomes an upright square and an
    // uncapped one nothing.
    if (length == 0) {
        if (capA || capB) coverage.AddOriented(BoxPolygon(a.x - half, a.y - half, a.x + half, a.y + half), false);
        return;
    }
    dx /= length;
    dy /= length;
    if (capA) a = Point{a.x - dx * half, a.y - dy * half};
    if (capB) b = Point{b.x + dx * half, b.y + dy * half};
    // The segment's normal, `half` long: for one running along x it is (0, half), and the quad
    // covers y - half to y + half.
    const double nx = -dy * half, ny = dx * half;
    coverage.AddOriented({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, false);
}

// A stroke through `points` with round joins and caps.
void AddRoundStroke(Coverage& coverage, const std::vector<Point>& points, double half)
{
    for (size_t i = 0; i < points.size(); ++i) {
        // A repeated point would add the same disc again. A stroke of a single point still draws
        // one disc, a dot.
        if (i > 0 && points[i] == points[i - 1]) continue;
        // Discs and segments share one orientation, so where they overlap their coverage unites
        // and stops at 1.
        coverage.AddOriented(EllipsePolygon(points[i], half, half), false);
        if (i > 0) AddSegment(coverage, points[i - 1], points[i], half, false, false);
    }
}

// Rectangles that do not meet give crossed edges, which callers catch with IsEmpty.
PixelRect Intersect(const PixelRect& a, const PixelRect& b)
{
    return PixelRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

std::vector<Point> Placed(const std::vector<Point>& points, const Placement& place)
{
    std::vector<Point> placed;
    placed.reserve(points.size());
    for (const Point& p : points) placed.push_back(place.Apply(p));
    return placed;
}

// Whole pixels of the image, unblended: no pixel at its border keeps part of what it covers. Each
// canvas pixel shows the image pixel under its centre, kept within the box.
void DrawRedaction(const Canvas& canvas, const PixelRect& bounds, const Shape& shape, const Placement& place,
    const RedactedImage* redacted)
{
    PixelRect pixels = RedactPixels(shape);
    if (redacted != nullptr && redacted->pixels != nullptr) pixels = Intersect(pixels, PixelRect{0, 0, redacted->width, redacted->height});
    if (pixels.IsEmpty()) return;
    const Point a = place.Apply(Point{double(pixels.left), double(pixels.top)});
    const Point c = place.Apply(Point{double(pixels.right), double(pixels.bottom)});
    // Rounded outwards, so a canvas pixel the box touches only in part is still replaced whole.
    const PixelRect target = Intersect(PixelRect{static_cast<int>(std::floor(std::min(a.x, c.x))), static_cast<int>(std::floor(std::min(a.y, c.y))),
        static_cast<int>(std::ceil(std::max(a.x, c.x))), static_cast<int>(std::ceil(std::max(a.y, c.y)))}, bounds);
    if (target.IsEmpty()) return;
    // With no burnt image to copy from, a pixelated redaction is drawn as a plain box of its
    // colour too.
    if (redacted == nullptr || redacted->pixels == nullptr) {
        FillPixels(canvas, target, shape.style.color);
        return;
    }
    const auto source = [](int at, double offset, double scale, int low, int high) {
        // Undoes the placement for the pixel's centre: at scale 2 and offset 10, canvas column 15
        // gives (15.5 - 10) / 2 = 2.75, image column 2. Because the target was rounded outwards, a
        // centre can fall just outside the box, and the clamp brings it back in.
        const int v = static_cast<int>(std::floor((at + 0.5 - offset) / scale));
        return std::clamp(v, low, high - 1);
    };
    std::vector<int> columns(static_cast<size_t>(target.Width()));
    for (int x = target.left; x < target.right; ++x)
        columns[static_cast<size_t>(x - target.left)] = source(x, place.offsetX, place.scaleX, pixels.left, pixels.right);
    // At the image's own scale each row is one run of the source's row.
    const bool straight = columns.back() - columns.front() == target.Width() - 1;
    for (int y = target.top; y < target.bottom; ++y) {
        const int row = source(y, place.offsetY, place.scaleY, pixels.top, pixels.bottom);
        const uint32_t* from = redacted->pixels + static_cast<size_t>(row) * static_cast<size_t>(redacted->stride);
        uint32_t* to = canvas.pixels + static_cast<size_t>(y) * static_cast<size_t>(canvas.stride) + target.left;
        if (straight) {
            const uint32_t* run = from + columns.front();
            for (int x = 0; x < target.Width(); ++x) to[x] = run[x] | 0xFF000000u;
        } else {
            for (int x = 0; x < target.Width(); ++x) to[x] = from[columns[static_cast<size_t>(x)]] | 0xFF000000u;
        }
    }
}

} // namespace

// In image pixels: 4 for a text size of 24, and 2 for sizes of 12 and below. DrawShape and
// MeasureTextBox both use it, so the letters fit the box measured for them.
double TextPadding(int textSize) { return std::max(2.0, std::round(textSize / 6.0)); }

// Picks dark or white to contrast with `color` by weighted brightness, 0 to 255. Yellow, 0xFFFF00,
// comes to 225 and gets the dark one; red, 0xFF0000, comes to 76 and gets white.
uint32_t TextBackground(uint32_t color)
{
    const unsigned r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000 > 160 ? 0x202020u : 0xFFFFFFu;
}

// The digits stand on a disc of `color`, so they need the same contrast as a text's background.
uint32_t StepNumberColor(uint32_t color) { return TextBackground(color); }

// The canvas pixels a shape may touch. DrawShape clips to this box, so an estimate that is too
// small would cut the shape off.
PixelRect ShapePixels(const Shape& shape, const Placement& place)
{
    Bounds b = ShapeBounds(shape);
    if (shape.kind == ShapeKind::Text) {
        // Letters measured at one size may reach a little past the box at another.
        const double grow = shape.style.textSize * 0.5;
        b = Bounds{b.left - grow, b.top - grow, b.right + grow, b.bottom + grow};
    }
    const Point a = place.Apply(Point{b.left, b.top});
    const Point c = place.Apply(Point{b.right, b.bottom});
    // Lower edges are held at -1e8 and upper ones at 1e8 before the conversion to int, then moved
    // one pixel outwards: 3.2 becomes 2, and 7.5 becomes 9.
    const auto lo = [](double v) { return static_cast<int>(std::max(-1e8, std::floor(v))) - 1; };
    const auto hi = [](double v) { return static_cast<int>(std::min(1e8, std::ceil(v))) + 1; };
    return PixelRect{lo(std::min(a.x, c.x)), lo(std::min(a.y, c.y)), hi(std::max(a.x, c.x)), hi(std::max(a.y, c.y))};
}

// Cases that break out of the switch share the opaque Fill at the end; those that return have done
// their own drawing. The early returns for too few points come before any contour is added, so
// they leave the shared coverage zero.
void DrawShape(const Canvas& canvas, const PixelRect& clip, const Shape& shape, const Placement& place,
    Coverage& coverage, TextMasks* text, const RedactedImage* redacted)
{
    // A canvas without pixels gives an empty box and ends at the check below.
    const PixelRect bounds = canvas.pixels == nullptr
        ? PixelRect{}
        : Intersect(Intersect(ShapePixels(shape, place), clip), PixelRect{0, 0, canvas.width, canvas.height});
    // Text and step numbers read points[0] without a check of their own, so an empty list has to
    // stop here.
    if (bounds.IsEmpty() || shape.points.empty()) return;
    const double scale = place.Scale();
    const double half = StrokeWidth(shape) * scale / 2;
    const Paint paint{shape.style.color, 255};
    const std::vector<Point> points = Placed(shape.points, place);
    coverage.Begin(bounds);
    switch (shape.kind) {
    case ShapeKind::Arrow: {
        if (points.size() < 2) return;
        const Point tail = points[0], tip = points[1];
        const int width = shape.style.width;
        // The head is made at the image's scale and placed like the points.
        const ArrowHead head = MakeArrowHead(shape.points[0], shape.points[1], width);
        std::vector<Point> headPoints(head.points, head.points + 4);
        coverage.AddOriented(Placed(headPoints, place), false);
        // The tail has a square cap unless a second head takes its place; the shaft then starts at
        // that head's shaftEnd.
        Point from = tail;
        bool tailCap = true;
        if (shape.style.doubleHead) {
            const ArrowHead back = MakeArrowHead(shape.points[1], shape.points[0], width);
            std::vector<Point> backPoints(back.points, back.points + 4);
            coverage.AddOriented(Placed(backPoints, place), false);
            from = place.Apply(back.shaftEnd);
            tailCap = false;
        }
        // Uncapped at the head, since a cap would push the shaft half its width past shaftEnd.
        // Head and shaft are both solid, so they unite without a seam of double paint.
        AddSegment(coverage, from, place.Apply(head.shaftEnd), half, tailCap, false);
        (void)tip;
        break;
    }
    case ShapeKind::Line:
        if (points.size() < 2) return;
        AddSegment(coverage, points[0], points[1], half, true, true);
        break;
    case ShapeKind::Rectangle: {
        if (points.size() < 2) return;
        const Bounds b = BoxOf(points[0], points[1]);
        // The stroke is centred on the edge: with half = 2, a box from 10 to 30 is drawn from 8 to
        // 32 with a hole from 12 to 28.
        coverage.AddOriented(BoxPolygon(b.left - half, b.top - half, b.right + half, b.bottom + half), false);
        // A box no wider than the stroke gets no hole. Its inner corners would cross over, and
        // AddOriented would cut the crossed box out all the same.
        if (!shape.style.fill && b.right - b.left > 2 * half && b.bottom - b.top > 2 * half) {
            coverage.AddOriented(BoxPolygon(b.left + half, b.top + half, b.right - half, b.bottom - half), true);
        }
        break;
    }
    case ShapeKind::Ellipse: {
        if (points.size() < 2) return;
        const Bounds b = BoxOf(points[0], points[1]);
        const Point centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        const double rx = (b.right - b.left) / 2, ry = (b.bottom - b.top) / 2;
        coverage.AddOriented(EllipsePolygon(centre, rx + half, ry + half), false);
        // For the same reason as with rectangles: two negative radii would still trace an ellipse
        // and cut it out.
        if (!shape.style.fill && rx > half && ry > half) {
            coverage.AddOriented(EllipsePolygon(centre, rx - half, ry - half), true);
        }
        break;
    }
    case ShapeKind::Pen: AddRoundStroke(coverage, points, half); break;
    case ShapeKind::Highlighter:
        AddRoundStroke(coverage, points, half);
        // Filled once for the whole stroke, so the translucent colour does not darken where the
        // stroke crosses itself. Falling through to the last Fill would paint it opaque.
        coverage.Fill(canvas, Paint{shape.style.color, kHighlighterAlpha});
        return;
    case ShapeKind::Text: {
        if (shape.style.fill && points.size() >= 2) {
            const Bounds b = BoxOf(points[0], points[1]);
            coverage.AddOriented(BoxPolygon(b.left, b.top, b.right, b.bottom), false);
            // Painted before the letters so that they lie on top; this also clears the coverage,
            // as the case returns without the shared Fill.
            coverage.Fill(canvas, Paint{TextBackground(shape.style.color), 255});
        }
        if (text == nullptr || shape.text.empty()) return;
        // Letters are rendered at their size on the canvas, not scaled afterwards: size 24 at
        // scale 0.5 asks for 12, and never less than 1.
        const int height = std::max(1, static_cast<int>(std::lround(shape.style.textSize * scale)));
        const Mask mask = text->Render(shape.text, height, false);
        const double pad = TextPadding(shape.style.textSize) * scale;
        // Taking off originX puts the start of the text, not the mask's left edge, at the padding.
        BlendMask(canvas, bounds, mask, static_cast<int>(std::lround(points[0].x + pad)) - mask.originX,
            static_cast<int>(std::lround(points[0].y + pad)), paint);
        return;
    }
    case ShapeKind::StepNumber: {
        const double r = StepRadius(shape.style.textSize) * scale;
        coverage.AddOriented(EllipsePolygon(points[0], r, r), false);
        coverage.Fill(canvas, paint);
        if (text == nullptr) return;
        // The digits follow the disc: a radius of 20 on the canvas gives a height of 26. The mask
        // is then centred on the point.
        const int height = std::max(1, static_cast<int>(std::lround(r * 1.3)));
        const Mask mask = text->Render(std::to_wstring(shape.number), height, true);
        BlendMask(canvas, bounds, mask, static_cast<int>(std::lround(points[0].x - mask.width / 2.0)),
            static_cast<int>(std::lround(points[0].y - mask.height / 2.0)), Paint{StepNumberColor(shape.style.color), 255});
        return;
    }
    case ShapeKind::Redact: DrawRedaction(canvas, bounds, shape, place, redacted); return;
    }
    coverage.Fill(canvas, paint);
}

// Returns the corner opposite points[0], not a size. From (10, 10) with text size 24, a width of
// 100 and two lines of 30, it is (118, 78).
Point MeasureTextBox(TextMasks& masks, const Shape& shape)
{
    int width = 0, lineHeight = 0, lines = 0;
    // Empty text is measured as a space, so its box still has a line's height.
    masks.Measure(shape.text.empty() ? std::wstring(L" ") : shape.text, shape.style.textSize, false, width, lineHeight, lines);
    const double pad = TextPadding(shape.style.textSize);
    const Point origin = shape.points.empty() ? Point{} : shape.points[0];
    return Point{origin.x + std::max(width, lineHeight / 2) + 2 * pad, origin.y + lineHeight * lines + 2 * pad};
}

Flattened Flatten(const uint32_t* pixels, int width, int height, int stride, const EditState& state, TextMasks* text)
{
    Flattened out;
    const PixelRect visible = VisibleArea(state, width, height);
    out.width = visible.Width();
    out.height = visible.Height();
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    // The redactions are burnt into the whole image first, each reading what those below it left (the
    // crop changes none of them); the output starts from that image, and each redaction, drawn in its
    // place in the z-order, shows it again over the shapes below.
    std::vector<uint32_t> burnt;
    // Refers to the caller's pixels until a burnt copy replaces it, so the copying below works the
    // same either way.
    RedactedImage redacted{pixels, width, height, stride};
    const bool anyRedaction = std::any_of(state.shapes.begin(), state.shapes.end(),
        [](const Shape& shape) { return shape.kind == ShapeKind::Redact; });
    if (anyRedaction) {
        // Packed without row padding, hence the stride of `width` below. The caller's pixels are
        // never written.
        burnt.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            std::copy(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) + width,
                burnt.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(width)));
        BurnRedactions(burnt.data(), width, height, width, state);
        redacted = RedactedImage{burnt.data(), width, height, width};
    }
    for (int y = 0; y < out.height; ++y) {
        const uint32_t* from = redacted.pixels + static_cast<size_t>(y + visible.top) * static_cast<size_t>(redacted.stride) + visible.left;
        uint32_t* to = &out.pixels[static_cast<size_t>(y) * static_cast<size_t>(out.width)];
        for (int x = 0; x < out.width; ++x) to[x] = from[x] | 0xFF000000u;
    }
    // Drawn straight into the cut image: the image pixel (x, y) is the canvas pixel (x - left, y - top).
    const Canvas canvas{out.pixels.data(), out.width, out.height, out.width};
    // Scale 1 with the crop's corner moved to the origin: with visible.left = 100, image x 130
    // lands on canvas x 30.
    const Placement place{1, 1, -double(visible.left), -double(visible.top)};
    const PixelRect clip{0, 0, out.width, out.height};
    Coverage coverage;
    // Shapes above a redaction are drawn after it and stay visible; those below are covered by the
    // burnt pixels.
    for (const Shape& shape : state.shapes) DrawShape(canvas, clip, shape, place, coverage, text, &redacted);
    return out;
}

} // namespace editor
