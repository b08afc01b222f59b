#include "app/KVFrameWnd.h"
#include "favorites/FavoriteNotices.h"
#include "favorites/InputBoxDialog.h"

void CKVFrameWnd::AddToFavorites()
{
    if (document == nullptr || document->Favorite()) return;

    CInputBoxDialog dialog;
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return;
    if (document == nullptr) return;

    FavoriteId id = -1;
    if (const db::Result added = favoriteWnd.List().AddFavorite(*document, std::wstring(dialog.name), id); !added) {
        // Still unsaved: the user may try again.
        ShowFavoriteNotSavedNotice(hwnd, added.text);
        return;
    }
    document->SetFavorite(id);
    ShowCommandStates();
}

void CKVFrameWnd::FavoriteDeleted(FavoriteId id)
{
    if (document == nullptr || document->Favorite() != id) return;
    document->ForgetFavorite();
    ShowCommandStates();
}
