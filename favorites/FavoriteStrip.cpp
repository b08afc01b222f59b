/*
 * Integer arithmetic that keeps the row on favorite boundaries. PagedFirst and FirstShowing work
 * out a wanted first favorite and pass it through ClampFirst, so neither scrolls past the ends;
 * WheelNotches alone changes state, its caller's remainder.
 */
#include "favorites/FavoriteStrip.h"

namespace strip {

namespace {

constexpr int kWheelDelta = 120; // WHEEL_DELTA: one notch of a plain wheel

} // namespace

int WholeFavorites(int width, int spacing)
{
    if (spacing <= 0 || width < spacing) return 1;
    return width / spacing;
}

int StripWidth(int available, int spacing)
{
    if (spacing <= 0 || available < spacing) return available < 0 ? 0 : available;
    return available - available % spacing;
}

int FirstAt(int scrolled, int spacing)
{
    if (spacing <= 0 || scrolled <= 0) return 0;
    // Adding half a spacing rounds to the nearest: at spacing 100, 149 gives 1 and 150 gives 2.
    return (scrolled + spacing / 2) / spacing;
}

int ClampFirst(const View& view, int first)
{
    const int whole = view.whole < 1 ? 1 : view.whole;
    // 10 favorites with 4 in view give 6.
    const int last = view.count > whole ? view.count - whole : 0;
    if (first > last) first = last;
    return first < 0 ? 0 : first;
}

int PagedFirst(const View& view, int direction)
{
    const int whole = view.whole < 1 ? 1 : view.whole;
    return ClampFirst(view, view.first + (direction < 0 ? -whole : whole));
}

int FirstShowing(const View& view, int item)
{
    const int whole = view.whole < 1 ? 1 : view.whole;
    int first = view.first;
    // From first 2 with 4 in view, item 7 gives 4.
    if (item < first) first = item;
    else if (item >= first + whole) first = item - whole + 1;
    return ClampFirst(view, first);
}

int WheelNotches(int& pending, int delta)
{
    // Pending -50 plus delta -100 returns -1 and leaves -30.
    pending += delta;
    const int notches = pending / kWheelDelta; // toward zero: a part of a notch waits for the rest
    pending -= notches * kWheelDelta;
    return notches;
}

} // namespace strip
