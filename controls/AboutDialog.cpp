#include "controls/AboutDialog.h"

void ShowAboutDialog(HWND) {}
