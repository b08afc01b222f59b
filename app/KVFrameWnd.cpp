#include "app/KVFrameWnd.h"

#include "app/FirstLook.h"
#include "app/FrameGeometry.h"
#include "app/Session.h"
#include "kit/Dpi.h"
#include "kit/Handles.h"
#include "kit/Module.h"
#include "res/resource.h"
#include "viewer/SaveImageDialog.h"

#include <windowsx.h>

#include <utility>

// The children know the frame only through what they are handed here.
CKVFrameWnd::CKVFrameWnd(app::Session& session)
    : session(session), document(session.CurrentDocument()), editorView(editSession, textMasks, [this] { ShowEditState(); }),
      editStrip(editSession, editor::CEditStrip::Host{[this](bool redo) { redo ? Redo() : Undo(); },
                                 [this] {
                                     editorView.Refresh();
                                     ShowEditState();
                                 },
                                 [this](bool redo) { return redo ? editSession.CanRedo() : editSession.CanUndo(); },
                                 [this] {
                                     if (commands::CanRunCommand(commands::CommandId::ApplyRedactions, CommandState()))
                                         RunCommand(commands::CommandId::ApplyRedactions, commands::CommandSource::Button);
                                 },
                                 [this] { return CurrentFavoriteHasRedactions(); }}),
      toolWnd(this), viewerWnd([this](const CImageViewerWnd::ZoomState& state) { OnViewerZoom(state); }),
      favoriteWnd(FavoriteListEvents{
          [this](kit::UniqueBitmap image, FavoriteId id) { return OpenFavoriteImage(std::move(image), id); },
          [this](FavoriteId id) { FavoriteDeleted(id); }, [&session] { session.ReadHotkeysOnceFree(); },
          [this](kit::UniqueBitmap image, FavoriteId id) { return FavoriteOutput(std::move(image), id); },
          [this](FavoriteId id) { ApplyRedactions(id); }},
          session.Favorites()),
      countdown(CountdownEvents{[this] { RunCapture(pendingCapture); }, [this] { ShowWindow(SW_RESTORE); }})
{
}

CKVFrameWnd::~CKVFrameWnd() = default;

HWND CKVFrameWnd::CreateFrame(std::function<void()> startUp)
{
    whileHidden = std::move(startUp);
    return Create(nullptr, RECT{}, nullptr, kStyle, kExStyle);
}

bool CKVFrameWnd::ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    // The notification area was made anew: the icon goes back into it.
    if (msg == TrayIcon::TaskbarCreatedMessage() && msg != 0) {
        if (trayIcon.Shown()) trayIcon.Add(hwnd, Dpi());
        return kit::Handled(result);
    }
    switch (msg) {
    case WM_CREATE:
        return kit::Handled(result, OnCreate());
    case WM_DESTROY:
        OnDestroy();
        break; // declines: the frame base posts the quit message
    case WM_NCACTIVATE:
        OnNcActivate(wp);
        break; // declines: the default handling decides the result
    case WM_SIZE:
        OnSize(static_cast<UINT>(wp));
        return kit::Handled(result);
    case WM_NCCALCSIZE:
        return kit::Handled(result); // the whole window is client area
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lp));
        return kit::Handled(result);
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(kit::PointFromLParam(lp));
        return kit::Handled(result);
    case WM_MOUSEWHEEL:
        // Over the favorites the wheel scrolls them, as it would any list; elsewhere it zooms.
        if (favoriteWnd.ScrollUnderWheel(wp, lp)) {
            return kit::Handled(result);
        }
        ::SendMessageW(viewerWnd.Handle(), WM_MOUSEWHEEL, wp, lp); // the pointer, for zooming at it
        return kit::Handled(result);
    case WM_NCHITTEST:
        return kit::Handled(result, OnNcHitTest(lp));
    case WM_SETCURSOR:
        return kit::Handled(result, OnSetCursor(lp));
    case WM_NCLBUTTONDOWN:
        OnNcLButtonDown(wp, lp);
        return kit::Handled(result);
    case WM_SETFOCUS:
        return kit::Handled(result); // the focus stays with the frame
    case WM_ERASEBKGND:
        return kit::Handled(result, OnEraseBackground(reinterpret_cast<HDC>(wp)));
    case WM_DPICHANGED:
        OnDpiChanged(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return kit::Handled(result);
    case WM_QUERYENDSESSION:
        // Written while the session may still end: after WM_ENDSESSION the process can go at any
        // moment, and the frame is not destroyed.
        session.SaveHotkeys();
        KeepPlacement();
        return kit::Handled(result, TRUE);
    case WM_ENDSESSION:
        if (wp) session.SaveHotkeys(); // a change made after the query; an unchanged list is skipped
        return kit::Handled(result);
    case WM_CLOSE:
        if (OnClose()) return kit::Handled(result);
        break; // declines: the default handling destroys the frame
    case TrayIcon::kCallbackMessage:
        OnTrayIcon(LOWORD(lp));
        return kit::Handled(result);
    case kAfterCaptureMessage:
        RunAfterCaptureActions();
        return kit::Handled(result);
    case kAddTrayIconMessage:
        // Drawn first where the frame waits for its first picture. A notification area that is not
        // there leaves the frame as it was: closing ends it.
        ::UpdateWindow(hwnd);
        trayIcon.Add(hwnd, Dpi());
        return kit::Handled(result);
    case WM_COMMAND:
        // The notification icon's menu posts its command items: a command's id plus one, no control.
        if (lp == 0 && HIWORD(wp) == 0 && LOWORD(wp) >= 1 && LOWORD(wp) <= commands::kCommandCount) {
            const auto id = static_cast<commands::CommandId>(LOWORD(wp) - 1);
            if (commands::CanRunCommand(id, CommandState())) ::RunCommand(this, id, commands::CommandSource::Menu);
            return kit::Handled(result);
        }
        break;
    case WM_DISPLAYCHANGE:
        kit::ForgetDisplayFormat(); // the kit keeps the display's pixel format
        break;                      // declines: the default handling follows
    }
    if (FrameWindowImpl::ProcessWindowMessage(window, msg, wp, lp, result)) return true;
    return kit::ReflectNotifications(msg, wp, lp, result);
}

