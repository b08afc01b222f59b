// The strip of ten command buttons under the title band.
#pragma once

#include "kit/WindowImpl.h"

class CKVFrameWnd;

class CKVToolWnd : public kit::WindowImpl<CKVToolWnd> {
public:
    KIT_WINDOW_CLASS(KVToolWnd)

    explicit CKVToolWnd(CKVFrameWnd* frame) : frame(frame) {}

    static kit::WindowClassInfo GetWndClassInfo()
    {
        kit::WindowClassInfo info{kClassName};
        info.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        return info;
    }

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // The buttons whose state follows the current image.
    kit::Window FavoriteButton() const { return kit::Window(); }
    void EnableImageButtons() {}

private:
    LRESULT OnEraseBackground(HDC dc);

    CKVFrameWnd* frame; // not owned
};
