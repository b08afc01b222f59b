#include "hotkeys/HotkeyStore.h"

#include <cstdio>

#include "db/Statement.h"

using db::PrepareRead;
using db::PrepareWrite;
using db::Statement;
using db::StepWriteOnce;

namespace {

constexpr const char* kSelectHotkeys =
    "SELECT hotkeyid, enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey ORDER BY hotkeyid ASC;";
constexpr const char* kInsertHotkey =
    "INSERT INTO tbl_hotkey(hotkeyid, enablehotkey, ctrl, shift, alt, windows, key) VALUES(?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kUpdateHotkey =
    "UPDATE tbl_hotkey SET enablehotkey=?, ctrl=?, shift=?, alt=?, windows=?, key=? WHERE hotkeyid = '%d'";

constexpr size_t kSqlBufferSize = 255;

} // namespace

void SelectHotkeys(CDatabase& database, HotkeyList& list)
{
    Statement statement = PrepareRead(database.Connection(), kSelectHotkeys);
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

void InsertHotkey(CDatabase& database, const HotkeySetting& setting)
{
    Statement statement = PrepareWrite(database.Connection(), kInsertHotkey);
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

void InsertHotkeys(CDatabase& database, const HotkeyList& list)
{
    try {
        for (const HotkeySetting& setting : list)
            InsertHotkey(database, setting);
    } catch (const CDatabase::CSQLite3Exception& e) {
        database.lastError += e.message;
    }
}

void UpdateHotkey(CDatabase& database, int hotkeyid, const HotkeySetting& setting)
{
    char sql[kSqlBufferSize];
    std::snprintf(sql, sizeof sql, kUpdateHotkey, hotkeyid);
    Statement statement = PrepareWrite(database.Connection(), sql);
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int(s, 1, setting.enablehotkey);
    sqlite3_bind_int(s, 2, setting.ctrl);
    sqlite3_bind_int(s, 3, setting.shift);
    sqlite3_bind_int(s, 4, setting.alt);
    sqlite3_bind_int(s, 5, setting.windows);
    sqlite3_bind_int(s, 6, setting.key);
    StepWriteOnce(std::move(statement));
}

void UpdateHotkeys(CDatabase& database, const HotkeyList& list)
{
    try {
        for (const HotkeySetting& setting : list)
            UpdateHotkey(database, setting.hotkeyid, setting);
    } catch (const CDatabase::CSQLite3Exception& e) {
        database.lastError += e.message;
    }
}
