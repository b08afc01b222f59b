#include "capture/WindowPicking.h"

const WindowItem* FindItemAt(const WindowList& list, POINT screenPoint)
{
    for (const auto& item : list)
        if (::PtInRect(&item->rectangle, screenPoint)) return item.get();
    return nullptr;
}

void VisitWindow(WindowList& list, HWND window, HWND excluded)
{
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        VisitWindow(list, child, excluded);
    if (!::IsWindowVisible(window) || ::IsIconic(window) || window == excluded) return;
    RECT rc{};
    ::GetWindowRect(window, &rc);
    if (rc.right - rc.left <= 0 || rc.bottom - rc.top <= 0) return;
    list.push_back(std::make_unique<WindowItem>(WindowItem{window, rc}));
}
