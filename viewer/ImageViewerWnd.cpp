#include "viewer/ImageViewerWnd.h"

#include "app/KVFrameWnd.h"
#include "kit/Handles.h"

bool CImageViewerWnd::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result)
{
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    }
    return false;
}

void CImageViewerWnd::ShowCurrentImage()
{
    image = frame->CurrentImage();
    Invalidate(true);
}

void CImageViewerWnd::OnPaint()
{
    kit::PaintDC paint(hwnd);
    if (image == nullptr || !image->bitmap) return;
    kit::UniqueDC source(::CreateCompatibleDC(paint.get()));
    kit::SelectObjectGuard select(source.get(), image->bitmap.get());
    RECT rc = ClientRect();
    ::BitBlt(paint.get(), 0, 0, rc.right, rc.bottom, source.get(), 0, 0, SRCCOPY);
}
