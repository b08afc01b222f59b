/*
 * Works out a pin's next zoom, opacity, alpha and rectangle from plain numbers, keeping nothing
 * between calls. A zoom takes two calls: ZoomAfterNotches picks the new percentage, then
 * ZoomedAboutPoint turns the old and new ones into a rectangle. Sizes come from the image's own
 * size through ZoomedSize, not from the current window, so their rounding does not build up over
 * many zooms.
 */
#include "pin/PinGeometry.h"

#include <algorithm>
#include <cmath>

namespace pin {

namespace {

// Must stay in ascending order: both searches below are binary.
constexpr int kZoomSteps[] = {10, 20, 25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400, 600, 800};
constexpr int kStepCount = static_cast<int>(sizeof(kZoomSteps) / sizeof(kZoomSteps[0]));

} // namespace

int ZoomAfterNotches(int zoomPercent, int notches)
{
    int zoom = zoomPercent;
    for (; notches > 0; --notches) {
        // The first step strictly above: 100 gives 125, and so does 110.
        const int* next = std::upper_bound(kZoomSteps, kZoomSteps + kStepCount, zoom);
        zoom = next == kZoomSteps + kStepCount ? kZoomSteps[kStepCount - 1] : *next;
    }
    for (; notches < 0; ++notches) {
        // The first step not below, then one back: 110 finds 125 and gives 100, while 100 finds
        // itself and gives 75.
        const int* first = std::lower_bound(kZoomSteps, kZoomSteps + kStepCount, zoom);
        zoom = first == kZoomSteps ? kZoomSteps[0] : *(first - 1);
    }
    return zoom;
}

int OpacityAfterNotches(int opacityPercent, int notches)
{
    const long long opacity = static_cast<long long>(opacityPercent) + static_cast<long long>(notches) * kOpacityStep;
    return static_cast<int>(std::clamp<long long>(opacity, kMinimumOpacity, 100));
}

BYTE AlphaForOpacity(int opacityPercent)
{
    const int percent = std::clamp(opacityPercent, 0, 100);
    // Adding 50 rounds to the nearest: 50 % is 12800 / 100 = 128.
    return static_cast<BYTE>((percent * 255 + 50) / 100);
}

SIZE ZoomedSize(SIZE image, int zoomPercent)
{
    const auto scale = [zoomPercent](LONG length) {
        const long long scaled = (static_cast<long long>(length) * zoomPercent + 50) / 100;
        return static_cast<LONG>(std::max<long long>(scaled, 1));
    };
    return SIZE{scale(image.cx), scale(image.cy)};
}

RECT ZoomedAboutPoint(const RECT& window, SIZE image, int fromZoom, int toZoom, POINT pointer)
{
    const SIZE from = ZoomedSize(image, fromZoom);
    const SIZE to = ZoomedSize(image, toZoom);
    // The pointer's place in the picture as a fraction of its size, the same before and after.
    const double fx = static_cast<double>(pointer.x - window.left) / from.cx;
    // With the pointer 50 pixels into a window 200 wide, going to 400 wide puts the left edge 100
    // pixels before the pointer.
    const double fy = static_cast<double>(pointer.y - window.top) / from.cy;
    const LONG left = pointer.x - static_cast<LONG>(std::lround(fx * to.cx));
    const LONG top = pointer.y - static_cast<LONG>(std::lround(fy * to.cy));
    return RECT{left, top, left + to.cx, top + to.cy};
}

RECT FirstPlace(SIZE size, const RECT& captured, const RECT& area)
{
    if (captured.right > captured.left && captured.bottom > captured.top)
        return RECT{captured.left, captured.top, captured.left + size.cx, captured.top + size.cy};
    // A size wider than the area overhangs it equally on both sides.
    const LONG left = area.left + (area.right - area.left - size.cx) / 2;
    const LONG top = area.top + (area.bottom - area.top - size.cy) / 2;
    return RECT{left, top, left + size.cx, top + size.cy};
}

} // namespace pin
