// The magnifier of Region mode: a lens next to the cursor with the snapshot around it enlarged and the
// pixel under the cursor marked, and under it a plate with that pixel's place and colour, the size of
// the selection and the magnification.
#include "capture/TemparyScreenWnd.h"

#include "kit/Dpi.h"
#include "viewer/SmoothStretch.h"

#include <algorithm>
#include <cwchar>

namespace {

// The plate is dark and its text light whatever the snapshot shows behind it.
constexpr uint32_t kPlateColour = 0x202020;
constexpr uint32_t kPlateEdgeColour = 0x707070;
constexpr COLORREF kPlateTextColour = RGB(255, 255, 255);

// A crosshair pixel is black over a light picture and white over a dark one, so that it shows on both.
uint32_t Contrasting(uint32_t pixel)
{
    const uint32_t r = (pixel >> 16) & 0xFF;
    const uint32_t g = (pixel >> 8) & 0xFF;
    const uint32_t b = pixel & 0xFF;
    return r * 299 + g * 587 + b * 114 >= 128000 ? 0x000000 : 0xFFFFFF;
}

} // namespace

void CTemparyScreenWnd::PlaceLens() { PlaceLensAt(CursorClientPos()); }

capture::OverlayTextsLayout CTemparyScreenWnd::LayOutTexts(POINT p) const
{
    const RECT window = WindowRect();
    capture::OverlayTextsInput input{};
    input.cursor = p;
    input.screen = RECT{0, 0, window.right - window.left, window.bottom - window.top};
    input.tipArea = ::IsRectEmpty(&helpTipArea) ? input.screen : capture::ScreenToClientRect(helpTipArea, POINT{window.left, window.top});
    if (mode == CaptureMode::Region) {
        input.lens = lensSize;
        input.lensGap = magnifierMetrics.lensGap;
        input.plate = plateSize;
        input.plateGap = magnifierMetrics.plateGap;
    } else {
        input.avoid = PaintedSelection();
    }
    if (helpTip != nullptr) input.tip = helpTipSize;
    input.tipGap = magnifierMetrics.helpTipGap;
    return capture::LayOutOverlayTexts(input);
}

