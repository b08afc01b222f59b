// The list of favorites: a list view in icon mode whose items the list draws entirely itself. Item i
// and entry i of the store belong together, and the entry knows the square of its preview; the list
// view holds no items of its own, only their number, which gives the control its geometry.
#pragma once

#include "commands/CommandTable.h"
#include "document/Document.h"
#include "favorites/FavoriteStore.h"
#include "favorites/FavoriteTable.h"
#include "kit/WindowImpl.h"

#include <commctrl.h>

#include <functional>
#include <string>

// The second line of a favorite's tooltip while its stored shapes hold redactions not yet burnt
// into its image.
constexpr const wchar_t* kRedactionsNotAppliedTip = L"Redactions not yet applied to the stored original";

// The text of a favorite's tooltip: its name with the line above where it has redactions not yet
// applied, the name alone where the label cuts it short, none otherwise.
std::wstring FavoriteTipText(const std::wstring& name, bool nameCut, int redactions);

// What the list reports up, to whoever shows the current document.
struct FavoriteListEvents {
    // "Open this favorite": makes `image` (null for a favorite without one) the current document, as
    // favorite `id`, taking the bitmap over where it can, and hands back a bitmap no longer in use (null
    // when there is none).
    std::function<kit::UniqueBitmap(kit::UniqueBitmap image, FavoriteId id)> open;
    // Favorite `id` was deleted.
    std::function<void(FavoriteId id)> deleted;
    // The favorites were listed at last: the file another program held when they were to be listed
    // is free.
    std::function<void()> listedOnceFree;
    // What Copy and Save as hand on of favorite `id`, whose stored image is `image`: the image
    // flattened with the favorite's stored shapes (the image itself where it has none); null where
    // nothing may be handed on (the user is told why).
    std::function<kit::UniqueBitmap(kit::UniqueBitmap image, FavoriteId id)> output;
    // "Apply redactions to the stored original" chosen for favorite `id`.
    std::function<void(FavoriteId id)> applyRedactions;
};

class CFavoriteList : public kit::WindowImpl<CFavoriteList> {
public:
    KIT_WINDOW_CLASS(CFavoriteList)

    // The list view holds no items of its own (LVS_OWNERDATA): only their number. What an item shows
    // is read by the list as the item comes into view.
    static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | LVS_ICON | LVS_SINGLESEL |
        LVS_AUTOARRANGE | LVS_OWNERDRAWFIXED | LVS_ALIGNLEFT | LVS_OWNERDATA;
    static_assert(kStyle == 0x56001D04, "the list's styles");
    static constexpr COLORREF kHoverTint = RGB(0, 15, 150);
    static constexpr BYTE kHoverAlpha = 210;
    static constexpr COLORREF kCurrentFrame = RGB(180, 122, 204);
    static constexpr int kCurrentFrameWidth = 4;
    static constexpr COLORREF kEmptyTextColor = RGB(96, 104, 116);
    // The mark on the preview of a favorite with redactions not yet applied (DrawRedactionMark): a
    // square of this side at 96 DPI, of this colour inside its white edge.
    static constexpr int kRedactionMarkSide = 20;
    static constexpr COLORREF kRedactionMarkFill = RGB(232, 110, 20);
    // Unread entries read together, around the first of them that is drawn: one transaction for
    // about a screenful.
    static constexpr int kReadAhead = 32;
    // While another process holds the file, unread entries are drawn blank and read again this often:
    // a paint never waits for the file.
    static constexpr UINT_PTR kReadRetryTimer = 0x4B52;
    static constexpr UINT kReadRetryMs = 250;

    // Hands a favorite's full image and the time it was stored to whoever saves it as a file.
    using SaveAsHandler = std::function<void(HBITMAP image, const SYSTEMTIME& storedTime)>;

    // The favorites are those of `table`, which outlives the list.
    CFavoriteList(FavoriteListEvents events, FavoriteTable& table) : events(std::move(events)), table(table) {}

