/*
 * Prepares owned statements, runs single writes and moves UTF-16 text in and out of SQLite. A
 * write goes from PrepareWrite through BindText to StepWriteOnce, which consumes it. Reads start
 * at PrepareRead; the caller steps them and copies texts out with ColumnText.
 */
#include "db/Statement.h"

static_assert(sizeof(wchar_t) == 2, "texts are bound to SQLite as UTF-16");

namespace db {

using Exception = CDatabase::CSQLite3Exception;

Statement PrepareWrite(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare(connection, sql, -1, &statement, nullptr);
    // A failed prepare leaves the pointer null, so the throw leaks nothing.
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

void StepWriteOnce(Statement statement)
{
    int result = sqlite3_step(statement.get());
    int finalizeResult = FinalizeNow(statement);
    // A returned row (SQLITE_ROW) raises too.
    if (result == SQLITE_DONE)
        return;
    // A statement from sqlite3_prepare reports every failing step as plain SQLITE_ERROR; the actual
    // reason (a constraint, a full disk, a changed schema) is what finalizing returns.
    throw Exception(result == SQLITE_ERROR && finalizeResult != SQLITE_OK ? finalizeResult : result);
}

std::wstring ColumnText(sqlite3_stmt* statement, int column)
{
    auto text = static_cast<const wchar_t*>(sqlite3_column_text16(statement, column));
    // SQL NULL becomes an empty string.
    if (text == nullptr)
        return {};
    // Asked after the text, whose fetch may convert it to UTF-16: 6 bytes make 3 characters.
    int bytes = sqlite3_column_bytes16(statement, column);
    return std::wstring(text, static_cast<size_t>(bytes) / sizeof(wchar_t));
}

void BindText(sqlite3_stmt* statement, int index, const std::wstring& text)
{
    // Indexes start at 1; -1 reads up to the terminator.
    sqlite3_bind_text16(statement, index, text.c_str(), -1, SQLITE_STATIC);
}

} // namespace db
