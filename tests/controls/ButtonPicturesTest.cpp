/*
 * Checks the bitmap resources of the buttons and the image lists that LoadButtonPictures builds
 * from them. The resource ids carry the scale: a 100 % picture has an id below IDB_SCALE_STEP, and
 * at step n of kPictureScales the same picture has that id plus n times IDB_SCALE_STEP. The tests
 * compare sizes, then ask for a picture or scale that is lacking, and last compare the pixels
 * drawn from the lists.
 */
#include "controls/ButtonPictures.h"
#include "kit/Dpi.h"
#include "kit/Handles.h"
#include "kit/Module.h"
#include "res/resource.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

BOOL CALLBACK CollectBitmap(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    // Resources named by a string are skipped, as the id arithmetic needs numbers.
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<int>*>(found)->push_back(static_cast<int>(
        reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

SIZE BitmapSize(int id)
{
    kit::UniqueBitmap bitmap(::LoadBitmapW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(id)));
    BITMAP info{};
    // A bitmap that cannot be loaded gives 0 by 0, so a missing picture shows up as a wrong size.
    if (!bitmap || ::GetObjectW(bitmap.get(), sizeof(info), &info) == 0) return SIZE{};
    return SIZE{info.bmWidth, info.bmHeight};
}

// Every button picture is drawn at every scale the interface uses, in the size of the 100 % picture at
// that scale: a button never falls back to a stretched or missing picture.
TEST(ButtonPictures, EveryPictureIsDrawnAtEveryScale)
{
    std::vector<int> ids;
    ::EnumResourceNamesW(kit::g_module.ResourceInstance(), RT_BITMAP, &CollectBitmap, reinterpret_cast<LONG_PTR>(&ids));
    std::vector<int> base;
    for (int id : ids)
        if (id < IDB_SCALE_STEP) base.push_back(id);
    ASSERT_GE(base.size(), 58u);
    // Catches what the loop below cannot see: a scaled picture whose base is gone is never looked
    // up, but it makes ids longer than base times the number of scales.
    EXPECT_EQ(base.size() * std::size(kit::kPictureScales), ids.size()) << "no picture without its 100 % one";
    for (int id : base) {
        const SIZE original = BitmapSize(id);
        for (int step = 1; step < static_cast<int>(std::size(kit::kPictureScales)); ++step) {
            const int scale = kit::kPictureScales[step];
            const SIZE scaled = BitmapSize(id + step * IDB_SCALE_STEP);
            EXPECT_EQ(controls::ScaleForPictures(original.cx, scale), scaled.cx) << id << " at " << scale;
            EXPECT_EQ(controls::ScaleForPictures(original.cy, scale), scaled.cy) << id << " at " << scale;
        }
    }
}

TEST(ButtonPictures, AScaleThatLacksAPictureGivesNoListAtAll)
{
    kit::UniqueImageList whole(controls::LoadButtonPictures(SIZE{48, 48}, {IDB_COPY_NORMAL, IDB_COPY_HOVER}, 150));
    ASSERT_TRUE(whole);
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(whole.get(), &cx, &cy);
    // 48 at 150 % is 48 * 150 / 100 = 72.
    EXPECT_EQ(72, cx);
    EXPECT_EQ(2, ::ImageList_GetImageCount(whole.get()));
    EXPECT_FALSE(kit::UniqueImageList(controls::LoadButtonPictures(SIZE{48, 48}, {IDB_COPY_NORMAL, 9999}, 150)));
    // The picture exists, but not at 110 %: the loader must give nothing rather than take the
    // nearest scale.
    EXPECT_FALSE(kit::UniqueImageList(controls::LoadButtonPictures(SIZE{48, 48}, {IDB_COPY_NORMAL}, 110)));
}

} // namespace

namespace {

// One picture of the list drawn onto a canvas filled with `background`.
test::Pixels DrawPicture(HIMAGELIST list, int index, COLORREF background)
{
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(list, &cx, &cy);
    kit::WindowDC screen(nullptr);
    BITMAPINFO info{};
    // The negative height makes the rows run from top to bottom.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    kit::UniqueBitmap canvas(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
    {
        // The inner scope takes canvas out of the DC before ReadBitmap gets it.
        kit::SelectObjectGuard select(dc.get(), canvas.get());
        kit::UniqueBrush brush(::CreateSolidBrush(background));
        const RECT whole{0, 0, cx, cy};
        ::FillRect(dc.get(), &whole, brush.get());
        ::ImageList_Draw(list, index, dc.get(), 0, 0, ILD_NORMAL);
    }
    return test::ReadBitmap(canvas.get());
}

} // namespace

// Every picture of a list, at every scale, is drawn exactly as the artwork has it and in the order it
// was asked for, whatever lies behind it: no pixel is taken for a transparent colour.
TEST(ButtonPictures, DrawTheArtworkPixelForPixel)
{
    std::vector<int> ids;
    ::EnumResourceNamesW(kit::g_module.ResourceInstance(), RT_BITMAP, &CollectBitmap, reinterpret_cast<LONG_PTR>(&ids));
    std::vector<int> square; // the tool buttons' pictures: one list can hold them all
    for (int id : ids)
        if (id < IDB_SCALE_STEP && BitmapSize(id).cx == 48 && BitmapSize(id).cy == 48) square.push_back(id);
    // Without a lower bound, an empty selection would let the pixel loops pass with nothing
    // compared.
    ASSERT_GE(square.size(), 40u);
    for (int step = 0; step < static_cast<int>(std::size(kit::kPictureScales)); ++step) {
        const int scale = kit::kPictureScales[step];
        kit::UniqueImageList list(controls::LoadButtonPictures(SIZE{48, 48}, square, scale));
        ASSERT_TRUE(list) << scale;
        ASSERT_EQ(static_cast<int>(square.size()), ::ImageList_GetImageCount(list.get()));
        for (size_t i = 0; i < square.size(); ++i) {
            // List index i belongs to square[i], so pictures loaded in a wrong order show up as
            // wrong pixels.
            const int id = square[i] + step * IDB_SCALE_STEP;
            kit::UniqueBitmap artwork(::LoadBitmapW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(id)));
            const test::Pixels expected = test::ReadBitmap(artwork.get());
            // A pixel treated as transparent shows the background, which goes unnoticed only where
            // both colours are equal: a lost magenta pixel looks right on RGB(255, 0, 255) but
            // turns black on RGB(0, 0, 0).
            for (COLORREF background : {RGB(245, 245, 245), RGB(0, 0, 0), RGB(255, 0, 255)}) {
                const test::Pixels drawn = DrawPicture(list.get(), static_cast<int>(i), background);
                ASSERT_EQ(expected.width, drawn.width) << id;
                ASSERT_EQ(expected.height, drawn.height) << id;
                EXPECT_TRUE(expected.data == drawn.data) << id << " on " << std::hex << background;
            }
        }
    }
}
