// The favorites panel along the bottom of the main window.
#pragma once

#include "kit/WindowImpl.h"

class CKVFrameWnd;

class CFavoriteList : public kit::WindowImpl<CFavoriteList> {
public:
    KIT_WINDOW_CLASS(CFavoriteList)

    explicit CFavoriteList(CKVFrameWnd* frame) : frame(frame) {}
    bool ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
    void ClearCurrentFavorite() {}

private:
    CKVFrameWnd* frame; // not owned
};

class CFavoriteWnd : public kit::WindowImpl<CFavoriteWnd> {
public:
    KIT_WINDOW_CLASS(CFavoriteWnd)

    explicit CFavoriteWnd(CKVFrameWnd* frame) : frame(frame), list(frame) {}
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        return kit::ReflectNotifications(msg, wp, lp, result);
    }
    CFavoriteList& List() { return list; }

private:
    CKVFrameWnd* frame; // not owned
    CFavoriteList list;
};
