/*
 * Asks for a folder through two dialogs in turn. AskFolder tries the item dialog first and opens
 * the older browser only when that one reports an error; a cancelled dialog ends the request. The
 * chosen path is set only on success.
 */
#include "viewer/FolderDialog.h"

#include "kit/ComPtr.h"
#include "kit/LateBound.h"

#include <shlobj.h>
#include <shobjidl.h>

namespace viewer {

namespace {

// S_OK with the folder, S_FALSE when cancelled, an error when the dialog cannot be had.
HRESULT AskWithItemDialog(HWND owner, const std::wstring& start, std::wstring& chosen)
{
    kit::EnterThreadApartment();
    kit::ComPtr<IFileOpenDialog> dialog;
    HRESULT hr = kit::late::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
        reinterpret_cast<void**>(dialog.put()));
    if (FAILED(hr)) return hr;
    FILEOPENDIALOGOPTIONS options = 0;
    // The flags are added to the dialog's own defaults, which setting them alone would drop.
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(L"Folder for the captures");
    kit::ComPtr<IShellItem> folder;
    // A start that is empty or cannot be resolved is no error; the dialog then picks its own first
    // folder.
    if (!start.empty() && SUCCEEDED(kit::late::SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                              reinterpret_cast<void**>(folder.put())))) {
        dialog->SetFolder(folder.get());
    }
    hr = dialog->Show(owner);
    // Cancelling arrives as a failure code. Turned into S_FALSE it passes for no error, so the
    // user is not asked a second time.
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return S_FALSE;
    if (FAILED(hr)) return hr;
    kit::ComPtr<IShellItem> result;
    if (FAILED(hr = dialog->GetResult(result.put()))) return hr;
    wchar_t* path = nullptr;
    if (FAILED(hr = result->GetDisplayName(SIGDN_FILESYSPATH, &path))) return hr;
    chosen = path;
    kit::late::CoTaskMemFree(path);
    return S_OK;
}

// False covers a cancelled dialog, missing shell functions and a choice without a file system
// path.
bool AskWithFolderBrowser(HWND owner, std::wstring& chosen)
{
    using Browse = PIDLIST_ABSOLUTE(WINAPI*)(BROWSEINFOW*);
    using PathOf = BOOL(WINAPI*)(PCIDLIST_ABSOLUTE, wchar_t*);
    const auto browse = kit::SystemFunction<Browse>(L"shell32.dll", "SHBrowseForFolderW");
    const auto pathOf = kit::SystemFunction<PathOf>(L"shell32.dll", "SHGetPathFromIDListW");
    if (browse == nullptr || pathOf == nullptr) return false;
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = L"Folder for the captures";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = browse(&info);
    if (list == nullptr) return false;
    wchar_t path[MAX_PATH] = L"";
    const bool found = pathOf(list, path) != FALSE;
    // The list belongs to the caller and is freed whether or not it gave a path.
    kit::late::CoTaskMemFree(list);
    if (found) chosen = path;
    return found;
}

} // namespace

bool AskFolder(HWND owner, const std::wstring& start, std::wstring& chosen)
{
    const HRESULT hr = AskWithItemDialog(owner, start, chosen);
    if (hr == S_OK) return true;
    if (hr == S_FALSE) return false;
    return AskWithFolderBrowser(owner, chosen);
}

} // namespace viewer
