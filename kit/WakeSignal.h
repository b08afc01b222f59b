// Wakes one waiting thread once a condition that it polls has come true. The waiter first polls for a
// bounded time and only then blocks on an event; a notifier sets the event only where the waiter is
// blocked. Under Wine every event call and every wait is a round trip to the Wine server, which costs
// more than the short waits between the bands of one picture; polling answers those at memory speed.
#pragma once

#include <windows.h>

#include "kit/Handles.h"

#include <atomic>
#include <cstdint>

namespace kit {

class WakeSignal {
public:
    WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // False where the event could not be made: the signal must not be waited on then.
    explicit operator bool() const { return static_cast<bool>(event); }

    // Returns once ready() is true, having polled it for up to `spinTicks` (of QueryPerformanceCounter)
    // before blocking. Only one thread waits on a signal at a time. ready() must read the condition
    // with sequentially consistent loads, and every write that can make it true must be sequentially
    // consistent and followed by Notify(): then either the notifier sees the waiter blocked, or the
    // waiter sees the condition before it blocks.
    template <typename Ready>
    void Await(const Ready& ready, int64_t spinTicks)
    {
        if (ready()) return;
        if (spinTicks > 0 && Spin(ready, spinTicks)) return;
        for (;;) {
            blocked.store(true);
            if (ready()) {
                if (blocked.exchange(false)) return;
                // A notifier took the wake-up meanwhile and sets the event: consumed here, so that it
                // cannot end a later wait early.
                ::WaitForSingleObject(event.get(), INFINITE);
                return;
            }
            ::WaitForSingleObject(event.get(), INFINITE);
            // A notification may be for an earlier condition of the same waiter.
            if (ready()) return;
        }
    }

    // Wakes the waiter if it is blocked; true if this call woke it. Costs a read where it is not.
    bool Notify()
    {
        if (!blocked.load() || !blocked.exchange(false)) return false;
        ::SetEvent(event.get());
        return true;
    }

    // Whether the waiter is blocked (or about to block) at this moment.
    bool Blocked() const { return blocked.load(); }

    // The ticks of QueryPerformanceCounter in `microseconds`.
    static int64_t TicksIn(int microseconds);

private:
    template <typename Ready>
    static bool Spin(const Ready& ready, int64_t spinTicks)
    {
        const int64_t end = Now() + spinTicks;
        for (unsigned polls = 1;; ++polls) {
            YieldProcessor();
            if (ready()) return true;
            // The clock costs more than a poll; giving up the core now and then lets other threads of
            // a busy machine run.
            if (polls % kPollsPerClock == 0) {
                if (Now() >= end) return false;
                if (polls % kPollsPerYield == 0) ::SwitchToThread();
            }
        }
    }
    static int64_t Now();

    static constexpr unsigned kPollsPerClock = 64;
    static constexpr unsigned kPollsPerYield = 64 * 16;

    std::atomic<bool> blocked{false};
    kit::UniqueKernelHandle event; // auto-reset; set once for every wake-up that clears `blocked`
};

} // namespace kit
