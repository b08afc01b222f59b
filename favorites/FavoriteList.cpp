#include "favorites/FavoriteList.h"

#include "favorites/BlobLayout.h"
#include "favorites/FavoriteCodec.h"
#include "favorites/FavoriteImages.h"
#include "favorites/FavoriteName.h"
#include "favorites/FavoriteNotices.h"
#include "favorites/FavoriteStrip.h"
#include "favorites/InputBoxDialog.h"
#include "kit/Dpi.h"
#include "viewer/SmoothStretch.h"
#include "viewer/ImageExport.h"

#include <windowsx.h>

#include <cwchar>

bool CFavoriteList::ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_NCCALCSIZE:
        // Never scroll bars, never a border: the list view does not get to compute its frame.
        ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(Style() & ~(WS_HSCROLL | WS_VSCROLL)));
        return kit::Handled(result);
    case WM_MOUSEWHEEL:
        // The frame decides by where the pointer is: over the favorites they scroll, elsewhere the
        // viewer zooms. The list view's own wheel scrolling is never used.
        return kit::Handled(result, ::SendMessageW(Owner(), WM_MOUSEWHEEL, wp, lp));
    case WM_MOUSEMOVE:
        OnMouseMove(lp);
        return kit::Handled(result);
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return kit::Handled(result);
    case WM_DESTROY:
        if (nameTip != nullptr) ::DestroyWindow(nameTip);
        nameTip = nullptr;
        break;
    case WM_KEYDOWN:
        OnKeyDown(wp);
        return kit::Handled(result);
    case WM_KEYUP:
        // Released, the menu key would bring the menu a second time through the default handling.
        if (wp == VK_APPS) {
            return kit::Handled(result);
        }
        break;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Shift+F10 is the menu key's other form; F10 alone still goes to the system.
        if (wp == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000)) {
            if (msg == WM_SYSKEYDOWN) OnKeyDown(VK_APPS);
            return kit::Handled(result);
        }
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // The list view's own right click selects, which would make the item the one a click on empty
        // space opens again.
        OnRightButton(msg, lp);
        return kit::Handled(result);
    case WM_CONTEXTMENU:
        OnContextMenu(lp);
        return kit::Handled(result);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        RedrawItem(focusIndex); // the focus rectangle comes and goes with the focus
        break;
    case WM_CHAR:
        // Keys never move the selection, so the list view's type-ahead search is kept out as well.
        return kit::Handled(result);
    case WM_TIMER:
        // The list view's own timers go on to it.
        if (wp != kReadRetryTimer) break;
        OnReadRetry();
        return kit::Handled(result);
    case kit::kReflectedNotify:
        if (reinterpret_cast<const NMHDR*>(lp)->code == NM_CLICK) {
            OpenFavorite();
            return kit::Handled(result);
        }
        if (reinterpret_cast<const NMHDR*>(lp)->code == LVN_GETDISPINFOW) {
            OnGetDispInfo(reinterpret_cast<NMLVDISPINFOW*>(lp));
            return kit::Handled(result);
        }
        break;
    }
    if (msg >= kit::kReflectBase && msg < kit::kReflectBase + WM_USER) {
        return kit::Handled(result, kit::DefaultReflectionHandler(window, msg, wp, lp));
    }
    return false;
}

void CFavoriteList::OnMouseMove(LPARAM lp)
{
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
    ::TrackMouseEvent(&track);
    const int previous = hoverIndex;
    hoverIndex = -1;
    LVHITTESTINFO hit{};
    hit.pt = kit::PointFromLParam(lp);
    hoverIndex = static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (hoverIndex < 0) hoverIndex = -1;
    if (hoverIndex != previous) ShowNameTip(hoverIndex);
    Invalidate(true);
}

