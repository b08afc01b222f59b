// The store keeps preview i with entry i whatever size the stored previews have.
#include "favorites/FavoriteCodec.h"
#include "favorites/FavoriteStore.h"
#include "favorites/BlobLayout.h"
#include "tests/TestSupport.h"
#include "tests/favorites/GeneratedBlob.h"

#include <gtest/gtest.h>

namespace {

kit::UniqueBitmap Filled(int width, int height, COLORREF colour)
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

COLORREF CentreOfImage(const FavoriteStore& store, int index)
{
    kit::WindowDC screen(nullptr);
    kit::MemoryCanvas canvas(screen.get(), PreviewSize, PreviewSize);
    ::ImageList_Draw(store.previews.get(), index, canvas.get(), 0, 0, ILD_IMAGE);
    return ::GetPixel(canvas.get(), PreviewSize / 2, PreviewSize / 2);
}

} // namespace

TEST(FavoriteStore, PreviewsOfAnotherSizeBecomeBlankSquaresAndKeepTheIndicesInStep)
{
    FavoriteStore store;
    const struct {
        int width, height;
        COLORREF colour;
        COLORREF shown;
    } previews[] = {
        {300, 150, RGB(255, 0, 0), kPreviewBackground}, // the list would cut it into two images
        {10, 10, RGB(0, 255, 0), kPreviewBackground},   // the list would take no image from it
        {150, 300, RGB(0, 0, 255), kPreviewBackground},
        {150, 150, RGB(200, 100, 0), RGB(200, 100, 0)},
    };
    for (const auto& p : previews) {
        kit::UniqueBitmap preview = Filled(p.width, p.height, p.colour);
        store.Append(FavoriteEntry{}, preview.get());
    }
    ASSERT_EQ(4u, store.entries.size());
    ASSERT_EQ(4, ::ImageList_GetImageCount(store.previews.get()));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(previews[i].shown, CentreOfImage(store, i)) << "preview " << i;
}

namespace {

// The pixels of preview `index` as the list draws them.
test::Pixels ImageOf(const FavoriteStore& store, int index)
{
    kit::WindowDC screen(nullptr);
    kit::MemoryCanvas canvas(screen.get(), PreviewSize, PreviewSize);
    ::ImageList_Draw(store.previews.get(), index, canvas.get(), 0, 0, ILD_IMAGE);
    return test::ReadDC(canvas.get(), RECT{0, 0, PreviewSize, PreviewSize});
}

using test::GeneratedBlob;

} // namespace

TEST(FavoriteStore, ThePreviewDecoderGivesThePixelsOfANewBitmapForEveryDepth)
{
    kit::WindowDC screen(nullptr);
    PreviewDecoder decoder(screen.get());
    int seed = 0;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        for (SIZE size : {SIZE{PreviewSize, PreviewSize}, SIZE{PreviewSize, 90}}) {
            const std::vector<uint8_t> blob = GeneratedBlob(size.cx, size.cy, bits, ++seed);
            kit::UniqueBitmap fresh(DecodeBitmapBlob(screen.get(), blob.data(), blob.size()));
            HBITMAP decoded = decoder.Decode(blob.data(), blob.size());
            ASSERT_NE(nullptr, fresh.get());
            ASSERT_NE(nullptr, decoded) << bits << " bits";
            const test::Pixels a = test::ReadBitmap(fresh.get());
            const test::Pixels b = test::ReadBitmap(decoded);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            EXPECT_TRUE(a.data == b.data) << bits << " bits, " << size.cx << " x " << size.cy;
        }
    }
    const std::vector<uint8_t> cut = GeneratedBlob(PreviewSize, PreviewSize, 32, 99);
    EXPECT_EQ(nullptr, decoder.Decode(cut.data(), cut.size() - 1));
    EXPECT_EQ(nullptr, decoder.Decode(nullptr, 0));
}

