/*
 * Centres a window over a reference or an area, working in screen coordinates, and moves it
 * without changing its size, z-order or activation.
 */
#include "kit/Window.h"

namespace kit {

void Window::CenterWindow(HWND reference) const
{
    const bool child = (Style() & WS_CHILD) != 0;
    RECT area{};
    if (child) {
        ::GetClientRect(::GetParent(hwnd), &area);
        ::MapWindowPoints(::GetParent(hwnd), nullptr, reinterpret_cast<POINT*>(&area), 2);
    } else {
        HMONITOR monitor = ::MonitorFromWindow(reference ? reference : hwnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        ::GetMonitorInfoW(monitor, &info);
        area = info.rcWork;
    }
    RECT center = area;
    if (reference != nullptr && ::IsWindowVisible(reference) && !::IsIconic(reference)) ::GetWindowRect(reference, &center);

    RECT rc = WindowRect();
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    int left = (center.left + center.right) / 2 - width / 2;
    int top = (center.top + center.bottom) / 2 - height / 2;
    // Keep the window inside the work area where it fits.
    if (left + width > area.right) left = area.right - width;
    // The left and top edges are corrected last, so a window too big for the area keeps its
    // top-left corner visible: for an area from 0 to 800 and a width of 1000, left becomes -200
    // and then 0.
    if (left < area.left) left = area.left;
    if (top + height > area.bottom) top = area.bottom - height;
    if (top < area.top) top = area.top;
    if (child) {
        // SetWindowPos takes a child's position in its parent's client coordinates.
        POINT pt{left, top};
        ::ScreenToClient(::GetParent(hwnd), &pt);
        left = pt.x;
        top = pt.y;
    }
    ::SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace kit
