#include "capture/OverlayGeometry.h"

#include "kit/Dpi.h"

#include <algorithm>

namespace capture {

namespace {

// x87 code keeps intermediates in extended precision; a store through a volatile rounds to single.
float Single(float value)
{
    volatile float stored = value;
    return stored;
}

bool IsEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

} // namespace

MagnifierMetrics MagnifierMetricsForDpi(UINT dpi)
{
    auto s = [dpi](int value) { return kit::ScaleForDpi(value, dpi); };
    return MagnifierMetrics{kit::ScaleForDpi(kLensSize, dpi), s(kLensGap), s(30),
        POINT{s(kHelpTipOffset.x), s(kHelpTipOffset.y)}, s(300)};
}

RECT NormalizeSelection(POINT start, POINT end)
{
    return RECT{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
        std::max(start.y, end.y)};
}

bool IsSelectionEmpty(const RECT& selection)
{
    return !(selection.right - selection.left > 0 && selection.bottom - selection.top > 0);
}

RECT RegionSelection(POINT start, POINT end, SIZE area)
{
    RECT selection = NormalizeSelection(start, end);
    if (IsSelectionEmpty(selection)) return selection;
    if (selection.right == area.cx - 1) selection.right = area.cx;
    if (selection.bottom == area.cy - 1) selection.bottom = area.cy;
    return ClipToArea(selection, area);
}

RECT ClipToArea(const RECT& rc, SIZE area)
{
    RECT clipped{std::max(rc.left, 0L), std::max(rc.top, 0L), std::min(rc.right, area.cx), std::min(rc.bottom, area.cy)};
    if (IsEmpty(clipped)) return RECT{};
    return clipped;
}

RECT PlaceLens(POINT cursor, SIZE lens, SIZE windowSize, int gap)
{
    const LONG left = cursor.x + lens.cx > windowSize.cx ? cursor.x - gap - lens.cx : cursor.x + gap;
    const LONG top = cursor.y + lens.cy > windowSize.cy ? cursor.y - gap - lens.cy : cursor.y + gap;
    return RECT{left, top, left + lens.cx, top + lens.cy};
}

RECT SizeLineRect(const RECT& lens, UINT dpi)
{
    return RECT{lens.left, lens.bottom + kit::ScaleForDpi(5, dpi), lens.right, lens.bottom + kit::ScaleForDpi(25, dpi)};
}

RECT SourceSquare(POINT cursor, int zoomPercent, int lensWidth)
{
    const float scale = Single(static_cast<float>(zoomPercent) / 100.0f);
    // Half the lens over the magnification: 100 / 4 = 25 pixels each side at 400 % with the 200-pixel lens.
    const float half = Single(static_cast<float>(lensWidth / 2) / scale);
    const float x = static_cast<float>(cursor.x);
    const float y = static_cast<float>(cursor.y);
    return RECT{static_cast<LONG>(Single(x - half)), static_cast<LONG>(Single(y - half)),
        static_cast<LONG>(Single(x + half)), static_cast<LONG>(Single(y + half))};
}

POINT PlaceHelpTip(SIZE tip, POINT cursor, const RECT& screen, POINT offset)
{
    const LONG gap = offset.x;
    LONG left = cursor.x + gap;
    if (left + tip.cx > screen.right) left = cursor.x - gap - tip.cx;
    LONG top = cursor.y + offset.y;
    if (left >= screen.left) {
        // Beside the cursor: any height keeps it clear of the cursor.
        top = std::max(std::min(top, screen.bottom - tip.cy), screen.top);
        return POINT{left, top};
    }
    // Too wide for either side: within the screen from the left, above the cursor or else below it.
    left = std::max(std::min(cursor.x + gap, screen.right - tip.cx), screen.left);
    top = cursor.y + offset.y - tip.cy;
    if (top < screen.top) top = cursor.y - offset.y;
    return POINT{left, top};
}

int MagnifiedMore(int zoomPercent) { return zoomPercent + kMagnifierZoomStep; }

int MagnifiedLess(int zoomPercent) { return std::max(zoomPercent - kMagnifierZoomStep, kMinMagnifierZoom); }

POINT ClientToScreenPoint(POINT client, POINT origin) { return POINT{client.x + origin.x, client.y + origin.y}; }

POINT ScreenToClientPoint(POINT screen, POINT origin) { return POINT{screen.x - origin.x, screen.y - origin.y}; }

RECT ScreenToClientRect(const RECT& screen, POINT origin)
{
    return RECT{screen.left - origin.x, screen.top - origin.y, screen.right - origin.x, screen.bottom - origin.y};
}

std::vector<RECT> RectDifference(const RECT& a, const RECT& b)
{
    std::vector<RECT> parts;
    if (IsEmpty(a)) return parts;
    RECT inner{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom)};
    if (IsEmpty(b) || IsEmpty(inner)) {
        parts.push_back(a);
        return parts;
    }
    // Bands above and below the overlap span the full width; the sides fill in between.
    if (a.top < inner.top) parts.push_back(RECT{a.left, a.top, a.right, inner.top});
    if (inner.bottom < a.bottom) parts.push_back(RECT{a.left, inner.bottom, a.right, a.bottom});
    if (a.left < inner.left) parts.push_back(RECT{a.left, inner.top, inner.left, inner.bottom});
    if (inner.right < a.right) parts.push_back(RECT{inner.right, inner.top, a.right, inner.bottom});
    return parts;
}

