#include "viewer/SmoothStretch.h"

#include "kit/BandWorkers.h"

#include <algorithm>

namespace viewer {

SmoothTaps MakeSmoothTaps(int sourceLength, int destinationLength)
{
    SmoothTaps taps;
    const int64_t s = sourceLength;
    const int64_t d = destinationLength;
    taps.first.resize(static_cast<size_t>(d));
    taps.offset.reserve(static_cast<size_t>(d) + 1);
    taps.offset.push_back(0);
    if (d >= s) {
        // The centre of destination pixel i lies at ((2i + 1) s / 2d - 1/2) in source pixels, counted
        // from the first source pixel's centre; before the first centre and after the last the edge
        // pixel is taken alone.
        for (int64_t i = 0; i < d; ++i) {
            const int64_t position = (2 * i + 1) * s - d; // in units of 1 / 2d source pixels
            int64_t left = 0;
            int64_t right = 0; // the weight of the pixel after `left`
            if (position > 0) {
                left = position / (2 * d);
                right = ((position % (2 * d)) * kSmoothWeightOne + d) / (2 * d);
                if (left >= s - 1) {
                    left = s - 1;
                    right = 0;
                } else if (right == kSmoothWeightOne) {
                    ++left;
                    right = 0;
                }
            }
            taps.first[static_cast<size_t>(i)] = static_cast<int>(left);
            if (right == 0) {
                taps.weights.push_back(kSmoothWeightOne);
            } else {
                taps.weights.push_back(static_cast<uint16_t>(kSmoothWeightOne - right));
                taps.weights.push_back(static_cast<uint16_t>(right));
            }
            taps.offset.push_back(static_cast<int>(taps.weights.size()));
        }
        return taps;
    }
    // Destination pixel i covers the source from i s / d to (i + 1) s / d. Counted in units of 1 / d
    // source pixels the overlaps are whole numbers adding up to s; each weight is the step of their
    // running sum rounded, so the weights of a pixel add up to exactly one.
    for (int64_t i = 0; i < d; ++i) {
        const int64_t low = i * s;
        const int64_t high = (i + 1) * s;
        const int64_t first = low / d;
        const int64_t last = (high - 1) / d;
        taps.first[static_cast<size_t>(i)] = static_cast<int>(first);
        int64_t covered = 0;
        int64_t before = 0;
        for (int64_t j = first; j <= last; ++j) {
            covered += std::min((j + 1) * d, high) - std::max(j * d, low);
            const int64_t upTo = (covered * kSmoothWeightOne + s / 2) / s;
            taps.weights.push_back(static_cast<uint16_t>(upTo - before));
            before = upTo;
        }
        taps.offset.push_back(static_cast<int>(taps.weights.size()));
    }
    return taps;
}

namespace {

// The rows across keep 8 bits below the byte, so that the rounding of the first direction costs the
// second nothing that shows: a row across holds 65,280 at most, and the sums down fit in 32 bits.
constexpr int kAcrossShift = kSmoothWeightBits - 8;
constexpr uint32_t kAcrossHalf = 1u << (kAcrossShift - 1);
constexpr int kDownShift = kSmoothWeightBits + 8;
constexpr uint32_t kDownHalf = 1u << (kDownShift - 1);

// About the pixels a band writes; fewer are not worth handing out on their own.
constexpr int kPixelsPerBand = 128 * 1024;

} // namespace

struct SmoothStretch::Job {
    PixelView target;
    RECT destination{};
    const uint32_t* sourceStart = nullptr; // the source pixel at the origin
    int sourceStride = 0;
    SmoothTaps columns;
    SmoothTaps rows;
    int width = 0;
    int height = 0;
    int rowsPerBand = 1;
    int bands = 0;
    std::atomic<bool> cancelled{false};
    std::atomic<int> bandsMade{0};
    std::function<void()> made;

    void Prepare(const PixelView& view, const RECT& rect, const uint32_t* source, int stride, POINT origin, SIZE size)
    {
        target = view;
        destination = rect;
        sourceStart = source + static_cast<ptrdiff_t>(origin.y) * stride + origin.x;
        sourceStride = stride;
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        columns = MakeSmoothTaps(size.cx, width);
        rows = MakeSmoothTaps(size.cy, height);
        // A band reads about as many source rows more as the picture is reduced down.
        const int64_t rowCost = static_cast<int64_t>(width) * std::max<int64_t>(1, size.cy / height);
        rowsPerBand = static_cast<int>(std::clamp<int64_t>(kPixelsPerBand / rowCost, 1, height));
        bands = (height + rowsPerBand - 1) / rowsPerBand;
        cancelled = false;
        bandsMade = 0;
    }

    // One source row resampled across into `out`: three values per destination pixel (blue, green,
    // red), 256 times the byte.
    void Across(const uint32_t* line, uint16_t* out) const
    {
        const int* first = columns.first.data();
        const int* offset = columns.offset.data();
        const uint16_t* weights = columns.weights.data();
        for (int x = 0; x < width; ++x) {
            const uint32_t* pixel = line + first[x];
            const uint16_t* weight = weights + offset[x];
            const int count = offset[x + 1] - offset[x];
            uint32_t blue = 0, green = 0, red = 0;
            for (int k = 0; k < count; ++k) {
                const uint32_t value = pixel[k];
                const uint32_t w = weight[k];
                blue += w * (value & 0xFF);
                green += w * ((value >> 8) & 0xFF);
                red += w * ((value >> 16) & 0xFF);
            }
            out[0] = static_cast<uint16_t>((blue + kAcrossHalf) >> kAcrossShift);
            out[1] = static_cast<uint16_t>((green + kAcrossHalf) >> kAcrossShift);
            out[2] = static_cast<uint16_t>((red + kAcrossHalf) >> kAcrossShift);
            out += 3;
        }
    }

