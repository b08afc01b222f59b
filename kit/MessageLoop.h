// The thread's message loop with message filters.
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

class MessageLoop {
public:
    void AddMessageFilter(MessageFilter* filter);
    void RemoveMessageFilter(MessageFilter* filter);

    // Runs until WM_QUIT and returns its wParam.
    int Run();

    // Offers the message to the filters, most recently added first.
    BOOL PreTranslateMessage(MSG* msg);

private:
    std::vector<MessageFilter*> filters; // not owned
};

} // namespace kit
