#include "db/Database.h"

#include "db/Statement.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

// The file layout of a new, still empty file, set before the first table makes it permanent. Every
// favorite is an overflow chain of megabytes, and every page read or written is a system call:
// - 64 KB pages (the largest) make a 1920 x 1080 image 127 pages instead of 2,000;
// - auto-vacuum keeps a map of every page's owner, which lets SQLite step over the overflow pages of
//   the image without reading them when it only needs the preview or the sizes behind it. INCREMENTAL
//   keeps the map without ever moving pages on its own.
// Files made before keep their layout: these settings cannot change once a table exists, and they
// are not tried then.
constexpr const char* kNewFileLayout = "PRAGMA page_size=65536; PRAGMA auto_vacuum=INCREMENTAL;";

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

} // namespace

CDatabase::CSQLite3Exception::CSQLite3Exception(int resultCode) : resultCode(resultCode)
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    // Month and day without leading zeros, as the times in the file are written.
    char time[64];
    std::snprintf(time, sizeof time, "%d-%d-%d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
        now.wMinute, now.wSecond);
    const std::string narrowTime = time;

    const char* description = sqlite3_errstr(resultCode);
    std::string narrowDescription = description ? description : "";

    message = L"time : " + std::wstring(narrowTime.begin(), narrowTime.end()) + L", " + ResultCodeName(resultCode) + L"[" +
              std::to_wstring(resultCode) + L"] : " +
              std::wstring(narrowDescription.begin(), narrowDescription.end());
}

CDatabase::~CDatabase()
{
    Close();
}

bool CDatabase::AddSchemaStep(const db::SchemaStep& step)
{
    const auto place = std::lower_bound(steps.begin(), steps.end(), step.version,
        [](const db::SchemaStep& s, int version) { return s.version < version; });
    if (place != steps.end() && place->version == step.version) return false;
    steps.insert(place, step);
    return true;
}

void CDatabase::Close()
{
    // A statement still open somewhere keeps the connection until it is finalized.
    connection = nullptr;
    file.reset();
}

namespace {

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

db::Result CDatabase::Record(const CSQLite3Exception& failure)
{
    lastError += failure.message;
    return db::Result{failure.resultCode, failure.message};
}

db::Result CDatabase::Open()
{
    const bool existed = ::GetFileAttributesA(kFileName) != INVALID_FILE_ATTRIBUTES;
    open = false;
    openFailedForFullDisk = false;
    heldAtOpen = false;
    reopenWhenFree = false;
    try {
        OpenFile();
        RunSchemaSteps();
        open = true;
        return db::Result::Ok();
    } catch (const CSQLite3Exception& e) {
        const db::Result failed = Record(e);
        // SQLite reports a write that found no room as SQLITE_FULL; a file that could not even be
        // created for want of room (the journal) comes as an I/O or open error with the system's code.
        const int systemError = connection != nullptr ? sqlite3_system_errno(connection) : 0;
        openFailedForFullDisk =
            e.resultCode == SQLITE_FULL || systemError == ERROR_DISK_FULL || systemError == ERROR_HANDLE_DISK_FULL;
        // Made by this call and holding nothing yet: left behind, it would be a file without its
        // tables or layout, or with no pages at all. Not when another process holds it: then it is theirs.
        if (!existed && e.resultCode != SQLITE_BUSY && e.resultCode != SQLITE_LOCKED) RemoveUnfinishedFile();
        // The failing step's code is still the connection's latest: another process's lock outlasted
        // the wait for it, or another process has the file open and shares it with no one, in which
        // case the connection is of no use and the file is opened again once it is free.
        const int code = connection != nullptr ? sqlite3_errcode(connection) : SQLITE_CANTOPEN;
        reopenWhenFree = code == SQLITE_CANTOPEN && OpenedElsewhereWithoutSharing();
        heldAtOpen = code == SQLITE_BUSY || reopenWhenFree;
        return failed;
    }
}

bool CDatabase::FinishOpenWhenFree()
{
    if (!heldAtOpen) return true;
    if (reopenWhenFree) {
        if (OpenedElsewhereWithoutSharing()) return false;
        // Open says again whether the file is held (by a lock now); any other failure is recorded
        // in lastError, and what follows fails on the file and says why.
        return Open() || !heldAtOpen;
    }
    db::NoBusyWait noWait(connection);
    try {
        RunSchemaSteps();
        open = true;
    } catch (const CSQLite3Exception& e) {
        if (e.resultCode == SQLITE_BUSY) return false;
        // Not a lock after all: what follows fails on the file and says why.
        Record(e);
    }
    heldAtOpen = false;
    return true;
}

void CDatabase::RemoveUnfinishedFile()
{
    Close();
    const std::string journal = std::string(kFileName) + "-journal";
    // The journal first: should it stay (held by another process), the file stays with it.
    ::DeleteFileA(journal.c_str());
    if (::GetFileAttributesA(journal.c_str()) == INVALID_FILE_ATTRIBUTES) ::DeleteFileA(kFileName);
    // Never creating the file: where it is gone, the open fails and the statements after it fail too.
    sqlite3* withoutFile = nullptr;
    sqlite3_open_v2(kFileName, &withoutFile, SQLITE_OPEN_READWRITE, nullptr);
    file.reset(withoutFile);
    connection = withoutFile;
}

void CDatabase::OpenFile()
{
    Close();
    LargeBlockRecycler::Install();
    int result = sqlite3_open(kFileName, &connection);
    // Even a failed open hands back a connection: kept, so that the statements after it fail on it.
    file.reset(connection);
    if (result != SQLITE_OK)
        throw CSQLite3Exception(result);
    // Another process (the sqlite3 tool, a second instance) may hold the file locked for a moment;
    // wait a little for it instead of failing at once. Long enough for a short transaction, short
    // enough that the window does not seem to hang.
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    ConfigureNewFile();
}

void CDatabase::ConfigureNewFile()
{
    // Only speed depends on this: when the file cannot be read here, the steps after OpenFile report
    // it as they always do, so failures are left to them.
    sqlite3_stmt* prepared = nullptr;
    int pages = -1;
    const bool ready = sqlite3_prepare_v2(connection, "PRAGMA page_count;", -1, &prepared, nullptr) == SQLITE_OK;
    db::UniqueStatement statement(prepared);
    if (ready && sqlite3_step(statement.get()) == SQLITE_ROW)
        pages = sqlite3_column_int(statement.get(), 0);
    statement.reset(); // a file's layout changes only while none of its statements is open
    if (pages == 0) sqlite3_exec(connection, kNewFileLayout, nullptr, nullptr, nullptr);
}

int CDatabase::ReadPragma(const char* sql)
{
    sqlite3_stmt* prepared = nullptr;
    int result = sqlite3_prepare_v2(connection, sql, -1, &prepared, nullptr);
    db::UniqueStatement statement(prepared);
    if (result != SQLITE_OK) throw CSQLite3Exception(result);
    result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW) throw CSQLite3Exception(result);
    return sqlite3_column_int(statement.get(), 0);
}

