#include "app/KVFrameWnd.h"
#include "favorites/FavoriteDB.h"
#include "favorites/FavoriteNotices.h"
#include "favorites/InputBoxDialog.h"

void CKVFrameWnd::AddToFavorites()
{
    if (document == nullptr || document->Favorite()) return;

    CInputBoxDialog dialog;
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return;
    if (document == nullptr) return;

    const size_t knownErrors = g_favoriteDB.lastError.size();
    // The favorite keeps the image as the user made it: flattened with its shapes.
    const Document* output = OutputDocument();
    if (output == nullptr) return;
    const FavoriteId id = favoriteWnd.List().AddFavorite(*output, std::wstring(dialog.name));
    if (id < 0) {
        // Still unsaved: the user may try again.
        ShowFavoriteNotSavedNotice(hwnd, g_favoriteDB.lastError.substr(knownErrors));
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
