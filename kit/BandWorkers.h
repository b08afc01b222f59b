// A few threads kept for splitting one piece of work into bands that can be made at once, such as the
// rows of a picture. Starting threads for every piece costs more than the work saves; these wait
// between pieces, each on an event of its own, since a shared lock that every band takes costs more
// under contention than the bands of a pan step take to make.
#pragma once

#include <windows.h>

#include "kit/Handles.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kit {

class BandWorkers {
public:
    // `helpers` threads besides the caller's.
    explicit BandWorkers(int helpers);
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;
    ~BandWorkers();

    // How many bands can run at once: the helpers and the caller.
    int Width() const { return static_cast<int>(helpers.size()) + 1; }
    // Calls work(band) once for every band 0 .. bands - 1 (at most Width()): band 0 on the calling
    // thread, each other on a helper of its own. Returns when all calls have returned.
    void Run(int bands, const std::function<void(int)>& work);
    // Calls work(band) once for every band 0 .. bands - 1 (any number), handed out in order to the
    // helpers and the caller as each becomes free, and made(begin, end) on the calling thread for the
    // bands [begin, end) in order, as soon as those and all before them are made: so that the caller
    // can pass on each part of the result while the rest is still being made. Together the calls of
    // made() cover every band once. Returns when the last of them has returned.
    void RunInOrder(int bands, const std::function<void(int)>& work, const std::function<void(int, int)>& made);

private:
    struct Helper {
        kit::UniqueKernelHandle start; // auto-reset: a band to make, or stopping
        std::thread thread;
    };
    // Helper `index` makes band index + 1 of every piece of Run, and takes bands in turn in RunInOrder.
    // Which helper takes a count of orderedStart does not matter: each count is one pass over the
    // bands left.
    void Serve(size_t index);
    // Takes the next band of the ordered piece and makes it; false once every band has been taken.
    bool MakeNextBand();
    // Waits for helpers still returning from an ordered piece, whose last band may be made before they
    // have seen that nothing is left.
    void AwaitHelpers();

    std::vector<Helper> helpers;
    // One count for each helper to take part in an ordered piece, released one at a time.
    kit::UniqueKernelHandle orderedStart;
    kit::UniqueKernelHandle finished; // auto-reset: the last helper of a piece returned
    kit::UniqueKernelHandle bandMade; // auto-reset: the band the caller waits for in RunInOrder is made
    const std::function<void(int)>* work = nullptr; // the caller's, during a piece
    std::atomic<int> unfinished{0};
    std::atomic<bool> stopping{false};
    bool helpersOut = false; // helpers of an ordered piece may not have returned yet
    // The ordered piece: how many bands, the next one to hand out, which are made, and the band the
    // caller waits for (-1 while it waits for none).
    int orderedBands = 0;
    std::atomic<int> nextBand{0};
    std::unique_ptr<std::atomic<bool>[]> bandsMade;
    int bandsMadeSize = 0;
    std::atomic<int> awaited{-1};
    std::atomic<int> leftToWake{0}; // helpers of the ordered piece still to be woken by another helper
};

} // namespace kit
