// Holds the clipboard open the way a misbehaving program would, for the end-to-end tests.
//
//   ClipboardHolder FILE     opens the clipboard, prints "held" (or "failed" and exits with 1), then
//                            keeps it open until FILE exists in the working directory (at most 60 s),
//                            closes it and exits with 0.
#include <windows.h>

#include "kit/Handles.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        std::puts("failed");
        return 1;
    }
    {
        const kit::ClipboardScope clipboard(window);
        if (!clipboard) {
            std::puts("failed");
            return 1;
        }
        std::puts("held");
        std::fflush(stdout);
        for (int i = 0; i < 1200 && ::GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(50);
    }
    ::DestroyWindow(window);
    return 0;
}
