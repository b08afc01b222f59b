// The frame-window base: a top-level window whose destruction ends the thread's message loop.
#pragma once

#include "kit/WindowImpl.h"

namespace kit {

constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD kFrameExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;

template <class T>
class FrameWindowImpl : public WindowImpl<T> {
public:
    static WindowClassInfo GetWndClassInfo()
    {
        WindowClassInfo info{T::kClassName};
        info.style = 0;
        return info;
    }

    // Created at the system's default place and size when `rc` is empty.
    HWND Create(HWND parent = nullptr, const RECT& rc = RECT{}, const wchar_t* text = nullptr, DWORD style = kFrameStyle,
        DWORD exStyle = kFrameExStyle)
    {
        return WindowImpl<T>::Create(parent, rc, text, style, exStyle);
    }

    bool ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT&) override
    {
        if (msg == WM_DESTROY) {
            // Declines, so the default handling still runs.
            if (!(this->Style() & (WS_CHILD | WS_POPUP))) ::PostQuitMessage(1);
        }
        return false;
    }
};

} // namespace kit
