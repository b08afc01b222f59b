/*
 * Checks the viewer's size, pan and zoom arithmetic on plain numbers, without a window or a
 * bitmap. Tables of worked cases fix exact results for scaled sizes, render plans and fit zooms,
 * while loops over many inputs check rules such as the pan range and the point kept under an
 * anchor. Pan positions count zoomed pixels, source origins and sizes count bitmap pixels, and
 * ImageAt converts the first into the second so that renderings at different zooms can be
 * compared. The tests share no state, so their order does not matter.
 */
#include "viewer/ViewerGeometry.h"

#include "tests/SharedSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using test::Same;

TEST(ViewerGeometry, ScaledSizesTruncateInSinglePrecision)
{
    // At 5 percent 333 x 7 gives 16.65 x 0.35, which becomes 16 x 0: the fraction is cut, not
    // rounded, and a thin side may vanish.
    const struct {
        SIZE bitmap;
        int zoom;
        SIZE expected;
    } cases[] = {
        {{101, 101}, 95, {95, 95}},    // 95.95 -> 95
        {{100, 20}, 95, {95, 19}},     // 100 x 0.95f rounds to 95.0 in single precision, not 94.99...
        {{640, 480}, 100, {640, 480}},
        {{333, 7}, 5, {16, 0}},
        {{1920, 1080}, 105, {2015, 1134}}, // 1920 x 1.05f is just under 2016
        {{1, 1}, 250, {2, 2}},
        {{0, 0}, 150, {0, 0}},
    };
    for (const auto& c : cases) {
        const SIZE scaled = viewer::ScaledSize(c.bitmap, c.zoom);
        EXPECT_EQ(c.expected.cx, scaled.cx) << c.bitmap.cx << " at " << c.zoom;
        EXPECT_EQ(c.expected.cy, scaled.cy) << c.bitmap.cy << " at " << c.zoom;
    }
}

TEST(ViewerGeometry, PlansCentredFilledAndPannedRenderings)
{
    // Along each axis the image is either centred with scroll 0, or panned with the scroll held
    // between 0 and scaled size minus client size. In the 200 percent case the bitmap becomes 1000
    // x 800: scroll (101, 51) stays, the source origin halves and truncates to (50, 25), and the
    // 200 x 100 client needs only 100 x 50 bitmap pixels.
    const struct {
        const char* name;
        SIZE client, bitmap;
        int zoom;
        POINT scroll;
        RECT destination;
        POINT sourceOrigin, scrollAfter;
        SIZE sourceSize;
    } cases[] = {
        // Halves taken separately: 101 / 2 - 50 / 2 = 50 - 25.
        {"centred both ways", {101, 61}, {50, 20}, 100, {7, 9}, {25, 20, 75, 40}, {0, 0}, {0, 0}, {50, 20}},
        {"wider than the client", {200, 100}, {500, 40}, 100, {120, 5}, {0, 30, 200, 70}, {120, 0}, {120, 0},
            {200, 40}},
        {"higher than the client", {200, 100}, {50, 300}, 100, {3, 150}, {75, 0, 125, 100}, {0, 150}, {0, 150},
            {50, 100}},
        {"clamped at the far corner", {200, 100}, {500, 400}, 100, {900, 900}, {0, 0, 200, 100}, {300, 300},
            {300, 300}, {200, 100}},
        {"clamped at the origin", {200, 100}, {500, 400}, 100, {-40, -1}, {0, 0, 200, 100}, {0, 0}, {0, 0},
            {200, 100}},
        {"exactly as wide: neither centred nor panned", {200, 100}, {200, 300}, 100, {10, 20}, {0, 0, 200, 100},
            {0, 20}, {0, 20}, {200, 100}},
        {"zoomed: source in bitmap pixels", {200, 100}, {500, 400}, 200, {101, 51}, {0, 0, 200, 100}, {50, 25},
            {101, 51}, {100, 50}},
        {"zoomed out below the client", {200, 100}, {500, 400}, 10, {30, 30}, {75, 30, 125, 70}, {0, 0}, {0, 0},
            {500, 400}},
    };
    for (const auto& c : cases) {
        const viewer::RenderPlan plan = viewer::PlanRender(c.client, c.bitmap, c.zoom, c.scroll);
        EXPECT_TRUE(Same(c.destination, plan.destination)) << c.name;
        EXPECT_EQ(c.sourceOrigin.x, plan.sourceOrigin.x) << c.name;
        EXPECT_EQ(c.sourceOrigin.y, plan.sourceOrigin.y) << c.name;
        EXPECT_EQ(c.sourceSize.cx, plan.sourceSize.cx) << c.name;
        EXPECT_EQ(c.sourceSize.cy, plan.sourceSize.cy) << c.name;
        EXPECT_EQ(c.scrollAfter.x, plan.scrollPos.x) << c.name;
        EXPECT_EQ(c.scrollAfter.y, plan.scrollPos.y) << c.name;
    }
}

