/*
 * Checks the frame's layout, hit zones, commands, cursors and DPI scaling as plain calculations,
 * without creating a window. The first tests leave out the DPI argument and pin the figures for 96
 * DPI; the later ones pass a DPI and expect the same figures scaled and rounded. Most checks run
 * from tables whose failures name the row, so a changed measure has to be changed in the tables
 * too.
 */
#include "app/FrameGeometry.h"

#include <gtest/gtest.h>

namespace {

// A point measured from the frame's top left corner, and the hit code it must give.
struct HitCase {
    int x, y;
    LRESULT expected;
};

// The edges are not symmetric. In a frame 800 wide the left edge takes columns 0 to 3, the right
// one only 797 to 799; rows go the same way, 0 to 3 at the top and 597 to 599 at the bottom. Where
// two edges meet the corner wins, except on row h - 3 at the right.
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
    // The literal spells out the whole expected rectangle, but only its bottom is compared here.
    EXPECT_EQ((RECT{4, 23, 636, 83}).bottom, layout.toolWnd.bottom);
    EXPECT_EQ(632, layout.toolWnd.right - layout.toolWnd.left);
    EXPECT_EQ(90, layout.viewerWnd.top);
    // The heights are worked out from the bottom: 480 - 4 = 476 ends the favourites panel, 216
    // less is its top at 260, a gap of 2 ends the viewer at 258, and 258 - 90 leaves 168.
    EXPECT_EQ(168, layout.viewerWnd.bottom - layout.viewerWnd.top);
    EXPECT_EQ(260, layout.favoriteWnd.top);
    EXPECT_EQ(476, layout.favoriteWnd.bottom);
    // The buttons are 29 wide and are placed from the right margin at 636: 607, 578, 549.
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
    // A hit that neither moves nor sizes the frame gives no command, and below the plain arrow.
    EXPECT_EQ(0u, frame::SysCommandForHitTest(HTCLIENT));
    EXPECT_EQ(IDC_SIZEWE, frame::CursorForHitTest(HTRIGHT));
    EXPECT_EQ(IDC_SIZENS, frame::CursorForHitTest(HTTOP));
    EXPECT_EQ(IDC_SIZENWSE, frame::CursorForHitTest(HTBOTTOMRIGHT));
    EXPECT_EQ(IDC_SIZENESW, frame::CursorForHitTest(HTBOTTOMLEFT));
    EXPECT_EQ(IDC_ARROW, frame::CursorForHitTest(HTCLIENT));
    EXPECT_TRUE(frame::InDoubleClickZone(POINT{3, 3}, 800));
    // The zone takes in the left edge but stops before the right one, which starts at 797 here.
    EXPECT_FALSE(frame::InDoubleClickZone(POINT{797, 10}, 800));
    EXPECT_FALSE(frame::InDoubleClickZone(POINT{100, 23}, 800));
}

} // namespace

