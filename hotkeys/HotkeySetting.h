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

// The session's list holds, after loading, the records of ids 0..kHotkeyCount-1 at those positions.

// Indexed by hotkeyid, which is also the id given to RegisterHotKey and found in WM_HOTKEY. tbl_hotkey
// has a row for each of the first three ids and for no other (programs that read the file expect
// exactly those three); the fourth is kept in Kestrava's own settings alone.
constexpr int kHotkeyCount = 4;
constexpr int kStoredHotkeyCount = 3;
constexpr int kRepeatLastRegionHotkey = 3;
constexpr const wchar_t* kHotkeyNames[kHotkeyCount] = {L"CaptureFullScreen", L"CaptureWindow", L"CaptureRegion",
    L"RepeatLastRegion"};

// The keys a hotkey can use; `key` is an index into these two parallel tables. The first 46 are the
// ones a tbl_hotkey row can hold, in the order other readers of the file index their own table with;
// a combination with any later key is kept in Kestrava's settings instead (see HotkeyRows.h).
constexpr int kStoredKeyCount = 46;
constexpr int kKeyCount = 103;
constexpr const wchar_t* kKeyNames[kKeyCount] = {
    L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9",
    L"F1", L"F2", L"F3", L"F4", L"F5", L"F6", L"F7", L"F8", L"F9", L"F10",
    L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J", L"K", L"L", L"M",
    L"N", L"O", L"P", L"Q", L"R", L"S", L"T", L"U", L"V", L"W", L"X", L"Y", L"Z",
    // Beyond what a row can hold, from here on.
    L"F11", L"F12", L"Print Screen", L"Pause", L"Scroll Lock",
    L"Insert", L"Delete", L"Home", L"End", L"Page Up", L"Page Down",
    L"Left", L"Up", L"Right", L"Down", L"Space", L"Tab", L"Backspace", L"Enter",
    L"Num 0", L"Num 1", L"Num 2", L"Num 3", L"Num 4", L"Num 5", L"Num 6", L"Num 7", L"Num 8", L"Num 9",
    L"Num *", L"Num +", L"Num -", L"Num .", L"Num /",
    L"F13", L"F14", L"F15", L"F16", L"F17", L"F18", L"F19", L"F20", L"F21", L"F22", L"F23", L"F24",
    L";", L"=", L",", L"-", L".", L"/", L"`", L"[", L"\\", L"]", L"'",
};
constexpr unsigned kKeyCodes[kKeyCount] = {
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,  // digits
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79,  // VK_F1..VK_F10
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D,
    0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,  // letters
    0x7A, 0x7B, 0x2C, 0x13, 0x91,  // VK_F11, VK_F12, VK_SNAPSHOT, VK_PAUSE, VK_SCROLL
    0x2D, 0x2E, 0x24, 0x23, 0x21, 0x22,  // VK_INSERT, VK_DELETE, VK_HOME, VK_END, VK_PRIOR, VK_NEXT
    0x25, 0x26, 0x27, 0x28, 0x20, 0x09, 0x08, 0x0D,  // arrows, VK_SPACE, VK_TAB, VK_BACK, VK_RETURN
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,  // VK_NUMPAD0..VK_NUMPAD9
    0x6A, 0x6B, 0x6D, 0x6E, 0x6F,  // VK_MULTIPLY, VK_ADD, VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE
    0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,  // VK_F13..VK_F24
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE,  // VK_OEM_1.. on a US layout
};

constexpr bool IsValidHotkeyId(int hotkeyid) { return hotkeyid >= 0 && hotkeyid < kHotkeyCount; }
constexpr bool IsStoredHotkeyId(int hotkeyid) { return hotkeyid >= 0 && hotkeyid < kStoredHotkeyCount; }
constexpr bool IsValidKeyIndex(int key) { return key >= 0 && key < kKeyCount; }
constexpr bool IsStoredKeyIndex(int key) { return key >= 0 && key < kStoredKeyCount; }

// The virtual-key code of a key index; 0 (no key) outside the table.
constexpr unsigned KeyCodeForIndex(int key) { return IsValidKeyIndex(key) ? kKeyCodes[key] : 0u; }
// The key index of a virtual-key code; -1 for a key outside the table.
constexpr int KeyIndexForCode(unsigned code)
{
    for (int key = 0; key < kKeyCount; ++key) {
        if (code != 0 && kKeyCodes[key] == code) return key;
    }
    return -1;
}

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