LRESULT CKVFrameWnd::OnCreate()
{
    ::SetMenu(hwnd, nullptr);
    // The caption style stays: Wine counts a maximized window that covers its monitor as full-screen
    // unless it has a caption, and confines the pointer to an input window over the whole monitor
    // that outlives the restore and swallows every click after the next move. WM_NCCALCSIZE leaves
    // the frame without a non-client area, once the system recalculates it.
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
        SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetClassLongW(hwnd, GCL_STYLE, CS_DBLCLKS);

    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    ::SetWindowTextW(hwnd, title);
    // The frame draws its own title band icon; these are for the taskbar, Alt+Tab and window managers.
    // Shared icons belong to the system, which frees them with the module.
    SetWindowIcons();

    const RECT empty{};
    toolWnd.Create(hwnd, empty, nullptr, kit::kChildStyle, 0);
    viewerWnd.Create(hwnd, empty, nullptr, kit::kChildStyle, 0);
    // The shapes are drawn over the picture in and out of edit mode; the strip shows in it only.
    viewerWnd.AddLayer(&editorView);
    editorView.Attach(&viewerWnd);
    editorView.SetDpi(Dpi());
    editStrip.Create(hwnd, empty, nullptr, kit::kChildStyle & ~WS_VISIBLE, 0);
    favoriteWnd.Create(hwnd, empty, nullptr, kit::kChildStyle, 0);
    favoriteWnd.List().SetSaveAsHandler([this](HBITMAP image, const SYSTEMTIME& storedTime) {
        std::wstring path;
        if (SaveImageAs(hwnd, image, storedTime, session.Database(), &path)) ShowSavedNote(path);
    });
    minimizeButton.Create(hwnd);
    maximizeButton.Create(hwnd);
    closeButton.Create(hwnd);

    favoriteWnd.List().SetEmptyText(frame::EmptyFavoritesText());
    if (const std::function<void()> startUp = std::exchange(whileHidden, {})) startUp();

    if (kit::MessageLoop* loop = kit::g_module.GetMessageLoop()) loop->AddMessageFilter(this);
    // The children take their places, and the frame its region, while the frame is still hidden. The
    // first WM_SIZE comes only once the frame is on the screen: there every child moved would be erased
    // there and then, one by one, before the whole frame is painted anyway, and Wine takes ten times as
    // long over a region for a visible frame. That size finds both in place.
    LayOut();
    GiveRegion(WindowSize());
    regionGivenHidden = true;
    // The icon follows once the frame is on the screen: the shell it needs is loaded then, not before
    // the first frame.
    PostMessage(kAddTrayIconMessage);
    return 0;
}

void CKVFrameWnd::OnDestroy()
{
    session.End();
    kit::ClearLayoutDpi(hwnd);
}

void CKVFrameWnd::CloseForEnd()
{
    if (kit::MessageLoop* loop = kit::g_module.GetMessageLoop()) loop->RemoveMessageFilter(this);
    // An overlay still open goes with the frame; the frame is not brought back for it.
    if (captureOverlay) captureOverlay->CloseWithoutRestoring();
    // The pins go with the frame. Each one's closing looks for it in the list, which is empty by then.
    std::vector<std::unique_ptr<CPinWnd>> closing = std::move(pins);
    pins.clear();
    closing.clear();
    trayIcon.Remove();
    countdown.Stop();
    KeepPlacement();
    ReplaceDocument(nullptr);
}

