// The store keeps preview i with entry i whatever size the stored previews have, and the database
// fills it, from a full load or piece by piece, with what the rows hold.
#include "favorites/FavoriteCodec.h"
#include "favorites/FavoriteStore.h"
#include "favorites/BlobLayout.h"
#include "favorites/FavoriteImages.h"
#include "tests/FavoriteFile.h"
#include "tests/TestSupport.h"
#include "tests/favorites/FavoriteListing.h"
#include "tests/favorites/FavoritePictures.h"
#include "tests/favorites/GeneratedBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

namespace {

using test::SolidBitmap;

// Gives the one pixel in the middle of the preview, which DrawPreview puts at the canvas's top
// left corner. One pixel says enough for previews of a single colour and for blank squares; a
// patterned preview needs PreviewPixels, which returns the whole square.
COLORREF CentreOfImage(const FavoriteStore& store, int index)
{
    kit::WindowDC screen(nullptr);
    kit::MemoryCanvas canvas(screen.get(), PreviewSize, PreviewSize);
    store.DrawPreview(static_cast<size_t>(index), canvas.get(), 0, 0);
    return ::GetPixel(canvas.get(), PreviewSize / 2, PreviewSize / 2);
}

} // namespace

// Counting the images would not be enough here. Cut up as the notes below say, the first bitmap
// would add two images, the second none and the other two one each, and 2 + 0 + 1 + 1 is four as
// well. So the colour behind each index is compared too.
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
        // The bitmap is destroyed at the end of each pass, long before the previews are drawn, so
        // the store has to hold the pixels itself and not the handle it was given.
        kit::UniqueBitmap preview = SolidBitmap(p.width, p.height, p.colour);
        store.Append(FavoriteEntry{}, preview.get());
    }
    ASSERT_EQ(4u, store.entries.size());
    ASSERT_EQ(4, ::ImageList_GetImageCount(store.previews.get()));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(previews[i].shown, CentreOfImage(store, i)) << "preview " << i;
}

namespace {

using test::GeneratedBlob;
using test::PreviewPixels;

} // namespace

// One decoder takes all twelve blobs in turn, six depths in two heights, so anything left over
// from the blob before would show as a difference from the bitmap that DecodeBitmapBlob makes
// afresh for the same bytes.
TEST(FavoriteStore, ThePreviewDecoderGivesThePixelsOfANewBitmapForEveryDepth)
{
    kit::WindowDC screen(nullptr);
    PreviewDecoder decoder(screen.get());
    int seed = 0;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        for (SIZE size : {SIZE{PreviewSize, PreviewSize}, SIZE{PreviewSize, 90}}) {
            // The seed goes up with each blob, from 1 to 12, so a decoder that handed back its
            // previous picture could not pass by luck.
            const std::vector<uint8_t> blob = GeneratedBlob(size.cx, size.cy, bits, ++seed);
            kit::UniqueBitmap fresh(DecodeBitmapBlob(screen.get(), blob.data(), blob.size()));
            // Decode returns a plain handle that the test does not delete, while the fresh bitmap
            // is owned by its holder. The pixels are read before the decoder is called again.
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
    // The decoder has already decoded twelve blobs when it gets these, so null also shows that it
    // does not fall back on an earlier picture. One missing byte at the end is enough for a
    // refusal.
    const std::vector<uint8_t> cut = GeneratedBlob(PreviewSize, PreviewSize, 32, 99);
    EXPECT_EQ(nullptr, decoder.Decode(cut.data(), cut.size() - 1));
    EXPECT_EQ(nullptr, decoder.Decode(nullptr, 0));
}

// Traced by id, the list starts as 10, 20, 30. Index 0 gives 1003, 10, 20, 30; index 2 gives 1003,
// 10, 1006, 20, 30; index 5 is then the end and takes 1009; index 99 lies past it and 1040 is
// appended.
TEST(FavoriteStore, InsertingMovesTheLaterPreviewsWithTheirEntries)
{
    FavoriteStore store;
    const COLORREF colours[] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)};
    for (COLORREF colour : colours) {
        kit::UniqueBitmap preview = SolidBitmap(PreviewSize, PreviewSize, colour);
        FavoriteEntry entry;
        // The id comes from the red part of the colour, so the entry and its preview can be
        // matched after the moves. The inserted ones use 1000 plus the blue part, which keeps the
        // two groups apart.
        entry.id = GetRValue(colour);
        store.Append(std::move(entry), preview.get());
    }
    // In front, in the middle, at the end, and past the end (which appends).
    const struct {
        size_t index;
        COLORREF colour;
    } inserts[] = {{0, RGB(1, 2, 3)}, {2, RGB(4, 5, 6)}, {5, RGB(7, 8, 9)}, {99, RGB(0, 0, 40)}};
    for (const auto& insert : inserts) {
        kit::UniqueBitmap preview = SolidBitmap(PreviewSize, PreviewSize, insert.colour);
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
        const test::Pixels shown = PreviewPixels(store, static_cast<int>(i));
        const uint32_t want = test::Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        // Two opposite corners are compared, so a square that was moved only in part or drawn with
        // an offset is noticed as well.
        EXPECT_EQ(want, shown.At(0, 0)) << i;
        EXPECT_EQ(want, shown.At(PreviewSize - 1, PreviewSize - 1)) << i;
    }
}

