#include "favorites/FavoriteCodec.h"

#include "favorites/BlobLayout.h"
#include "kit/Handles.h"

#include <cstring>
#include <new>

namespace {

// The x87 unit of the 32-bit build keeps intermediate results wider than a float until they are
// stored; the store rounds them to single precision, as SSE arithmetic would have from the start.
float Single(float value)
{
    volatile float stored = value;
    return stored;
}

} // namespace

PreviewPlacement ComputePreviewPlacement(int width, int height)
{
    PreviewPlacement placement;
    if (width <= 0 || height <= 0) return placement;
    const int longer = width >= height ? width : height;
    // Single precision on purpose: it decides the truncated sizes, e.g. 1080 * (150 / 1920) = 84, and
    // a longer side of 265 becomes 150 pixels where wider arithmetic would make it 149.
    const float scale = Single(static_cast<float>(PreviewSize) / static_cast<float>(longer));
    placement.width = static_cast<int>(Single(static_cast<float>(width) * scale));
    placement.height = static_cast<int>(Single(static_cast<float>(height) * scale));
    if (width > height) {
        placement.y = (PreviewSize - placement.height) / 2;
    } else if (width < height) {
        placement.x = (PreviewSize - placement.width) / 2;
    }
    return placement;
}

std::vector<uint8_t> EncodeBitmapBlob(HDC screen, HBITMAP bitmap)
{
    BITMAP description{};
    if (bitmap == nullptr || !::GetObjectW(bitmap, sizeof(description), &description)) return {};

    const int bitsPerPixel = description.bmPlanes * description.bmBitsPixel;
    const size_t colourEntries = ColourTableEntries(bitsPerPixel);
    const size_t tableBytes = 4 * colourEntries;

    // Query pass: the system fills in the header it will deliver the pixels for.
    std::vector<uint8_t> scratch(kBlobHeaderSize + tableBytes);
    auto* info = reinterpret_cast<BITMAPINFO*>(scratch.data());
    info->bmiHeader.biSize = static_cast<DWORD>(kBlobHeaderSize);
    info->bmiHeader.biWidth = description.bmWidth;
    info->bmiHeader.biHeight = description.bmHeight;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info->bmiHeader.biCompression = BI_RGB;
    if (!::GetDIBits(screen, bitmap, 0, static_cast<UINT>(description.bmHeight), nullptr, info, DIB_RGB_COLORS))
        return {};
    BITMAPINFOHEADER header = info->bmiHeader;
    const size_t rowsBytes = RowBytes(header.biWidth, header.biBitCount) * static_cast<size_t>(header.biHeight);
    // The data pass writes whole padded rows, so the buffer never gets less than those.
    if (header.biSizeImage < rowsBytes) header.biSizeImage = static_cast<DWORD>(rowsBytes);

    std::vector<uint8_t> blob;
    try {
        blob.assign(kBlobHeaderSize + tableBytes + header.biSizeImage, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::memcpy(blob.data(), &header, kBlobHeaderSize);

    // Data pass: rows into the blob, colour table right behind the header.
    if (!::GetDIBits(screen, bitmap, 0, static_cast<UINT>(header.biHeight), blob.data() + kBlobHeaderSize + tableBytes,
            reinterpret_cast<BITMAPINFO*>(blob.data()), DIB_RGB_COLORS))
        return {};
    return blob;
}

HBITMAP DecodeBitmapBlob(HDC screen, const uint8_t* data, size_t size)
{
    const std::optional<BlobInfo> layout = ValidateBlob(data, size);
    if (!layout) return nullptr;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(data);
    return ::CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, data + layout->pixelOffset, info, DIB_RGB_COLORS);
}

namespace {

// True when `bitmap` is what CreateDIBitmap makes on the screen for a blob of this size and more than
// two colours: a compatible bitmap, not a section.
bool IsCompatibleOfSize(HDC screen, HBITMAP bitmap, const BlobHeader& header)
{
    DIBSECTION section{};
    const int described = bitmap != nullptr ? ::GetObjectW(bitmap, sizeof(section), &section) : 0;
    const BITMAP& description = section.dsBm;
    return described == sizeof(BITMAP) && header.bitsPerPixel > 1 && description.bmWidth == header.width &&
        description.bmHeight == header.height && description.bmPlanes == ::GetDeviceCaps(screen, PLANES) &&
        description.bmBitsPixel == ::GetDeviceCaps(screen, BITSPIXEL);
}

// Sets every row of a valid blob into a bitmap of its size, as CreateDIBitmap sets them into the new one.
bool SetBlobPixels(HDC screen, HBITMAP bitmap, const uint8_t* data, const BlobInfo& layout)
{
    const auto* info = reinterpret_cast<const BITMAPINFO*>(data);
    const UINT rows = static_cast<UINT>(layout.header.height);
    return ::SetDIBits(screen, bitmap, 0, rows, data + layout.pixelOffset, info, DIB_RGB_COLORS) == static_cast<int>(rows);
}

} // namespace

HBITMAP DecodeBitmapBlobInto(HDC screen, const uint8_t* data, size_t size, HBITMAP reusable)
{
    const std::optional<BlobInfo> layout = ValidateBlob(data, size);
    if (!layout) return nullptr;
    // A bitmap that was in use a moment ago is written several times faster than a new one, whose
    // memory is fresh pages.
    if (IsCompatibleOfSize(screen, reusable, layout->header) && SetBlobPixels(screen, reusable, data, *layout))
        return reusable;
    return DecodeBitmapBlob(screen, data, size);
}

HBITMAP CreateWorkBitmap(HDC screen, int width, int height)
{
    if (kit::Is32BitDevice(screen)) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        if (HBITMAP section = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) return section;
    }
    return ::CreateCompatibleBitmap(screen, width, height);
}