TEST(FavoriteStore, InsertingMovesTheLaterPreviewsWithTheirEntries)
{
    FavoriteStore store;
    const COLORREF colours[] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)};
    for (COLORREF colour : colours) {
        kit::UniqueBitmap preview = Filled(PreviewSize, PreviewSize, colour);
        FavoriteEntry entry;
        entry.id = GetRValue(colour);
        store.Append(std::move(entry), preview.get());
    }
    // In front, in the middle, at the end, and past the end (which appends).
    const struct {
        size_t index;
        COLORREF colour;
    } inserts[] = {{0, RGB(1, 2, 3)}, {2, RGB(4, 5, 6)}, {5, RGB(7, 8, 9)}, {99, RGB(0, 0, 40)}};
    for (const auto& insert : inserts) {
        kit::UniqueBitmap preview = Filled(PreviewSize, PreviewSize, insert.colour);
        FavoriteEntry entry;
        entry.id = 1000 + GetBValue(insert.colour);
        store.Insert(insert.index, std::move(entry), preview.get());
    }
    const struct {
        int id;
        COLORREF colour;
    } expected[] = {{1003, RGB(1, 2, 3)}, {10, RGB(10, 0, 0)}, {1006, RGB(4, 5, 6)}, {20, RGB(20, 0, 0)},
        {30, RGB(30, 0, 0)}, {1009, RGB(7, 8, 9)}, {1040, RGB(0, 0, 40)}};
    ASSERT_EQ(std::size(expected), store.entries.size());
    ASSERT_EQ(static_cast<int>(std::size(expected)), ::ImageList_GetImageCount(store.previews.get()));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const COLORREF colour = expected[i].colour;
        EXPECT_EQ(expected[i].id, store.entries[i].id) << i;
        const test::Pixels shown = ImageOf(store, static_cast<int>(i));
        const uint32_t want = test::Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        EXPECT_EQ(want, shown.At(0, 0)) << i;
        EXPECT_EQ(want, shown.At(PreviewSize - 1, PreviewSize - 1)) << i;
    }
}

TEST(FavoriteStore, ReservingRoomKeepsAnEmptyStoreEmptyAndAFilledOneAsItIs)
{
    FavoriteStore store;
    store.Reserve(500);
    EXPECT_EQ(0, ::ImageList_GetImageCount(store.previews.get()));
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(store.previews.get(), &cx, &cy);
    EXPECT_EQ(PreviewSize, cx);
    EXPECT_EQ(PreviewSize, cy);
    kit::UniqueBitmap preview = Filled(PreviewSize, PreviewSize, RGB(9, 9, 9));
    for (int i = 0; i < 120; ++i) store.Append(FavoriteEntry{}, preview.get());
    const HIMAGELIST list = store.previews.get();
    store.Reserve(1000);
    EXPECT_EQ(list, store.previews.get()) << "a store with previews keeps its image list";
    EXPECT_EQ(120, ::ImageList_GetImageCount(store.previews.get()));
    EXPECT_EQ(test::Rgb(9, 9, 9), ImageOf(store, 119).At(75, 75));
}

TEST(FavoriteStore, BatchedAppendsGiveTheSamePreviewsAsSingleOnes)
{
    // More than a batch, so that a full batch and a partial one reach the image list; every fifth
    // preview has another size and becomes a blank square.
    const int count = FavoriteStore::kBatchImages + 7;
    FavoriteStore single, batched;
    for (int i = 0; i < count; ++i) {
        const int side = i % 5 == 4 ? 90 : PreviewSize;
        kit::UniqueBitmap preview = Filled(side, side, RGB(i * 7, 255 - i, i * 3));
        FavoriteEntry entry;
        entry.id = i;
        single.Append(entry, preview.get());
        batched.AppendBatched(entry, preview.get());
    }
    batched.FinishAppending();
    batched.FinishAppending(); // nothing more to do
    ASSERT_EQ(count, ::ImageList_GetImageCount(batched.previews.get()));
    ASSERT_EQ(static_cast<size_t>(count), batched.entries.size());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(i, batched.entries[static_cast<size_t>(i)].id);
        EXPECT_TRUE(ImageOf(single, i).data == ImageOf(batched, i).data) << "preview " << i;
    }
    // An insertion while previews wait puts them in first.
    kit::UniqueBitmap last = Filled(PreviewSize, PreviewSize, RGB(1, 1, 1));
    batched.AppendBatched(FavoriteEntry{}, last.get());
    batched.Insert(0, FavoriteEntry{}, last.get());
    EXPECT_EQ(count + 2, ::ImageList_GetImageCount(batched.previews.get()));
    EXPECT_EQ(test::Rgb(1, 1, 1), ImageOf(batched, count + 1).At(10, 10));
    EXPECT_TRUE(ImageOf(single, 0).data == ImageOf(batched, 1).data);
}