void CFavoriteList::ShowNameTip(int item)
{
    std::wstring name;
    RECT bounds{};
    if (Valid(item) && !store.entries[static_cast<size_t>(item)].unread) {
        bounds.left = LVIR_BOUNDS;
        SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&bounds));
        // The width DrawItem gives the name: a preview's, grown with the DPI.
        const UINT dpi = kit::DpiForWindow(hwnd);
        int cx = PreviewSize, cy = PreviewSize;
        ::ImageList_GetIconSize(store.previews.get(), &cx, &cy);
        const int width = kit::ScaleForDpi(cx, dpi) > cx ? kit::ScaleForDpi(cx, dpi) : cx;
        const FavoriteEntry& entry = store.entries[static_cast<size_t>(item)];
        const kit::WindowDC dc(hwnd);
        const kit::SelectObjectGuard font(dc.get(), reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
        RECT needed{0, 0, 0, 0};
        ::DrawTextW(dc.get(), entry.name.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        name = FavoriteTipText(entry.name, needed.right > width, entry.redactions);
    }
    if (name.empty()) {
        if (nameTip != nullptr) ::SendMessageW(nameTip, TTM_ACTIVATE, FALSE, 0);
        return;
    }
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = hwnd;
    tool.uId = 1;
    tool.rect = bounds;
    tool.lpszText = const_cast<wchar_t*>(name.c_str());
    if (nameTip == nullptr) {
        // Made only when a name is cut: a tooltip is a window of its own, not worth making at start-up.
        nameTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, nullptr, nullptr);
        if (nameTip == nullptr) return;
        // A very long name wraps at a width a line can be read at, and is shown whole all the same.
        ::SendMessageW(nameTip, TTM_SETMAXTIPWIDTH, 0, kit::ScaleForDpi(400, kit::DpiForWindow(hwnd)));
        ::SendMessageW(nameTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    } else {
        ::SendMessageW(nameTip, TTM_ACTIVATE, TRUE, 0);
        ::SendMessageW(nameTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageW(nameTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The tooltip saw this move before the tool was where the pointer is: it gets it again, or it
    // would wait for the next one, which a pointer that came to rest never sends.
    MSG move{hwnd, WM_MOUSEMOVE, 0, 0, static_cast<DWORD>(::GetMessageTime()), {}};
    ::GetCursorPos(&move.pt);
    POINT client = move.pt;
    ::ScreenToClient(hwnd, &client);
    move.lParam = MAKELPARAM(client.x, client.y);
    ::SendMessageW(nameTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

std::wstring FavoriteTipText(const std::wstring& name, bool nameCut, int redactions)
{
    if (redactions > 0) return name + L"\n" + kRedactionsNotAppliedTip;
    return nameCut ? name : std::wstring();
}

void CFavoriteList::OnMouseLeave()
{
    const int previous = hoverIndex;
    hoverIndex = -1;
    if (previous < 0) return;
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    if (SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(previous), reinterpret_cast<LPARAM>(&bounds)))
        ::InvalidateRect(hwnd, &bounds, TRUE);
}

bool CFavoriteList::OnKeyDown(WPARAM key)
{
    if (store.entries.empty()) return false;
    // Before any favorite was focused, the keys start from the one at the left edge.
    const int focused = Valid(focusIndex) ? focusIndex : FirstInView();
    switch (key) {
    case VK_LEFT: FocusFavorite(Valid(focusIndex) ? focused - 1 : focused); return true;
    case VK_RIGHT: FocusFavorite(Valid(focusIndex) ? focused + 1 : focused); return true;
    case VK_HOME: FocusFavorite(0); return true;
    case VK_END: FocusFavorite(static_cast<int>(store.entries.size()) - 1); return true;
    case VK_APPS: {
        FocusFavorite(focused);
        // At the middle of the preview, where a right-click would have opened it.
        RECT icon{};
        icon.left = LVIR_ICON;
        SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(focused), reinterpret_cast<LPARAM>(&icon));
        POINT at{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
        ::ClientToScreen(hwnd, &at);
        ShowContextMenu(focused, at);
        return true;
    }
    }
    commands::CommandId command{};
    if (!commands::CommandForListKey(static_cast<UINT>(key), command)) return false;
    commands::CommandState state;
    state.savesFiles = CanSaveAs();
    if (commands::IsCommandAvailable(command, state)) RunFavoriteCommand(command, focused);
    return true;
}

int CFavoriteList::ItemAt(POINT client) const
{
    LVHITTESTINFO hit{};
    hit.pt = client;
    const int item = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return Valid(item) ? item : -1;
}

void CFavoriteList::OnRightButton(UINT msg, LPARAM lp)
{
    const POINT at = kit::PointFromLParam(lp);
    const int item = ItemAt(at);
    if (msg == WM_RBUTTONDOWN) {
        ::SetFocus(hwnd);
        if (item >= 0) FocusFavorite(item);
        return;
    }
    if (item < 0) return;
    POINT screen = at;
    ::ClientToScreen(hwnd, &screen);
    ShowContextMenu(item, screen);
}

void CFavoriteList::OnContextMenu(LPARAM lp)
{
    if (lp == -1) {
        OnKeyDown(VK_APPS);
        return;
    }
    POINT at = kit::PointFromLParam(lp);
    POINT client = at;
    ::ScreenToClient(hwnd, &client);
    const int item = ItemAt(client);
    if (item < 0) return;
    FocusFavorite(item);
    ShowContextMenu(item, at);
}

void CFavoriteList::ShowContextMenu(int index, POINT screen)
{
    if (!Valid(index)) return;
    HMENU menu = ::CreatePopupMenu();
    const kit::ScopeExit destroyMenu([menu] { ::DestroyMenu(menu); });
    commands::CommandState state;
    state.savesFiles = CanSaveAs();
    state.hasRedactions = store.entries[static_cast<size_t>(index)].redactions > 0;
    for (const commands::CommandRow& row : commands::kCommands) {
        if (row.menuText == nullptr) continue;
        // Apply, which cannot be undone, stands apart from the everyday commands.
        if (row.id == commands::CommandId::ApplyRedactions) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        const UINT grayed = commands::IsCommandAvailable(row.id, state) ? 0 : MF_GRAYED;
        ::AppendMenuW(menu, MF_STRING | grayed, commands::MenuItemId(row.id), row.menuText);
    }
    // What a click does.
    ::SetMenuDefaultItem(menu, commands::MenuItemId(commands::CommandId::OpenFavorite), FALSE);
    const FavoriteId id = store.entries[static_cast<size_t>(index)].id;
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
        screen.x, screen.y, 0, hwnd, nullptr));
    commands::CommandId command{};
    if (!commands::CommandForMenuItem(chosen, command)) return;
    // The favorite is found again by its id: the menu's loop could have let the list change.
    index = IndexOf(id);
    if (index < 0) return;
    RunFavoriteCommand(command, index);
}

void CFavoriteList::RunFavoriteCommand(commands::CommandId command, int index)
{
    switch (command) {
    case commands::CommandId::OpenFavorite: OpenFavoriteAt(index); break;
    case commands::CommandId::CopyFavorite: CopyFavorite(index); break;
    case commands::CommandId::SaveFavoriteAs: SaveFavoriteAs(index); break;
    case commands::CommandId::RenameFavorite: RenameFavorite(index); break;
    case commands::CommandId::DeleteFavorite: DeleteFavorite(index); break;
    case commands::CommandId::ApplyRedactions:
        if (events.applyRedactions) events.applyRedactions(store.entries[static_cast<size_t>(index)].id);
        break;
    default: break; // not a favorite's command
    }
}

int CFavoriteList::IndexOf(FavoriteId id) const
{
    for (size_t i = 0; i < store.entries.size(); ++i) {
        if (store.entries[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

int CFavoriteList::FirstInView() const
{
    if (store.entries.empty()) return 0;
    RECT first{};
    first.left = LVIR_BOUNDS;
    SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    return strip::FirstAt(-first.left, ItemSpacing());
}

void CFavoriteList::ScrollToFirst(int first)
{
    RECT item{};
    item.left = LVIR_BOUNDS;
    SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const int dx = first * ItemSpacing() + item.left;
    if (dx != 0) SendMessage(LVM_SCROLL, static_cast<WPARAM>(dx), 0);
    if (viewChanged) viewChanged();
}

void CFavoriteList::SetEmptyText(std::wstring text)
{
    emptyText = std::move(text);
    if (hwnd != nullptr && store.entries.empty()) Invalidate(true);
}

void CFavoriteList::DrawEmptyText(HDC dc)
{
    // Nothing is said while the favorites could not be listed yet: there may be some.
    if (emptyText.empty() || listingPending) return;
    RECT rc = ClientRect();
    const int margin = kit::ScaleForDpi(12, dpi);
    ::InflateRect(&rc, -margin, -margin);
    const int previousMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColor = ::SetTextColor(dc, kEmptyTextColor);
    ::DrawTextW(dc, emptyText.c_str(), static_cast<int>(emptyText.size()), &rc, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    ::SetTextColor(dc, previousColor);
    ::SetBkMode(dc, previousMode);
}

namespace {

// Gives the keyboard back to the list after a dialog or message box, when it had it before: closing
// one activates the main window, which keeps the focus itself, and the keys would go nowhere.
class FocusBack {
public:
    explicit FocusBack(HWND list) : list(::GetFocus() == list ? list : nullptr) {}
    ~FocusBack()
    {
        if (list != nullptr && ::IsWindow(list)) ::SetFocus(list);
    }
    FocusBack(const FocusBack&) = delete;
    FocusBack& operator=(const FocusBack&) = delete;

private:
    HWND list; // not owned; null when the list did not have the focus
};

strip::View ViewOf(int count, int width, int spacing, int first)
{
    return strip::View{count, strip::WholeFavorites(width, spacing), first};
}

} // namespace

void CFavoriteList::FocusFavorite(int index)
{
    if (store.entries.empty()) return;
    const int count = static_cast<int>(store.entries.size());
    index = index < 0 ? 0 : (index >= count ? count - 1 : index);
    const int previous = focusIndex;
    focusIndex = index;
    ScrollToFirst(strip::FirstShowing(ViewOf(count, ClientRect().right, ItemSpacing(), FirstInView()), index));
    RedrawItem(previous);
    RedrawItem(focusIndex);
}

void CFavoriteList::Page(int direction)
{
    const int count = static_cast<int>(store.entries.size());
    ScrollToFirst(strip::PagedFirst(ViewOf(count, ClientRect().right, ItemSpacing(), FirstInView()), direction));
}

bool CFavoriteList::CanPage(int direction) const
{
    const strip::View view = ViewOf(static_cast<int>(store.entries.size()), ClientRect().right, ItemSpacing(), FirstInView());
    return strip::PagedFirst(view, direction) != view.first;
}

void CFavoriteList::ScrollByWheel(int delta)
{
    const int notches = strip::WheelNotches(wheelPending, delta);
    if (notches == 0) return;
    const strip::View view = ViewOf(static_cast<int>(store.entries.size()), ClientRect().right, ItemSpacing(), FirstInView());
    ScrollToFirst(strip::ClampFirst(view, view.first - notches));
}

void CFavoriteList::RedrawItem(int item)
{
    if (item >= 0) SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(item), static_cast<LPARAM>(item));
}

void CFavoriteList::FillFromDatabase()
{
    // Only the ids, in order: the rest of a favorite (its name, time, sizes and preview, the last two
    // behind megabytes of image) is read when it is first drawn, so that the size of the library
    // costs nothing here.
    ListIds();
    if (store.entries.empty()) {
        // Attached to the empty list as well: the items' spacing, by which the panel sizes the list,
        // comes from it.
        AttachPreviews();
        return;
    }
    AttachPreviews();
    SyncItems();
}

void CFavoriteList::SyncItems()
{
    const int wanted = static_cast<int>(store.entries.size());
    // The list view keeps no items: the number is all it is given, and the items are placed once, in
    // a row, with drawing held back. (Not every list view places the items of such a list by itself.)
    SendMessage(WM_SETREDRAW, FALSE);
    if (ItemCount() != wanted) SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(wanted), LVSICF_NOSCROLL);
    SendMessage(LVM_ARRANGE, LVA_DEFAULT);
    SendMessage(WM_SETREDRAW, TRUE);
    Invalidate(true);
    if (viewChanged) viewChanged();
}

void CFavoriteList::OnGetDispInfo(NMLVDISPINFOW* info)
{
    const int item = info->item.iItem;
    if (!Valid(item)) return;
    const FavoriteEntry& entry = store.entries[static_cast<size_t>(item)];
    // The time is the item's text, as it always was; it is known once the item has been drawn.
    if ((info->item.mask & LVIF_TEXT) && info->item.pszText != nullptr && info->item.cchTextMax > 0) {
        std::wcsncpy(info->item.pszText, entry.time.c_str(), static_cast<size_t>(info->item.cchTextMax) - 1);
        info->item.pszText[info->item.cchTextMax - 1] = L'\0';
    }
    if (info->item.mask & LVIF_IMAGE) info->item.iImage = entry.image >= 0 ? entry.image : 0;
}

void CFavoriteList::OpenFavorite()
{
    const int selected = static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (Valid(selected)) {
        const int previousFocus = focusIndex;
        focusIndex = selected;
        RedrawItem(previousFocus);
    }
    OpenFavoriteAt(selected >= 0 ? selected : currentIndex);
}

void CFavoriteList::OpenFavoriteAt(int index)
{
    const int previous = currentIndex;
    if (index >= 0) currentIndex = index;
    if (Valid(index) && index != static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED))) {
        // Selected as a click would, so that a click on empty space afterwards opens this one again.
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
        FocusFavorite(index);
    }
    RedrawItem(previous);
    RedrawItem(currentIndex);
    if (currentIndex < 0) return;
    if (currentIndex >= static_cast<int>(store.entries.size())) {
        currentIndex = previous;
        return;
    }

    // The image is decoded into the bitmap of the one an earlier opening replaced, when it has the size.
    kit::UniqueBitmap holder(std::move(spareImage));
    ImageLoad load = ImageLoad::Damaged;
    // A failed read is kept in the database's log; the image stays as it was, as for a damaged one.
    LoadFavoriteImage(table, store.entries[static_cast<size_t>(currentIndex)].id, holder, load);
    if (load != ImageLoad::Loaded) spareImage = std::move(holder);
    if (load == ImageLoad::Damaged) {
        // Nothing usable was read: the current image, and so the current favorite, stay as they were.
        const int refused = currentIndex;
        currentIndex = previous;
        RedrawItem(refused);
        RedrawItem(currentIndex);
        return;
    }
    if (load == ImageLoad::Empty) {
        if (events.open) events.open(kit::UniqueBitmap(), store.entries[static_cast<size_t>(currentIndex)].id);
        return;
    }
    if (events.open) spareImage = events.open(std::move(holder), store.entries[static_cast<size_t>(currentIndex)].id);
}

void CFavoriteList::CopyFavorite(int index)
{
    if (!Valid(index)) return;
    kit::UniqueBitmap image;
    ImageLoad load = ImageLoad::Damaged;
    LoadFavoriteImage(table, store.entries[static_cast<size_t>(index)].id, image, load);
    if (load != ImageLoad::Loaded) return;
    FocusBack focusBack(hwnd); // a notice may come
    // As every output, the favorite as the user made it: flattened with its shapes.
    if (events.output) image = events.output(std::move(image), store.entries[static_cast<size_t>(index)].id);
    if (!image) return;
    ShowClipboardCopyNotice(Owner(), CopyBitmapToClipboard(hwnd, image.get()));
}

void CFavoriteList::SaveFavoriteAs(int index)
{
    if (!Valid(index) || !saveAs) return;
    if (!ReadForCommand(index)) return; // the time it was stored
    kit::UniqueBitmap image;
    ImageLoad load = ImageLoad::Damaged;
    const FavoriteEntry& entry = store.entries[static_cast<size_t>(index)];
    LoadFavoriteImage(table, entry.id, image, load);
    if (load != ImageLoad::Loaded) return;
    // A stored time that cannot be read gives the time of saving.
    SYSTEMTIME stored{};
    ::GetLocalTime(&stored);
    if (const auto fields = ParseFavoriteTime(entry.time)) {
        stored = SYSTEMTIME{static_cast<WORD>(fields->year), static_cast<WORD>(fields->month), 0,
            static_cast<WORD>(fields->day), static_cast<WORD>(fields->hour), static_cast<WORD>(fields->minute),
            static_cast<WORD>(fields->second), 0};
    }
    FocusBack focusBack(hwnd);
    if (events.output) image = events.output(std::move(image), entry.id);
    if (!image) return;
    saveAs(image.get(), stored);
}

void CFavoriteList::RenameFavorite(int index)
{
    if (!Valid(index)) return;
    FocusBack focusBack(hwnd);
    if (!ReadForCommand(index)) return; // its name, should it not have been drawn yet
    const FavoriteId id = store.entries[static_cast<size_t>(index)].id;
    CInputBoxDialog dialog(store.entries[static_cast<size_t>(index)].name);
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return;
    index = IndexOf(id);
    // The name as the file will hold it, which is also what the strip shows.
    const std::wstring name = WithLoneSurrogatesReplaced(dialog.name);
    if (index < 0 || name.empty() || name == store.entries[static_cast<size_t>(index)].name) return;
    bool renamed = false;
    if (const db::Result result = table.RenameFavorite(id, name, renamed); !result) {
        ShowFavoriteNotRenamedNotice(Owner(), result.text);
        return;
    }
    if (!renamed) {
        // Another program deleted the row: the favorite is gone, and so goes its item.
        RemoveItem(index);
        ShowFavoriteGoneNotice(Owner());
        return;
    }
    store.entries[static_cast<size_t>(index)].name = name;
    RedrawItem(index);
}

void CFavoriteList::DeleteFavorite(int index)
{
    if (!Valid(index)) return;
    FocusBack focusBack(hwnd);
    if (!ReadForCommand(index)) return; // its name, should it not have been drawn yet
    const FavoriteId id = store.entries[static_cast<size_t>(index)].id;
    if (!ConfirmFavoriteDelete(Owner(), store.entries[static_cast<size_t>(index)].name)) return;
    index = IndexOf(id);
    if (index >= 0) RemoveFavorite(index);
}

bool CFavoriteList::RemoveFavorite(int index)
{
    if (!Valid(index)) return false;
    const FavoriteId id = store.entries[static_cast<size_t>(index)].id;
    FocusBack focusBack(hwnd); // a notice may come
    // A row already gone (deleted by another program) is gone all the same: its item goes too.
    if (const db::Result result = table.DeleteFavorite(id); !result) {
        ShowFavoriteNotDeletedNotice(Owner(), result.text);
        return false;
    }
    RemoveItem(index);
    return true;
}

void CFavoriteList::RemoveItem(int index)
{
    const FavoriteId removed = store.entries[static_cast<size_t>(index)].id;
    // Item i, entry i and preview i stay together: all three lose the one at `index`, and the list
    // view's items keep their texts as they move up. Entries not yet read stay unread and are read by
    // their ids when drawn.
    store.Remove(static_cast<size_t>(index));
    // Moving every item behind it one place to the left while the list draws invalidates each one on
    // its own, which with a thousand favorites takes longer than the whole deletion should; not every
    // list view closes the gap by itself either. With auto-arrange off and drawing held back the row
    // is arranged once, one favorite to a place, and drawn once.
    const DWORD style = Style();
    if (style & LVS_AUTOARRANGE) ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style & ~LVS_AUTOARRANGE));
    SendMessage(WM_SETREDRAW, FALSE);
    SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index));
    if (style & LVS_AUTOARRANGE) ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
    SendMessage(LVM_ARRANGE, LVA_DEFAULT);
    SendMessage(WM_SETREDRAW, TRUE);
    auto shift = [index](int& at) {
        if (at == index) at = -1;
        else if (at > index) --at;
    };
    shift(currentIndex);
    shift(hoverIndex);
    const int count = static_cast<int>(store.entries.size());
    // The focus stays where it was, on the favorite that moved into the place.
    if (focusIndex >= count) focusIndex = count - 1;
    else if (focusIndex > index) --focusIndex;
    // At the end of the row the favorites before come in from the left.
    ScrollToFirst(strip::ClampFirst(ViewOf(count, ClientRect().right, ItemSpacing(), FirstInView()), FirstInView()));
    Invalidate(true);
    if (events.deleted) events.deleted(removed);
}

