/*
 * Turns the frame's rectangle and maximized flag into one text and back, and chooses the rectangle
 * the frame takes on the monitors present. Nothing here touches a window or keeps state: results
 * depend on the arguments alone. PlaceOnMonitors tries TitleReachable on each work area first;
 * when none passes, OverlapArea and Distance choose the area and Fit sets the size.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace frame {

namespace {

long long OverlapArea(const RECT& a, const RECT& b)
{
    const long long w = static_cast<long long>(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const long long h = static_cast<long long>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    // Both sides are tested because two negative gaps would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

// How far apart two rectangles are: 0 where they touch or overlap.
long long Distance(const RECT& a, const RECT& b)
{
    const long long dx = std::max({0L, b.left - a.right, a.left - b.right});
    const long long dy = std::max({0L, b.top - a.bottom, a.top - b.bottom});
    // Squared, which is enough for comparing: gaps of 30 and 40 give 2500.
    return dx * dx + dy * dy;
}

bool TitleReachable(const RECT& window, const RECT& area, int titleHeight, int grip)
{
    if (window.top < area.top || window.top > area.bottom - titleHeight) return false;
    // Negative where the two lie apart. With the area ending at 1920 and the window starting at
    // 1880, 40 pixels remain, too few for a grip of 48.
    const long width = std::min(window.right, area.right) - std::max(window.left, area.left);
    return width >= grip;
}

// `length` from `saved`, shrunk to `room` but kept at `minimum` where the room has it.
int Fit(int length, int room, int minimum)
{
    if (length > room) length = room;
    // The result never exceeds `room`: length 200 with minimum 400 gives 400 in a room of 1000,
    // but 300 in a room of 300.
    if (length < minimum) length = minimum < room ? minimum : room;
    return length;
}

} // namespace

std::wstring FormatPlacement(const SavedPlacement& placement)
{
    wchar_t text[96] = L"";
    std::swprintf(text, 96, L"%ld %ld %ld %ld %d", placement.normal.left, placement.normal.top,
        placement.normal.right, placement.normal.bottom, placement.maximized ? 1 : 0);
    return text;
}

std::optional<SavedPlacement> ParsePlacement(const std::wstring& text)
{
    long values[5] = {};
    int consumed = 0;
    if (std::swscanf(text.c_str(), L"%ld %ld %ld %ld %ld%n", &values[0], &values[1], &values[2], &values[3],
            &values[4], &consumed) != 5)
        return std::nullopt;
    // %n is not counted among the five conversions. A smaller count than the text's length means
    // something follows the last number, as in "0 0 800 600 1x".
    if (static_cast<size_t>(consumed) != text.size()) return std::nullopt;
    if (values[4] != 0 && values[4] != 1) return std::nullopt;
    SavedPlacement placement{RECT{values[0], values[1], values[2], values[3]}, values[4] == 1};
    if (placement.normal.right <= placement.normal.left || placement.normal.bottom <= placement.normal.top)
        return std::nullopt;
    return placement;
}

RECT PlaceOnMonitors(const RECT& saved, const std::vector<RECT>& workAreas, SIZE minimum, int titleHeight, int grip)
{
    if (workAreas.empty()) return saved;
    for (const RECT& area : workAreas) {
        if (TitleReachable(saved, area, titleHeight, grip)) return saved;
    }
    // The monitor it overlaps most; where it overlaps none, the nearest (the first of equals).
    size_t best = 0;
    long long bestOverlap = 0;
    long long bestDistance = LLONG_MAX;
    for (size_t i = 0; i < workAreas.size(); ++i) {
        const long long overlap = OverlapArea(saved, workAreas[i]);
        const long long distance = Distance(saved, workAreas[i]);
        // Once an area overlaps, distance no longer matters. Both comparisons are strict, so the
        // earlier of two equal areas stays chosen.
        if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && distance < bestDistance)) {
            best = i;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    const RECT& area = workAreas[best];
    const int width = Fit(saved.right - saved.left, area.right - area.left, minimum.cx);
    const int height = Fit(saved.bottom - saved.top, area.bottom - area.top, minimum.cy);
    long left = saved.left;
    long top = saved.top;
    if (bestOverlap == 0) {
        left = area.left + (area.right - area.left - width) / 2;
        top = area.top + (area.bottom - area.top - height) / 2;
    } else {
        // Fit made the width no larger than the area, so both edges end up inside: left 1800 with
        // width 800 in an area of 0 to 1920 becomes 1120.
        left = std::max(area.left, std::min(left, area.right - width));
        top = std::max(area.top, std::min(top, area.bottom - height));
    }
    return RECT{left, top, left + width, top + height};
}

} // namespace frame
