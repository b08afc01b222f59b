/*
 * Clicks and hovers the caption buttons of a shown frame, then checks their pictures, their tips
 * and what became of the frame. The later tests put single buttons on a bare popup parent instead,
 * which swallows and counts system commands, so a click can be checked without a frame that reacts
 * to it. A click or cursor move takes effect through window messages, so the tests pump messages
 * between an action and its check. The cursor belongs to the whole desktop: the frame tests that
 * look at pictures park it at (5, 5) first, to start without a hover.
 */
#include "controls/CaptionButtons.h"
#include "res/resource.h"
#include "tests/app/ShownFrame.h"

namespace {

// The tip as the tooltip control holds it, once the pointer has passed over the button (the tooltip
// is made then).
std::wstring TipText(const kit::PictureButton& button, HWND window)
{
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    ::SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    // A tool is found by the pair of hwnd and uId. Both are the button's own window here, so this
    // reads the button's tool and not one the parent has. The V2 size leaves out the last field,
    // which older common controls do not accept.
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = window;
    info.uId = reinterpret_cast<UINT_PTR>(window);
    // Starts empty, so a tool the tooltip does not know gives an empty text and a failed
    // comparison. The 80 sent with the message is this array's length in characters.
    wchar_t text[80] = L"";
    info.lpszText = text;
    ::SendMessageW(button.ToolTip(), TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
    return text;
}

using CaptionButtons = test::ShownFrame;

TEST_F(CaptionButtons, ShowTheirPicturesAndTips)
{
    ::SetCursorPos(5, 5);
    test::PumpMessages(100);
    EXPECT_EQ(0, test::WaitForPicture(frame.MinimizeButton().Handle(), IDB_MINIMIZE_NORMAL));
    EXPECT_EQ(0, test::WaitForPicture(frame.MaximizeButton().Handle(), IDB_MAXIMIZE_NORMAL));
    EXPECT_EQ(0, test::WaitForPicture(frame.CloseButton().Handle(), IDB_CLOSE_NORMAL));
    EXPECT_EQ(L"Minimize", TipText(frame.MinimizeButton(), frame.MinimizeButton().Handle()));
    EXPECT_EQ(L"Maximize", TipText(frame.MaximizeButton(), frame.MaximizeButton().Handle()));
    EXPECT_EQ(L"Close", TipText(frame.CloseButton(), frame.CloseButton().Handle()));

    // The hover is made with the real cursor, in screen coordinates, unlike the messages TipText
    // sends. Moving back to (5, 5) checks the way out of it too.
    const POINT centre = CentreOf(frame.CloseButton());
    ::SetCursorPos(centre.x, centre.y);
    EXPECT_EQ(0, test::WaitForPicture(frame.CloseButton().Handle(), IDB_CLOSE_HOVER, 10));
    ::SetCursorPos(5, 5);
    EXPECT_EQ(0, test::WaitForPicture(frame.CloseButton().Handle(), IDB_CLOSE_NORMAL));
}

TEST_F(CaptionButtons, MaximizeAndRestoreSwitchPicturesAndTip)
{
    ::SetCursorPos(5, 5);
    frame.MaximizeButton().SendMessage(BM_CLICK);
    test::PumpMessages(300);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const RECT window = frame.WindowRect();
    // A maximized window with a sizing border normally reaches past the work area by that border,
    // so exact equality is the point here. The work area asked for is the primary monitor's, so
    // the frame has to be there.
    EXPECT_TRUE(::EqualRect(&window, &work));
    // State 1 goes with a maximized frame and 0 with a restored one; tip and picture have to
    // follow it both ways.
    EXPECT_EQ(1, frame.MaximizeButton().State());
    EXPECT_EQ(L"Restore down", TipText(frame.MaximizeButton(), frame.MaximizeButton().Handle()));
    EXPECT_EQ(0, test::WaitForPicture(frame.MaximizeButton().Handle(), IDB_RESTORE_NORMAL));

    frame.MaximizeButton().SendMessage(BM_CLICK);
    test::PumpMessages(300);
    EXPECT_FALSE(::IsZoomed(frame.Handle()));
    EXPECT_EQ(0, frame.MaximizeButton().State());
    EXPECT_EQ(L"Maximize", TipText(frame.MaximizeButton(), frame.MaximizeButton().Handle()));
    EXPECT_EQ(0, test::WaitForPicture(frame.MaximizeButton().Handle(), IDB_MAXIMIZE_NORMAL));
}

TEST_F(CaptionButtons, MinimizeAndClose)
{
    frame.MinimizeButton().SendMessage(BM_CLICK);
    test::PumpMessages(300);
    EXPECT_TRUE(::IsIconic(frame.Handle()));
    frame.ShowWindow(SW_RESTORE);
    test::PumpMessages(200);

    // Taken before the click, because the handle must still be known once the window is gone.
    HWND window = frame.Handle();
    frame.CloseButton().SendMessage(BM_CLICK);
    test::PumpMessages(300);
    EXPECT_FALSE(::IsWindow(window));
}

// A parent that reflects its children's notifications and counts the system commands it gets.
class ReflectingParent : public kit::WindowImpl<ReflectingParent> {
public:
    KIT_WINDOW_CLASS(KvTestReflectingParent)
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        // Handled here and not passed on, so the popup is never really maximized and the count is
        // the only effect.
        if (msg == WM_SYSCOMMAND) {
            ++sysCommands;
            result = 0;
            return true;
        }
        // A button control reports its click to its parent, so the button class can act on it only
        // if the parent sends it back.
        return kit::ReflectNotifications(msg, wp, lp, result);
    }
    int sysCommands = 0;
};

TEST(MaximizeWindowButton, DoesNothingBeforeItsFirstState)
{
    ReflectingParent parent;
    ASSERT_NE(nullptr, parent.Create(nullptr, RECT{0, 0, 200, 100}, L"", WS_POPUP));
    CMaximizeWindowButton button;
    ASSERT_NE(nullptr, button.Create(parent.Handle(), RECT{0, 0, 29, 22}));
    EXPECT_EQ(-1, button.State());
    EXPECT_TRUE(button.ToolTipText().empty());
    button.SendMessage(BM_CLICK);
    // Gives a posted command time to arrive; without it a count of 0 could just mean too early.
    test::PumpMessages(50);
    EXPECT_EQ(0, parent.sysCommands);

    button.SetMaximizedState(0);
    button.SendMessage(BM_CLICK);
    test::PumpMessages(50);
    EXPECT_EQ(1, parent.sysCommands);
    // Other values are kept but change neither pictures nor tip.
    button.SetMaximizedState(7);
    EXPECT_EQ(L"Maximize", button.ToolTipText());
    EXPECT_EQ(0, button.Images().normal);
    // The tip is still the one from state 0, but with 7 kept as the state the click sends nothing:
    // the count stays at 1.
    button.SendMessage(BM_CLICK);
    test::PumpMessages(50);
    EXPECT_EQ(1, parent.sysCommands);
    parent.DestroyWindow();
}

} // namespace

