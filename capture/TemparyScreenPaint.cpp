// The overlay's picture: the back buffer, its full composition and its partial update, and painting.
//
// UpdateChanged keeps the back buffer identical to what Compose would build for the same state: it takes
// back to the dimmed snapshot (plus the undimmed selection and its frame) only the pixels whose picture
// changed since the last one (those whose kind changed with the selection, what the new lens and size
// line leave uncovered of the old ones, and whatever the Escape patch touched), then draws the magnifier
// whole, as Compose does last, and copies just those areas to the window.
//
// The snapshot and the back buffer are DIB sections: the darkening, the copies and the frame are plain
// loops over their pixels, and GdiFlush comes before such a loop so that GDI drawing on them is done.
#include "capture/TemparyScreenWnd.h"

#include <algorithm>
#include <vector>

namespace {

LONG Area(const RECT& rc) { return (rc.right - rc.left) * (rc.bottom - rc.top); }

// Under Wine every flush of a window sends the bounding box of what was drawn since the last one to the
// X server, so rectangles far apart go up one by one. Nearby ones are sent together: one more upload
// costs about as much as sending this many pixels that did not change (measured on a drag at 1920 x 1080:
// an upload of its own takes about 0.2 ms of this process's, the Wine server's and the X server's time
// together, and the X server 0.4-1 ns a pixel; joining up to 2^16 pixels sent 2.7 uploads a move and cost
// more than up to 2^18, 1.8 uploads; up to 2^19 sent 1.6 and cost no less).
constexpr LONG kUploadSlack = 1L << 18;

// Nothing posts or sends this message: looking for it finds an empty queue.
constexpr UINT kNeverQueued = WM_APP + 0x3F17;

// Under Wine a window's pixels reach the X server when its thread finds its queue empty, and then as the
// one rectangle that bounds everything drawn on the window since the last time (measured: one image per
// mouse move however far apart the parts drawn lie; GdiFlush and ReleaseDC send nothing, EndPaint only
// while the thread has not waited for 50 ms). A look for a message that never comes is such a moment,
// so after each group the look puts that group up on its own. Under Windows, where the window's pixels
// are not held back, it finds nothing and costs one call.
void PutDrawnPixels(HWND window)
{
    MSG msg;
    ::PeekMessageW(&msg, window, kNeverQueued, kNeverQueued, PM_NOREMOVE);
}

// Groups `rects` into fewer rectangles, each the bounding box of some of them. Of all pairs of groups, the
// one whose box adds the fewest pixels to what the two cover is joined first, for as long as that adds at
// most kUploadSlack; so no group is left lying inside or beside another that grew over it, and a group
// does not take in a far area that a nearer group would have taken more cheaply (measured on a drag at
// 1920 x 1080: a tenth fewer pixels sent in as many uploads as when joining in the order given, a third
// fewer at 3840 x 2160).
std::vector<RECT> UploadGroups(const RECT* rects, size_t count)
{
    struct Group {
        RECT box;
        LONG covered; // pixels of the members, overlaps counted twice: at most the box's
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < count; ++i) {
        if (!::IsRectEmpty(&rects[i])) groups.push_back(Group{rects[i], Area(rects[i])});
    }
    for (;;) {
        bool found = false;
        LONG fewest = 0;
        size_t first = 0;
        size_t second = 0;
        RECT joint{};
        for (size_t i = 0; i < groups.size(); ++i) {
            for (size_t j = i + 1; j < groups.size(); ++j) {
                RECT box{};
                ::UnionRect(&box, &groups[i].box, &groups[j].box);
                const LONG added = Area(box) - groups[i].covered - groups[j].covered;
                if (added > kUploadSlack || (found && added >= fewest)) continue;
                found = true;
                fewest = added;
                first = i;
                second = j;
                joint = box;
            }
        }
        if (!found) break;
        groups[first] = Group{joint, std::min(Area(joint), groups[first].covered + groups[second].covered)};
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(second));
    }
    std::vector<RECT> boxes;
    boxes.reserve(groups.size());
    for (const Group& group : groups) boxes.push_back(group.box);
    return boxes;
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

} // namespace

void CTemparyScreenWnd::SetScreenImage(HBITMAP bitmap)
{
    capture::PixelCanvas copy;
    if (!copy.CopyOf(bitmap)) return;
    SetScreenCanvas(copy);
}

void CTemparyScreenWnd::SetScreenImage(kit::UniqueBitmap bitmap)
{
    capture::PixelCanvas taken;
    if (!taken.Take(std::move(bitmap))) return;
    SetScreenCanvas(taken);
}

void CTemparyScreenWnd::SetScreenCanvas(capture::PixelCanvas& canvas)
{
    // A later snapshot replaces the earlier one; the next picture is composed whole.
    screen.Swap(canvas);
    pictureValid = false;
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
    if (!screen) return;
    const RECT client = ClientRect();
    const int width = client.right;
    const int height = client.bottom;
    ::GdiFlush();
    // Every pixel of the back buffer is drawn below, so one of the right size is reused rather than made
    // anew: the picture is the same.
    if (!backBuffer || backBuffer.Width() != width || backBuffer.Height() != height) {
        if (!backBuffer.Create(width, height)) return;
    }
    ComposeArea(client, PaintedSelection());
    if (mode == CaptureMode::Region) DrawMagnifier();
    RecordPicture();
}

