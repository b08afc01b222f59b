/*
 * Keeps the instance handle and finds a message loop by its thread's id.
 */
#include "kit/Module.h"

namespace kit {

Module g_module;

void Module::Init(HINSTANCE newInstance) { instance = newInstance ? newInstance : ::GetModuleHandleW(nullptr); }

void Module::Term() { loops.clear(); }

bool Module::AddMessageLoop(MessageLoop* loop)
{
    // An existing entry is not replaced: a second loop for the same thread gives false.
    return loops.emplace(::GetCurrentThreadId(), loop).second;
}

bool Module::RemoveMessageLoop() { return loops.erase(::GetCurrentThreadId()) == 1; }

MessageLoop* Module::GetMessageLoop(DWORD threadId) const
{
    auto it = loops.find(threadId);
    return it == loops.end() ? nullptr : it->second;
}

} // namespace kit
