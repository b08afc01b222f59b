#include "viewer/PlainStretch.h"
#include "viewer/ViewTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Case {
    SIZE client, bitmap;
    int zoom;
    POINT scroll;
};

// Enlarged and at 100 percent, centred and panned, odd sizes included; then reduced.
const Case kEnlarged[] = {
    {{800, 600}, {1000, 700}, 100, {37, 11}},
    {{801, 599}, {1000, 700}, 105, {40, 20}},
    {{800, 600}, {1000, 700}, 200, {100, 50}},
    {{777, 555}, {300, 200}, 250, {123, 0}},
    {{800, 600}, {100, 50}, 333, {0, 0}},  // centred both ways
    {{1912, 768}, {3840, 2160}, 115, {901, 333}},
};
const Case kReduced[] = {
    {{800, 600}, {1000, 700}, 95, {30, 5}},
    {{801, 599}, {1000, 700}, 45, {0, 0}},
    {{800, 600}, {3000, 2400}, 33, {77, 50}},
    {{1912, 768}, {3840, 2160}, 5, {0, 0}},
};

std::string Name(const Case& c)
{
    return std::to_string(c.bitmap.cx) + "x" + std::to_string(c.bitmap.cy) + " at " + std::to_string(c.zoom) +
        "% in " + std::to_string(c.client.cx) + "x" + std::to_string(c.client.cy);
}

// Where enlarged or at 100 percent, the client pixels of one image pixel are exactly those at which
// the plain stretch shows it, along each axis.
TEST(ViewTransform, AnImagePixelCoversTheClientPixelsThatShowIt)
{
    for (const Case& c : kEnlarged) {
        const viewer::RenderPlan plan = viewer::PlanRender(c.client, c.bitmap, c.zoom, c.scroll);
        const viewer::ViewTransform view(plan);
        const RECT& d = plan.destination;
        const std::vector<viewer::StretchRun> columns = viewer::StretchRuns(plan.sourceSize.cx, d.right - d.left);
        const std::vector<viewer::StretchRun> rows = viewer::StretchRuns(plan.sourceSize.cy, d.bottom - d.top);
        int wrong = 0;
        for (int x = 0; x < plan.sourceSize.cx; ++x) {
            const int imageX = plan.sourceOrigin.x + x;
            const RECT pixels = view.ClientPixelsOf(RECT{imageX, 0, imageX + 1, c.bitmap.cy});
            for (int u = 0; u < d.right - d.left; ++u) {
                const bool shows = columns[static_cast<size_t>(u)].first == x;
                const bool covered = d.left + u >= pixels.left && d.left + u < pixels.right;
                wrong += shows != covered;
            }
        }
        for (int y = 0; y < plan.sourceSize.cy; ++y) {
            const int imageY = plan.sourceOrigin.y + y;
            const RECT pixels = view.ClientPixelsOf(RECT{0, imageY, c.bitmap.cx, imageY + 1});
            for (int v = 0; v < d.bottom - d.top; ++v) {
                const bool shows = rows[static_cast<size_t>(v)].first == y;
                const bool covered = d.top + v >= pixels.top && d.top + v < pixels.bottom;
                wrong += shows != covered;
            }
        }
        EXPECT_EQ(0, wrong) << Name(c);
    }
}

// At every zoom, the pixels of neighbouring image pixels meet without a gap or an overlap and
// together make up the destination; and the image point under a client pixel lies in the image
// pixel whose client pixels hold it.
TEST(ViewTransform, ImagePixelsTileTheDestinationAndThePointerFindsItsPixel)
{
    std::vector<Case> all(std::begin(kEnlarged), std::end(kEnlarged));
    all.insert(all.end(), std::begin(kReduced), std::end(kReduced));
    for (const Case& c : all) {
        const viewer::RenderPlan plan = viewer::PlanRender(c.client, c.bitmap, c.zoom, c.scroll);
        const viewer::ViewTransform view(plan);
        const RECT& d = plan.destination;
        LONG next = d.left;
        for (int x = plan.sourceOrigin.x; x < plan.sourceOrigin.x + plan.sourceSize.cx; ++x) {
            const RECT pixels =
                view.ClientPixelsOf(RECT{x, plan.sourceOrigin.y, x + 1, plan.sourceOrigin.y + plan.sourceSize.cy});
            if (::IsRectEmpty(&pixels)) continue; // reduced: no centre on it
            ASSERT_EQ(next, pixels.left) << Name(c) << ", image column " << x;
            next = pixels.right;
        }
        EXPECT_EQ(d.right, next) << Name(c);
        for (LONG u = d.left; u < d.right; u += 7) {
            for (LONG v = d.top; v < d.bottom; v += 11) {
                const POINT at{u, v};
                const POINT pixel = view.ImagePixelAt(at);
                const RECT pixels = view.ClientPixelsOf(RECT{pixel.x, pixel.y, pixel.x + 1, pixel.y + 1});
                ASSERT_TRUE(::PtInRect(&pixels, at)) << Name(c) << " at " << u << "," << v;
                // The continuous point lies on that pixel, on its far edge at most.
                const viewer::ImagePoint point = view.ImageAt(at);
                EXPECT_TRUE(point.x >= pixel.x && point.x <= pixel.x + 1 && point.y >= pixel.y && point.y <= pixel.y + 1)
                    << Name(c) << " at " << u << "," << v;
            }
        }
        // The continuous mapping and its inverse agree, and the destination's corners are the source's.
        const viewer::ImagePoint corner = view.ToClient(viewer::ImagePoint{
            static_cast<double>(plan.sourceOrigin.x + plan.sourceSize.cx), static_cast<double>(plan.sourceOrigin.y)});
        EXPECT_DOUBLE_EQ(d.right, corner.x) << Name(c);
        EXPECT_DOUBLE_EQ(d.top, corner.y) << Name(c);
        const viewer::ImagePoint back = view.ToImage(view.ToClient(viewer::ImagePoint{123.25, 45.5}));
        EXPECT_NEAR(123.25, back.x, 1e-9);
        EXPECT_NEAR(45.5, back.y, 1e-9);
    }
}

TEST(ViewTransform, WithoutAnImageMapsNothing)
{
    const viewer::ViewTransform none;
    EXPECT_TRUE(none.IsEmpty());
    const RECT nothing = none.ClientPixelsOf(RECT{0, 0, 10, 10});
    EXPECT_TRUE(::IsRectEmpty(&nothing));
    const viewer::ViewTransform view(viewer::PlanRender(SIZE{800, 600}, SIZE{100, 50}, 100, POINT{}));
    EXPECT_FALSE(view.IsEmpty());
    const RECT empty = view.ClientPixelsOf(RECT{5, 5, 5, 9});
    EXPECT_TRUE(::IsRectEmpty(&empty));
    // Beyond the image the mapping goes on, for a layer to clip: 100 percent, centred at 350, 275.
    const RECT outside = view.ClientPixelsOf(RECT{-10, -5, 110, 2});
    EXPECT_EQ(340, outside.left);
    EXPECT_EQ(270, outside.top);
    EXPECT_EQ(460, outside.right);
    EXPECT_EQ(277, outside.bottom);
}

} // namespace