void CFavoriteList::ClearCurrentFavorite()
{
    const int previous = currentIndex;
    currentIndex = -1;
    RedrawItem(previous);
}

bool CFavoriteList::ListIds()
{
    // On a failure the panel stays with what was read before it, usually nothing; the reason is in
    // the database's log.
    bool listed = true;
    store.ListIds(table, listed);
    // Held by another program: listed again, as unread previews are read again, once it is free.
    const bool waited = listingPending;
    listingPending = !listed;
    if (listingPending) {
        RetryLater();
    } else if (readRetryPending) {
        // Free now: what is drawn next is read at once.
        ::KillTimer(hwnd, kReadRetryTimer);
        readRetryPending = false;
    }
    if (waited && listed && events.listedOnceFree) events.listedOnceFree();
    return listed;
}

void CFavoriteList::RetryLater()
{
    if (!readRetryPending) readRetryPending = ::SetTimer(hwnd, kReadRetryTimer, kReadRetryMs, nullptr) != 0;
}

void CFavoriteList::ReloadStore()
{
    store.Clear();
    SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
    ListIds();
    // Attached before the items are made, so that every item, the first one into an empty list
    // included, gets the previews' size and spacing.
    AttachPreviews();
    SyncItems();
    Invalidate(true);
}

db::Result CFavoriteList::AddFavorite(const Document& document, const std::wstring& name, FavoriteId& id)
{
    kit::UniqueBitmap preview(MakePreview(document.Bitmap()));
    // The list is only touched once the favorite is stored, so a failure leaves no item without an
    // entry behind.
    id = -1;
    if (const db::Result saved = SaveFavorite(table, document.Bitmap(), preview.get(), name, id); !saved) return saved;
    PutAddedInPlace(id);
    return db::Result::Ok();
}

