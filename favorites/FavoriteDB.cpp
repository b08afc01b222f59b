#include "favorites/FavoriteDB.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include <sqlite3.h>

#include "favorites/BlobLayout.h"
#include "kit/SqliteHandles.h"

static_assert(sizeof(wchar_t) == 2, "texts are bound to SQLite as UTF-16");

namespace {

using Exception = CFavoriteDB::CSQLite3Exception;

using Statement = kit::UniqueStatement;

// INSERT and UPDATE statements are prepared with sqlite3_prepare, SELECTs with sqlite3_prepare_v2.
Statement PrepareWrite(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare(connection, sql, -1, &statement, nullptr);
    if (result != SQLITE_OK)
        throw Exception(result);
    return Statement(statement);
}

Statement PrepareRead(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    if (result != SQLITE_OK)
        throw Exception(result);
    return Statement(statement);
}

// Steps a write statement once and finalizes it before a failure is raised, so that no statement
// stays open behind the exception.
void StepWriteOnce(Statement statement)
{
    int result = sqlite3_step(statement.get());
    int finalizeResult = kit::FinalizeNow(statement);
    if (result == SQLITE_DONE)
        return;
    // A statement from sqlite3_prepare reports every failing step as plain SQLITE_ERROR; the actual
    // reason (a constraint, a full disk, a changed schema) is what finalizing returns.
    throw Exception(result == SQLITE_ERROR && finalizeResult != SQLITE_OK ? finalizeResult : result);
}

std::wstring ColumnText(sqlite3_stmt* statement, int column)
{
    auto text = static_cast<const wchar_t*>(sqlite3_column_text16(statement, column));
    if (text == nullptr)
        return {};
    int bytes = sqlite3_column_bytes16(statement, column);
    return std::wstring(text, static_cast<size_t>(bytes) / sizeof(wchar_t));
}

void BindText(sqlite3_stmt* statement, int index, const std::wstring& text)
{
    sqlite3_bind_text16(statement, index, text.c_str(), -1, SQLITE_STATIC);
}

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

// One read transaction around statements that belong together: the rows stay as they were from the
// first statement to the last, and the file is locked and checked for changes once instead of once per
// statement. Does nothing inside a transaction that is already open.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* connection) : connection(connection)
    {
        if (sqlite3_get_autocommit(connection) && sqlite3_exec(connection, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK)
            open = true;
    }
    ~ReadTransaction()
    {
        if (open) sqlite3_exec(connection, "COMMIT;", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* connection; // not owned
    bool open = false;
};

// The file layout of a new, still empty file, set before the first table makes it permanent. Every
// favorite is an overflow chain of megabytes, and every page read or written is a system call:
// - 64 KB pages (the largest) make a 1920 x 1080 image 127 pages instead of 2,000;
// - auto-vacuum keeps a map of every page's owner, which lets SQLite step over the overflow pages of
//   the image without reading them when it only needs the preview or the sizes behind it. INCREMENTAL
//   keeps the map without ever moving pages on its own.
// Files made before keep their layout: these settings cannot change once a table exists, and they
// are not tried then.
constexpr const char* kNewFileLayout = "PRAGMA page_size=65536; PRAGMA auto_vacuum=INCREMENTAL;";

constexpr const char* kInsertFavorite =
    "INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) VALUES(?, ?, ?, ?, ?, ?);";
constexpr const char* kDeleteFavorite = "DELETE FROM tbl_favorite WHERE id = ?;";
constexpr const char* kRenameFavorite = "UPDATE tbl_favorite SET name = ? WHERE id = ?;";
// Gives every free page back at once; does nothing in a file without incremental auto-vacuum, whose
// free pages are taken again by the next rows.
constexpr const char* kGiveBackFreePages = "PRAGMA incremental_vacuum;";
constexpr const char* kSelectFavoriteImage = "SELECT image FROM tbl_favorite WHERE id='%d'";
constexpr const char* kSelectHotkeys =
    "SELECT hotkeyid, enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey ORDER BY hotkeyid ASC;";
constexpr const char* kInsertHotkey =
    "INSERT INTO tbl_hotkey(hotkeyid, enablehotkey, ctrl, shift, alt, windows, key) VALUES(?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kUpdateHotkey =
    "UPDATE tbl_hotkey SET enablehotkey=?, ctrl=?, shift=?, alt=?, windows=?, key=? WHERE hotkeyid = '%d'";

constexpr size_t kSqlBufferSize = 255;

// SQLite's own allocations of a megabyte and more are the values of full images: the record an insert
// builds of the new row and the image a read hands over. Each is a fresh block from the system, and
// filling fresh memory costs a page fault per 4 KB, which made up about half the time of saving a
// 1920 x 1080 favorite and most of the time of reading one under Wine. The block freed last is
// therefore kept and handed out again to the next request it fits, so that only the first save or
// opening of a session pays for new pages. One block at a time, and only for a request of at least
// half its size, so what is kept never exceeds the largest image in use.
class LargeBlockRecycler {
public:
    static constexpr int kLargeBlock = 1 << 20;

    // Installs the recycling around SQLite's default allocator. It can only be installed before SQLite
    // starts; when SQLite already runs, its allocator stays as it is, which changes nothing but speed.
    static void Install()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &base) != SQLITE_OK) return;
            sqlite3_mem_methods methods = base;
            methods.xMalloc = Malloc;
            methods.xFree = Free;
            sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
        });
    }

