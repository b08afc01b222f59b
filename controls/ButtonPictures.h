// The set-up every picture-button class shares: its tooltip, its image list loaded from the bitmap
// resources in state order, and which picture stands for which state.
#pragma once

#include "kit/PictureButton.h"

#include <initializer_list>
#include <vector>

namespace controls {

constexpr SIZE kToolButtonSize{48, 48};
constexpr SIZE kPageButtonSize{20, 20};
constexpr SIZE kCaptionButtonSize{29, 22};

// An image list of `size` with one picture per bitmap resource, at indexes 0, 1, 2 ... in the given
// order. Bitmaps that fail to load are skipped.
HIMAGELIST LoadButtonPictures(SIZE size, std::initializer_list<int> bitmapIds);

// The same pictures drawn at `scalePercent` (100, 125, 150, 175 or 200): `size` and the resource numbers
// are those of the 100 % pictures.
HIMAGELIST LoadButtonPictures(SIZE size, const std::vector<int>& bitmapIds, int scalePercent);

// A 100 % figure at a picture scale, rounded as the artwork was drawn.
int ScaleForPictures(int value, int scalePercent);

// Gives `button` its tooltip (none when `toolTip` is null), its own image list and the state pictures,
// at whatever picture scale the DPI it is shown at calls for.
void SetUpPictureButton(kit::PictureButton& button, const wchar_t* toolTip, SIZE size,
    std::initializer_list<int> bitmapIds, kit::ButtonImages images);
void SetUpPictureButton(kit::PictureButton& button, const wchar_t* toolTip, SIZE size, std::vector<int> bitmapIds,
    kit::ButtonImages images);

} // namespace controls
