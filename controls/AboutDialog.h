// The About dialog.
#pragma once

#include <windows.h>

// Shows the About dialog modally.
void ShowAboutDialog(HWND owner);
