#include "tests/TestSupport.h"

#include <shellapi.h>

namespace test {

namespace {

void RemoveTree(const std::wstring& dir)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = dir + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(full.c_str());
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(dir.c_str());
}

} // namespace

TempWorkDir::TempWorkDir()
{
    wchar_t buffer[MAX_PATH] = L"";
    ::GetCurrentDirectoryW(MAX_PATH, buffer);
    previous = buffer;
    wchar_t temp[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, temp);
    static unsigned counter = 0;
    for (;;) {
        path = std::wstring(temp) + L"kvtest-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
        if (::CreateDirectoryW(path.c_str(), nullptr)) break;
    }
    ::SetCurrentDirectoryW(path.c_str());
}

TempWorkDir::~TempWorkDir()
{
    ::SetCurrentDirectoryW(previous.c_str());
    RemoveTree(path);
}

void PumpMessages(DWORD milliseconds)
{
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (milliseconds) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount() - start < milliseconds);
}

Pixels ReadBitmap(HBITMAP bitmap)
{
    Pixels pixels;
    BITMAP description{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(description), &description)) return pixels;
    pixels.width = description.bmWidth;
    pixels.height = description.bmHeight;
    pixels.data.resize(static_cast<size_t>(pixels.width) * pixels.height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap, 0, pixels.height, pixels.data.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    for (uint32_t& value : pixels.data) value &= 0x00FFFFFF;
    return pixels;
}

Pixels ReadDC(HDC dc, const RECT& rc)
{
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, dc, rc.left, rc.top, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    Pixels pixels = ReadBitmap(bitmap);
    ::DeleteObject(bitmap);
    return pixels;
}

} // namespace test
