#include "capture/WindowPicking.h"

#include <dwmapi.h>

namespace {

using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

DwmGetWindowAttributeFn DwmAttributeReader()
{
    // Loaded on first use rather than linked, so that the executable still starts where the library is
    // missing; kept loaded for the life of the process.
    static const DwmGetWindowAttributeFn reader = [] {
        HMODULE dwm = ::LoadLibraryW(L"dwmapi.dll");
        // Through void*: the generic FARPROC and the real signature are unrelated function types.
        return dwm ? reinterpret_cast<DwmGetWindowAttributeFn>(
                         reinterpret_cast<void*>(::GetProcAddress(dwm, "DwmGetWindowAttribute")))
                   : nullptr;
    }();
    return reader;
}

bool RunsUnderWine()
{
    static const bool wine = [] {
        HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

// Under Wine with an X window manager, a top-level window with a caption or a sizing border is framed
// by the window manager, not by Wine: Wine shows only the part inside the Win32 frame (for such a window
// its client area) as the X window, and the window manager draws its own title bar and borders around
// that, of its own sizes. GetWindowRect still reports the Win32 frame. Measured with openbox for a
// 600 x 400 WS_OVERLAPPEDWINDOW at (200, 150): GetWindowRect (200, 150)-(800, 550), Wine's X window
// (204, 173)-(796, 546), the window manager's frame 1, 1, 20 and 5 pixels around it, so (203, 153)-(797,
// 551) on the screen: the window rectangle took 3 pixels of what lay behind on the left, right and top.
// Without a sizing border (WS_CAPTION | WS_SYSMENU) it was 2 pixels on every side. The window manager's
// frame is an X window a Windows program cannot look at (DWM's frame bounds answer E_NOTIMPL, and Wine
// has no AF_UNIX sockets to ask the X server), so the window is taken as Wine shows it, as X tools take
// a window without its window manager's frame. Wine clips a window's device context to the part it
// shows; in its own virtual desktop, or for a window without a frame, that is the whole window rectangle.
bool WineShownBounds(HWND window, RECT& bounds)
{
    RECT windowRect{};
    if (!::GetWindowRect(window, &windowRect)) return false;
    HDC dc = ::GetWindowDC(window);
    if (dc == nullptr) return false;
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    // The system region of a window DC is in screen coordinates.
    const bool got = region != nullptr && ::GetRandomRgn(dc, region, SYSRGN) == 1 && ::GetRgnBox(region, &box) != ERROR;
    if (region != nullptr) ::DeleteObject(region);
    ::ReleaseDC(window, dc);
    if (!got || !::IntersectRect(&bounds, &box, &windowRect)) return false;
    return true;
}

void Append(WindowList& list, HWND window, const RECT& rc)
{
    if (rc.right - rc.left <= 0 || rc.bottom - rc.top <= 0) return;
    list.push_back(std::make_unique<WindowItem>(WindowItem{window, rc}));
}

void VisitChildren(WindowList& list, HWND parent, HWND excluded);

void VisitChild(WindowList& list, HWND window, HWND excluded)
{
    VisitChildren(list, window, excluded);
    if (!::IsWindowVisible(window) || ::IsIconic(window) || window == excluded) return;
    RECT rc{};
    ::GetWindowRect(window, &rc);
    Append(list, window, rc);
}

void VisitChildren(WindowList& list, HWND parent, HWND excluded)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        VisitChild(list, child, excluded);
}

} // namespace

CompositorAnswer AskCompositor(HWND window)
{
    CompositorAnswer answer;
    const DwmGetWindowAttributeFn read = DwmAttributeReader();
    if (read == nullptr) {
        if (RunsUnderWine()) answer.hasBounds = WineShownBounds(window, answer.visibleBounds);
        return answer;
    }
    DWORD cloaked = 0;
    answer.cloaked = SUCCEEDED(read(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0;
    // The extended frame bounds are physical pixels whatever the process's DPI awareness, while
    // GetWindowRect and the snapshot are scaled for a DPI-unaware process on a scaled monitor. The
    // application is meant to run per-monitor DPI aware, where all three are physical pixels and agree.
    answer.hasBounds = SUCCEEDED(read(window, DWMWA_EXTENDED_FRAME_BOUNDS, &answer.visibleBounds, sizeof(RECT)));
    if (!answer.hasBounds && RunsUnderWine()) answer.hasBounds = WineShownBounds(window, answer.visibleBounds);
    return answer;
}

const WindowItem* FindItemAt(const WindowList& list, POINT screenPoint)
{
    for (const auto& item : list)
        if (::PtInRect(&item->rectangle, screenPoint)) return item.get();
    return nullptr;
}

void VisitWindow(WindowList& list, HWND window, HWND excluded, CompositorQuery query)
{
    // The descendants of a hidden window are hidden as well, and only a shown window is worth asking about.
    if (!::IsWindowVisible(window)) return;
    // Only top-level windows are composed on their own: controls keep the rectangles the system gives
    // them, and the compositor is not asked about them.
    const CompositorAnswer answer = query(window);
    if (answer.cloaked) return; // nothing of it is on the screen
    VisitChildren(list, window, excluded);
    if (::IsIconic(window) || window == excluded) return;
    RECT rc{};
    if (answer.hasBounds) {
        rc = answer.visibleBounds;
    } else {
        ::GetWindowRect(window, &rc);
    }
    Append(list, window, rc);
}
