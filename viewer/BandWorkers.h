// A few threads kept for splitting one piece of work into bands that can be made at once, such as the
// rows of a picture. Starting threads for every piece costs more than the work saves; these wait
// between pieces, each on an event of its own, since a shared lock that every band takes costs more
// under contention than the bands of a pan step take to make.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace viewer {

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

private:
    struct Helper {
        HANDLE start = nullptr; // auto-reset: a band to make, or stopping
        std::thread thread;
    };
    // Helper `index` makes band index + 1 of every piece.
    void Serve(size_t index);

    std::vector<Helper> helpers;
    HANDLE finished = nullptr; // auto-reset: the last helper band of a piece returned
    const std::function<void(int)>* work = nullptr; // the caller's, during Run
    std::atomic<int> unfinished{0};
    std::atomic<bool> stopping{false};
};

} // namespace viewer
