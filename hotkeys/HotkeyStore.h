// The hotkey settings' rows of tbl_hotkey in the database file. No operation raises: each hands its
// failure back, the message also being in the database's log.
#pragma once

#include "db/Database.h"
#include "hotkeys/HotkeySetting.h"

// The step of the file's schema that makes the hotkeys' table as every file has it.
constexpr db::SchemaStep kHotkeyTableStep{2, db::SchemaStep::When::Open,
    "CREATE TABLE IF NOT EXISTS tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, enablehotkey INTEGER, "
    "ctrl INTEGER, shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER );"};

// Registers the hotkeys' steps with the database, before it is opened.
void RegisterHotkeySchema(CDatabase& database);

// Appends one record per tbl_hotkey row, in hotkeyid order; the list is not cleared first. On a
// failure the records read before it stay appended.
db::Result SelectHotkeys(CDatabase& database, HotkeyList& list);
// Inserts one row per record, each on its own; stops at the first failure: later records are not
// written.
db::Result InsertHotkeys(CDatabase& database, const HotkeyList& list);
// Writes every record to the row of its hotkeyid in one transaction: on a failure nothing of the list
// is kept.
db::Result UpdateHotkeys(CDatabase& database, const HotkeyList& list);
