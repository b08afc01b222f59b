// The overlay's state and input: creation with the help tip, mouse, keys, timer and the capture itself.
#include "capture/TemparyScreenWnd.h"

#include "capture/FrameHiding.h"

#include "kit/Dpi.h"

#include <algorithm>
#include <cwchar>

#include <windowsx.h>

#include <cstring>

namespace {

// One instruction a line: the tip is as wide as its longest line, so that none is wrapped.
const wchar_t kRegionHelpText[] = L"1. To move your mouse cursor, Press Arrow key (with Shift: 10 pixels)\r\n"
                                  L"2. To select, Drag, or Press Enter at two corners\r\n"
                                  L"3. To zoom in and out, Use Mouse wheel\r\n"
                                  L"4. To copy the colour under the cursor, Press 'C' key\r\n"
                                  L"5. To cancel capturing or close window, Press 'ESC' key";
const wchar_t kWindowHelpText[] = L"1. To move your mouse cursor, Press Arrow key (with Shift: 10 pixels)\r\n"
                                  L"2. To capture the window, Click or Press Enter\r\n"
                                  L"3. To close window, Press 'ESC' key";
constexpr int kShiftStep = 10; // pixels an arrow key moves the cursor with Shift held

// Puts `text` on the clipboard for `owner`; false when the clipboard or the memory is refused.
bool CopyTextToClipboard(HWND owner, const std::wstring& text)
{
    // Programs that watch the clipboard open it for a moment whenever it changes: asked again for a while.
    const kit::ClipboardScope clipboard(owner, 13, 20);
    if (!clipboard) return false;
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return false;
    void* at = ::GlobalLock(memory);
    if (at == nullptr) {
        ::GlobalFree(memory);
        return false;
    }
    std::memcpy(at, text.c_str(), bytes);
    ::GlobalUnlock(memory);
    ::EmptyClipboard();
    // The clipboard owns the memory once it accepts it.
    if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        ::GlobalFree(memory);
        return false;
    }
    return true;
}

struct WindowCollector {
    WindowList* list; // not owned
    HWND overlay;     // not owned
};

BOOL CALLBACK VisitTopLevelWindow(HWND window, LPARAM param)
{
    auto* collector = reinterpret_cast<WindowCollector*>(param);
    if (window == capture::HiddenFrame()) return TRUE; // on its way to be minimised
    VisitWindow(*collector->list, window, collector->overlay);
    return TRUE; // never stops early
}

} // namespace

CTemparyScreenWnd::CTemparyScreenWnd(OverlayEvents events)
    : events(std::move(events)), regionHelpText(kRegionHelpText), windowHelpText(kWindowHelpText)
{
}

CTemparyScreenWnd::~CTemparyScreenWnd()
{
    // The window goes before the drawing surfaces it paints from; its destruction reports the close.
    if (hwnd != nullptr && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    ReleaseContexts();
}

HWND CTemparyScreenWnd::CreateOver(const RECT& monitor)
{
    // Neither owned by the frame nor a tool window, so that an X window manager hands it the keyboard
    // when it appears. It would not for either: a window owned by the minimised frame while another
    // program has the keyboard counts as a stray dialog, and an unowned tool window as a helper of a
    // program that is not in use. The frame closes the overlay itself when it goes.
    return Create(nullptr, monitor, nullptr, WS_POPUP, WS_EX_TOPMOST);
}

void CTemparyScreenWnd::ShowAndActivate()
{
    ShowWindow(SW_SHOW);
    // A capture starts from a click on the frame or from a hotkey, and either gives this process the
    // right to take the foreground.
    ::SetForegroundWindow(hwnd);
    ::SetFocus(hwnd);
    // The frame kept the keyboard while it was hidden for the snapshot (keys pressed meanwhile come here,
    // now that the overlay has it); it is minimised now.
    capture::MinimiseHiddenFrame();
}

void CTemparyScreenWnd::ReleaseContexts()
{
    backBuffer.Reset();
    lens.Reset();
    screen.Reset();
}

bool CTemparyScreenWnd::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE:
        return kit::Handled(result, OnCreate());
    case WM_PAINT:
        OnPaint();
        return kit::Handled(result);
    case WM_MOUSEMOVE:
        OnMouseMove(kit::PointFromLParam(lp));
        return kit::Handled(result);
    case WM_LBUTTONUP:
        FinishCapture(kit::PointFromLParam(lp));
        return kit::Handled(result);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // a press soon after a click that left the overlay open
        OnLButtonDown(kit::PointFromLParam(lp));
        return kit::Handled(result);
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wp));
        return kit::Handled(result);
    case WM_DESTROY:
        OnDestroy();
        return kit::Handled(result);
    case WM_ERASEBKGND:
        // The back buffer covers the whole window: erasing first would only flash the background.
        if (!backBuffer) return false;
        return kit::Handled(result, 1);
    case WM_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_CROSS));
        return kit::Handled(result);
    case WM_MOUSEWHEEL:
        OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wp));
        return kit::Handled(result);
    case WM_SIZE:
        return kit::Handled(result);
    case WM_TIMER:
        OnTimer();
        return kit::Handled(result);
    }
    return false;
}

