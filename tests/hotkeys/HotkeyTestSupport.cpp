#include "tests/hotkeys/HotkeyTestSupport.h"

#include <sqlite3.h>

#include <cstdio>

namespace test {

bool ExecSql(const std::string& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open("imagedata.db", &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::vector<HotkeyRow> ReadHotkeyRows()
{
    std::vector<HotkeyRow> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_open("imagedata.db", &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT id, hotkeyid, enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey "
                               "ORDER BY id", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            int v[8];
            for (int i = 0; i < 8; ++i) v[i] = sqlite3_column_int(s, i);
            rows.push_back(HotkeyRow{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

std::string ReadDatabaseBytes()
{
    std::string bytes;
    if (FILE* f = std::fopen("imagedata.db", "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

HotkeySetting Hotkey(int id, int enable, int ctrl, int shift, int alt, int windows, int key)
{
    HotkeySetting s = DefaultHotkey(id);
    s.enablehotkey = enable;
    s.ctrl = ctrl;
    s.shift = shift;
    s.alt = alt;
    s.windows = windows;
    s.key = key;
    return s;
}

HotkeyProbe::HotkeyProbe()
{
    window = ::CreateWindowExW(0, L"STATIC", L"hotkey probe", WS_POPUP, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
        ::GetModuleHandleW(nullptr), nullptr);
}

HotkeyProbe::~HotkeyProbe()
{
    for (int id = 0x7000; id < 0x7010; ++id) ::UnregisterHotKey(window, id);
    ::DestroyWindow(window);
}

bool HotkeyProbe::IsTaken(UINT modifiers, UINT virtualKey) const
{
    constexpr int kProbeId = 0x7fff;
    if (!::RegisterHotKey(window, kProbeId, modifiers, virtualKey)) return true;
    ::UnregisterHotKey(window, kProbeId);
    return false;
}

bool HotkeyProbe::Hold(UINT modifiers, UINT virtualKey, int id)
{
    return ::RegisterHotKey(window, id, modifiers, virtualKey) != FALSE;
}

} // namespace test