    static uint32_t Pack(uint32_t blue, uint32_t green, uint32_t red)
    {
        return ((blue + kDownHalf) >> kDownShift) | (((green + kDownHalf) >> kDownShift) << 8) |
            (((red + kDownHalf) >> kDownShift) << 16);
    }

    // Destination rows [top, bottom); false where cancelled before the last of them.
    bool MakeRows(int top, int bottom)
    {
        const int sourceTop = rows.first[static_cast<size_t>(top)];
        int sourceBottom = sourceTop;
        for (int y = top; y < bottom; ++y) sourceBottom = std::max(sourceBottom, rows.first[static_cast<size_t>(y)] + rows.Count(y));
        const size_t across = static_cast<size_t>(width) * 3;
        // Each thread keeps its rows for the next band: fresh memory costs a page fault per 4 KB.
        thread_local std::vector<uint16_t> acrossRows;
        thread_local std::vector<uint32_t> sums;
        acrossRows.resize(across * static_cast<size_t>(sourceBottom - sourceTop));
        sums.resize(across);
        for (int r = sourceTop; r < sourceBottom; ++r) {
            if (cancelled.load(std::memory_order_relaxed)) return false;
            Across(sourceStart + static_cast<ptrdiff_t>(r) * sourceStride, acrossRows.data() + across * (r - sourceTop));
        }
        const uint16_t* weights = rows.weights.data();
        for (int y = top; y < bottom; ++y) {
            if (cancelled.load(std::memory_order_relaxed)) return false;
            uint32_t* out = target.pixels + static_cast<ptrdiff_t>(destination.top + y) * target.stride + destination.left;
            const uint16_t* weight = weights + rows.offset[static_cast<size_t>(y)];
            const int count = rows.Count(y);
            const uint16_t* row = acrossRows.data() + across * (rows.first[static_cast<size_t>(y)] - sourceTop);
            if (count == 1) {
                // Weight one: the row across as it is.
                for (int x = 0; x < width; ++x, row += 3) {
                    out[x] = Pack(uint32_t{row[0]} << kSmoothWeightBits, uint32_t{row[1]} << kSmoothWeightBits,
                        uint32_t{row[2]} << kSmoothWeightBits);
                }
                continue;
            }
            if (count == 2) {
                const uint32_t upper = weight[0];
                const uint32_t lower = weight[1];
                const uint16_t* next = row + across;
                for (int x = 0; x < width; ++x, row += 3, next += 3) {
                    out[x] = Pack(upper * row[0] + lower * next[0], upper * row[1] + lower * next[1],
                        upper * row[2] + lower * next[2]);
                }
                continue;
            }
            uint32_t* sum = sums.data();
            std::fill(sum, sum + across, 0u);
            for (int k = 0; k < count; ++k) {
                const uint32_t w = weight[k];
                const uint16_t* line = row + across * k;
                for (size_t e = 0; e < across; ++e) sum[e] += w * line[e];
            }
            for (int x = 0; x < width; ++x) out[x] = Pack(sum[3 * x], sum[3 * x + 1], sum[3 * x + 2]);
        }
        return true;
    }

    bool MakeBand(int band)
    {
        const int top = band * rowsPerBand;
        return MakeRows(top, std::min(height, top + rowsPerBand));
    }
};

void StretchSmooth(const PixelView& target, const RECT& destination, const uint32_t* source, int sourceStride,
    POINT sourceOrigin, SIZE sourceSize, kit::BandWorkers* workers)
{
    SmoothStretch stretch;
    stretch.Start(target, destination, source, sourceStride, sourceOrigin, sourceSize, workers, nullptr);
    stretch.Finish();
}

SmoothStretch::SmoothStretch() = default;

SmoothStretch::~SmoothStretch() { Cancel(); }

void SmoothStretch::Start(const PixelView& target, const RECT& destination, const uint32_t* source, int sourceStride,
    POINT sourceOrigin, SIZE sourceSize, kit::BandWorkers* helpers, std::function<void()> made)
{
    Cancel();
    if (!job) job = std::make_unique<Job>();
    job->Prepare(target, destination, source, sourceStride, sourceOrigin, sourceSize);
    job->made = std::move(made);
    workers = helpers;
    running = true;
    if (workers == nullptr) return;
    Job* shared = job.get();
    workers->StartInOrder(job->bands, [shared](int band) {
        if (shared->MakeBand(band) && ++shared->bandsMade == shared->bands && shared->made) shared->made();
    });
}

void SmoothStretch::Finish()
{
    if (!running) return;
    running = false;
    if (workers == nullptr) {
        for (int band = 0; band < job->bands; ++band) job->MakeBand(band);
        return;
    }
    workers->FinishInOrder([](int, int) {});
}

void SmoothStretch::Cancel()
{
    if (!running) return;
    job->cancelled = true;
    // The bands not begun are taken and left at once; those in progress stop at their next row.
    Finish();
}

} // namespace viewer
