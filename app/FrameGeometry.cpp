/*
 * Computes the frame's layout and mouse behaviour from sizes, points and DPI alone, keeping no
 * state. A hit-test code from FrameHitTest comes back through the system to CursorForHitTest and
 * SysCommandForHitTest, so the three must agree on the codes they use.
 */
#include "app/FrameGeometry.h"

namespace frame {

namespace {

RECT Box(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

bool Inside(POINT pt, int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive, as in a RECT.
    return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
}

} // namespace

FrameLayout ComputeFrameLayout(int w, int h, UINT dpi)
{
    auto s = [dpi](int value) { return kit::ScaleForDpi(value, dpi); };
    const int margin = s(4);
    // The layout is anchored at the bottom: with h = 600 at 96 DPI the favorites start at 380 and
    // the viewer runs from 90 to 378. The viewer's height is h - 312, so it would turn negative
    // below 312; the minimum height of 480 leaves 168.
    const int favoriteTop = h - margin - s(216);
    const int viewerTop = s(90);
    const int buttonWidth = s(29);
    const int closeLeft = w - margin - buttonWidth;

    FrameLayout layout{};
    layout.toolWnd = Box(margin, s(23), w - 2 * margin, s(60));
    // The viewer takes what the fixed parts leave: 2 pixels (at 96 DPI) above the favorites panel.
    layout.viewerWnd = Box(margin, viewerTop, w - 2 * margin, favoriteTop - s(2) - viewerTop);
    layout.favoriteWnd = Box(margin, favoriteTop, w - 2 * margin, s(216));
    layout.minimizeButton = Box(closeLeft - 2 * buttonWidth, s(1), buttonWidth, s(22));
    layout.maximizeButton = Box(closeLeft - buttonWidth, s(1), buttonWidth, s(22));
    layout.closeButton = Box(closeLeft, s(1), buttonWidth, s(22));
    return layout;
}

LRESULT FrameHitTest(POINT pt, int w, int h, LRESULT defaultResult, UINT dpi)
{
    auto s = [dpi](int value) { return kit::ScaleForDpi(value, dpi); };
    // Tested before the edges, but it starts at 4, so the outermost pixels still size the frame.
    if (Inside(pt, s(4), s(4), w - s(4), s(kTitleBandHeight))) return HTCAPTION;

    // With w = 800 at 96 DPI the left band covers x from 0 to 3 and the right one from 797 to 799.
    const int band = s(3);
    const bool top = pt.y <= band;
    if (pt.x <= band) {
        if (top) return HTTOPLEFT;
        return pt.y >= h - band ? HTBOTTOMLEFT : HTLEFT;
    }
    if (pt.x >= w - band) {
        if (top) return HTTOPRIGHT;
        // The bottom-right corner starts one row lower than the bottom-left one.
        return pt.y > h - band ? HTBOTTOMRIGHT : HTRIGHT;
    }
    if (top) return HTTOP;
    if (pt.y >= h - band) return HTBOTTOM;
    return defaultResult;
}

WPARAM SysCommandForHitTest(WPARAM hitTest)
{
    switch (hitTest) {
    // The low bits tell the system how the move or sizing starts: 2 is HTCAPTION, a drag by the
    // title, and 1 to 8 below are the WMSZ_ edge values.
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
    // OnNcLButtonDown takes 0 as nothing to start.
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

bool InDoubleClickZone(POINT pt, int w, UINT dpi)
{
    const int band = kit::ScaleForDpi(3, dpi);
    // With w = 800 at 96 DPI this is x from 3 to 796 and y from 3 to 22.
    return Inside(pt, band, band, w - band, kit::ScaleForDpi(kTitleBandHeight, dpi));
}

SIZE MinTrackSize(UINT dpi) { return kit::ScaleForDpi(SIZE{kMinTrackWidth, kMinTrackHeight}, dpi); }

TitleBand ComputeTitleBand(UINT dpi)
{
    auto s = [dpi](int value) { return kit::ScaleForDpi(value, dpi); };
    // The icon is 16 pixels wide at 96 DPI, for which OnEraseBackground loads the small icon; at
    // 144 DPI it is 24, and the application icon is used.
    return TitleBand{Box(s(8), s(4), s(16), s(16)), RECT{s(32), s(4), s(182), s(20)}, s(17)};
}

} // namespace frame
