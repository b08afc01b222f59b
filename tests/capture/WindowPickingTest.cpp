#include "capture/WindowPicking.h"

#include <gtest/gtest.h>

#include <map>

namespace {

WindowList MakeList(std::initializer_list<RECT> rects)
{
    WindowList list;
    ULONG_PTR id = 1;
    for (const RECT& rc : rects) list.push_back(std::make_unique<WindowItem>(WindowItem{reinterpret_cast<HWND>(id++), rc}));
    return list;
}

TEST(WindowPicking, FindItemAtTakesTheFirstMatchInListOrder)
{
    // As collected: a button inside a panel inside a dialog, a sibling under the panel, the dialog, then a
    // window lower in the Z order that the dialog partly covers.
    const WindowList list = MakeList({
        {120, 120, 180, 140}, // 1 button
        {100, 100, 300, 200}, // 2 panel
        {150, 150, 350, 260}, // 3 sibling below the panel
        {50, 50, 400, 300},   // 4 dialog
        {0, 0, 800, 600},     // 5 window below
    });
    const struct {
        POINT p;
        ULONG_PTR expected; // 0: none
    } cases[] = {
        {{130, 130}, 1}, {{120, 120}, 1}, {{180, 130}, 2},  // right edge is outside
        {{160, 160}, 2},                                    // overlap: the higher sibling
        {{320, 250}, 3}, {{60, 60}, 4}, {{399, 299}, 4}, {{400, 299}, 5}, {{10, 10}, 5},
        {{800, 10}, 0}, {{-1, 5}, 0},
    };
    for (const auto& c : cases) {
        const WindowItem* item = FindItemAt(list, c.p);
        EXPECT_EQ(c.expected, item ? reinterpret_cast<ULONG_PTR>(item->window) : 0) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(nullptr, FindItemAt(WindowList{}, POINT{1, 1}));
}

HWND Make(HWND parent, const wchar_t* text, int x, int y, int w, int h, DWORD extraStyle = WS_VISIBLE)
{
    return ::CreateWindowExW(0, L"STATIC", text, (parent ? WS_CHILD : WS_POPUP) | extraStyle, x, y, w, h, parent, nullptr,
        ::GetModuleHandleW(nullptr), nullptr);
}

TEST(WindowPicking, VisitsDescendantsFirstInZOrderAndLeavesOutWhatCannotBeSeen)
{
    HWND top = Make(nullptr, L"top", 200, 150, 400, 300);
    HWND first = Make(top, L"first", 10, 10, 200, 100);   // created first: top of the Z order
    HWND inner = Make(first, L"inner", 5, 5, 50, 20);
    HWND second = Make(top, L"second", 10, 150, 200, 100);
    HWND hidden = Make(top, L"hidden", 250, 10, 100, 100, 0);
    HWND underHidden = Make(hidden, L"under hidden", 0, 0, 50, 50);
    HWND empty = Make(top, L"empty", 250, 200, 0, 30);
    HWND excluded = Make(top, L"excluded", 250, 250, 30, 30);
    (void)underHidden;
    (void)empty;

    WindowList list;
    VisitWindow(list, top, excluded);
    std::vector<HWND> order;
    for (const auto& item : list) order.push_back(item->window);
    EXPECT_EQ((std::vector<HWND>{inner, first, second, top}), order);

    RECT rc{};
    ::GetWindowRect(inner, &rc);
    EXPECT_TRUE(::EqualRect(&rc, &list[0]->rectangle));
    EXPECT_EQ(215, rc.left); // screen coordinates
    // A borderless window has no invisible borders: the system's compositor, or its absence under Wine,
    // leaves its window rectangle.
    ::GetWindowRect(top, &rc);
    EXPECT_TRUE(::EqualRect(&rc, &list.back()->rectangle));
    ::DestroyWindow(top);
}

// What the stand-in compositor answers, and whom it was asked about.
std::map<HWND, CompositorAnswer> g_answers;
std::vector<HWND> g_asked;

CompositorAnswer StandInCompositor(HWND window)
{
    g_asked.push_back(window);
    const auto found = g_answers.find(window);
    return found == g_answers.end() ? CompositorAnswer{} : found->second;
}

TEST(WindowPicking, TopLevelWindowsAreListedWithTheBoundsTheCompositorShows)
{
    // Two overlapping top-level windows, each with a control; `above` is higher in the Z order.
    HWND below = Make(nullptr, L"below", 100, 100, 400, 300);
    HWND belowControl = Make(below, L"below control", 10, 10, 100, 50);
    HWND above = Make(nullptr, L"above", 300, 200, 300, 250);
    HWND aboveControl = Make(above, L"above control", 20, 20, 80, 40);
    enum Pick { kNothing, kBelow, kBelowControl, kAbove, kAboveControl };
    const HWND windows[] = {nullptr, below, belowControl, above, aboveControl};

    CompositorAnswer bordersLeftOut; // Windows 10 and 11: resize borders left, right and bottom
    bordersLeftOut.hasBounds = true;
    bordersLeftOut.visibleBounds = RECT{307, 200, 593, 443};
    CompositorAnswer cloaked;
    cloaked.cloaked = true;
    cloaked.hasBounds = true;
    cloaked.visibleBounds = RECT{300, 200, 600, 450};
    CompositorAnswer asked; // a control's bounds, if the picking wrongly asked about one
    asked.hasBounds = true;
    asked.visibleBounds = RECT{0, 0, 1, 1};

    const struct {
        const char* name;
        CompositorAnswer aboveAnswer;
        std::vector<Pick> order;
        RECT aboveRect; // as listed
        std::vector<std::pair<POINT, Pick>> probes;
    } cases[] = {
        {"no answer: the window rectangle", CompositorAnswer{}, {kAboveControl, kAbove, kBelowControl, kBelow},
            {300, 200, 600, 450}, {{{302, 300}, kAbove}, {{305, 445}, kAbove}, {{330, 230}, kAboveControl}}},
        {"bounds inside the rectangle", bordersLeftOut, {kAboveControl, kAbove, kBelowControl, kBelow},
            {307, 200, 593, 443},
            {{{302, 300}, kBelow}, {{307, 300}, kAbove}, {{592, 300}, kAbove}, {{595, 300}, kNothing},
                {{400, 445}, kNothing}, {{330, 230}, kAboveControl}, {{150, 120}, kBelowControl}}},
        {"cloaked above visible", cloaked, {kBelowControl, kBelow}, {},
            {{{400, 300}, kBelow}, {{330, 230}, kBelow}, {{550, 420}, kNothing}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_answers = {{above, c.aboveAnswer}, {aboveControl, asked}, {belowControl, asked}};
        g_asked.clear();
        WindowList list;
        VisitWindow(list, above, nullptr, &StandInCompositor); // in the Z order, as EnumWindows gives them
        VisitWindow(list, below, nullptr, &StandInCompositor);

        EXPECT_EQ((std::vector<HWND>{above, below}), g_asked);
        std::vector<HWND> order;
        for (const auto& item : list) order.push_back(item->window);
        std::vector<HWND> expectedOrder;
        for (Pick pick : c.order) expectedOrder.push_back(windows[pick]);
        EXPECT_EQ(expectedOrder, order);
        for (const auto& item : list) {
            RECT rc{};
            ::GetWindowRect(item->window, &rc);
            if (item->window == above) rc = c.aboveRect;
            EXPECT_TRUE(::EqualRect(&rc, &item->rectangle)) << item->rectangle.left << "," << item->rectangle.top;
        }
        for (const auto& probe : c.probes) {
            const WindowItem* item = FindItemAt(list, probe.first);
            EXPECT_EQ(windows[probe.second], item ? item->window : nullptr) << probe.first.x << "," << probe.first.y;
        }
    }
    ::DestroyWindow(above);
    ::DestroyWindow(below);
}

// Under Wine an X window manager draws the title bar and borders of a window with a caption, around the
// part Wine shows; the window rectangle still holds the Win32 frame, which is not on the screen. The
// window is listed as Wine shows it; one without a frame with its whole rectangle.
TEST(WindowPicking, UnderWineAFramedWindowIsListedAsWineShowsIt)
{
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr || ::GetProcAddress(ntdll, "wine_get_version") == nullptr) GTEST_SKIP() << "not under Wine";
    const struct {
        DWORD style;
        bool framedByTheWindowManager;
    } cases[] = {{WS_OVERLAPPEDWINDOW, true}, {WS_CAPTION | WS_SYSMENU, true}, {WS_POPUP | WS_BORDER, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        HWND window = ::CreateWindowExW(0, L"STATIC", L"framed", c.style | WS_VISIBLE, 200, 150, 600, 400, nullptr,
            nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        RECT windowRect{};
        ::GetWindowRect(window, &windowRect);
        RECT client{};
        ::GetClientRect(window, &client);
        ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        const CompositorAnswer answer = AskCompositor(window);
        EXPECT_FALSE(answer.cloaked);
        ASSERT_TRUE(answer.hasBounds);
        const RECT& expected = c.framedByTheWindowManager ? client : windowRect;
        EXPECT_TRUE(::EqualRect(&expected, &answer.visibleBounds))
            << answer.visibleBounds.left << "," << answer.visibleBounds.top << "," << answer.visibleBounds.right << ","
            << answer.visibleBounds.bottom << " instead of " << expected.left << "," << expected.top << ","
            << expected.right << "," << expected.bottom;
        ::DestroyWindow(window);
    }
}

} // namespace
