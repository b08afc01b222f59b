#include "kit/BandWorkers.h"

#include <algorithm>
#include <system_error>

namespace kit {

BandWorkers::BandWorkers(int count)
{
    finished.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    bandMade.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const LONG most = count > 0 ? count : 1;
    orderedStart.reset(::CreateSemaphoreW(nullptr, 0, most, nullptr));
    if (!finished || !bandMade || !orderedStart) return; // the caller makes every band
    // Made before any thread starts, so that the vector never moves under a running helper.
    helpers.resize(static_cast<size_t>(count > 0 ? count : 0));
    size_t made = 0;
    for (; made < helpers.size(); ++made) {
        helpers[made].start.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!helpers[made].start) break;
    }
    helpers.resize(made);
    size_t started = 0;
    try {
        for (; started < helpers.size(); ++started) helpers[started].thread = std::thread(&BandWorkers::Serve, this, started);
    } catch (const std::system_error&) {
        // No more threads to be had: those started serve, and the caller makes the other bands. Only
        // helpers no thread refers to are dropped.
        helpers.erase(helpers.begin() + static_cast<std::ptrdiff_t>(started), helpers.end());
    }
}

BandWorkers::~BandWorkers()
{
    stopping = true;
    for (Helper& helper : helpers) ::SetEvent(helper.start.get());
    // The events are closed with their owners, once no thread waits on them any more.
    for (Helper& helper : helpers) helper.thread.join();
}

void BandWorkers::AwaitHelpers()
{
    if (!helpersOut) return;
    ::WaitForSingleObject(finished.get(), INFINITE);
    helpersOut = false;
}

void BandWorkers::Run(int bands, const std::function<void(int)>& bandWork)
{
    if (bands > Width()) bands = Width();
    if (bands <= 0) return;
    AwaitHelpers();
    work = &bandWork;
    unfinished = bands - 1;
    // Setting an event orders the writes above before the helper's reads.
    for (int band = 1; band < bands; ++band) ::SetEvent(helpers[static_cast<size_t>(band) - 1].start.get());
    bandWork(0);
    // The helper that returns last sets the event, once per piece.
    if (bands > 1) ::WaitForSingleObject(finished.get(), INFINITE);
    work = nullptr;
}

bool BandWorkers::MakeNextBand()
{
    const int band = nextBand++;
    if (band >= orderedBands) return false;
    (*work)(band);
    // Both sides write before they read (made, then awaited; awaited, then made), so that either the
    // helper sees the caller waiting or the caller sees the band made.
    bandsMade[static_cast<size_t>(band)] = true;
    if (awaited == band) ::SetEvent(bandMade.get());
    return true;
}

void BandWorkers::RunInOrder(int bands, const std::function<void(int)>& bandWork, const std::function<void(int, int)>& made)
{
    if (bands <= 0) return;
    AwaitHelpers();
    if (bandsMadeSize < bands) {
        bandsMade.reset(new std::atomic<bool>[static_cast<size_t>(bands)]);
        bandsMadeSize = bands;
    }
    for (int band = 0; band < bands; ++band) bandsMade[static_cast<size_t>(band)] = false;
    orderedBands = bands;
    nextBand = 0;
    awaited = -1;
    work = &bandWork;
    const int woken = static_cast<int>(std::min(helpers.size(), static_cast<size_t>(bands - 1)));
    unfinished = woken;
    helpersOut = woken > 0;
    // The caller wakes one helper, and each helper that wakes wakes up to two more: waking a thread
    // can take long where the system must first bring a sleeping core back, and meanwhile the caller
    // is better off making and passing on bands. Releasing the semaphore orders the writes above
    // before the helpers' reads.
    leftToWake = woken - 1;
    if (woken > 0) ::ReleaseSemaphore(orderedStart.get(), 1, nullptr);

    for (int band = 0; band < bands;) {
        // The caller makes bands of its own rather than wait, so that late helpers delay nothing.
        while (!bandsMade[static_cast<size_t>(band)]) {
            if (MakeNextBand()) continue;
            awaited = band;
            if (!bandsMade[static_cast<size_t>(band)]) ::WaitForSingleObject(bandMade.get(), INFINITE);
        }
        awaited = -1;
        // The bands made meanwhile go with it: one call of made() costs less than several.
        int end = band + 1;
        while (end < bands && bandsMade[static_cast<size_t>(end)]) ++end;
        made(band, end);
        band = end;
    }
    // Every band is taken and made: a helper that has not returned yet calls no work any more, and the
    // next piece waits for it.
}

void BandWorkers::Serve(size_t index)
{
    const HANDLE starts[] = {helpers[index].start.get(), orderedStart.get()};
    const int band = static_cast<int>(index) + 1;
    for (;;) {
        const DWORD woken = ::WaitForMultipleObjects(2, starts, FALSE, INFINITE);
        if (stopping) return;
        if (woken == WAIT_OBJECT_0 + 1) {
            for (int i = 0; i < 2 && leftToWake-- > 0; ++i) ::ReleaseSemaphore(orderedStart.get(), 1, nullptr);
            while (MakeNextBand()) {
            }
        } else {
            (*work)(band);
        }
        if (--unfinished == 0) ::SetEvent(finished.get());
    }
}

} // namespace kit
