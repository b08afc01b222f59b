/*
 * Checks the ways a document comes by its pixels: copied from a bitmap of any format, copied into
 * pixels an earlier document gave up, or adopted without a copy. Noise makes the pixel values,
 * Bitmap puts them into a GDI bitmap, and PixelsMatch compares the document's memory with the
 * expected values byte by byte. Bitmaps change owner by move, so a test notes a handle before
 * giving it away and compares it afterwards to see whether the memory was kept. The last tests
 * cover the favorite's id and the time of making.
 */
#include "document/Document.h"

#include "kit/Handles.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using test::RawPixels;

// Odd and unequal, so mistakes in row length or swapped sides show. A 24-bit row has 61 * 3 = 183
// bytes and is padded to 184.
constexpr int kWidth = 61;
constexpr int kHeight = 37;

// Noise in all four bytes of each pixel, different for each seed.
std::vector<uint32_t> Noise(uint32_t seed)
{
    std::vector<uint32_t> noise(static_cast<size_t>(kWidth) * kHeight);
    // Each value is the seed of the next, wrapping at 32 bits: seed 5 gives 5 * 1664525 +
    // 1013904223 = 1022226848 first. The same seed always gives the same pixels.
    for (uint32_t& value : noise) value = seed = seed * 1664525u + 1013904223u;
    return noise;
}

BITMAPINFO Format(int bitsPerPixel, bool topDown)
{
    BITMAPINFO info{};
    // A negative height means the top row comes first in memory, a positive one the bottom row.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, topDown ? -kHeight : kHeight, 1,
        static_cast<WORD>(bitsPerPixel), BI_RGB, 0, 0, 0, 0, 0};
    return info;
}

