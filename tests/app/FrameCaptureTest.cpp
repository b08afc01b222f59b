#include "app/KVFrameWnd.h"

#include "kit/Handles.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::RawPixels;

// A topmost window over the whole primary monitor painted with a pattern of known colours; each
// variant has other colours at every pixel.
class PatternWindow {
public:
    // Red and green are ramps that wrap at 256, and blue switches between two values in squares of
    // 64 pixels. For variant 0 at (10, 5) red is 70, green 15 and blue 40, giving 0x00460F28; for
    // variant 1 the same point has red 120 and blue 200.
    static uint32_t Expected(int x, int y)
    {
        return test::Rgb((x * 7 + variant * 50) & 0xFF, (y * 3) & 0xFF, ((x / 64 + y / 64 + variant) & 1) ? 200 : 40);
    }
    explicit PatternWindow(int patternVariant = 0)
    {
        // Set before the window exists, because Proc reads it through Expected as soon as the
        // first paint arrives.
        variant = patternVariant;
        // Registering again for a second window fails because the class exists already; the window
        // is then created from the first registration.
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PatternWindow::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KvTestPattern";
        ::RegisterClassW(&wc);
        width = ::GetSystemMetrics(SM_CXSCREEN);
        height = ::GetSystemMetrics(SM_CYSCREEN);
        // Topmost puts the pattern above the frame, so the frame cannot hide part of it; the tool
        // window style keeps it off the taskbar.
        hwnd = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"KvTestPattern", L"", WS_POPUP | WS_VISIBLE, 0, 0,
            width, height, nullptr, nullptr, wc.hInstance, nullptr);
        ::UpdateWindow(hwnd);
        // Gives the painted pattern time to reach the screen before a test captures it.
        test::PumpMessages(300);
    }
    ~PatternWindow()
    {
        ::DestroyWindow(hwnd);
        // Lets this thread's windows that were covered repaint themselves before the test goes on.
        test::PumpMessages(100);
    }
    int width = 0, height = 0;
    // The pixels of the capture that differ from the pattern, every 5th column of every 7th row.
    static int WrongPixels(HBITMAP capture)
    {
        const test::Pixels pixels = test::ReadBitmap(capture);
        int wrong = 0;
        // The strides keep the check quick: a 1920 x 1080 capture needs 384 x 155 = 59520
        // comparisons. A bitmap that cannot be read has no pixels and so counts 0 wrong ones,
        // which is why the tests check the size first.
        for (int y = 0; y < pixels.height; y += 7)
            for (int x = 0; x < pixels.width; x += 5) wrong += pixels.At(x, y) != Expected(x, y);
        return wrong;
    }

private:
    // Shared by all pattern windows, so only one may be in use at a time. It keeps its value after
    // the window is gone, and a later comparison can still ask for the last pattern.
    static inline int variant = 0;
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(window, &ps);
            RECT rc;
            ::GetClientRect(window, &rc);
            BITMAPINFO info{};
            // The negative height makes the rows top-down, so row y of `bits` is row y of the
            // window.
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.right, -rc.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            // The whole client area is built in memory and sent in one call, without regard to the
            // part that needs painting.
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
    CKVFrameWnd frame;
    ASSERT_NE(nullptr, frame.CreateFrame());
    PatternWindow pattern;

    frame.CaptureFullScreen();
    test::PumpMessages(100);

    Document* image = frame.CurrentDocument();
    ASSERT_NE(nullptr, image);
    const test::Pixels pixels = test::ReadBitmap(image->Bitmap());
    ASSERT_EQ(pattern.width, pixels.width);
    ASSERT_EQ(pattern.height, pixels.height);
    EXPECT_EQ(0, PatternWindow::WrongPixels(image->Bitmap()));
    EXPECT_FALSE(::IsIconic(frame.Handle()));
    EXPECT_EQ(100, frame.ViewerWnd().ZoomPercent());
    EXPECT_FALSE(image->Favorite());

    // A second capture replaces the document, and the view starts afresh.
    frame.ViewerWnd().SetView(135, POINT{40, 30});
    frame.CaptureFullScreen();
    ASSERT_NE(nullptr, frame.CurrentDocument());
    EXPECT_EQ(100, frame.ViewerWnd().ZoomPercent());
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().y);
    frame.DestroyWindow();
}

