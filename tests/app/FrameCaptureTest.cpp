#include "app/Session.h"

#include "kit/Handles.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::RawPixels;

// A topmost window over the whole primary monitor painted with a pattern of known colours; each
// variant has other colours at every pixel.
class PatternWindow {
public:
    static uint32_t Expected(int x, int y)
    {
        return test::Rgb((x * 7 + variant * 50) & 0xFF, (y * 3) & 0xFF, ((x / 64 + y / 64 + variant) & 1) ? 200 : 40);
    }
    explicit PatternWindow(int patternVariant = 0)
    {
        variant = patternVariant;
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
        test::PumpMessages(300);
    }
    ~PatternWindow()
    {
        ::DestroyWindow(hwnd);
        test::PumpMessages(100);
    }
    int width = 0, height = 0;
    // The pixels of the capture that differ from the pattern, every 5th column of every 7th row.
    static int WrongPixels(HBITMAP capture)
    {
        const test::Pixels pixels = test::ReadBitmap(capture);
        int wrong = 0;
        for (int y = 0; y < pixels.height; y += 7)
            for (int x = 0; x < pixels.width; x += 5) wrong += pixels.At(x, y) != Expected(x, y);
        return wrong;
    }

private:
    static inline int variant = 0;
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(window, &ps);
            RECT rc;
            ::GetClientRect(window, &rc);
            BITMAPINFO info{};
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
    test::TempWorkDir workDir;
    app::Session session;
    CKVFrameWnd& frame = session.Frame();
    ASSERT_NE(nullptr, session.Start());
    PatternWindow pattern;

    frame.CaptureFullScreen();
    test::PumpMessages(100);

    ImageRecord* image = frame.CurrentImage();
    ASSERT_NE(nullptr, image);
    const test::Pixels pixels = test::ReadBitmap(image->bitmap.get());
    ASSERT_EQ(pattern.width, pixels.width);
    ASSERT_EQ(pattern.height, pixels.height);
    EXPECT_EQ(0, PatternWindow::WrongPixels(image->bitmap.get()));
    EXPECT_FALSE(::IsIconic(frame.Handle()));
    EXPECT_EQ(100, image->zoomPercent);
    EXPECT_EQ(0, image->savedAsFavorite);

    // A second capture replaces the record and starts afresh.
    image->zoomPercent = 135;
    image->scrollPos = POINT{40, 30};
    frame.CaptureFullScreen();
    ImageRecord* second = frame.CurrentImage();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(100, second->zoomPercent);
    EXPECT_EQ(0, second->scrollPos.x);
    EXPECT_EQ(0, second->scrollPos.y);
    frame.DestroyWindow();
}

TEST(CaptureFullScreen, EachCaptureHoldsTheScreenOfItsOwnMoment)
{
    test::TempWorkDir workDir;
    app::Session session;
    CKVFrameWnd& frame = session.Frame();
    ASSERT_NE(nullptr, session.Start());
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    test::PumpMessages(100);
    const RECT maximized = frame.WindowRect();
    // A favorite's image of another size before the first capture, then captures of three screens:
    // the image a capture replaces may lend it its memory, but never its pixels.
    kit::UniqueBitmap small(::CreateCompatibleBitmap(kit::WindowDC(nullptr).get(), 40, 30));
    frame.SetCurrentImage(small.get(), true);
    for (int variant = 0; variant < 3; ++variant) {
        PatternWindow pattern(variant);
        frame.CaptureFullScreen();
        test::PumpMessages(100);
        ImageRecord* image = frame.CurrentImage();
        ASSERT_NE(nullptr, image);
        const test::Pixels pixels = test::ReadBitmap(image->bitmap.get());
        ASSERT_EQ(pattern.width, pixels.width) << variant;
        ASSERT_EQ(pattern.height, pixels.height) << variant;
        EXPECT_EQ(0, PatternWindow::WrongPixels(image->bitmap.get())) << variant;
        EXPECT_EQ(0, image->savedAsFavorite) << variant;
        // The frame is back as it was: maximized, over the same rectangle.
        EXPECT_FALSE(::IsIconic(frame.Handle())) << variant;
        EXPECT_TRUE(frame.IsMaximizedState()) << variant;
        const RECT back = frame.WindowRect();
        EXPECT_TRUE(::EqualRect(&maximized, &back)) << variant;
    }
    // With the pattern gone the viewer is on the screen: it shows the last capture from its top-left
    // corner (the image is larger than the viewer).
    test::PumpMessages(200);
    const test::Pixels shown = test::ReadWindow(frame.ViewerWnd().Handle());
    ASSERT_GT(shown.width, 0);
    int wrong = 0;
    for (int y = 0; y < shown.height; y += 7)
        for (int x = 0; x < shown.width; x += 5) wrong += shown.At(x, y) != PatternWindow::Expected(x, y);
    EXPECT_EQ(0, wrong);
    frame.DestroyWindow();
}

