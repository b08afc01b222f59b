// Choosing a folder with the system's folder dialog: the common item dialog in its folder mode, or the
// older folder browser where that is missing.
#pragma once

#include <windows.h>

#include <string>

namespace viewer {

// Asks for a folder, starting in `start` where it is one. False when the user cancels.
bool AskFolder(HWND owner, const std::wstring& start, std::wstring& chosen);

} // namespace viewer
