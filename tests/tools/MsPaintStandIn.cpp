// Stands in for MS Paint in the tests: a top-level window of class "MsPaintApp" that, on Ctrl+V, reads
// the clipboard's bitmap, writes its pixels to mspaint-paste.bmp (24-bit) and then "<width> <height>"
// (or "none") to mspaint-paste.txt in its working directory. It closes on WM_CLOSE, or by itself after
// a minute so no test leaves it behind.
#include <windows.h>

#include "kit/Handles.h"

#include <cstdio>
#include <vector>

namespace {

constexpr UINT_PTR kLifetimeTimer = 1;
constexpr UINT kLifetimeMs = 60000;

void WriteResult(const char* text)
{
    // Written under another name and renamed, so a reader never sees half a line.
    FILE* file = std::fopen("mspaint-paste.tmp", "wb");
    if (file == nullptr) return;
    std::fputs(text, file);
    std::fclose(file);
    ::MoveFileExW(L"mspaint-paste.tmp", L"mspaint-paste.txt", MOVEFILE_REPLACE_EXISTING);
}

// The bitmap's pixels as a bottom-up 24-bit BMP file, written under another name and renamed.
void WritePixels(HBITMAP bitmap, int width, int height)
{
    const int rowBytes = (width * 3 + 3) & ~3;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, static_cast<DWORD>(rowBytes * height), 0, 0, 0, 0};
    std::vector<unsigned char> data(static_cast<size_t>(rowBytes) * height);
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), data.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (rows != height) return;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + info.bmiHeader.biSizeImage;
    FILE* out = std::fopen("mspaint-paste-bmp.tmp", "wb");
    if (out == nullptr) return;
    std::fwrite(&file, sizeof(file), 1, out);
    std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out);
    std::fwrite(data.data(), 1, data.size(), out);
    std::fclose(out);
    ::MoveFileExW(L"mspaint-paste-bmp.tmp", L"mspaint-paste.bmp", MOVEFILE_REPLACE_EXISTING);
}

void Paste(HWND window)
{
    char text[64] = "none";
    if (const kit::ClipboardScope clipboard{window}) {
        HBITMAP bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
        BITMAP description{};
        if (bitmap != nullptr && ::GetObjectW(bitmap, sizeof(description), &description) != 0) {
            WritePixels(bitmap, description.bmWidth, description.bmHeight);
            std::snprintf(text, sizeof text, "%ld %ld", description.bmWidth, description.bmHeight);
        }
    }
    WriteResult(text);
}

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_KEYDOWN:
        if (wp == 'V' && ::GetKeyState(VK_CONTROL) < 0) Paste(window);
        return 0;
    case WM_TIMER:
        ::DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, msg, wp, lp);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"MsPaintApp";
    if (!::RegisterClassW(&windowClass)) return 1;
    HWND window = ::CreateWindowExW(0, L"MsPaintApp", L"Paint stand-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
        400, 300, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ::SetTimer(window, kLifetimeTimer, kLifetimeMs, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
