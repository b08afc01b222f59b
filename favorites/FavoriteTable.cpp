#include "favorites/FavoriteTable.h"

#include <memory>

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
}

int FavoriteTable::SelectMarkup(FavoriteId, StoredMarkup&) { return SQLITE_DONE; } // placeholder

db::Result FavoriteTable::SaveMarkup(FavoriteId, const StoredMarkup&, const void*, int, bool& saved)
{
    saved = false; // placeholder
    return db::Result::Ok();
}

db::Result FavoriteTable::ReplaceImage(FavoriteId, const void*, int, const void*, int, const StoredMarkup&, bool& applied)
{
    applied = false; // placeholder
    return db::Result::Ok();
}

FavoriteId FavoriteTable::InsertFavorite(const std::wstring& name, const std::wstring& time, const void* image,
                                    int imageLength, const void* preview, int previewLength, int imagecx, int imagecy,
                                    const StoredMarkup*)
{
    Statement statement = PrepareWrite(Sqlite(), kInsertFavorite);
    const std::wstring storedName = WithLoneSurrogatesReplaced(name);
    BindText(statement.get(), 1, storedName);
    BindText(statement.get(), 2, time);
    sqlite3_bind_blob(statement.get(), 3, image, imageLength, SQLITE_STATIC);
    sqlite3_bind_blob(statement.get(), 4, preview, previewLength, SQLITE_STATIC);
    sqlite3_bind_int(statement.get(), 5, imagecx);
    sqlite3_bind_int(statement.get(), 6, imagecy);
    StepWriteOnce(std::move(statement));
    return sqlite3_last_insert_rowid(Sqlite());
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
        const FavoriteRow row = ReadWholeRow(s);
        handler(i, &row);
    }
    return true;
}

int FavoriteTable::SelectWholeFavorite(FavoriteId id, const RowHandler& handler)
{
    Statement byId = PrepareReadUnlessHeld(Sqlite(), kSelectFavoriteById);
    if (!byId) return SQLITE_BUSY;
    sqlite3_bind_int64(byId.get(), 1, id);
    const int stepped = sqlite3_step(byId.get());
    if (stepped == SQLITE_ROW) handler(ReadWholeRow(byId.get()));
    if (stepped == SQLITE_ROW || stepped == SQLITE_DONE || stepped == SQLITE_BUSY) return stepped;
    throw Exception(stepped);
}

bool FavoriteTable::SelectFavorite(FavoriteId id, const RowHandler& handler)
{
    Statement byId = PrepareRead(Sqlite(), kSelectFavoriteById);
    sqlite3_bind_int64(byId.get(), 1, id);
    if (sqlite3_step(byId.get()) != SQLITE_ROW) return false;
    handler(ReadWholeRow(byId.get()));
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