    static kit::WindowClassInfo GetWndClassInfo()
    {
        kit::WindowClassInfo info{kClassName};
        info.superclass = WC_LISTVIEWW;
        return info;
    }

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // Lists the ids of every favorite in the store and gives the list view their number; names,
    // sizes and previews are read as the items are first drawn.
    void FillFromDatabase();
    // Makes the selected favorite current and shows its full image.
    void OpenFavorite();
    // The same for favorite `index`, which also becomes the selected and focused one.
    void OpenFavoriteAt(int index);
    // Copies the favorite's full image to the clipboard.
    void CopyFavorite(int index);
    // Reads the favorite's full image and hands it to the save-as handler.
    void SaveFavoriteAs(int index);
    // Asks for a new name, the current one filled in, and stores it; an empty or cancelled name
    // changes nothing.
    void RenameFavorite(int index);
    // Asks once, then removes the favorite (RemoveFavorite).
    void DeleteFavorite(int index);
    // Removes the favorite's row from the file and its item from the list in its place. On a database
    // failure the user is told why and nothing changes; false then.
    bool RemoveFavorite(int index);
    // Runs the context menu of favorite `index` at `screen` and carries out the command chosen.
    void ShowContextMenu(int index, POINT screen);
    // Carries out a favorite's menu command on favorite `index`.
    void RunFavoriteCommand(commands::CommandId command, int index);
    // Moves the keyboard focus to favorite `index` (kept within the list) and scrolls it into view.
    void FocusFavorite(int index);
    // Scrolls the row one view of whole favorites to the left (-1) or right (+1).
    void Page(int direction);
    // Scrolls the row by one favorite per wheel notch; a turn away from the user goes to the left.
    void ScrollByWheel(int delta);
    // The width of one favorite in the row, in pixels.
    int ItemSpacing() const { return LOWORD(SendMessage(LVM_GETITEMSPACING, FALSE, 0)); }
    // The favorite at the left edge of the view.
    int FirstInView() const;
    void SetSaveAsHandler(SaveAsHandler handler) { saveAs = std::move(handler); }
    // Called whenever the row scrolls or its number of favorites changes.
    void SetViewChangedHandler(std::function<void()> handler) { viewChanged = std::move(handler); }
    // Whether paging to the left (-1) or right (+1) would move the row.
    bool CanPage(int direction) const;
    // Drawn in the empty list: how to add a favorite.
    void SetEmptyText(std::wstring text);
    bool CanSaveAs() const { return static_cast<bool>(saveAs); }
    void ClearCurrentFavorite();
    // Makes the preview, stores the document's pixels as a favorite and puts it in its place in the
    // list (the whole list is read again only when the new row cannot be); `id` is the new favorite's.
    // The failure when it could not be stored; the list is then as it was.
    db::Result AddFavorite(const Document& document, const std::wstring& name, FavoriteId& id);
    // The same for an edited document: `original`'s pixels are stored as the image, with `markup` (its
    // shapes) in the same transaction, and the preview is made of `shown`, the flattened output.
    db::Result AddFavorite(const Document& original, const Document& shown, const StoredMarkup& markup,
        const std::wstring& name, FavoriteId& id);
    // Stores favorite `id`'s changed shapes with a preview made of `shown`, and shows the new preview
    // and its redactions' mark in the list. `saved` false when its row is gone (the item goes too).
    db::Result SaveFavoriteMarkup(FavoriteId id, const Document& shown, const StoredMarkup& markup, bool& saved);
    // Stores `image` as favorite `id`'s image for good, its preview made of `shown` and `markup` its
    // shapes, overwriting the old image's pages in the file (the redactions applied), and shows the
    // new preview and mark. `applied` false when its row is gone (the item goes too).
    db::Result ReplaceFavoriteImage(FavoriteId id, const Document& image, const Document& shown,
        const StoredMarkup& markup, bool& applied);

    // Spaces the items for the DPI the panel is shown at: the stored 150 x 150 previews are shown
    // enlarged smoothly by the DPI's scale, and the texts under them and the gaps between them grow too.
    void SpaceItemsForDpi(UINT dpi);
    // The side of a preview as the list shows it at its DPI.
    int ShownPreviewSize() const;

