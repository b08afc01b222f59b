// The overlay's pixel loops against the GDI operations they stand for, byte for byte (alpha included).
#include "capture/OverlayGeometry.h"
#include "capture/PixelCanvas.h"
#include "tests/SharedSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using test::RawPixels;

using capture::PixelCanvas;

// Every value in every byte, the bytes of a pixel differing from each other.
uint32_t Probe(int i)
{
    // Probe(1) has the bytes 1, 10, 254 and 114 from lowest to highest, 0x72FE0A01. The factors
    // are odd, so each byte takes all 256 values over 256 consecutive arguments.
    return static_cast<uint32_t>(i & 0xFF) | static_cast<uint32_t>((i * 7 + 3) & 0xFF) << 8 |
        static_cast<uint32_t>((255 - i) & 0xFF) << 16 | static_cast<uint32_t>((i * 13 + 101) & 0xFF) << 24;
}

TEST(PixelCanvas, DimmingGivesTheBytesOfAlphaBlendOntoANewBitmap)
{
    // The way the darkened snapshot used to be made: a screen-compatible bitmap, AlphaBlend with a
    // constant alpha of 200 onto a new bitmap of the same kind.
    const int width = 256, height = 4;
    std::vector<uint32_t> source(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < source.size(); ++i) source[i] = Probe(static_cast<int>(i + i / 256 * 61));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    kit::UniqueBitmap snapshot, dimmed;
    {
        kit::WindowDC screen(nullptr);
        snapshot.reset(::CreateCompatibleBitmap(screen.get(), width, height));
        dimmed.reset(::CreateCompatibleBitmap(screen.get(), width, height));
        ::SetDIBits(screen.get(), snapshot.get(), 0, height, source.data(), &info, DIB_RGB_COLORS);
    }
    ASSERT_EQ(source, RawPixels(snapshot.get())) << "the bitmap keeps all four bytes";
    {
        kit::UniqueDC from(::CreateCompatibleDC(nullptr));
        kit::UniqueDC to(::CreateCompatibleDC(nullptr));
        kit::SelectObjectGuard selectFrom(from.get(), snapshot.get());
        kit::SelectObjectGuard selectTo(to.get(), dimmed.get());
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, 0};
        ASSERT_TRUE(::AlphaBlend(to.get(), 0, 0, width, height, from.get(), 0, 0, width, height, blend));
    }
    const std::vector<uint32_t> expected = RawPixels(dimmed.get());

    for (size_t i = 0; i < source.size(); ++i) ASSERT_EQ(expected[i], capture::DimPixel(source[i])) << i;
    // Runs of every length and start, so that both the four-pixel steps and the rest are covered.
    for (size_t start = 0; start < 5; ++start)
        for (size_t count = 0; count < 23; ++count) {
            std::vector<uint32_t> out(count + 2, 0xDEADBEEF);
            capture::DimPixels(source.data() + start, out.data() + 1, count);
            for (size_t i = 0; i < count; ++i) ASSERT_EQ(expected[start + i], out[i + 1]) << start << "+" << i;
            EXPECT_EQ(0xDEADBEEFu, out.front());
            EXPECT_EQ(0xDEADBEEFu, out.back());
        }
}

TEST(PixelCanvas, LargeAreasAreWorkedInBandsThatCoverEveryRowOnce)
{
    // Small areas stay on this thread; large ones are split, and nothing is done twice or left out.
    struct Case {
        long top, bottom, rowPixels;
    };
    // An empty range, a single row that doesn't start at 0, two picture-sized areas, and three
    // very long rows, where there are many pixels but few rows to share out.
    for (const Case& c : {Case{0, 0, 100}, Case{5, 6, 100}, Case{0, 2160, 3840}, Case{7, 1087, 1920}, Case{0, 3, 1 << 20}}) {
        // Indexed by the absolute row, so rows above the top are checked too and must stay at 0.
        std::vector<int> visits(static_cast<size_t>(c.bottom), 0);
        // Atomic because bands may run on several threads at once. The visits need no lock: each
        // row has its own int, and a correct split gives a row to one band only.
        std::atomic<int> calls{0};
        capture::ForRowBands(c.top, c.bottom, c.rowPixels, [&](long first, long last) {
            ++calls;
            for (long y = first; y < last; ++y) ++visits[static_cast<size_t>(y)];
        });
        for (long y = 0; y < c.bottom; ++y) {
            ASSERT_EQ(y >= c.top ? 1 : 0, visits[static_cast<size_t>(y)]) << y;
        }
        // The limit is 524,288 pixels. The one-row case has 100 and must come in a single call;
        // the empty range may make none.
        if ((c.bottom - c.top) * c.rowPixels < (1L << 19)) {
            EXPECT_LE(calls.load(), 1);
        }
    }
    // A whole 3840 x 2160 picture darkened in bands is the one darkened row by row.
    const int width = 3840, height = 2160;
    PixelCanvas source, banded;
    ASSERT_TRUE(source.Create(width, height));
    ASSERT_TRUE(banded.Create(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) source.Row(y)[x] = Probe(x * 31 + y * 17);
    }
    banded.DimFrom(source, source.Bounds());
    for (int y = 0; y < height; ++y) {
        // The reference is made one row at a time with DimPixels, which the first test has checked
        // against AlphaBlend.
        std::vector<uint32_t> row(static_cast<size_t>(width));
        capture::DimPixels(source.Row(y), row.data(), row.size());
        ASSERT_TRUE(std::equal(row.begin(), row.end(), banded.Row(y))) << "row " << y;
    }
}

