// A borrowed window handle with the handful of calls the application makes on windows.
#pragma once

#include <windows.h>

namespace kit {

class Window {
public:
    Window() = default;
    explicit Window(HWND hwnd) : hwnd(hwnd) {}

    HWND Handle() const { return hwnd; }
    bool IsWindow() const { return hwnd != nullptr && ::IsWindow(hwnd); }
    void Attach(HWND window) { hwnd = window; }
    HWND Detach()
    {
        HWND result = hwnd;
        hwnd = nullptr;
        return result;
    }

    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(hwnd, msg, wp, lp); }
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(hwnd, msg, wp, lp); }
    BOOL MoveWindow(int x, int y, int width, int height, bool repaint = true) const
    {
        return ::MoveWindow(hwnd, x, y, width, height, repaint);
    }
    // Without a window yet there is nothing to invalidate: InvalidateRect with no window would
    // invalidate and erase every window on the desktop.
    BOOL Invalidate(bool erase = true) const { return hwnd != nullptr && ::InvalidateRect(hwnd, nullptr, erase); }
    BOOL EnableWindow(bool enable = true) const { return ::EnableWindow(hwnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(hwnd); }
    BOOL ShowWindow(int command) const { return ::ShowWindow(hwnd, command); }
    BOOL DestroyWindow() const { return ::DestroyWindow(hwnd); }
    RECT ClientRect() const
    {
        RECT rc{};
        ::GetClientRect(hwnd, &rc);
        return rc;
    }
    RECT WindowRect() const
    {
        RECT rc{};
        ::GetWindowRect(hwnd, &rc);
        return rc;
    }
    DWORD Style() const { return static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE)); }
    HWND Parent() const { return ::GetParent(hwnd); }
    // Whether any of the window lies outside its client area: a border, a caption, scroll bars.
    bool HasNonClientArea() const
    {
        const RECT window = WindowRect();
        const RECT client = ClientRect();
        return window.right - window.left != client.right || window.bottom - window.top != client.bottom;
    }

    // Centres the window over `reference`, or, without one, on the work area of the nearest monitor.
    void CenterWindow(HWND reference = nullptr) const;

protected:
    HWND hwnd = nullptr; // not owned here; the window implementations destroy their own windows
};

} // namespace kit
