// The thread's message loop with message filters and idle handlers.
#pragma once

#include <windows.h>

#include <vector>

namespace kit {

class MessageFilter {
public:
    // Sees a retrieved message before translation and dispatch; nonzero consumes it.
    virtual BOOL PreTranslateMessage(MSG* msg) = 0;

protected:
    ~MessageFilter() = default;
};

class IdleHandler {
public:
    virtual BOOL OnIdle() = 0;

protected:
    ~IdleHandler() = default;
};

class MessageLoop {
public:
    void AddMessageFilter(MessageFilter* filter);
    void RemoveMessageFilter(MessageFilter* filter);
    void AddIdleHandler(IdleHandler* handler);
    void RemoveIdleHandler(IdleHandler* handler);

    // Runs until WM_QUIT and returns its wParam.
    int Run();

    // Offers the message to the filters, most recently added first.
    BOOL PreTranslateMessage(MSG* msg);
    // Calls every idle handler once.
    void OnIdle();
    // Messages that do not switch idle processing back on once it has run.
    static bool IsIdleMessage(const MSG& msg);

private:
    std::vector<MessageFilter*> filters; // not owned
    std::vector<IdleHandler*> idleHandlers; // not owned
};

} // namespace kit
