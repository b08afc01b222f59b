// libFuzzer target for the hotkey row checks: whatever rows tbl_hotkey yields, the result is exactly
// the three known records with values every table lookup can use, and the missing rows are defaults.
#include "hotkeys/HotkeyRows.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Seven 32-bit integers per row, as SQLite's column values would arrive.
    constexpr size_t kRowBytes = 7 * sizeof(int32_t);
    HotkeyList rows;
    for (size_t offset = 0; offset + kRowBytes <= size; offset += kRowBytes) {
        int32_t v[7];
        std::memcpy(v, data + offset, kRowBytes);
        HotkeySetting row;
        row.hotkeyid = v[0];
        row.enablehotkey = v[1];
        row.ctrl = v[2];
        row.shift = v[3];
        row.alt = v[4];
        row.windows = v[5];
        row.key = v[6];
        rows.push_back(row);
    }

    const LoadedHotkeys loaded = SanitizeHotkeyRows(rows);
    if (loaded.records.size() != kHotkeyCount || loaded.missing.size() > kStoredHotkeyCount) std::abort();
    for (int id = 0; id < kHotkeyCount; ++id) {
        const HotkeySetting& r = loaded.records[static_cast<size_t>(id)];
        if (r.hotkeyid != id || r.name != kHotkeyNames[id]) std::abort();
        if (r.key != -1 && !IsStoredKeyIndex(r.key)) std::abort();
        if (r.enablehotkey && (KeyCodeForIndex(r.key) == 0 || r.key == -1)) std::abort();
        for (int flag : {r.enablehotkey, r.ctrl, r.shift, r.alt, r.windows})
            if (flag != 0 && flag != 1) std::abort();
        if (HotkeyModifiers(r) & ~0xFu) std::abort();
    }
    for (const HotkeySetting& m : loaded.missing)
        if (!IsStoredHotkeyId(m.hotkeyid) || m != DefaultHotkey(m.hotkeyid)) std::abort();

    // The same bytes as a text kept in the settings: a record merged with it has a key of the tables or
    // none, a text that reads is exactly what writing the record gives, and what is split off for a row
    // is always a row's form.
    std::wstring text;
    for (size_t i = 0; i + 1 < size && text.size() < 32; i += 2) text += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
    for (const HotkeySetting& record : loaded.records) {
        const HotkeySetting merged = MergeKeptHotkey(record, text);
        if (merged.key != -1 && !IsValidKeyIndex(merged.key)) std::abort();
        for (int flag : {merged.enablehotkey, merged.ctrl, merged.shift, merged.alt, merged.windows})
            if (flag != 0 && flag != 1) std::abort();
        HotkeySetting read = record;
        if (ParseKeptHotkey(text, read) && FormatKeptHotkey(read) != text) std::abort();
        const StoredHotkey stored = SplitHotkey(merged);
        if (stored.row.key != -1 && !IsStoredKeyIndex(stored.row.key)) std::abort();
        if (stored.row.key == -1 && stored.row.enablehotkey) std::abort();
        if (!stored.kept.empty() && MergeKeptHotkey(DefaultHotkey(record.hotkeyid), stored.kept).key != merged.key)
            std::abort();
    }
    return 0;
}
