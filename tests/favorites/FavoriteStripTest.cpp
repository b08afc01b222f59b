#include "favorites/FavoriteStrip.h"

#include <gtest/gtest.h>

namespace {

TEST(FavoriteStrip, TheListIsAsWideAsWholeFavorites)
{
    const struct {
        int available, spacing, width, whole;
    } cases[] = {
        {988, 193, 965, 5}, {965, 193, 965, 5}, {964, 193, 772, 4}, {193, 193, 193, 1},
        {150, 193, 150, 1}, // not even one fits: the list takes what there is
        {0, 193, 0, 1},     {-5, 193, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(c.width, strip::StripWidth(c.available, c.spacing));
        EXPECT_EQ(c.whole, strip::WholeFavorites(strip::StripWidth(c.available, c.spacing), c.spacing));
    }
}

TEST(FavoriteStrip, PagingAndShowingAnItemStopAtTheEnds)
{
    const struct {
        strip::View view;
        int pagedLeft, pagedRight;
    } pages[] = {
        {{14, 5, 0}, 0, 5},  {{14, 5, 5}, 0, 9},  {{14, 5, 9}, 4, 9}, // the last page shows the last favorite
        {{14, 5, 3}, 0, 8},  {{4, 5, 0}, 0, 0},   {{0, 5, 0}, 0, 0},  // fewer than fit: nothing moves
        {{14, 5, 12}, 7, 9},                                         // a row that stood too far is brought back
    };
    for (const auto& c : pages) {
        SCOPED_TRACE(c.view.first);
        EXPECT_EQ(c.pagedLeft, strip::PagedFirst(c.view, -1));
        EXPECT_EQ(c.pagedRight, strip::PagedFirst(c.view, +1));
    }
    const strip::View view{14, 5, 4};
    const struct {
        int item, first;
    } shows[] = {{4, 4}, {8, 4}, {9, 5}, {13, 9}, {3, 3}, {0, 0}, {20, 9}, {-1, 0}};
    for (const auto& c : shows) EXPECT_EQ(c.first, strip::FirstShowing(view, c.item)) << c.item;
}

TEST(FavoriteStrip, ScrollPositionsAndWheelNotches)
{
    EXPECT_EQ(0, strip::FirstAt(0, 193));
    EXPECT_EQ(0, strip::FirstAt(96, 193));
    EXPECT_EQ(1, strip::FirstAt(97, 193));
    EXPECT_EQ(9, strip::FirstAt(1737, 193));
    EXPECT_EQ(0, strip::FirstAt(-40, 193));

    // A fine-grained wheel sends parts of a notch: they add up, in either direction.
    int pending = 0;
    EXPECT_EQ(1, strip::WheelNotches(pending, 120));
    EXPECT_EQ(0, strip::WheelNotches(pending, 60));
    EXPECT_EQ(1, strip::WheelNotches(pending, 60));
    EXPECT_EQ(-2, strip::WheelNotches(pending, -240));
    EXPECT_EQ(0, strip::WheelNotches(pending, -100));
    EXPECT_EQ(0, strip::WheelNotches(pending, 100));
    EXPECT_EQ(0, pending);
}

} // namespace
