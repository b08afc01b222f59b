// Helpers shared by the tests: a private working directory, message pumping, bitmap pixels and a
// connection of the test's own to a database file. What the benchmark uses too is in SharedSupport.h.
#pragma once

#include "tests/SharedSupport.h"

#include <windows.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

struct sqlite3;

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

// The form of every database exception's text: "time : 2015-7-3 01:05:09, SQLITE_CANTOPEN[14] : unable to
// open database file", the time in UTC.
std::wregex ErrorPattern(const std::wstring& name, int code, const std::wstring& description);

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
// A window's client area as it is on the screen.
Pixels ReadWindow(HWND window);

// The two bitmaps have the same size and the same pixels.
bool SamePixels(HBITMAP a, HBITMAP b);

// A second, independent connection to a database file (by default the application's, in the working
// directory), for setting up rows and checking what the code under test left in the file. Failures are
// reported as test failures where they happen.
class RawDb {
public:
    explicit RawDb(const std::string& path = "imagedata.db");
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool IsOpen() const { return db != nullptr; }
    // Runs the statements; false (and a test failure unless `mayFail`) when one of them fails.
    bool Exec(const std::string& sql, bool mayFail = false);
    // The first column of every row, as text ("NULL" for NULL).
    std::vector<std::string> Column(const std::string& sql);
    // Every row with every column as an integer.
    std::vector<std::vector<int>> IntRows(const std::string& sql);
    // The favorite names in id order.
    std::vector<std::wstring> FavoriteNames();
    void InsertFavorite(const std::wstring& name, const std::wstring& time, const std::vector<uint8_t>& image,
        const std::vector<uint8_t>& preview, int cx, int cy);
    sqlite3* Handle() const { return db; }

private:
    sqlite3* db = nullptr;
};

constexpr uint32_t Rgb(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

} // namespace test