private:
    static void* Malloc(int size)
    {
        if (size >= kLargeBlock) {
            std::lock_guard<std::mutex> lock(mutex);
            if (kept != nullptr && keptSize >= size && keptSize / 2 <= size) {
                void* block = kept;
                kept = nullptr;
                return block;
            }
        }
        return base.xMalloc(size);
    }

    static void Free(void* block)
    {
        if (block != nullptr && base.xSize(block) >= kLargeBlock) {
            void* released = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex);
                released = kept;
                kept = block;
                keptSize = base.xSize(block);
            }
            if (released != nullptr) base.xFree(released);
            return;
        }
        base.xFree(block);
    }

    static sqlite3_mem_methods base;
    static std::mutex mutex;
    static void* kept; // owned: a block of base's, freed by SQLite, not in use
    static int keptSize;
};

sqlite3_mem_methods LargeBlockRecycler::base{};
std::mutex LargeBlockRecycler::mutex;
void* LargeBlockRecycler::kept = nullptr;
int LargeBlockRecycler::keptSize = 0;

}  // namespace

CFavoriteDB::CSQLite3Exception::CSQLite3Exception(int resultCode) : resultCode(resultCode)
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    DateTimeFields time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};

    const char* description = sqlite3_errstr(resultCode);
    std::string narrowDescription = description ? description : "";

    message = L"time : " + FormatFavoriteTimeText(time) + L", " + ResultCodeName(resultCode) + L"[" +
              std::to_wstring(resultCode) + L"] : " +
              std::wstring(narrowDescription.begin(), narrowDescription.end());
}

CFavoriteDB::~CFavoriteDB()
{
    sqlite3_free(execErrorText);
    execErrorText = nullptr;
    Close();
}

void CFavoriteDB::Close()
{
    if (connection != nullptr && sqlite3_close(connection) == SQLITE_BUSY) {
        // A statement is still open somewhere: let SQLite close the connection once it is finalized.
        sqlite3_close_v2(connection);
    }
    connection = nullptr;
}

bool CFavoriteDB::Open()
{
    try {
        OpenFile();
        CreateFavoriteTable();
        CreateHotkeyTable();
        // An existing file is not written just for speed: it is left as it is.
        if (newFile) CreateOrderIndex();
        return true;
    } catch (const CSQLite3Exception& e) {
        lastError += e.message;
        return false;
    }
}

void CFavoriteDB::OpenFile()
{
    Close();
    LargeBlockRecycler::Install();
    int result = sqlite3_open(kFileName, &connection);
    if (result != SQLITE_OK)
        throw CSQLite3Exception(result);
    // Another process (the sqlite3 tool, a second instance) may hold the file locked for a moment;
    // wait a little for it instead of failing at once. Long enough for a short transaction, short
    // enough that the window does not seem to hang.
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    ConfigureNewFile();
}

void CFavoriteDB::ConfigureNewFile()
{
    // Only speed depends on this: when the file cannot be read here, the steps after OpenFile report
    // it as they always do, so failures are left to them.
    sqlite3_stmt* prepared = nullptr;
    int pages = -1;
    const bool ready = sqlite3_prepare_v2(connection, "PRAGMA page_count;", -1, &prepared, nullptr) == SQLITE_OK;
    Statement statement(prepared);
    if (ready && sqlite3_step(statement.get()) == SQLITE_ROW)
        pages = sqlite3_column_int(statement.get(), 0);
    statement.reset(); // a file's layout changes only while none of its statements is open
    newFile = pages == 0;
    if (newFile) sqlite3_exec(connection, kNewFileLayout, nullptr, nullptr, nullptr);
}

