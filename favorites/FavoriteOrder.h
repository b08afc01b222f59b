// The order in which the panel lists favorites: newest first by the numbers of the time text, the
// later saved (greater id) first among equal times. SQLite computes the numbers (see FavoriteDB.cpp);
// keeping them with each entry lets a new favorite find its place without listing the table again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

struct FavoriteOrderKey {
    // Year, month, day, hour, minute and second as SQLite's CAST(... AS INTEGER) reads them from the
    // time text; nothing where the text is NULL. Nothing lists after every number.
    std::array<std::optional<int64_t>, 6> time;
    int64_t id = 0;
};

// True when `a` is listed before `b`.
bool ListsBefore(const FavoriteOrderKey& a, const FavoriteOrderKey& b);
