// The full-screen overlay on which window and region captures are finished.
#pragma once

#include "kit/MessageLoop.h"
#include "kit/WindowImpl.h"

class CKVFrameWnd;

enum class CaptureMode { Window = 0, Region = 1 };

class CTemparyScreenWnd : public kit::WindowImpl<CTemparyScreenWnd>, public kit::MessageFilter {
public:
    KIT_WINDOW_CLASS(CTemparyScreenWnd)

    explicit CTemparyScreenWnd(CKVFrameWnd* frame) : frame(frame) {}
    bool ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }

    CaptureMode mode = CaptureMode::Region;

private:
    CKVFrameWnd* frame; // not owned
};
