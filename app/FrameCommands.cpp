#include "app/KVFrameWnd.h"

BOOL CKVFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateFrameMessage(msg)) return TRUE;
    if (msg->message == WM_HOTKEY) DispatchHotkey(static_cast<int>(msg->wParam));
    if (captureOverlay && captureOverlay->Handle() != nullptr && msg->hwnd == captureOverlay->Handle())
        captureOverlay->PreTranslateMessage(msg);
    return FALSE;
}

void CKVFrameWnd::DispatchHotkey(int hotkeyId)
{
    switch (hotkeyId) {
    case 0: CaptureFullScreen(); break;
    case 1: CaptureWindow(); break;
    case 2: CaptureRegion(); break;
    }
}

void CKVFrameWnd::ZoomIn() { viewerWnd.ZoomIn(); }

void CKVFrameWnd::ZoomOut() { viewerWnd.ZoomOut(); }
