// Turning what tbl_hotkey holds into the application's three hotkey records. Plain values only (no
// Win32), so it is tested and fuzzed natively as well.
#pragma once

#include "hotkeys/HotkeySetting.h"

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
// - a row with a hotkeyid other than 0, 1, 2 is left aside (and left in the table);
// - of several rows with the same hotkeyid the first one read counts (saving rewrites them all alike);
// - a flag counts as set when non-zero and is kept as 1, like the check boxes report it;
// - a key outside 0..45 becomes -1 (no key), and a hotkey without a key is off.
LoadedHotkeys SanitizeHotkeyRows(const HotkeyList& rows);