// With the database: what is saved comes back in the store, whichever way it is read.
TEST(FavoriteStore, SavesLoadsAndOpensBitmaps)
{
    // Locals are destroyed in reverse order, so the database declared after the directory goes
    // before it.
    test::TempWorkDir dir;
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    kit::UniqueBitmap image = test::Pattern(64, 40, 1);
    kit::UniqueBitmap preview(MakePreview(image.get()));

    // The ids start at 0, so the -1 below shows that a refused save writes its out-parameter too.
    FavoriteId none = 0, first = 0, second = 0;
    const db::Result withoutImage = SaveFavorite(db, nullptr, preview.get(), L"none", none);
    EXPECT_EQ(SQLITE_MISUSE, withoutImage.code);
    EXPECT_EQ(L"", withoutImage.text) << "no database call failed";
    EXPECT_EQ(-1, none);
    EXPECT_TRUE(SaveFavorite(db, image.get(), preview.get(), L"first", first));
    kit::UniqueBitmap other = test::Pattern(20, 30, 2);
    kit::UniqueBitmap otherPreview(MakePreview(other.get()));
    EXPECT_TRUE(SaveFavorite(db, other.get(), otherPreview.get(), L"second", second));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    // Two names and not three: the save without an image was turned down before a row was written.
    EXPECT_EQ(std::vector<std::wstring>({L"first", L"second"}), test::RawDb().FavoriteNames());

    FavoriteStore store;
    test::AppendEveryFavorite(db, store);
    ASSERT_EQ(2u, store.entries.size());
    EXPECT_EQ(2, ::ImageList_GetImageCount(store.previews.get()));
    // Saved within the same second or one apart: the later row comes first either way.
    EXPECT_EQ(L"second", store.entries[0].name);
    EXPECT_EQ(second, store.entries[0].id);
    // The size is that of the 20 x 30 image, not of the preview stored beside it.
    EXPECT_EQ(20, store.entries[0].imageSize.cx);
    EXPECT_EQ(30, store.entries[0].imageSize.cy);
    EXPECT_TRUE(ParseFavoriteTime(store.entries[1].time).has_value());

    kit::UniqueBitmap holder;
    // Set to a value the call should not give, so that Loaded can only come from the call itself.
    // The same is done before the failing read further down, the other way round.
    ImageLoad load = ImageLoad::Damaged;
    EXPECT_TRUE(LoadFavoriteImage(db, first, holder, load));
    EXPECT_EQ(ImageLoad::Loaded, load);
    EXPECT_TRUE(test::SamePixels(image.get(), holder.get()));
    // A plain copy of the handle for comparing; the holder keeps owning the bitmap. A load that
    // finds no row counts as a success with Empty, and neither that nor a failed read may replace
    // the picture.
    HBITMAP kept = holder.get();
    EXPECT_TRUE(LoadFavoriteImage(db, 9999, holder, load));
    EXPECT_EQ(ImageLoad::Empty, load);
    EXPECT_EQ(kept, holder.get()) << "a missing row leaves the holder as it was";

    // Each failed save hands back its own reason, also when the log holds earlier ones.
    test::RawDb().Exec("DROP TABLE tbl_favorite");
    // The second pass runs when one failure has already been logged. A message begins with "time :
    // " at position 0, so searching from position 1 finds something only if a second message was
    // appended.
    for (int attempt = 0; attempt < 2; ++attempt) {
        FavoriteId lost = 0;
        const db::Result failed = SaveFavorite(db, image.get(), preview.get(), L"lost", lost);
        EXPECT_TRUE(failed.Failed()) << attempt;
        EXPECT_EQ(-1, lost);
        EXPECT_TRUE(std::regex_match(failed.text, test::kDatabaseReason)) << testing::PrintToString(failed.text);
        EXPECT_EQ(std::wstring::npos, failed.text.find(L"time : ", 1)) << "one message, not the log's earlier ones";
    }
    load = ImageLoad::Loaded;
    const db::Result unread = LoadFavoriteImage(db, first, holder, load);
    EXPECT_TRUE(std::regex_match(unread.text, test::kDatabaseReason)) << testing::PrintToString(unread.text);
    EXPECT_EQ(ImageLoad::Damaged, load) << "a failed read: the image stays as it was";
    EXPECT_EQ(kept, holder.get());
}