    // The custom drawing; the panel hands the list view's NM_CUSTOMDRAW here.
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);

    int HoverIndex() const { return hoverIndex; }
    int CurrentIndex() const { return currentIndex; }
    int FocusIndex() const { return focusIndex; }
    // Nothing could be listed yet: another program held the file.
    bool ListingPending() const { return listingPending; }
    const FavoriteStore& Store() const { return store; }
    int ItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

private:
    void OnMouseMove(LPARAM lp);
    void OnMouseLeave();
    // The whole name of favorite `item` in a tooltip over it, where its label cuts the name short or
    // it has redactions not yet applied (FavoriteTipText); none for -1 or a name that fits otherwise.
    void ShowNameTip(int item);
    // True when the key was one of the list's own.
    bool OnKeyDown(WPARAM key);
    void OnContextMenu(LPARAM lp);
    void OnRightButton(UINT msg, LPARAM lp);
    int ItemAt(POINT client) const;
    // Takes item `index` and its entry out of the list; the items behind it move up in their places.
    void RemoveItem(int index);
    void ScrollToFirst(int first);
    int IndexOf(FavoriteId id) const;
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(store.entries.size()); }
    HWND Owner() const { return ::GetAncestor(hwnd, GA_ROOT); }
    void DrawItem(HDC dc, int item);
    // Reads the sizes and previews of the item and of unread ones around it, when it is unread. When
    // the file is busy they stay unread and the list is drawn again once the retry timer has run.
    void ReadAhead(int item);
    void OnReadRetry();
    // Reads the item's name, time and the rest now when only its id is known (an item the keys or
    // the menu reach before it was drawn), for a command on it. False, with the user told why, when
    // it cannot be read now (another program holds the file) or its row is gone (the item goes too).
    bool ReadForCommand(int item);
    // Lists the ids into the empty store; while another program holds the file, again by the retry
    // timer until it is free. False while it is held.
    bool ListIds();
    // Starts the retry timer unless it runs.
    void RetryLater();
    // The list view asks for an item's text (its time), which gives the label its size.
    void OnGetDispInfo(NMLVDISPINFOW* info);
    void RedrawItem(int item);
    // Reads the store afresh and makes the list view's items match its entries, one for one; while
    // another program holds the file the store stays empty until the retry timer finds it free.
    void ReloadStore();
    void SyncItems();
    // Puts favorite `id`, just stored, in its place in the list.
    void PutAddedInPlace(FavoriteId id);
    // Shows what was just stored of favorite `id` (its preview, count of redactions not yet applied and,
    // when given, the image's size), or takes its item out where `stored` is false: its row was gone.
    void ShowStored(FavoriteId id, bool stored, HBITMAP preview, int redactions, const SIZE* imageSize);
    // The mark of a favorite with redactions not yet applied, in the corner of its preview at `image`.
    void DrawRedactionMark(HDC dc, const RECT& image) const;

    FavoriteListEvents events;
    FavoriteTable& table; // not owned
    int hoverIndex = -1;
    HWND nameTip = nullptr; // owned: made for the first name cut short, destroyed with the list's window
    int currentIndex = -1;
    int focusIndex = -1; // the favorite the keys work on; drawn with a focus rectangle while the list has the focus
    int wheelPending = 0; // the part of a wheel notch not yet scrolled
    SaveAsHandler saveAs;
    std::function<void()> viewChanged;
    std::wstring emptyText;
    void DrawEmptyText(HDC dc);
    FavoriteStore store;
    UINT dpi = 96;
    SIZE systemSpacing{}; // the list view's own item spacing, which the spacing at other DPIs starts from
    SIZE scaledSpacing{}; // the spacing at the DPI shown, once it is not 96
    kit::UniqueImageList geometryList; // the list view's image list at a scale: the shown previews' size, no pictures
    void AttachPreviews();
    bool readRetryPending = false; // the retry timer runs: no reads until it has
    bool listingPending = false; // the file was held when the favorites were to be listed: none are yet
    // A bitmap no longer shown, kept for the next opening to decode into: filling one that was in use
    // is several times faster than filling a new one's fresh pages. Usually the image the latest opening
    // replaced.
    kit::UniqueBitmap spareImage;
};
