#include "controls/ButtonPictures.h"

#include "kit/Module.h"

namespace controls {

HIMAGELIST LoadButtonPictures(SIZE size, std::initializer_list<int> bitmapIds)
{
    HIMAGELIST list = ::ImageList_Create(size.cx, size.cy, ILC_COLOR24 | ILC_MASK, 0, 4);
    if (list == nullptr) return nullptr;
    for (int id : bitmapIds) {
        kit::UniqueBitmap bitmap(::LoadBitmapW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(id)));
        if (bitmap) ::ImageList_AddMasked(list, bitmap.get(), CLR_NONE);
    }
    return list;
}

void SetUpPictureButton(kit::PictureButton& button, const wchar_t* toolTip, SIZE size,
    std::initializer_list<int> bitmapIds, kit::ButtonImages images)
{
    if (toolTip != nullptr) button.SetToolTipText(toolTip);
    button.SetImageList(LoadButtonPictures(size, bitmapIds));
    button.SetImages(images.normal, images.pushed, images.hover, images.disabled);
}

} // namespace controls
