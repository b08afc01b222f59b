#include "kit/BandWorkers.h"

#include <algorithm>
#include <bitset>
#include <system_error>
#include <utility>

namespace kit {

int UsableCores()
{
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<int>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

BandWorkers::BandWorkers(int count, int spinMicroseconds) : spinTicks(WakeSignal::TicksIn(std::max(0, spinMicroseconds)))
{
    if (!bandMade || !finished || !helpersOut || count <= 0) return; // the caller makes every band
    // Made before any thread starts, so that no helper ever moves under a running thread.
    helpers.reset(new Helper[static_cast<size_t>(count)]);
    size_t usable = 0;
    while (usable < static_cast<size_t>(count) && helpers[usable].pieceReady) ++usable;
    try {
        for (; helperCount < usable; ++helperCount) {
            helpers[helperCount].thread = std::thread(&BandWorkers::Serve, this, helperCount);
        }
    } catch (const std::system_error&) {
        // No more threads to be had: those started serve, and the caller makes the other bands.
    }
}

BandWorkers::~BandWorkers()
{
    stopping = true;
    for (size_t i = 0; i < helperCount; ++i) helpers[i].pieceReady.Notify();
    // The events are closed with their owners, once no thread waits on them any more.
    for (size_t i = 0; i < helperCount; ++i) helpers[i].thread.join();
}

void BandWorkers::AwaitHelpersOut()
{
    helpersOut.Await([this] { return inside.load() == 0; }, spinTicks);
}

uint32_t BandWorkers::NextGeneration() const
{
    const uint32_t next = generation.load() + 1;
    return next != 0 ? next : 1; // 0 stands for no piece
}

void BandWorkers::OpenPiece()
{
    const uint32_t next = NextGeneration();
    // The piece's state is written before these, and a helper reads it only after seeing them.
    open = next;
    generation = next;
}

void BandWorkers::WakeAll()
{
    // A count with no piece open: each helper that sees it joins nothing and polls again.
    generation = NextGeneration();
    for (size_t i = 0; i < helperCount; ++i) helpers[i].pieceReady.Notify();
}

void BandWorkers::WakeSleeping(int most)
{
    for (size_t i = 0; i < helperCount && most > 0; ++i) {
        if (!helpers[i].pieceReady.Blocked()) continue;
        if (leftToWake-- <= 0) return;
        if (helpers[i].pieceReady.Notify()) {
            --most;
        } else {
            ++leftToWake; // woken by another meanwhile
        }
    }
}

void BandWorkers::Run(int bands, const std::function<void(int)>& bandWork)
{
    if (bands > Width()) bands = Width();
    if (bands <= 0) return;
    if (bands == 1) {
        bandWork(0);
        return;
    }
    AwaitHelpersOut();
    work = &bandWork;
    ordered = false;
    runBands = bands;
    unfinished = bands - 1;
    OpenPiece();
    // Polling helpers see the piece by themselves; only sleeping ones cost a call.
    for (int band = 1; band < bands; ++band) helpers[static_cast<size_t>(band) - 1].pieceReady.Notify();
    bandWork(0);
    finished.Await([this] { return unfinished.load() == 0; }, spinTicks);
    open = 0;
}

bool BandWorkers::MakeNextBand()
{
    const int band = nextBand++;
    if (band >= orderedBands) return false;
    (*work)(band);
    bandsMade[static_cast<size_t>(band)] = true;
    bandMade.Notify();
    return true;
}

void BandWorkers::RunInOrder(int bands, const std::function<void(int)>& bandWork, const std::function<void(int, int)>& made)
{
    StartOrdered(bands, bandWork);
    FinishInOrder(made);
}

void BandWorkers::StartInOrder(int bands, std::function<void(int)> bandWork)
{
    // Kept here, as it is only read while no helper is inside.
    AwaitHelpersOut();
    startedWork = std::move(bandWork);
    StartOrdered(bands, startedWork);
}

void BandWorkers::StartOrdered(int bands, const std::function<void(int)>& bandWork)
{
    if (bands <= 0) return;
    const int wanted = static_cast<int>(std::min(helperCount, static_cast<size_t>(bands - 1)));
    startedBands = bands;
    startedAlone = wanted == 0;
    if (startedAlone) {
        work = &bandWork;
        return;
    }
    AwaitHelpersOut();
    if (bandsMadeSize < bands) {
        bandsMade.reset(new std::atomic<bool>[static_cast<size_t>(bands)]);
        bandsMadeSize = bands;
    }
    for (int band = 0; band < bands; ++band) bandsMade[static_cast<size_t>(band)] = false;
    work = &bandWork;
    ordered = true;
    orderedBands = bands;
    nextBand = 0;
    leftToWake = wanted;
    OpenPiece();
    WakeSleeping(1);
}

void BandWorkers::FinishInOrder(const std::function<void(int, int)>& made)
{
    const int bands = startedBands;
    if (bands <= 0) return;
    startedBands = 0;
    if (startedAlone) {
        for (int band = 0; band < bands; ++band) {
            (*work)(band);
            made(band, band + 1);
        }
        return;
    }
    for (int band = 0; band < bands;) {
        // The caller makes bands of its own rather than wait, so that late helpers delay nothing.
        while (!bandsMade[static_cast<size_t>(band)]) {
            if (MakeNextBand()) continue;
            bandMade.Await([this, band] { return bandsMade[static_cast<size_t>(band)].load(); }, spinTicks);
        }
        // The bands made meanwhile go with it: one call of made() costs less than several.
        int end = band + 1;
        while (end < bands && bandsMade[static_cast<size_t>(end)]) ++end;
        made(band, end);
        band = end;
    }
    // Every band is taken and made: a helper still inside calls no work any more, and the next piece
    // waits for it to leave.
    open = 0;
}

void BandWorkers::Serve(size_t index)
{
    WakeSignal& pieceReady = helpers[index].pieceReady;
    const int band = static_cast<int>(index) + 1;
    uint32_t seen = 0;
    for (;;) {
        pieceReady.Await([this, &seen] { return stopping.load() || generation.load() != seen; }, spinTicks);
        if (stopping) return;
        seen = generation.load();
        ++inside;
        if (open.load() == seen) {
            if (ordered) {
                WakeSleeping(2);
                while (MakeNextBand()) {
                }
            } else if (band < runBands) {
                (*work)(band);
                if (--unfinished == 0) finished.Notify();
            }
        }
        if (--inside == 0) helpersOut.Notify();
    }
}

} // namespace kit
