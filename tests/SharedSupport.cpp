#include "tests/SharedSupport.h"

namespace test {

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

std::vector<uint32_t> RawPixels(HBITMAP bitmap)
{
    BITMAP description{};
    ::GetObjectW(bitmap, sizeof(description), &description);
    std::vector<uint32_t> pixels(static_cast<size_t>(description.bmWidth) * description.bmHeight);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), description.bmWidth, -description.bmHeight, 1, 32, BI_RGB, 0, 0, 0,
        0, 0};
    ::GetDIBits(kit::WindowDC(nullptr).get(), bitmap, 0, description.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

uint32_t NeighboursDiffer(int x, int y)
{
    return static_cast<uint32_t>((x * 37 + y) & 0xFF) << 16 | static_cast<uint32_t>((y * 53 + x * 7) & 0xFF) << 8 |
        static_cast<uint32_t>((x * y + 11) & 0xFF);
}

kit::UniqueBitmap MakePattern(int width, int height, uint32_t (*pixel)(int x, int y))
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
    ::SetDIBits(screen.get(), bitmap.get(), 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    return bitmap;
}

} // namespace test
