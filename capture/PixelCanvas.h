// The overlay's pictures as 32-bit top-down DIB sections, so that the work done on every mouse move and
// the darkening done once can run as plain loops over the pixels rather than as many small GDI calls.
// Each loop gives the same bytes as the GDI operation it stands for (the tests compare them).
#pragma once

#include "kit/Handles.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace capture {

// One pixel of the darkened snapshot: AlphaBlend of `source` with a constant alpha of 200 over black,
// rounded as GDI rounds it, (value * 200 + 127) / 255, on all four bytes.
uint32_t DimPixel(uint32_t source);
// DimPixel over a run of pixels; four at a time where the processor has SSE2.
void DimPixels(const uint32_t* source, uint32_t* target, size_t count);

// Calls rows(first, last) for bands of the rows [top, bottom) that together cover them once: on a few
// threads at once when the rows hold many pixels (the first touch of fresh memory, such as a new
// picture's, costs more than the work itself, and it spreads over the cores), else once on this thread.
void ForRowBands(long top, long bottom, long rowPixels, const std::function<void(long, long)>& rows);
// Brings every page of `bytes` at `bits` into memory, on a few threads at once, by writing a zero into
// each; only for memory whose bytes are all zero, as a new DIB section's are.
void TouchPages(void* bits, size_t bytes);

// A DIB section selected into its own memory DC. Rows are `Width()` pixels apart, the top row first.
class PixelCanvas {
public:
    PixelCanvas() = default;
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;
    ~PixelCanvas() { Reset(); }

    // A black canvas; false (and an empty canvas) when the system refuses it.
    bool Create(int width, int height);
    // A canvas of the size of `bitmap` with its pixels as GetDIBits gives them in 32 bits; `bitmap` must
    // not be selected into a DC. False (and an empty canvas) when it cannot be read.
    bool CopyOf(HBITMAP bitmap);
    // Takes over `bitmap` when it is a 32-bit top-down DIB section, else as CopyOf.
    bool Take(kit::UniqueBitmap bitmap);
    void Reset();
    void Swap(PixelCanvas& other) noexcept;

    HDC get() const { return dc.get(); }
    HBITMAP bitmapHandle() const { return bitmap.get(); }
    explicit operator bool() const { return bits != nullptr; }
    int Width() const { return width; }
    int Height() const { return height; }
    RECT Bounds() const { return RECT{0, 0, width, height}; }
    uint32_t* Row(int y) const { return bits + static_cast<size_t>(y) * static_cast<size_t>(width); }

    // Copies `area` of `source` to the same place here, clipped to both canvases: BitBlt with SRCCOPY.
    void CopyFrom(const PixelCanvas& source, const RECT& area);
    // Puts the darkened pixels of `area` of `source` at the same place here, clipped to this canvas;
    // where `source` does not reach, black (what AlphaBlend onto a new bitmap leaves there).
    void DimFrom(const PixelCanvas& source, const RECT& area);
    // Puts all of `source` with its top-left corner at `at`, clipped to this canvas: BitBlt with SRCCOPY.
    void Place(const PixelCanvas& source, POINT at);
    // Fills `area` of this canvas (clipped to it) with `source` enlarged `factor` times from the square
    // of it at `from`, every source pixel becoming a factor x factor block with the first at the area's
    // top-left corner, black where the square leaves `source`: what StretchBlt gives for a whole-number
    // enlargement in the default stretch mode. The whole canvas when no area is given.
    void Enlarge(const PixelCanvas& source, POINT from, int factor);
    void Enlarge(const PixelCanvas& source, POINT from, int factor, const RECT& area);
    // Sets every pixel of `area` (clipped to the canvas) to `value`.
    void Fill(const RECT& area, uint32_t value);

private:
    bool Select(kit::UniqueBitmap newBitmap, uint32_t* newBits, int newWidth, int newHeight);

    kit::UniqueDC dc;
    kit::UniqueBitmap bitmap;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr; // owned by `bitmap`
    int width = 0;
    int height = 0;
};

} // namespace capture
