// The arithmetic of a pinned image: its zoom steps, zooming about the pointer, its opacity and where it
// first stands. Plain values only, no window.
#pragma once

#include <windows.h>

namespace pin {

constexpr int kMinimumOpacity = 20; // percent: a pin never fades out of sight
constexpr int kOpacityStep = 10;
constexpr int kActualSize = 100;

// The zoom one wheel notch away from `zoomPercent` (notches > 0 zoom in), along the pin's steps; a zoom
// between two steps goes to the next one in that direction. Stops at the first and the last step.
int ZoomAfterNotches(int zoomPercent, int notches);

// The opacity after `notches` (> 0: more opaque), within kMinimumOpacity and 100.
int OpacityAfterNotches(int opacityPercent, int notches);
// The layered window's constant alpha for an opacity in percent.
BYTE AlphaForOpacity(int opacityPercent);

// The window's size for the image at `zoomPercent`: at least one pixel each way.
SIZE ZoomedSize(SIZE image, int zoomPercent);

// The window's rectangle at `toZoom` that keeps the image point under `pointer` (screen coordinates)
// where it is, for a window now at `window` showing the image at `fromZoom`.
RECT ZoomedAboutPoint(const RECT& window, SIZE image, int fromZoom, int toZoom, POINT pointer);

// Where a pin of `size` first stands: on `captured` where the image was captured from the screen (a
// non-empty rectangle), else centred on `area`.
RECT FirstPlace(SIZE size, const RECT& captured, const RECT& area);

} // namespace pin
