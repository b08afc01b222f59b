// Shared by the hotkey tests: hotkey records built field by field, tbl_hotkey read and written with
// SQLite directly, and a probe for whether a key combination is registered by anyone.
#pragma once

#include "hotkeys/HotkeySetting.h"

#include <windows.h>

#include <string>
#include <vector>

namespace test {

struct HotkeyRow {
    int id, hotkeyid, enablehotkey, ctrl, shift, alt, windows, key;
    bool operator==(const HotkeyRow& o) const
    {
        return id == o.id && hotkeyid == o.hotkeyid && enablehotkey == o.enablehotkey && ctrl == o.ctrl &&
               shift == o.shift && alt == o.alt && windows == o.windows && key == o.key;
    }
};

// Runs SQL on imagedata.db in the working directory; false on failure.
bool ExecSql(const std::string& sql);
// Every tbl_hotkey row in id order.
std::vector<HotkeyRow> ReadHotkeyRows();
// Whole-file bytes of imagedata.db.
std::string ReadDatabaseBytes();

// A record as a row of tbl_hotkey holds it, with the name a known id has once loaded (none for an
// unknown id).
HotkeySetting Hotkey(int id, int enable, int ctrl, int shift, int alt, int windows, int key);
// SQL that creates tbl_hotkey as the application does, and that inserts one record as a row.
extern const char* const kCreateHotkeyTable;
std::string InsertHotkeySql(const HotkeySetting& row);

// True when the combination is registered already (by this process or another one).
class HotkeyProbe {
public:
    HotkeyProbe();
    ~HotkeyProbe();
    bool IsTaken(UINT modifiers, UINT virtualKey) const;
    // Registers the combination for the probe's own window, as another program would.
    bool Hold(UINT modifiers, UINT virtualKey, int id = 0x7000);
    HWND Handle() const { return window; }

private:
    HWND window = nullptr;
};

} // namespace test
