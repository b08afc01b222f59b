// The database file with the favorites' table, opened apart from any session, as the tests and the
// benchmark make and read their fixtures: a CDatabase with the favorites' steps, and their table.
#pragma once

#include "favorites/FavoriteImages.h"
#include "favorites/FavoriteTable.h"

namespace test {

struct FavoriteFile : CDatabase, FavoriteTable {
    FavoriteFile() : FavoriteTable(static_cast<CDatabase&>(*this)) { RegisterFavoriteSchema(*this); }

    // RenameFavorite in one value: nothing failed, and the row was there to take the name.
    bool Renamed(FavoriteId id, const std::wstring& name)
    {
        bool renamed = false;
        return RenameFavorite(id, name, renamed) && renamed;
    }
    // LoadFavoriteImage's outcome, a failure included (Damaged).
    ImageLoad LoadImage(FavoriteId id, kit::UniqueBitmap& holder)
    {
        ImageLoad load = ImageLoad::Damaged;
        LoadFavoriteImage(*this, id, holder, load);
        return load;
    }
};

} // namespace test