db::Result CFavoriteList::AddFavorite(const Document& original, const Document& shown, const StoredMarkup& markup,
    const std::wstring& name, FavoriteId& id)
{
    // The preview is what the user made, so that the panel (and any other program reading the file)
    // never shows what a redaction covers; the image is the original, its shapes kept beside it.
    kit::UniqueBitmap preview(MakePreview(shown.Bitmap()));
    id = -1;
    if (const db::Result saved = SaveFavorite(table, original.Bitmap(), preview.get(), name, id, &markup); !saved)
        return saved;
    PutAddedInPlace(id);
    return db::Result::Ok();
}

void CFavoriteList::PutAddedInPlace(FavoriteId id)
{
    if (listingPending) {
        // Nothing was listed yet, the file having been held: the listing now brings the new one too.
        ReloadStore();
        return;
    }
    // Only the new row is read and put in its place: the others are in the store already, in order.
    // Where it cannot be, the whole list is read again.
    int index = -1;
    store.LoadFavorite(table, id, index);
    if (index < 0) {
        ReloadStore();
        return;
    }
    // The current and the hovered favorite keep their frame and tint where their items moved to.
    if (currentIndex >= index) ++currentIndex;
    if (hoverIndex >= index) ++hoverIndex;
    // Attached before the items are made, so that the first one into an empty list gets the previews'
    // size and spacing too.
    AttachPreviews();
    SyncItems();
}

