// The countdown before a delayed capture, as a real window: where it stands, that it never takes the
// keyboard from the window that has it, that it holds Escape only while it runs, and that it is off the
// screen before it reports the end.
#include "capture/CountdownWnd.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A plain window of this thread that has the keyboard, as the user's program would.
class ActiveWindow {
public:
    ActiveWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KvCountdownTestActive";
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        ::RegisterClassW(&wc);
        hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"Active", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
            nullptr, nullptr, wc.hInstance, nullptr);
        ::SetForegroundWindow(hwnd);
        ::SetActiveWindow(hwnd);
        test::PumpMessages(200);
    }
    ~ActiveWindow() { ::DestroyWindow(hwnd); }
    HWND hwnd = nullptr;
};

RECT WorkArea()
{
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

bool EscapeFree()
{
    // Another registration of Escape fails while the countdown holds it.
    const bool free = ::RegisterHotKey(nullptr, 0x7A11, 0, VK_ESCAPE) != FALSE;
    if (free) ::UnregisterHotKey(nullptr, 0x7A11);
    return free;
}

TEST(Countdown, StandsInTheWorkAreasCornerAtEveryScale)
{
    const RECT work{0, 0, 1920, 1040};
    const struct {
        UINT dpi;
        RECT expected;
    } cases[] = {
        {96, {1920 - 16 - 112, 1040 - 16 - 64, 1920 - 16, 1040 - 16}},
        {192, {1920 - 32 - 224, 1040 - 32 - 128, 1920 - 32, 1040 - 32}},
    };
    for (const auto& c : cases) {
        const RECT placed = CCountdownWnd::PlaceIn(work, c.dpi);
        EXPECT_TRUE(::EqualRect(&c.expected, &placed)) << c.dpi;
    }
    const RECT second = CCountdownWnd::PlaceIn(RECT{1920, 0, 3200, 1024}, 96);
    EXPECT_EQ(3200 - 16, second.right);
}

TEST(Countdown, ShowsWithoutTakingTheKeyboardAndHoldsEscapeOnlyWhileItRuns)
{
    ActiveWindow active;
    int cancelled = 0, finished = 0;
    CCountdownWnd countdown(CountdownEvents{[&] { ++finished; }, [&] { ++cancelled; }});
    ASSERT_TRUE(EscapeFree());
    countdown.Start(5, WorkArea(), 96);
    test::PumpMessages(100);
    ASSERT_NE(nullptr, countdown.Handle());
    EXPECT_TRUE((::IsWindowVisible(countdown.Handle()) != FALSE));
    const LONG exStyle = ::GetWindowLongW(countdown.Handle(), GWL_EXSTYLE);
    EXPECT_EQ(WS_EX_NOACTIVATE | WS_EX_TOPMOST, exStyle & (WS_EX_NOACTIVATE | WS_EX_TOPMOST));
    EXPECT_EQ(active.hwnd, ::GetForegroundWindow());
    EXPECT_EQ(active.hwnd, ::GetActiveWindow());
    // A click on it leaves the keyboard where it is.
    EXPECT_EQ(MA_NOACTIVATE, ::SendMessageW(countdown.Handle(), WM_MOUSEACTIVATE,
                                 reinterpret_cast<WPARAM>(countdown.Handle()), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
    EXPECT_TRUE(countdown.HoldsEscape());
    EXPECT_FALSE(EscapeFree());
    EXPECT_EQ(5, countdown.SecondsLeft());

    // Escape, as the system delivers the hotkey: cancelled, hidden, Escape free again, no capture.
    ::SendMessageW(countdown.Handle(), WM_HOTKEY, CCountdownWnd::kEscapeHotkeyId, MAKELPARAM(0, VK_ESCAPE));
    EXPECT_EQ(1, cancelled);
    EXPECT_EQ(0, finished);
    EXPECT_FALSE(countdown.Running());
    EXPECT_FALSE((::IsWindowVisible(countdown.Handle()) != FALSE));
    EXPECT_TRUE(EscapeFree());
    // Another Escape after the end is nobody's business.
    ::SendMessageW(countdown.Handle(), WM_HOTKEY, CCountdownWnd::kEscapeHotkeyId, MAKELPARAM(0, VK_ESCAPE));
    EXPECT_EQ(1, cancelled);
}

TEST(Countdown, IsOffTheScreenBeforeItReportsTheEnd)
{
    ActiveWindow active;
    CCountdownWnd* self = nullptr;
    bool visibleAtEnd = true, escapeHeldAtEnd = true;
    int finished = 0;
    test::Pixels atEnd;
    RECT placed{};
    CCountdownWnd countdown(CountdownEvents{[&] {
                                                ++finished;
                                                visibleAtEnd = ::IsWindowVisible(self->Handle()) != FALSE;
                                                escapeHeldAtEnd = !EscapeFree();
                                                HDC screen = ::GetDC(nullptr);
                                                atEnd = test::ReadDC(screen, placed);
                                                ::ReleaseDC(nullptr, screen);
                                            },
        [] {}});
    self = &countdown;
    countdown.Start(1, WorkArea(), 96);
    placed = CCountdownWnd::PlaceIn(WorkArea(), 96);
    test::PumpMessages(100);
    HDC screen = ::GetDC(nullptr);
    const test::Pixels shown = test::ReadDC(screen, placed);
    ::ReleaseDC(nullptr, screen);
    for (int i = 0; i < 40 && finished == 0; ++i) test::PumpMessages(50);
    ASSERT_EQ(1, finished);
    EXPECT_FALSE(visibleAtEnd);
    EXPECT_FALSE(escapeHeldAtEnd);
    // Hardly a pixel of its picture is left where it stood.
    ASSERT_EQ(shown.data.size(), atEnd.data.size());
    size_t same = 0;
    for (size_t i = 0; i < shown.data.size(); ++i) same += shown.data[i] == atEnd.data[i];
    EXPECT_LE(same * 8, shown.data.size());
    EXPECT_EQ(active.hwnd, ::GetForegroundWindow());
}

} // namespace
