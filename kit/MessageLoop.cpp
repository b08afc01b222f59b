/*
 * Pumps one thread's messages: filters see each message first, and what they leave is translated
 * and dispatched. Idle handlers run once when the queue empties, then wait for a message that
 * counts as activity. Filters and handlers are held as plain pointers, so they must be removed
 * before they are destroyed.
 */
#include "kit/MessageLoop.h"

#include <algorithm>

namespace kit {

void MessageLoop::AddMessageFilter(MessageFilter* filter) { filters.push_back(filter); }

void MessageLoop::RemoveMessageFilter(MessageFilter* filter)
{
    filters.erase(std::remove(filters.begin(), filters.end(), filter), filters.end());
}

void MessageLoop::AddIdleHandler(IdleHandler* handler) { idleHandlers.push_back(handler); }

void MessageLoop::RemoveIdleHandler(IdleHandler* handler)
{
    idleHandlers.erase(std::remove(idleHandlers.begin(), idleHandlers.end(), handler), idleHandlers.end());
}

BOOL MessageLoop::PreTranslateMessage(MSG* msg)
{
    // A filter may remove itself (or another) while it runs, so walk a copy.
    const std::vector<MessageFilter*> snapshot = filters;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if ((*it)->PreTranslateMessage(msg)) return TRUE;
    }
    return FALSE;
}

void MessageLoop::OnIdle()
{
    // A handler removed during this pass is still called, so it must outlive the pass.
    const std::vector<IdleHandler*> snapshot = idleHandlers;
    for (IdleHandler* handler : snapshot) handler->OnIdle();
}

bool MessageLoop::IsIdleMessage(const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case 0x0118: // the system timer that drives caret blinking
        return false;
    }
    return true;
}

int MessageLoop::Run()
{
    bool doIdle = true;
    MSG msg{};
    for (;;) {
        // Peeking leaves the message queued; after one idle pass GetMessageW blocks instead of
        // spinning.
        while (doIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            OnIdle();
            doIdle = false;
        }
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // Failure is -1, which would otherwise pass for a message.
        if (got == -1) continue;
        if (!got) break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (IsIdleMessage(msg)) doIdle = true;
    }
    return static_cast<int>(msg.wParam);
}

} // namespace kit
