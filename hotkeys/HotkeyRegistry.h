// Registration of the application's hotkeys with the system.
#pragma once

#include <windows.h>

#include "hotkeys/HotkeySetting.h"

#include <string>
#include <vector>

// Registers every enabled hotkey of `list` for `window`, the window that receives WM_HOTKEY. 1 when
// all went well, 2 for an empty list, 3 when at least one was refused (its name is appended to
// `failedNames`).
int RegisterAllHotkeys(HWND window, const HotkeyList& list, std::vector<std::wstring>& failedNames);
// Unregisters every id of `list` for `window`, enabled or not.
void UnregisterAllHotkeys(HWND window, const HotkeyList& list);
