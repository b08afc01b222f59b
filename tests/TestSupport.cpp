#include "tests/TestSupport.h"

#include "kit/Handles.h"
#include "db/SqliteHandles.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <sqlite3.h>

namespace test {

// The name and description go into the pattern unescaped, so regex characters in them keep their
// special meaning. Month and day must not start with a zero: "2015-7-3" matches, "2015-07-03" does
// not.
std::wregex ErrorPattern(const std::wstring& name, int code, const std::wstring& description)
{
    return std::wregex(L"time : \\d{4}-[1-9]\\d?-[1-9]\\d? \\d\\d:\\d\\d:\\d\\d, " + name + L"\\[" +
        std::to_wstring(code) + L"\\] : " + description);
}

TempWorkDir::TempWorkDir()
{
    // The old working directory is remembered before anything changes, because the destructor has
    // to go back to it.
    wchar_t buffer[MAX_PATH] = L"";
    ::GetCurrentDirectoryW(MAX_PATH, buffer);
    previous = buffer;
    wchar_t temp[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, temp);
    static unsigned counter = 0;
    // A name that is already taken makes CreateDirectoryW fail, and the next number is tried: if
    // kvtest-1234-1 is left from an earlier process with the same id, this one gets kvtest-1234-2.
    // The static counter keeps several objects in one process apart.
    for (;;) {
        path = std::wstring(temp) + L"kvtest-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
        if (::CreateDirectoryW(path.c_str(), nullptr)) break;
    }
    ::SetCurrentDirectoryW(path.c_str());
}

// The process leaves the directory before removing it, since Windows does not delete a directory
// that is some process's current one.
TempWorkDir::~TempWorkDir()
{
    ::SetCurrentDirectoryW(previous.c_str());
    RemoveTree(path);
}

void PumpMessages(DWORD milliseconds)
{
    // The unsigned difference from this start stays right even when the tick count wraps to zero
    // during the wait.
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is dropped, so a window that posts it on closing does not end the pumping
            // early.
            if (msg.message == WM_QUIT) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // Sleeps until new input or for 10 ms at most, so the time limit is checked regularly.
        // With 0 milliseconds there is no wait, and the loop ends after one drain because 0 < 0 is
        // false.
        if (milliseconds) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount() - start < milliseconds);
}

Pixels ReadBitmap(HBITMAP bitmap)
{
    Pixels pixels;
    BITMAP description{};
    // A null or unreadable bitmap gives an empty result of 0 x 0, which callers can tell from the
    // width.
    if (!bitmap || !::GetObjectW(bitmap, sizeof(description), &description)) return pixels;
    pixels.width = description.bmWidth;
    pixels.height = description.bmHeight;
    pixels.data.resize(static_cast<size_t>(pixels.width) * pixels.height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels.width;
    // A negative height asks for top-down rows, which Pixels::At relies on when it computes y *
    // width + x.
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::GetDIBits(kit::WindowDC(nullptr).get(), bitmap, 0, pixels.height, pixels.data.data(), &info, DIB_RGB_COLORS);
    // The fourth byte has no defined meaning in BI_RGB data, so it is cleared to let equal colours
    // compare equal.
    for (uint32_t& value : pixels.data) value &= 0x00FFFFFF;
    return pixels;
}

Pixels ReadDC(HDC dc, const RECT& rc)
{
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    const kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(dc, width, height));
    {
        // The inner scope ends before ReadBitmap runs, because GetDIBits requires a bitmap that is
        // not selected into a device context. The guard is declared last and so deselects the
        // bitmap before the context is deleted.
        const kit::UniqueDC memory(::CreateCompatibleDC(dc));
        const kit::SelectObjectGuard select(memory.get(), bitmap.get());
        ::BitBlt(memory.get(), 0, 0, width, height, dc, rc.left, rc.top, SRCCOPY);
    }
    return ReadBitmap(bitmap.get());
}

Pixels ReadWindow(HWND window)
{
    RECT rc{};
    ::GetClientRect(window, &rc);
    return ReadDC(kit::WindowDC(window).get(), rc);
}

