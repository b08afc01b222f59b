// The main frame: the application's only top-level window, the session's view, owner of the current
// document and of every other window.
#pragma once

#include "app/KVToolWnd.h"
#include "app/TrayIcon.h"
#include "capture/CaptureOptions.h"
#include "capture/CountdownWnd.h"
#include "app/WindowPlacement.h"
#include "capture/TemparyScreenWnd.h"
#include "controls/CaptionButtons.h"
#include "favorites/FavoriteWnd.h"
#include "kit/FrameWindowImpl.h"
#include "kit/MessageLoop.h"
#include "document/Document.h"
#include "pin/PinWnd.h"
#include "editor/EditStrip.h"
#include "editor/EditorView.h"
#include "editor/GdiTextMasks.h"
#include "editor/SystemRandom.h"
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
    // Posted by a capture that made a new current image: the after-capture actions run on it.
    static constexpr UINT kAfterCaptureMessage = WM_APP + 0x28;
    // Posted at creation: the notification icon is added once the frame is shown.
    static constexpr UINT kAddTrayIconMessage = WM_APP + 0x29;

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
    // Reads the capture settings (delay, pointer, the last region) kept from earlier runs.
    void LoadCaptureSettings();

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
    // Captures the rectangle of the last region capture again, without the overlay; where it is no
    // longer wholly on the monitors, says so and captures nothing.
    void CaptureLastRegion();
    // A capture command as the user gives it: at once, or after the countdown of the chosen delay.
    void StartCapture(commands::CommandId id);
    // The delay menu at `at` (screen coordinates), from the delay button or a capture button's right
    // click; the choice is applied and kept.
    void ShowDelayMenu(POINT at);
    void ShowButtonMenu(commands::CommandId id, HWND button, POINT at) override;
    // Applies capture options (the delay menu, the settings dialog) and keeps them in the file when they
    // changed.
    void SetCaptureOptions(const capture::CaptureOptions& options);
    const capture::CaptureOptions& CaptureOptions() const { return captureOptions; }
    // The rectangle of the last region capture, in virtual-screen coordinates; false before the first.
    bool LastRegion(RECT& region) const;
    CCountdownWnd& Countdown() { return countdown; }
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
    // The shapes stored with the favorite come back live with it; shapes that cannot be read are left
    // as the file has them, and the user is told.
    kit::UniqueBitmap OpenFavoriteImage(kit::UniqueBitmap image, FavoriteId id);
    // The opened favorite's changed shapes are stored over its stored ones (the favorite command).
    void SaveFavoriteChanges();
    // What Copy and Save as of favorite `id` hand on: its stored `image` flattened with its stored
    // shapes; null (the user told why) where they cannot be read.
    kit::UniqueBitmap FavoriteOutput(kit::UniqueBitmap image, FavoriteId id);
    // Asks once, then burns favorite `id`'s redactions into its stored original for good: the open
    // favorite's current shapes, or the stored ones of another.
    void ApplyRedactions(FavoriteId id);
    // The current document is a favorite with redactions among its shapes, which may be applied.
    bool CurrentFavoriteHasRedactions() const;
    Document* CurrentDocument() const { return document.get(); }
    // Favorite `id` was deleted: a document stored as it may be added again.
    void FavoriteDeleted(FavoriteId id);
    // Shows the current image in a pin of its own, where a region capture took it from or centred.
    void PinToScreen();
    const std::vector<std::unique_ptr<CPinWnd>>& Pins() const { return pins; }
    // The notification area's icon and what its menu and the close button do with it.
    const TrayIcon& Tray() const { return trayIcon; }
    // Brings the frame back from the notification area (or from minimised) and to the front.
    void ShowFromTray();
    // "Saved NAME" in the readout's place for a few seconds.
    void ShowSavedNote(const std::wstring& path);
    // Runs the command of a hotkey; an id that stands for none does nothing.
    void DispatchHotkey(int hotkeyId);
    // Runs the shortcut of a key message meant for the frame or one of its children; true if the key
    // is one of the frame's shortcuts (consumed, whether or not its command could run).
    bool HandleShortcut(const MSG& msg);

    // The empty viewer's text follows the hotkeys.
    void ShowFirstLookTexts();
    // The place of the last run, put on a monitor that is there (the centre of one the first time).
    void PlaceAsLastRun();

    CKVToolWnd& ToolWnd() { return toolWnd; }
    CImageViewerWnd& ViewerWnd() { return viewerWnd; }
    CFavoriteWnd& FavoriteWnd() { return favoriteWnd; }
    CTemparyScreenWnd* CaptureOverlay() const { return captureOverlay.get(); }
    // What an overlay opened by the frame reports to it: a capture becomes the current document, and the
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
    // Closing hides the frame where the user asked for that and the icon is there to bring it back;
    // false where the default handling is to destroy it.
    bool OnClose();
    void OnTrayIcon(UINT mouseMessage);
    void ShowTrayMenu();
    // What the user chose to happen to every new capture: a copy, a file. Runs once the capture is
    // done and the frame back, so that a notice has its owner on the screen.
    void RunAfterCaptureActions();
    // The current image is a region capture: where the overlay took it from, in screen coordinates.
    void NoteRegionCapturePlace();
    // Places the children for the current size and DPI.
    void LayOut();
    // Hands the system the frame's region for `size`: the whole window.
    void GiveRegion(SIZE size);
    void SetWindowIcons();
    UINT Dpi() const;
    void OpenCaptureOverlay(CaptureMode mode);
    // Runs a capture command now.
    void RunCapture(commands::CommandId id);
    // A region was captured at `region` (virtual-screen coordinates): it is kept for the next repeat.
    void RememberRegion(const RECT& region);
    // Draws the pointer into the snapshot when the user wants it there.
    void AddPointer(HDC snapshotDC, const RECT& area) const;
    // The tool strip's buttons follow the state.
    void ShowCommandStates();
    // The tool strip and the editing strip follow an edit.
    void ShowEditState();
    // The editing strip's buttons follow the state, and the frame is laid out again where that changed
    // the strip's height.
    void ShowEditStripState();
    // Edit mode's own keys: E, and the characters typed into a text; true where one was taken.
    bool HandleEditKey(const MSG& msg);
    // The readout of the tool strip follows what the viewer shows.
    void OnViewerZoom(const CImageViewerWnd::ZoomState& state);
    SIZE WindowSize() const;
    // Writes the frame's size, place and state for the next run where they changed during this one.
    void KeepPlacement();
    frame::SavedPlacement CurrentPlacement() const;

    app::Session& session; // not owned: the frame is its view
    std::function<void()> whileHidden; // the session's start-up, run by WM_CREATE
    int isMaximized = 0;
    int isActive = 0;
    SIZE laidOutSize{0, 0}; // the window size the children were last placed for
    std::unique_ptr<Document>& document; // the session's current document; null before the first
    HRGN windowRegion = nullptr; // owned by the system once handed over
    bool regionGivenHidden = false; // the region came with the creation, before the first WM_SIZE
    // The editor: declared before the viewer, which draws its layer and hands it the mouse, so that
    // it outlives the viewer.
    editor::GdiTextMasks textMasks;
    editor::EditSession editSession{&textMasks, editor::SystemSeed};
    editor::EditorView editorView;
    editor::CEditStrip editStrip;
    bool editMode = false;
    std::unique_ptr<Document> outputDocument; // the last flattened output, made again after each edit
    bool startMaximized = false; // the frame was left maximized: it is first shown so
    frame::SavedPlacement startPlacement; // as the frame was placed at the start
    CKVToolWnd toolWnd;
    CImageViewerWnd viewerWnd;
    CFavoriteWnd favoriteWnd;
    std::unique_ptr<CTemparyScreenWnd> captureOverlay;
    capture::CaptureOptions captureOptions;
    capture::CaptureOptions storedCaptureOptions; // what the file holds, as far as this process knows
    RECT lastRegion{};
    bool hasLastRegion = false;
    commands::CommandId pendingCapture = commands::CommandId::CaptureFullScreen; // the countdown's
    CCountdownWnd countdown;
    std::vector<std::unique_ptr<CPinWnd>> pins; // each closes by itself; all go with the frame
    TrayIcon trayIcon;
    CMinimizeWindowButton minimizeButton;
    CCloseWindowButton closeButton;
    CMaximizeWindowButton maximizeButton;
};
