// The stored texts of the capture options and of the last region, and where a region may be repeated.
#include "capture/CaptureOptions.h"

#include <gtest/gtest.h>

namespace {

using capture::ParseDelay;
using capture::ParseRegion;
using capture::RegionOnMonitors;

TEST(CaptureOptions, DelaysReadBackAsWrittenAndAnythingElseAsNone)
{
    for (int seconds : capture::kDelayChoices) EXPECT_EQ(seconds, ParseDelay(capture::FormatDelay(seconds))) << seconds;
    // Not offered, not a number, or a number with more around it: none, not some other delay.
    for (const wchar_t* text : {L"", L"4", L"-3", L"03", L" 3", L"3 ", L"3s", L"1e1", L"10.0", L"99999999999"})
        EXPECT_EQ(0, ParseDelay(text)) << text;
    EXPECT_TRUE(capture::ParsePointer(capture::FormatPointer(true)));
    EXPECT_FALSE(capture::ParsePointer(capture::FormatPointer(false)));
    for (const wchar_t* text : {L"", L"true", L"2", L" 1"}) EXPECT_FALSE(capture::ParsePointer(text)) << text;
    EXPECT_EQ(L"None", capture::DelayChoiceText(0));
    EXPECT_EQ(L"10 seconds", capture::DelayChoiceText(10));
    EXPECT_EQ(3, capture::DelayChoiceIndex(10));
    EXPECT_EQ(0, capture::DelayChoiceIndex(7));
}

TEST(CaptureOptions, RegionsReadBackExactlyAndDamagedTextsNotAtAll)
{
    for (const RECT& region : {RECT{0, 0, 1, 1}, RECT{10, 20, 330, 260}, RECT{-1280, -24, -2, 1000},
             RECT{1900, 0, 3200, 1024}}) {
        RECT back{};
        ASSERT_TRUE(ParseRegion(capture::FormatRegion(region), back)) << capture::FormatRegion(region).c_str();
        EXPECT_TRUE(::EqualRect(&region, &back));
    }
    for (const wchar_t* text : {L"", L"1,2,3", L"1,2,3,4,5", L"1,2,3,", L"a,2,3,4", L"1, 2,3,4", L" 1,2,3,4",
             L"1,2,3,4 ", L"+1,2,3,4", L"1,2,-,4", L"5,0,5,9", L"0,9,8,3", L"0,0,99999999999,1", L"0;0;5;5"}) {
        RECT back{7, 7, 7, 7};
        EXPECT_FALSE(ParseRegion(text, back)) << text;
        EXPECT_EQ(7, back.left) << text; // left as it was
    }
}

TEST(CaptureOptions, ARegionIsRepeatedOnlyWhereEveryPixelIsOnAMonitor)
{
    const std::vector<RECT> one{{0, 0, 1920, 1080}};
    const std::vector<RECT> two{{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    const struct {
        RECT region;
        const std::vector<RECT>* monitors;
        bool on;
    } cases[] = {
        {{0, 0, 1920, 1080}, &one, true},
        {{100, 100, 300, 200}, &one, true},
        {{1900, 100, 1921, 200}, &one, false},      // one column off the right edge
        {{-1, 0, 10, 10}, &one, false},
        {{2000, 10, 2100, 90}, &one, false},        // on a monitor that is gone
        {{2000, 10, 2100, 90}, &two, true},
        {{1800, 10, 2100, 90}, &two, true},         // across both
        {{1800, 1000, 2100, 1030}, &two, false},    // below the smaller one's bottom
        {{10, 10, 10, 20}, &one, false},            // empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.on, RegionOnMonitors(c.region, *c.monitors))
            << c.region.left << "," << c.region.top << "," << c.region.right << "," << c.region.bottom;
}

} // namespace
