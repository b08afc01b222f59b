// The magnifier of Region mode: a lens next to the cursor with the snapshot around it enlarged, and
// under it the size of the selection and the magnification.
#include "capture/TemparyScreenWnd.h"

#include <cwchar>

void CTemparyScreenWnd::PlaceLens() { PlaceLensAt(CursorClientPos()); }

void CTemparyScreenWnd::PlaceLensAt(POINT cursor)
{
    const RECT window = WindowRect();
    lensRect = capture::PlaceLens(cursor, lensSize, SIZE{window.right - window.left, window.bottom - window.top});
}

bool CTemparyScreenWnd::PrepareLens()
{
    return (lens.Width() == lensSize.cx && lens.Height() == lensSize.cy) || lens.Create(lensSize.cx, lensSize.cy);
}

void CTemparyScreenWnd::DrawMagnifier()
{
    // One reading of the cursor places the lens and picks what it shows.
    DrawMagnifierAt(CursorClientPos());
}

void CTemparyScreenWnd::DrawMagnifierAt(POINT cursor)
{
    if (!screen || !backBuffer || !PrepareLens()) return;
    HDC target = backBuffer.get();
    PlaceLensAt(cursor);

    // The lens starts black, as a new bitmap: what the source square has beyond the snapshot stays so.
    ::GdiFlush();
    const RECT whole = lens.Bounds();
    lens.Fill(whole, 0);
    // Default stretch mode, no halftone: enlarged pixels stay solid blocks.
    const RECT source = capture::SourceSquare(cursor, magnifierZoom);
    ::StretchBlt(lens.get(), 0, 0, lensSize.cx, lensSize.cy, screen.get(), source.left, source.top,
        source.right - source.left, source.bottom - source.top, SRCCOPY);
    ::GdiFlush();
    // The frame of a Rectangle with the default pen and no brush.
    for (const RECT& edge : capture::FrameEdges(whole)) lens.Fill(edge, 0);
    ::BitBlt(target, lensRect.left, lensRect.top, lensSize.cx, lensSize.cy, lens.get(), 0, 0, SRCCOPY);

    const RECT selection = Selection();
    wchar_t line[64] = L"";
    std::swprintf(line, 64, L" %d * %d (%d%%)", static_cast<int>(selection.right - selection.left),
        static_cast<int>(selection.bottom - selection.top), magnifierZoom);
    RECT text = capture::SizeLineRect(lensRect);
    // The line always stands on the darkened snapshot, also where it overlaps the selection.
    ::GdiFlush();
    backBuffer.DimFrom(screen, text);
    const int previousMode = ::SetBkMode(target, TRANSPARENT);
    const COLORREF previousColor = ::SetTextColor(target, RGB(10, 100, 200));
    ::DrawTextW(target, line, -1, &text, DT_CENTER | DT_VCENTER);
    ::SetTextColor(target, previousColor);
    ::SetBkMode(target, previousMode);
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
    DrawMagnifier();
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
    DrawMagnifier();
    ::InvalidateRect(hwnd, &area, FALSE);
}
