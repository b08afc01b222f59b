// The favorites as the panel holds them: one entry per favorite and the previews in an image list.
#pragma once

#include "db/Result.h"
#include "favorites/FavoriteOrder.h"
#include "kit/Handles.h"

#include <string>
#include <vector>

class FavoriteTable;

// One favorite as the panel holds it.
struct FavoriteEntry {
    FavoriteId id = 0;
    std::wstring time;
    std::wstring name;
    SIZE imageSize{0, 0}; // of the full image, from imagecx and imagecy
    FavoriteOrderKey order; // where it is listed
    bool unread = false; // imageSize and the preview are still to be read from the row
    bool listedOnly = false; // only the id, time and order are known yet: the name is read with the rest
    int image = -1; // the square of the image list that holds its preview; -1 while it has none
    int redactions = 0; // redactions among its stored shapes not yet burnt into its image
};

// The entries are in listing order (ListsBefore). Each entry keeps the square of the image list that
// holds its preview. A store filled entry by entry holds a square for every entry; one filled from the
// listing (AppendListed) holds the previews of the entries read last only, at most kCachedPreviews of them, and gives the squares of those farthest
// from the ones being read to the next ones, which makes those entries unread again.
class FavoriteStore {
public:
    static constexpr int kInitialImages = 50;
    static constexpr int kGrowImages = 50;
    // About five screens of the widest strip: the previews around the view stay when it moves by a
    // page or two.
    static constexpr int kCachedPreviews = 96;

    FavoriteStore();
    FavoriteStore(const FavoriteStore&) = delete;
    FavoriteStore& operator=(const FavoriteStore&) = delete;

    // Adds an entry and its preview; without a preview, or with one that is not 150 x 150, a blank
    // square keeps the indices in step.
    void Append(FavoriteEntry entry, HBITMAP preview);
    // The same at `index`: the entries and previews from there on move up by one.
    void Insert(size_t index, FavoriteEntry entry, HBITMAP preview);
    // Where an entry with this key belongs among the entries, which are in listing order: a binary
    // search.
    size_t PlaceOf(const FavoriteOrderKey& order) const;
    // Appends the favorites as the listing found them, sorted into listing order first; they get no
    // square until read. The entries' `unread` and `listedOnly` are set.
    void AppendListed(std::vector<ListedFavorite> listed);
    // Gives entry `index` its image size and preview (a blank square without a preview of the list's
    // size) and marks it read.
    void SetRead(size_t index, SIZE imageSize, HBITMAP preview);
    // Draws the preview of entry `index` at (x, y); false, with nothing drawn, while it has none.
    bool DrawPreview(size_t index, HDC dc, int x, int y) const;
    // Removes entry `index` and its preview: the entries and previews behind it move down by one, the
    // unread ones staying unread.
    void Remove(size_t index);
    // Removes every entry and every preview.
    void Clear();
    // Filled from the listing: the previews are a cache of those read last.
    bool Cached() const { return cached; }

    // The panel's reads from the table. None raises: each hands its failure back, the message also
    // being in the database's log.
    // Appends every favorite, newest first, with its id, time and place (AppendListed): the panel
    // reads the rest of those it shows (ReadEnds). Never waits for the file: `listed` false, with
    // nothing appended, while another process holds it, to be listed again later.
    db::Result ListIds(FavoriteTable& table, bool& listed);
    // Reads the sizes and previews of up to `count` unread entries from entry `first` on, with the
    // names, times and places of those of which only the id was listed, never waiting for the file:
    // this is done while the list paints. `read` false when another process held the file; the
    // entries it kept from being read stay unread, to be read again later. Otherwise every one of them
    // is read afterwards, with a blank preview where its row is gone or could not be read, also when
    // the reading failed.
    db::Result ReadEnds(FavoriteTable& table, size_t first, size_t count, bool& read);
    enum class EntryRead { Read, Gone, Held };
    // Reads entry `index` whole (name, time, place, size and preview) now, as a command on it needs
    // it, waiting for another process's lock as a write does: Gone when its row is no longer in the
    // file, Held when the file stayed locked; the entry is unchanged then, and on a failure.
    db::Result ReadEntry(FavoriteTable& table, size_t index, EntryRead& read);
    // Puts the favorite with this id into its place in the listing order, found by a binary search of
    // the entries. `index` is its index; -1 when there is no such row or it cannot be read.
    db::Result LoadFavorite(FavoriteTable& table, FavoriteId id, int& index);

    std::vector<FavoriteEntry> entries;
    kit::UniqueImageList previews; // 150 x 150, the display's colour depth, no mask

private:
    // A square for entry `index`: a free one, a new one (holding `preview`), or, once the store holds
    // kCachedPreviews, the one of the entry farthest from `index`. -1 when the image list cannot grow.
    int TakeSquare(size_t index, HBITMAP preview);
    // Gives the entry's square back, to be used again by the next entry that needs one.
    void FreeSquare(size_t index);
    void InsertOwner(size_t index); // the entries from `index` on moved up by one
    void RemoveOwner(size_t index); // the entry at `index` gone, the ones behind moved down by one

    // The entry each square of the image list belongs to; -1 for a free square.
    std::vector<int> owners;
    bool cached = false; // filled from the listing: the squares are a cache
};
