// The list of favorites: a list view whose items are drawn entirely by the list itself.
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