TEST(ViewerGeometry, PanPositionStaysInRangeWhateverTheInput)
{
    // The largest pan is 700 - 300 = 400 across and 450 - 200 = 250 down.
    const SIZE scaled{700, 450};
    const SIZE client{300, 200};
    for (int x = -1000; x <= 1000; x += 37) {
        for (int y = -1000; y <= 1000; y += 41) {
            const POINT p = viewer::ClampScrollPos(POINT{x, y}, scaled, client);
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, scaled.cx - client.cx);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.y, scaled.cy - client.cy);
            // A position already in range must come back unchanged; without this check a clamp
            // that returned 0 for everything would pass.
            if (x >= 0 && x <= 400) {
                EXPECT_EQ(x, p.x);
            }
        }
    }
}

TEST(ViewerGeometry, FitVersusPannable)
{
    // One side longer than the client is enough to pan, and an equal side is not longer. With the
    // first argument false even 900 x 900 does not pan.
    const SIZE client{300, 200};
    EXPECT_FALSE(viewer::IsPannable(true, SIZE{300, 200}, client));
    EXPECT_FALSE(viewer::IsPannable(true, SIZE{10, 10}, client));
    EXPECT_TRUE(viewer::IsPannable(true, SIZE{301, 10}, client));
    EXPECT_TRUE(viewer::IsPannable(true, SIZE{10, 201}, client));
    EXPECT_FALSE(viewer::IsPannable(false, SIZE{900, 900}, client));
}

TEST(ViewerGeometry, ZoomStepsByFiveDownToFive)
{
    int zoom = 100;
    std::vector<int> down;
    // Entry i holds 100 - 5 x (i + 1), so entry 17 is 10 and entry 18 is 5; the last six steps
    // already start from 5.
    for (int i = 0; i < 25; ++i) down.push_back(zoom = viewer::ZoomedOut(zoom));
    EXPECT_EQ(95, down.front());
    EXPECT_EQ(10, down[17]);
    EXPECT_EQ(5, down[18]);
    EXPECT_EQ(5, down.back()); // further requests change nothing

    zoom = 100;
    for (int i = 0; i < 1000; ++i) zoom = viewer::ZoomedIn(zoom);
    EXPECT_EQ(5100, zoom); // no upper bound
}

// The image coordinate shown under `p` by a rendering, in bitmap pixels (continuous).
double ImageAt(SIZE client, SIZE bitmap, int zoom, POINT scroll, POINT p, bool vertical)
{
    // The plan holds the pan after clamping, so the result matches what is drawn even for a scroll
    // out of range. The distance from the destination's edge plus the pan is the position in the
    // zoomed image; dividing by the factor, without rounding, leads back to the bitmap.
    const viewer::RenderPlan plan = viewer::PlanRender(client, bitmap, zoom, scroll);
    const double s = viewer::ZoomFactor(zoom);
    return vertical ? (p.y - plan.destination.top + plan.scrollPos.y) / s
                    : (p.x - plan.destination.left + plan.scrollPos.x) / s;
}