// The help tip is not made here but when the cursor first rests (CreateHelpTip): making it takes longer
// than composing the first picture, which should be on the screen as soon as it can.
LRESULT CTemparyScreenWnd::OnCreate()
{
    // The lens, its size line and the tip are as large as the monitor's scale makes the interface.
    dpi = kit::DpiForWindow(hwnd);
    magnifierMetrics = capture::MagnifierMetricsForDpi(dpi);
    lensSize = magnifierMetrics.lens;
    helpTipSize = kit::ScaleForDpi(helpTipSize, dpi);
    // Made once: the plate is drawn at every mouse move. It is as wide as the lens, or as its longest
    // line can be (a position on a far monitor), and two lines high.
    LOGFONTW message = kit::NonClientMetricsForDpi(dpi).lfMessageFont;
    sizeLineFont.reset(::CreateFontIndirectW(&message));
    kit::UniqueDC measure(::CreateCompatibleDC(nullptr));
    kit::SelectObjectGuard selectFont(measure.get(), sizeLineFont.get());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(measure.get(), &metrics);
    SIZE longest{};
    const wchar_t widest[] = L"-00000, -00000  #DDDDDD";
    ::GetTextExtentPoint32W(measure.get(), widest, static_cast<int>(std::wcslen(widest)), &longest);
    plateLineHeight = metrics.tmHeight;
    const int padding = magnifierMetrics.platePadding;
    plateSize = SIZE{std::max<LONG>(lensSize.cx, longest.cx + 2 * padding), 2 * plateLineHeight + 2 * padding};
    return 0;
}

void CTemparyScreenWnd::CreateHelpTip()
{
    if (helpTip != nullptr) return;
    // The start-up registers only the list-view classes; the tip's class may not be there yet.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    helpTip = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0,
        hwnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    helpTipInfo = TTTOOLINFOW{};
    helpTipInfo.cbSize = sizeof(helpTipInfo);
    // Placed exactly where PlaceHelpTip says rather than where the control would move it to stay on the
    // screen (under the cursor), and passing the mouse on to the overlay: a press or a move over the tip
    // must reach the overlay as if the tip were not there.
    helpTipInfo.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    helpTipInfo.hwnd = hwnd;
    helpTipInfo.uId = 0;
    helpTipInfo.lpszText = const_cast<wchar_t*>(mode == CaptureMode::Region ? regionHelpText : windowHelpText);
    ::SendMessageW(helpTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&helpTipInfo));
    // Lines break only where the text does: no instruction is wrapped.
    ::SendMessageW(helpTip, TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
    if (dpi != kit::SystemDpi()) {
        // The control's own font is the system's for the system DPI; on a monitor of another scale the
        // tip takes the one for that monitor's DPI.
        LOGFONTW status = kit::NonClientMetricsForDpi(dpi).lfStatusFont;
        helpTipFont.reset(::CreateFontIndirectW(&status));
        ::SendMessageW(helpTip, WM_SETFONT, reinterpret_cast<WPARAM>(helpTipFont.get()), FALSE);
    }
    // The control keeps a tip within the work area of its monitor; so does the placement.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    helpTipArea = monitor.rcWork;
}

void CTemparyScreenWnd::CollectWindows()
{
    WindowCollector collector{&windowList, hwnd};
    ::EnumWindows(&VisitTopLevelWindow, reinterpret_cast<LPARAM>(&collector));
}

POINT CTemparyScreenWnd::ClientOrigin() const
{
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    return origin;
}

POINT CTemparyScreenWnd::CursorClientPos() const
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(hwnd, &cursor);
    return cursor;
}

void CTemparyScreenWnd::OnMouseMove(POINT p)
{
    UpdateHelpTip(p);
    if (mode == CaptureMode::Region) {
        if (dragging) selectionEnd = p;
    } else {
        PickWindowAt(p);
    }
    if (incrementalRepaint) {
        // The move's own point is where the cursor was when it moved: reading it again would cost a trip
        // to the window server on every move.
        UpdateChanged(p);
    } else {
        Redraw();
    }
}

RECT CTemparyScreenWnd::Selection() const
{
    if (mode == CaptureMode::Region) return capture::RegionSelection(selectionStart, selectionEnd, SnapshotSize());
    return capture::NormalizeSelection(selectionStart, selectionEnd);
}

