// The editor's layer: what it shows over the picture is where the shapes are in the image, at every
// zoom and pan, and at 100 percent the same as the flattened output (within the rounding of drawing
// through a transparent overlay: one rounding more per shape that overlaps a translucent pixel).
#include "editor/EditorView.h"
#include "editor/GdiTextMasks.h"
#include "viewer/ViewerGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace editor;

// One view to plan: the client area and the bitmap in pixels, the zoom in percent, and the scroll
// position.
struct PlanCase {
    SIZE client, bitmap;
    int zoom;
    POINT scroll;
};

TEST(EditorLayer, PlacesImagePointsWhereTheViewShowsThem)
{
    // Zooms at, above and below 100. The second bitmap, 750 x 500 once zoomed, fits in its client
    // area, while the other three overflow it and so have something to scroll.
    const PlanCase cases[] = {
        {{800, 600}, {1000, 700}, 100, {37, 11}}, {{800, 600}, {300, 200}, 250, {0, 0}},
        {{1912, 768}, {3840, 2160}, 50, {100, 40}}, {{777, 555}, {1000, 700}, 115, {123, 7}}};
    for (const PlanCase& c : cases) {
        const viewer::ViewTransform view(viewer::PlanRender(c.client, c.bitmap, c.zoom, c.scroll));
        const Placement place = EditorView::PlacementOf(view);
        // The last point lies inside even the smallest bitmap, 300 x 200, so the same points serve
        // every case.
        for (viewer::ImagePoint p : {viewer::ImagePoint{0, 0}, viewer::ImagePoint{12.5, 40.25}, viewer::ImagePoint{299, 199}}) {
            const viewer::ImagePoint expected = view.ToClient(p);
            const Point got = place.Apply(Point{p.x, p.y});
            // The tolerance leaves room for floating-point error only: a placement rounded to
            // whole pixels would fail on the fractional point.
            EXPECT_NEAR(expected.x, got.x, 1e-6) << c.zoom;
            EXPECT_NEAR(expected.y, got.y, 1e-6) << c.zoom;
        }
    }
}

TEST(EditorLayer, ShowsAtOneHundredPercentWhatTheOutputHolds)
{
    const int width = 160, height = 120;
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
    // The largest sum, 159 * 1500 + 119 * 70001 = 8568619, stays below 0x1000000, so the colour
    // never spills into the opaque alpha byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture[static_cast<size_t>(y) * width + x] = 0xFF000000u | (x * 1500 + y * 70001);
    GdiTextMasks text;
    EditSession session(&text);
    session.SetImageSize(width, height);
    const auto drag = [&](Tool tool, Point a, Point b) {
        session.SetTool(tool);
        session.Press(a, 1, false, false);
        session.Move(b, false);
        session.Release(b, false);
    };
    drag(Tool::Arrow, {10.5, 10.5}, {120.5, 70.5});
    drag(Tool::Ellipse, {30, 40}, {90, 110});
    drag(Tool::Highlighter, {5, 100}, {150, 95});
    drag(Tool::Redact, {100, 20}, {140, 50});
    // Selection handles belong to the layer and not to the output, so nothing may be selected when
    // the two are compared.
    session.Select(0);

    EditorView layer(session, text);
    // Client and bitmap have the same size and nothing is scrolled, so one index names the same
    // pixel in both buffers.
    const viewer::ViewTransform view(viewer::PlanRender(SIZE{width, height}, SIZE{width, height}, 100, POINT{0, 0}));
    // The layer draws over what the canvas already holds, so it starts from a copy of the picture.
    std::vector<uint32_t> shown = picture;
    viewer::LayerCanvas canvas;
    canvas.pixels = viewer::PixelView{shown.data(), width, height, width};
    canvas.clip = RECT{0, 0, width, height};
    layer.Draw(canvas, view);
    const Flattened output = Flatten(picture.data(), width, height, width, session.State(), &text);
    int changed = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Three colour channels; the alpha byte is left out.
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = (shown[i] >> shift) & 0xFF, b = (output.pixels[i] >> shift) & 0xFF;
            ASSERT_LE(std::abs(a - b), 3) << "pixel " << i % width << "," << i / width;
        }
        changed += (shown[i] & 0xFFFFFF) != (picture[i] & 0xFFFFFF) ? 1 : 0;
    }
    EXPECT_GT(changed, 2000); // the shapes are there at all
    // Drawn in parts, as the viewer's bands ask, it gives the same pixels.
    std::vector<uint32_t> banded = picture;
    // A fresh copy is needed: over the first result the translucent highlighter would be blended
    // twice.
    canvas.pixels.pixels = banded.data();
    // Bands start at rows 0, 37, 74 and 111, the last cut to 9 rows. Only the clip moves; the
    // pixel pointer stays at the top of the whole buffer.
    for (int top = 0; top < height; top += 37) {
        canvas.clip = RECT{0, top, width, std::min(height, top + 37)};
        layer.Draw(canvas, view);
    }
    EXPECT_EQ(shown, banded);
}

