#include "app/FrameGeometry.h"

namespace frame {

namespace {

RECT Box(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

bool Inside(POINT pt, int left, int top, int right, int bottom)
{
    return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
}

} // namespace

FrameLayout ComputeFrameLayout(int w, int h)
{
    FrameLayout layout{};
    layout.toolWnd = Box(4, 23, w - 8, 60);
    layout.viewerWnd = Box(4, 90, w - 8, h - 312);
    layout.favoriteWnd = Box(4, h - 220, w - 8, 216);
    layout.minimizeButton = Box(w - 91, 1, 29, 22);
    layout.maximizeButton = Box(w - 62, 1, 29, 22);
    layout.closeButton = Box(w - 33, 1, 29, 22);
    return layout;
}

LRESULT FrameHitTest(POINT pt, int w, int h, LRESULT defaultResult)
{
    if (Inside(pt, 4, 4, w - 4, kTitleBandHeight)) return HTCAPTION;

    const bool top = pt.y <= 3;
    if (pt.x <= 3) {
        if (top) return HTTOPLEFT;
        return pt.y >= h - 3 ? HTBOTTOMLEFT : HTLEFT;
    }
    if (pt.x >= w - 3) {
        if (top) return HTTOPRIGHT;
        // The bottom-right corner starts one row lower than the bottom-left one.
        return pt.y > h - 3 ? HTBOTTOMRIGHT : HTRIGHT;
    }
    if (top) return HTTOP;
    if (pt.y >= h - 3) return HTBOTTOM;
    return defaultResult;
}

WPARAM SysCommandForHitTest(WPARAM hitTest)
{
    switch (hitTest) {
    case HTCAPTION: return SC_MOVE + 2;
    case HTLEFT: return SC_SIZE + 1;
    case HTRIGHT: return SC_SIZE + 2;
    case HTTOP: return SC_SIZE + 3;
    case HTTOPLEFT: return SC_SIZE + 4;
    case HTTOPRIGHT: return SC_SIZE + 5;
    case HTBOTTOM: return SC_SIZE + 6;
    case HTBOTTOMLEFT: return SC_SIZE + 7;
    case HTBOTTOMRIGHT: return SC_SIZE + 8;
    }
    return 0;
}

const wchar_t* CursorForHitTest(UINT hitTest)
{
    switch (hitTest) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    }
    return IDC_ARROW;
}

bool InDoubleClickZone(POINT pt, int w) { return Inside(pt, 3, 3, w - 3, kTitleBandHeight); }

} // namespace frame
