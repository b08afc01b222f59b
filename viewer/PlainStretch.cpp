#include "viewer/PlainStretch.h"

#include "kit/BandWorkers.h"

#include <algorithm>
#include <cstring>


namespace viewer {

std::vector<StretchRun> StretchRuns(int sourceLength, int destinationLength)
{
    std::vector<StretchRun> runs(static_cast<size_t>(destinationLength), StretchRun{0, 0});
    const int64_t s = sourceLength;
    const int64_t d = destinationLength;
    if (d >= s) {
        // Each destination pixel takes the source pixel under its centre; a centre that falls exactly
        // on a boundary between two source pixels takes the first of them.
        for (int64_t i = 0; i < d; ++i) {
            runs[static_cast<size_t>(i)] = StretchRun{static_cast<int>(((2 * i + 1) * s - 1) / (2 * d)), 1};
        }
        return runs;
    }
    // Each source pixel goes to the destination pixel under its centre, with the same rule at the
    // boundaries.
    for (int64_t i = 0; i < s; ++i) {
        StretchRun& run = runs[static_cast<size_t>(((2 * i + 1) * d - 1) / (2 * s))];
        if (run.count == 0) run.first = static_cast<int>(i);
        ++run.count;
    }
    return runs;
}

namespace {

// One stretch, shared by the bands that work on it.
struct StretchJob {
    PixelView target;
    RECT destination;
    const uint32_t* sourceStart; // the source pixel at the origin
    int sourceStride;
    int sourceWidth;
    std::vector<StretchRun> columns;
    std::vector<int> columnFirst; // the first of each column run, for the enlarged case
    std::vector<StretchRun> rows;
};

// Destination rows [begin, end) of the job.
void StretchRows(const StretchJob& job, int begin, int end)
{
    const int width = job.destination.right - job.destination.left;
    const bool enlargedAcross = width >= job.sourceWidth;
    // Where rows are reduced, the AND of a run of source rows, over the source width.
    std::vector<uint32_t> merged;
    const StretchRun* previousRun = nullptr;
    uint32_t* previousRow = nullptr;
    for (int y = begin; y < end; ++y) {
        const StretchRun& run = job.rows[static_cast<size_t>(y)];
        uint32_t* out = job.target.pixels + static_cast<ptrdiff_t>(job.destination.top + y) * job.target.stride +
            job.destination.left;
        if (previousRun != nullptr && run.first == previousRun->first && run.count == previousRun->count) {
            // The same source rows as the row above: the same pixels.
            std::memcpy(out, previousRow, static_cast<size_t>(width) * sizeof(uint32_t));
            previousRow = out;
            continue;
        }
        const uint32_t* line = job.sourceStart + static_cast<ptrdiff_t>(run.first) * job.sourceStride;
        if (run.count > 1) {
            merged.assign(line, line + job.sourceWidth);
            for (int k = 1; k < run.count; ++k) {
                const uint32_t* next = line + static_cast<ptrdiff_t>(k) * job.sourceStride;
                for (int x = 0; x < job.sourceWidth; ++x) merged[static_cast<size_t>(x)] &= next[x];
            }
            line = merged.data();
        }
        if (enlargedAcross) {
            const int* first = job.columnFirst.data();
            for (int x = 0; x < width; ++x) out[x] = line[first[x]];
        } else {
            for (int x = 0; x < width; ++x) {
                const StretchRun& column = job.columns[static_cast<size_t>(x)];
                uint32_t value = line[column.first];
                for (int k = 1; k < column.count; ++k) value &= line[column.first + k];
                out[x] = value;
            }
        }
        previousRun = &run;
        previousRow = out;
    }
}

// A band of fewer pixels is not worth a thread of its own.
constexpr int kPixelsPerBand = 128 * 1024;
// Bands that are shown as they are made are smaller: the first is shown sooner, and the last is made
// while little else is left to do. The first is smaller still, as nothing can be shown before it.
constexpr int kPixelsPerShownBand = 96 * 1024;
constexpr int kPixelsInFirstShownBand = 16 * 1024;

// The job's runs and rows, for the stretch of `sourceSize` pixels at `sourceOrigin` onto `destination`.
void PrepareJob(StretchJob& job, const PixelView& target, const RECT& destination, const uint32_t* source,
    int sourceStride, POINT sourceOrigin, SIZE sourceSize)
{
    job.target = target;
    job.destination = destination;
    job.sourceStart = source + static_cast<ptrdiff_t>(sourceOrigin.y) * sourceStride + sourceOrigin.x;
    job.sourceStride = sourceStride;
    job.sourceWidth = sourceSize.cx;
    const int width = destination.right - destination.left;
    const int height = destination.bottom - destination.top;
    job.columns = StretchRuns(sourceSize.cx, width);
    job.columnFirst.clear();
    job.columnFirst.reserve(job.columns.size());
    for (const StretchRun& column : job.columns) job.columnFirst.push_back(column.first);
    job.rows = StretchRuns(sourceSize.cy, height);
}

} // namespace

// The bands of rows a shown stretch is made and shown in.
struct ShownStretch::Bands {
    StretchJob job;
    int height = 0;
    int rowsPerBand = 1;
    int rowsInFirst = 1;
    int count = 0;
    std::function<void(int)> make;

