#include "favorites/FavoriteDB.h"

#include <windows.h>

#include <cstdio>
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

using Exception = CFavoriteDB::CSQLite3Exception;

// The time text is stored with month and day not zero-filled ("2015-9-30 ..."), so comparing it as
// text does not give the chronological order. The listing therefore orders by the text taken apart
// into its numbers: year, month, day, hour, minute, second, each newest first, then the row id newest
// first for equal times. CAST takes the leading integer of a text, so each field is read from the
// remainder after the separator before it. A text that does not have this form still gets a key
// (zero for what is missing) and is listed, after the well-formed ones in most cases.
//
// Every column these numbers need lies in front of the image, in the part of the row that sits in its
// table page; the sizes and the preview lie behind the image's megabytes, at the end of its overflow
// chain. The listing therefore sorts the front parts alone and then reads each row's end by its id,
// once: a sort that carried the previews would collect every preview of the table in SQLite's sorter
// before the first row came out, and one that carried the sizes would read every row's end twice.
// The numbers come back with the rows, so that a favorite added later can find its place without
// listing the table again. `%s` is the source of the rows.
constexpr const char* kOrderedFavoritesPattern =
    "SELECT id, name, time, k1, k2, k3, k4, k5, k6 FROM ("
    "SELECT id, name, time, CAST(time AS INTEGER) AS k1, CAST(datepart AS INTEGER) AS k2, "
    "CAST(substr(datepart, instr(datepart, '-') + 1) AS INTEGER) AS k3, CAST(clock AS INTEGER) AS k4, "
    "CAST(minsec AS INTEGER) AS k5, CAST(substr(minsec, instr(minsec, ':') + 1) AS INTEGER) AS k6 FROM ("
    "SELECT id, name, time, datepart, clock, substr(clock, instr(clock, ':') + 1) AS minsec FROM ("
    "SELECT id, name, time, substr(time, instr(time, '-') + 1) AS datepart, "
    "substr(time, instr(time, ' ') + 1) AS clock FROM %s))) "
    "ORDER BY k1 DESC, k2 DESC, k3 DESC, k4 DESC, k5 DESC, k6 DESC, id DESC";
constexpr const char* kAllFavorites = "tbl_favorite";
constexpr const char* kOneFavorite = "tbl_favorite WHERE id = ?1";
constexpr const char* kSelectFavoriteEnd = "SELECT imagecx, imagecy, previewimage FROM tbl_favorite WHERE id = ?1";

// The same six numbers written straight on the column, so that an index can hold them: SQLite uses
// an index on expressions only for the very expressions it was made of. Newest first is the index
// read backwards; the row id, which every index entry ends with, orders equal times.
#define KV_DATEPART "substr(time, instr(time, '-') + 1)"
#define KV_CLOCK "substr(time, instr(time, ' ') + 1)"
#define KV_MINSEC "substr(" KV_CLOCK ", instr(" KV_CLOCK ", ':') + 1)"
#define KV_ORDER_KEYS                                                                                     \
    "CAST(time AS INTEGER), CAST(" KV_DATEPART " AS INTEGER), "                                          \
    "CAST(substr(" KV_DATEPART ", instr(" KV_DATEPART ", '-') + 1) AS INTEGER), CAST(" KV_CLOCK " AS INTEGER), " \
    "CAST(" KV_MINSEC " AS INTEGER), CAST(substr(" KV_MINSEC ", instr(" KV_MINSEC ", ':') + 1) AS INTEGER)"
#define KV_ORDER_KEYS_DESC                                                                                \
    "CAST(time AS INTEGER) DESC, CAST(" KV_DATEPART " AS INTEGER) DESC, "                                \
    "CAST(substr(" KV_DATEPART ", instr(" KV_DATEPART ", '-') + 1) AS INTEGER) DESC, CAST(" KV_CLOCK " AS INTEGER) DESC, " \
    "CAST(" KV_MINSEC " AS INTEGER) DESC, CAST(substr(" KV_MINSEC ", instr(" KV_MINSEC ", ':') + 1) AS INTEGER) DESC"

