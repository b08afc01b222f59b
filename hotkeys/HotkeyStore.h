// The hotkey settings' rows of tbl_hotkey in the database file.
#pragma once

#include "db/Database.h"
#include "hotkeys/HotkeySetting.h"

// The step of the file's schema that makes the hotkeys' table as every file has it.
constexpr db::SchemaStep kHotkeyTableStep{2, db::SchemaStep::When::Open,
    "CREATE TABLE IF NOT EXISTS tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, enablehotkey INTEGER, "
    "ctrl INTEGER, shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER );"};

// Registers the hotkeys' steps with the database, before it is opened.
void RegisterHotkeySchema(CDatabase& database);

// Appends one record per tbl_hotkey row, in hotkeyid order; the list is not cleared first. Raises on
// failure.
void SelectHotkeys(CDatabase& database, HotkeyList& list);
void InsertHotkey(CDatabase& database, const HotkeySetting& setting);
// Stops at the first failure and appends its message to the database's lastError; later records are not
// written.
void InsertHotkeys(CDatabase& database, const HotkeyList& list);
void UpdateHotkey(CDatabase& database, int hotkeyid, const HotkeySetting& setting);
// Writes every record in one transaction. On the first failure its message is appended to the
// database's lastError, nothing of the list is kept, and the result is false.
bool UpdateHotkeys(CDatabase& database, const HotkeyList& list);
