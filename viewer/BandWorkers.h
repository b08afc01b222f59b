// A few threads kept for splitting one piece of work into bands that can be made at once, such as the
// rows of a picture. Starting threads for every piece costs more than the work saves; these wait
// between pieces.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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
    int Width() const { return static_cast<int>(threads.size()) + 1; }
    // Calls work(band) once for every band 0 .. bands - 1, on the helpers and on the calling thread,
    // and returns when all calls have returned.
    void Run(int bands, const std::function<void(int)>& work);

private:
    void Serve();
    // Takes bands of the current piece until none is left; called with the lock held.
    void TakeBands(std::unique_lock<std::mutex>& lock);

    std::mutex mutex;
    std::condition_variable wake;     // a new piece, or stopping
    std::condition_variable finished; // the last band of a piece returned
    const std::function<void(int)>* work = nullptr; // the caller's, during Run
    int bandCount = 0;
    int nextBand = 0;
    int unfinished = 0;
    uint64_t piece = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

} // namespace viewer
