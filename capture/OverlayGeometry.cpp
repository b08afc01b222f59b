#include "capture/OverlayGeometry.h"

#include "kit/Dpi.h"

#include <algorithm>
#include <cwchar>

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
    return MagnifierMetrics{kit::ScaleForDpi(kLensSize, dpi), s(kLensGap), s(kPlateGap), s(kPlatePadding), s(kHelpTipGap)};
}

namespace {

bool Overlaps(const RECT& a, const RECT& b)
{
    return !IsEmpty(a) && !IsEmpty(b) && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

LONG OverlapArea(const RECT& a, const RECT& b)
{
    if (!Overlaps(a, b)) return 0;
    return (std::min(a.right, b.right) - std::max(a.left, b.left)) * (std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
}

RECT Grown(const RECT& rc, LONG by) { return RECT{rc.left - by, rc.top - by, rc.right + by, rc.bottom + by}; }

LONG Clamp(LONG value, LONG low, LONG high) { return std::max(low, std::min(value, high)); }

} // namespace

OverlayTextsLayout LayOutOverlayTexts(const OverlayTextsInput& in)
{
    OverlayTextsLayout out{};
    const POINT c = in.cursor;
    RECT block{}; // the lens and its plate together
    if (in.lens.cx > 0 && in.lens.cy > 0) {
        const LONG width = std::max(in.lens.cx, in.plate.cx);
        const LONG height = in.lens.cy + (in.plate.cy > 0 ? in.plateGap + in.plate.cy : 0);
        LONG left = c.x + in.lensGap;
        if (left + width > in.screen.right) left = c.x - in.lensGap - width;
        LONG top = c.y + in.lensGap;
        if (top + height > in.screen.bottom) top = c.y - in.lensGap - height;
        // A screen too small for the block on either side: kept on it, the top-left corner first.
        left = std::max(std::min(left, in.screen.right - width), in.screen.left);
        top = std::max(std::min(top, in.screen.bottom - height), in.screen.top);
        block = RECT{left, top, left + width, top + height};
        const LONG lensLeft = left + (width - in.lens.cx) / 2;
        out.lens = RECT{lensLeft, top, lensLeft + in.lens.cx, top + in.lens.cy};
        if (in.plate.cx > 0 && in.plate.cy > 0) {
            const LONG plateLeft = left + (width - in.plate.cx) / 2;
            const LONG plateTop = out.lens.bottom + in.plateGap;
            out.plate = RECT{plateLeft, plateTop, plateLeft + in.plate.cx, plateTop + in.plate.cy};
        }
    }
    if (in.tip.cx <= 0 || in.tip.cy <= 0) return out;

    const SIZE t = in.tip;
    const LONG g = in.tipGap;
    const RECT& area = in.tipArea;
    std::vector<POINT> corners = {
        {c.x + g, c.y - g - t.cy},        // above and right of the cursor
        {c.x - g - t.cx, c.y - g - t.cy}, // above and left
        {c.x + g, c.y + g},               // below and right
        {c.x - g - t.cx, c.y + g},        // below and left
    };
    if (!IsEmpty(in.avoid)) {
        // Beside the highlighted window, near the cursor along that side.
        const LONG x = Clamp(c.x + g, area.left, area.right - t.cx);
        const LONG y = Clamp(c.y - g - t.cy, area.top, area.bottom - t.cy);
        corners.push_back({x, in.avoid.top - g - t.cy});
        corners.push_back({x, in.avoid.bottom + g});
        corners.push_back({in.avoid.right + g, y});
        corners.push_back({in.avoid.left - g - t.cx, y});
    }
    if (!IsEmpty(block)) {
        // Beside the lens and its plate, where the cursor's quarters are taken (a corner of the screen).
        corners.push_back({block.left, block.top - g - t.cy});
        corners.push_back({block.right - t.cx, block.top - g - t.cy});
        corners.push_back({block.left, block.bottom + g});
        corners.push_back({block.right - t.cx, block.bottom + g});
        corners.push_back({block.left - g - t.cx, block.top});
        corners.push_back({block.left - g - t.cx, block.bottom - t.cy});
        corners.push_back({block.right + g, block.top});
        corners.push_back({block.right + g, block.bottom - t.cy});
    }
    // The corners of the work area come last: far from the cursor, but clear where nothing else is.
    corners.push_back({area.left + g, area.top + g});
    corners.push_back({area.right - g - t.cx, area.top + g});
    corners.push_back({area.left + g, area.bottom - g - t.cy});
    corners.push_back({area.right - g - t.cx, area.bottom - g - t.cy});

    const RECT cursorCell{c.x, c.y, c.x + 1, c.y + 1};
    bool found = false;
    LONG leastCovered = 0;
    for (const POINT& at : corners) {
        const RECT tip{at.x, at.y, at.x + t.cx, at.y + t.cy};
        if (!Inside(tip, area) || !Inside(tip, in.screen)) continue;
        if (Overlaps(tip, Grown(cursorCell, g / 2)) || Overlaps(tip, Grown(block, g / 2))) continue;
        const LONG covered = OverlapArea(tip, in.avoid);
        if (found && covered >= leastCovered) continue;
        found = true;
        leastCovered = covered;
        out.tip = tip;
        if (covered == 0) break;
    }
    if (!found) {
        // Nowhere clear of everything (a work area hardly larger than the tip): within the area, off the
        // cursor's row at least.
        const LONG left = Clamp(c.x + g, area.left, area.right - t.cx);
        LONG top = c.y - g - t.cy;
        if (top < area.top) top = c.y + g;
        top = Clamp(top, area.top, area.bottom - t.cy);
        out.tip = RECT{left, top, left + t.cx, top + t.cy};
    }
    return out;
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

RECT PixelInLens(POINT cursor, const RECT& source, SIZE lens)
{
    const LONG width = source.right - source.left;
    const LONG height = source.bottom - source.top;
    if (width <= 0 || height <= 0) return RECT{};
    // The pixel's edges in the lens, as a stretch of the source square onto the lens places them.
    auto at = [](LONG offset, LONG length, LONG lensLength) {
        return static_cast<LONG>(static_cast<long long>(offset) * lensLength / length);
    };
    RECT rc{at(cursor.x - source.left, width, lens.cx), at(cursor.y - source.top, height, lens.cy),
        at(cursor.x + 1 - source.left, width, lens.cx), at(cursor.y + 1 - source.top, height, lens.cy)};
    rc.right = std::max(rc.right, rc.left + 1);
    rc.bottom = std::max(rc.bottom, rc.top + 1);
    return rc;
}

std::wstring ColourText(uint32_t pixel)
{
    wchar_t text[16] = L"";
    std::swprintf(text, 16, L"#%06X", static_cast<unsigned>(pixel & 0xFFFFFFu));
    return text;
}

std::wstring PixelLine(POINT screen, uint32_t pixel)
{
    wchar_t text[48] = L"";
    std::swprintf(text, 48, L"%ld, %ld  ", static_cast<long>(screen.x), static_cast<long>(screen.y));
    return text + ColourText(pixel);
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
