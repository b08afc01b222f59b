#include "favorites/FavoriteNotices.h"

#include "kit/Module.h"
#include "res/resource.h"

namespace {

void ShowNotice(HWND owner, const std::wstring& text)
{
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    ::MessageBoxW(owner, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

} // namespace

void ShowFavoriteNotSavedNotice(HWND owner, const std::wstring& reason)
{
    ShowNotice(owner, L"The favorite could not be saved.\n\n" +
        (reason.empty() ? std::wstring(L"The image could not be encoded.") : reason));
}

void ShowDatabaseUnavailableNotice(HWND owner, const std::wstring& reason)
{
    ShowNotice(owner, L"The database imagedata.db could not be opened, so favorites and hotkey settings cannot "
                      L"be kept.\n\n" + reason);
}
