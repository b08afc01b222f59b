// The minimize, maximize/restore and close buttons of the title band.
#pragma once

#include "kit/WindowImpl.h"

template <class T>
class CaptionButtonBase : public kit::WindowImpl<T> {
public:
    static kit::WindowClassInfo GetWndClassInfo()
    {
        kit::WindowClassInfo info{T::kClassName};
        info.superclass = L"BUTTON";
        return info;
    }
    HWND Create(HWND parent) { return kit::WindowImpl<T>::Create(parent, RECT{}, T::kText); }

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == kit::kReflectedCommand && HIWORD(wp) == BN_CLICKED) {
            static_cast<T*>(this)->OnClicked();
            result = 0;
            return true;
        }
        if (msg >= kit::kReflectBase && msg < kit::kReflectBase + 0x400) {
            result = kit::DefaultReflectionHandler(window, msg, wp, lp);
            return true;
        }
        return false;
    }
};

class CMinimizeWindowButton : public CaptionButtonBase<CMinimizeWindowButton> {
public:
    KIT_WINDOW_CLASS(CMinimizeWindowButton)
    static constexpr const wchar_t* kText = L"_";
    void OnClicked() { ::PostMessageW(Parent(), WM_SYSCOMMAND, SC_MINIMIZE, 0); }
};

class CMaximizeWindowButton : public CaptionButtonBase<CMaximizeWindowButton> {
public:
    KIT_WINDOW_CLASS(CMaximizeWindowButton)
    static constexpr const wchar_t* kText = L"[]";
    void OnClicked()
    {
        if (state == 1) ::PostMessageW(Parent(), WM_SYSCOMMAND, SC_RESTORE, 0);
        if (state == 0) ::PostMessageW(Parent(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    }
    void SetMaximizedState(int newState) { state = newState; }
    int State() const { return state; }

private:
    int state = -1;
};

class CCloseWindowButton : public CaptionButtonBase<CCloseWindowButton> {
public:
    KIT_WINDOW_CLASS(CCloseWindowButton)
    static constexpr const wchar_t* kText = L"X";
    void OnClicked() { ::PostMessageW(Parent(), WM_CLOSE, 0, 0); }
};
