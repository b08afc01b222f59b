#include "app/KVFrameWnd.h"
#include "favorites/FavoriteDB.h"
#include "favorites/FavoriteNotices.h"
#include "favorites/InputBoxDialog.h"

void CKVFrameWnd::AddToFavorites()
{
    if (currentImage == nullptr || currentImage->savedAsFavorite) return;

    CInputBoxDialog dialog;
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return;
    if (currentImage == nullptr) return;

    const size_t knownErrors = g_favoriteDB.lastError.size();
    if (!favoriteWnd.List().AddFavorite(currentImage->bitmap.get(), std::wstring(dialog.name))) {
        // Still unsaved: the user may try again.
        ShowFavoriteNotSavedNotice(hwnd, g_favoriteDB.lastError.substr(knownErrors));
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
