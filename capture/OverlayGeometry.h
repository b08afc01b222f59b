// The capture overlay's arithmetic as plain functions: the selection, the magnifier's lens and source
// square, zoom steps, coordinate translation for monitors away from the desktop origin, and the areas
// a change of the picture touches.
#pragma once

#include <windows.h>

#include <vector>

namespace capture {

constexpr SIZE kLensSize{200, 200};
constexpr int kLensGap = 30;           // between the cursor and the lens
constexpr int kInitialMagnifierZoom = 400;
constexpr int kMagnifierZoomStep = 50;
constexpr int kMinMagnifierZoom = 50;
constexpr POINT kHelpTipOffset{10, -20}; // from the cursor to the tip's corner nearest to it

// The magnifier's and the help tip's figures at a DPI: the lens and the gaps grow with it, the
// magnification does not (a larger lens shows a larger part of the snapshot).
struct MagnifierMetrics {
    SIZE lens;
    int lensGap;
    int sizeLineReach; // from the lens's bottom to below its size line
    POINT helpTipOffset;
    int helpTipWidth;
};
MagnifierMetrics MagnifierMetricsForDpi(UINT dpi);

// The rectangle spanned by two corners, whichever way it was dragged.
RECT NormalizeSelection(POINT start, POINT end);
// A selection counts only when it is at least one pixel wide and high.
bool IsSelectionEmpty(const RECT& selection);
// The rectangle a region drag between `start` and `end` captures from a snapshot `area` large. The pointer
// cannot pass the last pixel of a monitor, so an edge dragged onto the last column or row takes that
// column or row in and reaches the monitor's edge; the first column and row are in already, as the drag's
// corner. Elsewhere it is the spanned rectangle, and one without width or height stays empty. What lies
// beyond the monitor (a drag that left it while the mouse was held) is cut off.
RECT RegionSelection(POINT start, POINT end, SIZE area);
// A window's rectangle as far as it lies on the snapshot `area` large: a window partly off the monitor
// is captured without the part that is not on the screen.
RECT ClipToArea(const RECT& rc, SIZE area);

// Where the lens goes for a cursor in client coordinates over a window `windowSize` large: 30 pixels
// right of and below the cursor, flipped to the left (above) once cursor + lens would pass the edge.
RECT PlaceLens(POINT cursor, SIZE lens, SIZE windowSize, int gap = kLensGap);
// The strip under the lens that carries the size line.
RECT SizeLineRect(const RECT& lens, UINT dpi = 96);
// The snapshot square the lens enlarges: half the lens over the scale on each side, computed in single
// precision and truncated toward zero.
RECT SourceSquare(POINT cursor, int zoomPercent, int lensWidth = kLensSize.cx);
int MagnifiedMore(int zoomPercent);
int MagnifiedLess(int zoomPercent);

// The help tip's top-left corner for a tip `tip` large and the cursor at `cursor`, both in the
// coordinates of `screen`, the area the tip must stay in: 10 pixels right of and 20 above the cursor,
// on the cursor's left where it would pass the right edge, moved down or up to stay within the top and
// bottom edges. It never covers the cursor, so that a press there reaches the overlay.
POINT PlaceHelpTip(SIZE tip, POINT cursor, const RECT& screen, POINT offset = kHelpTipOffset);

// The overlay's client coordinates equal the snapshot's pixels; `origin` is the monitor's top-left corner
// in screen coordinates, which is (0, 0) only on the primary monitor.
POINT ClientToScreenPoint(POINT client, POINT origin);
POINT ScreenToClientPoint(POINT screen, POINT origin);
RECT ScreenToClientRect(const RECT& screen, POINT origin);

// The parts of `a` outside `b` (at most four rectangles).
std::vector<RECT> RectDifference(const RECT& a, const RECT& b);
// The four one-pixel lines that Rectangle draws with a one-pixel pen on `rc`; none for a rectangle of
// one pixel, on which GDI draws nothing.
std::vector<RECT> FrameEdges(const RECT& rc);
// Every pixel that differs between a picture showing the selection `before` and one showing `after`
// (each an empty rectangle when there is no selection): the areas that changed sides and both frames.
std::vector<RECT> ChangedSelectionAreas(const RECT& before, const RECT& after);

// Exactly the pixels that differ between those two pictures, as few disjoint rectangles: where a
// pixel's kind (dimmed, undimmed, frame) is the same in both, it is left out, so that a drag from a
// fixed corner touches only the bands along the moving edges.
std::vector<RECT> ChangedSelectionPixels(const RECT& before, const RECT& after);

} // namespace capture
