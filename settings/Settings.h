// Kestrava's own settings, kept apart from the favorites' and hotkeys' tables: texts by name in a
// table of their own, made when the first setting is written, so that a file in which nothing was ever
// set holds only those two tables. Values are always bound, never put into the SQL.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "db/Database.h"

namespace settings {

// The step of the file's schema that makes the settings' table, run by the first write.
constexpr db::SchemaStep kSettingTableStep{4, db::SchemaStep::When::FirstUse,
    "CREATE TABLE IF NOT EXISTS tbl_setting(name TEXT PRIMARY KEY, value TEXT);"};

// Registers the settings' steps with the database, before it is opened.
void RegisterSchema(CDatabase& database);

// The text stored under `name`; `fallback` where there is none (no table yet, no such row, a NULL value)
// or the file cannot be read now (not open, held by another process: no waiting for it). Never raises.
std::wstring ReadSetting(CDatabase& database, const char* name, const std::wstring& fallback = {});

// Stores every value under its name in one transaction, making the table first where it is missing.
// The failure when the file takes nothing now (its message also in the database's log; without an
// open file, SQLITE_MISUSE and no text); nothing of it is stored then. The result converts to bool:
// true when stored.
db::Result WriteSettings(CDatabase& database, std::initializer_list<std::pair<const char*, std::wstring>> values);

} // namespace settings
