#include "viewer/ViewTransform.h"

#include <algorithm>
#include <cstdint>

namespace viewer {

namespace {

int64_t CeilDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

LONG ToLong(int64_t value) { return static_cast<LONG>(std::clamp<int64_t>(value, -(int64_t{1} << 30), int64_t{1} << 30)); }

// The first destination pixel, counted from the destination's start, whose centre lies at or past
// the start of source pixel `edge` (counted from the source's start). Destination pixel u shows the
// source pixel floor(((2u + 1) * s - 1) / (2 * d)), the plain stretch's choice: that is at least `edge`
// where 2us >= 2d * edge + 1 - s.
int64_t FirstAtOrPast(int64_t edge, int64_t s, int64_t d) { return CeilDiv(2 * d * edge + 1 - s, 2 * s); }

int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -CeilDiv(-n, d); }

// The source pixel, counted from the source's start, under the centre of destination pixel `u`.
int64_t SourceUnder(int64_t u, int64_t s, int64_t d) { return FloorDiv((2 * u + 1) * s - 1, 2 * d); }

} // namespace

ViewTransform::ViewTransform(const RenderPlan& plan)
    : destination(plan.destination), sourceOrigin(plan.sourceOrigin), sourceSize(plan.sourceSize)
{
}

bool ViewTransform::IsEmpty() const
{
    return sourceSize.cx <= 0 || sourceSize.cy <= 0 || destination.right <= destination.left ||
        destination.bottom <= destination.top;
}

ImagePoint ViewTransform::ToClient(ImagePoint image) const
{
    if (IsEmpty()) return ImagePoint{};
    const double sx = static_cast<double>(destination.right - destination.left) / sourceSize.cx;
    const double sy = static_cast<double>(destination.bottom - destination.top) / sourceSize.cy;
    return ImagePoint{destination.left + (image.x - sourceOrigin.x) * sx, destination.top + (image.y - sourceOrigin.y) * sy};
}

ImagePoint ViewTransform::ToImage(ImagePoint client) const
{
    if (IsEmpty()) return ImagePoint{};
    const double sx = static_cast<double>(sourceSize.cx) / (destination.right - destination.left);
    const double sy = static_cast<double>(sourceSize.cy) / (destination.bottom - destination.top);
    return ImagePoint{sourceOrigin.x + (client.x - destination.left) * sx, sourceOrigin.y + (client.y - destination.top) * sy};
}

ImagePoint ViewTransform::ImageAt(POINT client) const { return ToImage(ImagePoint{client.x + 0.5, client.y + 0.5}); }

POINT ViewTransform::ImagePixelAt(POINT client) const
{
    if (IsEmpty()) return POINT{};
    return POINT{ToLong(sourceOrigin.x + SourceUnder(client.x - destination.left, sourceSize.cx,
                            destination.right - destination.left)),
        ToLong(sourceOrigin.y + SourceUnder(client.y - destination.top, sourceSize.cy, destination.bottom - destination.top))};
}

RECT ViewTransform::ClientPixelsOf(const RECT& imagePixels) const
{
    if (IsEmpty() || imagePixels.right <= imagePixels.left || imagePixels.bottom <= imagePixels.top) return RECT{};
    const int64_t sx = sourceSize.cx, dx = destination.right - destination.left;
    const int64_t sy = sourceSize.cy, dy = destination.bottom - destination.top;
    RECT pixels{ToLong(destination.left + FirstAtOrPast(imagePixels.left - sourceOrigin.x, sx, dx)),
        ToLong(destination.top + FirstAtOrPast(imagePixels.top - sourceOrigin.y, sy, dy)),
        ToLong(destination.left + FirstAtOrPast(imagePixels.right - sourceOrigin.x, sx, dx)),
        ToLong(destination.top + FirstAtOrPast(imagePixels.bottom - sourceOrigin.y, sy, dy))};
    if (pixels.right <= pixels.left || pixels.bottom <= pixels.top) return RECT{};
    return pixels;
}

} // namespace viewer
