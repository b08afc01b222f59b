/*
 * Checks how a saved frame rectangle is fitted to the monitors that are present, and how it is
 * stored as text. A table gives exact results for chosen rectangles; a sweep over a grid of
 * positions then checks only that enough of the title band can be reached. The last test writes a
 * placement, reads it back and hands the parser texts it must refuse. The monitors are constants,
 * so the results don't depend on the machine's own screens.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const RECT kPrimary{0, 0, 1920, 1040};          // 1920 x 1080 with a taskbar below
const RECT kSecond{1920, 0, 3200, 1024};        // a 1280 x 1024 monitor on its right
const RECT kAbove{0, -1080, 1920, 0};           // one above the primary
const RECT kSmall{-1024, 200, 0, 968};          // a 1024 x 768 monitor on the left
const SIZE kMinimum{640, 480};

// The expected rectangle is compared exactly, so the centring arithmetic counts too: 1000 x 700
// centred in 1920 x 1040 starts at (1920 - 1000) / 2 = 460 and (1040 - 700) / 2 = 170.
struct PlacementCase {
    const char* what;
    RECT saved;
    std::vector<RECT> monitors;
    RECT expected;
};

TEST(WindowPlacement, SavedRectanglesAgainstMonitorSets)
{
    // With 23 and 64 passed below, the primary allows a top up to 1040 - 23 = 1017 and a left up
    // to 1920 - 64 = 1856. So a left of 1800 is kept, while 1900 becomes 1920 - 1000 = 920.
    const PlacementCase cases[] = {
        {"inside the primary: kept", {160, 135, 1600, 945}, {kPrimary}, {160, 135, 1600, 945}},
        {"on the second monitor that is there: kept", {2000, 100, 3000, 800}, {kPrimary, kSecond},
            {2000, 100, 3000, 800}},
        {"across both monitors: kept", {1500, 100, 2500, 800}, {kPrimary, kSecond}, {1500, 100, 2500, 800}},
        {"partly off the right, the title band still reachable: kept", {1800, 100, 2800, 800}, {kPrimary},
            {1800, 100, 2800, 800}},
        {"the second monitor gone: centred on the primary", {2000, 100, 3000, 800}, {kPrimary},
            {460, 170, 1460, 870}},
        {"the monitor above gone: centred on the primary", {100, -900, 1540, -90}, {kPrimary},
            {240, 115, 1680, 925}},
        {"the monitor above there: kept", {100, -900, 1540, -90}, {kPrimary, kAbove}, {100, -900, 1540, -90}},
        {"title band above the top, the rest on the screen: moved down", {100, -20, 900, 600}, {kPrimary},
            {100, 0, 900, 620}},
        {"only a sliver on the screen: moved inside its edge", {1900, 100, 2900, 800}, {kPrimary},
            {920, 100, 1920, 800}},
        {"title band below the work area: moved up", {300, 1030, 1100, 1630}, {kPrimary}, {300, 440, 1100, 1040}},
        {"larger than the monitor it is moved to: shrunk to its work area", {2000, 0, 5000, 2000}, {kPrimary},
            {0, 0, 1920, 1040}},
        {"gone from a large monitor onto a small one: shrunk, not below the minimum", {3000, 100, 5000, 1500},
            {kSmall}, {-1024, 200, 0, 968}},
        {"left of every monitor: onto the nearest one", {-3000, 300, -2000, 900}, {kPrimary, kSecond, kSmall},
            {-1012, 284, -12, 884}},
        {"far below both: onto the nearer one", {3000, 5000, 3640, 5480}, {kPrimary, kSecond},
            {2240, 272, 2880, 752}},
        {"a smaller saved size grows to the minimum", {2000, 100, 2300, 300}, {kPrimary}, {640, 280, 1280, 760}},
    };
    for (const PlacementCase& c : cases) {
        const RECT placed = frame::PlaceOnMonitors(c.saved, c.monitors, kMinimum, 23, 64);
        EXPECT_TRUE(::EqualRect(&placed, &c.expected))
            << c.what << ": " << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
    }
}

TEST(WindowPlacement, PlacedRectangleAlwaysHasItsTitleOnAMonitor)
{
    // Wherever it was left, the frame can be grabbed afterwards.
    const std::vector<RECT> monitors{kPrimary, kSecond};
    // The 1000 x 700 size is above the minimum and fits either monitor, so only the position is
    // tested.
    for (int x = -4000; x <= 6000; x += 370) {
        for (int y = -3000; y <= 4000; y += 290) {
            const RECT placed = frame::PlaceOnMonitors(RECT{x, y, x + 1000, y + 700}, monitors, kMinimum, 23, 64);
            // A single monitor has to meet all four limits; meeting some on one and the rest on
            // the other doesn't count.
            const bool onOne = (placed.top >= kPrimary.top && placed.top <= kPrimary.bottom - 23 &&
                                   placed.left <= kPrimary.right - 64 && placed.right >= kPrimary.left + 64) ||
                               (placed.top >= kSecond.top && placed.top <= kSecond.bottom - 23 &&
                                   placed.left <= kSecond.right - 64 && placed.right >= kSecond.left + 64);
            EXPECT_TRUE(onOne) << x << "," << y;
        }
    }
}

TEST(WindowPlacement, TextRoundTripAndBadTexts)
{
    // Negative coordinates are valid, as on a monitor left of or above the primary, so the signs
    // must survive.
    const frame::SavedPlacement placement{RECT{-1200, -40, 300, 900}, true};
    EXPECT_EQ(L"-1200 -40 300 900 1", frame::FormatPlacement(placement));
    const auto parsed = frame::ParsePlacement(frame::FormatPlacement(placement));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(placement, *parsed);
    // Wrong number of fields, a flag other than 0 or 1, letters, no width, bottom above top, a
    // trailing character and a fraction.
    for (const wchar_t* bad : {L"", L"1 2 3", L"1 2 3 4 5 6", L"1 2 3 4 2", L"a b c d 0", L"10 10 10 500 0",
             L"10 500 900 400 0", L"1 2 300 400 0x", L"1.5 2 300 400 0"}) {
        EXPECT_FALSE(frame::ParsePlacement(bad).has_value()) << std::wstring(bad).size();
    }
}

} // namespace