TEST(SetCurrentImage, KeepsItsOwnCopyAndFollowsTheFavoriteFlag)
{
    test::TempWorkDir workDir;
    app::Session session;
    CKVFrameWnd& frame = session.Frame();
    ASSERT_NE(nullptr, session.Start());
    kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(kit::WindowDC(nullptr).get(), 30, 20));

    frame.SetCurrentImage(bitmap.get(), true);
    ASSERT_NE(nullptr, frame.CurrentImage());
    EXPECT_NE(bitmap.get(), frame.CurrentImage()->bitmap.get());
    EXPECT_EQ(1, frame.CurrentImage()->savedAsFavorite);
    bitmap.reset(); // the caller's copy goes; the record's stays
    EXPECT_EQ(30, test::ReadBitmap(frame.CurrentImage()->bitmap.get()).width);

    // A bitmap that cannot be queried still installs a record, without a bitmap.
    frame.SetCurrentImage(nullptr, false);
    ASSERT_NE(nullptr, frame.CurrentImage());
    EXPECT_FALSE(frame.CurrentImage()->bitmap);
    EXPECT_EQ(0, frame.CurrentImage()->savedAsFavorite);
    frame.DestroyWindow();
}

bool IsDibSection(HBITMAP bitmap)
{
    DIBSECTION section{};
    return ::GetObjectW(bitmap, sizeof(section), &section) == sizeof(section);
}

