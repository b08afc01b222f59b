// The capture overlay's arithmetic as plain functions: the selection, the magnifier's lens and source
// square, zoom steps, coordinate translation for monitors away from the desktop origin, and the areas
// a change of the picture touches.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

constexpr SIZE kLensSize{200, 200};
constexpr int kLensGap = 30;           // between the cursor and the lens
constexpr int kInitialMagnifierZoom = 400;
constexpr int kMagnifierZoomStep = 50;
constexpr int kMinMagnifierZoom = 50;
constexpr int kPlateGap = 5;           // between the lens and the plate under it
constexpr int kPlatePadding = 4;       // round the plate's lines
constexpr int kHelpTipGap = 12;        // between the help tip and the cursor, lens or window it keeps clear of

// The magnifier's and the help tip's figures at a DPI: the lens and the gaps grow with it, the
// magnification does not (a larger lens shows a larger part of the snapshot).
struct MagnifierMetrics {
    SIZE lens;
    int lensGap;
    int plateGap;
    int platePadding;
    int helpTipGap;
};
MagnifierMetrics MagnifierMetricsForDpi(UINT dpi);

// What the overlay lays out round the cursor, all in the overlay's client coordinates.
struct OverlayTextsInput {
    POINT cursor;
    RECT screen;     // the monitor: the lens and its plate stay on it
    RECT tipArea;    // where the help tip may stand (the monitor's work area)
    SIZE lens;       // none in Window mode
    int lensGap;
    SIZE plate;      // the backing plate of the pixel and size lines under the lens; none without a lens
    int plateGap;
    SIZE tip;        // none while the tip is not shown
    int tipGap;
    RECT avoid;      // what the tip should leave visible: the highlighted window; empty when none
};

struct OverlayTextsLayout {
    RECT lens;
    RECT plate;
    RECT tip;
};

// The lens with its plate beside the cursor, by default below and right of it, flipped to the left or
// above where the block would pass the screen's edge; the help tip beside the cursor in another
// quarter, or failing that beside the highlighted window or in a corner of the work area. The tip never
// covers the cursor, the lens or the plate, nor the highlighted window where any place leaves it clear
// (else the place covering the least of it), and nothing leaves the screen where it fits on it.
OverlayTextsLayout LayOutOverlayTexts(const OverlayTextsInput& input);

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

// The snapshot square the lens enlarges: half the lens over the scale on each side, computed in single
// precision and truncated toward zero.
RECT SourceSquare(POINT cursor, int zoomPercent, int lensWidth = kLensSize.cx);
// Where the pixel under the cursor stands in a lens `lens` large that enlarges `source`, in the lens's
// coordinates: at least one pixel wide and high, so that a reduced picture still marks it.
RECT PixelInLens(POINT cursor, const RECT& source, SIZE lens);
// A colour of the snapshot (0x00RRGGBB, as a 32-bit DIB holds it) as the text a user copies: "#3A6EA5".
std::wstring ColourText(uint32_t pixel);
// The plate's first line for the pixel at `screen` (screen coordinates): "1204, 377  #3A6EA5".
std::wstring PixelLine(POINT screen, uint32_t pixel);
int MagnifiedMore(int zoomPercent);
int MagnifiedLess(int zoomPercent);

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
