#include "bench/ReferenceOverlay.h"

#include <windowsx.h>

#include <cwchar>
#include <initializer_list>

namespace bench {
namespace {

constexpr wchar_t kClassName[] = L"KestravaBenchReferenceOverlay";
constexpr int kLens = 200;
constexpr int kGap = 30;
// kLens should stay a multiple of 2 * kZoom: OnPaint divides in integers, and a remainder would
// make the real magnification differ from the printed one.
constexpr int kZoom = 4;

// Orders the corners so that a drag in any direction works: (300,50) and (100,80) give
// {100,50,300,80}.
RECT Normalized(POINT a, POINT b)
{
    return RECT{a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y};
}

bool IsEmptySelection(const RECT& rc) { return rc.right - rc.left <= 0 || rc.bottom - rc.top <= 0; }

} // namespace

ReferenceOverlay::~ReferenceOverlay() { Close(); }

HWND ReferenceOverlay::Open(HBITMAP snapshot, const RECT& monitor)
{
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &ReferenceOverlay::WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_CROSS);
        wc.lpszClassName = kClassName;
        return ::RegisterClassW(&wc);
    }();
    (void)registered;
    const int width = monitor.right - monitor.left;
    const int height = monitor.bottom - monitor.top;

    {
        const kit::WindowDC screen(nullptr);
        snapshotCanvas.Create(screen.get(), width, height);
        dimmedCanvas.Create(screen.get(), width, height);
    }
    {
        const kit::UniqueDC source(::CreateCompatibleDC(snapshotCanvas.get()));
        const kit::SelectObjectGuard select(source.get(), snapshot);
        ::BitBlt(snapshotCanvas.get(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
    }
    // Darkened once: the snapshot at alpha 200 over black.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, 0};
    // Gdi32's AlphaBlend, as the panel uses it: the benchmark imports the DLLs the program does.
    ::GdiAlphaBlend(dimmedCanvas.get(), 0, 0, width, height, snapshotCanvas.get(), 0, 0, width, height, blend);

    window = ::CreateWindowExW(WS_EX_TOPMOST, kClassName, L"", WS_POPUP, monitor.left, monitor.top, width, height,
        nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    ::ShowWindow(window, SW_SHOW);
    ::SetForegroundWindow(window);
    ::UpdateWindow(window);
    return window;
}

void ReferenceOverlay::Close()
{
    // The window may already be gone, for example closed through DefWindowProcW, which leaves this
    // field set. It is destroyed before the canvases it paints from.
    if (window != nullptr && ::IsWindow(window)) ::DestroyWindow(window);
    window = nullptr;
    snapshotCanvas.Reset();
    dimmedCanvas.Reset();
    dragging = false;
    lens = sizeLine = RECT{};
}

LRESULT CALLBACK ReferenceOverlay::WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    }
    // Null for messages that arrive before WM_NCCREATE; those go to the default handler, as does
    // WM_NCCREATE itself so that creation continues.
    auto* self = reinterpret_cast<ReferenceOverlay*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        switch (msg) {
        case WM_ERASEBKGND:
            // Claims the erase as done: OnPaint covers the whole update region, and a separate
            // erase would flicker.
            return 1;
        case WM_PAINT:
            self->OnPaint();
            return 0;
        case WM_MOUSEMOVE:
            // The macros keep the sign, which matters because a captured mouse can report negative
            // positions left of or above the window.
            self->OnMouseMove(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        case WM_LBUTTONDOWN:
            // Both points start equal, so the selection is empty until the mouse moves.
            self->start = self->cursor = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            self->dragging = true;
            ::SetCapture(window);
            return 0;
        case WM_LBUTTONUP:
            self->dragging = false;
            ::ReleaseCapture();
            return 0;
        }
    }
    return ::DefWindowProcW(window, msg, wp, lp);
}

RECT ReferenceOverlay::Selection() const { return dragging ? Normalized(start, cursor) : RECT{}; }

void ReferenceOverlay::AddLens(HRGN dirty) const
{
    // Before the first move both rectangles are empty and add nothing.
    for (const RECT& rc : {lens, sizeLine}) {
        const kit::UniqueRegion part(::CreateRectRgnIndirect(&rc));
        ::CombineRgn(dirty, dirty, part.get(), RGN_OR);
    }
}

