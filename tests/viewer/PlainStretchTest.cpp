#include "viewer/PlainStretch.h"

#include "kit/Handles.h"
#include "kit/BandWorkers.h"
#include "viewer/ViewerGeometry.h"
#include "tests/SharedSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace {

using test::RawPixels;

BITMAPINFO TopDown32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return info;
}

// A screen-compatible bitmap of noise in all four bytes, so that a wrongly chosen or wrongly combined
// source pixel shows.
HBITMAP MakeNoise(int width, int height, uint32_t seed)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t& value : pixels) {
        seed = seed * 1664525u + 1013904223u;
        // Mostly set bits, so that the AND of a run rarely comes out as zero.
        const uint32_t other = seed * 22695477u + 1u;
        value = seed | other;
    }
    kit::WindowDC screen(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen.get(), width, height);
    BITMAPINFO info = TopDown32(width, height);
    ::SetDIBits(screen.get(), bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    return bitmap;
}

struct Source {
    int width, height;
    kit::UniqueBitmap bitmap;
    std::vector<uint32_t> pixels;

    Source(int width, int height, uint32_t seed)
        : width(width), height(height), bitmap(MakeNoise(width, height, seed)),
          pixels(RawPixels(bitmap.get()))
    {
    }
};

constexpr uint32_t kUntouched = 0x5A3C7E11;

// What StretchBlt makes of the call in the default mode of a new memory DC, on a `canvas`-sized
// screen-compatible target filled with kUntouched.
std::vector<uint32_t> ByGdi(Source& source, SIZE canvas, const RECT& d, POINT origin, SIZE size)
{
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap target(::CreateCompatibleBitmap(screen.get(), canvas.cx, canvas.cy));
    std::vector<uint32_t> pixels(static_cast<size_t>(canvas.cx) * canvas.cy, kUntouched);
    BITMAPINFO info = TopDown32(canvas.cx, canvas.cy);
    ::SetDIBits(screen.get(), target.get(), 0, canvas.cy, pixels.data(), &info, DIB_RGB_COLORS);
    {
        kit::UniqueDC targetDC(::CreateCompatibleDC(screen.get()));
        kit::UniqueDC sourceDC(::CreateCompatibleDC(screen.get()));
        kit::SelectObjectGuard selectTarget(targetDC.get(), target.get());
        kit::SelectObjectGuard selectSource(sourceDC.get(), source.bitmap.get());
        ::StretchBlt(targetDC.get(), d.left, d.top, d.right - d.left, d.bottom - d.top, sourceDC.get(), origin.x,
            origin.y, size.cx, size.cy, SRCCOPY);
    }
    return RawPixels(target.get());
}

std::vector<uint32_t> ByPlainStretch(Source& source, SIZE canvas, const RECT& d, POINT origin, SIZE size)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(canvas.cx) * canvas.cy, kUntouched);
    viewer::StretchPlain(viewer::PixelView{pixels.data(), canvas.cx, canvas.cy, canvas.cx}, d, source.pixels.data(),
        source.width, origin, size);
    return pixels;
}

int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int different = 0;
    for (size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
    return different;
}

