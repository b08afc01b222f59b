#include "controls/ButtonPictures.h"

#include "kit/Dpi.h"
#include "kit/Module.h"

#include <iterator>
#include "res/resource.h"

namespace controls {

namespace {

// With `complete`, a list that lacks any of the pictures is not made at all (null), so that the button
// keeps the pictures it has rather than showing none.
template <class Ids>
HIMAGELIST LoadPictures(SIZE size, const Ids& bitmapIds, int resourceOffset, bool complete)
{
    // Made for all of its pictures at once, so that adding them never grows it.
    kit::UniqueImageList list(
        ::ImageList_Create(size.cx, size.cy, ILC_COLOR24 | ILC_MASK, static_cast<int>(bitmapIds.size()), 4));
    if (!list) return nullptr;
    for (int id : bitmapIds) {
        // A section, not a bitmap compatible with the display: the list copies the picture and makes its
        // mask in our own memory, where a display bitmap would go to the display driver (under Wine, the
        // X server) and back for every one of them.
        kit::UniqueBitmap bitmap(static_cast<HBITMAP>(::LoadImageW(kit::g_module.ResourceInstance(),
            MAKEINTRESOURCEW(id + resourceOffset), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        if (bitmap) {
            ::ImageList_AddMasked(list.get(), bitmap.get(), CLR_NONE);
        } else if (complete) {
            return nullptr;
        }
    }
    return list.release();
}

} // namespace

int ScaleForPictures(int value, int scalePercent) { return (value * scalePercent + 50) / 100; }

HIMAGELIST LoadButtonPictures(SIZE size, std::initializer_list<int> bitmapIds)
{
    return LoadPictures(size, bitmapIds, 0, false);
}

HIMAGELIST LoadButtonPictures(SIZE size, const std::vector<int>& bitmapIds, int scalePercent)
{
    // The artwork lies one resource step higher per scale, in the order of kit::kPictureScales.
    for (int step = 0; step < static_cast<int>(std::size(kit::kPictureScales)); ++step) {
        if (kit::kPictureScales[step] != scalePercent) continue;
        const SIZE scaled{ScaleForPictures(size.cx, scalePercent), ScaleForPictures(size.cy, scalePercent)};
        return LoadPictures(scaled, bitmapIds, IDB_SCALE_STEP * step, true);
    }
    return nullptr;
}

void SetUpPictureButton(kit::PictureButton& button, const wchar_t* toolTip, SIZE size,
    std::initializer_list<int> bitmapIds, kit::ButtonImages images)
{
    SetUpPictureButton(button, toolTip, size, std::vector<int>(bitmapIds), images);
}

void SetUpPictureButton(kit::PictureButton& button, const wchar_t* toolTip, SIZE size, std::vector<int> ids,
    kit::ButtonImages images)
{
    if (toolTip != nullptr) button.SetToolTipText(toolTip);
    // The pictures for the scale the button will most likely be drawn at, so that they are loaded once;
    // a window on a monitor of another density gets its own at its first draw.
    const int likely = kit::PictureScaleForDpi(kit::SystemDpi());
    HIMAGELIST list = likely != 100 ? LoadButtonPictures(size, ids, likely) : nullptr;
    if (list != nullptr) {
        button.SetImageList(list, likely);
    } else {
        button.SetImageList(LoadPictures(size, ids, 0, false));
    }
    button.SetPictureSource([size, ids = std::move(ids)](int scalePercent) {
        return LoadButtonPictures(size, ids, scalePercent);
    });
    button.SetImages(images.normal, images.pushed, images.hover, images.disabled);
}

} // namespace controls