void CTemparyScreenWnd::DrawFrame(const RECT& selection, const RECT& area)
{
    for (const RECT& edge : capture::FrameEdges(selection)) {
        RECT part{};
        if (::IntersectRect(&part, &edge, &area)) backBuffer.Fill(part, 0);
    }
}

void CTemparyScreenWnd::RecordPicture()
{
    pictureValid = true;
    pictureSelection = PaintedSelection();
    pictureLens = lensRect;
    picturePlate = plateRect;
    pendingAreas.clear();
}

void CTemparyScreenWnd::ComposeArea(const RECT& area, const RECT& selection)
{
    RECT inside{};
    if (::IsRectEmpty(&selection) || !::IntersectRect(&inside, &area, &selection)) {
        backBuffer.DimFrom(screen, area);
        return;
    }
    for (const RECT& outside : capture::RectDifference(area, inside)) backBuffer.DimFrom(screen, outside);
    backBuffer.CopyFrom(screen, inside);
    DrawFrame(selection, inside);
}

void CTemparyScreenWnd::UpdateChanged()
{
    // One reading of the cursor places the new lens and picks what it shows; Window mode has no lens.
    UpdateChanged(mode == CaptureMode::Region ? CursorClientPos() : POINT{});
}

void CTemparyScreenWnd::UpdateChanged(POINT cursor)
{
    if (!screen) return;
    if (!pictureValid || !backBuffer) {
        Redraw();
        return;
    }
    const RECT client = ClientRect();
    const RECT selection = PaintedSelection();
    const bool magnifier = mode == CaptureMode::Region && PrepareLens();
    if (magnifier) PlaceLensAt(cursor);

    std::vector<RECT> areas = std::move(pendingAreas);
    pendingAreas.clear();
    const std::vector<RECT> changed = capture::ChangedSelectionPixels(pictureSelection, selection);
    areas.insert(areas.end(), changed.begin(), changed.end());
    if (mode == CaptureMode::Region && !::IsRectEmpty(&pictureLens)) {
        // The new lens and plate cover their own places whole; only the rest of the old ones is taken back.
        const RECT newLens = magnifier ? lensRect : RECT{};
        const RECT newPlate = magnifier ? plateRect : RECT{};
        for (const auto& parts : {capture::RectDifference(pictureLens, newLens), capture::RectDifference(picturePlate, newPlate)})
            areas.insert(areas.end(), parts.begin(), parts.end());
    }
    // A move that changes nothing the picture shows (the timer's move of a resting cursor, a move the
    // system repeats) draws and sends nothing.
    const RECT measured = Selection(); // what the size line gives the size of
    if (areas.empty() && magnifier && ::EqualRect(&lensRect, &pictureLens) && cursor.x == lensCursor.x &&
        cursor.y == lensCursor.y && magnifierZoom == lensZoom && ::EqualRect(&measured, &lensSelection))
        return;

    ::GdiFlush();
    std::vector<RECT> shown;
    shown.reserve(areas.size() + 2);
    for (const RECT& area : areas) {
        RECT visible{};
        if (!::IntersectRect(&visible, &area, &client)) continue;
        ComposeArea(visible, selection);
        shown.push_back(visible);
    }
    if (magnifier) {
        DrawMagnifierAt(cursor);
        for (const RECT& rc : {lensRect, plateRect}) {
            RECT visible{};
            if (::IntersectRect(&visible, &rc, &client)) shown.push_back(visible);
        }
    }
    pictureSelection = selection;
    pictureLens = lensRect;
    picturePlate = plateRect;
    ShowAreas(shown);
}

void CTemparyScreenWnd::ShowAreas(const std::vector<RECT>& areas)
{
    // Drawn at once rather than invalidated: a paint message costs several trips to the window server,
    // and the picture is the same. What is still invalid gets painted from the same back buffer.
    if (areas.empty() || !::IsWindowVisible(hwnd)) return;
    kit::WindowDC dc(hwnd);
    const std::vector<RECT> groups = UploadGroups(areas.data(), areas.size());
    std::vector<bool> copied(areas.size(), false);
    for (size_t i = 0; i < groups.size(); ++i) {
        // Only the areas that changed are copied: the rest of the group's box shows the same pixels
        // already, and the box, which bounds them, is still what goes up.
        for (size_t a = 0; a < areas.size(); ++a) {
            const RECT& area = areas[a];
            if (copied[a] || !Contains(groups[i], area)) continue;
            ::BitBlt(dc.get(), area.left, area.top, area.right - area.left, area.bottom - area.top, backBuffer.get(),
                area.left, area.top, SRCCOPY);
            copied[a] = true;
        }
        // Each group goes up on its own rather than as one box spanning them all; the last one goes when
        // the message loop next finds the queue empty.
        if (i + 1 < groups.size()) PutDrawnPixels(hwnd);
    }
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
        // Each group goes up on its own rather than as one box spanning them all.
        PutDrawnPixels(hwnd);
    };
    if (kind == COMPLEXREGION) {
        const DWORD size = ::GetRegionData(update.get(), 0, nullptr);
        std::vector<char> buffer(size);
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        if (size != 0 && ::GetRegionData(update.get(), size, data) == size) {
            // The blits are clipped to the update region, so a group's box paints only invalid pixels.
            const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
            for (const RECT& group : UploadGroups(rects, data->rdh.nCount)) copy(group);
            return;
        }
    }
    copy(dc.info().rcPaint);
}
