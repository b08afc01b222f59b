/*
 * Moves hotkey records between HotkeyList and tbl_hotkey through prepared SQLite statements. The
 * statement helpers may raise CSQLite3Exception; the list functions catch it and turn it into a
 * db::Result through the database's Record. Inserts and updates share one binding helper, so the
 * column order of the SQL texts and of that helper must change together.
 */
#include "hotkeys/HotkeyStore.h"

#include "db/Statement.h"

using db::PrepareRead;
using db::PrepareWrite;
using db::Statement;
using db::StepWriteOnce;

namespace {

// Rows sharing a hotkeyid come in no fixed order among themselves.
constexpr const char* kSelectHotkeys =
    "SELECT hotkeyid, enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey ORDER BY hotkeyid ASC;";
// The id column is left out, so SQLite numbers the row itself. The table has no unique rule on
// hotkeyid: inserting a record twice makes two rows.
constexpr const char* kInsertHotkey =
    "INSERT INTO tbl_hotkey(hotkeyid, enablehotkey, ctrl, shift, alt, windows, key) VALUES(?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kUpdateHotkey =
    "UPDATE tbl_hotkey SET enablehotkey=?, ctrl=?, shift=?, alt=?, windows=?, key=? WHERE hotkeyid = ?";

} // namespace

void RegisterHotkeySchema(CDatabase& database) { database.AddSchemaStep(kHotkeyTableStep); }

db::Result SelectHotkeys(CDatabase& database, HotkeyList& list)
{
    // Declared outside the try block because the reading loop below still needs it.
    Statement statement;
    try {
        statement = PrepareRead(database.Connection(), kSelectHotkeys);
    } catch (const CDatabase::CSQLite3Exception& e) {
        return database.Record(e);
    }
    sqlite3_stmt* s = statement.get();
    while (sqlite3_step(s) == SQLITE_ROW) {
        HotkeySetting setting;
        // Result columns count from 0 in the order of the SELECT, and a NULL reads as 0.
        setting.hotkeyid = sqlite3_column_int(s, 0);
        setting.enablehotkey = sqlite3_column_int(s, 1);
        setting.ctrl = sqlite3_column_int(s, 2);
        setting.shift = sqlite3_column_int(s, 3);
        setting.alt = sqlite3_column_int(s, 4);
        setting.windows = sqlite3_column_int(s, 5);
        setting.key = sqlite3_column_int(s, 6);
        list.push_back(setting);
    }
    return db::Result::Ok();
}

namespace {

// Binds a row's switch, modifiers and key, in the column order of both statements, from `first` on.
void BindKeys(sqlite3_stmt* s, int first, const HotkeySetting& setting)
{
    // For an insert, first = 2 puts enablehotkey at parameter 2 and key at 7; for an update, first
    // = 1 puts key at 6, leaving 7 for the hotkeyid.
    const int values[] = {setting.enablehotkey, setting.ctrl, setting.shift, setting.alt, setting.windows, setting.key};
    for (int i = 0; i < 6; ++i) sqlite3_bind_int(s, first + i, values[i]);
}

void InsertHotkey(CDatabase& database, const HotkeySetting& setting)
{
    Statement statement = PrepareWrite(database.Connection(), kInsertHotkey);
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int(s, 1, setting.hotkeyid);
    BindKeys(s, 2, setting);
    StepWriteOnce(std::move(statement));
}

// The row of `hotkeyid` takes the record's switch, modifiers and key.
void UpdateHotkey(CDatabase& database, int hotkeyid, const HotkeySetting& setting)
{
    Statement statement = PrepareWrite(database.Connection(), kUpdateHotkey);
    sqlite3_stmt* s = statement.get();
    BindKeys(s, 1, setting);
    sqlite3_bind_int(s, 7, hotkeyid);
    // The statement is given away here, so s must not be used afterwards.
    StepWriteOnce(std::move(statement));
}

} // namespace

db::Result InsertHotkeys(CDatabase& database, const HotkeyList& list)
{
    try {
        for (const HotkeySetting& setting : list)
            InsertHotkey(database, setting);
    } catch (const CDatabase::CSQLite3Exception& e) {
        return database.Record(e);
    }
    return db::Result::Ok();
}

db::Result UpdateHotkeys(CDatabase& database, const HotkeyList& list)
{
    try {
        // All rows or none: a settings change is never kept half-written.
        db::WriteTransaction transaction(database.Connection());
        for (const HotkeySetting& setting : list)
            UpdateHotkey(database, setting.hotkeyid, setting);
        // An exception from any update skips this call.
        transaction.Commit();
    } catch (const CDatabase::CSQLite3Exception& e) {
        return database.Record(e);
    }
    return db::Result::Ok();
}
