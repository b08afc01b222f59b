#include "viewer/SaveImageDialog.h"

#include "kit/ComPtr.h"
#include "kit/LateBound.h"
#include "kit/Module.h"
#include "res/resource.h"
#include "viewer/ImageFile.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

namespace viewer {

namespace {

bool g_itemDialogAllowed = true;
// The folder of the last file chosen in this run; before the first, the dialog chooses (on Windows it
// remembers the last folder of this application itself).
std::wstring g_lastFolder;

// Lets the item dialog keep its remembered folder apart from other programs' dialogs.
constexpr GUID kSaveImageClient = {0x6c4f9a52, 0x1d3e, 0x4b7a, {0x9e, 0x21, 0x5a, 0x8c, 0x3f, 0x70, 0xd4, 0x16}};

struct FileTypeRow {
    ImageFileType type;
    const wchar_t* name;
    const wchar_t* pattern;
};
// In the order the dialogs list them; the first is the default.
const FileTypeRow kFileTypes[] = {
    {ImageFileType::Png, L"PNG image (*.png)", L"*.png"},
    {ImageFileType::Jpeg, L"JPEG image (*.jpg)", L"*.jpg;*.jpeg"},
    {ImageFileType::Bmp, L"Bitmap image (*.bmp)", L"*.bmp"},
};
constexpr UINT kFileTypeCount = sizeof(kFileTypes) / sizeof(kFileTypes[0]);

// The type of a dialog's one-based type index.
ImageFileType TypeOfIndex(UINT index)
{
    return index >= 1 && index <= kFileTypeCount ? kFileTypes[index - 1].type : ImageFileType::Png;
}

std::wstring FolderOfPath(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// S_OK with the target, S_FALSE when cancelled, an error when the dialog cannot be had.
HRESULT AskWithItemDialog(HWND owner, const std::wstring& defaultName, SaveTarget& target)
{
    // The dialog lives in the thread's apartment, which stays for the rest of the run once entered.
    kit::EnterThreadApartment();
    kit::ComPtr<IFileSaveDialog> dialog;
    HRESULT hr = kit::late::CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
        reinterpret_cast<void**>(dialog.put()));
    if (FAILED(hr)) return hr;
    COMDLG_FILTERSPEC filters[kFileTypeCount];
    for (UINT i = 0; i < kFileTypeCount; ++i) filters[i] = {kFileTypes[i].name, kFileTypes[i].pattern};
    dialog->SetFileTypes(kFileTypeCount, filters);
    dialog->SetFileTypeIndex(1);
    dialog->SetDefaultExtension(L"png");
    dialog->SetClientGuid(kSaveImageClient);
    dialog->SetFileName(defaultName.c_str());
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // The write itself tells what the folder refuses, with the system's reason.
    dialog->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOTESTFILECREATE);
    if (!g_lastFolder.empty()) {
        kit::ComPtr<IShellItem> folder;
        if (SUCCEEDED(kit::late::SHCreateItemFromParsingName(g_lastFolder.c_str(), nullptr, IID_IShellItem,
                reinterpret_cast<void**>(folder.put())))) {
            dialog->SetFolder(folder.get());
        }
    }
    hr = dialog->Show(owner);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return S_FALSE;
    if (FAILED(hr)) return hr;
    kit::ComPtr<IShellItem> result;
    if (FAILED(hr = dialog->GetResult(result.put()))) return hr;
    wchar_t* path = nullptr;
    if (FAILED(hr = result->GetDisplayName(SIGDN_FILESYSPATH, &path))) return hr;
    target.path = path;
    kit::late::CoTaskMemFree(path);
    UINT index = 1;
    dialog->GetFileTypeIndex(&index);
    target.type = TypeOfIndex(index);
    return S_OK;
}

bool AskWithOldDialog(HWND owner, const std::wstring& defaultName, SaveTarget& target)
{
    std::wstring filter;
    for (const FileTypeRow& row : kFileTypes) {
        filter += row.name;
        filter += L'\0';
        filter += row.pattern;
        filter += L'\0';
    }
    std::vector<wchar_t> file(32768, L'\0');
    defaultName.copy(file.data(), file.size() - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = g_lastFolder.empty() ? nullptr : g_lastFolder.c_str();
    ofn.lpstrDefExt = L"png";
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOTESTFILECREATE;
    if (!kit::late::GetSaveFileNameW(&ofn)) return false;
    target.path = file.data();
    target.type = TypeOfIndex(ofn.nFilterIndex);
    return true;
}

} // namespace

void SetItemDialogAllowed(bool allowed) { g_itemDialogAllowed = allowed; }

bool AskSaveTarget(HWND owner, const std::wstring& defaultName, SaveTarget& target)
{
    HRESULT hr = E_NOINTERFACE;
    if (g_itemDialogAllowed) hr = AskWithItemDialog(owner, defaultName, target);
    if (hr == S_FALSE) return false;
    if (FAILED(hr) && !AskWithOldDialog(owner, defaultName, target)) return false;
    // Whatever was typed, the file gets the extension of the type chosen.
    target.path = WithImageExtension(target.path, target.type);
    const std::wstring folder = FolderOfPath(target.path);
    if (!folder.empty()) g_lastFolder = folder;
    return true;
}

void ShowImageNotSavedNotice(HWND owner, const std::wstring& path, const std::wstring& reason)
{
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    const std::wstring text = L"The image could not be saved.\n\n" + path + L"\n\n" + reason;
    ::MessageBoxW(owner, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

} // namespace viewer

bool SaveImageAs(HWND owner, HBITMAP bitmap, const SYSTEMTIME& captureTime)
{
    viewer::SaveTarget target{std::wstring(), viewer::ImageFileType::Png};
    if (!viewer::AskSaveTarget(owner, viewer::DefaultImageFileName(captureTime), target)) return false;
    const viewer::ImageFileResult result = viewer::WriteImageFile(bitmap, target.path, target.type);
    if (!result.ok()) viewer::ShowImageNotSavedNotice(owner, target.path, result.reason);
    return result.ok();
}
