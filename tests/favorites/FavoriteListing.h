// The favorites as the panel reads them, for tests that look at all of them: the order in one pass
// over the table, sorted, then the rows by their ids.
#pragma once

#include "favorites/FavoriteCodec.h"
#include "favorites/FavoriteStore.h"
#include "tests/FavoriteFile.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace test {

// Hands every favorite whole to the handler, newest first, while its preview bytes are valid.
inline void EachFavorite(FavoriteTable& db, const std::function<void(const FavoriteRow&)>& handler)
{
    std::vector<ListedFavorite> listed;
    db.SelectFavoriteOrder(listed);
    std::sort(listed.begin(), listed.end(),
        [](const ListedFavorite& a, const ListedFavorite& b) { return ListsBefore(a.order, b.order); });
    std::vector<FavoriteId> ids;
    for (const ListedFavorite& favorite : listed) ids.push_back(favorite.order.id);
    db.SelectFavoriteRows(ids, [&](size_t, const FavoriteRow* row) {
        if (row != nullptr) handler(*row);
    });
}

// Appends every favorite whole to the store, newest first, one entry and preview at a time: the
// file's favorites read another way than the panel's listing, which keeps every preview.
inline void AppendEveryFavorite(FavoriteTable& db, FavoriteStore& store)
{
    kit::WindowDC screen(nullptr);
    PreviewDecoder decoder(screen.get());
    EachFavorite(db, [&](const FavoriteRow& row) {
        store.Append(FavoriteEntry{row.id, row.time, row.name, SIZE{row.imagecx, row.imagecy}, row.order},
            decoder.Decode(row.previewBytes, static_cast<size_t>(row.previewLength)));
    });
}

} // namespace test
