#include "favorites/FavoriteList.h"

#include "app/KVFrameWnd.h"
#include "favorites/FavoriteCodec.h"
#include "favorites/FavoriteDB.h"

#include <windowsx.h>

#include <cwchar>

bool CFavoriteList::ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_NCCALCSIZE:
        // Never scroll bars, never a border: the list view does not get to compute its frame.
        ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(Style() & ~(WS_HSCROLL | WS_VSCROLL)));
        result = 0;
        return true;
    case WM_MOUSEWHEEL:
        // The wheel zooms the viewer; the list never scrolls by wheel.
        ::SendMessageW(frame->ViewerWnd().Handle(), WM_MOUSEWHEEL, wp, lp);
        result = 0;
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(lp);
        result = 0;
        return true;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        result = 0;
        return true;
    case WM_KEYDOWN:
        OnKeyDown(wp);
        result = 0;
        return true;
    case WM_CHAR:
        // Keys never move the selection, so the list view's type-ahead search is kept out as well.
        result = 0;
        return true;
    case WM_TIMER:
        // The list view's own timers go on to it.
        if (wp != kReadRetryTimer) break;
        OnReadRetry();
        result = 0;
        return true;
    case kit::kReflectedNotify:
        if (reinterpret_cast<const NMHDR*>(lp)->code == NM_CLICK) {
            OpenFavorite();
            result = 0;
            return true;
        }
        break;
    }
    if (msg >= kit::kReflectBase && msg < kit::kReflectBase + WM_USER) {
        result = kit::DefaultReflectionHandler(window, msg, wp, lp);
        return true;
    }
    return false;
}

void CFavoriteList::OnMouseMove(LPARAM lp)
{
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
    ::TrackMouseEvent(&track);
    hoverIndex = -1;
    LVHITTESTINFO hit{};
    hit.pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    hoverIndex = static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (hoverIndex < 0) hoverIndex = -1;
    Invalidate(true);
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

void CFavoriteList::OnKeyDown(WPARAM key)
{
    if (key == VK_LEFT) SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
    if (key == VK_RIGHT) SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
}

void CFavoriteList::RedrawItem(int item)
{
    if (item >= 0) SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(item), static_cast<LPARAM>(item));
}

void CFavoriteList::FillFromDatabase()
{
    try {
        // The rows' ends (sizes and preview) lie behind megabytes of image each: only those of the
        // favorites on screen are read now, the others when they are scrolled into view.
        g_favoriteDB.ListFavorites(store);
    } catch (const CFavoriteDB::CSQLite3Exception& e) {
        // The panel stays with what was read before the failure, usually nothing.
        g_favoriteDB.lastError += e.message;
    }
    if (store.entries.empty()) return;
    SyncItems();
    SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(store.previews.get()));
    SendMessage(LVM_REDRAWITEMS, 0, static_cast<LPARAM>(store.entries.size() - 1));
}

void CFavoriteList::SyncItems()
{
    const int wanted = static_cast<int>(store.entries.size());
    // Every insertion into an auto-arranged list view arranges and invalidates all its items, which is
    // quadratic in the number of favorites (minutes for a thousand). With auto-arrange off and drawing
    // held back the items end up exactly the same once they are arranged at the end, and the list is
    // invalidated once.
    const DWORD style = Style();
    if (style & LVS_AUTOARRANGE) ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style & ~LVS_AUTOARRANGE));
    SendMessage(WM_SETREDRAW, FALSE);
    for (int count = ItemCount(); count > wanted; --count) SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(count - 1));
    for (int count = ItemCount(); count < wanted; ++count) {
        // Appended rather than put in front: the items are all alike until the loop below labels them.
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = count;
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The texts give the label rectangles their width; item i carries entry i's time.
    for (int i = 0; i < wanted; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.iImage = i;
        item.pszText = const_cast<wchar_t*>(store.entries[static_cast<size_t>(i)].time.c_str());
        SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    if (style & LVS_AUTOARRANGE) {
        ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
        SendMessage(LVM_ARRANGE, LVA_DEFAULT);
    }
    SendMessage(WM_SETREDRAW, TRUE);
    Invalidate(true);
}

void CFavoriteList::OpenFavorite()
{
    const int previous = currentIndex;
    const int selected = static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (selected >= 0) currentIndex = selected;
    RedrawItem(previous);
    RedrawItem(currentIndex);
    if (currentIndex < 0) return;
    if (currentIndex >= static_cast<int>(store.entries.size())) {
        currentIndex = previous;
        return;
    }

    // The image is decoded into the bitmap of the one an earlier opening replaced, when it has the size.
    kit::UniqueBitmap holder(std::move(spareImage));
    CFavoriteDB::ImageLoad load = CFavoriteDB::ImageLoad::Damaged;
    try {
        load = g_favoriteDB.LoadFavoriteImage(store.entries[static_cast<size_t>(currentIndex)].id, holder);
    } catch (const CFavoriteDB::CSQLite3Exception& e) {
        g_favoriteDB.lastError += e.message;
    }
    if (load != CFavoriteDB::ImageLoad::Loaded) spareImage = std::move(holder);
    if (load == CFavoriteDB::ImageLoad::Damaged) {
        // Nothing usable was read: the current image, and so the current favorite, stay as they were.
        const int refused = currentIndex;
        currentIndex = previous;
        RedrawItem(refused);
        RedrawItem(currentIndex);
        return;
    }
    if (load == CFavoriteDB::ImageLoad::Empty) {
        frame->SetCurrentImage(nullptr, true);
        return;
    }
    spareImage = frame->AdoptCurrentImage(std::move(holder), true);
}

void CFavoriteList::ClearCurrentFavorite()
{
    const int previous = currentIndex;
    currentIndex = -1;
    RedrawItem(previous);
}

void CFavoriteList::ReloadStore()
{
    store.Clear();
    SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
    try {
        g_favoriteDB.LoadFavorites(store);
    } catch (const CFavoriteDB::CSQLite3Exception& e) {
        g_favoriteDB.lastError += e.message;
    }
    // Attached before the items are made, so that every item, the first one into an empty list
    // included, gets the previews' size and spacing.
    SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(store.previews.get()));
    SyncItems();
    Invalidate(true);
}

