// The magnifier of Region mode: a lens next to the cursor with the snapshot around it enlarged, and
// under it the size of the selection and the magnification.
#include "capture/TemparyScreenWnd.h"

#include <cwchar>

void CTemparyScreenWnd::PlaceLens()
{
    const RECT window = WindowRect();
    lensRect = capture::PlaceLens(CursorClientPos(), lensSize,
        SIZE{window.right - window.left, window.bottom - window.top});
}

void CTemparyScreenWnd::DrawMagnifier(HDC target)
{
    if (!screenContext || !dimmedContext) return;
    if (!magnifierContext) magnifierContext.reset(::CreateCompatibleDC(nullptr));
    PlaceLens();
    HDC lens = magnifierContext.get();
    kit::UniqueBitmap lensBitmap(::CreateCompatibleBitmap(screenContext.get(), lensSize.cx, lensSize.cy));
    HGDIOBJ previousBitmap = ::SelectObject(lens, lensBitmap.get());

    // Default stretch mode, no halftone: enlarged pixels stay solid blocks.
    const RECT source = capture::SourceSquare(CursorClientPos(), magnifierZoom);
    ::StretchBlt(lens, 0, 0, lensSize.cx, lensSize.cy, screenContext.get(), source.left, source.top,
        source.right - source.left, source.bottom - source.top, SRCCOPY);
    {
        kit::SelectObjectGuard brush(lens, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(lens, 0, 0, lensSize.cx, lensSize.cy);
    }
    ::BitBlt(target, lensRect.left, lensRect.top, lensSize.cx, lensSize.cy, lens, 0, 0, SRCCOPY);

    const RECT selection = Selection();
    wchar_t line[64] = L"";
    std::swprintf(line, 64, L" %d * %d (%d%%)", static_cast<int>(selection.right - selection.left),
        static_cast<int>(selection.bottom - selection.top), magnifierZoom);
    RECT text = capture::SizeLineRect(lensRect);
    // The line always stands on the darkened snapshot, also where it overlaps the selection.
    ::BitBlt(target, text.left, text.top, text.right - text.left, text.bottom - text.top, dimmedContext.get(),
        text.left, text.top, SRCCOPY);
    const int previousMode = ::SetBkMode(target, TRANSPARENT);
    const COLORREF previousColor = ::SetTextColor(target, RGB(10, 100, 200));
    ::DrawTextW(target, line, -1, &text, DT_CENTER | DT_VCENTER);
    ::SetTextColor(target, previousColor);
    ::SetBkMode(target, previousMode);

    ::SelectObject(lens, previousBitmap);
}

void CTemparyScreenWnd::MagnifyMore()
{
    RECT area = lensRect;
    area.bottom += 30; // the size line
    magnifierZoom = capture::MagnifiedMore(magnifierZoom);
    if (incrementalRepaint) {
        UpdateChanged();
        return;
    }
    DrawMagnifier(backBuffer.get());
    ::InvalidateRect(hwnd, &area, FALSE);
}

void CTemparyScreenWnd::MagnifyLess()
{
    RECT area = lensRect;
    area.bottom += 30;
    magnifierZoom = capture::MagnifiedLess(magnifierZoom);
    if (incrementalRepaint) {
        UpdateChanged();
        return;
    }
    DrawMagnifier(backBuffer.get());
    ::InvalidateRect(hwnd, &area, FALSE);
}
