// One hotkey's settings as the settings dialog edits them and tbl_hotkey stores them, and the tables
// that give them meaning. Plain values only (no Win32), so the row checks compile natively too.
#pragma once

#include <string>
#include <vector>

struct HotkeySetting {
    std::wstring name;  // not stored; looked up from the hotkey id after loading
    int hotkeyid = -1;
    int enablehotkey = 0;
    int ctrl = 0;
    int shift = 0;
    int alt = 0;
    int windows = 0;
    int key = -1;  // index into the key tables, -1 = no key chosen

    bool operator==(const HotkeySetting& other) const
    {
        return name == other.name && hotkeyid == other.hotkeyid && enablehotkey == other.enablehotkey &&
               ctrl == other.ctrl && shift == other.shift && alt == other.alt && windows == other.windows &&
               key == other.key;
    }
    bool operator!=(const HotkeySetting& other) const { return !(*this == other); }
};

using HotkeyList = std::vector<HotkeySetting>;

// The session's list holds, after loading, the records of ids 0, 1, 2 at positions 0, 1, 2.

// Indexed by hotkeyid, which is also the id given to RegisterHotKey and found in WM_HOTKEY.
constexpr int kHotkeyCount = 3;
constexpr const wchar_t* kHotkeyNames[kHotkeyCount] = {L"CaptureFullScreen", L"CaptureWindow", L"CaptureRegion"};

// The only keys a hotkey can use, in the order of the settings dialog's key lists; `key` is an index
// into these two parallel tables.
constexpr int kKeyCount = 46;
constexpr const wchar_t* kKeyNames[kKeyCount] = {
    L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9",
    L"F1", L"F2", L"F3", L"F4", L"F5", L"F6", L"F7", L"F8", L"F9", L"F10",
    L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J", L"K", L"L", L"M",
    L"N", L"O", L"P", L"Q", L"R", L"S", L"T", L"U", L"V", L"W", L"X", L"Y", L"Z",
};
constexpr unsigned kKeyCodes[kKeyCount] = {
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,  // digits
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79,  // VK_F1..VK_F10
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D,
    0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,  // letters
};

constexpr bool IsValidHotkeyId(int hotkeyid) { return hotkeyid >= 0 && hotkeyid < kHotkeyCount; }
constexpr bool IsValidKeyIndex(int key) { return key >= 0 && key < kKeyCount; }

// The virtual-key code of a key index; 0 (no key) outside the table.
constexpr unsigned KeyCodeForIndex(int key) { return IsValidKeyIndex(key) ? kKeyCodes[key] : 0u; }

// The RegisterHotKey modifier flags (MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN); nothing else is ever
// passed, MOD_NOREPEAT in particular.
constexpr unsigned kModAlt = 0x0001;
constexpr unsigned kModControl = 0x0002;
constexpr unsigned kModShift = 0x0004;
constexpr unsigned kModWin = 0x0008;

inline unsigned HotkeyModifiers(const HotkeySetting& setting)
{
    return (setting.ctrl ? kModControl : 0u) | (setting.shift ? kModShift : 0u) | (setting.alt ? kModAlt : 0u) |
           (setting.windows ? kModWin : 0u);
}

// A newly made record for a known id: off, no modifiers, no key, with its name.
inline HotkeySetting DefaultHotkey(int hotkeyid)
{
    HotkeySetting setting;
    setting.hotkeyid = hotkeyid;
    if (IsValidHotkeyId(hotkeyid)) setting.name = kHotkeyNames[hotkeyid];
    return setting;
}