void CFavoriteList::ShowStored(FavoriteId id, bool stored, HBITMAP preview, int redactions, const SIZE* imageSize)
{
    const int index = IndexOf(id);
    if (index < 0) return;
    if (!stored) {
        // Another program deleted the row: the favorite is gone, and so goes its item.
        RemoveItem(index);
        return;
    }
    FavoriteEntry& entry = store.entries[static_cast<size_t>(index)];
    entry.redactions = redactions;
    // An entry not read yet gets all of it from the row when it is first drawn, the new preview included.
    if (entry.unread) return;
    store.SetRead(static_cast<size_t>(index), imageSize != nullptr ? *imageSize : entry.imageSize, preview);
    RedrawItem(index);
    // The tooltip over it says whether redactions are left to apply.
    if (index == hoverIndex) ShowNameTip(hoverIndex);
}

db::Result CFavoriteList::SaveFavoriteMarkup(FavoriteId id, const Document& shown, const StoredMarkup& markup, bool& saved)
{
    kit::UniqueBitmap preview(MakePreview(shown.Bitmap()));
    saved = false;
    if (const db::Result result = ::SaveFavoriteMarkup(table, id, markup, preview.get(), saved); !result) return result;
    ShowStored(id, saved, preview.get(), markup.shapes.empty() ? 0 : markup.redactions, nullptr);
    return db::Result::Ok();
}

