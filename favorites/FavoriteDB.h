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

// One tbl_favorite row as SelectFavorites hands it to its row handler.
struct FavoriteRow {
    int id = 0;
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
    using CountHandler = std::function<void(size_t)>;
    using ImageHandler = std::function<void(const unsigned char* bytes, size_t length)>;
    // Row `index` of the ids asked for, with only imagecx, imagecy and the preview set; null when that
    // row is gone or cannot be read.
    using IdHandler = std::function<void(int64_t id)>;
    using EndHandler = std::function<void(size_t index, const FavoriteRow* end)>;

    // Opens the file as CDatabase::Open does; a file this version made also gets the index that keeps
    // the listing order. False on failure, with the reason appended to lastError.
    bool Open();
    // Open failed because another process held the file (locked beyond the wait for it, or open
    // without sharing it), and the file has not been found free since (FinishOpenWhenFree).
    bool HeldAtOpen() const { return heldAtOpen; }
    // After an Open that found the file held: opens it again or makes the tables Open could not,
    // without waiting for a lock. False while the file is still held; true once that is done, or when
    // there was nothing to do.
    bool FinishOpenWhenFree();
    // The index that keeps the listing order, so that the panel can list ids without sorting the rows.
    // Failures are ignored: only speed depends on it.
    void CreateOrderIndex();

    // The new row id.
    int64_t InsertFavorite(const std::wstring& name, const std::wstring& time, const void* image, int imageLength,
                           const void* preview, int previewLength, int imagecx, int imagecy);
    // Streams every favorite, newest first, to the handler while its row is current; the count handler,
    // when given, first learns how many rows follow. A failing step ends the listing early without a
    // report; a failing prepare raises.
    void SelectFavorites(const RowHandler& handler, const CountHandler& countHandler = nullptr);
    // The ids of every favorite, newest first, and nothing else: with the order kept in an index
    // (files made by this version) only the index is read. Never waits for another process's lock:
    // false as soon as the file is found held (the ids handed over until then are not all of them).
    // Another failing step ends the listing early; a failing prepare raises.
    bool SelectFavoriteIds(const IdHandler& handler);
    // Each favorite in `ids` whole (name, time, where it is listed, sizes and preview), read in one read
    // transaction without waiting for another process's lock on the file: false as soon as the file is
    // found held, and the rows from there on are not handed over. A row that is gone or cannot be read
    // is handed over as null. A failing prepare raises.
    bool SelectFavoriteRows(const std::vector<int64_t>& ids, const EndHandler& handler);
    // The favorite with this id whole, as SelectFavoriteRows hands it over, waiting for another
    // process's lock as a write does. SQLITE_ROW when it was handed over, SQLITE_DONE when there is no
    // such row, SQLITE_BUSY when the file stayed held; raises on any other failure.
    int SelectWholeFavorite(int64_t id, const RowHandler& handler);
    // How many favorites are listed before one with this key (where a row with it would be listed);
    // -1 when a step fails. Raises when the statement cannot be prepared.
    int64_t CountFavoritesListedBefore(const FavoriteOrderKey& key);
    // The one favorite with this id, as the listing hands it over. False when there is no such row or
    // a step fails; a failing prepare raises.
    bool SelectFavorite(int64_t id, const RowHandler& handler);
    // Removes the favorite's row in one transaction, then hands the freed pages back to the file system
    // (GiveBackFreePages). False when there was no such row. Raises on failure, with nothing removed.
    bool DeleteFavorite(int64_t id);
    // Gives the favorite a new name, then hands back the pages its old row took (GiveBackFreePages).
    // False when there was no such row (another program deleted it). Raises on failure, with nothing
    // changed. Names are stored as WithLoneSurrogatesReplaced gives them, here and by InsertFavorite.
    bool RenameFavorite(int64_t id, const std::wstring& name);
    // Hands the file's free pages back to the file system, in a transaction of its own, where the file
    // keeps the map for it (incremental auto-vacuum); a file made without it keeps them for the rows to
    // come. Never raises: when it fails (a full disk, the file held), the pages stay for the next rows.
    void GiveBackFreePages();
    // The full image bytes of the favorite; empty when there is no such row or the value is empty.
    std::vector<unsigned char> SelectFavoriteImage(int id);
    // Hands the full image bytes of the favorite, as the statement holds them, to the handler; false
    // (and the handler not called) when there is no such row or the value is empty.
    bool ReadFavoriteImage(int id, const ImageHandler& handler);

    // Bitmap-level operations on favorites, in favorites/FavoriteStore.cpp.
    enum class ImageLoad { Loaded, Empty, Damaged };
    // Encodes both bitmaps and inserts the favorite with the local time, opening the file first when
    // it could not be opened before. The new row id; -1 on a database error (the reason appended to
    // lastError) or when a blob cannot be made; -2 without an image. Never raises.
    int64_t SaveFavorite(HBITMAP image, HBITMAP preview, const std::wstring& name);
    // Appends every favorite, newest first, with its preview to the store. Raises when the listing
    // cannot be prepared.
    void LoadFavorites(FavoriteStore& store);
    // Reads the sizes and previews of up to `count` unread entries of the store from entry `first` on,
    // with the names, times and places of those of which only the id was listed,
    // never waiting for the file: this is done while the list paints. False when another process held
    // the file; the entries it kept from being read stay unread, to be read again later. Otherwise
    // every one of them is read afterwards, with a blank preview where its row is gone or could not be
    // read, even when the statement cannot be prepared, which raises.
    bool ReadFavoriteEnds(FavoriteStore& store, size_t first, size_t count);
    // Appends every favorite, newest first, to the store with only its id (AppendListed): the panel
    // reads the rest of those it shows (ReadFavoriteEnds). Never waits for the file: false, with
    // nothing appended, while another process holds it, to be listed again later. Raises when the
    // listing cannot be prepared.
    bool ListFavoriteIds(FavoriteStore& store);
    enum class EntryRead { Read, Gone, Held };
    // Reads entry `index` of the store whole (name, time, place, size and preview) now, as a command
    // on it needs it, waiting for another process's lock as a write does: Gone when its row is no
    // longer in the file, Held when the file stayed locked; the entry is unchanged then. Raises on any
    // other failure.
    EntryRead ReadFavoriteEntry(FavoriteStore& store, size_t index);
    // Puts the favorite with this id into the store at its place in the listing order. Its index;
    // -1 when there is no such row or it cannot be read. Raises when the statement cannot be prepared.
    int LoadFavorite(int64_t id, FavoriteStore& store);
    // Decodes the favorite's full image into the holder: into the bitmap it holds when that is the kind
    // of bitmap the image would get (see DecodeBitmapBlobInto), into a new one that replaces it
    // otherwise. An empty value leaves the holder as it was (Empty), and so does a value that is not a
    // whole image (Damaged). Raises when the statement cannot be prepared.
    ImageLoad LoadFavoriteImage(int id, kit::UniqueBitmap& holder);

private:
    bool heldAtOpen = false;
    bool reopenWhenFree = false; // held open without sharing: the connection is of no use
};

extern CFavoriteDB g_favoriteDB; // the one database object
