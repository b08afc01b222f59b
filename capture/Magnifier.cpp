// The magnifier of Region mode: a lens next to the cursor with the snapshot around it enlarged, and
// under it the size of the selection and the magnification.
#include "capture/TemparyScreenWnd.h"

#include "kit/Dpi.h"

#include <cwchar>

void CTemparyScreenWnd::PlaceLens() { PlaceLensAt(CursorClientPos()); }

void CTemparyScreenWnd::PlaceLensAt(POINT cursor)
{
    const RECT window = WindowRect();
    lensRect = capture::PlaceLens(cursor, lensSize, SIZE{window.right - window.left, window.bottom - window.top},
        magnifierMetrics.lensGap);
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

    // Default stretch mode, no halftone: enlarged pixels stay solid blocks. What the source square has
    // beyond the snapshot stays black, as on a new bitmap.
    ::GdiFlush();
    const RECT whole = lens.Bounds();
    const RECT source = capture::SourceSquare(cursor, magnifierZoom, lensSize.cx);
    const LONG sourceWidth = source.right - source.left;
    const LONG sourceHeight = source.bottom - source.top;
    if (sourceWidth > 0 && sourceWidth == sourceHeight && lensSize.cx == lensSize.cy && lensSize.cx % sourceWidth == 0) {
        // A whole-number enlargement (400 % and the other usual steps): the blocks are simply copied,
        // straight into their place in the picture.
        backBuffer.Enlarge(screen, POINT{source.left, source.top}, lensSize.cx / sourceWidth, lensRect);
        // The frame of a Rectangle with the default pen and no brush.
        for (const RECT& edge : capture::FrameEdges(lensRect)) backBuffer.Fill(edge, 0);
    } else {
        lens.Fill(whole, 0);
        ::StretchBlt(lens.get(), 0, 0, lensSize.cx, lensSize.cy, screen.get(), source.left, source.top, sourceWidth,
            sourceHeight, SRCCOPY);
        ::GdiFlush();
        for (const RECT& edge : capture::FrameEdges(whole)) lens.Fill(edge, 0);
        backBuffer.Place(lens, POINT{lensRect.left, lensRect.top});
    }

    const RECT selection = Selection();
    wchar_t line[64] = L"";
    std::swprintf(line, 64, L" %d * %d (%d%%)", static_cast<int>(selection.right - selection.left),
        static_cast<int>(selection.bottom - selection.top), magnifierZoom);
    RECT text = capture::SizeLineRect(lensRect, dpi);
    // The line always stands on the darkened snapshot, also where it overlaps the selection.
    backBuffer.DimFrom(screen, text);
    // At 96 DPI the context's own font; on a scaled monitor the one made for its DPI when the overlay was.
    kit::SelectObjectGuard selectFont(target, sizeLineFont.get());
    const int previousMode = ::SetBkMode(target, TRANSPARENT);
    const COLORREF previousColor = ::SetTextColor(target, RGB(10, 100, 200));
    // Measured at the first move rather than while the overlay opens, which should not wait for it.
    if (!sizeLineMeasured && pictureValid) {
        sizeLineMeasured = true;
        sizeLineText.Learn(target, L" 0123456789*(%)");
    }
    if (!sizeLineText.Draw(target, line, text)) ::DrawTextW(target, line, -1, &text, DT_CENTER | DT_VCENTER);
    lensCursor = cursor;
    lensZoom = magnifierZoom;
    lensSelection = selection;
    ::SetTextColor(target, previousColor);
    ::SetBkMode(target, previousMode);
}

void CTemparyScreenWnd::MagnifyMore()
{
    RECT area = lensRect;
    area.bottom += magnifierMetrics.sizeLineReach; // the size line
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
    area.bottom += magnifierMetrics.sizeLineReach;
    magnifierZoom = capture::MagnifiedLess(magnifierZoom);
    if (incrementalRepaint) {
        UpdateChanged();
        return;
    }
    DrawMagnifier();
    ::InvalidateRect(hwnd, &area, FALSE);
}