    void Lay(int width)
    {
        height = job.destination.bottom - job.destination.top;
        rowsPerBand = std::max(1, kPixelsPerShownBand / width);
        rowsInFirst = std::min(height, std::max(1, kPixelsInFirstShownBand / width));
        count = 1 + (height - rowsInFirst + rowsPerBand - 1) / rowsPerBand;
    }
    int FirstRow(int band) const { return band == 0 ? 0 : std::min(height, rowsInFirst + (band - 1) * rowsPerBand); }
};

ShownStretch::ShownStretch() = default;

ShownStretch::~ShownStretch() { Finish(nullptr); }

void ShownStretch::Start(const PixelView& target, const RECT& destination, const uint32_t* source, int sourceStride,
    POINT sourceOrigin, SIZE sourceSize, kit::BandWorkers* helpers)
{
    Finish(nullptr);
    if (!bands) {
        bands = std::make_unique<Bands>();
        Bands* layout = bands.get();
        layout->make = [layout](int band) { StretchRows(layout->job, layout->FirstRow(band), layout->FirstRow(band + 1)); };
    }
    PrepareJob(bands->job, target, destination, source, sourceStride, sourceOrigin, sourceSize);
    bands->Lay(destination.right - destination.left);
    workers = helpers;
    running = true;
    if (workers != nullptr) workers->StartInOrder(bands->count, bands->make);
}

void ShownStretch::Finish(const RowsMade& made)
{
    if (!running) return;
    running = false;
    const Bands& layout = *bands;
    const int top = layout.job.destination.top;
    const auto report = [&made, &layout, top](int begin, int end) {
        if (made) made(top + layout.FirstRow(begin), top + layout.FirstRow(end));
    };
    if (workers == nullptr) {
        for (int band = 0; band < layout.count; ++band) {
            layout.make(band);
            report(band, band + 1);
        }
        return;
    }
    workers->FinishInOrder(report);
}

void StretchPlain(const PixelView& target, const RECT& destination, const uint32_t* source, int sourceStride,
    POINT sourceOrigin, SIZE sourceSize, kit::BandWorkers* workers, const RowsMade& made)
{
    if (made) {
        ShownStretch shown;
        shown.Start(target, destination, source, sourceStride, sourceOrigin, sourceSize, workers);
        shown.Finish(made);
        return;
    }
    StretchJob job;
    PrepareJob(job, target, destination, source, sourceStride, sourceOrigin, sourceSize);
    const int width = destination.right - destination.left;
    const int height = destination.bottom - destination.top;
    // Every destination pixel depends on the source alone, so bands of rows can be made at once on
    // several cores; the result is the same however the rows are split.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    int bands = workers != nullptr ? workers->Width() : 1;
    bands = static_cast<int>(std::min<int64_t>(bands, std::max<int64_t>(1, pixels / kPixelsPerBand)));
    bands = std::min(bands, height);
    if (bands <= 1) {
        StretchRows(job, 0, height);
        return;
    }
    workers->Run(bands, [&job, height, bands](int band) {
        StretchRows(job, static_cast<int>(static_cast<int64_t>(height) * band / bands),
            static_cast<int>(static_cast<int64_t>(height) * (band + 1) / bands));
    });
}

} // namespace viewer