// Only files made by this version get it (see CFavoriteDB::Open). Older builds read and write such a
// file as before: SQLite keeps the index up to date whoever adds or removes a row.
constexpr const char* kCreateOrderIndex =
    "CREATE INDEX IF NOT EXISTS idx_favorite_order ON tbl_favorite(" KV_ORDER_KEYS ");";
constexpr const char* kSelectOrderedIds = "SELECT id FROM tbl_favorite ORDER BY " KV_ORDER_KEYS_DESC ", id DESC";
// A whole row by its id, the order numbers with it.
constexpr const char* kSelectFavoriteById =
    "SELECT id, name, time, " KV_ORDER_KEYS ", imagecx, imagecy, previewimage FROM tbl_favorite WHERE id = ?1";
// The numbers one at a time, for counting the rows listed before a row by ranges of the index: each
// count below is an index search, where a comparison of the numbers as one row value would scan the
// table.
#define KV_KEY1 "CAST(time AS INTEGER)"
#define KV_KEY2 "CAST(" KV_DATEPART " AS INTEGER)"
#define KV_KEY3 "CAST(substr(" KV_DATEPART ", instr(" KV_DATEPART ", '-') + 1) AS INTEGER)"
#define KV_KEY4 "CAST(" KV_CLOCK " AS INTEGER)"
#define KV_KEY5 "CAST(" KV_MINSEC " AS INTEGER)"
#define KV_KEY6 "CAST(substr(" KV_MINSEC ", instr(" KV_MINSEC ", ':') + 1) AS INTEGER)"
#define KV_COUNT_WHERE "(SELECT count(*) FROM tbl_favorite WHERE "
// The rows listed before one whose numbers are ?1 to ?6 and whose id is ?7: greater in the first
// number, or equal in it and greater in the next, and so on, or equal in all and saved later. A row
// without a time has NULL for every number and meets none of these.
constexpr const char* kCountListedBefore =
    "SELECT " KV_COUNT_WHERE KV_KEY1 " > ?1) + "
    KV_COUNT_WHERE KV_KEY1 " = ?1 AND " KV_KEY2 " > ?2) + "
    KV_COUNT_WHERE KV_KEY1 " = ?1 AND " KV_KEY2 " = ?2 AND " KV_KEY3 " > ?3) + "
    KV_COUNT_WHERE KV_KEY1 " = ?1 AND " KV_KEY2 " = ?2 AND " KV_KEY3 " = ?3 AND " KV_KEY4 " > ?4) + "
    KV_COUNT_WHERE KV_KEY1 " = ?1 AND " KV_KEY2 " = ?2 AND " KV_KEY3 " = ?3 AND " KV_KEY4 " = ?4 AND " KV_KEY5 " > ?5) + "
    KV_COUNT_WHERE KV_KEY1 " = ?1 AND " KV_KEY2 " = ?2 AND " KV_KEY3 " = ?3 AND " KV_KEY4 " = ?4 AND " KV_KEY5 " = ?5 AND "
    KV_KEY6 " > ?6) + "
    KV_COUNT_WHERE KV_KEY1 " = ?1 AND " KV_KEY2 " = ?2 AND " KV_KEY3 " = ?3 AND " KV_KEY4 " = ?4 AND " KV_KEY5 " = ?5 AND "
    KV_KEY6 " = ?6 AND id > ?7)";
// The same for a row without a time, which comes after every row with one and after the rows without
// one saved later.
constexpr const char* kCountListedBeforeNoTime =
    "SELECT " KV_COUNT_WHERE KV_KEY1 " >= -9223372036854775808) + " KV_COUNT_WHERE KV_KEY1 " IS NULL AND id > ?7)";

std::string OrderedFavoritesSql(const char* source)
{
    char sql[1024];
    std::snprintf(sql, sizeof sql, kOrderedFavoritesPattern, source);
    return sql;
}

constexpr const char* kInsertFavorite =
    "INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) VALUES(?, ?, ?, ?, ?, ?);";
