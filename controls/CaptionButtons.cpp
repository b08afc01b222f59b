/*
 * Turns clicks on three buttons into messages posted to their parent, so the click handler returns
 * before the parent minimizes, resizes or closes. The maximize button also keeps a state that
 * chooses its pictures, its tooltip and the command it posts; a click leaves that state alone, and
 * only SetMaximizedState changes it.
 */
#include "controls/CaptionButtons.h"

#include "controls/ButtonPictures.h"
#include "res/resource.h"

using controls::kCaptionButtonSize;
using controls::SetUpPictureButton;

CMinimizeWindowButton::CMinimizeWindowButton()
{
    SetUpPictureButton(*this, L"Minimize", kCaptionButtonSize,
        {IDB_MINIMIZE_NORMAL, IDB_MINIMIZE_PUSHED, IDB_MINIMIZE_HOVER}, {0, 1, 2, 2});
}

LRESULT CMinimizeWindowButton::OnClicked()
{
    ::PostMessageW(Parent(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return 0;
}

CMaximizeWindowButton::CMaximizeWindowButton()
{
    // The tooltip waits for the first state.
    SetUpPictureButton(*this, nullptr, kCaptionButtonSize,
        {IDB_MAXIMIZE_NORMAL, IDB_MAXIMIZE_PUSHED, IDB_MAXIMIZE_HOVER, IDB_RESTORE_NORMAL, IDB_RESTORE_PUSHED,
            IDB_RESTORE_HOVER},
        {0, 1, 2, 2});
}

LRESULT CMaximizeWindowButton::OnClicked()
{
    // While state is still -1 neither test matches, and a click posts nothing.
    if (state == 1) ::PostMessageW(Parent(), WM_SYSCOMMAND, SC_RESTORE, 0);
    if (state == 0) ::PostMessageW(Parent(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    return 0;
}

void CMaximizeWindowButton::SetMaximizedState(int newState)
{
    state = newState;
    if (state == 1) {
        // Indexes 3 to 5 are the restore bitmaps by their position in the constructor's list; the
        // disabled state reuses the hover picture.
        SetImages(3, 4, 5, 5);
        SetToolTipText(L"Restore down");
    } else if (state == 0) {
        SetImages(0, 1, 2, 2);
        SetToolTipText(L"Maximize");
    }
    Invalidate(true);
}

CCloseWindowButton::CCloseWindowButton()
{
    SetUpPictureButton(*this, L"Close", kCaptionButtonSize, {IDB_CLOSE_NORMAL, IDB_CLOSE_PUSHED, IDB_CLOSE_HOVER},
        {0, 1, 2, 2});
}

LRESULT CCloseWindowButton::OnClicked()
{
    ::PostMessageW(Parent(), WM_CLOSE, 0, 0);
    return 0;
}
