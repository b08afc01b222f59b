#include "kit/BandWorkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(BandWorkers, MakeEveryBandOnceAndReturnWhenAllAreDone)
{
    kit::BandWorkers workers(3);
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
        const int made = std::min(bands, workers.Width());
        for (int band = 0; band < 6; ++band) {
            ASSERT_EQ(band < made ? 1 : 0, calls[static_cast<size_t>(band)].load()) << piece << " band " << band;
        }
        if (made > 0) {
            ASSERT_TRUE(zeroOnCaller) << piece;
        }
    }
}

// Every band is made once, and made() hears of each band in order, once it is made, in runs that
// together cover all bands; pieces of Run between ordered ones find the helpers ready.
TEST(BandWorkers, InOrderMakeEveryBandOnceAndPassEachOnOnceItIsMade)
{
    for (int helpers : {0, 3}) {
        kit::BandWorkers workers(helpers);
        const std::thread::id caller = std::this_thread::get_id();
        for (int piece = 0; piece < 600; ++piece) {
            if (piece % 7 == 3) {
                std::atomic<int> calls{0};
                workers.Run(2, [&](int) { ++calls; });
                ASSERT_EQ(std::min(2, workers.Width()), calls.load()) << helpers << " helpers, piece " << piece;
                continue;
            }
            const int bands = piece % 23;
            std::vector<std::atomic<int>> calls(23);
            std::vector<std::atomic<bool>> done(23);
            int passed = 0;
            bool inOrder = true, madeFirst = true, onCaller = true;
            workers.RunInOrder(
                bands,
                [&](int band) {
                    if (band % 3 == 1) std::this_thread::yield(); // bands that finish in another order
                    ++calls[static_cast<size_t>(band)];
                    done[static_cast<size_t>(band)] = true;
                },
                [&](int begin, int end) {
                    onCaller = onCaller && std::this_thread::get_id() == caller;
                    inOrder = inOrder && begin == passed && end > begin && end <= bands;
                    for (int band = begin; band < end; ++band) madeFirst = madeFirst && done[static_cast<size_t>(band)];
                    passed = end;
                });
            ASSERT_TRUE(inOrder && madeFirst && onCaller) << helpers << " helpers, piece " << piece;
            ASSERT_EQ(bands, passed) << helpers << " helpers, piece " << piece;
            for (int band = 0; band < 23; ++band) {
                ASSERT_EQ(band < bands ? 1 : 0, calls[static_cast<size_t>(band)].load())
                    << helpers << " helpers, piece " << piece << " band " << band;
            }
        }
    }
}

TEST(BandWorkers, WithoutHelpersTheCallerMakesTheOneBand)
{
    kit::BandWorkers workers(0);
    EXPECT_EQ(1, workers.Width());
    int calls = 0;
    workers.Run(3, [&](int band) { calls += band + 1; });
    EXPECT_EQ(1, calls);
}

} // namespace
