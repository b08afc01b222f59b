// The main frame's geometry: child placement, hit test, cursors and sizing commands, as plain functions
// of the window size and the DPI the frame is shown at. Every figure is given at 96 DPI and scaled.
#pragma once

#include "kit/Dpi.h"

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
FrameLayout ComputeFrameLayout(int w, int h, UINT dpi = kit::kDefaultDpi);

// The frame's answer to WM_NCHITTEST for a point in window coordinates; `defaultResult` is the
// system's answer, used for the inner area.
LRESULT FrameHitTest(POINT pt, int w, int h, LRESULT defaultResult, UINT dpi = kit::kDefaultDpi);

// The system command that moves or sizes the frame for a hit-test code, or 0 for none.
WPARAM SysCommandForHitTest(WPARAM hitTest);

// The system cursor shown over a hit-test code.
const wchar_t* CursorForHitTest(UINT hitTest);

// Whether a client-area double-click at `pt` toggles maximize/restore.
bool InDoubleClickZone(POINT pt, int w, UINT dpi = kit::kDefaultDpi);

// The smallest size the frame can be dragged to.
SIZE MinTrackSize(UINT dpi);

// Where the title band's icon and text go, and the title font's height.
struct TitleBand {
    RECT icon;
    RECT text;
    int fontHeight;
};
TitleBand ComputeTitleBand(UINT dpi);

} // namespace frame
