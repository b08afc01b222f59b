// Turning what tbl_hotkey and Kestrava's own settings hold into the application's hotkey records, and
// back. Plain values only (no Win32), so it is tested and fuzzed natively as well.
#pragma once

#include "hotkeys/HotkeySetting.h"

#include <string>

struct LoadedHotkeys {
    // Exactly kHotkeyCount records, the one of hotkeyid i at position i, each with its name.
    HotkeyList records;
    // Defaults for the ids that had no row at all, in id order: they must be inserted, or saving
    // (an UPDATE keyed by hotkeyid) would never reach them.
    HotkeyList missing;
    // True when a row was left aside or a value had to be corrected.
    bool repaired = false;
};

// Rows as read, in any order and of any content. Rules, so that every later table lookup stays in
// bounds and the settings dialog shows what will really be registered:
// - a row with a hotkeyid other than 0, 1, 2 is left aside (and left in the table); the record of
//   any later id starts as its default;
// - of several rows with the same hotkeyid the first one read counts (saving rewrites them all alike);
// - a flag counts as set when non-zero and is kept as 1, like the check boxes report it;
// - a key outside 0..45 becomes -1 (no key), and a hotkey without a key is off.
LoadedHotkeys SanitizeHotkeyRows(const HotkeyList& rows);

// A combination a row cannot hold (a key past the 46, or the fourth hotkey, which has no row) is
// kept in Kestrava's settings under the hotkey's name, as "enable,ctrl,shift,alt,windows,key code"
// with the key's virtual-key code, for example "1,0,0,0,0,44" for Print Screen alone.
constexpr const char* kKeptHotkeySettings[kHotkeyCount] = {"hotkey.capturefullscreen", "hotkey.capturewindow",
    "hotkey.captureregion", "hotkey.repeatlastregion"};

// What is stored for one record: its row in tbl_hotkey in the form every reader of the file
// understands (for ids 0..2), and the text kept in the settings, empty where the row holds it all.
struct StoredHotkey {
    HotkeySetting row;
    std::wstring kept;
};
// A combination the row can hold goes into the row alone. One it cannot hold leaves the row off and
// without a key (its modifiers as chosen): another program reading it registers nothing for it.
StoredHotkey SplitHotkey(const HotkeySetting& setting);

// The record made from a sanitized row (the default for the fourth id) and the kept text: the text
// counts only where the row holds no key, so a row that has been given a key since, by any program,
// wins. A text that does not read back exactly, or names a key outside the table, is ignored.
HotkeySetting MergeKeptHotkey(const HotkeySetting& row, const std::wstring& kept);

// The kept text of a record, and the record's values read back from one; false for anything else.
std::wstring FormatKeptHotkey(const HotkeySetting& setting);
bool ParseKeptHotkey(const std::wstring& text, HotkeySetting& setting);
