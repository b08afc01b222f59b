#include "app/KVFrameWnd.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class FrameWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, frame.CreateFrame());
        ::SetWindowPos(frame.Handle(), nullptr, 100, 80, 800, 600, SWP_NOZORDER);
        test::PumpMessages(50);
    }
    void TearDown() override
    {
        if (frame.Handle()) frame.DestroyWindow();
        test::PumpMessages();
    }
    RECT ChildRect(const kit::Window& child) const
    {
        RECT rc = child.WindowRect();
        ::MapWindowPoints(nullptr, frame.Handle(), reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    static bool Same(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

    test::TempWorkDir workDir;
    CKVFrameWnd frame;
};

TEST_F(FrameWindow, IsBorderlessWithTheTitleAndClass)
{
    RECT client = frame.ClientRect();
    RECT window = frame.WindowRect();
    EXPECT_EQ(window.right - window.left, client.right);
    EXPECT_EQ(window.bottom - window.top, client.bottom);
    // Borderless by its empty non-client area, not by dropping the caption style: without it Wine
    // takes the maximized frame for a full-screen window.
    EXPECT_EQ(static_cast<DWORD>(WS_CAPTION), frame.Style() & WS_CAPTION);
    wchar_t text[64] = L"";
    ::GetWindowTextW(frame.Handle(), text, 64);
    EXPECT_STREQ(L"Kestrava", text);
    wchar_t name[64] = L"";
    ::GetClassNameW(frame.Handle(), name, 64);
    EXPECT_STREQ(L"CKVFrameWnd", name);
    EXPECT_EQ(static_cast<ULONG_PTR>(CS_DBLCLKS), ::GetClassLongPtrW(frame.Handle(), GCL_STYLE));
}

TEST_F(FrameWindow, AnswersHitTestsInWindowCoordinates)
{
    const struct {
        int x, y;
        LRESULT expected;
    } cases[] = {
        {4, 4, HTCAPTION}, {4, 3, HTTOP}, {3, 10, HTLEFT}, {797, 597, HTRIGHT}, {3, 597, HTBOTTOMLEFT},
        {799, 599, HTBOTTOMRIGHT}, {400, 597, HTBOTTOM}, {0, 0, HTTOPLEFT}, {799, 0, HTTOPRIGHT},
        {400, 86, HTCLIENT}, // the gap between the tool strip and the viewer
    };
    for (const auto& c : cases) {
        const LPARAM point = MAKELPARAM(100 + c.x, 80 + c.y);
        EXPECT_EQ(c.expected, frame.SendMessage(WM_NCHITTEST, 0, point)) << c.x << "," << c.y;
    }
}

TEST_F(FrameWindow, LaysOutItsChildrenOnEverySize)
{
    const SIZE sizes[] = {{640, 480}, {800, 600}, {1234, 777}};
    for (const SIZE& size : sizes) {
        ::SetWindowPos(frame.Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        const int w = size.cx, h = size.cy;
        EXPECT_TRUE(Same(RECT{4, 23, w - 4, 83}, ChildRect(frame.ToolWnd()))) << w << "x" << h;
        EXPECT_TRUE(Same(RECT{4, 90, w - 4, h - 222}, ChildRect(frame.ViewerWnd()))) << w << "x" << h;
        EXPECT_TRUE(Same(RECT{4, h - 220, w - 4, h - 4}, ChildRect(frame.FavoriteWnd()))) << w << "x" << h;
        EXPECT_TRUE(Same(RECT{w - 91, 1, w - 62, 23}, ChildRect(frame.MinimizeButton())));
        EXPECT_TRUE(Same(RECT{w - 62, 1, w - 33, 23}, ChildRect(frame.MaximizeButton())));
        EXPECT_TRUE(Same(RECT{w - 33, 1, w - 4, 23}, ChildRect(frame.CloseButton())));
        EXPECT_EQ(0, frame.MaximizeButton().State());
    }
}

TEST_F(FrameWindow, LimitsTheSizeAndMaximizesToTheWorkArea)
{
    MINMAXINFO info{};
    frame.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(640, info.ptMinTrackSize.x);
    EXPECT_EQ(480, info.ptMinTrackSize.y);

    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    test::PumpMessages(100);
    const RECT window = frame.WindowRect();
    EXPECT_TRUE(EqualRect(&window, &work));
    EXPECT_TRUE(frame.IsMaximizedState());
    EXPECT_EQ(1, frame.MaximizeButton().State());

    frame.ShowWindow(SW_RESTORE);
    test::PumpMessages(100);
    EXPECT_FALSE(frame.IsMaximizedState());
    EXPECT_EQ(0, frame.MaximizeButton().State());
}

TEST_F(FrameWindow, PaintsTheTitleBandAndOutline)
{
    frame.ShowWindow(SW_SHOW);
    ::RedrawWindow(frame.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::PumpMessages(100);
    HDC dc = ::GetWindowDC(frame.Handle());
    const test::Pixels band = test::ReadDC(dc, RECT{0, 0, 800, 23});
    ::ReleaseDC(frame.Handle(), dc);
    EXPECT_EQ(test::Rgb(245, 245, 245), band.At(300, 10)); // band background
    EXPECT_EQ(test::Rgb(155, 159, 185), band.At(300, 0));  // outline
    // The title text stands somewhere in its rectangle.
    bool text = false;
    for (int x = 32; x < 182 && !text; ++x)
        for (int y = 4; y < 20 && !text; ++y) text = band.At(x, y) != test::Rgb(245, 245, 245);
    EXPECT_TRUE(text);
}

} // namespace

// A top-level window of another program's kind, far from where the frame opens, that counts the
// erasing and painting it is asked for.
class Witness {
public:
    Witness()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KestravaTestWitness";
        ::RegisterClassW(&wc);
        const int right = ::GetSystemMetrics(SM_CXSCREEN), bottom = ::GetSystemMetrics(SM_CYSCREEN);
        hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE,
            right - 40, bottom - 40, 40, 40, nullptr, nullptr, wc.hInstance, nullptr);
        ::UpdateWindow(hwnd);
        test::PumpMessages(100);
        ::ValidateRect(hwnd, nullptr);
        erased = painted = 0;
    }
    ~Witness() { ::DestroyWindow(hwnd); }

    bool HasUpdateRegion() const { return ::GetUpdateRect(hwnd, nullptr, FALSE) != FALSE; }

    static inline int erased = 0;
    static inline int painted = 0;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_ERASEBKGND) ++erased;
        if (msg == WM_PAINT) ++painted;
        return ::DefWindowProcW(window, msg, wp, lp);
    }
    HWND hwnd = nullptr;
};

TEST(FrameStartUp, InvalidatesNoWindowButItsOwn)
{
    test::TempWorkDir workDir;
    Witness witness;
    CKVFrameWnd frame;
    ASSERT_NE(nullptr, frame.CreateFrame());
    EXPECT_FALSE(witness.HasUpdateRegion());
    frame.ShowWindow(SW_SHOW);
    test::PumpMessages(200);
    EXPECT_EQ(0, Witness::erased);
    EXPECT_EQ(0, Witness::painted);
    frame.DestroyWindow();
    test::PumpMessages();
}
