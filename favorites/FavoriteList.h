// The list of favorites: a list view in icon mode whose items the list draws entirely itself. Item i,
// entry i of the store and preview i belong together; the list view's own items only give the control
// its item count and geometry.
#pragma once

#include "favorites/FavoriteStore.h"
#include "kit/WindowImpl.h"

#include <commctrl.h>

#include <string>

class CKVFrameWnd;

class CFavoriteList : public kit::WindowImpl<CFavoriteList> {
public:
    KIT_WINDOW_CLASS(CFavoriteList)

    // WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN, LVS_ICON, LVS_SINGLESEL, LVS_AUTOARRANGE,
    // LVS_OWNERDRAWFIXED, LVS_ALIGNLEFT.
    static constexpr DWORD kStyle = 0x56000D04;
    static constexpr COLORREF kHoverTint = RGB(0, 15, 150);
    static constexpr BYTE kHoverAlpha = 210;
    static constexpr COLORREF kCurrentFrame = RGB(180, 122, 204);
    static constexpr int kCurrentFrameWidth = 4;
    // Unread entries read together, around the first of them that is drawn: one transaction for
    // about a screenful.
    static constexpr int kReadAhead = 32;
    // While another process holds the file, unread entries are drawn blank and read again this often:
    // a paint never waits for the file.
    static constexpr UINT_PTR kReadRetryTimer = 0x4B52;
    static constexpr UINT kReadRetryMs = 250;

    explicit CFavoriteList(CKVFrameWnd* frame) : frame(frame) {}

    static kit::WindowClassInfo GetWndClassInfo()
    {
        kit::WindowClassInfo info{kClassName};
        info.superclass = WC_LISTVIEWW;
        return info;
    }

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // Lists every favorite in the store and makes one item per favorite; sizes and previews are read
    // as the items are first drawn.
    void FillFromDatabase();
    // Makes the selected favorite current and shows its full image.
    void OpenFavorite();
    void ClearCurrentFavorite();
    // Makes the preview, stores the favorite and puts it in its place in the list (the whole list is
    // read again only when the new row cannot be). False when it could not be stored; the list is
    // then as it was.
    bool AddFavorite(HBITMAP image, const std::wstring& name);

    // The custom drawing; the panel hands the list view's NM_CUSTOMDRAW here.
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);

    int HoverIndex() const { return hoverIndex; }
    int CurrentIndex() const { return currentIndex; }
    const FavoriteStore& Store() const { return store; }
    int ItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

private:
    void OnMouseMove(LPARAM lp);
    void OnMouseLeave();
    void OnKeyDown(WPARAM key);
    void DrawItem(HDC dc, int item);
    // Reads the sizes and previews of the item and of unread ones around it, when it is unread. When
    // the file is busy they stay unread and the list is drawn again once the retry timer has run.
    void ReadAhead(int item);
    void OnReadRetry();
    void RedrawItem(int item);
    // Reads the store afresh and makes the list view's items match its entries, one for one.
    void ReloadStore();
    void SyncItems();

    CKVFrameWnd* frame; // not owned
    int hoverIndex = -1;
    int currentIndex = -1;
    FavoriteStore store;
    bool readRetryPending = false; // the retry timer runs: no reads until it has
    // A bitmap no longer shown, kept for the next opening to decode into: filling one that was in use
    // is several times faster than filling a new one's fresh pages. Usually the image the latest opening
    // replaced.
    kit::UniqueBitmap spareImage;
};
