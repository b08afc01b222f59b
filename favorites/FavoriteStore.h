// The favorites as the panel holds them: one entry per favorite and the previews in an image list.
#pragma once

#include "favorites/FavoriteOrder.h"
#include "kit/Handles.h"

#include <string>
#include <vector>

// One favorite as the panel holds it.
struct FavoriteEntry {
    int id = 0;
    std::wstring time;
    std::wstring name;
    SIZE imageSize{0, 0}; // of the full image, from imagecx and imagecy
    FavoriteOrderKey order; // where it is listed
    bool unread = false; // imageSize and the preview are still to be read from the row
};

// Entry i and preview i of the image list belong together.
class FavoriteStore {
public:
    static constexpr int kInitialImages = 50;
    static constexpr int kGrowImages = 50;
    // Previews gathered before they go into the image list together.
    static constexpr int kBatchImages = 16;

    FavoriteStore();
    FavoriteStore(const FavoriteStore&) = delete;
    FavoriteStore& operator=(const FavoriteStore&) = delete;

    // Adds an entry and its preview; without a preview, or with one that is not 150 x 150, a blank
    // square keeps the indices in step.
    void Append(FavoriteEntry entry, HBITMAP preview);
    // The same at `index`: the entries and previews from there on move up by one.
    void Insert(size_t index, FavoriteEntry entry, HBITMAP preview);
    // Where an entry with this key belongs among the entries, which are in listing order.
    size_t PlaceOf(const FavoriteOrderKey& order) const;
    // Makes room for `count` previews in an empty store at once, instead of growing the image list
    // step by step while they are added (each step copies every preview so far). The image list may be
    // a new one afterwards: whoever shows it must be given it again.
    void Reserve(size_t count);
    // Appends like Append, for many entries in a row: the previews are gathered and go into the image
    // list together (each addition to the list costs far more than the copying of its pixels). The
    // image list lags behind the entries until FinishAppending; every other operation finishes first.
    void AppendBatched(FavoriteEntry entry, HBITMAP preview);
    void FinishAppending();
    // Appends entries whose sizes and previews are still to be read: each gets a square in the image
    // list that SetRead fills in later. The entries' `unread` is set.
    void AppendUnread(std::vector<FavoriteEntry> listed);
    // Gives entry `index` its image size and preview (a blank square without a preview of the list's
    // size) and marks it read.
    void SetRead(size_t index, SIZE imageSize, HBITMAP preview);
    // Removes entry `index` and its preview: the entries and previews behind it move down by one, the
    // unread ones staying unread.
    void Remove(size_t index);
    // Removes every entry and every preview.
    void Clear();

    std::vector<FavoriteEntry> entries;
    kit::UniqueImageList previews; // 150 x 150, the display's colour depth, no mask

private:
    kit::UniqueBitmap batch; // kBatchImages squares side by side, made when first needed
    kit::UniqueDC batchDC;   // draws into `batch`
    kit::UniqueDC sourceDC;  // holds the preview being drawn
    int batchCount = 0;      // squares of `batch` waiting for the image list
};
