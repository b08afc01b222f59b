// Holds a global hotkey for the end-to-end tests, as another application would:
//   HotkeyHolder MODIFIERS VK      registers the combination for its thread, prints "registered" (or
//                                  "failed <error>" and exits with 1), then waits until it is killed,
//                                  or ends by itself after two minutes so no test leaves it behind.
// MODIFIERS and VK are numbers (0x prefix for hex), e.g. "2 0x75" for Ctrl+F6.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return 2;
    const UINT modifiers = static_cast<UINT>(std::wcstoul(argv[1], nullptr, 0));
    const UINT key = static_cast<UINT>(std::wcstoul(argv[2], nullptr, 0));
    if (!::RegisterHotKey(nullptr, 1, modifiers, key)) {
        std::printf("failed %lu\n", ::GetLastError());
        std::fflush(stdout);
        return 1;
    }
    std::printf("registered\n");
    std::fflush(stdout);

    ::SetTimer(nullptr, 0, 120000, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) break;
    }
    ::UnregisterHotKey(nullptr, 1);
    return 0;
}
