#include "capture/OverlayGeometry.h"

#include "tests/SharedSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace capture;

using test::Same;

::testing::AssertionResult RectIs(const RECT& actual, const RECT& expected)
{
    if (Same(actual, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
                                         << actual.bottom << ") instead of (" << expected.left << ", " << expected.top
                                         << ", " << expected.right << ", " << expected.bottom << ")";
}

TEST(OverlayGeometry, SelectionIsTheSameWhicheverWayItIsDragged)
{
    const struct {
        POINT a, b;
        RECT expected;
        bool empty;
    } cases[] = {
        {{10, 20}, {110, 70}, {10, 20, 110, 70}, false},
        {{0, 0}, {0, 0}, {0, 0, 0, 0}, true},           // a click without a drag
        {{5, 5}, {6, 6}, {5, 5, 6, 6}, false},          // one pixel
        {{40, 10}, {40, 90}, {40, 10, 40, 90}, true},   // zero width
        {{10, 30}, {90, 30}, {10, 30, 90, 30}, true},   // zero height
        {{-50, -20}, {30, 10}, {-50, -20, 30, 10}, false},
    };
    for (const auto& c : cases) {
        const POINT corners[][2] = {{c.a, c.b}, {c.b, c.a}, {{c.a.x, c.b.y}, {c.b.x, c.a.y}}, {{c.b.x, c.a.y}, {c.a.x, c.b.y}}};
        for (const auto& pair : corners) {
            const RECT selection = NormalizeSelection(pair[0], pair[1]);
            EXPECT_TRUE(RectIs(selection, c.expected));
            EXPECT_EQ(c.empty, IsSelectionEmpty(selection));
        }
    }
}

// The pointer stops on a monitor's last pixel: a drag onto the last column or row takes it in, in
// whichever direction it was dragged, while the first column and row are in as the drag's corner.
TEST(OverlayGeometry, RegionDraggedOntoTheLastColumnOrRowReachesTheMonitorsEdge)
{
    const SIZE monitor{1920, 1080};
    const struct {
        POINT a, b;
        RECT expected;
    } cases[] = {
        {{1700, 900}, {1919, 1079}, {1700, 900, 1920, 1080}},   // bottom-right corner
        {{1700, 900}, {1919, 1000}, {1700, 900, 1920, 1000}},   // right edge only
        {{1700, 900}, {1800, 1079}, {1700, 900, 1800, 1080}},   // bottom edge only
        {{0, 0}, {300, 200}, {0, 0, 300, 200}},                 // top-left: the corner is in already
        {{1700, 900}, {1918, 1078}, {1700, 900, 1918, 1078}},   // one short of the edges: as dragged
        {{0, 0}, {1919, 1079}, {0, 0, 1920, 1080}},             // the whole monitor
        {{1919, 500}, {1919, 600}, {1919, 500, 1919, 600}},     // along the last column: still no width
        {{1919, 1079}, {1919, 1079}, {1919, 1079, 1919, 1079}}, // a click on the last pixel: nothing
        {{1800, 900}, {2500, 1300}, {1800, 900, 1920, 1080}},   // past the monitor while held: cut off
        {{100, 100}, {-300, -40}, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        for (const auto& pair : {std::make_pair(c.a, c.b), std::make_pair(c.b, c.a)}) {
            const RECT selection = RegionSelection(pair.first, pair.second, monitor);
            EXPECT_TRUE(RectIs(selection, c.expected))
                << "from (" << pair.first.x << ", " << pair.first.y << ") to (" << pair.second.x << ", "
                << pair.second.y << ")";
        }
    }
    // A second monitor of another size: its own last column and row.
    EXPECT_TRUE(RectIs(RegionSelection({1000, 800}, {1279, 1023}, SIZE{1280, 1024}), RECT{1000, 800, 1280, 1024}));
}

TEST(OverlayGeometry, WindowRectangleIsCutToTheMonitor)
{
    const SIZE monitor{1920, 1080};
    EXPECT_TRUE(RectIs(ClipToArea({300, 900, 900, 1400}, monitor), RECT{300, 900, 900, 1080}));   // below the edge
    EXPECT_TRUE(RectIs(ClipToArea({-8, -8, 1928, 1040}, monitor), RECT{0, 0, 1920, 1040}));     // maximised borders
    EXPECT_TRUE(RectIs(ClipToArea({10, 20, 30, 40}, monitor), RECT{10, 20, 30, 40}));
    EXPECT_TRUE(IsSelectionEmpty(ClipToArea({1920, 0, 2500, 400}, monitor)));                    // on another monitor
}

TEST(OverlayGeometry, LensStandsBesideTheCursorAndFlipsNearTheFarEdges)
{
    const SIZE monitor{1920, 1080};
    const struct {
        POINT cursor;
        RECT expected;
    } cases[] = {
        {{0, 0}, {30, 30, 230, 230}},                   // top-left corner
        {{500, 400}, {530, 430, 730, 630}},
        {{1720, 400}, {1750, 430, 1950, 630}},          // cursor + lens exactly at the edge: not flipped yet
        {{1721, 400}, {1491, 430, 1691, 630}},          // one further: to the left
        {{500, 880}, {530, 910, 730, 1110}},
        {{500, 881}, {530, 651, 730, 851}},             // above
        {{1919, 1079}, {1689, 849, 1889, 1049}},        // bottom-right corner: both
        {{0, 1079}, {30, 849, 230, 1049}},              // bottom-left
        {{1919, 0}, {1689, 30, 1889, 230}},             // top-right
    };
    for (const auto& c : cases) EXPECT_TRUE(RectIs(PlaceLens(c.cursor, kLensSize, monitor), c.expected));
    EXPECT_TRUE(RectIs(SizeLineRect(RECT{530, 430, 730, 630}), RECT{530, 635, 730, 655}));
}

TEST(OverlayGeometry, HelpTipStaysOnTheScreenBesideTheCursor)
{
    const SIZE tip{300, 60};
    const RECT screen{0, 0, 1920, 1080};
    const struct {
        POINT cursor;
        POINT expected;
    } cases[] = {
        {{800, 500}, {810, 480}},      // right of and above the cursor
        {{1610, 500}, {1620, 480}},    // exactly to the right edge
        {{1611, 500}, {1301, 480}},    // one further: on the cursor's left
        {{1800, 400}, {1490, 380}},
        {{1919, 500}, {1609, 480}},    // right edge
        {{0, 500}, {10, 480}},         // left edge
        {{800, 0}, {810, 0}},          // top edge: moved down, still beside the cursor
        {{800, 19}, {810, 0}},
        {{800, 1079}, {810, 1020}},    // bottom edge: moved up
        {{0, 0}, {10, 0}},             // the four corners
        {{1919, 0}, {1609, 0}},
        {{0, 1079}, {10, 1020}},
        {{1919, 1079}, {1609, 1020}},
    };
    for (const auto& c : cases) {
        const POINT at = PlaceHelpTip(tip, c.cursor, screen);
        EXPECT_EQ(c.expected.x, at.x) << c.cursor.x << ", " << c.cursor.y;
        EXPECT_EQ(c.expected.y, at.y) << c.cursor.x << ", " << c.cursor.y;
    }

    // A monitor away from the origin, and the work area above a task bar.
    const RECT second{1920, 0, 3200, 1024};
    EXPECT_EQ(2010, PlaceHelpTip(tip, POINT{2000, 300}, second).x);
    EXPECT_EQ(2790, PlaceHelpTip(tip, POINT{3100, 300}, second).x);
    const POINT aboveTaskBar = PlaceHelpTip(tip, POINT{3000, 1020}, RECT{1920, 0, 3200, 984});
    EXPECT_EQ(2690, aboveTaskBar.x);
    EXPECT_EQ(924, aboveTaskBar.y);

    // Wider than the room on either side: above the cursor, or below it at the top.
    const SIZE wide{500, 60};
    const RECT narrow{0, 0, 600, 400};
    const POINT mid = PlaceHelpTip(wide, POINT{300, 200}, narrow);
    EXPECT_EQ(100, mid.x);
    EXPECT_EQ(120, mid.y);
    const POINT high = PlaceHelpTip(wide, POINT{300, 30}, narrow);
    EXPECT_EQ(50, high.y);

    // Wherever the cursor is, the tip stays on the screen and off the cursor.
    for (int y = 0; y < 1080; y += 7)
        for (int x = 0; x < 1920; x += 7) {
            const POINT at = PlaceHelpTip(tip, POINT{x, y}, screen);
            const RECT rc{at.x, at.y, at.x + tip.cx, at.y + tip.cy};
            ASSERT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= 1920 && rc.bottom <= 1080) << x << ", " << y;
            ASSERT_FALSE(::PtInRect(&rc, POINT{x, y})) << x << ", " << y;
        }
}

TEST(OverlayGeometry, SourceSquareShrinksWithTheZoom)
{
    const struct {
        POINT cursor;
        int zoom;
        RECT expected;
    } cases[] = {
        {{500, 400}, 400, {475, 375, 525, 425}},        // 50 x 50 pixels
        {{500, 400}, 100, {400, 300, 600, 500}},        // 200 x 200
        {{500, 400}, 50, {300, 200, 700, 600}},         // 400 x 400
        {{500, 400}, 350, {471, 371, 528, 428}},        // 100 / 3.5 = 28.57: truncated on both sides
        {{500, 400}, 300, {466, 366, 533, 433}},
        {{10, 5}, 400, {-15, -20, 35, 30}},             // past the top-left edge: truncated toward zero
        {{10, 5}, 350, {-18, -23, 38, 33}},
    };
    for (const auto& c : cases) EXPECT_TRUE(RectIs(SourceSquare(c.cursor, c.zoom), c.expected)) << c.zoom;
}

TEST(OverlayGeometry, ZoomStepsByFiftyDownToFiftyWithoutUpperBound)
{
    int zoom = kInitialMagnifierZoom;
    std::vector<int> down;
    for (int i = 0; i < 9; ++i) down.push_back(zoom = MagnifiedLess(zoom));
    EXPECT_EQ((std::vector<int>{350, 300, 250, 200, 150, 100, 50, 50, 50}), down);
    for (int i = 0; i < 40; ++i) zoom = MagnifiedMore(zoom);
    EXPECT_EQ(2050, zoom);
}

TEST(OverlayGeometry, TranslatesBetweenClientAndScreenByTheMonitorOrigin)
{
    const struct {
        POINT origin, client, screen;
    } cases[] = {
        {{0, 0}, {15, 25}, {15, 25}},
        {{1920, 0}, {15, 25}, {1935, 25}},
        {{-1280, -24}, {15, 25}, {-1265, 1}},
        {{-1280, 0}, {1279, 0}, {-1, 0}},
    };
    for (const auto& c : cases) {
        const POINT screen = ClientToScreenPoint(c.client, c.origin);
        EXPECT_EQ(c.screen.x, screen.x);
        EXPECT_EQ(c.screen.y, screen.y);
        const POINT back = ScreenToClientPoint(screen, c.origin);
        EXPECT_EQ(c.client.x, back.x);
        EXPECT_EQ(c.client.y, back.y);
        const RECT rc = ScreenToClientRect(RECT{c.screen.x, c.screen.y, c.screen.x + 7, c.screen.y + 9}, c.origin);
        EXPECT_TRUE(RectIs(rc, RECT{c.client.x, c.client.y, c.client.x + 7, c.client.y + 9}));
    }
}

// Checks the set of pixels, not the way it is cut into rectangles.
std::vector<bool> Cover(const std::vector<RECT>& parts, int size)
{
    std::vector<bool> covered(static_cast<size_t>(size) * size);
    for (const RECT& rc : parts)
        for (int y = std::max(0L, rc.top); y < std::min<LONG>(size, rc.bottom); ++y)
            for (int x = std::max(0L, rc.left); x < std::min<LONG>(size, rc.right); ++x) covered[y * size + x] = true;
    return covered;
}

TEST(OverlayGeometry, DifferenceCoversExactlyThePixelsOutsideTheOtherRectangle)
{
    const int size = 40;
    const RECT a{5, 5, 30, 25};
    const RECT others[] = {{10, 10, 20, 15}, {0, 0, 40, 40}, {20, 0, 40, 10}, {31, 0, 35, 40}, {5, 5, 30, 25},
        {0, 10, 12, 40}, {}};
    for (const RECT& b : others) {
        const std::vector<bool> covered = Cover(RectDifference(a, b), size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const POINT p{x, y};
                const bool expected = ::PtInRect(&a, p) && !::PtInRect(&b, p);
                ASSERT_EQ(expected, covered[y * size + x]) << x << "," << y << " minus " << b.left << "," << b.top;
            }
        EXPECT_LE(RectDifference(a, b).size(), 4u);
    }
}

TEST(OverlayGeometry, ChangedAreasHoldBothFramesAndWhatChangedSides)
{
    const int size = 40;
    auto edge = [](const RECT& rc, int x, int y) {
        return ::PtInRect(&rc, POINT{x, y}) && (x == rc.left || x == rc.right - 1 || y == rc.top || y == rc.bottom - 1);
    };
    const struct {
        RECT before, after;
    } cases[] = {
        {{5, 5, 20, 20}, {5, 5, 24, 22}},   // the corner moves outward
        {{5, 5, 20, 20}, {5, 5, 12, 9}},    // inward
        {{}, {3, 3, 10, 10}},               // first selection
        {{3, 3, 10, 10}, {}},               // cancelled
        {{20, 20, 30, 30}, {2, 2, 8, 8}},   // dragged across the start corner: a new rectangle elsewhere
    };
    for (const auto& c : cases) {
        const std::vector<bool> covered = Cover(ChangedSelectionAreas(c.before, c.after), size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const POINT p{x, y};
                const bool changed = (::PtInRect(&c.before, p) != ::PtInRect(&c.after, p)) || edge(c.before, x, y) ||
                    edge(c.after, x, y);
                ASSERT_EQ(changed, covered[y * size + x]) << x << "," << y;
            }
    }
    EXPECT_TRUE(ChangedSelectionAreas(RECT{5, 5, 20, 20}, RECT{5, 5, 20, 20}).empty());
}

// Every pair of selections, in a grid small enough to try them all with a few sizes: the rectangles
// are disjoint and hold exactly the pixels whose kind (dimmed, undimmed, frame) differs.
TEST(OverlayGeometry, ChangedPixelsAreExactlyThePixelsThatLookDifferent)
{
    const int size = 16;
    auto kind = [](const RECT& rc, int x, int y) {
        if (!::PtInRect(&rc, POINT{x, y})) return 0;
        if (rc.right - rc.left == 1 && rc.bottom - rc.top == 1) return 1; // GDI draws no frame on one pixel
        return (x == rc.left || x == rc.right - 1 || y == rc.top || y == rc.bottom - 1) ? 2 : 1;
    };
    std::vector<RECT> selections{RECT{}};
    for (int left : {1, 4, 5})
        for (int top : {2, 5})
            for (int width : {1, 2, 3, 6, 9})
                for (int height : {1, 2, 4, 8}) selections.push_back(RECT{left, top, left + width, top + height});
    size_t most = 0;
    for (const RECT& before : selections)
        for (const RECT& after : selections) {
            const std::vector<RECT> parts = ChangedSelectionPixels(before, after);
            most = std::max(most, parts.size());
            std::vector<int> count(static_cast<size_t>(size) * size);
            for (const RECT& rc : parts) {
                ASSERT_FALSE(::IsRectEmpty(&rc));
                for (int y = rc.top; y < rc.bottom; ++y)
                    for (int x = rc.left; x < rc.right; ++x) ++count[y * size + x];
            }
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const int expected = kind(before, x, y) != kind(after, x, y) ? 1 : 0;
                    ASSERT_EQ(expected, count[y * size + x]) << x << "," << y << " from " << before.left << ","
                        << before.top << "," << before.right << "," << before.bottom << " to " << after.left << ","
                        << after.top << "," << after.right << "," << after.bottom;
                }
        }
    EXPECT_LE(most, 30u);
    // A drag from a fixed corner: two bands along the moving edges and the two frame lines they extend.
    EXPECT_LE(ChangedSelectionPixels(RECT{100, 100, 600, 400}, RECT{100, 100, 607, 404}).size(), 4u);
}

} // namespace