constexpr const char* kDeleteFavorite = "DELETE FROM tbl_favorite WHERE id = ?;";
constexpr const char* kRenameFavorite = "UPDATE tbl_favorite SET name = ? WHERE id = ?;";
// Gives every free page back at once; does nothing in a file without incremental auto-vacuum, whose
// free pages are taken again by the next rows.
constexpr const char* kGiveBackFreePages = "PRAGMA incremental_vacuum;";
constexpr const char* kSelectFavoriteImage = "SELECT image FROM tbl_favorite WHERE id='%d'";
constexpr size_t kSqlBufferSize = 255;

// Whether another process has the file open without sharing it (as a backup or synchronising program
// may), which makes SQLite's open fail as if the file were missing.
bool OpenedElsewhereWithoutSharing()
{
    const std::string narrow = CDatabase::kFileName;
    const std::wstring name(narrow.begin(), narrow.end());
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

} // namespace

bool CFavoriteDB::Open()
{
    heldAtOpen = false;
    reopenWhenFree = false;
    if (!CDatabase::Open()) {
        // The failing step's code is still the connection's latest: another process's lock outlasted
        // the wait for it, or another process has the file open and shares it with no one, in which
        // case the connection is of no use and the file is opened again once it is free.
        const int code = connection != nullptr ? sqlite3_errcode(connection) : SQLITE_CANTOPEN;
        reopenWhenFree = code == SQLITE_CANTOPEN && OpenedElsewhereWithoutSharing();
        heldAtOpen = code == SQLITE_BUSY || reopenWhenFree;
        return false;
    }
    // An existing file is not written just for speed: it is left as it is.
    if (IsNewFile()) CreateOrderIndex();
    return true;
}

bool CFavoriteDB::FinishOpenWhenFree()
{
    if (!heldAtOpen) return true;
    if (reopenWhenFree) {
        if (OpenedElsewhereWithoutSharing()) return false;
        // Open says again whether the file is held (by a lock now); any other failure is recorded
        // in lastError, and what follows fails on the file and says why.
        return Open() || !heldAtOpen;
    }
    NoBusyWait noWait(connection);
    try {
        CreateFavoriteTable();
        CreateHotkeyTable();
        MarkOpen();
    } catch (const CSQLite3Exception& e) {
        if (e.resultCode == SQLITE_BUSY) return false;
        // Not a lock after all: what follows fails on the file and says why.
        lastError += e.message;
    }
    heldAtOpen = false;
    return true;
}

void CFavoriteDB::CreateOrderIndex()
{
    // Only speed depends on it: a file that cannot take it is listed by sorting its rows.
    sqlite3_exec(connection, kCreateOrderIndex, nullptr, nullptr, nullptr);
}

int64_t CFavoriteDB::InsertFavorite(const std::wstring& name, const std::wstring& time, const void* image,
                                    int imageLength, const void* preview, int previewLength, int imagecx, int imagecy)
{
    Statement statement = PrepareWrite(connection, kInsertFavorite);
    const std::wstring storedName = WithLoneSurrogatesReplaced(name);
    BindText(statement.get(), 1, storedName);
    BindText(statement.get(), 2, time);
    sqlite3_bind_blob(statement.get(), 3, image, imageLength, SQLITE_STATIC);
    sqlite3_bind_blob(statement.get(), 4, preview, previewLength, SQLITE_STATIC);
    sqlite3_bind_int(statement.get(), 5, imagecx);
    sqlite3_bind_int(statement.get(), 6, imagecy);
    StepWriteOnce(std::move(statement));
    return sqlite3_last_insert_rowid(connection);
}

bool CFavoriteDB::DeleteFavorite(int64_t id)
{
    bool deleted = false;
    {
        WriteTransaction transaction(connection);
        // Prepared as the reads are: such a statement is prepared again when another connection changed
        // the schema since, where one from sqlite3_prepare fails once.
        Statement statement = PrepareRead(connection, kDeleteFavorite);
        sqlite3_bind_int64(statement.get(), 1, id);
        StepWriteOnce(std::move(statement));
        deleted = sqlite3_changes(connection) > 0;
        transaction.Commit();
    }
    if (deleted) GiveBackFreePages();
    return deleted;
}

