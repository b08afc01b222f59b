// The main frame: the application's only top-level window, the session's view, owner of the current
// image and of every other window.
#pragma once

#include "app/KVToolWnd.h"
#include "capture/TemparyScreenWnd.h"
#include "controls/CaptionButtons.h"
#include "favorites/FavoriteWnd.h"
#include "kit/FrameWindowImpl.h"
#include "kit/MessageLoop.h"
#include "viewer/ImageRecord.h"
#include "viewer/ImageViewerWnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {
class Session;
}

class CKVFrameWnd : public kit::FrameWindowImpl<CKVFrameWnd>, public kit::MessageFilter, public CommandTarget {
public:
    KIT_WINDOW_CLASS(CKVFrameWnd)

    // No caption or sizing border of the system's: the frame draws its own title band and outline.
    static constexpr DWORD kStyle =
        WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    static constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    static_assert(kStyle == 0x160B0000 && kExStyle == 0x00040100, "the frame's styles");

    // The view of `session`, which starts it (app::Session::Start) and outlives it.
    explicit CKVFrameWnd(app::Session& session);
    ~CKVFrameWnd() override;

    // Creates the window with the frame's own styles at the system's default place and its children,
    // then runs `whileHidden` (the session's start-up after the windows), then lets the children take
    // their places: all of it within the creation, before the frame shows (its style makes it visible
    // at the end of the creation).
    HWND CreateFrame(std::function<void()> whileHidden = {});
    // The start of shut-down: the frame lets go of the message loop, an open overlay closes and the
    // current image goes.
    void CloseForEnd();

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

    CKVToolWnd& ToolWnd() { return toolWnd; }
    CImageViewerWnd& ViewerWnd() { return viewerWnd; }
    CFavoriteWnd& FavoriteWnd() { return favoriteWnd; }
    CTemparyScreenWnd* CaptureOverlay() const { return captureOverlay.get(); }
    // What an overlay opened by the frame reports to it: a capture becomes the current image, and the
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
    void OpenCaptureOverlay(CaptureMode mode);
    // Shows the image just made current and sets the favorite flag for where it came from.
    void ShowNewCurrentImage(bool fromFavorites);
    // The tool strip's buttons follow the state.
    void ShowCommandStates();
    // The readout of the tool strip follows what the viewer shows.
    void OnViewerZoom(const CImageViewerWnd::ZoomState& state);
    SIZE WindowSize() const;

    app::Session& session; // not owned: the frame is its view
    std::function<void()> whileHidden; // the session's start-up, run by WM_CREATE
    int isMaximized = 0;
    int isActive = 0;
    SIZE laidOutSize{0, 0}; // the window size the children were last placed for
    std::unique_ptr<ImageRecord> currentImage;
    HRGN windowRegion = nullptr; // owned by the system once handed over
    bool regionGivenHidden = false; // the region came with the creation, before the first WM_SIZE
    CKVToolWnd toolWnd;
    CImageViewerWnd viewerWnd;
    CFavoriteWnd favoriteWnd;
    std::unique_ptr<CTemparyScreenWnd> captureOverlay;
    CMinimizeWindowButton minimizeButton;
    CCloseWindowButton closeButton;
    CMaximizeWindowButton maximizeButton;
};
