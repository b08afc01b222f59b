/*
 * Brings stored hotkey rows into a form the rest of the program can index by, and carries a
 * setting that a row cannot hold in a short text beside it. SanitizeHotkeyRows builds one record
 * per id from whatever rows arrive. SplitHotkey divides a record into row and text, and
 * MergeKeptHotkey joins them again; a row key of -1 is what lets the text count.
 */
#include "hotkeys/HotkeyRows.h"

namespace {

int AsFlag(int value) { return value != 0 ? 1 : 0; }

} // namespace

LoadedHotkeys SanitizeHotkeyRows(const HotkeyList& rows)
{
    LoadedHotkeys loaded;
    bool found[kStoredHotkeyCount] = {};
    // Starting from the defaults puts the record of id i at position i, and leaves it complete
    // when no row supplies it.
    for (int id = 0; id < kHotkeyCount; ++id) loaded.records.push_back(DefaultHotkey(id));

    for (const HotkeySetting& row : rows) {
        // The id is checked before it indexes found. Of several rows with one id the first wins.
        if (!IsStoredHotkeyId(row.hotkeyid) || found[row.hotkeyid]) {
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
        record.key = IsStoredKeyIndex(row.key) ? row.key : -1;
        if (record.key == -1) record.enablehotkey = 0;
        // Reports any value that had to change: a flag of 5 becomes 1, and an enabled row without
        // a usable key is switched off.
        if (record.key != row.key || record.enablehotkey != row.enablehotkey || record.ctrl != row.ctrl ||
            record.shift != row.shift || record.alt != row.alt || record.windows != row.windows)
            loaded.repaired = true;
    }

    for (int id = 0; id < kStoredHotkeyCount; ++id) {
        if (!found[id]) loaded.missing.push_back(loaded.records[static_cast<size_t>(id)]);
    }
    // A table without any row is the ordinary first start, not a repair.
    if (!rows.empty() && !loaded.missing.empty()) loaded.repaired = true;
    return loaded;
}

// An enabled Ctrl+Shift setting whose key code is 65 gives "1,1,1,0,0,65".
std::wstring FormatKeptHotkey(const HotkeySetting& setting)
{
    const int values[] = {setting.enablehotkey, setting.ctrl, setting.shift, setting.alt, setting.windows};
    std::wstring text;
    for (int value : values) text += std::to_wstring(AsFlag(value)) + L",";
    return text + std::to_wstring(KeyCodeForIndex(setting.key));
}

bool ParseKeptHotkey(const std::wstring& text, HotkeySetting& setting)
{
    // Five flags of one digit each, then the code in decimal: exactly what FormatKeptHotkey writes.
    if (text.size() < 11 || text.size() > 13) return false;
    int flags[5] = {};
    for (size_t i = 0; i < 5; ++i) {
        const wchar_t digit = text[2 * i];
        if ((digit != L'0' && digit != L'1') || text[2 * i + 1] != L',') return false;
        flags[i] = digit - L'0';
    }
    unsigned code = 0;
    for (size_t i = 10; i < text.size(); ++i) {
        // A leading zero is refused, as in "065", so each accepted code has a single spelling.
        if (text[i] < L'0' || text[i] > L'9' || (i == 10 && text[i] == L'0' && text.size() > 11)) return false;
        code = code * 10 + static_cast<unsigned>(text[i] - L'0');
    }
    const int key = KeyIndexForCode(code);
    if (key == -1) return false;
    // Written only once everything has been checked, so a refused text leaves the setting
    // untouched.
    setting.enablehotkey = flags[0];
    setting.ctrl = flags[1];
    setting.shift = flags[2];
    setting.alt = flags[3];
    setting.windows = flags[4];
    setting.key = key;
    return true;
}

StoredHotkey SplitHotkey(const HotkeySetting& setting)
{
    StoredHotkey stored{setting, {}};
    const bool hasRow = IsStoredHotkeyId(setting.hotkeyid);
    // The row alone is enough when there is no key or when it can hold both the id and the key.
    if (setting.key == -1 || (hasRow && IsStoredKeyIndex(setting.key))) return stored;
    stored.kept = FormatKeptHotkey(setting);
    stored.row.enablehotkey = 0;
    stored.row.key = -1;
    return stored;
}

HotkeySetting MergeKeptHotkey(const HotkeySetting& row, const std::wstring& kept)
{
    HotkeySetting record = row;
    if (row.key != -1 || kept.empty()) return record;
    // Starts as a copy of the row because the text carries neither id nor name.
    HotkeySetting read = row;
    if (ParseKeptHotkey(kept, read)) record = read;
    return record;
}