TEST(PixelCanvas, FrameEdgesFilledBlackAreTheRectangleOfTheDefaultPen)
{
    // Starts with the smallest shapes, one or two pixels wide or high, where edges coincide or
    // leave no interior. The last two reach past the 32 x 24 canvas, so both ways of drawing have
    // to clip.
    const RECT cases[] = {{3, 4, 4, 5}, {3, 4, 5, 5}, {3, 4, 4, 6}, {3, 4, 4, 12}, {3, 4, 11, 5}, {3, 4, 5, 6}, {2, 2, 5, 9}, {1, 3, 30, 21},
        {-4, -3, 10, 8}, {20, 15, 40, 30}};
    for (const RECT& rc : cases) {
        PixelCanvas byGdi, byLoop;
        ASSERT_TRUE(byGdi.Create(32, 24));
        ASSERT_TRUE(byLoop.Create(32, 24));
        for (PixelCanvas* canvas : {&byGdi, &byLoop})
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 32; ++x) canvas->Row(y)[x] = Probe(x * 24 + y);
        // The null brush leaves the interior alone, so only the pen's outline is compared. GDI may
        // batch its drawing, so the flush has to come before the rows are read directly from
        // memory.
        HGDIOBJ brush = ::SelectObject(byGdi.get(), ::GetStockObject(NULL_BRUSH));
        ::Rectangle(byGdi.get(), rc.left, rc.top, rc.right, rc.bottom);
        ::SelectObject(byGdi.get(), brush);
        ::GdiFlush();
        // Filling with 0 clears the top byte as well, and the comparison below expects the same
        // from the pen.
        for (const RECT& edge : capture::FrameEdges(rc)) byLoop.Fill(edge, 0);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(byGdi.Row(y)[x], byLoop.Row(y)[x]) << x << "," << y << " of " << rc.left << "," << rc.top << ","
                                                             << rc.right << "," << rc.bottom;
    }
}

TEST(PixelCanvas, CopyAndDimAreClippedLikeBitBltAndBlackBeyondTheSource)
{
    PixelCanvas source, target;
    ASSERT_TRUE(source.Create(10, 6));
    ASSERT_TRUE(target.Create(14, 8));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) source.Row(y)[x] = Probe(x * 6 + y + 1);
    auto fillTarget = [&] {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 14; ++x) target.Row(y)[x] = 0x11223344;
    };
    fillTarget();
    // Clipped to both canvases, this leaves columns 0 to 9 of rows 4 and 5. Target pixels inside
    // the rectangle but beyond the source keep their old value.
    target.CopyFrom(source, RECT{-3, 4, 12, 20});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 14; ++x) {
            const bool copied = x < 10 && y >= 4 && y < 6;
            ASSERT_EQ(copied ? source.Row(y)[x] : 0x11223344u, target.Row(y)[x]) << x << "," << y;
        }
    fillTarget();
    // Unlike the copy, this also writes where the source has ended: of the 12 x 7 pixels inside
    // the target, 48 are darkened and the other 36 become 0.
    target.DimFrom(source, RECT{2, -1, 30, 7});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 14; ++x) {
            const bool inArea = x >= 2 && y < 7;
            const uint32_t expected = !inArea ? 0x11223344u : (x < 10 && y < 6) ? capture::DimPixel(source.Row(y)[x]) : 0u;
            ASSERT_EQ(expected, target.Row(y)[x]) << x << "," << y;
        }
}

