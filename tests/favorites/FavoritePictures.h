// Pictures shared by the favorites tests: patterned and plain bitmaps, their stored form, and a preview as the
// store's image list draws it.
#pragma once

#include "favorites/FavoriteCodec.h"
#include "favorites/FavoriteStore.h"
#include "tests/TestSupport.h"

#include <regex>
#include <vector>

namespace test {

// The database's reason as an exception text gives it.
inline const std::wregex kDatabaseReason(L"^time : \\d+-\\d+-\\d+ \\d\\d:\\d\\d:\\d\\d, SQLITE_[A-Z]+\\[\\d+\\] : .+");

// A screen-compatible bitmap with a pattern that depends on `seed`.
inline kit::UniqueBitmap Pattern(int width, int height, int seed)
{
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
    kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
    kit::SelectObjectGuard select(dc.get(), bitmap.get());
    for (int y = 0; y < height; y += 4) {
        for (int x = 0; x < width; x += 4) {
            kit::UniqueBrush brush(::CreateSolidBrush(RGB((x * 3 + seed * 40) & 255, (y * 5) & 255, (seed * 90) & 255)));
            const RECT rc{x, y, x + 4, y + 4};
            ::FillRect(dc.get(), &rc, brush.get());
        }
    }
    return bitmap;
}

// A screen-compatible bitmap of one colour.
inline kit::UniqueBitmap SolidBitmap(int width, int height, COLORREF colour)
{
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
    kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
    kit::SelectObjectGuard select(dc.get(), bitmap.get());
    kit::UniqueBrush brush(::CreateSolidBrush(colour));
    const RECT all{0, 0, width, height};
    ::FillRect(dc.get(), &all, brush.get());
    return bitmap;
}

// The bitmap as a row stores it.
inline std::vector<uint8_t> Blob(HBITMAP bitmap)
{
    kit::WindowDC screen(nullptr);
    return EncodeBitmapBlob(screen.get(), bitmap);
}

// The pixels of entry `index`'s preview as the store draws it.
inline Pixels PreviewPixels(const FavoriteStore& store, int index)
{
    kit::WindowDC screen(nullptr);
    kit::MemoryCanvas canvas(screen.get(), PreviewSize, PreviewSize);
    store.DrawPreview(static_cast<size_t>(index), canvas.get(), 0, 0);
    return ReadDC(canvas.get(), RECT{0, 0, PreviewSize, PreviewSize});
}

} // namespace test
