#include "favorites/FavoriteStore.h"

#include "favorites/BlobLayout.h"
#include "favorites/FavoriteCodec.h"
#include "favorites/FavoriteDB.h"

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

} // namespace

void FavoriteStore::Append(FavoriteEntry entry, HBITMAP preview) { Insert(entries.size(), std::move(entry), preview); }

void FavoriteStore::Insert(size_t index, FavoriteEntry entry, HBITMAP preview)
{
    if (index > entries.size()) index = entries.size();
    kit::UniqueBitmap blank;
    if (!IsPreviewSized(preview)) {
        // A missing, damaged or wrongly sized preview: an empty square of the panel's grey, so that image i still
        // belongs to entry i.
        kit::WindowDC screen(nullptr);
        kit::UniqueBrush background(::CreateSolidBrush(kPreviewBackground));
        const RECT square{0, 0, PreviewSize, PreviewSize};
        blank.reset(::CreateCompatibleBitmap(screen.get(), PreviewSize, PreviewSize));
        {
            kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
            kit::SelectObjectGuard select(dc.get(), blank.get());
            ::FillRect(dc.get(), &square, background.get());
        }
        preview = blank.get();
    }
    HIMAGELIST list = previews.get();
    const int last = ::ImageList_Add(list, preview, nullptr);
    if (last >= 0 && index < entries.size()) {
        // The image list only appends: the previews behind the place move up one by one, from the end.
        for (int i = last; i > static_cast<int>(index); --i) ::ImageList_Copy(list, i, list, i - 1, ILCF_MOVE);
        ::ImageList_Replace(list, static_cast<int>(index), preview, nullptr);
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

size_t FavoriteStore::PlaceOf(const FavoriteOrderKey& order) const
{
    size_t place = 0;
    while (place < entries.size() && ListsBefore(entries[place].order, order)) ++place;
    return place;
}

void FavoriteStore::Reserve(size_t count)
{
    if (!entries.empty() || count <= static_cast<size_t>(kInitialImages)) return;
    previews.reset(::ImageList_Create(PreviewSize, PreviewSize, ILC_COLORDDB, static_cast<int>(count), kGrowImages));
}

void FavoriteStore::Clear()
{
    entries.clear();
    ::ImageList_Remove(previews.get(), -1);
}

int64_t CFavoriteDB::SaveFavorite(HBITMAP image, HBITMAP preview, const std::wstring& name)
{
    if (image == nullptr) return -2;

    kit::WindowDC screen(nullptr);
    const std::vector<uint8_t> imageBlob = EncodeBitmapBlob(screen.get(), image);
    const std::vector<uint8_t> previewBlob = EncodeBitmapBlob(screen.get(), preview);
    const std::wstring time = FormatFavoriteTime();
    if (imageBlob.empty() || previewBlob.empty()) return -1;

    BITMAP description{};
    ::GetObjectW(image, sizeof(description), &description);
    int64_t result = -1;
    try {
        result = InsertFavorite(name, time, imageBlob.data(), static_cast<int>(imageBlob.size()), previewBlob.data(),
            static_cast<int>(previewBlob.size()), description.bmWidth, description.bmHeight);
    } catch (const CSQLite3Exception& e) {
        lastError += e.message;
    }
    return result;
}

namespace {

FavoriteEntry EntryOf(const FavoriteRow& row)
{
    return FavoriteEntry{row.id, row.time, row.name, SIZE{row.imagecx, row.imagecy}, row.order};
}

} // namespace

void CFavoriteDB::LoadFavorites(FavoriteStore& store)
{
    kit::WindowDC screen(nullptr);
    PreviewDecoder decoder(screen.get());
    SelectFavorites(
        [&](const FavoriteRow& row) {
            store.Append(EntryOf(row), decoder.Decode(row.previewBytes, static_cast<size_t>(row.previewLength)));
        },
        [&](size_t count) { store.Reserve(count); });
}

int CFavoriteDB::LoadFavorite(int64_t id, FavoriteStore& store)
{
    kit::WindowDC screen(nullptr);
    PreviewDecoder decoder(screen.get());
    int index = -1;
    SelectFavorite(id, [&](const FavoriteRow& row) {
        const size_t place = store.PlaceOf(row.order);
        store.Insert(place, EntryOf(row), decoder.Decode(row.previewBytes, static_cast<size_t>(row.previewLength)));
        index = static_cast<int>(place);
    });
    return index;
}

namespace {

// A 32-bit image for a 32-bit screen (what every capture is there) is read from the file straight into
// the bits of a bitmap: its pixels are those the screen-compatible bitmap from DecodeBitmapBlob would
// hold, without the value copied into memory first and then converted. Null for anything else, or when
// something does not fit, for the general way to deal with.
HBITMAP ReadImageDirectly(CFavoriteDB& db, HDC screen, int id)
{
    if (::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES) != 32) return nullptr;
    CFavoriteDB::ImageBlob blob(db, id);
    uint8_t header[kBlobHeaderSize];
    if (!blob.IsOpen() || !blob.Read(header, sizeof(header), 0)) return nullptr;
    // Only the header is read here: the blob's length stands in for the bytes behind it.
    const std::optional<BlobInfo> layout = ValidateBlob(header, blob.Size());
    if (!layout || layout->header.bitsPerPixel != 32) return nullptr;
    void* bits = nullptr;
    kit::UniqueBitmap bitmap(
        ::CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr || !blob.Read(bits, layout->pixelBytes, layout->pixelOffset)) return nullptr;
    return bitmap.release();
}

} // namespace

CFavoriteDB::ImageLoad CFavoriteDB::LoadFavoriteImage(int id, kit::UniqueBitmap& holder)
{
    {
        kit::WindowDC screen(nullptr);
        if (HBITMAP bitmap = ReadImageDirectly(*this, screen.get(), id)) {
            holder.reset(bitmap);
            return ImageLoad::Loaded;
        }
    }
    // Decoded straight from the statement's bytes: a copy of them would cost as much as the decoding.
    ImageLoad load = ImageLoad::Empty;
    ReadFavoriteImage(id, [&](const unsigned char* bytes, size_t length) {
        kit::WindowDC screen(nullptr);
        HBITMAP bitmap = DecodeBitmapBlob(screen.get(), bytes, length);
        load = bitmap != nullptr ? ImageLoad::Loaded : ImageLoad::Damaged;
        if (bitmap != nullptr) holder.reset(bitmap);
    });
    return load;
}