// Follows entries from a bare listing to the state a full load gives them, then takes the data
// away under a listing. The days run from 1 to 6 with i, and the newest is listed first, so entry
// 0 is f5, entry 1 is f4, the row without a preview, and entry 5 is f0.
TEST(FavoriteStore, EntriesListedByIdAndReadLaterMatchAFullLoadAndRowsGoneMeanwhileGoBlank)
{
    test::TempWorkDir dir;
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    {
        // In a block of its own, so this connection is gone before the stores read the file. Each
        // row has another image size, from 20 x 10 to 25 x 15, which lets the comparison notice
        // swapped rows.
        test::RawDb raw;
        for (int i = 0; i < 6; ++i) {
            kit::UniqueBitmap image = test::Pattern(20 + i, 10 + i, i);
            kit::UniqueBitmap preview(MakePreview(image.get()));
            raw.InsertFavorite(L"f" + std::to_wstring(i), L"2022-5-" + std::to_wstring(i + 1) + L" 08:00:00", test::Blob(image.get()),
                i == 4 ? std::vector<uint8_t>() : test::Blob(preview.get()), 20 + i, 10 + i);
        }
    }
    FavoriteStore full, listed;
    test::AppendEveryFavorite(db, full);
    bool done = false;
    EXPECT_TRUE(listed.ListIds(db, done) && done);
    ASSERT_EQ(6u, listed.entries.size());
    for (const FavoriteEntry& entry : listed.entries) {
        EXPECT_TRUE(entry.unread && entry.listedOnly);
        EXPECT_EQ(-1, entry.image) << "no square before it is read";
    }

    // In pieces and out of order, as the panel draws them: every entry is read once and ends as the
    // full load has it (the row without a preview as a blank square).
    EXPECT_TRUE(listed.ReadEnds(db, 3, 2, done) && done);
    // Start 3 and count 2 cover entries 3 and 4, so entry 5 is the first one that has to stay
    // unread.
    EXPECT_FALSE(listed.entries[4].unread);
    EXPECT_TRUE(listed.entries[5].unread);
    // The count of 32 goes far beyond the six entries and has to end at the last one. Entries 3
    // and 4 lie in the range although they have been read before.
    EXPECT_TRUE(listed.ReadEnds(db, 0, 32, done) && done);
    for (size_t i = 0; i < 6; ++i) {
        const FavoriteEntry& a = full.entries[i];
        const FavoriteEntry& b = listed.entries[i];
        EXPECT_FALSE(b.unread) << i;
        EXPECT_EQ(a.id, b.id) << i;
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.time, b.time) << i;
        EXPECT_EQ(a.imageSize.cx, b.imageSize.cx) << i;
        EXPECT_EQ(a.imageSize.cy, b.imageSize.cy) << i;
        EXPECT_TRUE(PreviewPixels(full, static_cast<int>(i)).data == PreviewPixels(listed, static_cast<int>(i)).data) << i;
    }

    // A row deleted behind the listing's back, and a file that can no longer be read at all.
    FavoriteStore late;
    // This store has listed f5 as its entry 0 before the row is deleted, so it still holds an id
    // that no longer leads anywhere.
    late.ListIds(db, done);
    test::RawDb().Exec("DELETE FROM tbl_favorite WHERE name = 'f5'");
    // A row that is gone is no failure: the read succeeds, and the entry counts as read, with size
    // 0 and a blank square.
    EXPECT_TRUE(late.ReadEnds(db, 0, 1, done));
    const test::Pixels blank = PreviewPixels(late, 0);
    EXPECT_FALSE(late.entries[0].unread);
    EXPECT_EQ(0, late.entries[0].imageSize.cx);
    EXPECT_EQ(test::Rgb(245, 245, 245), blank.At(75, 75));
    test::RawDb().Exec("DROP TABLE tbl_favorite");
    // A connection that reads the schema afresh cannot even prepare the statement.
    test::FavoriteFile fresh;
    // OpenFile leaves the table missing, which the failure below depends on.
    fresh.OpenFile();
    const db::Result failed = late.ReadEnds(fresh, 1, 2, done);
    EXPECT_EQ(SQLITE_ERROR, failed.code);
    EXPECT_TRUE(done) << "a failure is no busy file";
    EXPECT_FALSE(late.entries[1].unread) << "shown blank, not read again on every paint";
    EXPECT_FALSE(late.entries[2].unread);
    EXPECT_TRUE(late.entries[3].unread);
    // An entry that could not be read looks just like the one whose row was deleted.
    EXPECT_TRUE(PreviewPixels(late, 2).data == blank.data);
}

