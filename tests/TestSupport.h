// Helpers shared by the tests: a private working directory, message pumping, bitmap pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Makes a fresh, empty directory the working directory for the lifetime of the object.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;
    const std::wstring& Path() const { return path; }

private:
    std::wstring path;
    std::wstring previous;
};

// Dispatches the thread's messages for about `milliseconds` (at least once).
void PumpMessages(DWORD milliseconds = 0);

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data; // 0x00RRGGBB, top row first
    uint32_t At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

// The bitmap's pixels as 32-bit RGB, read with GetDIBits.
Pixels ReadBitmap(HBITMAP bitmap);
// What is on the screen (or in a DC) in the given rectangle.
Pixels ReadDC(HDC dc, const RECT& rc);

constexpr uint32_t Rgb(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

} // namespace test