bool CFavoriteDB::RenameFavorite(int64_t id, const std::wstring& name)
{
    Statement statement = PrepareRead(connection, kRenameFavorite); // as in DeleteFavorite
    const std::wstring storedName = WithLoneSurrogatesReplaced(name);
    BindText(statement.get(), 1, storedName);
    sqlite3_bind_int64(statement.get(), 2, id);
    StepWriteOnce(std::move(statement));
    const bool renamed = sqlite3_changes(connection) > 0;
    // The new name makes the row another size, so SQLite writes the whole row anew, image and all,
    // at the end of the file, and frees the pages of the old one.
    if (renamed) GiveBackFreePages();
    return renamed;
}

void CFavoriteDB::GiveBackFreePages()
{
    // A transaction of its own, after the change that freed the pages is committed: in the same one,
    // its journal had to keep every page given back, an image's worth of room on the disk, and a full
    // disk (which the user tries to clear by deleting) refused the delete itself. Failing here changes
    // nothing the user asked for: the pages stay free inside the file, where the next favorite takes
    // them, and the next delete or rename tries again. Neither does it wait for another process's
    // lock on the file.
    NoBusyWait noWait(connection);
    if (sqlite3_exec(connection, kGiveBackFreePages, nullptr, nullptr, nullptr) != SQLITE_OK &&
        !sqlite3_get_autocommit(connection))
        sqlite3_exec(connection, "ROLLBACK;", nullptr, nullptr, nullptr);
}

namespace {

// The front part of a row from the ordered statement; the order key keeps the id as stored, for
// reading the row's end.
FavoriteRow ReadFrontRow(sqlite3_stmt* s)
{
    FavoriteRow row;
    row.id = sqlite3_column_int(s, 0);
    row.name = ColumnText(s, 1);
    row.time = ColumnText(s, 2);
    for (int i = 0; i < 6; ++i) {
        if (sqlite3_column_type(s, 3 + i) != SQLITE_NULL) row.order.time[i] = sqlite3_column_int64(s, 3 + i);
    }
    row.order.id = sqlite3_column_int64(s, 0);
    return row;
}

// Reads the sizes and the preview of the row into `row` and hands it over. The step's result:
// SQLITE_ROW when the row was handed over, anything else when it is gone or could not be read.
int HandOverWithEnd(sqlite3_stmt* end, FavoriteRow& row, const CFavoriteDB::RowHandler& handler)
{
    sqlite3_reset(end);
    sqlite3_bind_int64(end, 1, row.order.id);
    const int stepped = sqlite3_step(end);
    if (stepped != SQLITE_ROW) return stepped;
    row.imagecx = sqlite3_column_int(end, 0);
    row.imagecy = sqlite3_column_int(end, 1);
    // Blob first, then its length, as SQLite advises: the length then describes those bytes.
    auto bytes = static_cast<const unsigned char*>(sqlite3_column_blob(end, 2));
    int length = sqlite3_column_bytes(end, 2);
    if (bytes != nullptr && length > 0) {
        row.previewBytes = bytes;
        row.previewLength = length;
    }
    handler(row);
    row.previewBytes = nullptr;
    row.previewLength = 0;
    return SQLITE_ROW;
}

// A row of kSelectFavoriteById: the front part, the sizes and the preview.
FavoriteRow ReadWholeRow(sqlite3_stmt* s)
{
    FavoriteRow row = ReadFrontRow(s);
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

} // namespace

void CFavoriteDB::SelectFavorites(const RowHandler& handler, const CountHandler& countHandler)
{
    ReadTransaction transaction(connection);
    Statement ordered = PrepareRead(connection, OrderedFavoritesSql(kAllFavorites).c_str());
    Statement end = PrepareRead(connection, kSelectFavoriteEnd);
    std::vector<FavoriteRow> rows;
    while (sqlite3_step(ordered.get()) == SQLITE_ROW) rows.push_back(ReadFrontRow(ordered.get()));
    ordered.reset();
    if (countHandler) countHandler(rows.size());
    for (FavoriteRow& row : rows) {
        if (HandOverWithEnd(end.get(), row, handler) != SQLITE_ROW) break;
    }
}

bool CFavoriteDB::SelectFavoriteIds(const IdHandler& handler)
{
    NoBusyWait noWait(connection);
    Statement ordered;
    try {
        ordered = PrepareRead(connection, kSelectOrderedIds);
    } catch (const CSQLite3Exception& e) {
        if (e.resultCode == SQLITE_BUSY) return false;
        throw;
    }
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(ordered.get())) == SQLITE_ROW) handler(sqlite3_column_int64(ordered.get(), 0));
    return stepped != SQLITE_BUSY;
}