std::vector<RECT> FrameEdges(const RECT& rc)
{
    if (IsEmpty(rc) || (rc.right - rc.left == 1 && rc.bottom - rc.top == 1)) return {};
    return {RECT{rc.left, rc.top, rc.right, rc.top + 1}, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom},
        RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}};
}

std::vector<RECT> ChangedSelectionAreas(const RECT& before, const RECT& after)
{
    std::vector<RECT> areas;
    if (::EqualRect(&before, &after) || (IsEmpty(before) && IsEmpty(after))) return areas;
    for (const auto& parts : {RectDifference(before, after), RectDifference(after, before), FrameEdges(before),
             FrameEdges(after)})
        areas.insert(areas.end(), parts.begin(), parts.end());
    return areas;
}

namespace {

enum class PixelKind { Dimmed, Undimmed, Frame };

PixelKind KindAt(const RECT& selection, LONG x, LONG y)
{
    if (IsEmpty(selection) || x < selection.left || x >= selection.right || y < selection.top ||
        y >= selection.bottom)
        return PixelKind::Dimmed;
    const bool onePixel = selection.right - selection.left == 1 && selection.bottom - selection.top == 1;
    if (!onePixel &&
        (x == selection.left || x == selection.right - 1 || y == selection.top || y == selection.bottom - 1))
        return PixelKind::Frame;
    return PixelKind::Undimmed;
}

// The coordinates where a pixel's kind can change along one axis, sorted and without repeats.
std::vector<LONG> Breaks(const RECT& before, const RECT& after, bool vertical)
{
    std::vector<LONG> breaks;
    breaks.reserve(8);
    for (const RECT* rc : {&before, &after}) {
        if (IsEmpty(*rc)) continue;
        const LONG low = vertical ? rc->top : rc->left;
        const LONG high = vertical ? rc->bottom : rc->right;
        for (LONG at : {low, low + 1, high - 1, high}) breaks.push_back(at);
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    return breaks;
}

} // namespace

std::vector<RECT> ChangedSelectionPixels(const RECT& before, const RECT& after)
{
    std::vector<RECT> areas;
    if (::EqualRect(&before, &after) || (IsEmpty(before) && IsEmpty(after))) return areas;
    // Between two neighbouring breaks on both axes every pixel has the same kind in each picture, so one
    // pixel decides for the whole cell. Outside the outermost breaks both pictures are dimmed.
    const std::vector<LONG> xs = Breaks(before, after, false);
    const std::vector<LONG> ys = Breaks(before, after, true);
    std::vector<RECT> band; // the changed cells of the row above, to be extended downwards
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        std::vector<RECT> row;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            if (KindAt(before, xs[i], ys[j]) == KindAt(after, xs[i], ys[j])) continue;
            if (!row.empty() && row.back().right == xs[i]) {
                row.back().right = xs[i + 1]; // joins its left neighbour
            } else {
                row.push_back(RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]});
            }
        }
        // A run with the same columns as one in the row above lengthens it instead.
        std::vector<RECT> next;
        for (RECT& rc : row) {
            auto above = std::find_if(band.begin(), band.end(), [&](const RECT& up) {
                return up.left == rc.left && up.right == rc.right && up.bottom == rc.top;
            });
            if (above != band.end()) {
                rc.top = above->top;
                band.erase(above);
            }
            next.push_back(rc);
        }
        areas.insert(areas.end(), band.begin(), band.end());
        band = std::move(next);
    }
    areas.insert(areas.end(), band.begin(), band.end());
    return areas;
}

} // namespace capture
