#include "favorites/FavoriteTable.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "db/Statement.h"
#include "favorites/BlobLayout.h"
#include "favorites/FavoriteName.h"

using db::BindText;
using db::ColumnText;
using db::NoBusyWait;
using db::PrepareRead;
using db::PrepareWrite;
using db::ReadTransaction;
using db::Statement;
using db::StepWriteOnce;
using db::WriteTransaction;

namespace {

using Exception = CDatabase::CSQLite3Exception;

// The time text is stored with month and day not zero-filled ("2015-9-30 ..."), so comparing it as
// text does not give the chronological order. The listing therefore orders by the text taken apart
// into its numbers: year, month, day, hour, minute, second, each newest first, then the row id newest
// first for equal times (ListsBefore). CAST takes the leading integer of a text, so each field is read
// from the remainder after the separator before it. A text that does not have this form still gets a
// key (zero for what is missing) and is listed, after the well-formed ones in most cases.
#define KV_DATEPART "substr(time, instr(time, '-') + 1)"
#define KV_CLOCK "substr(time, instr(time, ' ') + 1)"
#define KV_MINSEC "substr(" KV_CLOCK ", instr(" KV_CLOCK ", ':') + 1)"
#define KV_ORDER_KEYS                                                                                     \
    "CAST(time AS INTEGER), CAST(" KV_DATEPART " AS INTEGER), "                                          \
    "CAST(substr(" KV_DATEPART ", instr(" KV_DATEPART ", '-') + 1) AS INTEGER), CAST(" KV_CLOCK " AS INTEGER), " \
    "CAST(" KV_MINSEC " AS INTEGER), CAST(substr(" KV_MINSEC ", instr(" KV_MINSEC ", ':') + 1) AS INTEGER)"

// Every column the order needs lies in front of the image, in the part of the row that sits in its
// table page; the sizes and the preview lie behind the image's megabytes, at the end of its overflow
// chain. The listing reads the front parts alone, one table page per favorite, in the order of the
// ids (no sort in SQLite, whose sorter would hold every row); the panel sorts them itself.
constexpr const char* kSelectOrder = "SELECT id, time, " KV_ORDER_KEYS " FROM tbl_favorite;";
// A whole row by its id, the order numbers with it.
constexpr const char* kSelectFavoriteById =
    "SELECT id, name, time, " KV_ORDER_KEYS ", imagecx, imagecy, previewimage FROM tbl_favorite WHERE id = ?1";

constexpr const char* kInsertFavorite =
    "INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) VALUES(?, ?, ?, ?, ?, ?);";
constexpr const char* kDeleteFavorite = "DELETE FROM tbl_favorite WHERE id = ?;";
constexpr const char* kRenameFavorite = "UPDATE tbl_favorite SET name = ? WHERE id = ?;";
// Gives every free page back at once; does nothing in a file without incremental auto-vacuum, whose
// free pages are taken again by the next rows.
constexpr const char* kGiveBackFreePages = "PRAGMA incremental_vacuum;";
constexpr const char* kSelectFavoriteImage = "SELECT image FROM tbl_favorite WHERE id = ?;";

} // namespace

void RegisterFavoriteSchema(CDatabase& database)
{
    database.AddSchemaStep(kFavoriteTableStep);
    database.AddSchemaStep(kDropOrderIndexStep);
    database.AddSchemaStep(kMarkupTableStep);
}

