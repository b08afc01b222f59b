#include "capture/CountdownWnd.h"

#include "kit/Dpi.h"
#include "kit/Handles.h"

#include <string>

DWORD CCountdownWnd::g_goneTimeoutMs = 1500;

CCountdownWnd::CCountdownWnd(CountdownEvents events) : events(std::move(events)) {}

CCountdownWnd::~CCountdownWnd()
{
    if (hwnd != nullptr) ::DestroyWindow(hwnd);
}

bool CCountdownWnd::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    switch (msg) {
    case WM_MOUSEACTIVATE:
        return kit::Handled(result, MA_NOACTIVATE); // a click on it leaves the keyboard where it is
    case WM_TIMER:
        if (wp == kTickTimer) OnTimer();
        return kit::Handled(result);
    case WM_HOTKEY:
        if (static_cast<int>(wp) == kEscapeHotkeyId && running) Finish(true);
        return kit::Handled(result);
    case WM_PAINT:
        OnPaint();
        return kit::Handled(result);
    case WM_ERASEBKGND:
        return kit::Handled(result, 1);
    case WM_DESTROY:
        if (escapeHeld) ::UnregisterHotKey(hwnd, kEscapeHotkeyId);
        escapeHeld = false;
        running = false;
        return kit::Handled(result);
    }
    return false;
}

RECT CCountdownWnd::PlaceIn(const RECT& workArea, UINT dpi)
{
    const SIZE size = kit::ScaleForDpi(kSize, dpi);
    const int margin = kit::ScaleForDpi(kMargin, dpi);
    const LONG right = workArea.right - margin;
    const LONG bottom = workArea.bottom - margin;
    return RECT{right - size.cx, bottom - size.cy, right, bottom};
}

