// A pinned image: a borderless topmost window of its own showing a copy of an image at 100 % at first.
// Dragged it moves, the wheel zooms it about the pointer, Ctrl+wheel fades it (a layered window),
// double-click or Escape closes it, and its context menu copies, saves or closes it. It belongs to no
// other window: minimising the main frame for a capture leaves it where it is.
#pragma once

#include "kit/Handles.h"
#include "kit/WindowImpl.h"

#include <functional>

class CPinWnd;

// What a pin asks of whoever opened it.
struct PinEvents {
    std::function<void(HWND owner, HBITMAP image)> copy;
    std::function<void(HWND owner, HBITMAP image, const SYSTEMTIME& madeAt)> saveAs;
    // The window is gone (WM_NCDESTROY); the callee may delete the object then.
    std::function<void(CPinWnd* pin)> closed;
};

class CPinWnd : public kit::WindowImpl<CPinWnd> {
public:
    KIT_WINDOW_CLASS(CKVPinWnd)
    static kit::WindowClassInfo GetWndClassInfo()
    {
        kit::WindowClassInfo info{kClassName};
        info.background = 0; // the picture covers the whole window
        info.cursor = IDC_SIZEALL;
        return info;
    }

    static constexpr DWORD kStyle = WS_POPUP;
    static constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED;
    // The context menu's items.
    enum MenuItem : UINT { kMenuCopy = 1, kMenuSaveAs, kMenuClose };

    // Takes the image; `madeAt` names the file it is saved to.
    CPinWnd(kit::UniqueBitmap image, const SYSTEMTIME& madeAt, PinEvents events);
    ~CPinWnd() override;

    // Creates the window at `place` (its size, the image's at 100 %) and shows it with the keyboard.
    HWND CreateAt(const RECT& place);

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    int ZoomPercent() const { return zoom; }
    int OpacityPercent() const { return opacity; }
    SIZE ImageSize() const { return imageSize; }
    HBITMAP Image() const { return image.get(); }

    // What a wheel notch, with Ctrl or without, does at `pointer` (screen coordinates).
    void ZoomBy(int notches, POINT pointer);
    void FadeBy(int notches);

protected:
    void OnFinalMessage(HWND) override;

private:
    void OnPaint();
    void OnLButtonDown(POINT p);
    void OnMouseMove();
    void OnLButtonUp();
    void OnContextMenu(POINT screen);

    kit::UniqueBitmap image;
    SYSTEMTIME madeAt;
    PinEvents events;
    SIZE imageSize{0, 0};
    int zoom = 100;
    int opacity = 100;
    bool dragging = false;
    POINT dragStart{0, 0};   // the pointer at the press, screen coordinates
    POINT windowStart{0, 0}; // the window's corner then
};
