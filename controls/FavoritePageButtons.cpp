#include "controls/FavoritePageButtons.h"

#include "controls/ButtonPictures.h"
#include "favorites/FavoriteList.h"
#include "res/resource.h"

using controls::kPageButtonSize;
using controls::SetUpPictureButton;

CFavoritePrevButton::CFavoritePrevButton(CFavoriteList* list) : list(list)
{
    SetUpPictureButton(*this, L"Prev", kPageButtonSize, {IDB_PREV_NORMAL, IDB_PREV_PUSHED, IDB_PREV_HOVER},
        {0, 1, 2, 0});
}

LRESULT CFavoritePrevButton::OnClicked()
{
    if (list != nullptr) list->Page(-1);
    return 0;
}

CFavoriteNextButton::CFavoriteNextButton(CFavoriteList* list) : list(list)
{
    SetUpPictureButton(*this, L"Next", kPageButtonSize, {IDB_NEXT_NORMAL, IDB_NEXT_PUSHED, IDB_NEXT_HOVER},
        {0, 1, 2, 0});
}

LRESULT CFavoriteNextButton::OnClicked()
{
    if (list != nullptr) list->Page(+1);
    return 0;
}
