// The row of favorites moves by whole favorites: the list is as wide as a whole number of them, and
// every scroll leaves one exactly at its left edge. These are the numbers of it, without the window.
#pragma once

namespace strip {

// The row as it stands: `count` favorites, `whole` of them in view, `first` at the left edge.
struct View {
    int count = 0;
    int whole = 1;
    int first = 0;
};

// How many favorites of `spacing` pixels a view `width` wide shows whole; at least one.
int WholeFavorites(int width, int spacing);
// The width of the list in `available` pixels: whole favorites only, unless not even one fits.
int StripWidth(int available, int spacing);
// The favorite at the left edge when the row is scrolled by `scrolled` pixels (the nearest one).
int FirstAt(int scrolled, int spacing);
// `first` kept between the first favorite and the one that shows the last favorite at the right edge.
int ClampFirst(const View& view, int first);
// The first favorite after paging one view to the left (direction -1) or right (+1).
int PagedFirst(const View& view, int direction);
// The first favorite that shows `item` whole, moving the row as little as possible.
int FirstShowing(const View& view, int item);
// Whole wheel notches in `pending` plus `delta`; what is left of a notch stays in `pending`.
// Positive for turns away from the user.
int WheelNotches(int& pending, int delta);

} // namespace strip