void CTemparyScreenWnd::PlaceLensAt(POINT cursor)
{
    const capture::OverlayTextsLayout layout = LayOutTexts(cursor);
    lensRect = layout.lens;
    plateRect = layout.plate;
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

uint32_t CTemparyScreenWnd::PixelAt(POINT p) const
{
    if (!screen || p.x < 0 || p.y < 0 || p.x >= screen.Width() || p.y >= screen.Height()) return 0;
    return screen.Row(p.y)[p.x] & 0xFFFFFFu;
}

void CTemparyScreenWnd::ReduceIntoLens(const RECT& source)
{
    // The square with black where it passes the snapshot, as the enlargements show it, then averaged
    // down: a reduction by dropping pixels (StretchBlt's default mode ANDs them) shows dark speckles that
    // are not in the picture.
    const int width = source.right - source.left;
    const int height = source.bottom - source.top;
    reduceSource.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    RECT inside{};
    const RECT bounds = screen.Bounds();
    if (::IntersectRect(&inside, &source, &bounds)) {
        for (LONG y = inside.top; y < inside.bottom; ++y) {
            const uint32_t* from = screen.Row(y) + inside.left;
            std::copy(from, from + (inside.right - inside.left),
                reduceSource.begin() + static_cast<std::ptrdiff_t>((y - source.top) * width + (inside.left - source.left)));
        }
    }
    const viewer::PixelView target{lens.Row(0), lens.Width(), lens.Height(), lens.Width()};
    viewer::StretchSmooth(target, lens.Bounds(), reduceSource.data(), width, POINT{0, 0}, SIZE{width, height});
}

void CTemparyScreenWnd::DrawCrosshair(const RECT& lensArea, const RECT& pixel)
{
    // A box round the pixel and lines from it to the lens's frame, one pixel wide, inside the frame.
    const RECT inner{lensArea.left + 1, lensArea.top + 1, lensArea.right - 1, lensArea.bottom - 1};
    const RECT box{lensArea.left + pixel.left - 1, lensArea.top + pixel.top - 1, lensArea.left + pixel.right + 1,
        lensArea.top + pixel.bottom + 1};
    const LONG midX = (box.left + box.right) / 2;
    const LONG midY = (box.top + box.bottom) / 2;
    const RECT bounds = backBuffer.Bounds();
    auto mark = [&](LONG x, LONG y) {
        if (x < inner.left || y < inner.top || x >= inner.right || y >= inner.bottom) return;
        if (x < bounds.left || y < bounds.top || x >= bounds.right || y >= bounds.bottom) return;
        uint32_t& at = backBuffer.Row(y)[x];
        at = Contrasting(at);
    };
    for (LONG x = box.left; x < box.right; ++x) {
        mark(x, box.top);
        mark(x, box.bottom - 1);
    }
    for (LONG y = box.top + 1; y < box.bottom - 1; ++y) {
        mark(box.left, y);
        mark(box.right - 1, y);
    }
    // The lines stop a few pixels short of the box, so that the pixels round it stay in view.
    const LONG gap = std::max(2L, (pixel.right - pixel.left));
    for (LONG x = inner.left; x < box.left - gap; ++x) mark(x, midY);
    for (LONG x = box.right + gap; x < inner.right; ++x) mark(x, midY);
    for (LONG y = inner.top; y < box.top - gap; ++y) mark(midX, y);
    for (LONG y = box.bottom + gap; y < inner.bottom; ++y) mark(midX, y);
}

void CTemparyScreenWnd::DrawPlate(const std::wstring& first, const std::wstring& second)
{
    if (::IsRectEmpty(&plateRect)) return;
    HDC target = backBuffer.get();
    backBuffer.Fill(plateRect, kPlateColour);
    for (const RECT& edge : capture::FrameEdges(plateRect)) backBuffer.Fill(edge, kPlateEdgeColour);
    kit::SelectObjectGuard selectFont(target, sizeLineFont.get());
    const int previousMode = ::SetBkMode(target, TRANSPARENT);
    const COLORREF previousColor = ::SetTextColor(target, kPlateTextColour);
    // Measured at the first move rather than while the overlay opens, which should not wait for it.
    if (!sizeLineMeasured && pictureValid) {
        sizeLineMeasured = true;
        sizeLineText.Learn(target, L" 0123456789*(%),#-ABCDEF");
    }
    const LONG padding = magnifierMetrics.platePadding;
    RECT line{plateRect.left + padding, plateRect.top + padding, plateRect.right - padding,
        plateRect.top + padding + plateLineHeight};
    for (const std::wstring* text : {&first, &second}) {
        RECT rc = line;
        if (!sizeLineText.Draw(target, text->c_str(), rc))
            ::DrawTextW(target, text->c_str(), -1, &rc, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        ::OffsetRect(&line, 0, plateLineHeight);
    }
    ::SetTextColor(target, previousColor);
    ::SetBkMode(target, previousMode);
}

void CTemparyScreenWnd::DrawMagnifierAt(POINT cursor)
{
    if (!screen || !backBuffer || !PrepareLens()) return;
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
        if (sourceWidth > lensSize.cx && sourceHeight > lensSize.cy) {
            ReduceIntoLens(source);
        } else {
            lens.Fill(whole, 0);
            ::StretchBlt(lens.get(), 0, 0, lensSize.cx, lensSize.cy, screen.get(), source.left, source.top,
                sourceWidth, sourceHeight, SRCCOPY);
            ::GdiFlush();
        }
        for (const RECT& edge : capture::FrameEdges(whole)) lens.Fill(edge, 0);
        backBuffer.Place(lens, POINT{lensRect.left, lensRect.top});
    }
    DrawCrosshair(lensRect, capture::PixelInLens(cursor, source, lensSize));

    const RECT selection = Selection();
    wchar_t size[64] = L"";
    std::swprintf(size, 64, L"%d * %d (%d%%)", static_cast<int>(selection.right - selection.left),
        static_cast<int>(selection.bottom - selection.top), magnifierZoom);
    pixelLine = capture::PixelLine(capture::ClientToScreenPoint(cursor, ClientOrigin()), PixelAt(cursor));
    sizeLine = size;
    DrawPlate(pixelLine, sizeLine);
    lensCursor = cursor;
    lensZoom = magnifierZoom;
    lensSelection = selection;
}

void CTemparyScreenWnd::MagnifyMore()
{
    RECT area{};
    ::UnionRect(&area, &lensRect, &plateRect);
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
    RECT area{};
    ::UnionRect(&area, &lensRect, &plateRect);
    magnifierZoom = capture::MagnifiedLess(magnifierZoom);
    if (incrementalRepaint) {
        UpdateChanged();
        return;
    }
    DrawMagnifier();
    ::InvalidateRect(hwnd, &area, FALSE);
}
