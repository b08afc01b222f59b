// A favorite's bitmaps stored in and read from its row: the codec's blobs (FavoriteCodec.h) through
// the table (FavoriteTable.h). Neither raises: each hands its failure back, the message also being in
// the database's log.
#pragma once

#include <string>

#include "db/Result.h"
#include "favorites/FavoriteTable.h"
#include "kit/Handles.h"

enum class ImageLoad { Loaded, Empty, Damaged };

// Encodes both bitmaps and inserts the favorite with the local time, opening the file first when it
// could not be opened before; `id` is the new row id. With `markup`, its shapes are stored with it in
// the same transaction. A failure without an image (SQLITE_MISUSE) or when a blob cannot be made
// (SQLITE_NOMEM) has no text: no database call failed.
db::Result SaveFavorite(FavoriteTable& table, HBITMAP image, HBITMAP preview, const std::wstring& name, FavoriteId& id,
    const StoredMarkup* markup = nullptr);
// Stores the favorite's changed shapes and the preview made of them in one transaction; the image's
// blob is not rewritten. `saved` false when its row is gone.
db::Result SaveFavoriteMarkup(FavoriteTable& table, FavoriteId id, const StoredMarkup& markup, HBITMAP preview, bool& saved);
// The favorite's stored shapes; `found` false where it has none.
db::Result LoadFavoriteMarkup(FavoriteTable& table, FavoriteId id, StoredMarkup& markup, bool& found);
// Stores `image` as the favorite's image in place of the one it had, with its preview and shapes, in one
// transaction that overwrites the old image's pages in the file (FavoriteTable::ReplaceImage).
// `applied` false when its row is gone.
db::Result ReplaceFavoriteImage(FavoriteTable& table, FavoriteId id, HBITMAP image, HBITMAP preview,
    const StoredMarkup& markup, bool& applied);

// Decodes the favorite's full image into the holder: into the bitmap it holds when that is the kind of
// bitmap the image would get (see DecodeBitmapBlobInto), into a new one that replaces it otherwise. An
// empty value, or no such row, leaves the holder as it was (`load` Empty), and so does a value that
// is not a whole image (Damaged) and a failed read (Damaged, with the failure).
db::Result LoadFavoriteImage(FavoriteTable& table, FavoriteId id, kit::UniqueBitmap& holder, ImageLoad& load);