TEST(PlainStretch, GivesTheBytesOfStretchBltForEnlargingAndReducingRectangles)
{
    Source source(300, 200, 7);
    struct Case {
        int sourceX, sourceY, sourceWidth, sourceHeight, left, top, width, height;
    };
    const Case cases[] = {
        {0, 0, 300, 200, 0, 0, 300, 200},     // one to one
        {0, 0, 100, 80, 0, 0, 317, 241},      // enlarged, odd factors
        {17, 9, 150, 100, 3, 5, 301, 199},    // enlarged by about two
        {0, 0, 300, 200, 0, 0, 299, 199},     // reduced by one pixel
        {0, 0, 300, 200, 10, 20, 97, 61},     // reduced by about three
        {5, 5, 291, 190, 0, 0, 13, 7},        // reduced a lot
        {0, 0, 300, 200, 0, 0, 1, 1},         // to one pixel
        {1, 1, 1, 1, 0, 0, 40, 30},           // one pixel enlarged
        {0, 0, 120, 200, 0, 0, 250, 90},      // enlarged across, reduced down
        {0, 0, 300, 60, 0, 0, 110, 210},      // reduced across, enlarged down
        {40, 30, 200, 150, 7, 2, 210, 150},   // enlarged across only
        {40, 30, 200, 150, 7, 2, 200, 143},   // reduced down only
    };
    const SIZE canvas{330, 260};
    for (const Case& c : cases) {
        const RECT d{c.left, c.top, c.left + c.width, c.top + c.height};
        const POINT origin{c.sourceX, c.sourceY};
        const SIZE size{c.sourceWidth, c.sourceHeight};
        EXPECT_EQ(0, Differences(ByGdi(source, canvas, d, origin, size), ByPlainStretch(source, canvas, d, origin, size)))
            << c.sourceWidth << "x" << c.sourceHeight << " onto " << c.width << "x" << c.height;
    }
}

// The viewer's own rectangles over the zoom steps and a spread of pan positions, made in bands on
// helper threads as in the viewer.
TEST(PlainStretch, GivesTheBytesOfStretchBltForTheViewersRenderings)
{
    Source source(1000, 700, 11);
    const SIZE bitmap{source.width, source.height};
    kit::BandWorkers workers(3);
    std::vector<int> zooms;
    for (int zoom = viewer::kMinimumZoom; zoom <= 200; zoom += viewer::kZoomStep) zooms.push_back(zoom);
    for (int zoom : {235, 300, 400}) zooms.push_back(zoom);
    int compared = 0;
    for (const SIZE client : {SIZE{613, 437}, SIZE{1000, 700}, SIZE{480, 719}}) {
        for (int zoom : zooms) {
            for (const POINT pan : {POINT{0, 0}, POINT{37, 11}, POINT{99999, 99999}}) {
                const viewer::RenderPlan plan = viewer::PlanRender(client, bitmap, zoom, pan);
                if (!viewer::SourceInsideBitmap(plan, bitmap)) continue;
                ++compared;
                std::vector<uint32_t> plain(static_cast<size_t>(client.cx) * client.cy, kUntouched);
                viewer::StretchPlain(viewer::PixelView{plain.data(), client.cx, client.cy, client.cx}, plan.destination,
                    source.pixels.data(), source.width, plan.sourceOrigin, plan.sourceSize, &workers);
                EXPECT_EQ(0,
                    Differences(ByGdi(source, client, plan.destination, plan.sourceOrigin, plan.sourceSize), plain))
                    << client.cx << "x" << client.cy << " at " << zoom << "% panned to " << pan.x << "," << pan.y;
            }
        }
    }
    EXPECT_GT(compared, 300);
}

