/*
 * Works out which part of a bitmap lands where in the client area for a zoom and a pan, without
 * drawing or keeping any state. PlanRender makes the full plan, and the small predicates answer
 * questions about it. ImagePointAt and ScrollPosPlacing map between client and image points with
 * the same centring, so a zoom step can hold a point still. The zoom must be above 0, because
 * several functions divide by its factor.
 */
#include "viewer/ViewerGeometry.h"

namespace viewer {

namespace {

// The x87 unit keeps intermediate results wider than a float; storing to memory rounds them, so a
// product such as 100 x 0.95f is 95 here exactly as where floats are computed in SSE registers.
float Single(float value)
{
    // volatile forces a real store and load; without it the compiler could keep the wider value in
    // a register.
    volatile float stored = value;
    return stored;
}

int Truncate(float value) { return static_cast<int>(Single(value)); }

} // namespace

float ZoomFactor(int zoomPercent) { return Single(static_cast<float>(zoomPercent) / 100.0f); }

SIZE ScaledSize(SIZE bitmap, int zoomPercent)
{
    // A 333-wide bitmap at 50 percent gives 166.5, cut to 166; a side of 1 gives 0.
    const float s = ZoomFactor(zoomPercent);
    return SIZE{Truncate(static_cast<float>(bitmap.cx) * s), Truncate(static_cast<float>(bitmap.cy) * s)};
}

POINT ClampScrollPos(POINT scrollPos, SIZE scaled, SIZE client)
{
    // Where the image is smaller than the client the upper limit is negative: sides 50 and 101
    // turn a position of 0 into -51. PlanRender sets such an axis back to 0.
    auto clamp = [](LONG pos, LONG scaledSide, LONG clientSide) -> LONG {
        if (pos < 0) return 0;
        if (pos > scaledSide - clientSide) return scaledSide - clientSide;
        return pos;
    };
    return POINT{clamp(scrollPos.x, scaled.cx, client.cx), clamp(scrollPos.y, scaled.cy, client.cy)};
}

RenderPlan PlanRender(SIZE client, SIZE bitmap, int zoomPercent, POINT scrollPos)
{
    const float s = ZoomFactor(zoomPercent);
    RenderPlan plan;
    plan.scaled = ScaledSize(bitmap, zoomPercent);
    plan.destination = RECT{0, 0, client.cx, client.cy};
    // Right for an axis the image fills: 801 client pixels at 200 percent show 400 source pixels.
    // A centred axis replaces this below with the whole bitmap side.
    plan.sourceSize = SIZE{Truncate(static_cast<float>(client.cx) / s), Truncate(static_cast<float>(client.cy) / s)};
    plan.scrollPos = ClampScrollPos(scrollPos, plan.scaled, client);

    // Halved separately, each toward zero: a 101-wide client and a 50-wide image give 50 - 25.
    if (plan.scaled.cx < client.cx) {
        plan.scrollPos.x = 0;
        plan.destination.left = client.cx / 2 - plan.scaled.cx / 2;
        plan.destination.right = plan.destination.left + plan.scaled.cx;
        plan.sourceSize.cx = bitmap.cx;
    }
    if (plan.scaled.cy < client.cy) {
        plan.scrollPos.y = 0;
        plan.destination.top = client.cy / 2 - plan.scaled.cy / 2;
        plan.destination.bottom = plan.destination.top + plan.scaled.cy;
        plan.sourceSize.cy = bitmap.cy;
    }
    // Comes after the centring, so that it divides the corrected pan: 151 at 200 percent starts at
    // source pixel 75.
    plan.sourceOrigin = POINT{Truncate(static_cast<float>(plan.scrollPos.x) / s),
        Truncate(static_cast<float>(plan.scrollPos.y) / s)};
    return plan;
}

bool SourceInsideBitmap(const RenderPlan& plan, SIZE bitmap)
{
    // Truncation can empty the source: a client 1 pixel wide at 200 percent asks for 0 source
    // pixels, which fails here.
    return plan.sourceOrigin.x >= 0 && plan.sourceOrigin.y >= 0 && plan.sourceSize.cx > 0 && plan.sourceSize.cy > 0 &&
        plan.sourceOrigin.x + plan.sourceSize.cx <= bitmap.cx && plan.sourceOrigin.y + plan.sourceSize.cy <= bitmap.cy;
}

bool CoversClient(const RenderPlan& plan, SIZE client)
{
    // Both edges matter: a 100-wide image in a 101-wide client starts at 50 - 50 = 0 but ends at
    // 100, leaving one column uncovered.
    return plan.destination.left <= 0 && plan.destination.top <= 0 && plan.destination.right >= client.cx &&
        plan.destination.bottom >= client.cy;
}

bool IsOneToOne(const RenderPlan& plan)
{
    // Compares sizes, not the zoom: a centred 10 x 10 bitmap at 105 percent also scales to 10 x 10
    // and counts.
    return plan.destination.right - plan.destination.left == plan.sourceSize.cx &&
        plan.destination.bottom - plan.destination.top == plan.sourceSize.cy;
}

ImagePoint ImagePointAt(SIZE client, SIZE bitmap, int zoomPercent, POINT scrollPos, POINT anchor)
{
    // Taking the plan's pan and destination applies the same clamping and centring as the picture
    // drawn. The division is in double, so the fraction of a pixel survives for ScrollPosPlacing.
    const RenderPlan plan = PlanRender(client, bitmap, zoomPercent, scrollPos);
    const double s = ZoomFactor(zoomPercent);
    return ImagePoint{(anchor.x - plan.destination.left + plan.scrollPos.x) / s,
        (anchor.y - plan.destination.top + plan.scrollPos.y) / s};
}

POINT ScrollPosPlacing(SIZE client, SIZE bitmap, int zoomPercent, ImagePoint point, POINT anchor)
{
    const SIZE scaled = ScaledSize(bitmap, zoomPercent);
    const double s = ZoomFactor(zoomPercent);
    // Per axis: where the zoomed image starts (centred where it is smaller than the client).
    auto place = [s](double imagePos, LONG anchorPos, LONG scaledSide, LONG clientSide) -> LONG {
        // Must halve exactly as PlanRender does, or the point would shift by a pixel on a centred
        // axis.
        const LONG start = scaledSide < clientSide ? clientSide / 2 - scaledSide / 2 : 0;
        // Image position 80 at 200 percent under anchor 50 wants a pan of 160 - 50 = 110. The
        // result is not clamped here and may be negative.
        const double wanted = imagePos * s - (anchorPos - start);
        // The cast cuts toward zero, so half is added away from zero to round: -2.6 becomes -3.1,
        // then -3.
        return static_cast<LONG>(wanted < 0 ? wanted - 0.5 : wanted + 0.5);
    };
    return POINT{place(point.x, anchor.x, scaled.cx, client.cx), place(point.y, anchor.y, scaled.cy, client.cy)};
}

POINT ScrollPosKeepingPoint(SIZE client, SIZE bitmap, int fromZoom, POINT scrollPos, int toZoom, POINT anchor)
{
    return ScrollPosPlacing(client, bitmap, toZoom, ImagePointAt(client, bitmap, fromZoom, scrollPos, anchor), anchor);
}

int FitZoom(SIZE client, SIZE bitmap)
{
    // An empty bitmap would divide by zero below, and an empty client has no fit; both get 100.
    if (bitmap.cx <= 0 || bitmap.cy <= 0 || client.cx <= 0 || client.cy <= 0) return 100;
    // The smaller percentage fits both sides: 800 x 600 for a 1000 x 1000 bitmap gives 80 and 60,
    // so 60. Small images can go above 100.
    const long long byWidth = 100LL * client.cx / bitmap.cx;
    const long long byHeight = 100LL * client.cy / bitmap.cy;
    int zoom = static_cast<int>(byWidth < byHeight ? byWidth : byHeight);
    // The single-precision sizes may come out a pixel larger than the exact ones.
    while (zoom > kMinimumZoom) {
        const SIZE scaled = ScaledSize(bitmap, zoom);
        if (scaled.cx <= client.cx && scaled.cy <= client.cy) break;
        --zoom;
    }
    // The minimum wins even where the image is then still larger than the client.
    return zoom < kMinimumZoom ? kMinimumZoom : zoom;
}

int ZoomedIn(int zoomPercent) { return zoomPercent + kZoomStep; }

int ZoomedOut(int zoomPercent) { return zoomPercent > kMinimumZoom ? zoomPercent - kZoomStep : zoomPercent; }

bool IsPannable(bool hasImage, SIZE scaled, SIZE client)
{
    // One larger side is enough; an image of exactly the client's size has nothing to pan.
    return hasImage && (scaled.cx > client.cx || scaled.cy > client.cy);
}

} // namespace viewer