void CFavoriteDB::CreateOrderIndex()
{
    // Only speed depends on it: a file that cannot take it is listed by sorting its rows.
    sqlite3_exec(connection, kCreateOrderIndex, nullptr, nullptr, nullptr);
}

void CFavoriteDB::CreateFavoriteTable()
{
    Exec(kCreateFavoriteTable);
}

void CFavoriteDB::CreateHotkeyTable()
{
    Exec(kCreateHotkeyTable);
}

void CFavoriteDB::Exec(const char* sql)
{
    // Only the latest error text is kept; sqlite3_exec would otherwise overwrite (and leak) it.
    sqlite3_free(execErrorText);
    execErrorText = nullptr;
    int result = sqlite3_exec(connection, sql, nullptr, nullptr, &execErrorText);
    if (result != SQLITE_OK)
        throw CSQLite3Exception(result);
}

int64_t CFavoriteDB::InsertFavorite(const std::wstring& name, const std::wstring& time, const void* image,
                                    int imageLength, const void* preview, int previewLength, int imagecx, int imagecy)
{
    Statement statement = PrepareWrite(connection, kInsertFavorite);
    BindText(statement.get(), 1, name);
    BindText(statement.get(), 2, time);
    sqlite3_bind_blob(statement.get(), 3, image, imageLength, SQLITE_STATIC);
    sqlite3_bind_blob(statement.get(), 4, preview, previewLength, SQLITE_STATIC);
    sqlite3_bind_int(statement.get(), 5, imagecx);
    sqlite3_bind_int(statement.get(), 6, imagecy);
    StepWriteOnce(std::move(statement));
    return sqlite3_last_insert_rowid(connection);
}

namespace {

// One write transaction: what was done in it is kept only when Commit is reached; leaving the scope
// before rolls it all back.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* connection) : connection(connection)
    {
        // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so that a reader
        // holding the file cannot make the transaction fail halfway.
        const int result = sqlite3_exec(connection, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) throw Exception(result);
    }
    ~WriteTransaction()
    {
        if (!committed) sqlite3_exec(connection, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void Commit()
    {
        const int result = sqlite3_exec(connection, "COMMIT;", nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) throw Exception(result);
        committed = true;
    }

private:
    sqlite3* connection; // not owned
    bool committed = false;
};

} // namespace

bool CFavoriteDB::DeleteFavorite(int64_t id)
{
    WriteTransaction transaction(connection);
    // Prepared as the reads are: such a statement is prepared again when another connection changed
    // the schema since, where one from sqlite3_prepare fails once.
    Statement statement = PrepareRead(connection, kDeleteFavorite);
    sqlite3_bind_int64(statement.get(), 1, id);
    StepWriteOnce(std::move(statement));
    const bool deleted = sqlite3_changes(connection) > 0;
    if (deleted) {
        const int result = sqlite3_exec(connection, kGiveBackFreePages, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) throw Exception(result);
    }
    transaction.Commit();
    return deleted;
}

bool CFavoriteDB::RenameFavorite(int64_t id, const std::wstring& name)
{
    Statement statement = PrepareRead(connection, kRenameFavorite); // as in DeleteFavorite
    BindText(statement.get(), 1, name);
    sqlite3_bind_int64(statement.get(), 2, id);
    StepWriteOnce(std::move(statement));
    return sqlite3_changes(connection) > 0;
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

// Lets the statements of its scope fail with SQLITE_BUSY at once, instead of waiting for another
// process to let go of the file.
class NoBusyWait {
public:
    explicit NoBusyWait(sqlite3* connection) : connection(connection) { sqlite3_busy_timeout(connection, 0); }
    ~NoBusyWait() { sqlite3_busy_timeout(connection, CFavoriteDB::kBusyTimeoutMs); }
    NoBusyWait(const NoBusyWait&) = delete;
    NoBusyWait& operator=(const NoBusyWait&) = delete;

private:
    sqlite3* connection; // not owned
};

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

void CFavoriteDB::SelectFavoriteIds(const IdHandler& handler)
{
    Statement ordered = PrepareRead(connection, kSelectOrderedIds);
    while (sqlite3_step(ordered.get()) == SQLITE_ROW) handler(sqlite3_column_int64(ordered.get(), 0));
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
        FavoriteRow row = ReadFrontRow(s);
        row.imagecx = sqlite3_column_int(s, 9);
        row.imagecy = sqlite3_column_int(s, 10);
        auto bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, 11));
        const int length = sqlite3_column_bytes(s, 11);
        if (bytes != nullptr && length > 0) {
            row.previewBytes = bytes;
            row.previewLength = length;
        }
        handler(i, &row);
    }
    return true;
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

