// The viewer's arithmetic on plain values: zoomed sizes, the rectangles of one rendering, pan clamping
// and the zoom steps. The zoom factor is single precision and every conversion to pixels truncates
// toward zero, so sizes come out exactly as the drawing code sees them.
#pragma once

#include <windows.h>

namespace viewer {

constexpr int kZoomStep = 5;
constexpr int kMinimumZoom = 5;

// zoomPercent / 100 in single precision.
float ZoomFactor(int zoomPercent);

// The bitmap's size at the zoom, each side truncated.
SIZE ScaledSize(SIZE bitmap, int zoomPercent);

// The pan position pulled into 0 .. scaled - client, x and y separately. Where the image is narrower
// than the client the upper bound is negative and wins; RenderPlan then sets that direction to 0.
POINT ClampScrollPos(POINT scrollPos, SIZE scaled, SIZE client);

// What one rendering draws: the image's source rectangle stretched onto the destination.
struct RenderPlan {
    SIZE scaled{};         // the zoomed image size
    POINT scrollPos{};     // the pan position to write back into the record
    RECT destination{};    // in the client area
    POINT sourceOrigin{};  // in bitmap pixels
    SIZE sourceSize{};     // in bitmap pixels
};

RenderPlan PlanRender(SIZE client, SIZE bitmap, int zoomPercent, POINT scrollPos);

// Whether the source rectangle lies within the bitmap, so that every destination pixel gets an image pixel.
bool SourceInsideBitmap(const RenderPlan& plan, SIZE bitmap);
// Whether the destination is the whole client area.
bool CoversClient(const RenderPlan& plan, SIZE client);
// Whether source and destination have the same size: the stretch is a plain copy.
bool IsOneToOne(const RenderPlan& plan);

// The zoom after one step in or out; zooming out stops at kMinimumZoom, zooming in never stops.
int ZoomedIn(int zoomPercent);
int ZoomedOut(int zoomPercent);

// A point of the image in bitmap pixels, not rounded.
struct ImagePoint {
    double x = 0;
    double y = 0;
};

// The image point shown under `anchor` (client coordinates) at `zoomPercent` and `scrollPos`.
ImagePoint ImagePointAt(SIZE client, SIZE bitmap, int zoomPercent, POINT scrollPos, POINT anchor);

// The pan position that shows `point` under `anchor` at `zoomPercent`, to the nearest pixel. Not
// clamped: PlanRender pulls it into range, so near an edge the point moves as far as the edge demands.
POINT ScrollPosPlacing(SIZE client, SIZE bitmap, int zoomPercent, ImagePoint point, POINT anchor);

// The pan position at which the image point under `anchor` at `fromZoom` and `scrollPos` stays under
// it at `toZoom`: the two above in one.
POINT ScrollPosKeepingPoint(SIZE client, SIZE bitmap, int fromZoom, POINT scrollPos, int toZoom, POINT anchor);

// The largest zoom, in whole percent, at which the whole image fits into the client; never below
// kMinimumZoom.
int FitZoom(SIZE client, SIZE bitmap);

// Whether the zoomed image is larger than the client in either direction.
bool IsPannable(bool hasImage, SIZE scaled, SIZE client);

} // namespace viewer
