// The overlay's picture: the back buffer, its full composition and its partial update, and painting.
//
// UpdateChanged keeps the back buffer identical to what Compose would build for the same state: it takes
// back to the dimmed snapshot (plus the undimmed selection and its frame) only the areas whose picture
// changed since the last one (the parts of the old and new selection that changed sides, both frames,
// the old lens and size line, and whatever the Escape patch touched), then draws the magnifier whole,
// as Compose does last.
#include "capture/TemparyScreenWnd.h"

#include <vector>

void CTemparyScreenWnd::SetScreenImage(HBITMAP bitmap)
{
    BITMAP description{};
    if (bitmap == nullptr || !::GetObjectW(bitmap, sizeof(description), &description)) return;
    kit::UniqueBitmap copy(static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    if (!copy) return;
    if (screenContext) {
        // A later snapshot replaces the earlier one in its DC, and the dimmed copy is made anew.
        ::SelectObject(screenContext.get(), copy.get());
        dimmedContext.Reset();
        pictureValid = false;
    }
    screenBitmap = std::move(copy);
}

void CTemparyScreenWnd::Redraw()
{
    Compose();
    ::InvalidateRect(hwnd, nullptr, FALSE);
}

RECT CTemparyScreenWnd::PaintedSelection() const
{
    const RECT selection = Selection();
    return capture::IsSelectionEmpty(selection) ? RECT{} : selection;
}

void CTemparyScreenWnd::Compose()
{
    if (!screenBitmap) return;
    const RECT client = ClientRect();
    const int width = client.right;
    const int height = client.bottom;
    if (!screenContext) {
        screenContext.reset(::CreateCompatibleDC(nullptr));
        screenContextPrevious = ::SelectObject(screenContext.get(), screenBitmap.get());
    }
    // Every pixel of the back buffer is drawn below, so one of the right size is reused rather than made
    // anew: the picture is the same.
    if (!backBuffer || backBufferSize.cx != width || backBufferSize.cy != height) {
        backBuffer.Create(screenContext.get(), width, height);
        backBufferSize = SIZE{width, height};
    }
    if (!dimmedContext) {
        dimmedContext.Create(screenContext.get(), width, height);
        BITMAP snapshot{};
        ::GetObjectW(screenBitmap.get(), sizeof(snapshot), &snapshot);
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, 0};
        ::AlphaBlend(dimmedContext.get(), 0, 0, snapshot.bmWidth, snapshot.bmHeight, screenContext.get(), 0, 0,
            snapshot.bmWidth, snapshot.bmHeight, blend);
    }
    ::BitBlt(backBuffer.get(), 0, 0, width, height, dimmedContext.get(), 0, 0, SRCCOPY);
    const RECT selection = PaintedSelection();
    if (!::IsRectEmpty(&selection)) {
        ::BitBlt(backBuffer.get(), selection.left, selection.top, selection.right - selection.left,
            selection.bottom - selection.top, screenContext.get(), selection.left, selection.top, SRCCOPY);
        kit::SelectObjectGuard brush(backBuffer.get(), ::GetStockObject(NULL_BRUSH));
        ::Rectangle(backBuffer.get(), selection.left, selection.top, selection.right, selection.bottom);
    }
    if (mode == CaptureMode::Region) DrawMagnifier(backBuffer.get());
    RecordPicture();
}

void CTemparyScreenWnd::RecordPicture()
{
    pictureValid = true;
    pictureSelection = PaintedSelection();
    pictureLens = lensRect;
    pendingAreas.clear();
}

void CTemparyScreenWnd::ComposeArea(const RECT& area, const RECT& selection)
{
    HDC target = backBuffer.get();
    ::BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dimmedContext.get(),
        area.left, area.top, SRCCOPY);
    RECT inside{};
    if (::IsRectEmpty(&selection) || !::IntersectRect(&inside, &area, &selection)) return;
    ::BitBlt(target, inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top,
        screenContext.get(), inside.left, inside.top, SRCCOPY);
    // The frame is drawn as Compose draws it, clipped to the area.
    const int saved = ::SaveDC(target);
    ::IntersectClipRect(target, inside.left, inside.top, inside.right, inside.bottom);
    ::SelectObject(target, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(target, selection.left, selection.top, selection.right, selection.bottom);
    ::RestoreDC(target, saved);
}

void CTemparyScreenWnd::UpdateChanged()
{
    if (!screenBitmap) return;
    if (!pictureValid || !backBuffer || !dimmedContext) {
        Redraw();
        return;
    }
    const RECT client = ClientRect();
    const RECT selection = PaintedSelection();

    std::vector<RECT> areas = std::move(pendingAreas);
    pendingAreas.clear();
    const std::vector<RECT> changed = capture::ChangedSelectionAreas(pictureSelection, selection);
    areas.insert(areas.end(), changed.begin(), changed.end());
    if (mode == CaptureMode::Region && !::IsRectEmpty(&pictureLens)) {
        areas.push_back(pictureLens);
        areas.push_back(capture::SizeLineRect(pictureLens));
    }

    std::vector<RECT> invalid;
    invalid.reserve(areas.size() + 2);
    for (const RECT& area : areas) {
        RECT visible{};
        if (!::IntersectRect(&visible, &area, &client)) continue;
        ComposeArea(visible, selection);
        invalid.push_back(visible);
    }
    if (mode == CaptureMode::Region) {
        DrawMagnifier(backBuffer.get());
        invalid.push_back(lensRect);
        invalid.push_back(capture::SizeLineRect(lensRect));
    }
    for (const RECT& rc : invalid) ::InvalidateRect(hwnd, &rc, FALSE);
    pictureSelection = selection;
    pictureLens = lensRect;
}

void CTemparyScreenWnd::SetIncrementalRepaint(bool incremental)
{
    incrementalRepaint = incremental;
    pictureValid = false; // the next update starts from a full picture
}

void CTemparyScreenWnd::OnPaint()
{
    // Only the invalid parts are copied: the same pixels as copying the whole back buffer.
    kit::UniqueRegion update(::CreateRectRgn(0, 0, 0, 0));
    const int kind = ::GetUpdateRgn(hwnd, update.get(), FALSE);
    kit::PaintDC dc(hwnd);
    if (!backBuffer) return;
    auto copy = [&](const RECT& rc) {
        ::BitBlt(dc.get(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, backBuffer.get(), rc.left,
            rc.top, SRCCOPY);
    };
    if (kind == COMPLEXREGION) {
        const DWORD size = ::GetRegionData(update.get(), 0, nullptr);
        std::vector<char> buffer(size);
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        if (size != 0 && ::GetRegionData(update.get(), size, data) == size) {
            const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i) copy(rects[i]);
            return;
        }
    }
    copy(dc.info().rcPaint);
}