bool CFavoriteList::AddFavorite(HBITMAP image, const std::wstring& name)
{
    kit::UniqueBitmap preview(MakePreview(image));
    // The list is only touched once the favorite is stored, so a failure leaves no item without an
    // entry behind.
    const int64_t id = g_favoriteDB.SaveFavorite(image, preview.get(), name);
    if (id < 0) return false;
    // Only the new row is read and put in its place: the others are in the store already, in order.
    int index = -1;
    try {
        index = g_favoriteDB.LoadFavorite(id, store);
    } catch (const CFavoriteDB::CSQLite3Exception& e) {
        g_favoriteDB.lastError += e.message;
    }
    if (index < 0) {
        ReloadStore();
        return true;
    }
    // The current and the hovered favorite keep their frame and tint where their items moved to.
    if (currentIndex >= index) ++currentIndex;
    if (hoverIndex >= index) ++hoverIndex;
    // Attached before the items are made, so that the first one into an empty list gets the previews'
    // size and spacing too.
    SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(store.previews.get()));
    SyncItems();
    return true;
}

LRESULT CFavoriteList::OnCustomDraw(NMLVCUSTOMDRAW* draw)
{
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return store.entries.empty() ? CDRF_DODEFAULT : CDRF_NOTIFYITEMDRAW;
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
    bool read = true;
    try {
        // The list view draws its items in either direction: those on both sides of this one come along.
        const int first = item > kReadAhead / 2 ? item - kReadAhead / 2 : 0;
        read = g_favoriteDB.ReadFavoriteEnds(store, static_cast<size_t>(first), kReadAhead);
    } catch (const CFavoriteDB::CSQLite3Exception& e) {
        // The entries are shown blank; the reason is kept.
        g_favoriteDB.lastError += e.message;
    }
    if (!read) {
        // Another program holds the file. One try per timer run, whatever this paint draws next.
        readRetryPending = ::SetTimer(hwnd, kReadRetryTimer, kReadRetryMs, nullptr) != 0;
    }
}

void CFavoriteList::OnReadRetry()
{
    ::KillTimer(hwnd, kReadRetryTimer);
    readRetryPending = false;
    // The entries still unread on screen are read as they are drawn again.
    Invalidate(true);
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
    const int x = bounds.left + (bounds.right - bounds.left - cx) / 2;
    const int y = bounds.top;
    const RECT image{x, y, x + cx, y + cy};

    {
        kit::MemoryCanvas canvas;
        canvas.CreateLike(dc, cx, cy);
        if (entry.unread) {
            // Not read yet, the file being busy: an empty square until it is.
            kit::UniqueBrush background(::CreateSolidBrush(kPreviewBackground));
            const RECT square{0, 0, cx, cy};
            ::FillRect(canvas.get(), &square, background.get());
        } else {
            ::ImageList_Draw(store.previews.get(), item, canvas.get(), 0, 0, ILD_IMAGE);
        }
        if (item == hoverIndex) {
            kit::UniqueBrush tint(::CreateSolidBrush(kHoverTint));
            ::FillRect(dc, &image, tint.get());
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, kHoverAlpha, 0};
            ::AlphaBlend(dc, x, y, cx, cy, canvas.get(), 0, 0, cx, cy, blend);
        } else {
            ::BitBlt(dc, x, y, cx, cy, canvas.get(), 0, 0, SRCCOPY);
        }
    }

    if (item == currentIndex) {
        kit::UniquePen pen(::CreatePen(PS_INSIDEFRAME, kCurrentFrameWidth, kCurrentFrame));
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
    RECT nameRect{x, label.top, x + cx, label.top + labelHeight};
    ::DrawTextW(dc, entry.name.c_str(), -1, &nameRect, flags);
    if (entry.unread) return; // the size is not known yet
    wchar_t size[64] = L"";
    std::swprintf(size, 64, L"Image Size : %d * %d", static_cast<int>(entry.imageSize.cx),
        static_cast<int>(entry.imageSize.cy));
    // At least as wide as the preview: the label rectangle is only as wide as the item's own text, which
    // would cut "Image Size : 1920 * 1080" short.
    RECT sizeRect{label.left < x ? label.left : x, label.bottom + 2, label.right > x + cx ? label.right : x + cx,
        label.bottom + 2 + labelHeight};
    ::DrawTextW(dc, size, -1, &sizeRect, flags);
}