namespace {

// The statements on tbl_markup, which most files never get (kMarkupTableStep).
constexpr const char* kSelectMarkup =
    "SELECT format, CASE WHEN length(shapes) <= ?2 THEN shapes END, redactions FROM tbl_markup WHERE favorite = ?1;";
constexpr const char* kSelectRedactions = "SELECT redactions FROM tbl_markup WHERE favorite = ?;";
constexpr const char* kReplaceMarkup =
    "INSERT OR REPLACE INTO tbl_markup(favorite, format, shapes, redactions) VALUES(?, ?, ?, ?);";
constexpr const char* kDeleteMarkup = "DELETE FROM tbl_markup WHERE favorite = ?;";
constexpr const char* kFavoriteExists = "SELECT 1 FROM tbl_favorite WHERE id = ?;";
constexpr const char* kUpdatePreview = "UPDATE tbl_favorite SET previewimage = ? WHERE id = ?;";
// The sizes change only where the new image has others: a NULL width or height (a blob whose header
// cannot be read) keeps the stored one.
constexpr const char* kReplaceImage =
    "UPDATE tbl_favorite SET image = ?1, previewimage = ?2, "
    "imagecx = CASE WHEN ?3 IS NULL OR ?3 = imagecx THEN imagecx ELSE ?3 END, "
    "imagecy = CASE WHEN ?4 IS NULL OR ?4 = imagecy THEN imagecy ELSE ?4 END WHERE id = ?5;";

// A statement on tbl_markup, empty where the file has no such table (or one of another form, which
// SQLite also refuses with SQLITE_ERROR): the favorites then have no shapes. Raises on any other
// failure, a lock held beyond the wait included.
Statement PrepareOnMarkup(sqlite3* connection, const char* sql)
{
    try {
        return PrepareRead(connection, sql);
    } catch (const Exception& e) {
        if (e.resultCode != SQLITE_ERROR) throw;
        return Statement();
    }
}

// Steps a statement of PrepareOnMarkup once. A table changed by another connection since the
// statement was prepared makes SQLite prepare it again at the step, which fails the same way: as
// SQLITE_DONE, no row. Raises on any other failure.
int StepOnMarkup(sqlite3_stmt* statement)
{
    const int stepped = sqlite3_step(statement);
    if (stepped == SQLITE_ERROR) return SQLITE_DONE;
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) throw Exception(stepped);
    return stepped;
}

// A count as the row holds it: an integer, negative ones and every other type as none.
int StoredCount(sqlite3_stmt* s, int column)
{
    if (sqlite3_column_type(s, column) != SQLITE_INTEGER) return 0;
    const sqlite3_int64 value = sqlite3_column_int64(s, column);
    if (value < 0) return 0;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Stores `markup` as the favorite's row of tbl_markup, inside the caller's write transaction; none
// where its shapes are empty. The table is made first where the file has none yet.
void StoreMarkup(CDatabase& database, FavoriteId id, const StoredMarkup& markup)
{
    sqlite3* connection = database.Connection();
    if (markup.shapes.empty()) {
        Statement remove = PrepareOnMarkup(connection, kDeleteMarkup);
        if (!remove) return;
        sqlite3_bind_int64(remove.get(), 1, id);
        StepOnMarkup(remove.get());
        return;
    }
    // What SelectMarkup would not read back is not stored: the save fails and says so instead.
    if (markup.shapes.size() > kMaxStoredShapes) throw Exception(SQLITE_TOOBIG);
    database.RunFirstUseStep(kMarkupTableStep);
    Statement statement = PrepareRead(connection, kReplaceMarkup);
    sqlite3_bind_int64(statement.get(), 1, id);
    sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(markup.format));
    sqlite3_bind_blob(statement.get(), 3, markup.shapes.data(), static_cast<int>(markup.shapes.size()), SQLITE_STATIC);
    sqlite3_bind_int(statement.get(), 4, markup.redactions > 0 ? markup.redactions : 0);
    StepWriteOnce(std::move(statement));
}

// Whether the favorite's row is there, inside the caller's transaction. Only the row's front is read.
bool FavoriteExists(sqlite3* connection, FavoriteId id)
{
    Statement statement = PrepareRead(connection, kFavoriteExists);
    sqlite3_bind_int64(statement.get(), 1, id);
    const int stepped = sqlite3_step(statement.get());
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) throw Exception(stepped);
    return stepped == SQLITE_ROW;
}

