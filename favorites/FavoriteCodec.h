// Bitmaps to blobs and back, the 150 x 150 preview and the time text of a favorite.
//
// Bitmaps are device-dependent and compatible with the screen; blobs are device-independent bitmaps in
// memory form (the layout in favorites/BlobLayout.h): a 40-byte header, the colour table for 8 bits per
// pixel or less, then the rows bottom-up.
#pragma once

#include <windows.h>

#include "kit/Handles.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int PreviewSize = 150;
constexpr COLORREF kPreviewBackground = RGB(245, 245, 245);

// Where the scaled image lies inside the square preview.
struct PreviewPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The image scaled to fit the square with its aspect ratio kept, centred on the shorter axis. Images
// smaller than the square are enlarged the same way.
PreviewPlacement ComputePreviewPlacement(int width, int height);

// The blob of a bitmap, sized exactly from the system's own header; empty when the bitmap cannot be
// read or the memory for the blob cannot be had.
std::vector<uint8_t> EncodeBitmapBlob(HDC screen, HBITMAP bitmap);

// A new screen-compatible bitmap made from a blob, owned by the caller. Null when the blob is not one
// that can be decoded without reading beyond its end (see ValidateBlob).
HBITMAP DecodeBitmapBlob(HDC screen, const uint8_t* data, size_t size);

// The bitmap DecodeBitmapBlob would make of the blob, decoded into `reusable` when that is a bitmap of
// the same kind (compatible with the screen, of the blob's size) and the blob has more than two colours:
// its pixels are all replaced and it is returned. Otherwise, and should that fail, a new bitmap from
// DecodeBitmapBlob, owned by the caller. Null when the blob is not valid; `reusable` is then untouched.
HBITMAP DecodeBitmapBlobInto(HDC screen, const uint8_t* data, size_t size, HBITMAP reusable);

// A bitmap of the screen's format kept in the process's own memory, for pixels on their way into
// another bitmap: a 32-bit section on a 32-bit screen (it holds the pixels a compatible bitmap would,
// and drawing into and out of it never involves the display), a compatible bitmap on any other screen.
HBITMAP CreateWorkBitmap(HDC screen, int width, int height);

// Decodes many preview blobs one after another, as the panel reads them. A blob of the preview size
// goes into one bitmap used again for every such blob (the same pixels a new bitmap from
// DecodeBitmapBlob would get); any other blob gets a bitmap of its own.
class PreviewDecoder {
public:
    explicit PreviewDecoder(HDC screen) : screen(screen) {}
    PreviewDecoder(const PreviewDecoder&) = delete;
    PreviewDecoder& operator=(const PreviewDecoder&) = delete;

    // The decoded bitmap, owned by the decoder and valid until the next call; null as for
    // DecodeBitmapBlob.
    HBITMAP Decode(const uint8_t* data, size_t size);

private:
    HDC screen; // not owned
    kit::UniqueBitmap reused; // PreviewSize x PreviewSize, compatible with the screen
    kit::UniqueBitmap single; // the latest blob of another size
};

// A new 150 x 150 bitmap compatible with the image, owned by the caller.
HBITMAP MakePreview(HBITMAP image);

// The local time now, as the time column stores it: "2015-7-3 09:05:01".
std::wstring FormatFavoriteTime();