// The fourth byte of each pixel does not count, and two bitmaps that cannot be read compare as
// equal, both being empty.
bool SamePixels(HBITMAP a, HBITMAP b)
{
    const Pixels pa = ReadBitmap(a);
    const Pixels pb = ReadBitmap(b);
    return pa.width == pb.width && pa.height == pb.height && pa.data == pb.data;
}

RawDb::RawDb(const std::string& path)
{
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite normally hands out a connection even when opening fails; it carries the error
        // text and still has to be closed, in this order.
        ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        // A null connection makes IsOpen false and lets the later calls report "no connection"
        // instead of using a closed handle.
        db = nullptr;
        return;
    }
    // The code under test may hold a write lock for a moment.
    sqlite3_busy_timeout(db, 2000);
}

RawDb::~RawDb()
{
    sqlite3_close(db);
}

bool RawDb::Exec(const std::string& sql, bool mayFail)
{
    char* error = nullptr;
    // Without a connection nothing is run and `error` stays null, which both the message below and
    // sqlite3_free accept.
    const bool ok = db && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok && !mayFail) ADD_FAILURE() << sql << ": " << (error ? error : "no connection");
    sqlite3_free(error);
    return ok;
}

namespace {

// Steps through the rows of `sql`, handing the statement to `row` for each.
template <class Row>
void EachRow(sqlite3* db, const std::string& sql, Row row)
{
    sqlite3_stmt* prepared = nullptr;
    const bool ready = db && sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr) == SQLITE_OK;
    const db::UniqueStatement statement(prepared);
    if (!ready) {
        ADD_FAILURE() << sql << ": " << (db ? sqlite3_errmsg(db) : "no connection");
        return;
    }
    while (sqlite3_step(statement.get()) == SQLITE_ROW) row(statement.get());
}

} // namespace

std::vector<std::string> RawDb::Column(const std::string& sql)
{
    std::vector<std::string> values;
    EachRow(db, sql, [&](sqlite3_stmt* statement) {
        // The text belongs to the statement and is valid only until the next step, so it is copied
        // into the vector at once.
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        values.push_back(text ? text : "NULL");
    });
    return values;
}

std::vector<std::vector<int>> RawDb::IntRows(const std::string& sql)
{
    std::vector<std::vector<int>> rows;
    EachRow(db, sql, [&](sqlite3_stmt* statement) {
        // The row is created in place and then filled through the reference. SQLite converts as it
        // reads: NULL and text that is no number become 0.
        std::vector<int>& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) row.push_back(sqlite3_column_int(statement, i));
    });
    return rows;
}

std::vector<std::wstring> RawDb::FavoriteNames()
{
    std::vector<std::wstring> names;
    EachRow(db, "SELECT name FROM tbl_favorite ORDER BY id", [&](sqlite3_stmt* statement) {
        // SQLite's UTF-16 text has the same form as wchar_t on Windows, so no conversion is
        // needed.
        auto text = static_cast<const wchar_t*>(sqlite3_column_text16(statement, 0));
        names.push_back(text ? text : L"");
    });
    return names;
}

void RawDb::InsertFavorite(const std::wstring& name, const std::wstring& time, const std::vector<uint8_t>& image,
    const std::vector<uint8_t>& preview, int cx, int cy)
{
    sqlite3_stmt* prepared = nullptr;
    const bool ready = db && sqlite3_prepare_v2(db,
        "INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) VALUES(?, ?, ?, ?, ?, ?)", -1,
        &prepared, nullptr) == SQLITE_OK;
    const db::UniqueStatement statement(prepared);
    sqlite3_stmt* s = statement.get();
    if (!ready) {
        ADD_FAILURE() << "cannot insert a favorite: " << (db ? sqlite3_errmsg(db) : "no connection");
        return;
    }
    sqlite3_bind_text16(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text16(s, 2, time.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 3, image.data(), static_cast<int>(image.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 4, preview.data(), static_cast<int>(preview.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 5, cx);
    sqlite3_bind_int(s, 6, cy);
    EXPECT_EQ(SQLITE_DONE, sqlite3_step(s)) << sqlite3_errmsg(db);
}

} // namespace test