namespace {

int ToolTipWindows()
{
    int count = 0;
    // The window found last is the start of the next search, so the loop walks the top-level
    // tooltips until none is left. Those of other threads and programs are skipped.
    for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr));) {
        if (::GetWindowThreadProcessId(w, nullptr) == ::GetCurrentThreadId()) ++count;
    }
    return count;
}

} // namespace

TEST(PictureButton, ButtonsOfOneParentShareOneTooltipThatGoesWithTheLastOfThem)
{
    // Other tooltips of this thread may exist already, so only the difference counts.
    const int before = ToolTipWindows();
    ReflectingParent parent;
    ASSERT_NE(nullptr, parent.Create(nullptr, RECT{0, 0, 200, 100}, L"", WS_POPUP));
    {
        CMinimizeWindowButton first;
        CCloseWindowButton second;
        ASSERT_NE(nullptr, first.Create(parent.Handle(), RECT{0, 0, 29, 22}));
        ASSERT_NE(nullptr, second.Create(parent.Handle(), RECT{30, 0, 59, 22}));
        EXPECT_EQ(nullptr, first.ToolTip()) << "no tooltip before the pointer comes";
        EXPECT_EQ(before, ToolTipWindows());
        EXPECT_EQ(L"Minimize", TipText(first, first.Handle()));
        EXPECT_EQ(L"Close", TipText(second, second.Handle()));
        // Two null handles would also be equal, so this has to hold before the next check means
        // anything.
        ASSERT_NE(nullptr, first.ToolTip());
        EXPECT_EQ(first.ToolTip(), second.ToolTip());
        EXPECT_EQ(before + 1, ToolTipWindows());
        HWND tip = second.ToolTip();
        first.DestroyWindow();
        EXPECT_TRUE(::IsWindow(tip)) << "the other button still uses it";
        // Its two tools: its own, and the parent's over it that speaks for it while it is disabled.
        EXPECT_EQ(2, ::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
        EXPECT_EQ(L"Close", TipText(second, second.Handle()));
        second.DestroyWindow();
        EXPECT_FALSE(::IsWindow(tip));
    }
    EXPECT_EQ(before, ToolTipWindows());
    // A button made later gets a tooltip of its own again.
    CCloseWindowButton later;
    ASSERT_NE(nullptr, later.Create(parent.Handle(), RECT{0, 0, 29, 22}));
    EXPECT_EQ(L"Close", TipText(later, later.Handle()));
    EXPECT_TRUE(::IsWindow(later.ToolTip()));
    // This time the parent goes first and takes the button's window with it; the tooltip must go
    // too, although the button object still lives.
    parent.DestroyWindow();
    EXPECT_EQ(before, ToolTipWindows());
}
