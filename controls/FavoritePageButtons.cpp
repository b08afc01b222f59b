/*
 * Two mirror-image buttons that each own a callback and run it on a click; neither knows the list
 * or which page is showing.
 */
#include "controls/FavoritePageButtons.h"

#include "controls/ButtonPictures.h"
#include "res/resource.h"

#include <utility>

using controls::kPageButtonSize;
using controls::SetUpPictureButton;

// In the body `onClick` names the parameter, already moved from, not the member.
CFavoritePrevButton::CFavoritePrevButton(PageHandler onClick) : onClick(std::move(onClick))
{
    SetUpPictureButton(*this, L"Previous page", kPageButtonSize,
        {IDB_PREV_NORMAL, IDB_PREV_PUSHED, IDB_PREV_HOVER, IDB_PREV_DISABLED}, {0, 1, 2, 3});
}

LRESULT CFavoritePrevButton::OnClicked()
{
    // Calling an empty std::function would throw, so a button without a handler ignores clicks.
    if (onClick) onClick();
    return 0;
}

CFavoriteNextButton::CFavoriteNextButton(PageHandler onClick) : onClick(std::move(onClick))
{
    SetUpPictureButton(*this, L"Next page", kPageButtonSize,
        {IDB_NEXT_NORMAL, IDB_NEXT_PUSHED, IDB_NEXT_HOVER, IDB_NEXT_DISABLED}, {0, 1, 2, 3});
}

LRESULT CFavoriteNextButton::OnClicked()
{
    if (onClick) onClick();
    return 0;
}
