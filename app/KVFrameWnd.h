// The main frame: the application's only top-level window, owner of the current document and of every
// other window.
#pragma once

#include "app/KVToolWnd.h"
#include "capture/TemparyScreenWnd.h"
#include "controls/CaptionButtons.h"
#include "favorites/FavoriteWnd.h"
#include "kit/FrameWindowImpl.h"
#include "kit/MessageLoop.h"
#include "document/Document.h"
#include "editor/EditStrip.h"
#include "editor/EditorView.h"
#include "editor/GdiTextMasks.h"
#include "viewer/ImageViewerWnd.h"

#include <memory>
#include <string>
#include <vector>

class CKVFrameWnd : public kit::FrameWindowImpl<CKVFrameWnd>, public kit::MessageFilter, public CommandTarget {
public:
    KIT_WINDOW_CLASS(CKVFrameWnd)

    // No caption or sizing border of the system's: the frame draws its own title band and outline.
    static constexpr DWORD kStyle =
        WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    static constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    static_assert(kStyle == 0x160B0000 && kExStyle == 0x00040100, "the frame's styles");

    CKVFrameWnd();
    ~CKVFrameWnd() override;

    // Creates the window with the frame's own styles at the system's default place.
    HWND CreateFrame();

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The commands of the tool buttons, the shortcuts and the hotkeys: the operations below.
    void RunCommand(commands::CommandId id, commands::CommandSource source) override;
    // What the commands depend on, now.
    commands::CommandState CommandState() const;

    // Operations reached from the buttons, the hotkeys, the overlay and the favorites.
    void CaptureFullScreen();
    void CaptureWindow();
    void CaptureRegion();
    void ZoomIn();
    void ZoomOut();
    void CopyToClipboard();
    void SendToMSPaint();
    void AddToFavorites();
    void ShowEnvironmentDialog();
    // Asks for a file and saves the current document there.
    void SaveImage();
    // Edit mode on or off: the viewer becomes the canvas with the editing tools' strip over it, or
    // pans again; the shapes stay either way.
    void ToggleEdit();
    bool IsEditing() const { return editMode; }
    void Undo();
    void Redo();
    editor::EditSession& EditSession() { return editSession; }
    editor::EditorView& EditorView() { return editorView; }
    editor::CEditStrip& EditStrip() { return editStrip; }
    // What Copy, Save, MS Paint and Add to favorites hand on: the current document flattened with its
    // shapes, or the document itself where it has none. Null without a document.
    const Document* OutputDocument();
    // Makes `next` the current document (null for none) and shows it; the one it replaces goes. The one
    // place the current document changes: every capture and every favorite opened comes here.
    void ReplaceDocument(std::unique_ptr<Document> next);
    // The current document's pixels, for the next document to be written into: the document stays
    // current without them until it is replaced. Null without a document.
    kit::UniqueBitmap TakeDocumentPixels();
    // A favorite's image (null for a favorite without one) becomes the current document, with the
    // favorite's id: the image itself where it is a document's kind of pixels, a copy of it otherwise.
    // Hands back a bitmap no longer in use (null when there is none), for the next opening to decode into.
    kit::UniqueBitmap OpenFavoriteImage(kit::UniqueBitmap image, FavoriteId id);
    Document* CurrentDocument() const { return document.get(); }
    // Favorite `id` was deleted: a document stored as it may be added again.
    void FavoriteDeleted(FavoriteId id);
    // Runs the command of a hotkey; an id that stands for none does nothing.
    void DispatchHotkey(int hotkeyId);
    // Runs the shortcut of a key message meant for the frame or one of its children; true if the key
    // is one of the frame's shortcuts (consumed, whether or not its command could run).
    bool HandleShortcut(const MSG& msg);

    void LoadHotkeys();
    // Writes the hotkey list when it differs from what the file holds: after the settings dialog's
    // OK, at the end of the session and when the frame is destroyed. False when the write failed (the
    // reason is in the database's lastError).
    bool SaveHotkeys();
    // The file another program held at start-up is free: the hotkey settings that could not be read
    // then are read and registered now, unless the user has set others meanwhile.
    void ReadHotkeysOnceFree();

    CKVToolWnd& ToolWnd() { return toolWnd; }
    CImageViewerWnd& ViewerWnd() { return viewerWnd; }
    CFavoriteWnd& FavoriteWnd() { return favoriteWnd; }
    CTemparyScreenWnd* CaptureOverlay() const { return captureOverlay.get(); }
    // What an overlay opened by the frame reports to it: a capture becomes the current document, and the
    // frame is restored when the overlay closes.
    OverlayEvents CaptureOverlayEvents();
    CMaximizeWindowButton& MaximizeButton() { return maximizeButton; }
    CMinimizeWindowButton& MinimizeButton() { return minimizeButton; }
    CCloseWindowButton& CloseButton() { return closeButton; }
    bool IsMaximizedState() const { return isMaximized != 0; }
    bool IsActiveState() const { return isActive != 0; }

private:
    LRESULT OnCreate();
    void OnDestroy();
    void OnNcActivate(WPARAM active);
    void OnSize(UINT sizeType);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnLButtonDblClk(POINT pt);
    LRESULT OnNcHitTest(LPARAM lp);
    LRESULT OnSetCursor(LPARAM lp);
    void OnNcLButtonDown(WPARAM hitTest, LPARAM lp);
    LRESULT OnEraseBackground(HDC dc);
    void OnDpiChanged(UINT newDpi, const RECT& suggested);
    // Places the children for the current size and DPI.
    void LayOut();
    // Hands the system the frame's region for `size`: the whole window.
    void GiveRegion(SIZE size);
    void SetWindowIcons();
    UINT Dpi() const;
    void ShowDuplicateHotkeysNotice(const std::vector<std::wstring>& failedNames);
    void OpenCaptureOverlay(CaptureMode mode);
    // The tool strip's buttons follow the state.
    void ShowCommandStates();
    // The tool strip and the editing strip follow an edit.
    void ShowEditState();
    // Edit mode's own keys: E, and the characters typed into a text; true where one was taken.
    bool HandleEditKey(const MSG& msg);
    // The readout of the tool strip follows what the viewer shows.
    void OnViewerZoom(const CImageViewerWnd::ZoomState& state);
    SIZE WindowSize() const;

    int isMaximized = 0;
    int isActive = 0;
    SIZE laidOutSize{0, 0}; // the window size the children were last placed for
    std::unique_ptr<Document> document; // the current document; null before the first
    HRGN windowRegion = nullptr; // owned by the system once handed over
    bool regionGivenHidden = false; // the region came with the creation, before the first WM_SIZE
    bool hotkeysUnread = false; // the table could not be read: the hotkeys in use are the defaults
    // The editor: declared before the viewer, which draws its layer and hands it the mouse, so that
    // it outlives the viewer.
    editor::GdiTextMasks textMasks;
    editor::EditSession editSession{&textMasks};
    editor::EditorView editorView;
    editor::CEditStrip editStrip;
    bool editMode = false;
    std::unique_ptr<Document> outputDocument; // the last flattened output, made again after each edit
    CKVToolWnd toolWnd;
    CImageViewerWnd viewerWnd;
    CFavoriteWnd favoriteWnd;
    std::unique_ptr<CTemparyScreenWnd> captureOverlay;
    CMinimizeWindowButton minimizeButton;
    CCloseWindowButton closeButton;
    CMaximizeWindowButton maximizeButton;
};
