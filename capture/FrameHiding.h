// Takes the frame off the screen for an overlay's snapshot without giving up the keyboard. Minimising
// the frame that has the keyboard hands it to whichever window the system picks next (under X the
// window manager does so at once, and asking it to focus another window of ours takes longer), so that
// keys pressed with the click that opened the overlay, before it is up, would go to another program.
// The frame is hidden instead by an empty window region, keeping the keyboard, and minimised once the
// overlay has been given it.
#pragma once

#include <windows.h>

namespace capture {

// Hides `frame` by an empty window region when it has the keyboard; false, doing nothing, otherwise
// (a capture by hotkey from another program), when it is to be minimised as usual.
bool HideKeepingKeyboard(HWND frame);
bool IsHiddenKeepingKeyboard();
// The hidden frame, which counts as minimised (no window to pick), or none.
HWND HiddenFrame();
// Minimises the hidden frame without activating another window and gives it back its region; nothing
// when no frame is hidden.
void MinimiseHiddenFrame();

} // namespace capture
