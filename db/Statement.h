// The statements of the tables in the database file: preparing, stepping, binding and reading texts,
// and transactions. Every failure raises CDatabase::CSQLite3Exception.
#pragma once

#include <string>

#include "db/Database.h"

namespace db {

using Statement = UniqueStatement;

// INSERT and UPDATE statements are prepared with sqlite3_prepare, SELECTs with sqlite3_prepare_v2.
Statement PrepareWrite(sqlite3* connection, const char* sql);
Statement PrepareRead(sqlite3* connection, const char* sql);
// Steps a write statement once and finalizes it before a failure is raised, so that no statement
// stays open behind the exception.
void StepWriteOnce(Statement statement);
std::wstring ColumnText(sqlite3_stmt* statement, int column);
// Binds the text as UTF-16, without a copy: it must outlive the statement's steps.
void BindText(sqlite3_stmt* statement, int index, const std::wstring& text);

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

// One write transaction: what was done in it is kept only when Commit is reached; leaving the scope
// before rolls it all back.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* connection) : connection(connection)
    {
        // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so that a reader
        // holding the file cannot make the transaction fail halfway.
        const int result = sqlite3_exec(connection, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) throw CDatabase::CSQLite3Exception(result);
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
        if (result != SQLITE_OK) throw CDatabase::CSQLite3Exception(result);
        committed = true;
    }

private:
    sqlite3* connection; // not owned
    bool committed = false;
};

// Lets the statements of its scope fail with SQLITE_BUSY at once, instead of waiting for another
// process to let go of the file.
class NoBusyWait {
public:
    explicit NoBusyWait(sqlite3* connection) : connection(connection) { sqlite3_busy_timeout(connection, 0); }
    ~NoBusyWait() { sqlite3_busy_timeout(connection, CDatabase::kBusyTimeoutMs); }
    NoBusyWait(const NoBusyWait&) = delete;
    NoBusyWait& operator=(const NoBusyWait&) = delete;

private:
    sqlite3* connection; // not owned
};

} // namespace db
