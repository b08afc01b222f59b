// The child window that shows the current image.
#pragma once

#include "kit/WindowImpl.h"

class CKVFrameWnd;
struct ImageRecord;

class CImageViewerWnd : public kit::WindowImpl<CImageViewerWnd> {
public:
    KIT_WINDOW_CLASS(CImageViewerWnd)

    explicit CImageViewerWnd(CKVFrameWnd* frame) : frame(frame) {}

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void ShowCurrentImage();
    void ZoomIn() {}
    void ZoomOut() {}

private:
    void OnPaint();

    CKVFrameWnd* frame;           // not owned
    ImageRecord* image = nullptr; // the frame's current record, not owned
};
