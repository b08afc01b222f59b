// The favorites' table of the database file: the one database object of the process, which the hotkey
// settings reach as the CDatabase below it. Every failing SQLite call becomes a CSQLite3Exception;
// operations that write catch it and append its text to lastError, operations that read let it reach
// their callers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/Database.h"
#include "favorites/FavoriteOrder.h"
#include "kit/Handles.h"

class FavoriteStore;

// The steps of the file's schema that are the favorites': their table as every file has it, and
// then the end of the index on expressions that files made by earlier builds got (which SQLite before
// 3.9 cannot read): the panel keeps the order in memory instead.
constexpr db::SchemaStep kFavoriteTableStep{1, db::SchemaStep::When::Open,
    "CREATE TABLE IF NOT EXISTS tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, image BLOB, "
    "previewimage BLOB, imagecx INT2, imagecy INT2);"};
constexpr db::SchemaStep kDropOrderIndexStep{3, db::SchemaStep::When::OpenWhenWritable,
    "DROP INDEX IF EXISTS idx_favorite_order;"};

// Registers the favorites' steps with the database, before it is opened (CFavoriteDB does for itself).
void RegisterFavoriteSchema(CDatabase& database);

// One tbl_favorite row as the selects hand it to their row handlers.
struct FavoriteRow {
    FavoriteId id = 0;
    std::wstring name;
    std::wstring time;
    int imagecx = 0;
    int imagecy = 0;
    FavoriteOrderKey order; // where the row is listed
    // Not owned: the preview bytes belong to the statement and are valid only until the row handler
    // returns. Null with length 0 when the value is NULL or empty.
    const unsigned char* previewBytes = nullptr;
    int previewLength = 0;
};

class CFavoriteDB : public CDatabase {
public:
    using RowHandler = std::function<void(const FavoriteRow&)>;
    using ImageHandler = std::function<void(const unsigned char* bytes, size_t length)>;
    // Row `index` of the ids asked for, with only imagecx, imagecy and the preview set; null when that
    // row is gone or cannot be read.
    using EndHandler = std::function<void(size_t index, const FavoriteRow* end)>;

    // With the favorites' schema steps registered.
    CFavoriteDB();

    // Opens the file as CDatabase::Open does. False on failure, with the reason appended to lastError.
    bool Open();
    // Open failed because another process held the file (locked beyond the wait for it, or open
    // without sharing it), and the file has not been found free since (FinishOpenWhenFree).
    bool HeldAtOpen() const { return heldAtOpen; }
    // After an Open that found the file held: opens it again or runs the schema steps Open could
    // not, without waiting for a lock. False while the file is still held; true once that is done, or
    // when there was nothing to do.
    bool FinishOpenWhenFree();

