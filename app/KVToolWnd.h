// The strip of ten command buttons under the title band, always in the same places.
#pragma once

#include "controls/ToolButtons.h"
#include "kit/WindowImpl.h"

class CKVFrameWnd;

class CKVToolWnd : public kit::WindowImpl<CKVToolWnd> {
public:
    KIT_WINDOW_CLASS(KVToolWnd)

    static constexpr int kButtonCount = 10;

    explicit CKVToolWnd(CKVFrameWnd* frame);

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // The favorite button's state follows whether the current image is already a favorite.
    CFavoriteButton& FavoriteButton() { return favoriteButton; }
    // The zoom-in, zoom-out, MS Paint and copy buttons, enabled once there is an image.
    void EnableImageButtons();

    // Button `index` (0 is leftmost), for the layout and the tests.
    kit::Window Button(int index) const;

private:
    LRESULT OnEraseBackground(HDC dc);
    LRESULT OnCreate();
    void OnSize();

    // Declaration order is slot order: construction, creation and placement follow it.
    CCaptureFullScreenButton captureFullScreenButton;
    CCaptureWindowButton captureWindowButton;
    CCaptureRegionButton captureRegionButton;
    CZoomInButton zoomInButton;
    CZoomOutButton zoomOutButton;
    CMSPaintButton msPaintButton;
    CFavoriteButton favoriteButton;
    CCopyButton copyButton;
    CEnvironmentButton environmentButton;
    CAboutButton aboutButton;
};
