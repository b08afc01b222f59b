#include "kit/WakeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Two threads hand a count back and forth, each waiting for its turn on a signal of its own: a wake-up
// lost between the waiter's last look and its sleep would hang the test. Both ways are taken: waiting
// on the event at once, and polling first (sometimes long enough, sometimes not).
TEST(WakeSignal, NoWakeUpIsLostWhetherTheWaiterPollsOrSleeps)
{
    for (int spinMicroseconds : {0, 2, 200}) {
        kit::WakeSignal pingReady;
        kit::WakeSignal pongReady;
        ASSERT_TRUE(pingReady && pongReady);
        const int64_t spin = kit::WakeSignal::TicksIn(spinMicroseconds);
        constexpr int kRounds = 3000;
        std::atomic<int> count{0};
        std::thread pong([&] {
            for (int round = 0; round < kRounds; ++round) {
                pongReady.Await([&] { return count.load() == 2 * round + 1; }, spin);
                ++count;
                pingReady.Notify();
            }
        });
        for (int round = 0; round < kRounds; ++round) {
            // Now and then the other side finds this one asleep, however long it polls.
            if (round % 100 == 50) ::Sleep(1);
            ++count;
            pongReady.Notify();
            pingReady.Await([&] { return count.load() == 2 * round + 2; }, spin);
        }
        pong.join();
        EXPECT_EQ(2 * kRounds, count.load()) << spinMicroseconds << " us";
    }
}

// A notification that finds the waiter polling sets no event, and one for a condition that is not the
// waiter's does not end its wait: a later wait sleeps until its own condition comes true.
TEST(WakeSignal, AWaitEndsOnlyOnItsOwnCondition)
{
    kit::WakeSignal signal;
    std::atomic<int> stage{0};
    std::atomic<bool> secondDone{false};
    std::thread waiter([&] {
        signal.Await([&] { return stage.load() >= 1; }, kit::WakeSignal::TicksIn(1000000));
        signal.Await([&] { return stage.load() >= 2; }, 0);
        secondDone = true;
    });
    stage = 1;
    EXPECT_FALSE(signal.Notify()) << "the waiter was still polling";
    while (!signal.Blocked()) ::Sleep(1);
    EXPECT_TRUE(signal.Notify()) << "a stray notification";
    ::Sleep(50);
    EXPECT_FALSE(secondDone);
    stage = 2;
    // The waiter went back to sleep after the stray notification.
    while (!signal.Blocked()) ::Sleep(1);
    EXPECT_TRUE(signal.Notify());
    waiter.join();
    EXPECT_TRUE(secondDone);
}

} // namespace
