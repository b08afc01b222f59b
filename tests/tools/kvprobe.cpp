// A small Win32-side probe for the end-to-end tests: what the X side cannot see (window classes, child
// windows, Win32 rectangles) and messages posted as another process would.
//
//   kvprobe window CLASS [TITLE]       prints "HWND left top right bottom visible iconic maximized"
//   kvprobe children CLASS             one line per descendant: "HWND class left top right bottom enabled"
//   kvprobe post CLASS MSG WPARAM LPARAM
//   kvprobe workarea                   prints the primary monitor's work area
// Exit code 0 on success, 1 when the window is not found, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND FindTopLevel(const wchar_t* className, const wchar_t* title) { return ::FindWindowW(className, title); }

void PrintRect(const RECT& rc) { std::wprintf(L" %ld %ld %ld %ld", rc.left, rc.top, rc.right, rc.bottom); }

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    wchar_t name[128] = L"";
    ::GetClassNameW(child, name, 128);
    RECT rc{};
    ::GetWindowRect(child, &rc);
    std::wprintf(L"%lu %ls", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(child)), name);
    PrintRect(rc);
    std::wprintf(L" %d\n", ::IsWindowEnabled(child) ? 1 : 0);
    return TRUE;
}

unsigned long Number(const wchar_t* text) { return std::wcstoul(text, nullptr, 0); }

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    const std::wstring command = argv[1];
    if (command == L"window" && argc >= 3) {
        HWND window = FindTopLevel(argv[2], argc >= 4 ? argv[3] : nullptr);
        if (!window) return 1;
        RECT rc{};
        ::GetWindowRect(window, &rc);
        std::wprintf(L"%lu", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
        PrintRect(rc);
        std::wprintf(L" %d %d %d\n", ::IsWindowVisible(window) ? 1 : 0, ::IsIconic(window) ? 1 : 0,
            ::IsZoomed(window) ? 1 : 0);
        return 0;
    }
    if (command == L"children" && argc >= 3) {
        HWND window = FindTopLevel(argv[2], nullptr);
        if (!window) return 1;
        ::EnumChildWindows(window, &PrintChild, 0);
        return 0;
    }
    if (command == L"post" && argc >= 6) {
        HWND window = FindTopLevel(argv[2], nullptr);
        if (!window) return 1;
        return ::PostMessageW(window, Number(argv[3]), Number(argv[4]), static_cast<LPARAM>(Number(argv[5]))) ? 0 : 1;
    }
    if (command == L"workarea") {
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        std::wprintf(L"%ld %ld %ld %ld\n", work.left, work.top, work.right, work.bottom);
        return 0;
    }
    return 2;
}