    // The new row id.
    FavoriteId InsertFavorite(const std::wstring& name, const std::wstring& time, const void* image, int imageLength,
                           const void* preview, int previewLength, int imagecx, int imagecy);
    // Every favorite's id, time and place in the listing order, in one pass over the table, in the
    // order of the ids (not sorted: see ListsBefore). Only the front of each row is read, never the
    // image, the preview or the sizes behind it. Never waits for another process's lock: false as soon
    // as the file is found held (what was appended until then is not all of it). Another failing step
    // ends the listing early; a failing prepare raises.
    bool SelectFavoriteOrder(std::vector<ListedFavorite>& listed);
    // Each favorite in `ids` whole (name, time, where it is listed, sizes and preview), read in one read
    // transaction without waiting for another process's lock on the file: false as soon as the file is
    // found held, and the rows from there on are not handed over. A row that is gone or cannot be read
    // is handed over as null. A failing prepare raises.
    bool SelectFavoriteRows(const std::vector<FavoriteId>& ids, const EndHandler& handler);
    // The favorite with this id whole, as SelectFavoriteRows hands it over, waiting for another
    // process's lock as a write does. SQLITE_ROW when it was handed over, SQLITE_DONE when there is no
    // such row, SQLITE_BUSY when the file stayed held; raises on any other failure.
    int SelectWholeFavorite(FavoriteId id, const RowHandler& handler);
    // The one favorite with this id whole, as SelectFavoriteRows hands it over. False when there is no
    // such row or a step fails; a failing prepare raises.
    bool SelectFavorite(FavoriteId id, const RowHandler& handler);
    // Removes the favorite's row in one transaction, then hands the freed pages back to the file system
    // (GiveBackFreePages). False when there was no such row. Raises on failure, with nothing removed.
    bool DeleteFavorite(FavoriteId id);
    // Gives the favorite a new name, then hands back the pages its old row took (GiveBackFreePages).
    // False when there was no such row (another program deleted it). Raises on failure, with nothing
    // changed. Names are stored as WithLoneSurrogatesReplaced gives them, here and by InsertFavorite.
    bool RenameFavorite(FavoriteId id, const std::wstring& name);
    // Hands the file's free pages back to the file system, in a transaction of its own, where the file
    // keeps the map for it (incremental auto-vacuum); a file made without it keeps them for the rows to
    // come. Never raises: when it fails (a full disk, the file held), the pages stay for the next rows.
    void GiveBackFreePages();
    // The full image bytes of the favorite; empty when there is no such row or the value is empty.
    std::vector<unsigned char> SelectFavoriteImage(FavoriteId id);
    // Hands the full image bytes of the favorite, as the statement holds them, to the handler; false
    // (and the handler not called) when there is no such row or the value is empty.
    bool ReadFavoriteImage(FavoriteId id, const ImageHandler& handler);

    // Bitmap-level operations on favorites, in favorites/FavoriteStore.cpp.
    enum class ImageLoad { Loaded, Empty, Damaged };
    // Encodes both bitmaps and inserts the favorite with the local time, opening the file first when
    // it could not be opened before. The new row id; -1 on a database error (the reason appended to
    // lastError) or when a blob cannot be made; -2 without an image. Never raises.
    FavoriteId SaveFavorite(HBITMAP image, HBITMAP preview, const std::wstring& name);
    // Reads the sizes and previews of up to `count` unread entries of the store from entry `first` on,
    // with the names, times and places of those of which only the id was listed,
    // never waiting for the file: this is done while the list paints. False when another process held
    // the file; the entries it kept from being read stay unread, to be read again later. Otherwise
    // every one of them is read afterwards, with a blank preview where its row is gone or could not be
    // read, even when the statement cannot be prepared, which raises.
    bool ReadFavoriteEnds(FavoriteStore& store, size_t first, size_t count);
    // Appends every favorite, newest first, to the store with its id, time and place (AppendListed):
    // the panel reads the rest of those it shows (ReadFavoriteEnds). Never waits for the file: false,
    // with nothing appended, while another process holds it, to be listed again later. Raises when the
    // listing cannot be prepared.
    bool ListFavoriteIds(FavoriteStore& store);
    enum class EntryRead { Read, Gone, Held };
    // Reads entry `index` of the store whole (name, time, place, size and preview) now, as a command
    // on it needs it, waiting for another process's lock as a write does: Gone when its row is no
    // longer in the file, Held when the file stayed locked; the entry is unchanged then. Raises on any
    // other failure.
    EntryRead ReadFavoriteEntry(FavoriteStore& store, size_t index);
    // Puts the favorite with this id into the store at its place in the listing order, found by a
    // binary search of the entries. Its index; -1 when there is no such row or it cannot be read.
    // Raises when the statement cannot be prepared.
    int LoadFavorite(FavoriteId id, FavoriteStore& store);
    // Decodes the favorite's full image into the holder: into the bitmap it holds when that is the kind
    // of bitmap the image would get (see DecodeBitmapBlobInto), into a new one that replaces it
    // otherwise. An empty value leaves the holder as it was (Empty), and so does a value that is not a
    // whole image (Damaged). Raises when the statement cannot be prepared.
    ImageLoad LoadFavoriteImage(FavoriteId id, kit::UniqueBitmap& holder);

private:
    bool heldAtOpen = false;
    bool reopenWhenFree = false; // held open without sharing: the connection is of no use
};

extern CFavoriteDB g_favoriteDB; // the one database object
