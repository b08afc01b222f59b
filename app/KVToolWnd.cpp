#include "app/KVToolWnd.h"

#include "kit/Dpi.h"
#include "kit/Handles.h"

namespace {

constexpr int kButtonLeft = 10;
constexpr int kButtonTop = 5;
constexpr int kButtonPitch = 49; // 48-pixel buttons with a one-pixel gap
constexpr int kButtonSize = 48;
constexpr int kReadoutGap = 12;   // between the last button and the readout
constexpr int kReadoutMargin = 10; // between the readout and the strip's right edge

std::wstring FormatZoom(int zoomPercent) { return std::to_wstring(zoomPercent) + L" %"; }

} // namespace

CKVToolWnd::CKVToolWnd(CommandTarget* target) : buttons(MakeToolButtons(target)) {}

bool CKVToolWnd::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_ERASEBKGND:
        return kit::Handled(result, OnEraseBackground(reinterpret_cast<HDC>(wp)));
    case WM_CREATE:
        return kit::Handled(result, OnCreate());
    case WM_SIZE:
        OnSize();
        return kit::Handled(result);
    case WM_MOUSEMOVE:
        // Over a disabled button: its tooltip, which the button cannot show itself.
        kit::PictureButton::OfferParentMouseMove(hwnd, lp);
        break;
    case WM_TIMER:
        if (wp != kNoteTimer) break;
        OnNoteTimer();
        return kit::Handled(result);
    }
    return kit::ReflectNotifications(msg, wp, lp, result);
}

kit::Window CKVToolWnd::Button(int index) const
{
    return index >= 0 && index < kButtonCount ? buttons[static_cast<size_t>(index)]->Window() : kit::Window();
}

void CKVToolWnd::ShowCommandStates(const commands::CommandState& state)
{
    for (const auto& button : buttons) {
        const kit::Window window = button->Window();
        if (window.Handle() != nullptr) window.EnableWindow(commands::IsCommandAvailable(button->Command(), state));
        // A button whose command changes with the state says what it does now.
        const wchar_t* tip = commands::ToolTipFor(button->Command(), state);
        if (tip != nullptr && button->Picture().ToolTipText() != tip) button->Picture().SetToolTipText(tip);
    }
}

std::wstring CKVToolWnd::FormatReadout(SIZE imageSize, int zoomPercent)
{
    return std::to_wstring(imageSize.cx) + L" x " + std::to_wstring(imageSize.cy) + L"  " + FormatZoom(zoomPercent);
}

void CKVToolWnd::SetReadout(SIZE imageSize, int zoomPercent)
{
    std::wstring text = FormatReadout(imageSize, zoomPercent);
    // An unchanged text causes no repaint. The zoom is part of the text, so an equal text also
    // means that readoutZoom is still right.
    if (text == readout) return;
    readout = std::move(text);
    readoutZoom = zoomPercent;
    InvalidateReadout();
}

void CKVToolWnd::ClearReadout()
{
    // readoutZoom may stay stale here, since DrawReadout returns on an empty text before it looks
    // at the zoom.
    if (readout.empty()) return;
    readout.clear();
    InvalidateReadout();
}

void CKVToolWnd::ShowNote(std::wstring text)
{
    note = std::move(text);
    InvalidateReadout();
    // A second note starts the time again.
    if (hwnd != nullptr) ::SetTimer(hwnd, kNoteTimer, kNoteMs, nullptr);
}

void CKVToolWnd::OnNoteTimer()
{
    ::KillTimer(hwnd, kNoteTimer);
    note.clear();
    InvalidateReadout();
}