TEST(EditorLayer, ShowsRedactionsAsTheOutputHoldsThemZoomedToTheNearestPixel)
{
    const int width = 200, height = 150;
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
    // The products wrap, giving neighbouring pixels unrelated values, so a lookup one pixel off
    // shows up as a mismatch.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture[static_cast<size_t>(y) * width + x] = (x * 2654435761u) ^ (y * 40503u);
    GdiTextMasks text;
    EditSession session(&text);
    session.SetImageSize(width, height);
    session.SetTool(Tool::Rectangle);
    // The filled box lies partly under the first redaction, and the two redactions overlap in x
    // 100 to 110, so the order of burning in matters.
    session.SetFill(true);
    session.Press({30, 30}, 1, false, false);
    session.Release({90, 80}, false);
    session.SetTool(Tool::Redact);
    session.SetRedactKind(RedactKind::Pixelate);
    for (const Point& from : {Point{40, 40}, Point{100, 60}}) {
        session.Press(from, 1, false, false);
        session.Release(Point{from.x + 70, from.y + 45}, false);
    }
    session.Select(0);
    EditorView layer(session, text);
    // Pixelation takes its colours from the picture, so the layer needs the image itself as well
    // as the shapes.
    layer.SetImage(picture.data(), width, height, width);

    const SIZE client{420, 300};
    // The output is flattened anew from the session's current state on each call, so the check
    // also holds after an edit.
    const auto check = [&](int zoom, POINT scroll, const char* what) {
        SCOPED_TRACE(what);
        const Flattened output = Flatten(picture.data(), width, height, width, session.State(), &text);
        const viewer::ViewTransform view(viewer::PlanRender(client, SIZE{width, height}, zoom, scroll));
        // Starts black instead of with the picture: pixels inside a redaction can match only if
        // the layer paints them itself.
        std::vector<uint32_t> shown(static_cast<size_t>(client.cx) * client.cy, 0xFF000000u);
        viewer::LayerCanvas canvas;
        canvas.pixels = viewer::PixelView{shown.data(), int(client.cx), int(client.cy), int(client.cx)};
        canvas.clip = RECT{0, 0, client.cx, client.cy};
        layer.Draw(canvas, view);
        const Placement place = EditorView::PlacementOf(view);
        int compared = 0;
        for (const Shape& shape : session.State().shapes) {
            // Other shapes are antialiased at the zoomed size, so only redactions can be expected
            // to match pixel for pixel.
            if (shape.kind != ShapeKind::Redact) continue;
            const PixelRect box = RedactPixels(shape);
            for (int cy = 0; cy < client.cy; ++cy) {
                for (int cx = 0; cx < client.cx; ++cx) {
                    // The client pixel's centre picks the image pixel. With no offset at 250
                    // percent, client pixel 1 gives 1.5 / 2.5 = 0.6, image pixel 0, and client
                    // pixel 2 gives 1.0, image pixel 1. Floor keeps positions left of the picture
                    // negative, where a plain cast would pull them to 0.
                    const int ix = static_cast<int>(std::floor((cx + 0.5 - place.offsetX) / place.scaleX));
                    const int iy = static_cast<int>(std::floor((cy + 0.5 - place.offsetY) / place.scaleY));
                    if (ix < box.left || ix >= box.right || iy < box.top || iy >= box.bottom) continue;
                    ASSERT_EQ(shown[static_cast<size_t>(cy) * client.cx + cx], output.pixels[static_cast<size_t>(iy) * width + ix])
                        << cx << "," << cy << " shows " << ix << "," << iy;
                    ++compared;
                }
            }
        }
        // Guards against a mapping that skips everything. Even at 50 percent each 70 x 45 box
        // still covers about 35 x 22 client pixels.
        EXPECT_GT(compared, 1000);
    };
    check(100, POINT{0, 0}, "at 100 percent");
    check(250, POINT{37, 21}, "zoomed in and panned");
    check(50, POINT{0, 0}, "zoomed out");
    // A redaction moved: the layer shows it burnt in at its new place, and the old place as it was.
    session.Select(2);
    // Shape 2 is the first redaction. Its box goes from x 40..110 to 15..85 and no longer reaches
    // the second one, whose blocks must then be averaged again without it.
    session.Nudge(-25, 12);
    session.Select(0); // no handles over it
    layer.Refresh();
    check(250, POINT{37, 21}, "after a move");
}

} // namespace
