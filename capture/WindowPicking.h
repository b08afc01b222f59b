// The candidates of window capture: every visible window and control with the rectangle it shows on the
// screen, in the order in which the first match under the mouse is the one the user means.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

struct WindowItem {
    HWND window; // not owned
    RECT rectangle; // screen coordinates: a top-level window's visible bounds, a control's window rectangle
};

using WindowList = std::vector<std::unique_ptr<WindowItem>>;

// What the desktop compositor says of a top-level window.
struct CompositorAnswer {
    bool cloaked = false;     // on no screen although "visible": a hidden store app, another virtual desktop
    bool hasBounds = false;   // false where the compositor gives none (no composition, not implemented)
    RECT visibleBounds{};     // the frame without the invisible resize borders, in physical pixels
};

// Asks the compositor about a top-level window; a stand-in answers in tests.
using CompositorQuery = CompositorAnswer (*)(HWND window);

// The system's compositor (DWM), when present: the extended frame bounds and the cloaked state. Under
// Wine, which has none, the bounds are the part of the window Wine shows, without the frame an X window
// manager draws around it.
CompositorAnswer AskCompositor(HWND window);

// The first item whose rectangle contains `screenPoint` (left and top inclusive), or null.
const WindowItem* FindItemAt(const WindowList& list, POINT screenPoint);

// Appends the top-level `window`'s descendants depth-first in Z order, each after its own descendants,
// then `window` itself; hidden, minimised and empty windows and `excluded` are left out (the children of
// a minimised or excluded window still count). A cloaked window is left out with all its descendants.
// The top-level window is listed with the visible bounds `query` gives for it, or with its window
// rectangle where it gives none; controls always with their window rectangles.
void VisitWindow(WindowList& list, HWND window, HWND excluded, CompositorQuery query = AskCompositor);
