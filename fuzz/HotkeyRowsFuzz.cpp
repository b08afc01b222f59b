// libFuzzer target for the hotkey row checks: whatever rows tbl_hotkey yields, the result is exactly
// the three known records with values every table lookup can use, and the missing rows are defaults.
#include "hotkeys/HotkeyRows.h"

#include <cstdlib>
#include <cstring>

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
    return 0;
}
