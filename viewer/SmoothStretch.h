// The viewer's resting picture: a smooth stretch of 32-bit pixels made in memory, on the band helpers.
// Reducing averages the area each destination pixel covers; enlarging interpolates linearly between
// the two nearest source pixels in each direction, their centres lying on the destination pixels'
// centres. Both directions are done one after the other with integer weights that add up to exactly
// 1 (kSmoothWeightOne), so the bytes are the same on every system and every core. Blue, green and red
// are resampled; the fourth byte comes out 0.
//
// A picture is made in bands of rows on kit::BandWorkers and can be cancelled: each band looks at the
// cancellation between rows, so that a step of the user's never waits for more than one row of it.
#pragma once

#include "viewer/PlainStretch.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {
class BandWorkers;
}

namespace viewer {

constexpr int kSmoothWeightBits = 14;
constexpr int kSmoothWeightOne = 1 << kSmoothWeightBits;

// The source pixels of every destination pixel of one axis and their weights, for `sourceLength`
// pixels onto `destinationLength` (both greater than 0): destination pixel i takes the source pixels
// first[i] .. first[i] + count, count = offset[i + 1] - offset[i], with weights[offset[i] ...], which add
// up to kSmoothWeightOne.
struct SmoothTaps {
    std::vector<int> first;
    std::vector<int> offset;
    std::vector<uint16_t> weights;

    int Count(int i) const { return offset[static_cast<size_t>(i) + 1] - offset[static_cast<size_t>(i)]; }
};

SmoothTaps MakeSmoothTaps(int sourceLength, int destinationLength);

// The smooth stretch of `sourceSize` pixels at `sourceOrigin` of the top-down `source` (rows
// `sourceStride` pixels apart) onto `destination` of `target`, in bands on `workers` (where given)
// and on the calling thread. Both rectangles must be non-empty and inside their bitmaps.
void StretchSmooth(const PixelView& target, const RECT& destination, const uint32_t* source, int sourceStride,
    POINT sourceOrigin, SIZE sourceSize, kit::BandWorkers* workers = nullptr);

// A smooth stretch made by the helpers alone while the caller goes on with other work. `made` is
// called on the helper that makes the last band, once every row is written, unless the stretch was
// cancelled before; the caller then calls Finish, which returns at once. Cancel stops the helpers at
// their next row and waits for them: the destination is then partly written. The pixels must stay
// where they are, and `workers` run no other piece, until Finish or Cancel has returned; the
// destructor cancels.
class SmoothStretch {
public:
    SmoothStretch();
    SmoothStretch(const SmoothStretch&) = delete;
    SmoothStretch& operator=(const SmoothStretch&) = delete;
    ~SmoothStretch();

    // `workers` must have a helper of its own (Width() > 1), or nothing is made before Finish.
    void Start(const PixelView& target, const RECT& destination, const uint32_t* source, int sourceStride,
        POINT sourceOrigin, SIZE sourceSize, kit::BandWorkers* workers, std::function<void()> made);
    // Makes what is left, with the helpers, and returns once every row is written.
    void Finish();
    void Cancel();
    // Between Start and Finish or Cancel.
    bool Running() const { return running; }

private:
    struct Job;
    std::unique_ptr<Job> job; // kept from one stretch to the next
    kit::BandWorkers* workers = nullptr; // not owned
    bool running = false;
};

} // namespace viewer
