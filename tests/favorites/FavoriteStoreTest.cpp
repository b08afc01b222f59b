// The store keeps preview i with entry i whatever size the stored previews have.
#include "favorites/FavoriteCodec.h"
#include "favorites/FavoriteStore.h"

#include <gtest/gtest.h>

namespace {

kit::UniqueBitmap Filled(int width, int height, COLORREF colour)
{
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
    kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
    kit::SelectObjectGuard select(dc.get(), bitmap.get());
    kit::UniqueBrush brush(::CreateSolidBrush(colour));
    const RECT all{0, 0, width, height};
    ::FillRect(dc.get(), &all, brush.get());
    return bitmap;
}

COLORREF CentreOfImage(const FavoriteStore& store, int index)
{
    kit::WindowDC screen(nullptr);
    kit::MemoryCanvas canvas(screen.get(), PreviewSize, PreviewSize);
    ::ImageList_Draw(store.previews.get(), index, canvas.get(), 0, 0, ILD_IMAGE);
    return ::GetPixel(canvas.get(), PreviewSize / 2, PreviewSize / 2);
}

} // namespace

TEST(FavoriteStore, PreviewsOfAnotherSizeBecomeBlankSquaresAndKeepTheIndicesInStep)
{
    FavoriteStore store;
    const struct {
        int width, height;
        COLORREF colour;
        COLORREF shown;
    } previews[] = {
        {300, 150, RGB(255, 0, 0), kPreviewBackground}, // the list would cut it into two images
        {10, 10, RGB(0, 255, 0), kPreviewBackground},   // the list would take no image from it
        {150, 300, RGB(0, 0, 255), kPreviewBackground},
        {150, 150, RGB(200, 100, 0), RGB(200, 100, 0)},
    };
    for (const auto& p : previews) {
        kit::UniqueBitmap preview = Filled(p.width, p.height, p.colour);
        store.Append(FavoriteEntry{}, preview.get());
    }
    ASSERT_EQ(4u, store.entries.size());
    ASSERT_EQ(4, ::ImageList_GetImageCount(store.previews.get()));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(previews[i].shown, CentreOfImage(store, i)) << "preview " << i;
}
