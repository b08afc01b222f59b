/*
 * Checks the main frame's window from the outside: it sends real messages, resizes, maximizes and
 * minimises the frame, and compares the resulting rectangles, states and pixels with fixed
 * numbers. Most tests share a fixture that starts a session and puts the frame at a known place,
 * on which the hard-coded coordinates rest. The icon test reads the executable's resources and
 * needs no frame. The start-up tests create their own session, because what they check happens
 * during the start, or before any message is pumped, and would be over once the fixture had run.
 */
#include "app/FrameGeometry.h"
#include "app/Session.h"
#include "res/resource.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::Same;

// Every test begins with the frame at (100, 80), 800 x 600. Points given in screen coordinates add
// that origin, and the right and bottom edges in the tests are derived from that size.
class FrameWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, session.Start());
        ::SetWindowPos(frame.Handle(), nullptr, 100, 80, 800, 600, SWP_NOZORDER);
        test::PumpMessages(50);
    }
    void TearDown() override
    {
        if (frame.Handle()) frame.DestroyWindow();
        test::PumpMessages();
    }
    // Turns the child's screen rectangle into the frame's client coordinates, mapping its two
    // corners as two points. The frame has no non-client area, so these are also offsets from the
    // window's corner.
    RECT ChildRect(const kit::Window& child) const
    {
        RECT rc = child.WindowRect();
        ::MapWindowPoints(nullptr, frame.Handle(), reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    test::TempWorkDir workDir;
    app::Session session;
    // Must follow the session, which its initialiser calls.
    CKVFrameWnd& frame = session.Frame();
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
    // An exact comparison: CS_DBLCLKS is needed to receive double clicks at all, and no other
    // class style may be set, such as those that repaint the whole window on a resize.
    EXPECT_EQ(static_cast<ULONG_PTR>(CS_DBLCLKS), ::GetClassLongPtrW(frame.Handle(), GCL_STYLE));
}

TEST_F(FrameWindow, AnswersHitTestsInWindowCoordinates)
{
    // Offsets from the window's corner. The sizing border is 4 pixels wide: (4, 3) is still the
    // top edge and (4, 4) already the caption. The corners are not alike: (3, 597) counts as
    // bottom left, while (797, 597) is the right edge and (799, 599) the bottom right.
    const struct {
        int x, y;
        LRESULT expected;
    } cases[] = {
        {4, 4, HTCAPTION}, {4, 3, HTTOP}, {3, 10, HTLEFT}, {797, 597, HTRIGHT}, {3, 597, HTBOTTOMLEFT},
        {799, 599, HTBOTTOMRIGHT}, {400, 597, HTBOTTOM}, {0, 0, HTTOPLEFT}, {799, 0, HTTOPRIGHT},
        {400, 86, HTCLIENT}, // the gap between the tool strip and the viewer
    };
    for (const auto& c : cases) {
        // The message carries screen coordinates: (4, 4) is sent as (104, 84).
        const LPARAM point = MAKELPARAM(100 + c.x, 80 + c.y);
        EXPECT_EQ(c.expected, frame.SendMessage(WM_NCHITTEST, 0, point)) << c.x << "," << c.y;
    }
}

// No messages are pumped after a resize, so the children must be in place when SetWindowPos
// returns. At 800 x 600 the tool strip takes rows 23 to 83, the viewer 90 to 378 and the
// favourites 380 to 596, all from column 4 to 796; the three title buttons, 29 wide each, end at
// 796 as well.
TEST_F(FrameWindow, LaysOutItsChildrenOnEverySize)
{
    const SIZE sizes[] = {{frame::kMinTrackWidth, 480}, {800, 600}, {1234, 777}};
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
    // As wide as the tool strip's buttons need, which is more than 640 pixels.
    EXPECT_EQ(frame::kMinTrackWidth, info.ptMinTrackSize.x);
    // Margins of 10, buttons 49 apart with the last one 48 wide, and a border of 4 on both sides:
    // 49 * (n - 1) + 76. Twelve buttons would need 615 pixels, thirteen need 664.
    EXPECT_EQ(10 + 49 * (static_cast<int>(commands::kToolButtonCount) - 1) + 48 + 10 + 2 * 4, info.ptMinTrackSize.x);
    EXPECT_EQ(480, info.ptMinTrackSize.y);

    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    test::PumpMessages(100);
    const RECT window = frame.WindowRect();
    // Exactly the work area: no borders hang over its edges, and the taskbar stays uncovered.
    EXPECT_TRUE(EqualRect(&window, &work));
    EXPECT_TRUE(frame.IsMaximizedState());
    EXPECT_EQ(1, frame.MaximizeButton().State());

    frame.ShowWindow(SW_RESTORE);
    test::PumpMessages(100);
    EXPECT_FALSE(frame.IsMaximizedState());
    EXPECT_EQ(0, frame.MaximizeButton().State());
}

TEST_F(FrameWindow, ComesBackFromMinimisedAsItWas)
{
    frame.ShowWindow(SW_SHOW);
    test::PumpMessages(50);
    auto layout = [this] {
        return std::vector<RECT>{ChildRect(frame.ToolWnd()), ChildRect(frame.ViewerWnd()),
            ChildRect(frame.FavoriteWnd()), ChildRect(frame.CloseButton())};
    };
    // Both lists come from layout() and so have the same length, which the loop relies on.
    auto same = [](const std::vector<RECT>& a, const std::vector<RECT>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!::EqualRect(&a[i], &b[i])) return false;
        return true;
    };
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // SW_RESTORE takes a minimised window back to what it was before, so in the second round it
    // must end up maximized again. The maximized state and the button have to keep their values
    // while the frame is an icon.
    for (const bool maximized : {false, true}) {
        frame.ShowWindow(maximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
        test::PumpMessages(100);
        const RECT window = frame.WindowRect();
        const std::vector<RECT> before = layout();

        // Minimised, the frame is not laid out for its icon: nothing of it moves or changes state.
        frame.ShowWindow(SW_MINIMIZE);
        test::PumpMessages(100);
        ASSERT_TRUE(::IsIconic(frame.Handle()));
        EXPECT_TRUE(same(before, layout())) << maximized;
        EXPECT_EQ(maximized, frame.IsMaximizedState());
        EXPECT_EQ(maximized ? 1 : 0, frame.MaximizeButton().State());

        frame.ShowWindow(SW_RESTORE);
        test::PumpMessages(100);
        EXPECT_FALSE(::IsIconic(frame.Handle()));
        const RECT back = frame.WindowRect();
        EXPECT_TRUE(Same(window, back)) << maximized;
        if (maximized) {
            EXPECT_TRUE(Same(work, back));
        }
        EXPECT_TRUE(same(before, layout())) << maximized;
        EXPECT_EQ(maximized, frame.IsMaximizedState());
        EXPECT_EQ(maximized ? 1 : 0, frame.MaximizeButton().State());
    }

    // A restored size changed while minimised is laid out when the frame comes back.
    frame.ShowWindow(SW_RESTORE);
    // The loop left the frame maximized; this brings it to its normal size first, so that the
    // restore below uses the normal rectangle.
    test::PumpMessages(100);
    frame.ShowWindow(SW_MINIMIZE);
    test::PumpMessages(100);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    ::GetWindowPlacement(frame.Handle(), &placement);
    // The rectangle is in workspace coordinates, which are shifted against the screen's when a
    // taskbar is at the top or left. That is why only the size is compared below. The show command
    // keeps the frame minimised while its restored size changes.
    placement.rcNormalPosition = RECT{50, 40, 50 + 900, 40 + 700};
    placement.showCmd = SW_SHOWMINIMIZED;
    ::SetWindowPlacement(frame.Handle(), &placement);
    frame.ShowWindow(SW_RESTORE);
    test::PumpMessages(100);
    const RECT moved = frame.WindowRect();
    ASSERT_EQ(900, moved.right - moved.left);
    ASSERT_EQ(700, moved.bottom - moved.top);
    EXPECT_TRUE(Same(RECT{4, 90, 900 - 4, 700 - 222}, ChildRect(frame.ViewerWnd())));
    EXPECT_TRUE(Same(RECT{4, 700 - 220, 900 - 4, 700 - 4}, ChildRect(frame.FavoriteWnd())));
    EXPECT_FALSE(frame.IsMaximizedState());
}

TEST_F(FrameWindow, DoubleClicksOnTheTitleBandToggleMaximize)
{
    // The band's own client pixels (the column right of the close button) and the caption zone, which
    // the system's default handling toggles.
    const struct {
        // The first point is in client coordinates: the close button ends at 796, which leaves
        // columns 796 to 799 to the band. The second is in screen coordinates, and there HTCAPTION
        // is what makes the default handling toggle the window.
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    } toggles[] = {
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(796, 10)},
        {WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(100 + 300, 80 + 12)},
    };
    for (const auto& t : toggles) {
        frame.SendMessage(t.msg, t.wp, t.lp);
        test::PumpMessages(100);
        EXPECT_TRUE(frame.IsMaximizedState()) << t.msg;
        frame.SendMessage(t.msg, t.wp, t.lp);
        test::PumpMessages(100);
        EXPECT_FALSE(frame.IsMaximizedState()) << t.msg;
    }
    // The band ends at row 23, so a double click at row 30 must change nothing.
    frame.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(400, 30)); // below the band
    test::PumpMessages(100);
    EXPECT_FALSE(frame.IsMaximizedState());
}

