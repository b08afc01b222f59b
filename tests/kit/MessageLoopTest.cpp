/*
 * Checks how a message loop offers messages to its filters: first with one message handed to it
 * directly, then by running it on the thread's own queue until it quits. The filters note what
 * they see in a shared log or a counter. They are added by address and declared before the loop,
 * so they outlive it.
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
        // Logged before the decision to consume, so the filter that stops a message appears in the
        // log too.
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
    // The last one added is asked first; second consumes the message, so first is never asked.
    EXPECT_EQ((std::vector<std::string>{"third", "second"}), log);

    log.clear();
    loop.RemoveMessageFilter(&second);
    // With second gone nobody consumes the message, so it reaches first and the result is false.
    EXPECT_FALSE(loop.PreTranslateMessage(&msg));
    EXPECT_EQ((std::vector<std::string>{"third", "first"}), log);
}

// Sees the messages the loop retrieves; consumes the first WM_APP, and the second ends the loop.
struct Script : kit::MessageFilter {
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_APP) return FALSE;
        // The quit code 7 is what Run has to return.
        if (++seen == 2) ::PostQuitMessage(7);
        return TRUE; // a thread message has no window to go to
    }
    int seen = 0;
};

TEST(MessageLoop, RunsTheFiltersUntilTheQuitMessageAndReturnsItsCode)
{
    Script script;
    kit::MessageLoop loop;
    loop.AddMessageFilter(&script);
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_APP, 0, 0);
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_EQ(7, loop.Run());
    EXPECT_EQ(2, script.seen);
}

} // namespace