// Writes the favorite's preview, inside the caller's transaction. A preview of the length of the one
// stored (the usual case: the same preview size at the same depth) is written over it in place, so
// that nothing else of the row is read or written: the image in front of it stays on its pages, byte
// for byte. Any other is stored by an UPDATE, which writes the row anew: true then, the pages of the
// old row being free.
bool WritePreview(sqlite3* connection, FavoriteId id, const void* preview, int previewLength)
{
    sqlite3_blob* opened = nullptr;
    if (previewLength > 0 && sqlite3_blob_open(connection, "main", "tbl_favorite", "previewimage", id, 1, &opened) == SQLITE_OK) {
        const int stored = sqlite3_blob_bytes(opened);
        const int written = stored == previewLength ? sqlite3_blob_write(opened, preview, previewLength, 0) : SQLITE_MISMATCH;
        const int closed = sqlite3_blob_close(opened);
        if (written == SQLITE_OK && closed == SQLITE_OK) return false;
        if (written != SQLITE_MISMATCH) throw Exception(written != SQLITE_OK ? written : closed);
    } else if (opened != nullptr) {
        sqlite3_blob_close(opened);
    }
    Statement statement = PrepareRead(connection, kUpdatePreview);
    sqlite3_bind_blob(statement.get(), 1, preview, previewLength, SQLITE_STATIC);
    sqlite3_bind_int64(statement.get(), 2, id);
    StepWriteOnce(std::move(statement));
    return true;
}

// Turns SQLite's secure deletion on for the connection while it lives, then puts back what it was.
class SecureDeletion {
public:
    explicit SecureDeletion(sqlite3* connection) : connection(connection)
    {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v2(connection, "PRAGMA secure_delete;", -1, &prepared, nullptr) == SQLITE_OK) {
            const Statement statement(prepared);
            if (sqlite3_step(statement.get()) == SQLITE_ROW) previous = sqlite3_column_int(statement.get(), 0);
        }
        const int result = sqlite3_exec(connection, "PRAGMA secure_delete = ON;", nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) throw Exception(result);
    }
    ~SecureDeletion()
    {
        // 0, 1 or 2 ("fast"): one of SQLite's own values, read back above.
        const std::string restore = "PRAGMA secure_delete = " + std::to_string(previous) + ";";
        sqlite3_exec(connection, restore.c_str(), nullptr, nullptr, nullptr);
    }
    SecureDeletion(const SecureDeletion&) = delete;
    SecureDeletion& operator=(const SecureDeletion&) = delete;

private:
    sqlite3* connection; // not owned
    int previous = 0;
};

} // namespace

int FavoriteTable::SelectMarkup(FavoriteId id, StoredMarkup& markup)
{
    Statement statement = PrepareOnMarkup(Sqlite(), kSelectMarkup);
    if (!statement) return SQLITE_DONE;
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(kMaxStoredShapes));
    if (StepOnMarkup(s) == SQLITE_DONE) return SQLITE_DONE;
    markup = StoredMarkup{};
    // A format that is no integer of the blob's range is none at all (0), which no layout has.
    if (sqlite3_column_type(s, 0) == SQLITE_INTEGER) {
        const sqlite3_int64 format = sqlite3_column_int64(s, 0);
        if (format >= 0 && format <= static_cast<sqlite3_int64>(UINT32_MAX)) markup.format = static_cast<uint32_t>(format);
    }
    auto bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, 1));
    const int length = sqlite3_column_bytes(s, 1);
    if (bytes != nullptr && length > 0) markup.shapes.assign(bytes, bytes + length);
    markup.redactions = StoredCount(s, 2);
    return SQLITE_ROW;
}

db::Result FavoriteTable::SaveMarkup(FavoriteId id, const StoredMarkup& markup, const void* preview, int previewLength,
    bool& saved)
{
    saved = false;
    bool rowWrittenAnew = false;
    try {
        WriteTransaction transaction(Sqlite());
        if (!FavoriteExists(Sqlite(), id)) return db::Result::Ok();
        rowWrittenAnew = WritePreview(Sqlite(), id, preview, previewLength);
        StoreMarkup(database, id, markup);
        transaction.Commit();
    } catch (const Exception& e) {
        return database.Record(e);
    }
    saved = true;
    // As after a rename: the old row's pages, image and all, go back to the file system.
    if (rowWrittenAnew) GiveBackFreePages();
    return db::Result::Ok();
}