void CFavoriteDB::SelectHotkeys(HotkeyList& list)
{
    Statement statement = PrepareRead(connection, kSelectHotkeys);
    sqlite3_stmt* s = statement.get();
    while (sqlite3_step(s) == SQLITE_ROW) {
        HotkeySetting setting;
        setting.hotkeyid = sqlite3_column_int(s, 0);
        setting.enablehotkey = sqlite3_column_int(s, 1);
        setting.ctrl = sqlite3_column_int(s, 2);
        setting.shift = sqlite3_column_int(s, 3);
        setting.alt = sqlite3_column_int(s, 4);
        setting.windows = sqlite3_column_int(s, 5);
        setting.key = sqlite3_column_int(s, 6);
        list.push_back(setting);
    }
}

void CFavoriteDB::InsertHotkey(const HotkeySetting& setting)
{
    Statement statement = PrepareWrite(connection, kInsertHotkey);
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int(s, 1, setting.hotkeyid);
    sqlite3_bind_int(s, 2, setting.enablehotkey);
    sqlite3_bind_int(s, 3, setting.ctrl);
    sqlite3_bind_int(s, 4, setting.shift);
    sqlite3_bind_int(s, 5, setting.alt);
    sqlite3_bind_int(s, 6, setting.windows);
    sqlite3_bind_int(s, 7, setting.key);
    StepWriteOnce(std::move(statement));
}

void CFavoriteDB::InsertHotkeys(const HotkeyList& list)
{
    try {
        for (const HotkeySetting& setting : list)
            InsertHotkey(setting);
    } catch (const CSQLite3Exception& e) {
        lastError += e.message;
    }
}

void CFavoriteDB::UpdateHotkey(int hotkeyid, const HotkeySetting& setting)
{
    char sql[kSqlBufferSize];
    std::snprintf(sql, sizeof sql, kUpdateHotkey, hotkeyid);
    Statement statement = PrepareWrite(connection, sql);
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int(s, 1, setting.enablehotkey);
    sqlite3_bind_int(s, 2, setting.ctrl);
    sqlite3_bind_int(s, 3, setting.shift);
    sqlite3_bind_int(s, 4, setting.alt);
    sqlite3_bind_int(s, 5, setting.windows);
    sqlite3_bind_int(s, 6, setting.key);
    StepWriteOnce(std::move(statement));
}

void CFavoriteDB::UpdateHotkeys(const HotkeyList& list)
{
    try {
        for (const HotkeySetting& setting : list)
            UpdateHotkey(setting.hotkeyid, setting);
    } catch (const CSQLite3Exception& e) {
        lastError += e.message;
    }
}

std::wstring CFavoriteDB::ResultCodeName(int resultCode)
{
    static const wchar_t* const kNames[] = {
        L"SQLITE_OK",       L"SQLITE_ERROR",    L"SQLITE_INTERNAL", L"SQLITE_PERM",       L"SQLITE_ABORT",
        L"SQLITE_BUSY",     L"SQLITE_LOCKED",   L"SQLITE_NOMEM",    L"SQLITE_READONLY",   L"SQLITE_INTERRUPT",
        L"SQLITE_IOERR",    L"SQLITE_CORRUPT",  L"SQLITE_NOTFOUND", L"SQLITE_FULL",       L"SQLITE_CANTOPEN",
        L"SQLITE_PROTOCOL", L"SQLITE_EMPTY",    L"SQLITE_SCHEMA",   L"SQLITE_TOOBIG",     L"SQLITE_CONSTRAINT",
        L"SQLITE_MISMATCH", L"SQLITE_MISUSE",   L"SQLITE_NOLFS",    L"SQLITE_AUTH",       L"SQLITE_FORMAT",
        L"SQLITE_RANGE",    L"SQLITE_NOTADB",   L"SQLITE_NOTICE",   L"SQLITE_WARNING",
    };
    constexpr int kNameCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);
    if (resultCode >= 0 && resultCode < kNameCount)
        return kNames[resultCode];
    if (resultCode == SQLITE_ROW)
        return L"SQLITE_ROW";
    if (resultCode == SQLITE_DONE)
        return L"SQLITE_DONE";
    return L"UNKNOWN_ERROR";
}
