/*
 * Starts from a default record for each known id, overlays it with the first row of that id, then
 * collects the ids no row claimed. Because the defaults are there from the start, the result is
 * complete whatever the rows hold.
 */
#include "hotkeys/HotkeyRows.h"

namespace {

int AsFlag(int value) { return value != 0 ? 1 : 0; }

} // namespace

LoadedHotkeys SanitizeHotkeyRows(const HotkeyList& rows)
{
    LoadedHotkeys loaded;
    bool found[kHotkeyCount] = {};
    for (int id = 0; id < kHotkeyCount; ++id) loaded.records.push_back(DefaultHotkey(id));

    for (const HotkeySetting& row : rows) {
        // The id check must come first, since it guards the index into found.
        if (!IsValidHotkeyId(row.hotkeyid) || found[row.hotkeyid]) {
            loaded.repaired = true;
            continue;
        }
        found[row.hotkeyid] = true;
        HotkeySetting& record = loaded.records[static_cast<size_t>(row.hotkeyid)];
        record.enablehotkey = AsFlag(row.enablehotkey);
        record.ctrl = AsFlag(row.ctrl);
        record.shift = AsFlag(row.shift);
        record.alt = AsFlag(row.alt);
        record.windows = AsFlag(row.windows);
        record.key = IsValidKeyIndex(row.key) ? row.key : -1;
        if (record.key == -1) record.enablehotkey = 0;
        // Compared with the raw row: enablehotkey 1 with key 46 becomes 0 with -1, and a flag of 5
        // becomes 1; both count as repairs.
        if (record.key != row.key || record.enablehotkey != row.enablehotkey || record.ctrl != row.ctrl ||
            record.shift != row.shift || record.alt != row.alt || record.windows != row.windows)
            loaded.repaired = true;
    }

    for (int id = 0; id < kHotkeyCount; ++id) {
        if (!found[id]) loaded.missing.push_back(loaded.records[static_cast<size_t>(id)]);
    }
    // A table without any row is the ordinary first start, not a repair.
    if (!rows.empty() && !loaded.missing.empty()) loaded.repaired = true;
    return loaded;
}