db::Result FavoriteTable::ReplaceImage(FavoriteId id, const void* image, int imageLength, const void* preview,
    int previewLength, const StoredMarkup& markup, bool& applied)
{
    applied = false;
    try {
        // On for this write alone: SQLite then overwrites with zeros every page and every part of a page
        // the change frees, so that neither the old image's pages nor the room its row took keep its
        // pixels. (The same size of image is written over its old pages in place.) Kept on while the
        // free pages are handed back, which moves pages about.
        SecureDeletion secure(Sqlite());
        {
            WriteTransaction transaction(Sqlite());
            Statement statement = PrepareRead(Sqlite(), kReplaceImage);
            sqlite3_stmt* s = statement.get();
            sqlite3_bind_blob(s, 1, image, imageLength, SQLITE_STATIC);
            sqlite3_bind_blob(s, 2, preview, previewLength, SQLITE_STATIC);
            if (image != nullptr && imageLength >= static_cast<int>(kBlobHeaderSize)) {
                const BlobHeader header = ReadBlobHeader(static_cast<const uint8_t*>(image));
                sqlite3_bind_int(s, 3, header.width);
                sqlite3_bind_int(s, 4, header.height < 0 ? -header.height : header.height);
            }
            sqlite3_bind_int64(s, 5, id);
            StepWriteOnce(std::move(statement));
            if (sqlite3_changes(Sqlite()) == 0) return db::Result::Ok();
            StoreMarkup(database, id, markup);
            transaction.Commit();
        }
        applied = true;
        GiveBackFreePages();
    } catch (const Exception& e) {
        return database.Record(e);
    }
    return db::Result::Ok();
}

FavoriteId FavoriteTable::InsertFavorite(const std::wstring& name, const std::wstring& time, const void* image,
                                    int imageLength, const void* preview, int previewLength, int imagecx, int imagecy,
                                    const StoredMarkup* markup)
{
    // One transaction for the row and its shapes. Without shapes, a row of tbl_markup of the same id
    // (left by a build that knew no such table and deleted the favorite it belonged to, after which
    // SQLite gives its id again) goes with it: the new favorite never takes another one's shapes.
    WriteTransaction transaction(Sqlite());
    const bool withShapes = markup != nullptr && !markup->shapes.empty();
    if (withShapes) database.RunFirstUseStep(kMarkupTableStep);
    Statement statement = PrepareWrite(Sqlite(), kInsertFavorite);
    const std::wstring storedName = WithLoneSurrogatesReplaced(name);
    BindText(statement.get(), 1, storedName);
    BindText(statement.get(), 2, time);
    sqlite3_bind_blob(statement.get(), 3, image, imageLength, SQLITE_STATIC);
    sqlite3_bind_blob(statement.get(), 4, preview, previewLength, SQLITE_STATIC);
    sqlite3_bind_int(statement.get(), 5, imagecx);
    sqlite3_bind_int(statement.get(), 6, imagecy);
    StepWriteOnce(std::move(statement));
    const FavoriteId id = sqlite3_last_insert_rowid(Sqlite());
    StoreMarkup(database, id, withShapes ? *markup : StoredMarkup{});
    transaction.Commit();
    return id;
}

db::Result FavoriteTable::DeleteFavorite(FavoriteId id)
{
    bool deleted = false;
    try {
        WriteTransaction transaction(Sqlite());
        // Prepared as the reads are: such a statement is prepared again when another connection changed
        // the schema since, where one from sqlite3_prepare fails once.
        Statement statement = PrepareRead(Sqlite(), kDeleteFavorite);
        sqlite3_bind_int64(statement.get(), 1, id);
        StepWriteOnce(std::move(statement));
        deleted = sqlite3_changes(Sqlite()) > 0;
        StoreMarkup(database, id, StoredMarkup{}); // its shapes, where the file has any
        transaction.Commit();
    } catch (const Exception& e) {
        return database.Record(e);
    }
    if (deleted) GiveBackFreePages();
    return db::Result::Ok();
}