TEST_F(FrameWindow, PaintsTheTitleBandAndOutline)
{
    frame.ShowWindow(SW_SHOW);
    ::RedrawWindow(frame.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::PumpMessages(100);
    // The temporary DC lives until the end of the full expression, so it is still valid while its
    // pixels are read.
    const test::Pixels band = test::ReadDC(kit::WindowDC(frame.Handle(), true).get(), RECT{0, 0, 800, 23});
    // Column 300 lies right of the title's rectangle, which ends at 182, and left of the buttons,
    // which begin at 709.
    EXPECT_EQ(test::Rgb(245, 245, 245), band.At(300, 10)); // band background
    EXPECT_EQ(test::Rgb(155, 159, 185), band.At(300, 0));  // outline
    // The title text stands somewhere in its rectangle.
    bool text = false;
    for (int x = 32; x < 182 && !text; ++x)
        for (int y = 4; y < 20 && !text; ++y) text = band.At(x, y) != test::Rgb(245, 245, 245);
    EXPECT_TRUE(text);
}

// The size of the icon's bitmap, or 0 x 0 if the icon cannot be read, which then fails the
// caller's comparison.
SIZE IconSize(HICON icon)
{
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return SIZE{};
    const kit::UniqueBitmap colour(info.hbmColor), mask(info.hbmMask); // the icon's copies, ours
    BITMAP bm{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

TEST_F(FrameWindow, HandsTheSystemTheApplicationIconInItsSizes)
{
    const struct {
        WPARAM kind;
        int width, height; // system metrics
    } cases[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
    for (const auto& c : cases) {
        // The handle stays the window's, so it is not destroyed here, unlike the icons loaded in
        // the next test.
        HICON icon = reinterpret_cast<HICON>(::SendMessageW(frame.Handle(), WM_GETICON, c.kind, 0));
        ASSERT_NE(nullptr, icon) << c.kind;
        const SIZE size = IconSize(icon);
        EXPECT_EQ(::GetSystemMetrics(c.width), size.cx) << c.kind;
        EXPECT_EQ(::GetSystemMetrics(c.height), size.cy) << c.kind;
    }
}

// Hands the first group's identifier back through param. A group named by a string is reported as
// null, since its name is valid only during the callback; the caller's assertion then fails.
BOOL CALLBACK KeepFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    *reinterpret_cast<LPCWSTR*>(param) = IS_INTRESOURCE(name) ? name : nullptr;
    return FALSE; // the first group is the one Explorer, the taskbar and Alt+Tab take
}

TEST(ApplicationIcon, IsTheExecutablesFirstIconGroupInEverySizeWindowsAsksFor)
{
    HMODULE module = ::GetModuleHandleW(nullptr);
    LPCWSTR first = nullptr;
    ::EnumResourceNamesW(module, RT_GROUP_ICON, &KeepFirstName, reinterpret_cast<LONG_PTR>(&first));
    ASSERT_EQ(MAKEINTRESOURCEW(IDI_KESTRAVA), first);

    // The group directory: three words, then 14 bytes per image, its width first (0 for 256).
    HRSRC found = ::FindResourceW(module, first, RT_GROUP_ICON);
    ASSERT_NE(nullptr, found);
    const auto* group = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    ASSERT_NE(nullptr, group);
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    std::vector<int> sizes;
    // The entries start at byte 6, so the third image's width is at 6 + 14 * 2 = 34.
    for (WORD i = 0; i < count; ++i) sizes.push_back(group[6 + 14 * i] == 0 ? 256 : group[6 + 14 * i]);
    // The order counts as well, because whole vectors are compared.
    const std::vector<int> expected{16, 20, 24, 32, 40, 48, 64, 256};
    EXPECT_EQ(expected, sizes);

    for (int size : expected) { // each one loads as itself, the 256 stored as PNG included
        // Loaded without LR_SHARED, so each icon is the test's own to destroy.
        HICON icon = static_cast<HICON>(::LoadImageW(module, first, IMAGE_ICON, size, size, 0));
        ASSERT_NE(nullptr, icon) << size;
        const SIZE loaded = IconSize(icon);
        EXPECT_EQ(size, loaded.cx);
        EXPECT_EQ(size, loaded.cy);
        ::DestroyIcon(icon);
    }
}

} // namespace

// A top-level window of another program's kind, far from where the frame opens, that counts the
// erasing and painting it is asked for.
class Witness {
public:
    // The window's own first painting is brought to an end before the counters are cleared: it is
    // updated, its messages are pumped and what is left is validated. Whatever is counted from
    // then on was caused by someone else.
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

    // Static because the window procedure has no object to count in; the constructor resets both.
    static inline int erased = 0;
    static inline int painted = 0;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_ERASEBKGND) ++erased;
        if (msg == WM_PAINT) ++painted;
        // WM_PAINT must reach the default procedure, which validates the window; otherwise the
        // message would come again and again.
        return ::DefWindowProcW(window, msg, wp, lp);
    }
    HWND hwnd = nullptr;
};