db::Result CFavoriteList::ReplaceFavoriteImage(FavoriteId id, const Document& image, const Document& shown,
    const StoredMarkup& markup, bool& applied)
{
    kit::UniqueBitmap preview(MakePreview(shown.Bitmap()));
    applied = false;
    if (const db::Result result = ::ReplaceFavoriteImage(table, id, image.Bitmap(), preview.get(), markup, applied); !result)
        return result;
    const SIZE size = image.Size();
    ShowStored(id, applied, preview.get(), markup.shapes.empty() ? 0 : markup.redactions, &size);
    return db::Result::Ok();
}

LRESULT CFavoriteList::OnCustomDraw(NMLVCUSTOMDRAW* draw)
{
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return store.entries.empty() ? CDRF_NOTIFYPOSTPAINT : CDRF_NOTIFYITEMDRAW;
    case CDDS_POSTPAINT:
        if (store.entries.empty()) DrawEmptyText(draw->nmcd.hdc);
        return CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT:
        DrawItem(draw->nmcd.hdc, static_cast<int>(draw->nmcd.dwItemSpec));
        return CDRF_SKIPDEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

void CFavoriteList::ReadAhead(int item)
{
    if (!store.entries[static_cast<size_t>(item)].unread || readRetryPending) return;
    // The list view draws its items in either direction: those on both sides of this one come along.
    // On a failure the entries are shown blank; the reason is in the database's log.
    const int first = item > kReadAhead / 2 ? item - kReadAhead / 2 : 0;
    bool read = true;
    store.ReadEnds(table, static_cast<size_t>(first), kReadAhead, read);
    // Another program holds the file. One try per timer run, whatever this paint draws next.
    if (!read) RetryLater();
}

bool CFavoriteList::ReadForCommand(int item)
{
    if (!Valid(item) || !store.entries[static_cast<size_t>(item)].listedOnly) return Valid(item);
    FavoriteStore::EntryRead read = FavoriteStore::EntryRead::Held;
    if (const db::Result result = store.ReadEntry(table, static_cast<size_t>(item), read); !result) {
        ShowFavoriteNotReadNotice(Owner(), result.text);
        return false;
    }
    switch (read) {
    case FavoriteStore::EntryRead::Read:
        RedrawItem(item);
        return true;
    case FavoriteStore::EntryRead::Held:
        ShowFavoriteHeldNotice(Owner());
        return false;
    case FavoriteStore::EntryRead::Gone:
        RemoveItem(item);
        ShowFavoriteGoneNotice(Owner());
        return false;
    }
    return false;
}

void CFavoriteList::OnReadRetry()
{
    ::KillTimer(hwnd, kReadRetryTimer);
    readRetryPending = false;
    if (listingPending) {
        ReloadStore(); // the store is empty still: nothing could be listed
        return;
    }
    // The entries still unread on screen are read as they are drawn again.
    Invalidate(true);
}

int CFavoriteList::ShownPreviewSize() const
{
    const int shown = kit::ScaleForDpi(PreviewSize, dpi);
    return shown > PreviewSize ? shown : PreviewSize;
}

void CFavoriteList::AttachPreviews()
{
    // The list view takes its items' geometry from the image list it holds: at a scale, one of the size
    // the previews are shown at, which holds no pictures (the list draws every item itself).
    const int shown = ShownPreviewSize();
    if (shown == PreviewSize) {
        SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(store.previews.get()));
        return;
    }
    int geometrySize = 0;
    if (geometryList) ::ImageList_GetIconSize(geometryList.get(), &geometrySize, &geometrySize);
    if (geometrySize != shown) geometryList.reset(::ImageList_Create(shown, shown, ILC_COLOR32, 0, 1));
    SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(geometryList.get()));
    // A new image list gives the list view its own spacing again.
    if (scaledSpacing.cx != 0) SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(scaledSpacing.cx, scaledSpacing.cy));
}

