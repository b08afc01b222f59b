// The strip of command buttons under the title band, always in the same places, with the current
// image's size and zoom at its right end.
#pragma once

#include "controls/ToolButtons.h"
#include "kit/WindowImpl.h"

#include <string>

class CKVToolWnd : public kit::WindowImpl<CKVToolWnd> {
public:
    KIT_WINDOW_CLASS(KVToolWnd)

    static constexpr int kButtonCount = 11;
    // The readout's text colour: the ink of the button pictures.
    static constexpr COLORREF kReadoutColor = RGB(59, 74, 94);

    // The buttons' commands go to `target` (not owned).
    explicit CKVToolWnd(ToolCommandTarget* target);

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // The favorite button's state follows whether the current image is already a favorite.
    CFavoriteButton& FavoriteButton() { return favoriteButton; }
    // The zoom-in, zoom-out, MS Paint, copy and save buttons, enabled once there is an image.
    void EnableImageButtons();

    // The size and zoom shown at the right end; cleared, nothing is shown.
    void SetReadout(SIZE imageSize, int zoomPercent);
    void ClearReadout();
    const std::wstring& ReadoutText() const { return readout; }
    // Where the readout is drawn, in client coordinates: right of the last button.
    RECT ReadoutRect() const;
    // "1920 x 1080  105 %".
    static std::wstring FormatReadout(SIZE imageSize, int zoomPercent);

    // Whether the button of `command` can be clicked.
    bool IsCommandEnabled(ToolCommand command) const;

    // Button `index` (0 is leftmost), for the layout and the tests.
    kit::Window Button(int index) const;

private:
    LRESULT OnEraseBackground(HDC dc);
    LRESULT OnCreate();
    void OnSize();
    void DrawReadout(HDC dc);
    void InvalidateReadout();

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
    CSaveImageButton saveButton;
    std::wstring readout;
    int readoutZoom = 0; // the zoom part of the readout, for a strip too narrow for the whole text
};