HBITMAP PreviewDecoder::Decode(const uint8_t* data, size_t size)
{
    single.reset();
    if (data == nullptr) return nullptr;
    const std::optional<BlobInfo> layout = ValidateBlob(data, size);
    if (!layout) return nullptr;
    const BlobHeader& header = layout->header;
    // CreateDIBitmap makes a compatible bitmap and sets the bits into it; for a preview-sized blob that
    // is done here into the one bitmap, of the screen's format. Two-colour blobs are left to
    // CreateDIBitmap, which may make a monochrome bitmap of them.
    if (header.width == PreviewSize && header.height == PreviewSize && header.bitsPerPixel > 1) {
        if (!reused) reused.reset(CreateWorkBitmap(screen, PreviewSize, PreviewSize));
        if (reused && SetBlobPixels(screen, reused.get(), data, *layout)) return reused.get();
        return nullptr;
    }
    single.reset(DecodeBitmapBlob(screen, data, size));
    return single.get();
}

HBITMAP MakePreview(HBITMAP image)
{
    BITMAP description{};
    if (image == nullptr || !::GetObjectW(image, sizeof(description), &description)) return nullptr;

    kit::UniqueDC source(::CreateCompatibleDC(nullptr));
    kit::UniqueDC target(::CreateCompatibleDC(nullptr));
    kit::SelectObjectGuard selectImage(source.get(), image);
    HBITMAP preview = ::CreateCompatibleBitmap(source.get(), PreviewSize, PreviewSize);
    if (preview == nullptr) return nullptr;

    const PreviewPlacement place = ComputePreviewPlacement(description.bmWidth, description.bmHeight);
    {
        kit::SelectObjectGuard selectPreview(target.get(), preview);
        kit::UniqueBrush background(::CreateSolidBrush(kPreviewBackground));
        const RECT square{0, 0, PreviewSize, PreviewSize};
        ::FillRect(target.get(), &square, background.get());
        ::SetStretchBltMode(target.get(), HALFTONE);
        ::SetBrushOrgEx(target.get(), 0, 0, nullptr); // HALFTONE wants the brush origin reset after it
        ::StretchBlt(target.get(), place.x, place.y, place.width, place.height, source.get(), 0, 0,
            description.bmWidth, description.bmHeight, SRCCOPY);
    }
    return preview;
}

std::wstring FormatFavoriteTime()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return FormatFavoriteTimeText(DateTimeFields{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}
