// Small helpers for message maps: a handled message with its answer in one statement, and the point a
// mouse message carries in its lParam.
#pragma once

#include <windows.h>
#include <windowsx.h>

namespace kit {

// Stores the answer for the system and tells the dispatcher the message was handled:
// `case WM_X: OnX(); return kit::Handled(result);`
inline bool Handled(LRESULT& result, LRESULT answer = 0)
{
    result = answer;
    return true;
}

// The signed client or screen coordinates packed into a mouse message's lParam; on a second monitor
// left of or above the first they are negative, which LOWORD/HIWORD would lose.
inline POINT PointFromLParam(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

} // namespace kit
