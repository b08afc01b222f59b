// The order in which the panel lists favorites: newest first by the numbers of the time text, the
// later saved (greater id) first among equal times. SQLite computes the numbers as it reads the rows
// (see FavoriteTable.cpp); the panel keeps them with each entry, in order, so that a new favorite finds
// its place by a binary search instead of a listing of the table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A favorite's row id in tbl_favorite, everywhere it is kept or passed.
using FavoriteId = std::int64_t;

struct FavoriteOrderKey {
    // Year, month, day, hour, minute and second as SQLite's CAST(... AS INTEGER) reads them from the
    // time text; nothing where the text is NULL. Nothing lists after every number.
    std::array<std::optional<int64_t>, 6> time;
    FavoriteId id = 0;
};

// A favorite as the listing finds it: where it is listed and the time it shows.
struct ListedFavorite {
    FavoriteOrderKey order; // its id included
    std::wstring time;
};

// True when `a` is listed before `b`.
bool ListsBefore(const FavoriteOrderKey& a, const FavoriteOrderKey& b);