TEST(FavoriteStore, OpensImagesOfEveryDepthWithTheDecodersPixels)
{
    test::TempWorkDir dir;
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    // Whatever the depth, the pixels are those DecodeBitmapBlob gives the stored bytes.
    std::vector<std::vector<uint8_t>> blobs;
    for (int bits : {32, 24, 16, 8}) {
        const std::vector<uint8_t> blob = GeneratedBlob(33, 17, bits, bits);
        // Stored without a preview, since only the image is read here. The table is empty at
        // first, so the rows get the ids 1 to 4 in the order of the depths, which is why entry i
        // is loaded as i + 1.
        test::RawDb().InsertFavorite(L"depth " + std::to_wstring(bits), L"2020-1-1 00:00:00", blob, {}, 33, 17);
        blobs.push_back(blob);
    }
    kit::WindowDC screen(nullptr);
    for (size_t i = 0; i < blobs.size(); ++i) {
        kit::UniqueBitmap opened;
        ASSERT_EQ(ImageLoad::Loaded, db.LoadImage(static_cast<int>(i + 1), opened)) << i;
        kit::UniqueBitmap decoded(DecodeBitmapBlob(screen.get(), blobs[i].data(), blobs[i].size()));
        EXPECT_TRUE(test::SamePixels(decoded.get(), opened.get())) << i;
    }
    // An image cut short, and one whose header claims more rows than it holds, stay unopened.
    std::vector<uint8_t> cut = blobs[0];
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> taller = blobs[0];
    const int32_t rows = 18;
    // The height stands at byte 8 of the blob's header. The blob was made with 17 rows of pixels
    // and now claims 18, while its length stays the same.
    std::memcpy(taller.data() + 8, &rows, sizeof rows);
    test::RawDb().InsertFavorite(L"cut", L"2020-1-1 00:00:00", cut, {}, 33, 17);
    test::RawDb().InsertFavorite(L"taller", L"2020-1-1 00:00:00", taller, {}, 33, 17);
    kit::UniqueBitmap kept = test::Pattern(4, 4, 1);
    const HBITMAP before = kept.get();
    // Ids 5 and 6 are the two rows just added behind the four depths. The holder already has a
    // bitmap, and the same handle afterwards shows that a damaged image does not push it out.
    EXPECT_EQ(ImageLoad::Damaged, db.LoadImage(5, kept));
    EXPECT_EQ(ImageLoad::Damaged, db.LoadImage(6, kept));
    EXPECT_EQ(before, kept.get());
}
