#include "document/Document.h"

#include <cstddef>
#include <utility>

namespace {

BITMAPINFO TopDown32(SIZE size)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return info;
}

} // namespace

namespace {

// Whether the first row in the memory of a 32-bit section is its top row. The system reports the
// height of a top-down section as positive, as it does for any other, so it is asked where pixel (0, 0)
// is: it is set through a context, and the first and the last row are looked at. False where the
// section cannot be selected (it is selected elsewhere).
bool FirstRowOnTop(HBITMAP section, const DIBSECTION& description)
{
    const BITMAP& bm = description.dsBm;
    if (bm.bmHeight == 1) return true;
    auto* first = static_cast<std::uint32_t*>(bm.bmBits);
    std::uint32_t* last = first + static_cast<size_t>(bm.bmHeight - 1) * static_cast<size_t>(bm.bmWidth);
    const std::uint32_t keptFirst = *first;
    const std::uint32_t keptLast = *last;
    kit::UniqueDC dc(::CreateCompatibleDC(nullptr));
    if (!dc) return false;
    const HGDIOBJ previous = ::SelectObject(dc.get(), section);
    if (previous == nullptr) return false;
    ::GdiFlush();
    *first = 0;
    *last = 0;
    ::SetPixelV(dc.get(), 0, 0, RGB(255, 255, 255));
    ::GdiFlush();
    const bool onTop = *first != 0;
    ::SelectObject(dc.get(), previous);
    *first = keptFirst;
    *last = keptLast;
    return onTop;
}

} // namespace

bool IsDocumentPixels(HBITMAP bitmap, SIZE size)
{
    DIBSECTION section{};
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section)) return false;
    const BITMAPINFOHEADER& header = section.dsBmih;
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || section.dsBm.bmBits == nullptr ||
        section.dsBm.bmWidth <= 0 || section.dsBm.bmHeight <= 0) {
        return false;
    }
    if ((size.cx != 0 || size.cy != 0) && (section.dsBm.bmWidth != size.cx || section.dsBm.bmHeight != size.cy)) {
        return false;
    }
    return FirstRowOnTop(bitmap, section);
}

kit::UniqueBitmap MakeDocumentPixels(SIZE size, kit::UniqueBitmap reusable)
{
    if (size.cx <= 0 || size.cy <= 0) return kit::UniqueBitmap();
    if (reusable && IsDocumentPixels(reusable.get(), size)) return reusable;
    reusable.reset(); // freed before the new memory is asked for
    const BITMAPINFO info = TopDown32(size);
    void* bits = nullptr;
    return kit::UniqueBitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

Document::Document() { ::GetLocalTime(&madeAt); }

Document::Document(kit::UniqueBitmap section) : bitmap(std::move(section))
{
    ::GetLocalTime(&madeAt);
    DIBSECTION description{};
    if (bitmap && ::GetObjectW(bitmap.get(), sizeof(description), &description) == sizeof(description)) {
        pixels = static_cast<std::uint32_t*>(description.dsBm.bmBits);
        size = SIZE{description.dsBm.bmWidth, description.dsBm.bmHeight};
    } else {
        bitmap.reset();
    }
}

std::unique_ptr<Document> Document::CopyOf(HBITMAP bitmap, kit::UniqueBitmap reusable)
{
    BITMAP description{};
    if (bitmap == nullptr || !::GetObjectW(bitmap, sizeof(description), &description)) {
        return std::unique_ptr<Document>(new Document());
    }
    const SIZE size{description.bmWidth, description.bmHeight};
    kit::UniqueBitmap copy = MakeDocumentPixels(size, std::move(reusable));
    if (copy) {
        // The system converts any format into the section's as it reads the rows out, top row first.
        BITMAPINFO info = TopDown32(size);
        DIBSECTION section{};
        ::GetObjectW(copy.get(), sizeof(section), &section);
        kit::WindowDC screen(nullptr);
        ::GdiFlush(); // what GDI may still have to write into the source is in it first
        if (::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(size.cy), section.dsBm.bmBits, &info,
                DIB_RGB_COLORS) != size.cy) {
            copy.reset();
        }
    }
    return std::unique_ptr<Document>(new Document(std::move(copy)));
}

std::unique_ptr<Document> Document::Adopt(kit::UniqueBitmap pixels, kit::UniqueBitmap reusable)
{
    if (IsDocumentPixels(pixels.get())) return std::unique_ptr<Document>(new Document(std::move(pixels)));
    return CopyOf(pixels.get(), std::move(reusable));
}

kit::UniqueBitmap Document::TakePixels()
{
    pixels = nullptr;
    size = SIZE{0, 0};
    return std::move(bitmap);
}