void CKVFrameWnd::OnViewerZoom(const CImageViewerWnd::ZoomState& state)
{
    if (state.hasImage) {
        toolWnd.SetReadout(state.imageSize, state.zoomPercent);
    } else {
        toolWnd.ClearReadout();
    }
}

void CKVFrameWnd::ShowFirstLookTexts() { viewerWnd.SetEmptyText(frame::EmptyViewerText(session.Hotkeys())); }

UINT CKVFrameWnd::Dpi() const { return kit::DpiForWindow(hwnd); }

void CKVFrameWnd::SetWindowIcons()
{
    // The taskbar and Alt+Tab take the big icon, the window's own corner the small one, each in the size
    // the system asks for at the frame's DPI. Shared icons: the system keeps them for the process.
    const UINT dpi = Dpi();
    const auto setIcon = [this, dpi](WPARAM kind, int widthMetric, int heightMetric) {
        HANDLE icon = ::LoadImageW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(IDI_KESTRAVA), IMAGE_ICON,
            kit::SystemMetricForDpi(widthMetric, dpi), kit::SystemMetricForDpi(heightMetric, dpi), LR_SHARED);
        ::SendMessageW(hwnd, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
    };
    setIcon(ICON_BIG, SM_CXICON, SM_CYICON);
    setIcon(ICON_SMALL, SM_CXSMICON, SM_CYSMICON);
}

