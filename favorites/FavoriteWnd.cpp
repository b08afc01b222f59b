#include "favorites/FavoriteWnd.h"

#include "favorites/FavoriteStrip.h"
#include "kit/Dpi.h"
#include "kit/Handles.h"

#include <windowsx.h>

// The buttons are given the list before it is constructed; they only call it once clicked.
CFavoriteWnd::CFavoriteWnd(FavoriteListEvents events, FavoriteTable& table)
    : prevButton([this] { list.Page(-1); }), nextButton([this] { list.Page(+1); }), list(std::move(events), table)
{
}

bool CFavoriteWnd::ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE:
        return kit::Handled(result, OnCreate());
    case WM_SIZE:
        OnSize(LOWORD(lp), HIWORD(lp));
        return kit::Handled(result);
    case WM_ERASEBKGND:
        return kit::Handled(result, OnEraseBackground(reinterpret_cast<HDC>(wp)));
    case WM_MOUSEMOVE:
        // Over a disabled page button: its tooltip, which the button cannot show itself.
        kit::PictureButton::OfferParentMouseMove(hwnd, lp);
        break;
    case WM_MOUSEWHEEL:
        // As over the list: the frame sends it where the pointer is.
        return kit::Handled(result, list.SendMessage(WM_MOUSEWHEEL, wp, lp));
    case WM_NOTIFY: {
        // The list's own handlers come first: they take the custom drawing here.
        auto* header = reinterpret_cast<NMHDR*>(lp);
        if (header->hwndFrom == list.Handle() && header->code == NM_CUSTOMDRAW) {
            return kit::Handled(result, list.OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lp)));
        }
        break;
    }
    }
    return kit::ReflectNotifications(msg, wp, lp, result);
}

LRESULT CFavoriteWnd::OnCreate()
{
    prevButton.Create(hwnd, RECT{}, nullptr, kit::kChildStyle, 0, 0);
    nextButton.Create(hwnd, RECT{}, nullptr, kit::kChildStyle, 0, 0);
    list.Create(hwnd, RECT{}, nullptr, CFavoriteList::kStyle, 0, 0);
    list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(-1), LVS_EX_DOUBLEBUFFER);
    // The previews' image list from the start, before the list is filled: the list view's own item
    // spacing, which the spacing at other DPIs starts from (SpaceItemsForDpi, at the first size), comes
    // from it.
    list.SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(list.Store().previews.get()));
    list.SetViewChangedHandler([this] { ShowPageStates(); });
    ShowPageStates();
    return 0;
}

void CFavoriteWnd::OnSize(int width, int height)
{
    const UINT dpi = kit::DpiForWindow(hwnd);
    auto s = [dpi](int value) { return kit::ScaleForDpi(value, dpi); };
    const int buttonSize = s(kButtonSize);
    const int listTop = s(kListTop);
    const int inset = s(2);
    prevButton.MoveWindow(width - s(42), inset, buttonSize, buttonSize, true);
    nextButton.MoveWindow(width - s(22), inset, buttonSize, buttonSize, true);
    // A resized list arranges its items again; while it draws, every item it moves invalidates its old
    // and new place one by one, which for a thousand favorites takes longer than the whole start-up
    // should. With drawing held back the items end up in the same places, and the list is drawn once.
    list.SendMessage(WM_SETREDRAW, FALSE);
    list.SpaceItemsForDpi(dpi);
    // As wide as a whole number of favorites: scrolled by whole favorites, the row then never shows a
    // part of one at either edge.
    list.MoveWindow(inset, listTop, strip::StripWidth(width - 2 * inset, list.ItemSpacing()),
        height - listTop - inset, false);
    list.SendMessage(WM_SETREDRAW, TRUE);
    list.Invalidate(true);
    ShowPageStates();
}

void CFavoriteWnd::ShowPageStates()
{
    // A button that would not move the row is disabled: nothing to page to on its side.
    if (prevButton.Handle() != nullptr) prevButton.EnableWindow(list.CanPage(-1));
    if (nextButton.Handle() != nullptr) nextButton.EnableWindow(list.CanPage(+1));
}

bool CFavoriteWnd::ScrollUnderWheel(WPARAM wp, LPARAM lp)
{
    const RECT panel = WindowRect();
    if (!::PtInRect(&panel, kit::PointFromLParam(lp))) return false;
    list.ScrollByWheel(GET_WHEEL_DELTA_WPARAM(wp));
    return true;
}

LRESULT CFavoriteWnd::OnEraseBackground(HDC dc)
{
    const RECT client = ClientRect();
    const UINT dpi = kit::DpiForWindow(hwnd);
    auto s = [dpi](int value) { return kit::ScaleForDpi(value, dpi); };
    kit::UniqueBrush brush(::CreateSolidBrush(kBackground));
    kit::UniquePen pen(kit::CreateOutlinePen(kBorder, dpi));
    kit::UniqueFont font(::CreateFontW(s(17), 0, 0, 0, 0, FALSE, FALSE, FALSE, 0, OUT_TT_PRECIS, 0, PROOF_QUALITY, 0,
        L"Consolas"));
    kit::SelectObjectGuard selectBrush(dc, brush.get());
    kit::SelectObjectGuard selectPen(dc, pen.get());
    kit::SelectObjectGuard selectFont(dc, font.get());
    ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
    const int previousMode = ::SetBkMode(dc, TRANSPARENT);
    RECT title{s(2), s(2), s(100), s(20)};
    ::DrawTextW(dc, L"Favorites", -1, &title, DT_CENTER | DT_VCENTER);
    ::SetBkMode(dc, previousMode);
    return 1;
}
