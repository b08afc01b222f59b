/*
 * Builds hotkey records for the tests, reaches tbl_hotkey without the store, and asks Windows
 * whether a key combination is taken. The database helpers keep no connection between calls and
 * work on the current directory, so a test must have entered its own directory first. HotkeyProbe
 * ties its registrations to a window that it creates and destroys itself.
 */
#include "tests/hotkeys/HotkeyTestSupport.h"

#include "tests/TestSupport.h"

#include <cstdio>

namespace test {

bool ExecSql(const std::string& sql)
{
    return RawDb().Exec(sql, true);
}

std::vector<HotkeyRow> ReadHotkeyRows()
{
    std::vector<HotkeyRow> rows;
    for (const std::vector<int>& v :
        RawDb().IntRows("SELECT id, hotkeyid, enablehotkey, ctrl, shift, alt, windows, key FROM tbl_hotkey ORDER BY id"))
        rows.push_back(HotkeyRow{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
    return rows;
}

const char* const kCreateHotkeyTable =
    "CREATE TABLE tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, enablehotkey INTEGER, ctrl INTEGER, "
    "shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER );";

std::string InsertHotkeySql(const HotkeySetting& row)
{
    // Seven integers of at most 11 characters plus about 94 of fixed text stay below 180, so the
    // statement is not cut off.
    char sql[256];
    std::snprintf(sql, sizeof sql,
        "INSERT INTO tbl_hotkey(hotkeyid, enablehotkey, ctrl, shift, alt, windows, key) VALUES(%d,%d,%d,%d,%d,%d,%d);",
        row.hotkeyid, row.enablehotkey, row.ctrl, row.shift, row.alt, row.windows, row.key);
    return sql;
}

std::string ReadDatabaseBytes()
{
    std::string bytes;
    // A file that cannot be opened gives an empty string, the same as an empty file.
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
    // Ids passed to Hold must lie in 0x7000 to 0x700f to be released here. Unregistering an unused
    // id merely fails, so no list of held ids is kept.
    for (int id = 0x7000; id < 0x7010; ++id) ::UnregisterHotKey(window, id);
    ::DestroyWindow(window);
}

bool HotkeyProbe::IsTaken(UINT modifiers, UINT virtualKey) const
{
    // Lies outside the range released by the destructor, so a trial registration does not clash
    // with a held id.
    constexpr int kProbeId = 0x7fff;
    // The test is an attempt to register: any failure counts as taken, and a success is undone at
    // once so that asking changes nothing.
    if (!::RegisterHotKey(window, kProbeId, modifiers, virtualKey)) return true;
    ::UnregisterHotKey(window, kProbeId);
    return false;
}

bool HotkeyProbe::Hold(UINT modifiers, UINT virtualKey, int id)
{
    return ::RegisterHotKey(window, id, modifiers, virtualKey) != FALSE;
}

} // namespace test