// Shown as they are made: every row of the destination is reported once, in order from the top, and
// holds its final bytes when it is reported; the picture is the one made without reporting. The same
// where the stretch starts on the helpers well before it is finished and shown.
TEST(PlainStretch, ReportsEachBandOfRowsOnceItIsMade)
{
    Source source(1000, 700, 5);
    const SIZE bitmap{source.width, source.height};
    const SIZE client{997, 913};
    kit::BandWorkers workers(3);
    enum class How { Alone, OnHelpers, StartedEarly };
    for (int zoom : {45, 105, 250}) {
        for (How how : {How::Alone, How::OnHelpers, How::StartedEarly}) {
            const viewer::RenderPlan plan = viewer::PlanRender(client, bitmap, zoom, POINT{21, 13});
            ASSERT_TRUE(viewer::SourceInsideBitmap(plan, bitmap));
            std::vector<uint32_t> expected(static_cast<size_t>(client.cx) * client.cy, kUntouched);
            viewer::StretchPlain(viewer::PixelView{expected.data(), client.cx, client.cy, client.cx}, plan.destination,
                source.pixels.data(), source.width, plan.sourceOrigin, plan.sourceSize);

            std::vector<uint32_t> shown(expected.size(), kUntouched);
            const viewer::PixelView target{shown.data(), client.cx, client.cy, client.cx};
            int reported = plan.destination.top;
            int wrongRows = 0, calls = 0;
            const viewer::RowsMade made = [&](int top, int bottom) {
                ++calls;
                if (top != reported || bottom <= top) ++wrongRows;
                for (int y = top; y < bottom; ++y) {
                    const size_t row = static_cast<size_t>(y) * client.cx;
                    wrongRows += !std::equal(expected.begin() + row, expected.begin() + row + client.cx, shown.begin() + row);
                }
                reported = bottom;
            };
            if (how == How::StartedEarly) {
                viewer::ShownStretch stretch;
                stretch.Start(target, plan.destination, source.pixels.data(), source.width, plan.sourceOrigin,
                    plan.sourceSize, &workers);
                EXPECT_TRUE(stretch.Running());
                ::Sleep(20);
                stretch.Finish(made);
                EXPECT_FALSE(stretch.Running());
            } else {
                viewer::StretchPlain(target, plan.destination, source.pixels.data(), source.width, plan.sourceOrigin,
                    plan.sourceSize, how == How::OnHelpers ? &workers : nullptr, made);
            }
            const char* name = how == How::Alone ? " alone" : how == How::OnHelpers ? " on helpers" : " started early";
            EXPECT_EQ(0, wrongRows) << zoom << "%" << name;
            EXPECT_EQ(plan.destination.bottom, reported) << zoom << "%" << name;
            // Alone, each band is reported by itself; helpers may finish several before they are told.
            if (how == How::Alone) {
                EXPECT_GT(calls, 1) << zoom << "%";
            }
            EXPECT_EQ(0, Differences(expected, shown)) << zoom << "%" << name;
        }
    }
}

// A stretch that is started again, or goes out of scope, before it is finished is finished first:
// its destination holds the whole picture, and the helpers are free for the next one.
TEST(PlainStretch, AStretchStartedAgainOrDroppedIsFinishedFirst)
{
    Source source(800, 600, 9);
    const SIZE bitmap{source.width, source.height};
    const SIZE client{640, 480};
    kit::BandWorkers workers(3);
    const viewer::RenderPlan first = viewer::PlanRender(client, bitmap, 120, POINT{0, 0});
    const viewer::RenderPlan second = viewer::PlanRender(client, bitmap, 120, POINT{50, 40});
    auto alone = [&](const viewer::RenderPlan& plan) {
        std::vector<uint32_t> pixels(static_cast<size_t>(client.cx) * client.cy, kUntouched);
        viewer::StretchPlain(viewer::PixelView{pixels.data(), client.cx, client.cy, client.cx}, plan.destination,
            source.pixels.data(), source.width, plan.sourceOrigin, plan.sourceSize);
        return pixels;
    };
    std::vector<uint32_t> a(static_cast<size_t>(client.cx) * client.cy, kUntouched), b = a;
    {
        viewer::ShownStretch stretch;
        stretch.Start(viewer::PixelView{a.data(), client.cx, client.cy, client.cx}, first.destination,
            source.pixels.data(), source.width, first.sourceOrigin, first.sourceSize, &workers);
        stretch.Start(viewer::PixelView{b.data(), client.cx, client.cy, client.cx}, second.destination,
            source.pixels.data(), source.width, second.sourceOrigin, second.sourceSize, &workers);
        EXPECT_EQ(0, Differences(alone(first), a)) << "started again";
    }
    EXPECT_EQ(0, Differences(alone(second), b)) << "dropped";
    std::atomic<int> calls{0};
    workers.Run(4, [&](int) { ++calls; });
    EXPECT_EQ(4, calls.load());
}

} // namespace
