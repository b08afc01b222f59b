// The favorites panel along the bottom of the main window.
#pragma once

#include "favorites/FavoriteList.h"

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
