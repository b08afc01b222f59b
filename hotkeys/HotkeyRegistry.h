// Registration of the application's hotkeys with the system.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Registers every enabled hotkey of the application's list for `window`, the window that receives
// WM_HOTKEY. 1 when all went well, 2 for an empty list, 3 when at least one was refused (its name is
// appended to `failedNames`).
int RegisterAllHotkeys(HWND window, std::vector<std::wstring>& failedNames);
// Unregisters every id of the list for `window`, enabled or not.
void UnregisterAllHotkeys(HWND window);
