// The candidates of window capture: every visible window and control with its full rectangle, in the
// order in which the first match under the mouse is the one the user means.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

struct WindowItem {
    HWND window; // not owned
    RECT rectangle; // GetWindowRect: screen coordinates, non-client area included
};

using WindowList = std::vector<std::unique_ptr<WindowItem>>;

// The first item whose rectangle contains `screenPoint` (left and top inclusive), or null.
const WindowItem* FindItemAt(const WindowList& list, POINT screenPoint);

// Appends `window`'s descendants depth-first in Z order, each after its own descendants, then `window`
// itself; hidden, minimised and empty windows and `excluded` are left out (their children still count).
void VisitWindow(WindowList& list, HWND window, HWND excluded);
