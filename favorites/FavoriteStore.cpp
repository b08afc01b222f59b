#include "favorites/FavoriteStore.h"

#include "favorites/BlobLayout.h"
#include "favorites/FavoriteCodec.h"
#include "favorites/FavoriteTable.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

FavoriteStore::FavoriteStore()
    : previews(::ImageList_Create(PreviewSize, PreviewSize, ILC_COLORDDB, kInitialImages, kGrowImages))
{
}

namespace {

// The image list cuts a wider bitmap into several images and takes none from a narrower one, so only
// a preview of exactly the list's size keeps image i with entry i.
bool IsPreviewSized(HBITMAP bitmap)
{
    BITMAP description{};
    return bitmap != nullptr && ::GetObjectW(bitmap, sizeof(description), &description) != 0 &&
           description.bmWidth == PreviewSize && description.bmHeight == PreviewSize;
}

// One square of the panel's grey, for a favorite without a usable preview (missing, damaged or
// wrongly sized), so that image i still belongs to entry i.
kit::UniqueBitmap MakeBlankSquare()
{
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap blank(CreateWorkBitmap(screen.get(), PreviewSize, PreviewSize));
    kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
    kit::SelectObjectGuard select(dc.get(), blank.get());
    kit::UniqueBrush background(::CreateSolidBrush(kPreviewBackground));
    const RECT square{0, 0, PreviewSize, PreviewSize};
    ::FillRect(dc.get(), &square, background.get());
    return blank;
}

// The preview itself when it has the list's size, else a blank square, made into `blank`.
HBITMAP UsablePreview(HBITMAP preview, kit::UniqueBitmap& blank)
{
    if (IsPreviewSized(preview)) return preview;
    blank = MakeBlankSquare();
    return blank.get();
}

} // namespace

void FavoriteStore::Append(FavoriteEntry entry, HBITMAP preview) { Insert(entries.size(), std::move(entry), preview); }

void FavoriteStore::Insert(size_t index, FavoriteEntry entry, HBITMAP preview)
{
    if (index > entries.size()) index = entries.size();
    kit::UniqueBitmap blank;
    preview = UsablePreview(preview, blank);
    entry.image = -1;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
    InsertOwner(index);
    // The square need not be next to its neighbours': each entry knows its own.
    const int square = TakeSquare(index, preview);
    if (square < 0) return;
    ::ImageList_Replace(previews.get(), square, preview, nullptr);
}

int FavoriteStore::TakeSquare(size_t index, HBITMAP preview)
{
    int square = -1;
    for (size_t i = 0; i < owners.size() && square < 0; ++i) {
        if (owners[i] < 0) square = static_cast<int>(i);
    }
    if (square < 0 && cached && owners.size() >= static_cast<size_t>(kCachedPreviews)) {
        // The entry farthest from the one being read gives up its preview: it is read again should it
        // come into view.
        size_t farthest = 0;
        long long distance = -1;
        for (size_t i = 0; i < owners.size(); ++i) {
            const long long d = std::llabs(static_cast<long long>(owners[i]) - static_cast<long long>(index));
            if (d > distance) {
                distance = d;
                farthest = i;
            }
        }
        FavoriteEntry& evicted = entries[static_cast<size_t>(owners[farthest])];
        evicted.image = -1;
        evicted.unread = true;
        square = static_cast<int>(farthest);
    }
    if (square < 0 && cached) {
        // All the cache's squares at once: the image list copies every square it has whenever its
        // count is set, so one at a time would copy the cache over and over.
        const size_t had = owners.size();
        if (!::ImageList_SetImageCount(previews.get(), static_cast<UINT>(kCachedPreviews))) return -1;
        owners.resize(static_cast<size_t>(kCachedPreviews), -1);
        square = static_cast<int>(had);
    }
    if (square < 0) {
        // A new square at the end of the image list (which grows by kGrowImages at a time), filled by
        // the caller.
        square = ::ImageList_Add(previews.get(), preview, nullptr);
        if (square < 0) return -1;
        owners.resize(static_cast<size_t>(square) + 1, -1);
    }
    owners[static_cast<size_t>(square)] = static_cast<int>(index);
    entries[index].image = square;
    return square;
}

void FavoriteStore::FreeSquare(size_t index)
{
    const int square = entries[index].image;
    if (square >= 0 && static_cast<size_t>(square) < owners.size()) owners[static_cast<size_t>(square)] = -1;
    entries[index].image = -1;
}

void FavoriteStore::InsertOwner(size_t index)
{
    for (int& owner : owners) {
        if (owner >= static_cast<int>(index)) ++owner;
    }
}

void FavoriteStore::RemoveOwner(size_t index)
{
    for (int& owner : owners) {
        if (owner > static_cast<int>(index)) --owner;
    }
}

bool FavoriteStore::DrawPreview(size_t index, HDC dc, int x, int y) const
{
    if (index >= entries.size() || entries[index].image < 0) return false;
    return ::ImageList_Draw(previews.get(), entries[index].image, dc, x, y, ILD_IMAGE) != FALSE;
}

void FavoriteStore::AppendListed(std::vector<ListedFavorite> listed)
{
    cached = true;
    std::sort(listed.begin(), listed.end(),
        [](const ListedFavorite& a, const ListedFavorite& b) { return ListsBefore(a.order, b.order); });
    entries.reserve(entries.size() + listed.size());
    for (ListedFavorite& favorite : listed) {
        FavoriteEntry entry;
        entry.id = favorite.order.id;
        entry.order = favorite.order;
        entry.time = std::move(favorite.time);
        entry.unread = true;
        entry.listedOnly = true;
        entries.push_back(std::move(entry));
    }
}