namespace {

TEST(OverlayGeometry, TheMagnifierAndTheTipGrowWithTheDpiButNotTheMagnification)
{
    const struct {
        UINT dpi;
        int lens, gap, reach, tipX, tipY, tipWidth;
        RECT line;   // under a lens standing at (100, 100)
        RECT source; // at 400 % around (500, 400)
    } cases[] = {
        {96, 200, 30, 30, 10, -20, 300, {100, 305, 300, 325}, {475, 375, 525, 425}},
        {120, 250, 38, 38, 13, -25, 375, {100, 356, 350, 381}, {468, 368, 531, 431}},
        {144, 300, 45, 45, 15, -30, 450, {100, 408, 400, 438}, {462, 362, 537, 437}},
        {192, 400, 60, 60, 20, -40, 600, {100, 510, 500, 550}, {450, 350, 550, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        const capture::MagnifierMetrics m = capture::MagnifierMetricsForDpi(c.dpi);
        EXPECT_EQ(c.lens, m.lens.cx);
        EXPECT_EQ(c.lens, m.lens.cy);
        EXPECT_EQ(c.gap, m.lensGap);
        EXPECT_EQ(c.reach, m.sizeLineReach);
        EXPECT_EQ(c.tipX, m.helpTipOffset.x);
        EXPECT_EQ(c.tipY, m.helpTipOffset.y);
        EXPECT_EQ(c.tipWidth, m.helpTipWidth);
        const RECT lens = capture::PlaceLens(POINT{100 - c.gap, 100 - c.gap}, m.lens, SIZE{1920, 1080}, m.lensGap);
        EXPECT_TRUE(RectIs(lens, RECT{100, 100, 100 + c.lens, 100 + c.lens}));
        EXPECT_TRUE(RectIs(capture::SizeLineRect(lens, c.dpi), c.line));
        EXPECT_TRUE(RectIs(capture::SourceSquare(POINT{500, 400}, 400, m.lens.cx), c.source));
        // The size line stays within what a lens change repaints.
        EXPECT_LE(capture::SizeLineRect(lens, c.dpi).bottom, lens.bottom + m.sizeLineReach);
    }
}

} // namespace
