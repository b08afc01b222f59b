#include "hotkeys/HotkeyRegistry.h"

int RegisterAllHotkeys(HWND, std::vector<std::wstring>&) { return 2; }

void UnregisterAllHotkeys(HWND) {}
