// The process-wide module: the instance handle and the map from thread id to that thread's message loop.
#pragma once

#include <windows.h>

#include <map>

namespace kit {

class MessageLoop;

class Module {
public:
    void Init(HINSTANCE instance);
    void Term();

    HINSTANCE Instance() const { return instance; }
    HINSTANCE ResourceInstance() const { return instance; }

    bool AddMessageLoop(MessageLoop* loop);
    bool RemoveMessageLoop();
    // The loop registered for the given thread, or none.
    MessageLoop* GetMessageLoop(DWORD threadId = ::GetCurrentThreadId()) const;

private:
    HINSTANCE instance = nullptr;
    std::map<DWORD, MessageLoop*> loops; // not owned
};

extern Module g_module;

} // namespace kit
