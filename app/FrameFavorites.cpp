#include "app/KVFrameWnd.h"
#include "favorites/FavoriteNotices.h"
#include "favorites/InputBoxDialog.h"

void CKVFrameWnd::AddToFavorites()
{
    if (currentImage == nullptr || currentImage->savedAsFavorite) return;

    CInputBoxDialog dialog;
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return;
    if (currentImage == nullptr) return;

    if (const db::Result added = favoriteWnd.List().AddFavorite(currentImage->bitmap.get(), std::wstring(dialog.name));
        !added) {
        // Still unsaved: the user may try again.
        ShowFavoriteNotSavedNotice(hwnd, added.text);
        return;
    }
    currentImage->savedAsFavorite = 1;
    ShowCommandStates();
}

void CKVFrameWnd::CurrentFavoriteDeleted()
{
    if (currentImage == nullptr) return;
    currentImage->savedAsFavorite = 0;
    ShowCommandStates();
}
