/*
 * Drives kit::MessageLoop with filters and an idle handler that write to a log, then compares the
 * log with the expected order. The first test calls PreTranslateMessage directly with a made-up
 * message; the second runs the real loop on the thread's queue, where the idle handler posts the
 * messages that keep it going and finally end it.
 */
#include "kit/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RecordingFilter : kit::MessageFilter {
    RecordingFilter(std::vector<std::string>& log, std::string name, bool consume)
        : log(log), name(std::move(name)), consume(consume)
    {
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Other messages are neither logged nor consumed, so stray ones cannot disturb the
        // expected order.
        if (msg->message == WM_APP) log.push_back(name);
        return consume && msg->message == WM_APP;
    }
    std::vector<std::string>& log;
    std::string name;
    bool consume;
};

TEST(MessageLoop, FiltersRunMostRecentFirstUntilOneConsumes)
{
    std::vector<std::string> log;
    RecordingFilter first(log, "first", false);
    RecordingFilter second(log, "second", true);
    RecordingFilter third(log, "third", false);
    kit::MessageLoop loop;
    loop.AddMessageFilter(&first);
    loop.AddMessageFilter(&second);
    loop.AddMessageFilter(&third);

    MSG msg{};
    msg.message = WM_APP;
    EXPECT_TRUE(loop.PreTranslateMessage(&msg));
    // The filter added last is asked first; second consumes the message, so first is not asked.
    EXPECT_EQ((std::vector<std::string>{"third", "second"}), log);

    log.clear();
    loop.RemoveMessageFilter(&second);
    EXPECT_FALSE(loop.PreTranslateMessage(&msg));
    EXPECT_EQ((std::vector<std::string>{"third", "first"}), log);
}

// Records what the loop does, and steers it: the first idle call posts a mouse move (which must not
// switch idle processing back on) and starts a timer (which must); the second ends the loop.
struct Script : kit::IdleHandler, kit::MessageFilter {
    BOOL OnIdle() override
    {
        log.push_back("idle");
        if (++idleCalls == 1) {
            ::PostThreadMessageW(::GetCurrentThreadId(), WM_MOUSEMOVE, 0, 0);
            // Without a window, Windows picks the timer id itself, so the returned value must be
            // kept for KillTimer.
            timer = ::SetTimer(nullptr, 0, 50, nullptr);
        } else {
            ::KillTimer(nullptr, timer);
            ::PostQuitMessage(7);
        }
        return FALSE;
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_MOUSEMOVE) log.push_back("mousemove");
        if (msg->message == WM_TIMER) log.push_back("timer");
        return msg->message == WM_TIMER; // a thread timer has no window to go to
    }
    std::vector<std::string> log;
    int idleCalls = 0;
    UINT_PTR timer = 0;
};

TEST(MessageLoop, IdleRunsWhenTheQueueEmptiesAndStaysOffAfterMouseMoves)
{
    Script script;
    kit::MessageLoop loop;
    loop.AddIdleHandler(&script);
    // The same object is both handler and filter, so one log shows how idle calls and messages
    // interleave.
    loop.AddMessageFilter(&script);
    const int result = loop.Run();
    // The code given to PostQuitMessage comes back as the result of Run.
    EXPECT_EQ(7, result);
    ASSERT_GE(script.log.size(), 4u);
    // If the mouse move brought idle processing back, the second idle would come right after it
    // and kill the timer, and "timer" would be missing.
    EXPECT_EQ((std::vector<std::string>{"idle", "mousemove", "timer", "idle"}), script.log);
}

} // namespace
