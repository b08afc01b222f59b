// Registration of the application's hotkeys with the system.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Registers every enabled hotkey for `window`; 1 when all went well, 2 for an empty list, 3 when at
// least one was refused (its name is appended to `failedNames`).
int RegisterAllHotkeys(HWND window, std::vector<std::wstring>& failedNames);
void UnregisterAllHotkeys(HWND window);
