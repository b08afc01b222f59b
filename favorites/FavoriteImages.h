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
// could not be opened before; `id` is the new row id. A failure without an image (SQLITE_MISUSE) or
// when a blob cannot be made (SQLITE_NOMEM) has no text: no database call failed.
db::Result SaveFavorite(FavoriteTable& table, HBITMAP image, HBITMAP preview, const std::wstring& name, FavoriteId& id);

// Decodes the favorite's full image into the holder: into the bitmap it holds when that is the kind of
// bitmap the image would get (see DecodeBitmapBlobInto), into a new one that replaces it otherwise. An
// empty value, or no such row, leaves the holder as it was (`load` Empty), and so does a value that
// is not a whole image (Damaged) and a failed read (Damaged, with the failure).
db::Result LoadFavoriteImage(FavoriteTable& table, FavoriteId id, kit::UniqueBitmap& holder, ImageLoad& load);