db::Result FavoriteTable::RenameFavorite(FavoriteId id, const std::wstring& name, bool& renamed)
{
    renamed = false;
    try {
        Statement statement = PrepareRead(Sqlite(), kRenameFavorite); // as in DeleteFavorite
        const std::wstring storedName = WithLoneSurrogatesReplaced(name);
        BindText(statement.get(), 1, storedName);
        sqlite3_bind_int64(statement.get(), 2, id);
        StepWriteOnce(std::move(statement));
    } catch (const Exception& e) {
        return database.Record(e);
    }
    renamed = sqlite3_changes(Sqlite()) > 0;
    // The new name makes the row another size, so SQLite writes the whole row anew, image and all,
    // at the end of the file, and frees the pages of the old one.
    if (renamed) GiveBackFreePages();
    return db::Result::Ok();
}

void FavoriteTable::GiveBackFreePages()
{
    // A transaction of its own, after the change that freed the pages is committed: in the same one,
    // its journal had to keep every page given back, an image's worth of room on the disk, and a full
    // disk (which the user tries to clear by deleting) refused the delete itself. Failing here changes
    // nothing the user asked for: the pages stay free inside the file, where the next favorite takes
    // them, and the next delete or rename tries again. Neither does it wait for another process's
    // lock on the file.
    NoBusyWait noWait(Sqlite());
    if (sqlite3_exec(Sqlite(), kGiveBackFreePages, nullptr, nullptr, nullptr) != SQLITE_OK &&
        !sqlite3_get_autocommit(Sqlite()))
        sqlite3_exec(Sqlite(), "ROLLBACK;", nullptr, nullptr, nullptr);
}

namespace {

// The order numbers in columns `first` to `first` + 5 of a row.
void ReadOrderKeys(sqlite3_stmt* s, int first, FavoriteOrderKey& order)
{
    for (int i = 0; i < 6; ++i) {
        if (sqlite3_column_type(s, first + i) != SQLITE_NULL) order.time[static_cast<size_t>(i)] = sqlite3_column_int64(s, first + i);
    }
}

// A row of kSelectFavoriteById: the front part, the sizes and the preview.
FavoriteRow ReadWholeRow(sqlite3_stmt* s)
{
    FavoriteRow row;
    row.id = sqlite3_column_int64(s, 0);
    row.name = ColumnText(s, 1);
    row.time = ColumnText(s, 2);
    ReadOrderKeys(s, 3, row.order);
    row.order.id = row.id;
    row.imagecx = sqlite3_column_int(s, 9);
    row.imagecy = sqlite3_column_int(s, 10);
    auto bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, 11));
    const int length = sqlite3_column_bytes(s, 11);
    if (bytes != nullptr && length > 0) {
        row.previewBytes = bytes;
        row.previewLength = length;
    }
    return row;
}

// PrepareRead, except that another process's lock on the file is no failure: the statement is then
// empty, for the caller to try again later.
Statement PrepareReadUnlessHeld(sqlite3* connection, const char* sql)
{
    try {
        return PrepareRead(connection, sql);
    } catch (const Exception& e) {
        if (e.resultCode != SQLITE_BUSY) throw;
        return Statement();
    }
}

// The count of redactions not yet applied of each favorite asked for: one lookup by the primary key of
// tbl_markup per row, none at all in a file without that table. Prepared once for the rows it serves.
class RedactionsLookup {
public:
    explicit RedactionsLookup(sqlite3* connection)
    {
        try {
            statement = PrepareOnMarkup(connection, kSelectRedactions);
        } catch (const Exception& e) {
            if (e.resultCode != SQLITE_BUSY) throw;
            held = true;
        }
    }
    // Another process's lock kept the table's schema from being read.
    bool Held() const { return held; }
    // 0 where the favorite has no row there, or the row's value is not a count; a failing step is
    // none as well: the mark is a hint, the row itself was read.
    int Of(FavoriteId id)
    {
        if (!statement) return 0;
        sqlite3_stmt* s = statement.get();
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, id);
        return sqlite3_step(s) == SQLITE_ROW ? StoredCount(s, 0) : 0;
    }

