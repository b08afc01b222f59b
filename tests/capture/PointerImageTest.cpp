// The pointer drawn into a capture: a cursor's mask and picture land around its hot spot as the screen
// shows them (AND, then XOR), on whatever lay below.
#include "capture/PointerImage.h"
#include "capture/PixelCanvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A multiple of 8, so each row of a plane fills 4 whole bytes without padding, and a plane is 128
// bytes.
constexpr int kCursorSize = 32;
// Off centre and with x and y different, so that swapped or ignored offsets shift the picture and
// show up as wrong pixels.
constexpr POINT kHotSpot{5, 7};

// A monochrome cursor in four quarters: transparent, black, white and inverting.
struct Quarters {
    // Kinds by quarter: 0 top left, 1 top right, 2 bottom left, 3 bottom right; (20, 3) gives 1.
    static int Kind(int x, int y) { return (y >= kCursorSize / 2 ? 2 : 0) + (x >= kCursorSize / 2 ? 1 : 0); }
    // A set AND bit keeps the pixel below and a set XOR bit then flips it: (1,0) transparent,
    // (0,0) black, (0,1) white, (1,1) inverting.
    static bool AndBit(int kind) { return kind == 0 || kind == 3; }
    static bool XorBit(int kind) { return kind == 2 || kind == 3; }
};

HCURSOR MakeQuarterCursor()
{
    std::vector<BYTE> andPlane(kCursorSize * kCursorSize / 8), xorPlane(kCursorSize * kCursorSize / 8);
    for (int y = 0; y < kCursorSize; ++y) {
        for (int x = 0; x < kCursorSize; ++x) {
            const int kind = Quarters::Kind(x, y);
            // Rows follow each other, with the leftmost pixel in the highest bit: (10, 1) is pixel
            // 42, so byte 5, bit 0x20.
            const size_t at = static_cast<size_t>(y * kCursorSize + x) / 8;
            const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            if (Quarters::AndBit(kind)) andPlane[at] |= bit;
            if (Quarters::XorBit(kind)) xorPlane[at] |= bit;
        }
    }
    return ::CreateCursor(::GetModuleHandleW(nullptr), kHotSpot.x, kHotSpot.y, kCursorSize, kCursorSize,
        andPlane.data(), xorPlane.data());
}

// The constant blue of 0x5A keeps every pixel from being black or white, so each quarter but the
// transparent one must change what it covers.
uint32_t Background(int x, int y) { return (static_cast<uint32_t>(x * 9) & 0xFF) << 16 | (static_cast<uint32_t>(y * 5) & 0xFF) << 8 | 0x5A; }

TEST(PointerImage, ACursorIsDrawnWithItsMaskAroundItsHotSpotAndNothingElseChanges)
{
    capture::PixelCanvas canvas;
    ASSERT_TRUE(canvas.Create(80, 70));
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 80; ++x) canvas.Row(y)[x] = Background(x, y);
    HCURSOR cursor = MakeQuarterCursor();
    ASSERT_NE(nullptr, cursor);
    const POINT at{30, 25};
    ASSERT_TRUE(capture::DrawCursorAt(canvas.get(), cursor, at));
    ::GdiFlush();
    ::DestroyCursor(cursor);

    // The pixels are read straight from memory, which is why GDI's batched drawing is flushed
    // first.
    int wrong = 0;
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 80; ++x) {
            // The picture's top left corner is (30 - 5, 25 - 7) = (25, 18), so it lies wholly on
            // the canvas.
            const int cx = x - (at.x - kHotSpot.x);
            const int cy = y - (at.y - kHotSpot.y);
            uint32_t expected = Background(x, y);
            if (cx >= 0 && cy >= 0 && cx < kCursorSize && cy < kCursorSize) {
                const int kind = Quarters::Kind(cx, cy);
                expected = (Quarters::AndBit(kind) ? expected : 0) ^ (Quarters::XorBit(kind) ? 0xFFFFFFu : 0);
            }
            // The top byte is masked off because it is no part of the colour.
            wrong += (canvas.Row(y)[x] & 0xFFFFFF) != expected;
        }
    }
    EXPECT_EQ(0, wrong);
}

TEST(PointerImage, TheSystemsPointerLandsWhereItStandsRelativeToTheCapture)
{
    // The arrow on a white canvas that stands for the screen area around the pointer: its pixels change
    // just right of and below the pointer's position (the arrow's hot spot is its tip).
    POINT pointer{};
    ASSERT_TRUE(::GetCursorPos(&pointer));
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetCursorInfo(&info) || !(info.flags & CURSOR_SHOWING) || info.hCursor == nullptr)
        GTEST_SKIP() << "no pointer shown";
    capture::PixelCanvas canvas;
    ASSERT_TRUE(canvas.Create(100, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) canvas.Row(y)[x] = 0xFFFFFF;
    // Puts the hot spot at (50, 50) on the canvas wherever the pointer stands; near a screen edge
    // the origin may be negative.
    const POINT origin{info.ptScreenPos.x - 50, info.ptScreenPos.y - 50};
    ASSERT_TRUE(capture::DrawPointer(canvas.get(), origin));
    ::GdiFlush();
    ICONINFO icon{};
    ASSERT_TRUE(::GetIconInfo(info.hCursor, &icon));
    BITMAP mask{};
    ::GetObjectW(icon.hbmMask, sizeof(mask), &mask);
    // Without a colour bitmap the mask holds the AND plane above the XOR plane, so a 64-row mask
    // means a 32-row cursor.
    const int height = icon.hbmColor != nullptr ? mask.bmHeight : mask.bmHeight / 2;
    const RECT box{50 - static_cast<LONG>(icon.xHotspot), 50 - static_cast<LONG>(icon.yHotspot),
        50 - static_cast<LONG>(icon.xHotspot) + mask.bmWidth, 50 - static_cast<LONG>(icon.yHotspot) + height};
    ::DeleteObject(icon.hbmMask);
    // GetIconInfo creates both bitmaps for the caller, who must delete them.
    if (icon.hbmColor != nullptr) ::DeleteObject(icon.hbmColor);
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool changed = (canvas.Row(y)[x] & 0xFFFFFF) != 0xFFFFFF;
            const POINT p{x, y};
            (::PtInRect(&box, p) ? changedInside : changedOutside) += changed ? 1 : 0;
        }
    }
    // White parts of the pointer don't count here, as they leave the white canvas unchanged.
    EXPECT_GT(changedInside, 10);
    EXPECT_EQ(0, changedOutside);
}

} // namespace