// Every source pixel becomes a factor x factor block, rows of one block alike, black where the square
// leaves the source: before, beside and past it, at every factor the lens uses and a few more.
TEST(PixelCanvas, EnlargingMakesBlocksOfTheSourceAndBlackBeyondIt)
{
    PixelCanvas source;
    ASSERT_TRUE(source.Create(10, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) source.Row(y)[x] = Probe(x * 6 + y + 1);
    // Inside, before the top left, over the far edges, far to the left, and wholly below the
    // source. From -20, factor 2 still reaches the source with its 30 columns, while factor 3
    // shows 20 columns and stays black.
    const POINT starts[] = {{0, 0}, {-3, -2}, {7, 4}, {-20, 1}, {2, 9}};
    for (int factor : {1, 2, 3, 4, 5}) {
        for (const POINT from : starts) {
            PixelCanvas lens;
            ASSERT_TRUE(lens.Create(60, 60));
            lens.Enlarge(source, from, factor);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x) {
                    // The division maps a block back to one source pixel: from -3 at factor 4,
                    // lens columns 12 to 15 all give source column 0.
                    const int sx = from.x + x / factor;
                    const int sy = from.y + y / factor;
                    const uint32_t expected = sx >= 0 && sx < 10 && sy >= 0 && sy < 6 ? source.Row(sy)[sx] : 0u;
                    ASSERT_EQ(expected, lens.Row(y)[x]) << "factor " << factor << " from " << from.x << "," << from.y
                                                        << " at " << x << "," << y;
                }
        }
    }
}

// Put straight into a larger picture, the enlargement fills just its area, its first block at the
// area's corner also where the area starts beyond the picture's edges and only part of it shows.
TEST(PixelCanvas, EnlargingIntoAnAreaKeepsTheBlocksOfTheWholeAreaAndTouchesNothingElse)
{
    PixelCanvas source;
    ASSERT_TRUE(source.Create(10, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) source.Row(y)[x] = Probe(x * 6 + y + 1);
    const RECT areas[] = {{5, 4, 25, 24}, {-7, -5, 13, 15}, {-3, 20, 17, 40}, {22, -2, 42, 18}, {40, 40, 60, 60}};
    for (int factor : {1, 3, 4}) {
        for (const RECT& area : areas) {
            PixelCanvas picture;
            ASSERT_TRUE(picture.Create(30, 28));
            picture.Fill(picture.Bounds(), 0x11223344u);
            const POINT from{-1, 2};
            picture.Enlarge(source, from, factor, area);
            for (int y = 0; y < 28; ++y)
                for (int x = 0; x < 30; ++x) {
                    const POINT p{x, y};
                    uint32_t expected = 0x11223344u;
                    if (::PtInRect(&area, p)) {
                        const int sx = from.x + (x - area.left) / factor;
                        const int sy = from.y + (y - area.top) / factor;
                        expected = sx >= 0 && sx < 10 && sy >= 0 && sy < 6 ? source.Row(sy)[sx] : 0u;
                    }
                    ASSERT_EQ(expected, picture.Row(y)[x]) << "factor " << factor << " area " << area.left << ","
                                                           << area.top << " at " << x << "," << y;
                }
        }
    }
}

// A top-down 32-bit DIB section is kept as it is; a bottom-up one and a device bitmap are copied, and in
// every case row 0 of the canvas is the top row of the picture.
TEST(PixelCanvas, TakesATopDownSectionAsItIsAndCopiesOtherBitmaps)
{
    const int width = 5, height = 3;
    std::vector<uint32_t> top(static_cast<size_t>(width) * height);
    // The top byte is unused in BI_RGB data and may not survive a conversion, so it is cleared
    // here and masked again in the comparison.
    for (size_t i = 0; i < top.size(); ++i) top[i] = Probe(static_cast<int>(i * 17 + 5)) & 0x00FFFFFF;
    auto section = [&](bool topDown) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The data is described as top-down even for a bottom-up section; SetDIBits then does the
        // flipping, and both sections hold the same picture.
        BITMAPINFO topDownInfo = info;
        topDownInfo.bmiHeader.biHeight = -height;
        kit::WindowDC screen(nullptr);
        ::SetDIBits(screen.get(), bitmap, 0, height, top.data(), &topDownInfo, DIB_RGB_COLORS);
        return bitmap;
    };
    HBITMAP device;
    {
        kit::WindowDC screen(nullptr);
        device = ::CreateCompatibleBitmap(screen.get(), width, height);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        ::SetDIBits(screen.get(), device, 0, height, top.data(), &info, DIB_RGB_COLORS);
    }
    const struct {
        HBITMAP bitmap;
        bool kept;
    } cases[] = {{section(true), true}, {section(false), false}, {device, false}};
    for (const auto& c : cases) {
        PixelCanvas canvas;
        // Ownership passes to the canvas here. Afterwards c.bitmap serves only as a value to
        // compare, because a copied original may already be gone.
        ASSERT_TRUE(canvas.Take(kit::UniqueBitmap(c.bitmap)));
        EXPECT_EQ(c.kept, canvas.bitmapHandle() == c.bitmap);
        ASSERT_EQ(width, canvas.Width());
        ASSERT_EQ(height, canvas.Height());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ASSERT_EQ(top[y * width + x], canvas.Row(y)[x] & 0x00FFFFFF) << x << "," << y;
    }
    PixelCanvas none;
    // An empty handle is refused, and the canvas then tests false, so a caller can check either
    // one.
    EXPECT_FALSE(none.Take(kit::UniqueBitmap()));
    EXPECT_FALSE(none);
}

} // namespace
