// The main frame's fixed geometry: child placement, hit test, cursors and sizing commands, as plain
// functions of the window size.
#pragma once

#include <windows.h>

namespace frame {

constexpr int kTitleBandHeight = 23;
constexpr int kMinTrackWidth = 640;
constexpr int kMinTrackHeight = 480;

struct FrameLayout {
    RECT toolWnd;
    RECT viewerWnd;
    RECT favoriteWnd;
    RECT minimizeButton;
    RECT maximizeButton;
    RECT closeButton;
};

// Places the six children of a frame `w` x `h` pixels large.
FrameLayout ComputeFrameLayout(int w, int h);

// The frame's answer to WM_NCHITTEST for a point in window coordinates; `defaultResult` is the
// system's answer, used for the inner area.
LRESULT FrameHitTest(POINT pt, int w, int h, LRESULT defaultResult);

// The system command that moves or sizes the frame for a hit-test code, or 0 for none.
WPARAM SysCommandForHitTest(WPARAM hitTest);

// The system cursor shown over a hit-test code.
const wchar_t* CursorForHitTest(UINT hitTest);

// Whether a client-area double-click at `pt` toggles maximize/restore.
bool InDoubleClickZone(POINT pt, int w);

} // namespace frame