TEST(CaptureFullScreen, EachCaptureHoldsTheScreenOfItsOwnMoment)
{
    test::TempWorkDir workDir;
    CKVFrameWnd frame;
    ASSERT_NE(nullptr, frame.CreateFrame());
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    test::PumpMessages(100);
    const RECT maximized = frame.WindowRect();
    // A favorite's image of another size before the first capture, then captures of three screens:
    // the image a capture replaces may lend it its memory, but never its pixels.
    kit::UniqueBitmap small(::CreateCompatibleBitmap(kit::WindowDC(nullptr).get(), 40, 30));
    std::unique_ptr<Document> favorite = Document::CopyOf(small.get());
    favorite->SetFavorite(7);
    frame.ReplaceDocument(std::move(favorite));
    for (int variant = 0; variant < 3; ++variant) {
        PatternWindow pattern(variant);
        frame.CaptureFullScreen();
        test::PumpMessages(100);
        Document* image = frame.CurrentDocument();
        ASSERT_NE(nullptr, image);
        const test::Pixels pixels = test::ReadBitmap(image->Bitmap());
        ASSERT_EQ(pattern.width, pixels.width) << variant;
        ASSERT_EQ(pattern.height, pixels.height) << variant;
        EXPECT_EQ(0, PatternWindow::WrongPixels(image->Bitmap())) << variant;
        EXPECT_FALSE(image->Favorite()) << variant;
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

TEST(ReplaceDocument, ShowsTheDocumentAndFollowsItsIdentity)
{
    test::TempWorkDir workDir;
    CKVFrameWnd frame;
    ASSERT_NE(nullptr, frame.CreateFrame());
    kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(kit::WindowDC(nullptr).get(), 30, 20));

    std::unique_ptr<Document> opened = Document::CopyOf(bitmap.get());
    opened->SetFavorite(FavoriteId{1} << 40);
    frame.ReplaceDocument(std::move(opened));
    ASSERT_NE(nullptr, frame.CurrentDocument());
    EXPECT_EQ(FavoriteId{1} << 40, frame.CurrentDocument()->Favorite());
    EXPECT_TRUE(frame.CommandState().imageIsFavorite);
    bitmap.reset(); // the caller's bitmap goes; the document's copy stays
    EXPECT_EQ(30, test::ReadBitmap(frame.CurrentDocument()->Bitmap()).width);
    EXPECT_TRUE(frame.ViewerWnd().HasImage());

    // Another favorite's deletion leaves it one; its own makes it one that may be added again.
    frame.FavoriteDeleted(5);
    EXPECT_TRUE(frame.CurrentDocument()->Favorite());
    frame.FavoriteDeleted(FavoriteId{1} << 40);
    EXPECT_FALSE(frame.CurrentDocument()->Favorite());
    EXPECT_FALSE(frame.CommandState().imageIsFavorite);

    // A bitmap that cannot be read still makes a document current, without pixels.
    frame.ReplaceDocument(Document::CopyOf(nullptr));
    ASSERT_NE(nullptr, frame.CurrentDocument());
    EXPECT_FALSE(frame.CurrentDocument()->HasPixels());
    EXPECT_FALSE(frame.CommandState().imageHasPixels);
    frame.DestroyWindow();
}

TEST(ReplaceDocument, AFullScreenCaptureIsAFreshDocumentOfItsOwnPixels)
{
    test::TempWorkDir workDir;
    CKVFrameWnd frame;
    ASSERT_NE(nullptr, frame.CreateFrame());
    std::unique_ptr<Document> opened = Document::CopyOf(kit::UniqueBitmap(::CreateCompatibleBitmap(kit::WindowDC(nullptr).get(), 32, 32)).get());
    opened->SetFavorite(9);
    frame.ReplaceDocument(std::move(opened));

    frame.CaptureFullScreen();
    const Document* captured = frame.CurrentDocument();
    ASSERT_NE(nullptr, captured);
    EXPECT_FALSE(captured->Favorite()) << "a fresh capture is no favorite";
    EXPECT_TRUE(IsDocumentPixels(captured->Bitmap(), SIZE{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}));
    // The next capture of the same size writes into the pixels of the one it replaces.
    const HBITMAP first = captured->Bitmap();
    frame.CaptureFullScreen();
    EXPECT_EQ(first, frame.CurrentDocument()->Bitmap());
    EXPECT_FALSE(frame.CurrentDocument()->Favorite());
    frame.DestroyWindow();
}

} // namespace