void CFavoriteList::SpaceItemsForDpi(UINT newDpi)
{
    if (systemSpacing.cx == 0) {
        const DWORD spacing = static_cast<DWORD>(SendMessage(LVM_GETITEMSPACING, FALSE));
        systemSpacing = SIZE{LOWORD(spacing), HIWORD(spacing)};
    }
    if (newDpi == dpi) return;
    dpi = newDpi;
    // The list view's own spacing already follows the DPI in its gaps and text lines, made for the
    // stored previews' 150 pixels; the previews are shown scaled with the rest, so the item grows by
    // as much as they do.
    const int grown = ShownPreviewSize() - PreviewSize;
    scaledSpacing = SIZE{systemSpacing.cx + grown, systemSpacing.cy + grown};
    AttachPreviews();
    SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(scaledSpacing.cx, scaledSpacing.cy));
}

void CFavoriteList::DrawItem(HDC dc, int item)
{
    // An item without an entry is never drawn.
    if (item < 0 || item >= static_cast<int>(store.entries.size())) return;
    ReadAhead(item);
    const FavoriteEntry& entry = store.entries[static_cast<size_t>(item)];

    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&bounds));
    int cx = PreviewSize, cy = PreviewSize;
    ::ImageList_GetIconSize(store.previews.get(), &cx, &cy);
    // At a scale the stored preview is shown enlarged smoothly, as everything around it is.
    const int shown = ShownPreviewSize();
    const int x = bounds.left + (bounds.right - bounds.left - shown) / 2;
    const int y = bounds.top;
    const RECT image{x, y, x + shown, y + shown};

    if (item == focusIndex && ::GetFocus() == hwnd) {
        // Drawn before the preview, which covers the part of its top edge in front of the picture.
        RECT focus = bounds;
        ::InflateRect(&focus, -1, 0);
        focus.bottom -= 1;
        ::DrawFocusRect(dc, &focus);
    }

    {
        kit::MemoryCanvas canvas;
        canvas.CreateLike(dc, cx, cy);
        if (entry.unread || !store.DrawPreview(static_cast<size_t>(item), canvas.get(), 0, 0)) {
            // Not read yet, the file being busy: an empty square until it is.
            kit::UniqueBrush background(::CreateSolidBrush(kPreviewBackground));
            const RECT square{0, 0, cx, cy};
            ::FillRect(canvas.get(), &square, background.get());
        }
        kit::MemoryCanvas scaled;
        HDC picture = canvas.get();
        if (shown != cx) {
            kit::MemoryCanvas source;
            source.CreateTopDown32(dc, cx, cy);
            scaled.CreateTopDown32(dc, shown, shown);
            if (source && scaled) {
                ::BitBlt(source.get(), 0, 0, cx, cy, canvas.get(), 0, 0, SRCCOPY);
                ::GdiFlush();
                const viewer::PixelView target{scaled.pixels(), shown, shown, shown};
                viewer::StretchSmooth(target, RECT{0, 0, shown, shown}, source.pixels(), cx, POINT{0, 0}, SIZE{cx, cy});
                picture = scaled.get();
            }
        }
        const int pictureSize = picture == canvas.get() ? cx : shown;
        if (item == hoverIndex) {
            kit::UniqueBrush tint(::CreateSolidBrush(kHoverTint));
            ::FillRect(dc, &image, tint.get());
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, kHoverAlpha, 0};
            // Gdi32's own: AlphaBlend is msimg32's forward to it, one more DLL to load at start-up.
            ::GdiAlphaBlend(dc, x, y, shown, shown, picture, 0, 0, pictureSize, pictureSize, blend);
        } else if (pictureSize == shown) {
            ::BitBlt(dc, x, y, shown, shown, picture, 0, 0, SRCCOPY);
        } else {
            ::StretchBlt(dc, x, y, shown, shown, picture, 0, 0, pictureSize, pictureSize, SRCCOPY);
        }
    }

    if (entry.redactions > 0 && !entry.unread) DrawRedactionMark(dc, image);

    if (item == currentIndex) {
        kit::UniquePen pen(::CreatePen(PS_INSIDEFRAME, kit::ScaleForDpi(kCurrentFrameWidth, dpi), kCurrentFrame));
        kit::SelectObjectGuard selectPen(dc, pen.get());
        kit::SelectObjectGuard selectBrush(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, image.left, image.top, image.right, image.bottom);
    }

    RECT label{};
    label.left = LVIR_LABEL;
    SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&label));
    const int labelHeight = label.bottom - label.top;
    // Names are drawn as stored: an "&" in one is a character, not the mark of a mnemonic.
    const UINT flags = DT_WORD_ELLIPSIS | DT_VCENTER | DT_CENTER | DT_NOPREFIX;
    // The texts are as wide as the preview is shown.
    const int textWidth = shown;
    const int textLeft = bounds.left + (bounds.right - bounds.left - textWidth) / 2;
    RECT nameRect{textLeft, label.top, textLeft + textWidth, label.top + labelHeight};
    ::DrawTextW(dc, entry.name.c_str(), -1, &nameRect, flags);
    if (entry.unread) return; // the size is not known yet
    wchar_t size[64] = L"";
    std::swprintf(size, 64, L"Image Size : %d * %d", static_cast<int>(entry.imageSize.cx),
        static_cast<int>(entry.imageSize.cy));
    // At least as wide as the preview: the label rectangle is only as wide as the item's own text, which
    // would cut "Image Size : 1920 * 1080" short.
    const int textGap = kit::ScaleForDpi(2, dpi);
    RECT sizeRect{label.left < textLeft ? label.left : textLeft, label.bottom + textGap,
        label.right > textLeft + textWidth ? label.right : textLeft + textWidth, label.bottom + textGap + labelHeight};
    ::DrawTextW(dc, size, -1, &sizeRect, flags);
}

