// One hotkey's settings as the settings dialog edits them and tbl_hotkey stores them.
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
};

using HotkeyList = std::vector<HotkeySetting>;

extern HotkeyList g_hotkeyList; // the application's one hotkey list