bool CFavoriteDB::SelectFavoriteRows(const std::vector<int64_t>& ids, const EndHandler& handler)
{
    NoBusyWait noWait(connection);
    ReadTransaction transaction(connection);
    Statement byId;
    try {
        byId = PrepareRead(connection, kSelectFavoriteById);
    } catch (const CSQLite3Exception& e) {
        if (e.resultCode == SQLITE_BUSY) return false;
        throw;
    }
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

int CFavoriteDB::SelectWholeFavorite(int64_t id, const RowHandler& handler)
{
    Statement byId;
    try {
        byId = PrepareRead(connection, kSelectFavoriteById);
    } catch (const CSQLite3Exception& e) {
        if (e.resultCode == SQLITE_BUSY) return SQLITE_BUSY;
        throw;
    }
    sqlite3_bind_int64(byId.get(), 1, id);
    const int stepped = sqlite3_step(byId.get());
    if (stepped == SQLITE_ROW) handler(ReadWholeRow(byId.get()));
    if (stepped == SQLITE_ROW || stepped == SQLITE_DONE || stepped == SQLITE_BUSY) return stepped;
    throw Exception(stepped);
}

int64_t CFavoriteDB::CountFavoritesListedBefore(const FavoriteOrderKey& key)
{
    const bool timed = key.time[0].has_value();
    Statement count = PrepareRead(connection, timed ? kCountListedBefore : kCountListedBeforeNoTime);
    for (int i = 0; i < 6 && timed; ++i) {
        if (key.time[static_cast<size_t>(i)]) sqlite3_bind_int64(count.get(), i + 1, *key.time[static_cast<size_t>(i)]);
    }
    sqlite3_bind_int64(count.get(), 7, key.id);
    if (sqlite3_step(count.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(count.get(), 0);
}

bool CFavoriteDB::SelectFavorite(int64_t id, const RowHandler& handler)
{
    ReadTransaction transaction(connection);
    Statement ordered = PrepareRead(connection, OrderedFavoritesSql(kOneFavorite).c_str());
    Statement end = PrepareRead(connection, kSelectFavoriteEnd);
    sqlite3_bind_int64(ordered.get(), 1, id);
    if (sqlite3_step(ordered.get()) != SQLITE_ROW) return false;
    FavoriteRow row = ReadFrontRow(ordered.get());
    ordered.reset();
    return HandOverWithEnd(end.get(), row, handler) == SQLITE_ROW;
}

bool CFavoriteDB::ReadFavoriteImage(int id, const ImageHandler& handler)
{
    char sql[kSqlBufferSize];
    std::snprintf(sql, sizeof sql, kSelectFavoriteImage, id);
    Statement statement = PrepareRead(connection, sql);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    auto bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement.get(), 0));
    int length = sqlite3_column_bytes(statement.get(), 0);
    if (bytes == nullptr || length <= 0) return false;
    handler(bytes, static_cast<size_t>(length));
    return true;
}

std::vector<unsigned char> CFavoriteDB::SelectFavoriteImage(int id)
{
    std::vector<unsigned char> image;
    ReadFavoriteImage(id, [&image](const unsigned char* bytes, size_t length) { image.assign(bytes, bytes + length); });
    return image;
}
