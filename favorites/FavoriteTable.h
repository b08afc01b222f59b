// The favorites' table of the database file: tbl_favorite's rows and nothing else (no bitmaps, no
// panel). The row reads below are the storage layer's own steps, which raise CSQLite3Exception for
// the favorites' storage code that runs them (favorites/FavoriteImages.h, FavoriteStore's reads); the
// operations callers outside it reach, deleting and renaming, return their db::Result and never raise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/Database.h"
#include "favorites/FavoriteOrder.h"

// The steps of the file's schema that are the favorites': their table as every file has it, and
// then the end of the index on expressions that files made by earlier builds got (which SQLite before
// 3.9 cannot read): the panel keeps the order in memory instead.
constexpr db::SchemaStep kFavoriteTableStep{1, db::SchemaStep::When::Open,
    "CREATE TABLE IF NOT EXISTS tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, image BLOB, "
    "previewimage BLOB, imagecx INT2, imagecy INT2);"};
constexpr db::SchemaStep kDropOrderIndexStep{3, db::SchemaStep::When::OpenWhenWritable,
    "DROP INDEX IF EXISTS idx_favorite_order;"};

// Kestrava's own table beside the favorites: the editor's shapes of the favorites stored with them,
// one row per such favorite, keyed by its id. Made by the first favorite stored with shapes: a file
// whose user never stored one holds the favorites' table alone.
constexpr db::SchemaStep kMarkupTableStep{5, db::SchemaStep::When::FirstUse,
    "CREATE TABLE IF NOT EXISTS tbl_markup(favorite INTEGER PRIMARY KEY, format INTEGER, shapes BLOB, "
    "redactions INTEGER);"};

// A favorite's row of tbl_markup: the shapes blob (markup/ShapesBlob.h), the layout it says it has,
// and how many redactions among the shapes are not yet burnt into the stored image.
struct StoredMarkup {
    uint32_t format = 0;
    std::vector<unsigned char> shapes;
    int redactions = 0;
};

// The largest shapes blob stored and read (200 shapes take about 15 KB; the longest strokes a few MB):
// SaveMarkup, ReplaceImage and InsertFavorite refuse a larger one (SQLITE_TOOBIG), and a row claiming
// more comes back from SelectMarkup without its shapes, as a damaged one, never read into memory.
constexpr size_t kMaxStoredShapes = size_t{32} << 20;

// Registers the favorites' steps with the database, before it is opened.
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
    // Redactions among its stored shapes not yet burnt into its image (tbl_markup.redactions).
    int redactions = 0;
};

class FavoriteTable {
public:
    using RowHandler = std::function<void(const FavoriteRow&)>;
    using ImageHandler = std::function<void(const unsigned char* bytes, size_t length)>;
    // Row `index` of the ids asked for, with only imagecx, imagecy and the preview set; null when that
    // row is gone or cannot be read.
    using EndHandler = std::function<void(size_t index, const FavoriteRow* end)>;

    // The table in `database`, whose schema steps must include the favorites' (RegisterFavoriteSchema).
    explicit FavoriteTable(CDatabase& database) : database(database) {}
    FavoriteTable(const FavoriteTable&) = delete;
    FavoriteTable& operator=(const FavoriteTable&) = delete;

    CDatabase& Database() const { return database; }

    // The new row id. With `markup`, its shapes are stored too, in the same transaction (making their
    // table first where the file has none). Raises on failure; nothing is stored then.
    FavoriteId InsertFavorite(const std::wstring& name, const std::wstring& time, const void* image, int imageLength,
                           const void* preview, int previewLength, int imagecx, int imagecy,
                           const StoredMarkup* markup = nullptr);
    // The favorite's stored shapes: SQLITE_ROW with `markup` set, SQLITE_DONE where it has none (or the
    // file has no table of them). A row's values out of their range are read as none: a format that is
    // no integer as 0, NULL or oversized shapes (kMaxStoredShapes) as empty ones, a count that is no
    // integer or negative as 0; the blob's reader then finds the shapes damaged. Raises on failure.
    int SelectMarkup(FavoriteId id, StoredMarkup& markup);
    // Replaces the favorite's shapes (none where `markup.shapes` is empty) and its preview, in one
    // transaction; the image is not touched. `saved` false when there was no such row. On failure
    // nothing is changed.
    db::Result SaveMarkup(FavoriteId id, const StoredMarkup& markup, const void* preview, int previewLength, bool& saved);
    // Replaces the favorite's image, its preview and its shapes in one transaction with SQLite's secure
    // deletion on, so that the pages that held the old image are overwritten in the file, then hands
    // the freed pages back (GiveBackFreePages). `applied` false when there was no such row. On failure
    // nothing is changed.
    db::Result ReplaceImage(FavoriteId id, const void* image, int imageLength, const void* preview, int previewLength,
        const StoredMarkup& markup, bool& applied);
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
    // The full image bytes of the favorite; empty when there is no such row or the value is empty.
    // Raises on failure.
    std::vector<unsigned char> SelectFavoriteImage(FavoriteId id);
    // Hands the full image bytes of the favorite, as the statement holds them, to the handler; false
    // (and the handler not called) when there is no such row or the value is empty. Raises on failure.
    bool ReadFavoriteImage(FavoriteId id, const ImageHandler& handler);

    // Removes the favorite's row and its shapes in one transaction, then hands the freed pages back to the file system
    // (GiveBackFreePages). A row already gone is no failure. On failure nothing is removed.
    db::Result DeleteFavorite(FavoriteId id);
    // Gives the favorite a new name, then hands back the pages its old row took (GiveBackFreePages).
    // `renamed` false when there was no such row (another program deleted it). On failure nothing is
    // changed. Names are stored as WithLoneSurrogatesReplaced gives them, here and by InsertFavorite.
    db::Result RenameFavorite(FavoriteId id, const std::wstring& name, bool& renamed);
    // Hands the file's free pages back to the file system, in a transaction of its own, where the file
    // keeps the map for it (incremental auto-vacuum); a file made without it keeps them for the rows to
    // come. Never raises: when it fails (a full disk, the file held), the pages stay for the next rows.
    void GiveBackFreePages();

private:
    sqlite3* Sqlite() const { return database.Connection(); }

    CDatabase& database; // not owned: the session's
};
