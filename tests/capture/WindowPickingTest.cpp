#include "capture/WindowPicking.h"

#include <gtest/gtest.h>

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
    ::DestroyWindow(top);
}

} // namespace
