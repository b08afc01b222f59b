#include "app/FrameGeometry.h"

#include <gtest/gtest.h>

namespace {

struct HitCase {
    int x, y;
    LRESULT expected;
};

TEST(FrameGeometry, HitTestTable)
{
    const int w = 800, h = 600;
    const HitCase cases[] = {
        {4, 4, HTCAPTION},
        {w - 5, 22, HTCAPTION},
        {w - 4, 10, HTCLIENT},      // right edge of the caption zone is excluded
        {100, 23, HTCLIENT},        // so is its bottom edge
        {4, 3, HTTOP},
        {3, 10, HTLEFT},
        {0, 0, HTTOPLEFT},
        {3, 3, HTTOPLEFT},
        {w - 1, 0, HTTOPRIGHT},
        {w - 3, 3, HTTOPRIGHT},
        {w - 3, 100, HTRIGHT},
        {w - 3, h - 3, HTRIGHT},    // the bottom-right corner starts one row lower
        {w - 3, h - 2, HTBOTTOMRIGHT},
        {w - 1, h - 1, HTBOTTOMRIGHT},
        {3, h - 3, HTBOTTOMLEFT},
        {0, h - 1, HTBOTTOMLEFT},
        {100, h - 3, HTBOTTOM},
        {100, h - 4, HTCLIENT},
        {w - 4, h - 4, HTCLIENT},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(c.expected, frame::FrameHitTest(POINT{c.x, c.y}, w, h, HTCLIENT)) << c.x << "," << c.y;
    }
}

TEST(FrameGeometry, LayoutAtTheMinimumSize)
{
    const frame::FrameLayout layout = frame::ComputeFrameLayout(640, 480);
    EXPECT_EQ((RECT{4, 23, 636, 83}).bottom, layout.toolWnd.bottom);
    EXPECT_EQ(632, layout.toolWnd.right - layout.toolWnd.left);
    EXPECT_EQ(90, layout.viewerWnd.top);
    EXPECT_EQ(168, layout.viewerWnd.bottom - layout.viewerWnd.top);
    EXPECT_EQ(260, layout.favoriteWnd.top);
    EXPECT_EQ(476, layout.favoriteWnd.bottom);
    EXPECT_EQ(549, layout.minimizeButton.left);
    EXPECT_EQ(578, layout.maximizeButton.left);
    EXPECT_EQ(607, layout.closeButton.left);
    EXPECT_EQ(636, layout.closeButton.right);
    EXPECT_EQ(23, layout.closeButton.bottom);
}

TEST(FrameGeometry, SysCommandsAndCursors)
{
    EXPECT_EQ(0xF012u, frame::SysCommandForHitTest(HTCAPTION));
    EXPECT_EQ(0xF001u, frame::SysCommandForHitTest(HTLEFT));
    EXPECT_EQ(0xF008u, frame::SysCommandForHitTest(HTBOTTOMRIGHT));
    EXPECT_EQ(0u, frame::SysCommandForHitTest(HTCLIENT));
    EXPECT_EQ(IDC_SIZEWE, frame::CursorForHitTest(HTRIGHT));
    EXPECT_EQ(IDC_SIZENS, frame::CursorForHitTest(HTTOP));
    EXPECT_EQ(IDC_SIZENWSE, frame::CursorForHitTest(HTBOTTOMRIGHT));
    EXPECT_EQ(IDC_SIZENESW, frame::CursorForHitTest(HTBOTTOMLEFT));
    EXPECT_EQ(IDC_ARROW, frame::CursorForHitTest(HTCLIENT));
    EXPECT_TRUE(frame::InDoubleClickZone(POINT{3, 3}, 800));
    EXPECT_FALSE(frame::InDoubleClickZone(POINT{797, 10}, 800));
    EXPECT_FALSE(frame::InDoubleClickZone(POINT{100, 23}, 800));
}

} // namespace