TEST(SetCurrentImage, StoresTheCopyCopyImageMakes)
{
    test::TempWorkDir workDir;
    app::Session session;
    CKVFrameWnd& frame = session.Frame();
    ASSERT_NE(nullptr, session.Start());
    const int width = 61, height = 37;
    // Noise in all four bytes of each pixel.
    std::vector<uint32_t> noise(static_cast<size_t>(width) * height);
    uint32_t seed = 5;
    for (uint32_t& value : noise) value = seed = seed * 1664525u + 1013904223u;
    BITMAPINFO info{};
    kit::WindowDC screenDC(nullptr);
    const HDC screen = screenDC.get();
    auto dibSection = [&](int bitsPerPixel) {
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(bitsPerPixel), BI_RGB, 0, 0, 0,
            0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        info.bmiHeader.biBitCount = 32;
        ::SetDIBits(screen, bitmap, 0, height, noise.data(), &info, DIB_RGB_COLORS);
        return bitmap;
    };
    kit::UniqueBitmap compatible(::CreateCompatibleBitmap(screen, width, height));
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    ::SetDIBits(screen, compatible.get(), 0, height, noise.data(), &info, DIB_RGB_COLORS);
    // A second one of the same size and other pixels: its copy may go into the first one's.
    for (uint32_t& value : noise) value ^= 0x9E3779B9u;
    kit::UniqueBitmap sameSize(::CreateCompatibleBitmap(screen, width, height));
    ::SetDIBits(screen, sameSize.get(), 0, height, noise.data(), &info, DIB_RGB_COLORS);
    kit::UniqueBitmap compatibleHeld(::CreateCompatibleBitmap(screen, width, height));
    ::SetDIBits(screen, compatibleHeld.get(), 0, height, noise.data(), &info, DIB_RGB_COLORS);
    kit::UniqueBitmap section32(dibSection(32));
    kit::UniqueBitmap section24(dibSection(24));
    // Still selected into a context of its owner's while it is handed over.
    kit::UniqueDC holder(::CreateCompatibleDC(nullptr));
    kit::SelectObjectGuard hold(holder.get(), compatibleHeld.get());

    struct Case {
        const char* name;
        HBITMAP bitmap;
    };
    for (const Case& c : {Case{"screen-compatible", compatible.get()}, Case{"the same size again", sameSize.get()},
             Case{"selected elsewhere", compatibleHeld.get()}, Case{"32-bit DIB section", section32.get()},
             Case{"24-bit DIB section", section24.get()}, Case{"the first again", compatible.get()}}) {
        const std::vector<uint32_t> given = RawPixels(c.bitmap);
        kit::UniqueBitmap expected(static_cast<HBITMAP>(::CopyImage(c.bitmap, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
        frame.SetCurrentImage(c.bitmap, false);
        HBITMAP stored = frame.CurrentImage()->bitmap.get();
        ASSERT_NE(nullptr, stored) << c.name;
        EXPECT_NE(c.bitmap, stored) << c.name;
        BITMAP want{}, got{};
        ::GetObjectW(expected.get(), sizeof(want), &want);
        ::GetObjectW(stored, sizeof(got), &got);
        EXPECT_EQ(want.bmWidth, got.bmWidth) << c.name;
        EXPECT_EQ(want.bmHeight, got.bmHeight) << c.name;
        EXPECT_EQ(want.bmBitsPixel, got.bmBitsPixel) << c.name;
        EXPECT_EQ(IsDibSection(expected.get()), IsDibSection(stored)) << c.name;
        EXPECT_TRUE(RawPixels(expected.get()) == RawPixels(stored)) << c.name;
        EXPECT_TRUE(given == RawPixels(c.bitmap)) << c.name; // the caller's bitmap is only read
    }
    frame.DestroyWindow();
}

TEST(SetCurrentImage, AdoptingKeepsAScreenBitmapItselfAndCopiesTheRest)
{
    test::TempWorkDir workDir;
    app::Session session;
    CKVFrameWnd& frame = session.Frame();
    ASSERT_NE(nullptr, session.Start());
    kit::WindowDC screenDC(nullptr);
    const HDC screen = screenDC.get();
    const bool screen32 = kit::Is32BitDevice(screen);
    kit::UniqueBitmap first(::CreateCompatibleBitmap(screen, 30, 20));
    kit::UniqueBitmap second(::CreateCompatibleBitmap(screen, 30, 20));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 12, 9, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    kit::UniqueBitmap section(::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!screen32) GTEST_SKIP() << "bitmaps are only kept as they are on a 32-bit screen";
    for (uint32_t i = 0; i < 12 * 9; ++i) static_cast<uint32_t*>(bits)[i] = i * 2654435761u;

    const HBITMAP firstHandle = first.get();
    kit::UniqueBitmap back = frame.AdoptCurrentImage(std::move(first), true);
    EXPECT_FALSE(back) << "there was no image before";
    EXPECT_EQ(firstHandle, frame.CurrentImage()->bitmap.get());
    EXPECT_EQ(1, frame.CurrentImage()->savedAsFavorite);
    const HBITMAP secondHandle = second.get();
    back = frame.AdoptCurrentImage(std::move(second), true);
    EXPECT_EQ(secondHandle, frame.CurrentImage()->bitmap.get());
    EXPECT_EQ(firstHandle, back.get()) << "the replaced image's bitmap comes back";

    // A section is copied as SetCurrentImage copies it, and comes back itself.
    const HBITMAP sectionHandle = section.get();
    kit::UniqueBitmap expected(static_cast<HBITMAP>(::CopyImage(section.get(), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    back = frame.AdoptCurrentImage(std::move(section), false);
    EXPECT_EQ(sectionHandle, back.get());
    HBITMAP stored = frame.CurrentImage()->bitmap.get();
    ASSERT_NE(nullptr, stored);
    EXPECT_NE(sectionHandle, stored);
    EXPECT_EQ(IsDibSection(expected.get()), IsDibSection(stored));
    EXPECT_TRUE(RawPixels(expected.get()) == RawPixels(stored));
    EXPECT_EQ(0, frame.CurrentImage()->savedAsFavorite);

    back = frame.AdoptCurrentImage(kit::UniqueBitmap(), false);
    EXPECT_FALSE(back);
    ASSERT_NE(nullptr, frame.CurrentImage());
    EXPECT_FALSE(frame.CurrentImage()->bitmap);
    frame.DestroyWindow();
}

} // namespace
