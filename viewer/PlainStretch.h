// The plain stretch of the viewer's pan and wheel steps, done on 32-bit pixels in memory. It gives the
// bytes that StretchBlt gives between 32-bit bitmaps in the default stretching mode of a new memory
// DC (BLACKONWHITE), without the temporary copies GDI makes of the whole destination on every call.
//
// Each axis is walked the way GDI's line-drawing stretch walks it: where the image is enlarged every
// destination pixel takes one source pixel, and where it is reduced each destination pixel stands for a
// run of source pixels, which BLACKONWHITE combines with a bitwise AND (all four bytes).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {
class BandWorkers;
}

namespace viewer {

// A top-down rectangle of 32-bit pixels in memory; `stride` is the distance from one row to the next,
// in pixels.
struct PixelView {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// The source pixels, counted from the start of the source range, that make up one destination pixel.
struct StretchRun {
    int first;
    int count;
};

// The run of every destination pixel of one axis, stretching `sourceLength` pixels onto
// `destinationLength` pixels (both greater than 0).
std::vector<StretchRun> StretchRuns(int sourceLength, int destinationLength);

// Told on the calling thread of target rows [top, bottom) that are made, in order from the top, so
// that they can be shown while the rows below are still being made.
using RowsMade = std::function<void(int top, int bottom)>;

// StretchBlt with SRCCOPY in the BLACKONWHITE mode of `sourceSize` pixels at `sourceOrigin` of the
// top-down `source` (rows `sourceStride` pixels apart) onto `destination` of `target`. Both rectangles
// must be non-empty, non-mirrored and inside their bitmaps: GDI clips where they are not, and that
// changes which pixels are chosen, so such calls are left to GDI. Large pictures are made in bands on
// `workers`, where given. Where `made` is given, it is told of every row of the destination, in
// bands of rows handed to it as soon as each and those above it are done.
void StretchPlain(const PixelView& target, const RECT& destination, const uint32_t* source, int sourceStride,
    POINT sourceOrigin, SIZE sourceSize, kit::BandWorkers* workers = nullptr, const RowsMade& made = nullptr);

// StretchPlain with `made`, in two halves: Start hands the bands to `workers` (where given) and returns
// at once, so that the caller can do other work, such as getting the context to show the rows on,
// while they are made; Finish makes what is left, telling `made` (where given) of the rows as
// StretchPlain does. The pixels must stay where they are until Finish has returned, and `workers` run
// no other piece in between. A new Start, and the destructor, finish the stretch before.
class ShownStretch {
public:
    ShownStretch();
    ShownStretch(const ShownStretch&) = delete;
    ShownStretch& operator=(const ShownStretch&) = delete;
    ~ShownStretch();

    void Start(const PixelView& target, const RECT& destination, const uint32_t* source, int sourceStride,
        POINT sourceOrigin, SIZE sourceSize, kit::BandWorkers* workers);
    void Finish(const RowsMade& made);
    // Between Start and Finish.
    bool Running() const { return running; }

private:
    struct Bands;
    std::unique_ptr<Bands> bands; // kept from one stretch to the next
    kit::BandWorkers* workers = nullptr; // not owned
    bool running = false;
};

} // namespace viewer
