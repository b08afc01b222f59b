/*
 * Runs a real full-screen capture against a window whose every pixel is known, and checks how the
 * frame stores the image it is given. One formula both paints the pattern and predicts the
 * captured pixels, so the two cannot drift apart. The pattern has to be created after the frame
 * and be on screen before the capture starts. The second test hands bitmaps to the frame directly
 * and checks ownership, the favorite flag and a null bitmap.
 */
#include "app/KVFrameWnd.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A topmost window over the whole primary monitor painted with a pattern of known colours.
class PatternWindow {
public:
    // At (100, 50) red is 700 & 255 = 188, green is 150, and the tile sum 1 + 0 is odd, so blue is
    // 200. Red changes with every column and green with every row, so a capture shifted by one
    // pixel is noticed.
    static uint32_t Expected(int x, int y)
    {
        return test::Rgb((x * 7) & 0xFF, (y * 3) & 0xFF, ((x / 64 + y / 64) & 1) ? 200 : 40);
    }
    PatternWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PatternWindow::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KvTestPattern";
        ::RegisterClassW(&wc);
        width = ::GetSystemMetrics(SM_CXSCREEN);
        height = ::GetSystemMetrics(SM_CYSCREEN);
        hwnd = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"KvTestPattern", L"", WS_POPUP | WS_VISIBLE, 0, 0,
            width, height, nullptr, nullptr, wc.hInstance, nullptr);
        ::UpdateWindow(hwnd);
        // Gives the window time to reach the screen, which is what the capture reads.
        test::PumpMessages(300);
    }
    ~PatternWindow()
    {
        ::DestroyWindow(hwnd);
        test::PumpMessages(100);
    }
    int width = 0, height = 0;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(window, &ps);
            RECT rc;
            ::GetClientRect(window, &rc);
            BITMAPINFO info{};
            // The negative height makes row 0 the top row, as Expected() counts it. At 32 bits a
            // row needs no padding, so the stride is the width.
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.right, -rc.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            std::vector<uint32_t> bits(static_cast<size_t>(rc.right) * rc.bottom);
            for (int y = 0; y < rc.bottom; ++y)
                for (int x = 0; x < rc.right; ++x) bits[static_cast<size_t>(y) * rc.right + x] = Expected(x, y);
            ::SetDIBitsToDevice(dc, 0, 0, rc.right, rc.bottom, 0, 0, 0, rc.bottom, bits.data(), &info, DIB_RGB_COLORS);
            ::EndPaint(window, &ps);
            return 0;
        }
        return ::DefWindowProcW(window, msg, wp, lp);
    }
    HWND hwnd = nullptr;
};

TEST(CaptureFullScreen, CapturesTheMonitorAndRestoresTheFrame)
{
    // Declared first and so destroyed last, after the frame.
    test::TempWorkDir workDir;
    CKVFrameWnd frame;
    ASSERT_NE(nullptr, frame.CreateFrame());
    PatternWindow pattern;

    frame.CaptureFullScreen();
    test::PumpMessages(100);

    ImageRecord* image = frame.CurrentImage();
    ASSERT_NE(nullptr, image);
    const test::Pixels pixels = test::ReadBitmap(image->bitmap.get());
    // The sizes must agree first, since the loop below reads the pattern's colours by the same
    // coordinates.
    ASSERT_EQ(pattern.width, pixels.width);
    ASSERT_EQ(pattern.height, pixels.height);
    int wrong = 0;
    // Samples a grid, 59,520 points on a 1920 x 1080 monitor, and counts mismatches so that a bad
    // capture gives one failure.
    for (int y = 0; y < pixels.height; y += 7)
        for (int x = 0; x < pixels.width; x += 5) wrong += pixels.At(x, y) != PatternWindow::Expected(x, y);
    EXPECT_EQ(0, wrong);
    EXPECT_FALSE(::IsIconic(frame.Handle()));
    EXPECT_EQ(100, image->zoomPercent);
    EXPECT_EQ(0, image->savedAsFavorite);

    // A second capture replaces the record and starts afresh.
    image->zoomPercent = 135;
    image->scrollPos = POINT{40, 30};
    frame.CaptureFullScreen();
    // Fetched anew: the capture replaced the record, and the old pointer is not used again.
    ImageRecord* second = frame.CurrentImage();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(100, second->zoomPercent);
    EXPECT_EQ(0, second->scrollPos.x);
    EXPECT_EQ(0, second->scrollPos.y);
    frame.DestroyWindow();
}

TEST(SetCurrentImage, KeepsItsOwnCopyAndFollowsTheFavoriteFlag)
{
    test::TempWorkDir workDir;
    CKVFrameWnd frame;
    ASSERT_NE(nullptr, frame.CreateFrame());
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 30, 20);
    ::ReleaseDC(nullptr, screen);

    frame.SetCurrentImage(bitmap, true);
    ASSERT_NE(nullptr, frame.CurrentImage());
    // A different handle shows that the frame made a copy; the width read after the deletion shows
    // that the copy is usable.
    EXPECT_NE(bitmap, frame.CurrentImage()->bitmap.get());
    EXPECT_EQ(1, frame.CurrentImage()->savedAsFavorite);
    ::DeleteObject(bitmap); // the caller's copy goes; the record's stays
    EXPECT_EQ(30, test::ReadBitmap(frame.CurrentImage()->bitmap.get()).width);

    // A bitmap that cannot be queried still installs a record, without a bitmap.
    frame.SetCurrentImage(nullptr, false);
    ASSERT_NE(nullptr, frame.CurrentImage());
    EXPECT_FALSE(frame.CurrentImage()->bitmap);
    EXPECT_EQ(0, frame.CurrentImage()->savedAsFavorite);
    frame.DestroyWindow();
}

} // namespace
