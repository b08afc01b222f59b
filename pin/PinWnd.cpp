/*
 * Shows one bitmap in a window of its own and turns mouse, wheel, key and menu messages into
 * moves, zooms, fades and calls to its opener. ProcessWindowMessage routes the messages; the
 * handlers change zoom and opacity, and OnPaint scales from the unchanged bitmap, so zooming out
 * and in again loses nothing. A close by the user ends in OnFinalMessage, where the opener is told
 * and may delete the object.
 */
#include "pin/PinWnd.h"

#include "pin/PinGeometry.h"

#include <windowsx.h>

#include <utility>

CPinWnd::CPinWnd(kit::UniqueBitmap image, const SYSTEMTIME& madeAt, PinEvents events)
    : image(std::move(image)), madeAt(madeAt), events(std::move(events))
{
    // The parameter of the same name has been moved from by now, hence this->image. If the bitmap
    // cannot be described, imageSize stays 0 by 0.
    BITMAP description{};
    if (this->image && ::GetObjectW(this->image.get(), sizeof(description), &description))
        imageSize = SIZE{description.bmWidth, description.bmHeight};
}

CPinWnd::~CPinWnd()
{
    // Destroying the window leads to OnFinalMessage, which would call closed for an object already
    // being deleted; clearing it first prevents a second delete.
    if (hwnd != nullptr) {
        events.closed = nullptr; // the owner is deleting it now
        ::DestroyWindow(hwnd);
    }
}

HWND CPinWnd::CreateAt(const RECT& place)
{
    // No owner: an owned window would be hidden with its owner, and the frame is minimised for every capture.
    if (Create(nullptr, place, L"Kestrava pin", kStyle, kExStyle) == nullptr) return nullptr;
    ::SetLayeredWindowAttributes(hwnd, 0, pin::AlphaForOpacity(opacity), LWA_ALPHA);
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd); // Escape closes it at once
    return hwnd;
}

bool CPinWnd::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return kit::Handled(result);
    case WM_ERASEBKGND:
        return kit::Handled(result, 1); // painted whole by WM_PAINT
    case WM_LBUTTONDOWN:
        OnLButtonDown(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return kit::Handled(result);
    case WM_MOUSEMOVE:
        OnMouseMove();
        return kit::Handled(result);
    case WM_LBUTTONUP:
        OnLButtonUp();
        return kit::Handled(result);
    case WM_CAPTURECHANGED:
        // Also arrives when another window takes the capture, so a drag cut short does not go on
        // with the next move.
        dragging = false;
        return kit::Handled(result);
    case WM_LBUTTONDBLCLK:
        // May end with this object deleted through closed, so no member is touched after it.
        DestroyWindow();
        return kit::Handled(result);
    case WM_MOUSEWHEEL: {
        const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
        if (GET_KEYSTATE_WPARAM(wp) & MK_CONTROL) {
            FadeBy(notches);
        } else {
            // Wheel messages carry screen coordinates, unlike button messages, and ZoomBy expects
            // them.
            ZoomBy(notches, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        }
        return kit::Handled(result);
    }
    case WM_KEYDOWN:
        if (wp == VK_ESCAPE) DestroyWindow();
        return kit::Handled(result);
    case WM_CONTEXTMENU:
        OnContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return kit::Handled(result);
    }
    return false;
}

void CPinWnd::OnPaint()
{
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(hwnd, &paint);
    const RECT client = ClientRect();
    kit::UniqueDC source(::CreateCompatibleDC(dc));
    if (source && image) {
        // Declared after source, so it is destroyed first, before the DC the bitmap is selected
        // into.
        kit::SelectObjectGuard select(source.get(), image.get());
        if (zoom == pin::kActualSize) {
            ::BitBlt(dc, 0, 0, imageSize.cx, imageSize.cy, source.get(), 0, 0, SRCCOPY);
        } else {
            // Enlarged, each image pixel stays a sharp square; reduced, the pixels are averaged.
            const int previous = ::SetStretchBltMode(dc, zoom > pin::kActualSize ? COLORONCOLOR : HALFTONE);
            ::SetBrushOrgEx(dc, 0, 0, nullptr);
            ::StretchBlt(dc, 0, 0, client.right, client.bottom, source.get(), 0, 0, imageSize.cx, imageSize.cy,
                SRCCOPY);
            ::SetStretchBltMode(dc, previous);
        }
    }
    ::EndPaint(hwnd, &paint);
}

void CPinWnd::ZoomBy(int notches, POINT pointer)
{
    const int next = pin::ZoomAfterNotches(zoom, notches);
    if (next == zoom) return;
    // Needs the old zoom to find the image point under the pointer, so zoom changes only
    // afterwards.
    const RECT place = pin::ZoomedAboutPoint(WindowRect(), imageSize, zoom, next, pointer);
    zoom = next;
    ::SetWindowPos(hwnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(false);
}

void CPinWnd::FadeBy(int notches)
{
    const int next = pin::OpacityAfterNotches(opacity, notches);
    if (next == opacity) return;
    opacity = next;
    ::SetLayeredWindowAttributes(hwnd, 0, pin::AlphaForOpacity(opacity), LWA_ALPHA);
}

void CPinWnd::OnLButtonDown(POINT)
{
    // Moved by hand rather than by the system's move loop: the pointer's own steps, under any window manager.
    dragging = true;
    ::GetCursorPos(&dragStart);
    const RECT rc = WindowRect();
    windowStart = POINT{rc.left, rc.top};
    ::SetCapture(hwnd);
}

void CPinWnd::OnMouseMove()
{
    // The new place is reckoned from the press, not from the last move, so errors cannot add up:
    // pressed at x 500 with the window at 400, a pointer at 530 puts the window at 430.
    if (!dragging) return;
    POINT now{};
    ::GetCursorPos(&now);
    ::SetWindowPos(hwnd, nullptr, windowStart.x + now.x - dragStart.x, windowStart.y + now.y - dragStart.y, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPinWnd::OnLButtonUp()
{
    if (!dragging) return;
    dragging = false;
    ::ReleaseCapture();
}

void CPinWnd::OnContextMenu(POINT screen)
{
    if (screen.x == -1 && screen.y == -1) { // from the keyboard: at the window's corner
        const RECT rc = WindowRect();
        screen = POINT{rc.left, rc.top};
    }
    HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) return;
    const kit::ScopeExit destroyMenu([menu] { ::DestroyMenu(menu); });
    ::AppendMenuW(menu, MF_STRING, kMenuCopy, L"&Copy");
    ::AppendMenuW(menu, MF_STRING, kMenuSaveAs, L"Save &as...");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kMenuClose, L"C&lose");
    // TPM_RETURNCMD returns the chosen item instead of sending WM_COMMAND; dismissing the menu
    // gives 0, which matches no case.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, hwnd, nullptr));
    switch (chosen) {
    case kMenuCopy:
        // An unset callback is skipped, since calling an empty std::function throws. The bitmap is
        // only lent: the pin still owns it.
        if (events.copy) events.copy(hwnd, image.get());
        break;
    case kMenuSaveAs:
        if (events.saveAs) events.saveAs(hwnd, image.get(), madeAt);
        break;
    case kMenuClose: DestroyWindow(); break;
    }
}

// The callback is moved into a local because deleting this object destroys events, and a function
// object must outlive its own call.
void CPinWnd::OnFinalMessage(HWND)
{
    // May delete this object: nothing of it is touched after the call.
    if (auto closed = std::move(events.closed)) closed(this);
}
