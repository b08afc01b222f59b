/*
 * Reads and writes named texts in tbl_setting over the database's SQLite connection. Reading
 * answers a failed step with the fallback; writing puts the table's creation and all the rows into
 * one transaction and turns a CSQLite3Exception into a result. Both run under NoBusyWait.
 */
#include "settings/Settings.h"

#include "db/Statement.h"

namespace settings {

using db::BindText;
using db::ColumnText;
using db::NoBusyWait;
using db::PrepareWrite;
using db::Statement;
using db::StepWriteOnce;
using db::WriteTransaction;

void RegisterSchema(CDatabase& database) { database.AddSchemaStep(kSettingTableStep); }

std::wstring ReadSetting(CDatabase& database, const char* name, const std::wstring& fallback)
{
    sqlite3* connection = database.Connection();
    if (connection == nullptr) return fallback;
    // A setting is not worth a wait: the caller is about to show a dialog.
    const NoBusyWait noWait(connection);
    sqlite3_stmt* prepared = nullptr;
    // Fails without the table, which is made only when a setting is first written.
    if (sqlite3_prepare_v2(connection, "SELECT value FROM tbl_setting WHERE name = ?;", -1, &prepared, nullptr) !=
        SQLITE_OK)
        return fallback;
    const Statement statement(prepared);
    // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so name must stay
    // valid until the statement is done. Parameters count from 1, columns from 0.
    sqlite3_bind_text(statement.get(), 1, name, -1, SQLITE_STATIC);
    // A stored empty text is not NULL and is returned as it is, not replaced by the fallback.
    if (sqlite3_step(statement.get()) != SQLITE_ROW || sqlite3_column_type(statement.get(), 0) == SQLITE_NULL)
        return fallback;
    return ColumnText(statement.get(), 0);
}

db::Result WriteSettings(CDatabase& database, std::initializer_list<std::pair<const char*, std::wstring>> values)
{
    sqlite3* connection = database.Connection();
    if (connection == nullptr) return db::Result{SQLITE_MISUSE, L""};
    const NoBusyWait noWait(connection);
    try {
        WriteTransaction transaction(connection);
        // Must come before the first INSERT, which cannot be prepared without the table.
        database.RunFirstUseStep(kSettingTableStep);
        for (const auto& value : values) {
            // Made anew for each value, as StepWriteOnce takes the statement over. REPLACE relies
            // on name being the primary key.
            Statement statement = PrepareWrite(connection, "INSERT OR REPLACE INTO tbl_setting(name, value) VALUES(?, ?);");
            sqlite3_bind_text(statement.get(), 1, value.first, -1, SQLITE_STATIC);
            BindText(statement.get(), 2, value.second);
            StepWriteOnce(std::move(statement));
        }
        transaction.Commit();
    } catch (const CDatabase::CSQLite3Exception& e) {
        return database.Record(e);
    }
    return db::Result::Ok();
}

} // namespace settings
