#include "capture/OverlayGeometry.h"

#include "kit/Dpi.h"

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

OverlayTextsInput RegionTexts(POINT cursor, RECT screen, UINT dpi, SIZE tip = SIZE{})
{
    const MagnifierMetrics m = MagnifierMetricsForDpi(dpi);
    OverlayTextsInput in{};
    in.cursor = cursor;
    in.screen = screen;
    in.tipArea = screen;
    in.lens = m.lens;
    in.lensGap = m.lensGap;
    in.plate = SIZE{m.lens.cx, kit::ScaleForDpi(40, dpi)};
    in.plateGap = m.plateGap;
    in.tip = tip;
    in.tipGap = m.helpTipGap;
    return in;
}

TEST(OverlayGeometry, LensAndItsPlateStandBesideTheCursorAndFlipsNearTheFarEdges)
{
    // The lens 200 x 200, 5 pixels below it the plate 200 x 40: a block 245 high.
    const RECT monitor{0, 0, 1920, 1080};
    const struct {
        POINT cursor;
        POINT lens;
    } cases[] = {
        {{0, 0}, {30, 30}},          // top-left corner
        {{500, 400}, {530, 430}},
        {{1690, 400}, {1720, 430}},  // the block exactly to the edge: not flipped yet
        {{1691, 400}, {1461, 430}},  // one further: to the left
        {{500, 805}, {530, 835}},
        {{500, 806}, {530, 531}},    // above, the plate too
        {{1919, 1079}, {1689, 804}}, // bottom-right corner: both
        {{0, 1079}, {30, 804}},      // bottom-left
        {{1919, 0}, {1689, 30}},     // top-right
    };
    for (const auto& c : cases) {
        const OverlayTextsLayout layout = LayOutOverlayTexts(RegionTexts(c.cursor, monitor, 96));
        EXPECT_TRUE(RectIs(layout.lens, RECT{c.lens.x, c.lens.y, c.lens.x + 200, c.lens.y + 200}));
        EXPECT_TRUE(RectIs(layout.plate, RECT{c.lens.x, c.lens.y + 205, c.lens.x + 200, c.lens.y + 245}));
        EXPECT_TRUE(IsSelectionEmpty(layout.tip)); // no tip asked for
    }
    // A plate wider than the lens (a long position): centred under it, the block kept on the screen.
    OverlayTextsInput wide = RegionTexts(POINT{1919, 500}, monitor, 96);
    wide.plate.cx = 260;
    const OverlayTextsLayout layout = LayOutOverlayTexts(wide);
    EXPECT_TRUE(RectIs(layout.plate, RECT{1629, 735, 1889, 775}));
    EXPECT_TRUE(RectIs(layout.lens, RECT{1659, 530, 1859, 730}));
}

// The lens, its plate and the help tip laid out together for the pointer at the corners, along the
// edges and in the middle, at 96, 144 and 192 DPI, on a screen with a task bar and on a second monitor
// away from the origin: all on the screen (the tip within the work area), none over another or over the
// pointer, and in Window mode the tip off the highlighted window.
TEST(OverlayGeometry, TextsNeverCoverEachOtherThePointerOrThePickedWindowAndStayOnTheScreen)
{
    auto overlaps = [](const RECT& a, const RECT& b) {
        RECT both{};
        return ::IntersectRect(&both, &a, &b) != FALSE;
    };
    auto inside = [](const RECT& inner, const RECT& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
            inner.bottom <= outer.bottom;
    };
    const struct {
        RECT screen;
        RECT work;
    } screens[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, // a task bar at the bottom
        {{0, 0, 1280, 1024}, {0, 30, 1280, 1024}}, // ... and one at the top of a smaller monitor
        {{0, 0, 3840, 2160}, {0, 0, 3840, 2160}},
    };
    for (const auto& display : screens)
        for (const UINT dpi : {96u, 144u, 192u}) {
            // The tip as the control makes it for five lines at this DPI.
            const SIZE tip = kit::ScaleForDpi(SIZE{420, 90}, dpi);
            const LONG w = display.screen.right, h = display.screen.bottom;
            const POINT points[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}, {w / 2, h - 1},
                {0, h / 2}, {w - 1, h / 2}, {6, 6}, {w - 6, 6}, {6, h - 6}, {w - 6, h - 6}, {w / 2, h / 2},
                {w - 300, h - 300}, {300, h - 120}, {w - 120, 300}, {w / 2, 40}, {w / 2, h - 40}};
            for (const POINT p : points)
                for (const bool windowMode : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "screen " << w << " x " << h << " work top " << display.work.top
                                                      << " bottom " << display.work.bottom << ", " << dpi << " DPI, "
                                                      << (windowMode ? "window" : "region") << " mode, pointer at "
                                                      << p.x << ", " << p.y);
                    OverlayTextsInput in = RegionTexts(p, display.screen, dpi, tip);
                    in.tipArea = display.work;
                    if (windowMode) {
                        in.lens = in.plate = SIZE{};
                        // The window under the pointer, a dialog's size, as far as it is on the screen.
                        const SIZE window = kit::ScaleForDpi(SIZE{400, 300}, dpi);
                        in.avoid = ClipToArea(RECT{p.x - window.cx / 3, p.y - window.cy / 2, p.x + 2 * window.cx / 3,
                                                  p.y + window.cy / 2},
                            SIZE{w, h});
                    }
                    const OverlayTextsLayout out = LayOutOverlayTexts(in);
                    const RECT cursor{p.x, p.y, p.x + 1, p.y + 1};
                    ASSERT_TRUE(inside(out.tip, display.work));
                    EXPECT_FALSE(overlaps(out.tip, cursor));
                    if (windowMode) {
                        EXPECT_FALSE(overlaps(out.tip, in.avoid));
                        continue;
                    }
                    ASSERT_TRUE(inside(out.lens, display.screen));
                    ASSERT_TRUE(inside(out.plate, display.screen));
                    EXPECT_FALSE(overlaps(out.lens, out.plate));
                    EXPECT_FALSE(overlaps(out.tip, out.lens));
                    EXPECT_FALSE(overlaps(out.tip, out.plate));
                    EXPECT_FALSE(overlaps(out.lens, cursor));
                    EXPECT_FALSE(overlaps(out.plate, cursor));
                }
            // Everywhere on the screen in Region mode, more coarsely.
            for (LONG y = 0; y < h; y += 13)
                for (LONG x = 0; x < w; x += 13) {
                    OverlayTextsInput in = RegionTexts(POINT{x, y}, display.screen, dpi, tip);
                    in.tipArea = display.work;
                    const OverlayTextsLayout out = LayOutOverlayTexts(in);
                    const RECT cursor{x, y, x + 1, y + 1};
                    ASSERT_TRUE(inside(out.tip, display.work) && inside(out.lens, display.screen) &&
                        inside(out.plate, display.screen) && !overlaps(out.tip, out.lens) &&
                        !overlaps(out.tip, out.plate) && !overlaps(out.tip, cursor) && !overlaps(out.lens, cursor) &&
                        !overlaps(out.plate, cursor))
                        << x << ", " << y << " at " << dpi << " DPI on " << w << " x " << h;
                }
        }

    // A maximised window cannot be left clear: the tip covers as little of it as it can, over the task bar.
    OverlayTextsInput maximised = RegionTexts(POINT{900, 500}, RECT{0, 0, 1920, 1080}, 96, SIZE{420, 90});
    maximised.lens = maximised.plate = SIZE{};
    maximised.avoid = RECT{0, 0, 1920, 1040};
    const OverlayTextsLayout out = LayOutOverlayTexts(maximised);
    EXPECT_TRUE(RectIs(out.tip, RECT{12, 978, 432, 1068}));
    // The work area of a second monitor, right of the first, in that monitor's own coordinates.
    OverlayTextsInput second = RegionTexts(POINT{100, 300}, RECT{0, 0, 1280, 1024}, 96, SIZE{420, 90});
    EXPECT_TRUE(RectIs(LayOutOverlayTexts(second).tip, RECT{112, 198, 532, 288}));
}