void CFavoriteList::DrawRedactionMark(HDC dc, const RECT& image) const
{
    // A badge in the preview's top right corner, inside the current favorite's frame: a white edge
    // that shows on any picture, around the mark's colour and a black bar across it, as a redaction
    // looks. Whole pixels at every scale.
    const int side = kit::ScaleForDpi(kRedactionMarkSide, dpi);
    const int inset = kit::ScaleForDpi(kCurrentFrameWidth + 3, dpi);
    const int edge = kit::ScaleForDpi(1, dpi) > 1 ? kit::ScaleForDpi(1, dpi) : 1;
    const RECT badge{image.right - inset - side, image.top + inset, image.right - inset, image.top + inset + side};
    kit::UniqueBrush white(::CreateSolidBrush(RGB(255, 255, 255)));
    ::FillRect(dc, &badge, white.get());
    const RECT inner{badge.left + edge, badge.top + edge, badge.right - edge, badge.bottom - edge};
    kit::UniqueBrush fill(::CreateSolidBrush(kRedactionMarkFill));
    ::FillRect(dc, &inner, fill.get());
    const int barHeight = (inner.bottom - inner.top) / 3;
    const int barInset = (inner.right - inner.left) / 6;
    const int barTop = inner.top + (inner.bottom - inner.top - barHeight) / 2;
    const RECT bar{inner.left + barInset, barTop, inner.right - barInset, barTop + barHeight};
    ::FillRect(dc, &bar, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}