int CDatabase::FileVersion()
{
    return ReadPragma("PRAGMA user_version;");
}

int CDatabase::SchemaCookie()
{
    return ReadPragma("PRAGMA schema_version;");
}

void CDatabase::RunSchemaSteps()
{
    // Reading the version is also the first read of the file: a file that is no database, or one
    // another process holds, fails here.
    const int fileVersion = FileVersion();
    const int cookie = SchemaCookie();
    const bool writable = !sqlite3_db_readonly(connection, "main");
    // The version reached: the steps after the file's, one after the other, as long as each was done
    // (or is left to its first use) and none is missing from those registered here.
    int reached = fileVersion;
    bool unbroken = true;
    for (const db::SchemaStep& step : steps) {
        if (step.version <= fileVersion) continue;
        if (step.version != reached + 1) unbroken = false;
        bool done = true;
        switch (step.when) {
        case db::SchemaStep::When::Open:
            Exec(step.sql);
            break;
        case db::SchemaStep::When::OpenWhenWritable: {
            // Not worth a wait for another process, nor a failed open.
            const db::NoBusyWait noWait(connection);
            done = writable && sqlite3_exec(connection, step.sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            if (!done && !sqlite3_get_autocommit(connection)) sqlite3_exec(connection, "ROLLBACK;", nullptr, nullptr, nullptr);
            break;
        }
        case db::SchemaStep::When::FirstUse:
            break;
        }
        if (!done) unbroken = false;
        if (unbroken) reached = step.version;
    }
    if (reached <= fileVersion || SchemaCookie() == cookie) return;
    // PRAGMA takes no bound value; the number is one of this build's own steps. Nothing but the work
    // of later opens depends on it: a file left without it (the write refused now) has its steps run
    // again at every open, where they change nothing.
    const db::NoBusyWait noWait(connection);
    const std::string record = "PRAGMA user_version = " + std::to_string(reached) + ";";
    sqlite3_exec(connection, record.c_str(), nullptr, nullptr, nullptr);
}

void CDatabase::RunFirstUseStep(const db::SchemaStep& step)
{
    Exec(step.sql);
}

void CDatabase::Exec(const char* sql)
{
    int result = sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        throw CSQLite3Exception(result);
}

std::wstring CDatabase::ResultCodeName(int resultCode)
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
