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
    if (read == nullptr) return answer;
    DWORD cloaked = 0;
    answer.cloaked = SUCCEEDED(read(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0;
    // The extended frame bounds are physical pixels whatever the process's DPI awareness, while
    // GetWindowRect and the snapshot are scaled for a DPI-unaware process on a scaled monitor. The
    // application is meant to run per-monitor DPI aware, where all three are physical pixels and agree.
    answer.hasBounds = SUCCEEDED(read(window, DWMWA_EXTENDED_FRAME_BOUNDS, &answer.visibleBounds, sizeof(RECT)));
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
