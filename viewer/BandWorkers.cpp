#include "viewer/BandWorkers.h"

namespace viewer {

BandWorkers::BandWorkers(int helpers)
{
    threads.reserve(static_cast<size_t>(helpers));
    for (int i = 0; i < helpers; ++i) threads.emplace_back(&BandWorkers::Serve, this);
}

BandWorkers::~BandWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads) thread.join();
}

void BandWorkers::Run(int bands, const std::function<void(int)>& bandWork)
{
    std::unique_lock<std::mutex> lock(mutex);
    work = &bandWork;
    bandCount = bands;
    nextBand = 0;
    unfinished = bands;
    ++piece;
    lock.unlock();
    wake.notify_all();
    lock.lock();
    TakeBands(lock);
    finished.wait(lock, [this] { return unfinished == 0; });
    work = nullptr;
}

void BandWorkers::Serve()
{
    std::unique_lock<std::mutex> lock(mutex);
    uint64_t served = 0;
    for (;;) {
        wake.wait(lock, [&] { return stopping || piece != served; });
        if (stopping) return;
        served = piece;
        TakeBands(lock);
    }
}

void BandWorkers::TakeBands(std::unique_lock<std::mutex>& lock)
{
    while (nextBand < bandCount) {
        const int band = nextBand++;
        const std::function<void(int)>& bandWork = *work;
        lock.unlock();
        bandWork(band);
        lock.lock();
        if (--unfinished == 0) finished.notify_all();
    }
}

} // namespace viewer
