// The arithmetic of pins, without a window.
#include "pin/PinGeometry.h"

#include <gtest/gtest.h>

TEST(PinGeometry, TheWheelStepsThroughTheZoomsAndStopsAtBothEnds)
{
    const struct {
        int from, notches, to;
    } cases[] = {
        {100, 1, 125}, {100, -1, 75}, {100, 3, 200}, {100, -7, 10}, {10, -1, 10}, {800, 1, 800}, {800, 5, 800},
        {110, 1, 125}, {110, -1, 100}, // between two steps: the next one that way
        {5, 1, 10}, {5, -1, 10}, {900, -1, 800}, {100, 0, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(c.to, pin::ZoomAfterNotches(c.from, c.notches)) << c.from << " " << c.notches;
    // In and out again comes back for every step.
    for (int zoom = pin::ZoomAfterNotches(1, 1); zoom < 800; zoom = pin::ZoomAfterNotches(zoom, 1))
        EXPECT_EQ(zoom, pin::ZoomAfterNotches(pin::ZoomAfterNotches(zoom, 1), -1)) << zoom;
}

TEST(PinGeometry, OpacityMovesByTenWithinTwentyAndAHundred)
{
    const struct {
        int from, notches, to;
    } cases[] = {{100, -1, 90}, {100, 1, 100}, {30, -1, 20}, {20, -5, 20}, {20, 3, 50}, {90, 4, 100},
        {100, -2000000000, 20}, {20, 2000000000, 100}};
    for (const auto& c : cases) EXPECT_EQ(c.to, pin::OpacityAfterNotches(c.from, c.notches)) << c.from;
    EXPECT_EQ(255, pin::AlphaForOpacity(100));
    EXPECT_EQ(230, pin::AlphaForOpacity(90));
    EXPECT_EQ(51, pin::AlphaForOpacity(20));
}

TEST(PinGeometry, ZoomingKeepsTheImagePointUnderThePointer)
{
    const SIZE image{240, 150};
    const RECT window{700, 420, 940, 570};
    EXPECT_EQ(1, pin::ZoomedSize(SIZE{3, 3}, 10).cx) << "never smaller than a pixel";
    const POINT points[] = {{700, 420}, {760, 450}, {939, 569}, {820, 495}};
    for (const POINT& p : points) {
        for (int to : {10, 50, 125, 800}) {
            const RECT zoomed = pin::ZoomedAboutPoint(window, image, 100, to, p);
            const SIZE size = pin::ZoomedSize(image, to);
            EXPECT_EQ(size.cx, zoomed.right - zoomed.left);
            EXPECT_EQ(size.cy, zoomed.bottom - zoomed.top);
            // The same fraction of the picture lies left of and above the pointer, to within a pixel.
            const double before = static_cast<double>(p.x - window.left) / image.cx;
            const double after = static_cast<double>(p.x - zoomed.left) / size.cx;
            EXPECT_NEAR(before * size.cx, after * size.cx, 1.0) << p.x << " at " << to;
            // Back to 100 % from there: where it was.
            const RECT back = pin::ZoomedAboutPoint(zoomed, image, to, 100, p);
            if (to >= 50) {
                EXPECT_NEAR(window.left, back.left, 1) << p.x << " at " << to;
                EXPECT_NEAR(window.top, back.top, 1) << p.y << " at " << to;
            }
        }
    }
}

TEST(PinGeometry, APinStandsWhereItsRegionWasCapturedOrCentred)
{
    const RECT work{0, 0, 1920, 1040};
    const RECT onRegion = pin::FirstPlace(SIZE{240, 150}, RECT{700, 420, 940, 570}, work);
    EXPECT_EQ(700, onRegion.left);
    EXPECT_EQ(570, onRegion.bottom);
    const RECT centred = pin::FirstPlace(SIZE{200, 100}, RECT{}, work);
    EXPECT_EQ(860, centred.left);
    EXPECT_EQ(470, centred.top);
    EXPECT_EQ(1060, centred.right);
    // On a second monitor left of the first, and larger than its work area: centred all the same.
    const RECT left = pin::FirstPlace(SIZE{1600, 1000}, RECT{}, RECT{-1280, 0, 0, 1024});
    EXPECT_EQ(-1440, left.left);
    EXPECT_EQ(12, left.top);
}
