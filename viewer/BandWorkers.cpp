#include "viewer/BandWorkers.h"

namespace viewer {

BandWorkers::BandWorkers(int count)
{
    finished = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (finished == nullptr) return; // no helpers: the caller makes every band
    // Made before any thread starts, so that the vector never moves under a running helper.
    helpers.resize(static_cast<size_t>(count > 0 ? count : 0));
    size_t made = 0;
    for (; made < helpers.size(); ++made) {
        helpers[made].start = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (helpers[made].start == nullptr) break;
    }
    helpers.resize(made);
    for (size_t i = 0; i < helpers.size(); ++i) helpers[i].thread = std::thread(&BandWorkers::Serve, this, i);
}

BandWorkers::~BandWorkers()
{
    stopping = true;
    for (Helper& helper : helpers) ::SetEvent(helper.start);
    for (Helper& helper : helpers) {
        helper.thread.join();
        ::CloseHandle(helper.start);
    }
    if (finished != nullptr) ::CloseHandle(finished);
}

void BandWorkers::Run(int bands, const std::function<void(int)>& bandWork)
{
    if (bands > Width()) bands = Width();
    if (bands <= 0) return;
    work = &bandWork;
    unfinished = bands - 1;
    // Setting an event orders the writes above before the helper's reads.
    for (int band = 1; band < bands; ++band) ::SetEvent(helpers[static_cast<size_t>(band) - 1].start);
    bandWork(0);
    // The helper that returns last sets the event, once per piece.
    if (bands > 1) ::WaitForSingleObject(finished, INFINITE);
    work = nullptr;
}

void BandWorkers::Serve(size_t index)
{
    const HANDLE start = helpers[index].start;
    const int band = static_cast<int>(index) + 1;
    for (;;) {
        ::WaitForSingleObject(start, INFINITE);
        if (stopping) return;
        (*work)(band);
        if (--unfinished == 0) ::SetEvent(finished);
    }
}

} // namespace viewer