void ReferenceOverlay::AddSelection(HRGN dirty, const RECT& before, const RECT& after) const
{
    // The pixels whose kind changes lie between the two rectangles; both frames change too.
    const kit::UniqueRegion changed(::CreateRectRgnIndirect(&before));
    const kit::UniqueRegion other(::CreateRectRgnIndirect(&after));
    ::CombineRgn(changed.get(), changed.get(), other.get(), RGN_XOR);
    ::CombineRgn(dirty, dirty, changed.get(), RGN_OR);
    // The XOR misses frame pixels inside both rectangles. Growing from {100,100,200,200} to
    // {100,100,210,200} changes columns 200 to 209, yet the old frame at column 199 must go too,
    // so the edges are added separately.
    for (const RECT& rc : {before, after}) {
        if (IsEmptySelection(rc)) continue;
        // Right and bottom are exclusive, so the last frame column is right - 1 and the last row
        // bottom - 1, matching what Rectangle draws.
        const RECT edges[] = {{rc.left, rc.top, rc.right, rc.top + 1}, {rc.left, rc.bottom - 1, rc.right, rc.bottom},
            {rc.left, rc.top, rc.left + 1, rc.bottom}, {rc.right - 1, rc.top, rc.right, rc.bottom}};
        for (const RECT& edge : edges) {
            ::SetRectRgn(other.get(), edge.left, edge.top, edge.right, edge.bottom);
            ::CombineRgn(dirty, dirty, other.get(), RGN_OR);
        }
    }
}

void ReferenceOverlay::OnMouseMove(POINT p)
{
    // What changed is gathered into one region and invalidated at once.
    const kit::UniqueRegion dirtyRegion(::CreateRectRgn(0, 0, 0, 0));
    HRGN dirty = dirtyRegion.get();
    // Taken before `cursor` changes, because Selection() computes from it; likewise the first
    // AddLens must run before `lens` and `sizeLine` are overwritten.
    const RECT before = Selection();
    cursor = p;
    AddSelection(dirty, before, Selection());
    AddLens(dirty);
    RECT client{};
    ::GetClientRect(window, &client);
    // The lens changes sides near the right or bottom edge. In a client 1920 wide, x = 1000 puts
    // its left at 1030, while x = 1800 gives 2000 > 1920 and so 1570, ending 30 short of the
    // cursor.
    const int left = p.x + kLens > client.right ? p.x - kGap - kLens : p.x + kGap;
    const int top = p.y + kLens > client.bottom ? p.y - kGap - kLens : p.y + kGap;
    lens = RECT{left, top, left + kLens, top + kLens};
    sizeLine = RECT{lens.left, lens.bottom + 5, lens.right, lens.bottom + 25};
    AddLens(dirty);
    ::InvalidateRgn(window, dirty, FALSE);
    ::UpdateWindow(window);
}

void ReferenceOverlay::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(window, &ps);
    const RECT& area = ps.rcPaint;
    // Drawing is clipped to the update region, so only the dirty rectangles are touched.
    ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, dimmedCanvas.get(), area.left, area.top,
        SRCCOPY);
    const RECT selection = Selection();
    // With the null brush Rectangle draws only the outline and leaves the copied picture inside
    // intact.
    HGDIOBJ previousBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    if (!IsEmptySelection(selection)) {
        ::BitBlt(dc, selection.left, selection.top, selection.right - selection.left, selection.bottom - selection.top,
            snapshotCanvas.get(), selection.left, selection.top, SRCCOPY);
        ::Rectangle(dc, selection.left, selection.top, selection.right, selection.bottom);
    }
    // Empty until the first mouse move, so the first paint shows just the dimmed picture. Drawn
    // after the selection, the lens lies on top of it.
    if (!::IsRectEmpty(&lens)) {
        // 200 / 2 / 4 = 25, so 50 x 50 source pixels around the cursor fill the 200 x 200 lens.
        const int half = kLens / 2 / kZoom;
        ::StretchBlt(dc, lens.left, lens.top, kLens, kLens, snapshotCanvas.get(), cursor.x - half, cursor.y - half, 2 * half,
            2 * half, SRCCOPY);
        ::Rectangle(dc, lens.left, lens.top, lens.right, lens.bottom);
        ::BitBlt(dc, sizeLine.left, sizeLine.top, kLens, sizeLine.bottom - sizeLine.top, dimmedCanvas.get(), sizeLine.left,
            sizeLine.top, SRCCOPY);
        wchar_t text[64];
        // Without a drag the selection is empty and the text reads 0 * 0 (400%).
        std::swprintf(text, 64, L" %ld * %ld (%d%%)", selection.right - selection.left,
            selection.bottom - selection.top, kZoom * 100);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(10, 100, 200));
        RECT line = sizeLine;
        ::DrawTextW(dc, text, -1, &line, DT_CENTER | DT_VCENTER);
    }
    ::SelectObject(dc, previousBrush);
    ::EndPaint(window, &ps);
}

} // namespace bench