namespace {

// The frame's figures at the densities users run; at 96 DPI they are the ones above.
struct DpiLayoutCase {
    UINT dpi;
    // All in pixels at the given DPI. The band is the last column of the left edge and also how
    // far from the right side the right edge begins: with 3, columns 0 to 3 and from w - 3.
    int margin, toolTop, toolHeight, viewerTop, favoriteHeight, buttonWidth, buttonHeight, band;
};

TEST(FrameGeometry, LayoutAndZonesScaleWithTheDpi)
{
    // Large enough for the highest row: at 192 DPI the minimum size is already 1280 x 960.
    const int w = 1600, h = 1000;
    // Each figure is its 96 DPI value scaled and rounded alone, e.g. at 120 DPI 23 gives 28.75, so
    // 29, and 90 gives 112.5, so 113.
    const DpiLayoutCase cases[] = {
        {96, 4, 23, 60, 90, 216, 29, 22, 3},
        {120, 5, 29, 75, 113, 270, 36, 28, 4},
        {144, 6, 35, 90, 135, 324, 44, 33, 5},
        {192, 8, 46, 120, 180, 432, 58, 44, 6},
    };
    for (const DpiLayoutCase& c : cases) {
        SCOPED_TRACE(c.dpi);
        const frame::FrameLayout layout = frame::ComputeFrameLayout(w, h, c.dpi);
        EXPECT_EQ((RECT{c.margin, c.toolTop, w - c.margin, c.toolTop + c.toolHeight}).bottom, layout.toolWnd.bottom);
        EXPECT_EQ(c.margin, layout.toolWnd.left);
        EXPECT_EQ(w - c.margin, layout.toolWnd.right);
        EXPECT_EQ(c.viewerTop, layout.viewerWnd.top);
        EXPECT_EQ(h - c.margin, layout.favoriteWnd.bottom);
        EXPECT_EQ(c.favoriteHeight, layout.favoriteWnd.bottom - layout.favoriteWnd.top);
        // The viewer ends a scaled gap above the panel, and the three caption buttons sit edge to edge
        // against the right margin.
        EXPECT_EQ(kit::ScaleForDpi(2, c.dpi), layout.favoriteWnd.top - layout.viewerWnd.bottom);
        EXPECT_EQ(w - c.margin, layout.closeButton.right);
        EXPECT_EQ(layout.closeButton.left, layout.maximizeButton.right);
        EXPECT_EQ(layout.maximizeButton.left, layout.minimizeButton.right);
        EXPECT_EQ(c.buttonWidth, layout.closeButton.right - layout.closeButton.left);
        EXPECT_EQ(c.buttonHeight, layout.closeButton.bottom - layout.closeButton.top);

        const int title = kit::ScaleForDpi(frame::kTitleBandHeight, c.dpi);
        EXPECT_EQ(HTCAPTION, frame::FrameHitTest(POINT{c.margin, c.margin}, w, h, HTCLIENT, c.dpi));
        EXPECT_EQ(HTCAPTION, frame::FrameHitTest(POINT{w / 2, title - 1}, w, h, HTCLIENT, c.dpi));
        EXPECT_EQ(HTCLIENT, frame::FrameHitTest(POINT{w / 2, title}, w, h, HTCLIENT, c.dpi));
        EXPECT_EQ(HTLEFT, frame::FrameHitTest(POINT{c.band, h / 2}, w, h, HTCLIENT, c.dpi));
        EXPECT_EQ(HTCLIENT, frame::FrameHitTest(POINT{c.band + 1, h / 2}, w, h, HTCLIENT, c.dpi));
        EXPECT_EQ(HTRIGHT, frame::FrameHitTest(POINT{w - c.band, h - c.band}, w, h, HTCLIENT, c.dpi));
        // The bottom right corner starts one row below the right edge's last row at every DPI, as
        // in the table for 96.
        EXPECT_EQ(HTBOTTOMRIGHT, frame::FrameHitTest(POINT{w - c.band, h - c.band + 1}, w, h, HTCLIENT, c.dpi));
        EXPECT_TRUE(frame::InDoubleClickZone(POINT{c.band, c.band}, w, c.dpi));
        EXPECT_FALSE(frame::InDoubleClickZone(POINT{w / 2, title}, w, c.dpi));
        EXPECT_EQ(kit::ScaleForDpi(SIZE{640, 480}, c.dpi).cy, frame::MinTrackSize(c.dpi).cy);
    }
}

// Lengths round to the nearest pixel with positive halves going up: 22 at 120 DPI is 27.5 and
// becomes 28, while 1 at 120 is 1.25 and stays 1.
TEST(Dpi, ScalesRoundToTheNearestPixelAndPicturesNeverStretch)
{
    const struct {
        int value;
        UINT dpi;
        int expected;
    } figures[] = {{23, 96, 23}, {23, 120, 29}, {29, 120, 36}, {22, 120, 28}, {3, 144, 5}, {1, 144, 2},
        {1, 120, 1}, {-4, 144, -6}, {216, 192, 432}, {48, 168, 84}};
    for (const auto& f : figures) EXPECT_EQ(f.expected, kit::ScaleForDpi(f.value, f.dpi)) << f.value << " at " << f.dpi;

    // Pictures come in fixed steps, and the largest step not above the DPI's own scale is taken:
    // 143 DPI is about 149 %, so 125. Below 96 DPI it stays at 100, and above 192 it stops at 200.
    const struct {
        UINT dpi;
        int scale;
    } pictures[] = {{72, 100}, {96, 100}, {110, 100}, {120, 125}, {143, 125}, {144, 150}, {168, 175}, {192, 200},
        {288, 200}};
    for (const auto& p : pictures) EXPECT_EQ(p.scale, kit::PictureScaleForDpi(p.dpi)) << p.dpi;
}

} // namespace