RECT CKVToolWnd::ReadoutRect() const
{
    const RECT client = ClientRect();
    const UINT dpi = kit::DpiForWindow(hwnd);
    // The offsets are summed first and scaled once, so rounding does not add up: 10 + 49 * 10 + 48
    // + 12 = 560 before scaling. With a client area 640 wide at 96 DPI the readout runs from 560
    // to 630.
    const int left =
        kit::ScaleForDpi(kButtonLeft + kButtonPitch * (kButtonCount - 1) + kButtonSize + kReadoutGap, dpi);
    const int edge = kit::ScaleForDpi(1, dpi);
    RECT rc{left, client.top + edge, client.right - kit::ScaleForDpi(kReadoutMargin, dpi), client.bottom - edge};
    // A strip that ends before the readout starts gives an empty rectangle, not an inverted one;
    // DrawReadout then draws nothing.
    if (rc.right < rc.left) rc.right = rc.left;
    return rc;
}

// A readout set before the window exists is just kept and appears with the first erase. The erase
// flag is needed below, because the text is drawn while erasing and not in WM_PAINT.
void CKVToolWnd::InvalidateReadout()
{
    if (hwnd == nullptr) return;
    const RECT rc = ReadoutRect();
    ::InvalidateRect(hwnd, &rc, TRUE);
}

void CKVToolWnd::DrawReadout(HDC dc)
{
    if (readout.empty() && note.empty()) return;
    RECT rc = ReadoutRect();
    if (rc.right <= rc.left) return;
    kit::UniqueFont font(::CreateFontW(kit::ScaleForDpi(17, kit::DpiForWindow(hwnd)), 0, 0, 0, FW_DONTCARE, FALSE,
        FALSE, FALSE, 0, OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, L"Arial"));
    kit::SelectObjectGuard selectFont(dc, font.get());
    if (!note.empty()) {
        // A name too long for the place loses its middle, not its end: the extension still shows.
        const int previousMode = ::SetBkMode(dc, TRANSPARENT);
        const COLORREF previousColor = ::SetTextColor(dc, kNoteColor);
        ::DrawTextW(dc, note.c_str(), static_cast<int>(note.size()), &rc,
            DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
        ::SetTextColor(dc, previousColor);
        ::SetBkMode(dc, previousMode);
        return;
    }
    // Where the strip is too narrow for the whole text the zoom alone is shown, and where even that
    // does not fit, nothing: a text cut off would show a wrong number.
    std::wstring text = readout;
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    if (extent.cx > rc.right - rc.left) {
        text = FormatZoom(readoutZoom);
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        if (extent.cx > rc.right - rc.left) return;
    }
    const int previousMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColor = ::SetTextColor(dc, kReadoutColor);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, previousColor);
    ::SetBkMode(dc, previousMode);
}

LRESULT CKVToolWnd::OnCreate()
{
    // All of them share control id 0: the reflected click finds its button by window handle.
    for (const auto& button : buttons) button->CreateIn(hwnd);
    // Before the first image: the commands that need one are disabled.
    ShowCommandStates(commands::CommandState{});
    return 0;
}

void CKVToolWnd::OnSize()
{
    const UINT dpi = kit::DpiForWindow(hwnd);
    const int size = kit::ScaleForDpi(kButtonSize, dpi);
    for (int i = 0; i < kButtonCount; ++i) {
        // Each position is scaled from its full offset, not from the previous button: slot 3
        // starts at 10 + 49 * 3 = 157 before scaling.
        Button(i).MoveWindow(kit::ScaleForDpi(kButtonLeft + kButtonPitch * i, dpi), kit::ScaleForDpi(kButtonTop, dpi),
            size, size, true);
    }
    // The readout is right-aligned: a new width moves it.
    InvalidateReadout();
}

LRESULT CKVToolWnd::OnEraseBackground(HDC dc)
{
    RECT rc = ClientRect();
    kit::UniqueBrush brush(::CreateSolidBrush(RGB(245, 245, 245)));
    kit::UniquePen pen(kit::CreateOutlinePen(RGB(214, 215, 222), kit::DpiForWindow(hwnd)));
    kit::SelectObjectGuard selectBrush(dc, brush.get());
    kit::SelectObjectGuard selectPen(dc, pen.get());
    ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    // The rectangle has just covered the whole client area, so the readout must follow it.
    // Returning 1 tells Windows that the background is done.
    DrawReadout(dc);
    return 1;
}