void CCountdownWnd::Start(int seconds, const RECT& workArea, UINT newDpi)
{
    if (seconds <= 0) return;
    dpi = newDpi;
    placed = PlaceIn(workArea, dpi);
    if (hwnd == nullptr) {
        // Unowned, without a caption and never activated: window managers neither manage it nor give it the
        // keyboard, and it stays out of the taskbar.
        Create(nullptr, placed, nullptr, WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        if (hwnd == nullptr) return;
    }
    secondsLeft = seconds;
    running = true;
    // Escape belongs to the countdown while it runs, whichever program has the keyboard: the user may be
    // opening a menu elsewhere. Where another program holds Escape, the countdown still runs.
    if (!escapeHeld) escapeHeld = ::RegisterHotKey(hwnd, kEscapeHotkeyId, 0, VK_ESCAPE) != FALSE;
    ::SetTimer(hwnd, kTickTimer, 1000, nullptr);
    ::SetWindowPos(hwnd, HWND_TOPMOST, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
        SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ::UpdateWindow(hwnd);
}

void CCountdownWnd::Stop()
{
    if (!running) return;
    running = false;
    ::KillTimer(hwnd, kTickTimer);
    if (escapeHeld) ::UnregisterHotKey(hwnd, kEscapeHotkeyId);
    escapeHeld = false;
    ShowWindow(SW_HIDE);
}

void CCountdownWnd::OnTimer()
{
    if (!running) return;
    if (--secondsLeft > 0) {
        ::InvalidateRect(hwnd, nullptr, FALSE);
        ::UpdateWindow(hwnd);
        return;
    }
    Finish(false);
}

void CCountdownWnd::Finish(bool cancelled)
{
    running = false;
    ::KillTimer(hwnd, kTickTimer);
    // Escape is given back before anything else happens: the overlay that may follow takes it itself.
    if (escapeHeld) ::UnregisterHotKey(hwnd, kEscapeHotkeyId);
    escapeHeld = false;
    if (cancelled) {
        ShowWindow(SW_HIDE);
        if (events.cancelled) events.cancelled();
        return;
    }
    HideAndWaitGone();
    if (events.finished) events.finished();
}

namespace {

// The colours of a `width` x `height` picture that `draw` makes in a 32-bit context, without their
// fourth byte; empty where the memory cannot be had.
template <typename Draw>
std::vector<DWORD> DrawnPixels(int width, int height, Draw draw)
{
    std::vector<DWORD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    kit::WindowDC screen(nullptr);
    kit::UniqueDC memory(::CreateCompatibleDC(screen.get()));
    BITMAPINFO format{};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    kit::UniqueBitmap section(::CreateDIBSection(screen.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !section || bits == nullptr) return {};
    {
        kit::SelectObjectGuard select(memory.get(), section.get());
        draw(memory.get(), screen.get());
        ::GdiFlush();
    }
    const DWORD* source = static_cast<const DWORD*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = source[i] & 0x00FFFFFF;
    return pixels;
}

} // namespace

std::vector<DWORD> CCountdownWnd::ReadScreen(const RECT& area) const
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    return DrawnPixels(width, height, [&](HDC memory, HDC screen) {
        ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    });
}

void CCountdownWnd::HideAndWaitGone()
{
    const int width = placed.right - placed.left;
    const int height = placed.bottom - placed.top;
    // The countdown's own picture, and the pixels of it that the screen shows now (a window above it,
    // such as a menu, may cover some).
    const std::vector<DWORD> own =
        DrawnPixels(width, height, [&](HDC memory, HDC) { Paint(memory, SIZE{width, height}, secondsLeft, dpi); });
    const std::vector<DWORD> shown = ReadScreen(placed);
    ShowWindow(SW_HIDE);
    if (shown.size() != own.size()) return;
    std::vector<size_t> visible;
    for (size_t i = 0; i < own.size(); ++i) {
        if (shown[i] == own[i]) visible.push_back(i);
    }
    if (visible.empty()) return;
    // Hiding only asks the X server to unmap the window: the area below is repainted afterwards, by
    // the server for the root window, by its owner for another program's window, which may take a while
    // and leaves the countdown's pixels on the screen until then. So the screen is read until hardly
    // any of the pixels it showed of the countdown are left and two reads in a row agree.
    const DWORD start = ::GetTickCount();
    std::vector<DWORD> previous;
    while (::GetTickCount() - start < g_goneTimeoutMs) {
        std::vector<DWORD> now = ReadScreen(placed);
        if (now.size() != own.size()) return;
        size_t left = 0;
        for (size_t i : visible) left += now[i] == own[i] ? 1 : 0;
        if (left * 8 <= visible.size() && now == previous) return;
        previous = std::move(now);
        ::Sleep(15);
    }
}

void CCountdownWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    const RECT client = ClientRect();
    Paint(dc, SIZE{client.right - client.left, client.bottom - client.top}, secondsLeft, dpi);
    ::EndPaint(hwnd, &ps);
}

void CCountdownWnd::Paint(HDC dc, SIZE size, int secondsLeft, UINT dpi)
{
    // The title band's ink on the frame's grey, in an outline like the frame's.
    {
        kit::UniqueBrush brush(::CreateSolidBrush(RGB(59, 74, 94)));
        kit::UniquePen pen(kit::CreateOutlinePen(RGB(31, 116, 212), dpi));
        kit::SelectObjectGuard selectBrush(dc, brush.get());
        kit::SelectObjectGuard selectPen(dc, pen.get());
        ::Rectangle(dc, 0, 0, size.cx, size.cy);
    }
    const int previousMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColor = ::SetTextColor(dc, RGB(255, 255, 255));
    const int split = size.cy * 5 / 8;
    {
        kit::UniqueFont big(::CreateFontW(kit::ScaleForDpi(34, dpi), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0,
            OUT_TT_PRECIS, 0, ANTIALIASED_QUALITY, 0, L"Arial"));
        kit::SelectObjectGuard selectFont(dc, big.get());
        const std::wstring number = std::to_wstring(secondsLeft);
        RECT rc{0, kit::ScaleForDpi(4, dpi), size.cx, split + kit::ScaleForDpi(2, dpi)};
        ::DrawTextW(dc, number.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    {
        ::SetTextColor(dc, RGB(191, 216, 246));
        kit::UniqueFont small(::CreateFontW(kit::ScaleForDpi(13, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 0,
            OUT_TT_PRECIS, 0, ANTIALIASED_QUALITY, 0, L"Arial"));
        kit::SelectObjectGuard selectFont(dc, small.get());
        RECT rc{0, split, size.cx, size.cy - kit::ScaleForDpi(6, dpi)};
        ::DrawTextW(dc, L"Esc cancels", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SetTextColor(dc, previousColor);
    ::SetBkMode(dc, previousMode);
}
