#include "hotkeys/HotkeyRegistry.h"

#include "hotkeys/HotkeySetting.h"

static_assert(kModAlt == MOD_ALT && kModControl == MOD_CONTROL && kModShift == MOD_SHIFT && kModWin == MOD_WIN,
    "the hotkey tables use the system's modifier flags");

int RegisterAllHotkeys(HWND window, const HotkeyList& list, std::vector<std::wstring>& failedNames)
{
    if (list.empty()) return 2;
    int result = 1;
    for (const HotkeySetting& setting : list) {
        if (!setting.enablehotkey) continue;
        // A record loaded or edited here always has a key; one without counts as refused rather than
        // being registered with a meaningless code.
        const bool registered = IsValidKeyIndex(setting.key) &&
            ::RegisterHotKey(window, setting.hotkeyid, HotkeyModifiers(setting), KeyCodeForIndex(setting.key));
        if (!registered) {
            failedNames.push_back(setting.name);
            result = 3;
        }
    }
    return result;
}

void UnregisterAllHotkeys(HWND window, const HotkeyList& list)
{
    for (const HotkeySetting& setting : list) ::UnregisterHotKey(window, setting.hotkeyid);
}
