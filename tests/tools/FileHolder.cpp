// Holds a file open without sharing it, the way a backup or synchronising program may, for the
// end-to-end tests.
//
//   FileHolder FILE RELEASE  opens FILE for reading with no sharing, prints "held" (or "failed" and
//                            exits with 1), then keeps it open until RELEASE exists in the working
//                            directory (at most 60 s), closes it and exits with 0.
#include <windows.h>

#include "kit/Handles.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return 2;
    {
        const kit::UniqueKernelHandle file =
            kit::AdoptFile(::CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file) {
            std::puts("failed");
            return 1;
        }
        std::puts("held");
        std::fflush(stdout);
        for (int i = 0; i < 1200 && ::GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(50);
    }
    return 0;
}
