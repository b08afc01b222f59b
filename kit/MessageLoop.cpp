#include "kit/MessageLoop.h"

#include <algorithm>

namespace kit {

void MessageLoop::AddMessageFilter(MessageFilter* filter) { filters.push_back(filter); }

void MessageLoop::RemoveMessageFilter(MessageFilter* filter)
{
    filters.erase(std::remove(filters.begin(), filters.end(), filter), filters.end());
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

int MessageLoop::Run()
{
    MSG msg{};
    for (;;) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) continue;
        if (!got) break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

} // namespace kit