void CKVFrameWnd::OnDpiChanged(UINT newDpi, const RECT& suggested)
{
    // Moved to a monitor of another scale (or the scale changed): take the size the system suggests
    // for the new DPI, and lay everything out and draw it again at that DPI, pictures included.
    kit::SetLayoutDpi(hwnd, newDpi);
    SetWindowIcons();
    if (trayIcon.Shown()) trayIcon.Add(hwnd, newDpi);
    ::SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
        suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

SIZE CKVFrameWnd::WindowSize() const
{
    RECT rc = WindowRect();
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CKVFrameWnd::OnNcActivate(WPARAM active)
{
    isActive = static_cast<int>(active);
    const SIZE size = WindowSize();
    kit::WindowDC dc(hwnd, true);
    kit::UniquePen pen(kit::CreateOutlinePen(isActive ? RGB(155, 159, 185) : RGB(214, 215, 222), Dpi()));
    kit::SelectObjectGuard selectPen(dc.get(), pen.get());
    kit::SelectObjectGuard selectBrush(dc.get(), ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc.get(), 0, 0, size.cx, size.cy);
}

void CKVFrameWnd::OnSize(UINT sizeType)
{
    // Nothing of a minimised frame is on the screen, and it comes back at the size it had: laying it
    // out for its icon would only move every child and render the viewer twice per capture.
    if (sizeType == SIZE_MINIMIZED) return;
    const SIZE size = WindowSize();
    const int maximized = sizeType == SIZE_MAXIMIZED ? 1 : 0;
    const bool unchanged = size.cx == laidOutSize.cx && size.cy == laidOutSize.cy && maximized == isMaximized;
    // The region goes to the system at every size, also an unchanged one: under Wine setting it puts the
    // window back where the frame has it, and a window manager that does not know the frame is maximized
    // moves it elsewhere when it comes back from minimised, which Wine then takes for a restore. Only
    // the first size, of the frame just shown, has the region it was given while hidden.
    if (!(std::exchange(regionGivenHidden, false) && unchanged)) GiveRegion(size);
    // Back from minimised at the same size and state: the children are in place and the system
    // repaints what it uncovers.
    if (unchanged) return;
    isMaximized = maximized;

    Invalidate(true);
    LayOut();
}

void CKVFrameWnd::GiveRegion(SIZE size)
{
    windowRegion = ::CreateRectRgn(0, 0, size.cx, size.cy);
    ::SetWindowRgn(hwnd, windowRegion, FALSE);
}

void CKVFrameWnd::LayOut()
{
    const SIZE size = WindowSize();
    const frame::FrameLayout layout = frame::ComputeFrameLayout(size.cx, size.cy, Dpi());
    // The frame change requested while the frame is created sizes it before any child exists.
    auto place = [](const kit::Window& child, const RECT& rc) {
        if (child.Handle() == nullptr) return;
        child.MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, true);
    };
    place(toolWnd, layout.toolWnd);
    RECT viewerRect = layout.viewerWnd;
    if (editMode) {
        // The editing strip takes the top of the viewer's place.
        RECT strip = viewerRect;
        strip.bottom = std::min(viewerRect.bottom, strip.top + editStrip.HeightFor(Dpi(), strip.right - strip.left));
        viewerRect.top = strip.bottom;
        place(editStrip, strip);
    }
    place(viewerWnd, viewerRect);
    place(favoriteWnd, layout.favoriteWnd);
    place(minimizeButton, layout.minimizeButton);
    place(maximizeButton, layout.maximizeButton);
    place(closeButton, layout.closeButton);
    if (toolWnd.Handle() != nullptr) laidOutSize = size;

    maximizeButton.SetMaximizedState(isMaximized);
}

void CKVFrameWnd::OnGetMinMaxInfo(MINMAXINFO* info)
{
    // The primary monitor: the one nearest to an empty rectangle at the screen origin.
    RECT origin{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromRect(&origin, MONITOR_DEFAULTTONEAREST), &monitor);
    const SIZE minimum = frame::MinTrackSize(Dpi());
    info->ptMinTrackSize.x = minimum.cx;
    info->ptMinTrackSize.y = minimum.cy;
    info->ptMaxSize.x = monitor.rcWork.right - monitor.rcWork.left;
    info->ptMaxSize.y = monitor.rcWork.bottom - monitor.rcWork.top;
    // The system would place a captioned window so that its border lies off the screen; the frame
    // has none to hide.
    info->ptMaxPosition.x = monitor.rcWork.left - monitor.rcMonitor.left;
    info->ptMaxPosition.y = monitor.rcWork.top - monitor.rcMonitor.top;
}

void CKVFrameWnd::OnLButtonDblClk(POINT pt)
{
    if (!frame::InDoubleClickZone(pt, WindowSize().cx, Dpi())) return;
    ShowWindow(isMaximized ? SW_RESTORE : SW_SHOWMAXIMIZED);
}

LRESULT CKVFrameWnd::OnNcHitTest(LPARAM lp)
{
    POINT pt = kit::PointFromLParam(lp);
    ::ScreenToClient(hwnd, &pt);
    const SIZE size = WindowSize();
    const LRESULT defaultResult = DefWindowProc(WM_NCHITTEST, 0, lp);
    return frame::FrameHitTest(pt, size.cx, size.cy, defaultResult, Dpi());
}

LRESULT CKVFrameWnd::OnSetCursor(LPARAM lp)
{
    if (isMaximized) return 0;
    ::SetCursor(::LoadCursorW(nullptr, frame::CursorForHitTest(LOWORD(lp))));
    return 1;
}

void CKVFrameWnd::OnNcLButtonDown(WPARAM hitTest, LPARAM lp)
{
    if (isMaximized) return;
    const WPARAM command = frame::SysCommandForHitTest(hitTest);
    if (command == 0) return;
    if (hitTest == HTCAPTION) {
        // A click that does not drag starts no move: a window manager that runs the move itself
        // swallows the next click in it, so the title band could never be double-clicked.
        const POINT pressed = kit::PointFromLParam(lp);
        if (!::DragDetect(hwnd, pressed)) return;
        // The move goes on from where the pointer is now; the window first catches up with it.
        POINT now{};
        ::GetCursorPos(&now);
        const RECT rc = WindowRect();
        ::SetWindowPos(hwnd, nullptr, rc.left + now.x - pressed.x, rc.top + now.y - pressed.y, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        lp = MAKELPARAM(now.x, now.y);
    }
    SendMessage(WM_SYSCOMMAND, command, lp);
}

LRESULT CKVFrameWnd::OnEraseBackground(HDC dc)
{
    const UINT dpi = Dpi();
    const frame::TitleBand band = frame::ComputeTitleBand(dpi);
    kit::UniqueFont font(::CreateFontW(band.fontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, 0, OUT_TT_PRECIS,
        0, PROOF_QUALITY, 0, L"Arial"));
    kit::SelectObjectGuard selectFont(dc, font.get());
    {
        kit::UniqueBrush brush(::CreateSolidBrush(RGB(245, 245, 245)));
        kit::UniquePen pen(kit::CreateOutlinePen(RGB(155, 159, 185), dpi));
        kit::SelectObjectGuard selectBrush(dc, brush.get());
        kit::SelectObjectGuard selectPen(dc, pen.get());
        RECT rc = ClientRect();
        ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    }

    // The 16 x 16 icon is drawn for that size; at larger sizes the application icon's own pictures are
    // sharper than any stretch of it.
    const int iconSize = band.icon.right - band.icon.left;
    const int iconId = iconSize == 16 ? IDI_KESTRAVA_SMALL : IDI_KESTRAVA;
    kit::UniqueIcon icon(static_cast<HICON>(::LoadImageW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(iconId),
        IMAGE_ICON, iconSize, iconSize, LR_DEFAULTCOLOR)));
    if (icon) ::DrawIconEx(dc, band.icon.left, band.icon.top, icon.get(), iconSize, iconSize, 0, nullptr, DI_NORMAL);

    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    RECT titleRect = band.text;
    const int previousMode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, title, -1, &titleRect, DT_VCENTER);
    ::SetBkMode(dc, previousMode);
    return 1;
}