void CTemparyScreenWnd::PickWindowAt(POINT p)
{
    // Where nothing can be picked (the bare desktop under an X window manager) nothing is highlighted, so
    // that a click there cannot take a window the pointer has left.
    const WindowItem* item = FindItemAt(windowList, capture::ClientToScreenPoint(p, ClientOrigin()));
    RECT rc{};
    if (item != nullptr) rc = capture::ScreenToClientRect(item->rectangle, ClientOrigin());
    // Only what is on the monitor is captured, and so only that is highlighted.
    if (screen) rc = capture::ClipToArea(rc, SnapshotSize());
    selectionStart = POINT{rc.left, rc.top};
    selectionEnd = POINT{rc.right, rc.bottom};
}

void CTemparyScreenWnd::UpdateHelpTip(POINT p)
{
    const bool moved = p.x != lastMousePos.x || p.y != lastMousePos.y;
    if (!moved && !dragging) CreateHelpTip();
    if (helpTip != nullptr) MoveHelpTip(p);
    if (moved) {
        // The tip comes up kTipDelay after the last move. The timer is set once and, should it fire
        // early, set again for the rest (OnTimer): setting it on every move, or hiding a hidden tip again,
        // costs a trip to the window server each time.
        lastMoveTick = ::GetTickCount();
        if (!tipTimerSet) tipTimerSet = ::SetTimer(hwnd, kTipTimer, kTipDelay, nullptr) != 0;
        if (helpTipShown) ::SendMessageW(helpTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&helpTipInfo));
        helpTipShown = false;
    } else if (!dragging) {
        ::SendMessageW(helpTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&helpTipInfo));
        helpTipShown = true;
        if (!helpTipMeasured) {
            MeasureHelpTip();
            MoveHelpTip(p); // before the tip is first painted
        }
    }
    lastMousePos = p;
}

void CTemparyScreenWnd::MoveHelpTip(POINT p)
{
    // The tip is a top-level window: it is placed in screen coordinates, clear of the lens, its plate and
    // the highlighted window.
    const RECT tip = LayOutTexts(p).tip;
    const POINT at = capture::ClientToScreenPoint(POINT{tip.left, tip.top}, ClientOrigin());
    const POINT track{at.x - helpTipShift.x, at.y - helpTipShift.y};
    ::SendMessageW(helpTip, TTM_TRACKPOSITION, 0, MAKELPARAM(track.x, track.y));
    lastTrackPos = track;
}

void CTemparyScreenWnd::MeasureHelpTip()
{
    // The control lays out its text only once it shows it, and may put its window a border's width
    // away from the position it is given.
    RECT shown{};
    ::GetWindowRect(helpTip, &shown);
    helpTipSize = SIZE{shown.right - shown.left, shown.bottom - shown.top};
    helpTipShift = POINT{shown.left - lastTrackPos.x, shown.top - lastTrackPos.y};
    helpTipMeasured = true;
}

void CTemparyScreenWnd::OnTimer()
{
    const DWORD waited = ::GetTickCount() - lastMoveTick;
    if (waited < kTipDelay) {
        ::SetTimer(hwnd, kTipTimer, kTipDelay - waited, nullptr);
        return;
    }
    ::KillTimer(hwnd, kTipTimer);
    tipTimerSet = false;
    const POINT cursor = CursorClientPos();
    lastMousePos = cursor;
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
}

void CTemparyScreenWnd::OnLButtonDown(POINT p)
{
    if (mode == CaptureMode::Window) return;
    selectionStart = p;
    dragging = 1;
    keyboardSelection = false;
    ::SetCapture(hwnd);
}

