// The main frame: the application's only top-level window, owner of the current image and of every
// other window.
#pragma once

#include "app/KVToolWnd.h"
#include "app/WindowPlacement.h"
#include "capture/TemparyScreenWnd.h"
#include "controls/CaptionButtons.h"
#include "favorites/FavoriteWnd.h"
#include "kit/FrameWindowImpl.h"
#include "kit/MessageLoop.h"
#include "viewer/ImageRecord.h"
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
    // Asks for a file and saves the current image there.
    void SaveImage();
    // "Saved NAME" in the readout's place for a few seconds.
    void ShowSavedNote(const std::wstring& path);
    // Makes a copy of `bitmap` the current image; the caller keeps its own bitmap.
    void SetCurrentImage(HBITMAP bitmap, bool fromFavorites);
    // Makes `bitmap` the current image as SetCurrentImage would make a copy of it. Where the copy would be
    // a bitmap of the same kind and bytes (a 32-bit screen-compatible bitmap on a 32-bit screen) the
    // bitmap itself is kept, and the replaced image's bitmap is handed back; otherwise the copy is made
    // and `bitmap` itself comes back. Either way the bitmap returned is no longer in use (null when
    // there is none), for the caller to reuse or drop.
    kit::UniqueBitmap AdoptCurrentImage(kit::UniqueBitmap bitmap, bool fromFavorites);
    ImageRecord* CurrentImage() const { return currentImage.get(); }
    // The favorite the current image came from was deleted: the image may be kept again.
    void CurrentFavoriteDeleted();
    // Runs the command of a hotkey; an id that stands for none does nothing.
    void DispatchHotkey(int hotkeyId);
    // Runs the shortcut of a key message meant for the frame or one of its children; true if the key
    // is one of the frame's shortcuts (consumed, whether or not its command could run).
    bool HandleShortcut(const MSG& msg);

    void LoadHotkeys();
    // The empty viewer's text follows the hotkeys.
    void ShowFirstLookTexts();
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
    // What an overlay opened by the frame reports to it: a capture becomes the current image, and the
    // frame is restored when the overlay closes.
    OverlayEvents CaptureOverlayEvents();
    // How the frame is first shown: as `showCommand` asks, maximized where it was left so.
    int FirstShowCommand(int showCommand) const;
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
    // Shows the image just made current and sets the favorite flag for where it came from.
    void ShowNewCurrentImage(bool fromFavorites);
    // The tool strip's buttons follow the state.
    void ShowCommandStates();
    // The readout of the tool strip follows what the viewer shows.
    void OnViewerZoom(const CImageViewerWnd::ZoomState& state);
    SIZE WindowSize() const;
    // The place of the last run, put on a monitor that is there (the centre of one the first time).
    void PlaceAsLastRun();
    // Writes the frame's size, place and state for the next run where they changed during this one.
    void KeepPlacement();
    frame::SavedPlacement CurrentPlacement() const;

    int isMaximized = 0;
    int isActive = 0;
    SIZE laidOutSize{0, 0}; // the window size the children were last placed for
    std::unique_ptr<ImageRecord> currentImage;
    HRGN windowRegion = nullptr; // owned by the system once handed over
    bool regionGivenHidden = false; // the region came with the creation, before the first WM_SIZE
    bool hotkeysUnread = false;
    bool startMaximized = false; // the frame was left maximized: it is first shown so
    frame::SavedPlacement startPlacement; // as the frame was placed at the start // the table could not be read: the hotkeys in use are the defaults
    CKVToolWnd toolWnd;
    CImageViewerWnd viewerWnd;
    CFavoriteWnd favoriteWnd;
    std::unique_ptr<CTemparyScreenWnd> captureOverlay;
    CMinimizeWindowButton minimizeButton;
    CCloseWindowButton closeButton;
    CMaximizeWindowButton maximizeButton;
};
