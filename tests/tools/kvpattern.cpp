// A stand-alone window for the capture tests: a popup over the primary monitor but its last row, painted
// with a known pattern, with one push button on it ("Target", 140 x 50 at client (600, 300)). One row
// short, so that window managers do not treat it as a full-screen window, which they may stack above
// every other window while it has the focus.
//
//   kvpattern            runs until closed
//   kvpattern framed LEFT TOP WIDTH HEIGHT
//                        instead a captioned, sizable window ("Framed", class KvFramed) with that window
//                        rectangle and the pattern in its client area, counted from the client's corner
//   kvpattern menu LEFT TOP WIDTH HEIGHT
//                        the same with a menu bar ("Menu", class KvMenu): File drops down five items
// The pattern's pixel (x, y) is RGB((x * 7) & 255, (y * 3) & 255, ((x / 64 + y / 64) & 1) ? 200 : 40).
#include <windows.h>

#include <cstdlib>
#include <vector>

namespace {

LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(window, &ps);
        RECT rc;
        ::GetClientRect(window, &rc);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.right, -rc.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<DWORD> bits(static_cast<size_t>(rc.right) * rc.bottom);
        for (int y = 0; y < rc.bottom; ++y)
            for (int x = 0; x < rc.right; ++x)
                bits[static_cast<size_t>(y) * rc.right + x] =
                    (DWORD((x * 7) & 0xFF) << 16) | (DWORD((y * 3) & 0xFF) << 8) | (((x / 64 + y / 64) & 1) ? 200 : 40);
        ::SetDIBitsToDevice(dc, 0, 0, rc.right, rc.bottom, 0, 0, 0, rc.bottom, bits.data(), &info, DIB_RGB_COLORS);
        ::EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, msg, wp, lp);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    const int argc = __argc;
    wchar_t** argv = __wargv;
    const bool withMenu = argc == 6 && ::lstrcmpW(argv[1], L"menu") == 0;
    const bool framed = withMenu || (argc == 6 && ::lstrcmpW(argv[1], L"framed") == 0);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = withMenu ? L"KvMenu" : framed ? L"KvFramed" : L"KvPattern";
    ::RegisterClassW(&wc);
    if (framed) {
        HMENU bar = nullptr;
        if (withMenu) {
            bar = ::CreateMenu();
            HMENU file = ::CreatePopupMenu();
            for (const wchar_t* item : {L"&New", L"&Open...", L"&Save", L"Save &as...", L"E&xit"})
                ::AppendMenuW(file, MF_STRING, 100, item);
            ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
            ::AppendMenuW(bar, MF_STRING, 200, L"&Help");
        }
        ::CreateWindowExW(0, wc.lpszClassName, withMenu ? L"Menu" : L"Framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            _wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]), nullptr, bar, instance, nullptr);
    } else {
        HWND window = ::CreateWindowExW(0, L"KvPattern", L"Pattern", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
            ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN) - 1, nullptr, nullptr, instance, nullptr);
        ::CreateWindowExW(0, L"BUTTON", L"Target", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 600, 300, 140, 50, window,
            nullptr, instance, nullptr);
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
