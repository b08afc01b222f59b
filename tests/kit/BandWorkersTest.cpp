#include "kit/BandWorkers.h"
#include "kit/Handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// How long the helpers poll before they sleep: never (every wait is on an event), less than the pauses
// the tests make now and then (so that some pieces find them asleep and others polling), and longer
// than any test (they never sleep between pieces).
constexpr int kSpins[] = {0, 1000, 60 * 1000 * 1000};

// Now and then a pause longer than the middle spin, and a wake-up with no piece after it.
void PauseNowAndThen(kit::BandWorkers& workers, int piece)
{
    if (piece % 50 == 17) ::Sleep(3);
    if (piece % 50 == 31) workers.WakeAll();
}

double ProcessCpuMs()
{
    FILETIME creation{}, exit{}, kernel{}, user{};
    ::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user);
    auto ticks = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

TEST(BandWorkers, MakeEveryBandOnceAndReturnWhenAllAreDone)
{
    for (int spin : kSpins) {
        kit::BandWorkers workers(3, spin);
        ASSERT_EQ(4, workers.Width());
        const std::thread::id caller = std::this_thread::get_id();
        // Many pieces one after another, as pan steps come, of every band count up to more than fit.
        for (int piece = 0; piece < 1000; ++piece) {
            PauseNowAndThen(workers, piece);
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
                ASSERT_EQ(band < made ? 1 : 0, calls[static_cast<size_t>(band)].load())
                    << "spin " << spin << ", piece " << piece << " band " << band;
            }
            if (made > 0) {
                ASSERT_TRUE(zeroOnCaller) << "spin " << spin << ", piece " << piece;
            }
        }
    }
}

// Every band is made once, and made() hears of each band in order, once it is made, in runs that
// together cover all bands; pieces of Run between ordered ones find the helpers ready.
TEST(BandWorkers, InOrderMakeEveryBandOnceAndPassEachOnOnceItIsMade)
{
    for (int helpers : {0, 3}) {
        for (int spin : kSpins) {
            kit::BandWorkers workers(helpers, spin);
            const std::thread::id caller = std::this_thread::get_id();
            for (int piece = 0; piece < 600; ++piece) {
                PauseNowAndThen(workers, piece);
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
                const auto where = [&] { return testing::Message() << helpers << " helpers, spin " << spin << ", piece " << piece; };
                ASSERT_TRUE(inOrder && madeFirst && onCaller) << where();
                ASSERT_EQ(bands, passed) << where();
                for (int band = 0; band < 23; ++band) {
                    ASSERT_EQ(band < bands ? 1 : 0, calls[static_cast<size_t>(band)].load()) << where() << " band " << band;
                }
            }
        }
    }
}

// A piece started and finished later: the helpers make its bands meanwhile, so that with time enough
// between the two halves every band is made before the finish; the caller alone makes them in the
// finish. Either way made() hears of every band, in order.
TEST(BandWorkers, AStartedPieceIsMadeByTheHelpersUntilItIsFinished)
{
    for (int helpers : {0, 3}) {
        for (int spin : kSpins) {
            kit::BandWorkers workers(helpers, spin);
            for (int piece = 0; piece < 20; ++piece) {
                std::vector<std::atomic<bool>> done(12);
                workers.StartInOrder(12, [&](int band) { done[static_cast<size_t>(band)] = true; });
                EXPECT_TRUE(workers.Started());
                ::Sleep(10);
                int madeBefore = 0;
                for (const std::atomic<bool>& band : done) madeBefore += band.load();
                int passed = 0, calls = 0;
                workers.FinishInOrder([&](int begin, int end) {
                    EXPECT_EQ(passed, begin);
                    passed = end;
                    ++calls;
                });
                EXPECT_FALSE(workers.Started());
                EXPECT_EQ(12, passed);
                const auto where = [&] { return testing::Message() << helpers << " helpers, spin " << spin << ", piece " << piece; };
                if (helpers == 0) {
                    EXPECT_EQ(0, madeBefore) << where();
                    EXPECT_EQ(12, calls) << where();
                } else {
                    EXPECT_EQ(12, madeBefore) << where();
                    EXPECT_EQ(1, calls) << where();
                }
            }
        }
    }
}

// A helper late for a piece, still polling or not yet woken when the caller has made every band
// itself, must not take a band of the next piece with the state of the last: each piece's bands are
// all told apart from the pieces before.
TEST(BandWorkers, ALateHelperNeverWorksOnTheNextPiece)
{
    for (int spin : kSpins) {
        kit::BandWorkers workers(7, spin);
        std::vector<int> owner(64, -1);
        bool ok = true;
        for (int piece = 0; piece < 3000 && ok; ++piece) {
            PauseNowAndThen(workers, piece);
            const int bands = 2 + piece % 9;
            // Bands so small that the caller often makes them all before a helper arrives.
            workers.RunInOrder(
                bands, [&](int band) { owner[static_cast<size_t>(band)] = piece; },
                [&](int begin, int end) {
                    for (int band = begin; band < end; ++band) ok = ok && owner[static_cast<size_t>(band)] == piece;
                });
            ASSERT_TRUE(ok) << "spin " << spin << ", piece " << piece;
        }
    }
}

// Helpers that are polling, asleep, or just woken for nothing, all stop at once when the workers go.
TEST(BandWorkers, StopAtOnceWhetherHelpersPollOrSleep)
{
    for (int spin : kSpins) {
        for (int lastStep = 0; lastStep < 3; ++lastStep) {
            const DWORD start = ::GetTickCount();
            {
                kit::BandWorkers workers(5, spin);
                if (lastStep == 1) workers.RunInOrder(12, [](int) {}, [](int, int) {});
                if (lastStep == 2) workers.WakeAll();
            }
            EXPECT_LT(::GetTickCount() - start, 2000u) << "spin " << spin << ", last step " << lastStep;
        }
    }
}

// After the polling time without a piece, the helpers sleep: an idle program uses no processor time,
// whether the last thing was a piece or a wake-up with none.
TEST(BandWorkers, HelpersSleepOnceTheyHaveSeenNoPieceForTheSpinTime)
{
    kit::BandWorkers workers(4, 20 * 1000);
    for (bool piece : {true, false}) {
        if (piece) {
            workers.RunInOrder(10, [](int) {}, [](int, int) {});
        } else {
            workers.WakeAll();
        }
        ::Sleep(150);
        const double before = ProcessCpuMs();
        ::Sleep(300);
        // Four helpers still polling would use about 1200 ms.
        EXPECT_LT(ProcessCpuMs() - before, 100.0) << (piece ? "after a piece" : "after a wake-up");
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

// A process kept to fewer cores (by the user, or by the job it runs in) gets no more helpers than those.
TEST(BandWorkers, UsableCoresFollowTheProcessAffinity)
{
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system));
    kit::ScopeExit restore([process] { ::SetProcessAffinityMask(::GetCurrentProcess(), process); });
    const DWORD_PTR first = process & (~process + 1); // the lowest core allowed
    const DWORD_PTR others = process & ~first;
    const DWORD_PTR firstTwo = first | (others & (~others + 1));
    struct Case {
        DWORD_PTR mask;
        int cores;
    };
    for (const Case& c : {Case{first, 1}, Case{firstTwo, firstTwo == first ? 1 : 2}}) {
        if (!::SetProcessAffinityMask(::GetCurrentProcess(), c.mask)) GTEST_SKIP() << "the affinity cannot be narrowed here";
        EXPECT_EQ(c.cores, kit::UsableCores()) << c.mask;
    }
}

} // namespace