void FavoriteStore::SetRead(size_t index, SIZE imageSize, HBITMAP preview)
{
    if (index >= entries.size()) return;
    kit::UniqueBitmap blank;
    preview = UsablePreview(preview, blank);
    const int square = entries[index].image >= 0 ? entries[index].image : TakeSquare(index, preview);
    if (square >= 0) ::ImageList_Replace(previews.get(), square, preview, nullptr);
    entries[index].imageSize = imageSize;
    entries[index].unread = square < 0;
}

void FavoriteStore::Remove(size_t index)
{
    if (index >= entries.size()) return;
    // Its square stays in the image list for the next entry that needs one.
    FreeSquare(index);
    RemoveOwner(index);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

size_t FavoriteStore::PlaceOf(const FavoriteOrderKey& order) const
{
    const auto place = std::partition_point(entries.begin(), entries.end(),
        [&order](const FavoriteEntry& entry) { return ListsBefore(entry.order, order); });
    return static_cast<size_t>(place - entries.begin());
}

void FavoriteStore::Clear()
{
    entries.clear();
    owners.clear();
    cached = false;
    ::ImageList_Remove(previews.get(), -1);
}

namespace {

FavoriteEntry EntryOf(const FavoriteRow& row)
{
    FavoriteEntry entry{row.id, row.time, row.name, SIZE{row.imagecx, row.imagecy}, row.order};
    entry.redactions = row.redactions;
    return entry;
}

using Exception = CDatabase::CSQLite3Exception;

} // namespace

db::Result FavoriteStore::ListIds(FavoriteTable& table, bool& listed)
{
    listed = false;
    if (!table.Database().FinishOpenWhenFree()) return db::Result::Ok();
    std::vector<ListedFavorite> found;
    try {
        if (!table.SelectFavoriteOrder(found)) return db::Result::Ok();
    } catch (const Exception& e) {
        // The store stays with what it held, usually nothing.
        listed = true;
        return table.Database().Record(e);
    }
    AppendListed(std::move(found));
    listed = true;
    return db::Result::Ok();
}

db::Result FavoriteStore::ReadEntry(FavoriteTable& table, size_t index, EntryRead& read)
{
    read = EntryRead::Gone;
    if (index >= entries.size()) return db::Result::Ok();
    kit::WindowDC screen(nullptr);
    PreviewDecoder decoder(screen.get());
    int stepped = SQLITE_DONE;
    try {
        stepped = table.SelectWholeFavorite(entries[index].order.id, [&](const FavoriteRow& row) {
            FavoriteEntry& entry = entries[index];
            entry.name = row.name;
            entry.time = row.time;
            entry.order = row.order;
            entry.listedOnly = false;
            entry.redactions = row.redactions;
            SetRead(index, SIZE{row.imagecx, row.imagecy},
                decoder.Decode(row.previewBytes, static_cast<size_t>(row.previewLength)));
        });
    } catch (const Exception& e) {
        read = EntryRead::Held;
        return table.Database().Record(e);
    }
    read = stepped == SQLITE_ROW ? EntryRead::Read : stepped == SQLITE_BUSY ? EntryRead::Held : EntryRead::Gone;
    return db::Result::Ok();
}

db::Result FavoriteStore::ReadEnds(FavoriteTable& table, size_t first, size_t count, bool& read)
{
    read = true;
    std::vector<size_t> indices;
    std::vector<FavoriteId> ids;
    for (size_t i = first; i < entries.size() && indices.size() < count; ++i) {
        if (!entries[i].unread) continue;
        indices.push_back(i);
        ids.push_back(entries[i].order.id);
    }
    if (ids.empty()) return db::Result::Ok();
    // Whatever could not be read is shown blank rather than tried again on every paint; only what the
    // file was too busy to give is left to be read again.
    bool busy = false;
    const kit::ScopeExit settle([this, &indices, &busy] {
        if (busy) return;
        for (size_t index : indices) {
            if (!entries[index].unread) continue;
            entries[index].listedOnly = false;
            SetRead(index, SIZE{0, 0}, nullptr);
        }
    });
    kit::WindowDC screen(nullptr);
    PreviewDecoder decoder(screen.get());
    try {
        busy = !table.SelectFavoriteRows(ids, [&](size_t k, const FavoriteRow* row) {
            FavoriteEntry& entry = entries[indices[k]];
            if (row == nullptr) {
                entry.listedOnly = false;
                SetRead(indices[k], SIZE{0, 0}, nullptr);
                return;
            }
            if (entry.listedOnly) {
                entry.name = row->name;
                entry.time = row->time;
                entry.order = row->order;
                entry.listedOnly = false;
            }
            entry.redactions = row->redactions;
            SetRead(indices[k], SIZE{row->imagecx, row->imagecy},
                decoder.Decode(row->previewBytes, static_cast<size_t>(row->previewLength)));
        });
    } catch (const Exception& e) {
        return table.Database().Record(e);
    }
    read = !busy;
    return db::Result::Ok();
}

db::Result FavoriteStore::LoadFavorite(FavoriteTable& table, FavoriteId id, int& index)
{
    kit::WindowDC screen(nullptr);
    PreviewDecoder decoder(screen.get());
    index = -1;
    try {
        table.SelectFavorite(id, [&](const FavoriteRow& row) {
            const size_t place = PlaceOf(row.order);
            Insert(place, EntryOf(row), decoder.Decode(row.previewBytes, static_cast<size_t>(row.previewLength)));
            index = static_cast<int>(place);
        });
    } catch (const Exception& e) {
        return table.Database().Record(e);
    }
    return db::Result::Ok();
}
