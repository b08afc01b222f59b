/*
 * Checks the bitmaps in the resources against the scales the interface uses, and the image lists
 * loaded from them. The first test enumerates the bitmap ids, takes those below IDB_SCALE_STEP as
 * the 100 % pictures and looks up each scaled one at a fixed id distance. The second loads lists
 * directly and expects either a complete one or none.
 */
#include "controls/ButtonPictures.h"
#include "kit/Dpi.h"
#include "kit/Module.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// Called once per bitmap resource, with the vector passed through the LONG_PTR. Resources named by
// a string have no number and are skipped; returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectBitmap(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<int>*>(found)->push_back(static_cast<int>(
        reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

// Gives a zero size when the bitmap is absent, so a missing scaled picture shows up as a size
// mismatch in the caller.
SIZE BitmapSize(int id)
{
    kit::UniqueBitmap bitmap(::LoadBitmapW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(id)));
    BITMAP info{};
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
    // The loop below starts from the base ids and would not notice a scaled picture without a
    // base; the total count does.
    EXPECT_EQ(base.size() * std::size(kit::kPictureScales), ids.size()) << "no picture without its 100 % one";
    for (int id : base) {
        const SIZE original = BitmapSize(id);
        // Step 0 is the 100 % picture itself, so comparing starts at 1.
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
    // 48 pixels at 150 % are 48 * 150 / 100 = 72.
    EXPECT_EQ(72, cx);
    EXPECT_EQ(2, ::ImageList_GetImageCount(whole.get()));
    // One id without a picture is enough to lose the whole list, even though the other one loads.
    EXPECT_FALSE(kit::UniqueImageList(controls::LoadButtonPictures(SIZE{48, 48}, {IDB_COPY_NORMAL, 9999}, 150)));
    EXPECT_FALSE(kit::UniqueImageList(controls::LoadButtonPictures(SIZE{48, 48}, {IDB_COPY_NORMAL}, 110)));
}

} // namespace
