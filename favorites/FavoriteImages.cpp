/*
 * Turns a favorite's bitmaps into blobs for its database row and decodes them again, with its
 * markup carried alongside. The storing functions refuse missing input, let the database finish a
 * delayed open, encode against the screen's DC and only then call the table, so an encoding
 * failure leaves the row untouched. Output flags and ids are reset first, so an early return never
 * leaves a caller's old value standing. Exceptions from inserting and loading are caught here and
 * become recorded results, while SaveMarkup and ReplaceImage return results themselves.
 */
#include "favorites/FavoriteImages.h"

#include "favorites/BlobLayout.h"
#include "favorites/FavoriteCodec.h"

#include <vector>

namespace {

using Exception = CDatabase::CSQLite3Exception;

} // namespace

db::Result SaveFavoriteMarkup(FavoriteTable& table, FavoriteId id, const StoredMarkup& markup, HBITMAP preview, bool& saved)
{
    saved = false;
    if (preview == nullptr) return db::Result{SQLITE_MISUSE, L""};
    CDatabase& database = table.Database();
    // A database still held is reported as SQLITE_BUSY before any time goes into encoding.
    if (!database.FinishOpenWhenFree()) return database.Record(Exception(SQLITE_BUSY));
    kit::WindowDC screen(nullptr);
    const std::vector<uint8_t> previewBlob = EncodeBitmapBlob(screen.get(), preview);
    // An empty vector is how the encoder's failure shows here.
    if (previewBlob.empty()) return db::Result{SQLITE_NOMEM, L""};
    return table.SaveMarkup(id, markup, previewBlob.data(), static_cast<int>(previewBlob.size()), saved);
}

db::Result LoadFavoriteMarkup(FavoriteTable& table, FavoriteId id, StoredMarkup& markup, bool& found)
{
    found = false;
    try {
        // Read into a local, so the caller's markup changes only when a row was found, not after a
        // miss or an exception.
        StoredMarkup read;
        found = table.SelectMarkup(id, read) == SQLITE_ROW;
        if (found) markup = std::move(read);
    } catch (const Exception& e) {
        return table.Database().Record(e);
    }
    // A favorite without stored shapes is also Ok; only `found` tells the two apart.
    return db::Result::Ok();
}

db::Result ReplaceFavoriteImage(FavoriteTable& table, FavoriteId id, HBITMAP image, HBITMAP preview,
    const StoredMarkup& markup, bool& applied)
{
    applied = false;
    if (image == nullptr || preview == nullptr) return db::Result{SQLITE_MISUSE, L""};
    CDatabase& database = table.Database();
    if (!database.FinishOpenWhenFree()) return database.Record(Exception(SQLITE_BUSY));
    kit::WindowDC screen(nullptr);
    const std::vector<uint8_t> imageBlob = EncodeBitmapBlob(screen.get(), image);
    const std::vector<uint8_t> previewBlob = EncodeBitmapBlob(screen.get(), preview);
    // Both blobs must exist before the table is called, so a new image is never stored without its
    // matching preview.
    if (imageBlob.empty() || previewBlob.empty()) return db::Result{SQLITE_NOMEM, L""};
    return table.ReplaceImage(id, imageBlob.data(), static_cast<int>(imageBlob.size()), previewBlob.data(),
        static_cast<int>(previewBlob.size()), markup, applied);
}

db::Result SaveFavorite(FavoriteTable& table, HBITMAP image, HBITMAP preview, const std::wstring& name, FavoriteId& id,
    const StoredMarkup* markup)
{
    // Stays -1 on every failure, since the assignment below is skipped when the insert throws.
    id = -1;
    if (image == nullptr) return db::Result{SQLITE_MISUSE, L""};
    CDatabase& database = table.Database();
    // Still held since start-up: said as for a lock that outlasts the wait.
    if (!database.FinishOpenWhenFree()) return database.Record(Exception(SQLITE_BUSY));

    kit::WindowDC screen(nullptr);
    const std::vector<uint8_t> imageBlob = EncodeBitmapBlob(screen.get(), image);
    const std::vector<uint8_t> previewBlob = EncodeBitmapBlob(screen.get(), preview);
    const std::wstring time = FormatFavoriteTime();
    if (imageBlob.empty() || previewBlob.empty()) return db::Result{SQLITE_NOMEM, L""};

    BITMAP description{};
    ::GetObjectW(image, sizeof(description), &description);
    // The file could not be opened at start-up (a full disk, the file held): tried again now, since
    // the user may have made room meanwhile; otherwise the reason is that of the open once more.
    if (!database.IsOpen()) {
        const db::Result opened = database.Open();
        if (!opened) return opened;
    }
    try {
        // The stored size is the full image's, not the preview's. Markup without shapes is passed
        // as null, just like no markup.
        id = table.InsertFavorite(name, time, imageBlob.data(), static_cast<int>(imageBlob.size()), previewBlob.data(),
            static_cast<int>(previewBlob.size()), description.bmWidth, description.bmHeight,
            markup != nullptr && !markup->shapes.empty() ? markup : nullptr);
    } catch (const Exception& e) {
        return database.Record(e);
    }
    return db::Result::Ok();
}

db::Result LoadFavoriteImage(FavoriteTable& table, FavoriteId id, kit::UniqueBitmap& holder, ImageLoad& load)
{
    // Decoded straight from the statement's bytes: a copy of them would cost as much as the decoding.
    load = ImageLoad::Empty;
    try {
        // The callback sets Loaded or Damaged; if it is not run, `load` stays Empty.
        table.ReadFavoriteImage(id, [&](const unsigned char* bytes, size_t length) {
            kit::WindowDC screen(nullptr);
            HBITMAP bitmap = DecodeBitmapBlobInto(screen.get(), bytes, length, holder.get());
            load = bitmap != nullptr ? ImageLoad::Loaded : ImageLoad::Damaged;
            // When the decoder reused the held bitmap, both handles are equal and the holder
            // already owns it; only a different one is handed over.
            if (bitmap != nullptr && bitmap != holder.get()) holder.reset(bitmap);
        });
    } catch (const Exception& e) {
        // Damaged rather than Empty, because OpenFavoriteAt keeps the current image for Damaged
        // but opens an empty one for Empty.
        load = ImageLoad::Damaged;
        return table.Database().Record(e);
    }
    return db::Result::Ok();
}