void CTemparyScreenWnd::FinishCapture(POINT p)
{
    if (mode == CaptureMode::Region) {
        if (!dragging) {
            // The release that ends a drag Escape cancelled, or one without its press: swallowed, the
            // overlay stays open.
            escapePressed = 0;
            return;
        }
        selectionEnd = p;
        dragging = 0;
        keyboardSelection = false;
        if (::GetCapture() == hwnd) ::ReleaseCapture();
        if (capture::IsSelectionEmpty(Selection())) {
            // A click without a drag, or both corners on one line: nothing to capture yet, and the overlay
            // stays open for a selection or Escape.
            selectionStart = selectionEnd = POINT{0, 0};
            if (incrementalRepaint) {
                UpdateChanged(p);
            } else {
                Redraw();
            }
            return;
        }
    } else {
        // What is under the pointer at the release, whatever the last move showed; a release over
        // nothing pickable captures nothing and leaves the overlay open for another try or Escape.
        PickWindowAt(p);
        if (capture::IsSelectionEmpty(Selection())) {
            if (incrementalRepaint) {
                UpdateChanged(p);
            } else {
                Redraw();
            }
            return;
        }
    }
    const RECT selection = Selection();
    if (!capture::IsSelectionEmpty(selection) && screen) {
        const int width = selection.right - selection.left;
        const int height = selection.bottom - selection.top;
        kit::WindowDC windowDC(hwnd);
        kit::UniqueDC memory(::CreateCompatibleDC(nullptr));
        kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(windowDC.get(), width, height));
        {
            kit::SelectObjectGuard select(memory.get(), bitmap.get());
            // The selection lies on the snapshot (Selection clips it); the intersection only guards the copy.
            const RECT bounds = screen.Bounds();
            RECT source{};
            if (::IntersectRect(&source, &selection, &bounds)) {
                ::BitBlt(memory.get(), source.left - selection.left, source.top - selection.top,
                    source.right - source.left, source.bottom - source.top, screen.get(), source.left,
                    source.top, SRCCOPY);
            }
        }
        if (mode == CaptureMode::Region && events.regionCaptured) {
            const POINT origin = ClientOrigin();
            events.regionCaptured(RECT{selection.left + origin.x, selection.top + origin.y, selection.right + origin.x,
                selection.bottom + origin.y});
        }
        if (events.captured) events.captured(bitmap.get());
    }
    ::DestroyWindow(hwnd);
}

void CTemparyScreenWnd::OnKeyDown(UINT key)
{
    POINT q = CursorClientPos();
    // The key itself, or whatever key this message is about while Escape is held: a press and release
    // that came before the overlay could look at them (a quick Escape while it opens) still count.
    if (key == VK_ESCAPE || IsEscapeDown()) {
        escapePressed = 1;
        if (mode == CaptureMode::Region && dragging) {
            CancelSelection(q);
        } else {
            ::DestroyWindow(hwnd);
        }
        return;
    }
    const int step = ::GetKeyState(VK_SHIFT) < 0 ? kShiftStep : 1;
    switch (key) {
    case VK_LEFT: q.x -= step; break;
    case VK_UP: q.y -= step; break;
    case VK_RIGHT: q.x += step; break;
    case VK_DOWN: q.y += step; break;
    case VK_RETURN:
    case VK_SPACE: OnSelectKey(); return;
    case 'C': CopyPixelColour(); return;
    default: return;
    }
    const POINT screen = capture::ClientToScreenPoint(q, ClientOrigin());
    ::SetCursorPos(screen.x, screen.y);
}

void CTemparyScreenWnd::CancelSelection(POINT cursor)
{
    const bool byKeyboard = keyboardSelection;
    dragging = 0;
    keyboardSelection = false;
    if (!byKeyboard) ::ReleaseCapture();
    // No release follows a selection made with the keys.
    if (byKeyboard) escapePressed = 0;
    selectionEnd = cursor;
    const RECT selection = Selection();
    if (!capture::IsSelectionEmpty(selection)) {
        ::GdiFlush();
        backBuffer.DimFrom(screen, selection);
        pendingAreas.push_back(selection);
        ::InvalidateRect(hwnd, &selection, FALSE);
    }
    selectionStart = selectionEnd = POINT{0, 0};
}

void CTemparyScreenWnd::OnSelectKey()
{
    const POINT cursor = CursorClientPos();
    if (mode == CaptureMode::Window) {
        FinishCapture(cursor); // as a click: the window under the cursor
        return;
    }
    if (dragging && !keyboardSelection) return; // the mouse is making this selection
    if (!dragging) {
        selectionStart = selectionEnd = cursor;
        dragging = 1;
        keyboardSelection = true;
        UpdateHelpTip(cursor); // hidden while selecting, as during a drag
        if (incrementalRepaint) {
            UpdateChanged(cursor);
        } else {
            Redraw();
        }
        return;
    }
    FinishCapture(cursor);
}

void CTemparyScreenWnd::CopyPixelColour()
{
    if (mode != CaptureMode::Region || !screen) return;
    CopyTextToClipboard(hwnd, capture::ColourText(PixelAt(CursorClientPos())));
}

bool CTemparyScreenWnd::IsEscapeDown() const { return (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

void CTemparyScreenWnd::OnDestroy()
{
    capture::MinimiseHiddenFrame(); // should the overlay close before it was shown
    ::KillTimer(hwnd, kTipTimer);
    tipTimerSet = false;
    if (restoreOwner && events.closed) events.closed();
}

void CTemparyScreenWnd::CloseWithoutRestoring()
{
    if (hwnd == nullptr || !::IsWindow(hwnd)) return;
    restoreOwner = false;
    ::DestroyWindow(hwnd);
}

void CTemparyScreenWnd::OnMouseWheel(int delta)
{
    if (mode != CaptureMode::Region) return;
    if (delta > 0) {
        MagnifyMore();
    } else {
        MagnifyLess();
    }
}