TEST(ViewerGeometry, ZoomingKeepsThePointUnderTheAnchorWhereTheEdgesAllowIt)
{
    // The mix covers centred and panned axes, also both in one image: 5000 x 90 at 40 percent is
    // 2000 x 36, which pans across the 1912 x 768 client but is centred down it.
    const SIZE clients[] = {{1912, 768}, {632, 168}, {801, 599}};
    const SIZE bitmaps[] = {{1920, 1080}, {3840, 2160}, {300, 200}, {5000, 90}};
    const POINT scrolls[] = {{0, 0}, {517, 233}, {100000, 100000}};
    int kept = 0;
    for (SIZE client : clients)
        for (SIZE bitmap : bitmaps)
            for (POINT scroll : scrolls)
                for (int zoom = 5; zoom <= 400; zoom += 35)
                    for (int to : {viewer::ZoomedIn(zoom), viewer::ZoomedOut(zoom)})
                        for (POINT anchor : {POINT{0, 0}, POINT{client.cx / 3, client.cy - 1}, POINT{client.cx - 1, 7}}) {
                            // A pan of 100000 exceeds every image here even at the highest zoom,
                            // so it is first brought to a position that a rendering can really
                            // have.
                            const POINT from = viewer::PlanRender(client, bitmap, zoom, scroll).scrollPos;
                            const POINT next = viewer::ScrollPosKeepingPoint(client, bitmap, zoom, from, to, anchor);
                            const viewer::RenderPlan plan = viewer::PlanRender(client, bitmap, to, next);
                            const double sTo = viewer::ZoomFactor(to);
                            for (bool vertical : {false, true}) {
                                // Where an edge pulled the pan back, or the image is centred, the
                                // point cannot stay; elsewhere it stays within half a pixel.
                                const LONG wanted = vertical ? next.y : next.x;
                                const LONG got = vertical ? plan.scrollPos.y : plan.scrollPos.x;
                                const LONG scaled = vertical ? plan.scaled.cy : plan.scaled.cx;
                                const LONG side = vertical ? client.cy : client.cx;
                                const LONG oldScaled = vertical ? viewer::ScaledSize(bitmap, zoom).cy
                                                                : viewer::ScaledSize(bitmap, zoom).cx;
                                // Each axis is judged alone, so one that is centred does not hide
                                // the other. Centring at the old zoom rules an axis out as well as
                                // centring at the new one.
                                if (wanted != got || scaled < side || oldScaled < side) continue;
                                const double before = ImageAt(client, bitmap, zoom, from, anchor, vertical);
                                const double after = ImageAt(client, bitmap, to, next, anchor, vertical);
                                // The difference is in bitmap pixels; times the new factor it is
                                // in screen pixels. Whole-number pan positions cost up to 0.5 of
                                // those, and 1e-6 allows for floating-point error.
                                EXPECT_LE(std::abs(before - after) * sTo, 0.5 + 1e-6)
                                    << bitmap.cx << "x" << bitmap.cy << " in " << client.cx << "x" << client.cy << " "
                                    << zoom << "->" << to << (vertical ? " y" : " x");
                                ++kept;
                            }
                        }
    EXPECT_GT(kept, 200); // the property was checked, not skipped
    // At the smallest zoom a further step out changes nothing, and the pan stays.
    const POINT at5 = viewer::PlanRender({100, 100}, {5000, 4000}, 5, {37, 21}).scrollPos;
    // At 5 percent the image is 250 x 200, so the pan may reach (150, 100) and (37, 21) is in
    // range.
    const POINT same = viewer::ScrollPosKeepingPoint({100, 100}, {5000, 4000}, 5, at5, viewer::ZoomedOut(5), {60, 40});
    EXPECT_EQ(at5.x, same.x);
    EXPECT_EQ(at5.y, same.y);
}

TEST(ViewerGeometry, FitZoomIsTheLargestWholePercentThatShowsTheWholeImage)
{
    // The tighter side decides: 1912 / 1920 allows 99 percent but 768 / 1080 only 71, so the fit
    // is 71. For 10000 x 10 in 400 x 300 the width would need 4 percent; the floor of 5 wins
    // although 500 pixels do not fit.
    const struct {
        SIZE client, bitmap;
        int zoom;
    } cases[] = {
        {{1912, 768}, {1920, 1080}, 71},
        {{1912, 1848}, {3840, 2160}, 49},
        {{1000, 500}, {100, 50}, 1000}, // a small image is enlarged to fill the viewer
        {{400, 300}, {10000, 10}, 5},   // never below the smallest zoom
        {{632, 168}, {632, 168}, 100},
    };
    for (const auto& c : cases) {
        const int zoom = viewer::FitZoom(c.client, c.bitmap);
        EXPECT_EQ(c.zoom, zoom) << c.bitmap.cx << "x" << c.bitmap.cy;
        // At the floor the image may still be too large, so only a zoom above it has to fit. One
        // percent more must then overflow at least one side, or the zoom was not the largest.
        if (zoom > viewer::kMinimumZoom) {
            const SIZE fits = viewer::ScaledSize(c.bitmap, zoom);
            const SIZE over = viewer::ScaledSize(c.bitmap, zoom + 1);
            EXPECT_TRUE(fits.cx <= c.client.cx && fits.cy <= c.client.cy);
            EXPECT_TRUE(over.cx > c.client.cx || over.cy > c.client.cy);
        }
    }
}

} // namespace
