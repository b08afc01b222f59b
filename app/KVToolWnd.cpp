#include "app/KVToolWnd.h"

#include "kit/Handles.h"

namespace {

constexpr int kButtonLeft = 10;
constexpr int kButtonTop = 5;
constexpr int kButtonPitch = 49; // 48-pixel buttons with a one-pixel gap
constexpr int kButtonSize = 48;

} // namespace

CKVToolWnd::CKVToolWnd(CKVFrameWnd* frame)
    : captureFullScreenButton(frame), captureWindowButton(frame), captureRegionButton(frame),
      zoomInButton(frame), zoomOutButton(frame), msPaintButton(frame), favoriteButton(frame), copyButton(frame),
      environmentButton(frame)
{
}

bool CKVToolWnd::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_ERASEBKGND:
        result = OnEraseBackground(reinterpret_cast<HDC>(wp));
        return true;
    case WM_CREATE:
        result = OnCreate();
        return true;
    case WM_SIZE:
        OnSize();
        result = 0;
        return true;
    }
    return kit::ReflectNotifications(msg, wp, lp, result);
}

kit::Window CKVToolWnd::Button(int index) const
{
    const kit::Window buttons[kButtonCount] = {captureFullScreenButton, captureWindowButton, captureRegionButton,
        zoomInButton, zoomOutButton, msPaintButton, favoriteButton, copyButton, environmentButton, aboutButton};
    return index >= 0 && index < kButtonCount ? buttons[index] : kit::Window();
}

void CKVToolWnd::EnableImageButtons()
{
    zoomInButton.EnableWindow(true);
    zoomOutButton.EnableWindow(true);
    msPaintButton.EnableWindow(true);
    copyButton.EnableWindow(true);
}

LRESULT CKVToolWnd::OnCreate()
{
    // All ten share control id 0: the reflected click finds its button by window handle.
    captureFullScreenButton.Create(hwnd);
    captureWindowButton.Create(hwnd);
    captureRegionButton.Create(hwnd);
    zoomInButton.Create(hwnd);
    zoomOutButton.Create(hwnd);
    msPaintButton.Create(hwnd);
    favoriteButton.Create(hwnd);
    copyButton.Create(hwnd);
    environmentButton.Create(hwnd);
    aboutButton.Create(hwnd);

    zoomInButton.EnableWindow(false);
    zoomOutButton.EnableWindow(false);
    msPaintButton.EnableWindow(false);
    favoriteButton.EnableWindow(false);
    copyButton.EnableWindow(false);
    environmentButton.EnableWindow(true);
    return 0;
}

void CKVToolWnd::OnSize()
{
    for (int i = 0; i < kButtonCount; ++i)
        Button(i).MoveWindow(kButtonLeft + kButtonPitch * i, kButtonTop, kButtonSize, kButtonSize, true);
}

LRESULT CKVToolWnd::OnEraseBackground(HDC dc)
{
    RECT rc = ClientRect();
    kit::UniqueBrush brush(::CreateSolidBrush(RGB(245, 245, 245)));
    kit::UniquePen pen(::CreatePen(PS_SOLID, 1, RGB(214, 215, 222)));
    kit::SelectObjectGuard selectBrush(dc, brush.get());
    kit::SelectObjectGuard selectPen(dc, pen.get());
    ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    return 1;
}