TEST(OverlayGeometry, ThePixelUnderTheCursorInTheLensAndItsColourAsText)
{
    const struct {
        POINT cursor;
        int zoom;
        RECT expected;
    } cases[] = {
        {{500, 400}, 400, {100, 100, 104, 104}}, // the middle block of 4 x 4
        {{500, 400}, 100, {100, 100, 101, 101}},
        {{500, 400}, 50, {100, 100, 101, 101}},  // half a pixel: still one
        {{500, 400}, 150, {100, 100, 102, 102}}, // 200 / 133 of a pixel
    };
    for (const auto& c : cases) {
        const RECT source = SourceSquare(c.cursor, c.zoom);
        EXPECT_TRUE(RectIs(PixelInLens(c.cursor, source, kLensSize), c.expected)) << c.zoom;
    }
    // The cursor's pixel where the square does not centre on it: the first, and one a step further.
    EXPECT_TRUE(RectIs(PixelInLens(POINT{475, 375}, RECT{475, 375, 525, 425}, kLensSize), RECT{0, 0, 4, 4}));
    EXPECT_TRUE(RectIs(PixelInLens(POINT{476, 424}, RECT{475, 375, 525, 425}, kLensSize), RECT{4, 196, 8, 200}));
    EXPECT_EQ(L"#3A6EA5", ColourText(0x3A6EA5));
    EXPECT_EQ(L"#000000", ColourText(0xFF000000)); // the fourth byte is not a colour
    EXPECT_EQ(L"1204, 377  #3A6EA5", PixelLine(POINT{1204, 377}, 0x3A6EA5));
    EXPECT_EQ(L"-1280, 0  #FFFFFF", PixelLine(POINT{-1280, 0}, 0xFFFFFF)); // a monitor left of the first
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
        int lens, gap, plateGap, tipGap;
        RECT source; // at 400 % around (500, 400)
    } cases[] = {
        {96, 200, 30, 5, 12, {475, 375, 525, 425}},
        {120, 250, 38, 6, 15, {468, 368, 531, 431}},
        {144, 300, 45, 8, 18, {462, 362, 537, 437}},
        {192, 400, 60, 10, 24, {450, 350, 550, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        const capture::MagnifierMetrics m = capture::MagnifierMetricsForDpi(c.dpi);
        EXPECT_EQ(c.lens, m.lens.cx);
        EXPECT_EQ(c.lens, m.lens.cy);
        EXPECT_EQ(c.gap, m.lensGap);
        EXPECT_EQ(c.plateGap, m.plateGap);
        EXPECT_EQ(c.tipGap, m.helpTipGap);
        EXPECT_TRUE(RectIs(capture::SourceSquare(POINT{500, 400}, 400, m.lens.cx), c.source));
    }
}

} // namespace