private:
    Statement statement; // empty without the table
    bool held = false;
};

} // namespace

bool FavoriteTable::SelectFavoriteOrder(std::vector<ListedFavorite>& listed)
{
    NoBusyWait noWait(Sqlite());
    Statement statement = PrepareReadUnlessHeld(Sqlite(), kSelectOrder);
    if (!statement) return false;
    sqlite3_stmt* s = statement.get();
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(s)) == SQLITE_ROW) {
        ListedFavorite favorite;
        favorite.order.id = sqlite3_column_int64(s, 0);
        favorite.time = ColumnText(s, 1);
        ReadOrderKeys(s, 2, favorite.order);
        listed.push_back(std::move(favorite));
    }
    return stepped != SQLITE_BUSY;
}

bool FavoriteTable::SelectFavoriteRows(const std::vector<FavoriteId>& ids, const EndHandler& handler)
{
    NoBusyWait noWait(Sqlite());
    ReadTransaction transaction(Sqlite());
    Statement byId = PrepareReadUnlessHeld(Sqlite(), kSelectFavoriteById);
    if (!byId) return false;
    RedactionsLookup redactions(Sqlite());
    if (redactions.Held()) return false;
    sqlite3_stmt* s = byId.get();
    for (size_t i = 0; i < ids.size(); ++i) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, ids[i]);
        const int stepped = sqlite3_step(s);
        if (stepped == SQLITE_BUSY) return false;
        if (stepped != SQLITE_ROW) {
            handler(i, nullptr);
            continue;
        }
        FavoriteRow row = ReadWholeRow(s);
        row.redactions = redactions.Of(row.id);
        handler(i, &row);
    }
    return true;
}

int FavoriteTable::SelectWholeFavorite(FavoriteId id, const RowHandler& handler)
{
    ReadTransaction transaction(Sqlite()); // the row and its shapes' count as they were together
    Statement byId = PrepareReadUnlessHeld(Sqlite(), kSelectFavoriteById);
    if (!byId) return SQLITE_BUSY;
    sqlite3_bind_int64(byId.get(), 1, id);
    const int stepped = sqlite3_step(byId.get());
    if (stepped == SQLITE_ROW) {
        RedactionsLookup redactions(Sqlite());
        if (redactions.Held()) return SQLITE_BUSY;
        FavoriteRow row = ReadWholeRow(byId.get());
        row.redactions = redactions.Of(id);
        handler(row);
    }
    if (stepped == SQLITE_ROW || stepped == SQLITE_DONE || stepped == SQLITE_BUSY) return stepped;
    throw Exception(stepped);
}

bool FavoriteTable::SelectFavorite(FavoriteId id, const RowHandler& handler)
{
    ReadTransaction transaction(Sqlite());
    Statement byId = PrepareRead(Sqlite(), kSelectFavoriteById);
    sqlite3_bind_int64(byId.get(), 1, id);
    if (sqlite3_step(byId.get()) != SQLITE_ROW) return false;
    RedactionsLookup redactions(Sqlite());
    FavoriteRow row = ReadWholeRow(byId.get());
    row.redactions = redactions.Of(id);
    handler(row);
    return true;
}

bool FavoriteTable::ReadFavoriteImage(FavoriteId id, const ImageHandler& handler)
{
    Statement statement = PrepareRead(Sqlite(), kSelectFavoriteImage);
    sqlite3_bind_int64(statement.get(), 1, id);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    auto bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement.get(), 0));
    int length = sqlite3_column_bytes(statement.get(), 0);
    if (bytes == nullptr || length <= 0) return false;
    handler(bytes, static_cast<size_t>(length));
    return true;
}

std::vector<unsigned char> FavoriteTable::SelectFavoriteImage(FavoriteId id)
{
    std::vector<unsigned char> image;
    ReadFavoriteImage(id, [&image](const unsigned char* bytes, size_t length) { image.assign(bytes, bytes + length); });
    return image;
}