TEST(FrameStartUp, InvalidatesNoWindowButItsOwn)
{
    test::TempWorkDir workDir;
    Witness witness;
    app::Session session;
    CKVFrameWnd& frame = session.Frame();
    ASSERT_NE(nullptr, session.Start());
    // Asked before any messages are pumped: pumping would let the witness paint and so clear the
    // region that shows it was invalidated.
    EXPECT_FALSE(witness.HasUpdateRegion());
    frame.ShowWindow(SW_SHOW);
    test::PumpMessages(200);
    EXPECT_EQ(0, Witness::erased);
    EXPECT_EQ(0, Witness::painted);
    frame.DestroyWindow();
    test::PumpMessages();
}

// The frame's region is its whole window from the moment it is first on the screen, and follows it.
TEST(FrameStartUp, HasTheRegionOfItsWholeWindowFromTheStart)
{
    test::TempWorkDir workDir;
    app::Session session;
    CKVFrameWnd& frame = session.Frame();
    ASSERT_NE(nullptr, session.Start());
    // A window region is measured from the window's own corner, so after the resize the box must
    // be {0, 0, 700, 500} wherever the frame stands. SIMPLEREGION means one plain rectangle; a
    // window without a region gives ERROR instead.
    const auto expectWholeWindow = [&frame](const char* when) {
        RECT box{};
        EXPECT_EQ(SIMPLEREGION, ::GetWindowRgnBox(frame.Handle(), &box)) << when;
        const RECT window = frame.WindowRect();
        const RECT whole{0, 0, window.right - window.left, window.bottom - window.top};
        EXPECT_TRUE(::EqualRect(&box, &whole)) << when;
    };
    // Nothing has been pumped yet, so the region must have been set within Start() itself.
    expectWholeWindow("created");
    test::PumpMessages(50);
    expectWholeWindow("shown");
    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    expectWholeWindow("resized");
    frame.DestroyWindow();
    test::PumpMessages();
}
