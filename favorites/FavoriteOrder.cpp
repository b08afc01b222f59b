#include "favorites/FavoriteOrder.h"

bool ListsBefore(const FavoriteOrderKey& a, const FavoriteOrderKey& b)
{
    for (size_t i = 0; i < a.time.size(); ++i) {
        // Descending, with NULL the smallest value, as ORDER BY ... DESC puts it.
        if (a.time[i] == b.time[i]) continue;
        if (!a.time[i]) return false;
        if (!b.time[i]) return true;
        return *a.time[i] > *b.time[i];
    }
    return a.id > b.id;
}
