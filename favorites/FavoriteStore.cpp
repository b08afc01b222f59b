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

void FavoriteStore::Append(FavoriteEntry entry, HBITMAP preview)
{
    if (IsPreviewSized(preview)) {
        ::ImageList_Add(previews.get(), preview, nullptr);
    } else {
        // A missing, damaged or wrongly sized preview: an empty square of the panel's grey, so that image i still
        // belongs to entry i.
        kit::WindowDC screen(nullptr);
        kit::UniqueBrush background(::CreateSolidBrush(kPreviewBackground));
        const RECT square{0, 0, PreviewSize, PreviewSize};
        kit::UniqueBitmap square150(::CreateCompatibleBitmap(screen.get(), PreviewSize, PreviewSize));
        {
            kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
            kit::SelectObjectGuard select(dc.get(), square150.get());
            ::FillRect(dc.get(), &square, background.get());
        }
        ::ImageList_Add(previews.get(), square150.get(), nullptr);
    }
    entries.push_back(std::move(entry));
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

void CFavoriteDB::LoadFavorites(FavoriteStore& store)
{
    SelectFavorites([&store](const FavoriteRow& row) {
        FavoriteEntry entry{row.id, row.time, row.name, SIZE{row.imagecx, row.imagecy}};
        kit::UniqueBitmap preview;
        if (row.previewLength > 0) {
            kit::WindowDC screen(nullptr);
            preview.reset(DecodeBitmapBlob(screen.get(), row.previewBytes, static_cast<size_t>(row.previewLength)));
        }
        store.Append(std::move(entry), preview.get());
    });
}

CFavoriteDB::ImageLoad CFavoriteDB::LoadFavoriteImage(int id, kit::UniqueBitmap& holder)
{
    const std::vector<unsigned char> bytes = SelectFavoriteImage(id);
    if (bytes.empty()) return ImageLoad::Empty;
    kit::WindowDC screen(nullptr);
    HBITMAP bitmap = DecodeBitmapBlob(screen.get(), bytes.data(), bytes.size());
    if (bitmap == nullptr) return ImageLoad::Damaged;
    holder.reset(bitmap);
    return ImageLoad::Loaded;
}
