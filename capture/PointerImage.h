// The mouse pointer drawn into a capture: the cursor the system shows at this moment, with its mask
// and hot spot, where it stands on the screen.
#pragma once

#include <windows.h>

namespace capture {

// Draws the pointer into `dc`, whose pixel (0, 0) is `origin` in virtual-screen coordinates. Nothing
// when the pointer is hidden or the system tells no cursor; the arrow where its cursor cannot be read
// (another process's under Wine). True when something was drawn.
bool DrawPointer(HDC dc, POINT origin);

// Draws `cursor` with its hot spot at `hotSpotAt` (in `dc`'s coordinates): the mask's AND, then its
// colour or XOR picture, as the system does on the screen.
bool DrawCursorAt(HDC dc, HCURSOR cursor, POINT hotSpotAt);

} // namespace capture
