#include "app/KVFrameWnd.h"
#include "favorites/FavoriteNotices.h"
#include "favorites/InputBoxDialog.h"

void CKVFrameWnd::AddToFavorites()
{
    if (document == nullptr || document->Favorite()) return;

    CInputBoxDialog dialog;
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return;
    if (document == nullptr) return;

    // The favorite keeps the image as the user made it: flattened with its shapes.
    const Document* output = OutputDocument();
    if (output == nullptr) return;
    FavoriteId id = -1;
    if (const db::Result added = favoriteWnd.List().AddFavorite(*output, std::wstring(dialog.name), id); !added) {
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