// A bitmap of the noise: a DIB section of the given format, or one compatible with the screen.
kit::UniqueBitmap Bitmap(const std::vector<uint32_t>& noise, int sectionBits, bool topDown = true)
{
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap bitmap;
    // 0 asks for a bitmap in the screen's own format; other values are the bits per pixel of a
    // section.
    if (sectionBits == 0) {
        bitmap.reset(::CreateCompatibleBitmap(screen.get(), kWidth, kHeight));
    } else {
        const BITMAPINFO format = Format(sectionBits, topDown);
        void* bits = nullptr;
        bitmap.reset(::CreateDIBSection(screen.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    }
    // Describes the noise, not the bitmap: SetDIBits converts from 32-bit top-down rows to
    // whatever the bitmap holds. So a bottom-up section shows the same picture, and a 24-bit one
    // loses the fourth byte.
    const BITMAPINFO rows = Format(32, true);
    ::SetDIBits(screen.get(), bitmap.get(), 0, kHeight, noise.data(), &rows, DIB_RGB_COLORS);
    return bitmap;
}

bool PixelsMatch(const Document& document, const std::vector<uint32_t>& expected)
{
    // Rows of 32-bit pixels need no padding, so the whole picture can be compared as one block.
    // The document's own size is not looked at here.
    return document.Pixels() != nullptr && expected.size() == static_cast<size_t>(kWidth) * kHeight &&
        std::memcmp(document.Pixels(), expected.data(), expected.size() * 4) == 0;
}

TEST(Document, ACopyOfAnyBitmapIsATopDown32BitSectionOfItsPixels)
{
    const std::vector<uint32_t> noise = Noise(5);
    kit::UniqueBitmap compatible = Bitmap(noise, 0);
    kit::UniqueBitmap held = Bitmap(noise, 0);
    kit::UniqueBitmap topDown32 = Bitmap(noise, 32);
    kit::UniqueBitmap bottomUp32 = Bitmap(noise, 32, false);
    kit::UniqueBitmap bottomUp24 = Bitmap(noise, 24, false);
    // Still selected into a context of its owner's while it is copied.
    kit::UniqueDC holder(::CreateCompatibleDC(nullptr));
    // Selected only after it was filled, since SetDIBits needs a bitmap that is in no context. A
    // bitmap fits into one memory context at a time, so a copy that selected the source into its
    // own would fail on this case.
    kit::SelectObjectGuard hold(holder.get(), held.get());

    struct Case {
        const char* name;
        HBITMAP bitmap;
    };
    for (const Case& c : {Case{"screen-compatible", compatible.get()}, Case{"selected elsewhere", held.get()},
             Case{"32-bit top-down section", topDown32.get()}, Case{"32-bit bottom-up section", bottomUp32.get()},
             Case{"24-bit section", bottomUp24.get()}}) {
        // The expected pixels are read back from the bitmap and not taken from the noise, which
        // the 24-bit section cannot hold in full.
        const std::vector<uint32_t> given = RawPixels(c.bitmap);
        const std::unique_ptr<Document> document = Document::CopyOf(c.bitmap);
        ASSERT_TRUE(document->HasPixels()) << c.name;
        EXPECT_NE(c.bitmap, document->Bitmap()) << c.name;
        EXPECT_TRUE(IsDocumentPixels(document->Bitmap(), SIZE{kWidth, kHeight})) << c.name;
        EXPECT_EQ(kWidth, document->Size().cx) << c.name;
        EXPECT_EQ(kHeight, document->Size().cy) << c.name;
        // The rows as the system reads them out of the bitmap, top row first, all four bytes.
        EXPECT_TRUE(PixelsMatch(*document, given)) << c.name;
        EXPECT_TRUE(given == RawPixels(c.bitmap)) << c.name; // the bitmap is only read
        EXPECT_FALSE(document->Favorite()) << c.name;
    }
    // Nothing to copy: a document without pixels.
    const std::unique_ptr<Document> empty = Document::CopyOf(nullptr);
    EXPECT_FALSE(empty->HasPixels());
    EXPECT_EQ(nullptr, empty->Pixels());
    EXPECT_EQ(0, empty->Size().cx);
}

TEST(Document, TheCopyGoesIntoReusablePixelsOfItsSizeOnly)
{
    const std::vector<uint32_t> first = Noise(11);
    const std::vector<uint32_t> second = Noise(12);
    kit::UniqueBitmap source = Bitmap(second, 0);

    // The source is a temporary and gone after this statement, so the document must own its
    // pixels.
    std::unique_ptr<Document> earlier = Document::CopyOf(Bitmap(first, 0).get());
    const HBITMAP earlierPixels = earlier->Bitmap();
    std::unique_ptr<Document> next = Document::CopyOf(source.get(), earlier->TakePixels());
    EXPECT_FALSE(earlier->HasPixels()) << "the pixels were handed over";
    EXPECT_EQ(earlierPixels, next->Bitmap()) << "same size: the memory is used again";
    EXPECT_TRUE(PixelsMatch(*next, second)) << "with none of the earlier pixels left";

    // Pixels of another size, or of another kind, are not taken.
    kit::UniqueBitmap smaller(MakeDocumentPixels(SIZE{kWidth - 1, kHeight}));
    const HBITMAP smallerHandle = smaller.get();
    next = Document::CopyOf(source.get(), std::move(smaller));
    EXPECT_NE(smallerHandle, next->Bitmap());
    EXPECT_TRUE(IsDocumentPixels(next->Bitmap(), SIZE{kWidth, kHeight}));
    // Right in size and depth, but its rows lie the other way up in memory: filled as if top-down,
    // the picture would be upside down.
    kit::UniqueBitmap bottomUp = Bitmap(first, 32, false);
    const HBITMAP bottomUpHandle = bottomUp.get();
    next = Document::CopyOf(source.get(), std::move(bottomUp));
    EXPECT_NE(bottomUpHandle, next->Bitmap());
    EXPECT_TRUE(PixelsMatch(*next, second));
}

TEST(Document, AdoptingKeepsADocumentsKindOfPixelsAndCopiesTheRest)
{
    const std::vector<uint32_t> noise = Noise(21);
    kit::UniqueBitmap own = Bitmap(noise, 32);
    const HBITMAP ownHandle = own.get();
    std::unique_ptr<Document> adopted = Document::Adopt(std::move(own));
    // The same handle means the section was taken over as it is, without a copy.
    EXPECT_EQ(ownHandle, adopted->Bitmap());
    EXPECT_TRUE(PixelsMatch(*adopted, noise));

    kit::UniqueBitmap compatible = Bitmap(noise, 0);
    const HBITMAP compatibleHandle = compatible.get();
    adopted = Document::Adopt(std::move(compatible));
    EXPECT_NE(compatibleHandle, adopted->Bitmap());
    EXPECT_TRUE(IsDocumentPixels(adopted->Bitmap(), SIZE{kWidth, kHeight}));
    // All four bytes are compared with the noise, so this counts on a screen format of 32 bits per
    // pixel.
    EXPECT_TRUE(PixelsMatch(*adopted, noise));

    EXPECT_FALSE(Document::Adopt(kit::UniqueBitmap())->HasPixels());
}

TEST(Document, KeepsTheFavoriteItCameFromOrWasStoredAs)
{
    std::unique_ptr<Document> document = Document::CopyOf(Bitmap(Noise(1), 0).get());
    EXPECT_FALSE(document->Favorite()) << "a fresh document is no favorite";
    // Ids past 32 bits stay whole.
    const FavoriteId id = (FavoriteId{1} << 33) + 7;
    document->SetFavorite(id);
    ASSERT_TRUE(document->Favorite());
    EXPECT_EQ(id, *document->Favorite());
    // Its pixels may go to the next document; its identity stays until the favorite goes.
    kit::UniqueBitmap taken = document->TakePixels();
    EXPECT_TRUE(taken);
    // Compared without dereferencing: a lost favorite would simply be unequal.
    EXPECT_EQ(id, document->Favorite());
    document->ForgetFavorite();
    EXPECT_FALSE(document->Favorite());
}

TEST(Document, KnowsWhenItWasMade)
{
    SYSTEMTIME before{}, after{};
    ::GetLocalTime(&before);
    const std::unique_ptr<Document> document = Document::CopyOf(Bitmap(Noise(2), 0).get());
    ::GetLocalTime(&after);
    // Only an ascending number, not a true count of minutes. 400 per year is enough: 31 December
    // gives 12 * 32 + 31 = 415, and the next 1 January 400 + 33 = 433. Seconds are left out.
    auto minutes = [](const SYSTEMTIME& t) { return (t.wYear * 400 + t.wMonth * 32 + t.wDay) * 1440 + t.wHour * 60 + t.wMinute; };
    EXPECT_LE(minutes(before), minutes(document->MadeAt()));
    EXPECT_LE(minutes(document->MadeAt()), minutes(after));
}

} // namespace
