// The current image as a document: its pixels, when it was made, and which favorite it is. It knows no
// window; the viewer keeps its own zoom and scroll over it.
#pragma once

#include <windows.h>

#include "markup/Markup.h"
#include "kit/Handles.h"

#include <cstdint>
#include <memory>
#include <optional>

// A favorite's row id; the same type as the favorites' own.
using FavoriteId = std::int64_t;

class Document {
public:
    // A document without pixels: what a capture that could not be made leaves current.
    Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // A document of a copy of `bitmap`, of any format, made now. `reusable`, pixels no longer needed,
    // takes the copy where it is a 32-bit top-down section of that size (memory already in use is
    // written several times faster than fresh pages); it is dropped otherwise. Without pixels when
    // `bitmap` is null or no copy could be made.
    static std::unique_ptr<Document> CopyOf(HBITMAP bitmap, kit::UniqueBitmap reusable = kit::UniqueBitmap());
    // A document of `pixels` itself where they are a 32-bit top-down section (see IsDocumentPixels),
    // made now; of a copy of them otherwise (as CopyOf, `reusable` taking the copy).
    static std::unique_ptr<Document> Adopt(kit::UniqueBitmap pixels, kit::UniqueBitmap reusable = kit::UniqueBitmap());

    bool HasPixels() const { return static_cast<bool>(bitmap); }
    // The pixels as a bitmap, owned by the document; null without pixels. A DIB section: 32 bits per
    // pixel, the top row first, rows of Size().cx pixels without padding.
    HBITMAP Bitmap() const { return bitmap.get(); }
    // The pixels themselves, blue, green, red and a fourth byte each; null without pixels.
    std::uint32_t* Pixels() const { return pixels; }
    SIZE Size() const { return size; }
    // The local time the document was made: names the file it is saved to.
    const SYSTEMTIME& MadeAt() const { return madeAt; }
    // A document standing for another (its flattened output) takes that one's time.
    void SetMadeAt(const SYSTEMTIME& at) { madeAt = at; }

    // The favorite the document came from or was stored as; none for a fresh capture, or once that
    // favorite was deleted.
    const std::optional<FavoriteId>& Favorite() const { return favorite; }
    void SetFavorite(FavoriteId id) { favorite = id; }
    void ForgetFavorite() { favorite.reset(); }

    // Where on the virtual screen a region capture took the pixels from; empty for any other document.
    const RECT& CapturedFrom() const { return capturedFrom; }
    void SetCapturedFrom(const RECT& place) { capturedFrom = place; }
    // The shapes drawn on the document, their crop and their history: replacing the document
    // replaces them.
    editor::Markup& Markup() { return markup; }
    const editor::Markup& Markup() const { return markup; }

    // Hands the pixels over, for the next document to be written into; the document has none after.
    kit::UniqueBitmap TakePixels();

private:
    // Takes `section` over (a 32-bit top-down DIB section, or null).
    explicit Document(kit::UniqueBitmap section);

    kit::UniqueBitmap bitmap;
    std::uint32_t* pixels = nullptr; // the section's bits, owned with `bitmap`
    SIZE size{0, 0};
    SYSTEMTIME madeAt{};
    std::optional<FavoriteId> favorite;
    RECT capturedFrom{};
    editor::Markup markup;
};

// Whether `bitmap` is a document's kind of pixels: a 32-bit top-down DIB section, of `size` where that
// is given (non-zero).
bool IsDocumentPixels(HBITMAP bitmap, SIZE size = SIZE{0, 0});

// A new 32-bit top-down DIB section of `size` for a document, or `reusable` where that already is one
// of that size (dropped otherwise). Null when `size` is empty or the memory cannot be had.
kit::UniqueBitmap MakeDocumentPixels(SIZE size, kit::UniqueBitmap reusable = kit::UniqueBitmap());
