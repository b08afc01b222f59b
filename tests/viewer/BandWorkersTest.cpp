/*
 * Exercises viewer::BandWorkers by counting the calls a run makes: one for each band that fits the
 * width, none beyond it, with band 0 on the calling thread. The counts are read straight after
 * Run, so a call still under way would show.
 */
#include "viewer/BandWorkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(BandWorkers, MakeEveryBandOnceAndReturnWhenAllAreDone)
{
    viewer::BandWorkers workers(3);
    ASSERT_EQ(4, workers.Width());
    const std::thread::id caller = std::this_thread::get_id();
    // Many pieces one after another, as pan steps come, of every band count up to more than fit.
    for (int piece = 0; piece < 2000; ++piece) {
        const int bands = piece % 6;
        std::vector<std::atomic<int>> calls(6);
        std::atomic<bool> zeroOnCaller{false};
        workers.Run(bands, [&](int band) {
            if (band == 0) zeroOnCaller = std::this_thread::get_id() == caller;
            if (band % 2 == 1) std::this_thread::yield(); // helpers that finish in another order
            ++calls[static_cast<size_t>(band)];
        });
        // Three helpers and the caller give a width of 4, so piece 5 asks for 5 bands and gets
        // bands 0 to 3.
        const int made = std::min(bands, workers.Width());
        for (int band = 0; band < 6; ++band) {
            ASSERT_EQ(band < made ? 1 : 0, calls[static_cast<size_t>(band)].load()) << piece << " band " << band;
        }
        if (made > 0) {
            ASSERT_TRUE(zeroOnCaller) << piece;
        }
    }
}

TEST(BandWorkers, WithoutHelpersTheCallerMakesTheOneBand)
{
    viewer::BandWorkers workers(0);
    EXPECT_EQ(1, workers.Width());
    int calls = 0;
    workers.Run(3, [&](int band) { calls += band + 1; });
    // Band 0 alone adds 1; all three bands would give 6.
    EXPECT_EQ(1, calls);
}

} // namespace
