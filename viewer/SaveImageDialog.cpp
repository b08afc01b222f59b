#include "viewer/SaveImageDialog.h"
#include "document/Document.h"

#include "settings/Settings.h"
#include "kit/ComPtr.h"
#include "kit/LateBound.h"
#include "kit/Module.h"
#include "res/resource.h"
#include "viewer/ImageFile.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace viewer {

namespace {

bool g_itemDialogAllowed = true;
// The start of the last save in this run, while the database file did not take it.
bool g_startKept = false;
SaveStart g_keptStart{std::wstring(), ImageFileType::Png};

constexpr const char* kFolderSetting = "save.folder";
constexpr const char* kTypeSetting = "save.type";

// Lets the item dialog keep its remembered folder apart from other programs' dialogs.
constexpr GUID kSaveImageClient = {0x6c4f9a52, 0x1d3e, 0x4b7a, {0x9e, 0x21, 0x5a, 0x8c, 0x3f, 0x70, 0xd4, 0x16}};

// The name field of the dialogs: an edit of one of these ids, in combo boxes of the same id or not.
constexpr int kNameEdit = 1152;
constexpr int kNameBox = 1148;
// The longest extension a dialog adds to a name: the first pattern of a type.
constexpr size_t kLongestAddedExtension = 4;

struct FileTypeRow {
    ImageFileType type;
    const wchar_t* name;
    const wchar_t* pattern;
    const wchar_t* setting; // how the type is kept in the settings
};
// In the order the dialogs list them; the first is the default.
const FileTypeRow kFileTypes[] = {
    {ImageFileType::Png, L"PNG image (*.png)", L"*.png", L"png"},
    {ImageFileType::Jpeg, L"JPEG image (*.jpg)", L"*.jpg;*.jpeg", L"jpeg"},
    {ImageFileType::Bmp, L"Bitmap image (*.bmp)", L"*.bmp", L"bmp"},
};
constexpr UINT kFileTypeCount = sizeof(kFileTypes) / sizeof(kFileTypes[0]);

// The type of a dialog's one-based type index.
ImageFileType TypeOfIndex(UINT index)
{
    // Index 2 reads row 1, JPEG; 0 or anything above 3 gives PNG instead of reading outside the
    // table.
    return index >= 1 && index <= kFileTypeCount ? kFileTypes[index - 1].type : ImageFileType::Png;
}

UINT IndexOfType(ImageFileType type)
{
    for (UINT i = 0; i < kFileTypeCount; ++i)
        if (kFileTypes[i].type == type) return i + 1;
    return 1;
}

size_t LeafStart(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

std::wstring FolderOfPath(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::wstring();
    // "C:\" keeps its backslash: "C:" alone means that drive's current folder.
    return path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

BOOL CALLBACK LimitNameControl(HWND child, LPARAM lp)
{
    const int id = ::GetDlgCtrlID(child);
    if (id != kNameEdit && id != kNameBox) return TRUE;
    wchar_t className[32] = L"";
    ::GetClassNameW(child, className, 32);
    const int limit = static_cast<int>(lp);
    if (::_wcsicmp(className, L"ComboBox") == 0) {
        ::SendMessageW(child, CB_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    } else if (::_wcsicmp(className, L"Edit") == 0) {
        ::SendMessageW(child, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
        // A name typed before the folder changed to a deeper one is cut to the new limit: the dialog
        // would overrun its buffer with it.
        const int length = ::GetWindowTextLengthW(child);
        if (length > limit) {
            std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
            ::GetWindowTextW(child, text.data(), length + 1);
            text[static_cast<size_t>(limit)] = L'\0';
            ::SetWindowTextW(child, text.data());
        }
    }
    return TRUE;
}

// Keeps the name field of `dialog` within what its folder leaves of MAX_PATH: the edit of that id, and
// the combo boxes of that id around it (the older dialog nests the edit in two).
void LimitNameField(HWND dialog, size_t folderLength)
{
    ::EnumChildWindows(dialog, LimitNameControl, static_cast<LPARAM>(NameFieldLimit(folderLength)));
}

// Where a dialog puts a name together that is not in a file-system folder: the working folder.
size_t WorkingFolderLength()
{
    const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
    return length > 0 ? length - 1 : MAX_PATH;
}

// Follows the item dialog: limits the name field in every folder it shows, and keeps the name as typed
// (the dialog adds the chosen type's extension to any other, also to "typed.bmp" with PNG chosen).
// Lives on the stack of the one Show call; the dialog's references end with Unadvise.
class ItemDialogEvents : public IFileDialogEvents {
public:
    std::wstring typed;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IFileDialogEvents)) {
            *object = static_cast<IFileDialogEvents*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog* dialog) override
    {
        wchar_t* name = nullptr;
        if (SUCCEEDED(dialog->GetFileName(&name)) && name != nullptr) typed = name;
        kit::late::CoTaskMemFree(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog* dialog) override
    {
        kit::ComPtr<IOleWindow> window;
        HWND handle = nullptr;
        if (FAILED(dialog->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(window.put()))) ||
            FAILED(window->GetWindow(&handle)) || handle == nullptr) {
            return S_OK;
        }
        size_t folderLength = WorkingFolderLength();
        kit::ComPtr<IShellItem> folder;
        wchar_t* path = nullptr;
        if (SUCCEEDED(dialog->GetFolder(folder.put())) && SUCCEEDED(folder->GetDisplayName(SIGDN_FILESYSPATH, &path)) &&
            path != nullptr) {
            folderLength = std::wcslen(path);
        }
        kit::late::CoTaskMemFree(path);
        LimitNameField(handle, folderLength);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override
    {
        return E_NOTIMPL;
    }
};

// The dialog's result with the extension it added taken off again where the name typed has one of
// its own: "typed.bmp" stays "typed.bmp" whichever type was chosen.
std::wstring AsTyped(const std::wstring& result, const std::wstring& typed)
{
    const std::wstring typedLeaf = typed.substr(LeafStart(typed));
    const size_t leaf = LeafStart(result);
    const size_t added = result.size() - leaf;
    ImageFileType type{};
    if (typedLeaf.empty() || added <= typedLeaf.size() || !ImageTypeOfName(typedLeaf, type)) return result;
    if (::_wcsnicmp(result.c_str() + leaf, typedLeaf.c_str(), typedLeaf.size()) != 0 ||
        result[leaf + typedLeaf.size()] != L'.') {
        return result;
    }
    return result.substr(0, leaf + typedLeaf.size());
}

// S_OK with the path as typed and the type chosen, S_FALSE when cancelled, an error when the dialog
// cannot be had.
HRESULT AskWithItemDialog(HWND owner, const std::wstring& name, const SaveStart& start, SaveTarget& chosen)
{
    // The dialog lives in the thread's apartment, which stays for the rest of the run once entered.
    kit::EnterThreadApartment();
    ItemDialogEvents events;
    kit::ComPtr<IFileSaveDialog> dialog;
    HRESULT hr = kit::late::CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
        reinterpret_cast<void**>(dialog.put()));
    if (FAILED(hr)) return hr;
    COMDLG_FILTERSPEC filters[kFileTypeCount];
    for (UINT i = 0; i < kFileTypeCount; ++i) filters[i] = {kFileTypes[i].name, kFileTypes[i].pattern};
    dialog->SetFileTypes(kFileTypeCount, filters);
    dialog->SetFileTypeIndex(IndexOfType(start.type));
    // On Windows the name's extension then follows a change of type.
    dialog->SetDefaultExtension(ImageFileExtension(start.type) + 1);
    dialog->SetClientGuid(kSaveImageClient);
    dialog->SetFileName(name.c_str());
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Whether to replace a file is asked once the name is known as it will be written; the write itself
    // tells what the folder refuses, with the system's reason.
    dialog->SetOptions((options & ~FOS_OVERWRITEPROMPT) | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOTESTFILECREATE);
    // Always a folder of Kestrava's choosing: Wine's dialog reports its first folder (where the name
    // field gets its limit) only when it was given one. Before the first save, the working folder.
    std::wstring startFolder = start.folder;
    if (startFolder.empty()) {
        std::vector<wchar_t> working(WorkingFolderLength() + 1, L'\0');
        ::GetCurrentDirectoryW(static_cast<DWORD>(working.size()), working.data());
        startFolder = working.data();
    }
    kit::ComPtr<IShellItem> folder;
    if (SUCCEEDED(kit::late::SHCreateItemFromParsingName(startFolder.c_str(), nullptr, IID_IShellItem,
            reinterpret_cast<void**>(folder.put())))) {
        dialog->SetFolder(folder.get());
    }
    DWORD cookie = 0;
    const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));
    hr = dialog->Show(owner);
    if (advised) dialog->Unadvise(cookie);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return S_FALSE;
    if (FAILED(hr)) return hr;
    kit::ComPtr<IShellItem> result;
    if (FAILED(hr = dialog->GetResult(result.put()))) return hr;
    wchar_t* path = nullptr;
    if (FAILED(hr = result->GetDisplayName(SIGDN_FILESYSPATH, &path))) return hr;
    chosen.path = AsTyped(path, events.typed);
    kit::late::CoTaskMemFree(path);
    UINT index = 1;
    dialog->GetFileTypeIndex(&index);
    chosen.type = TypeOfIndex(index);
    return S_OK;
}

// Limits the older dialog's name field in every folder it shows.
UINT_PTR CALLBACK OldDialogHook(HWND child, UINT message, WPARAM, LPARAM lp)
{
    if (message != WM_NOTIFY) return 0;
    const UINT code = reinterpret_cast<const NMHDR*>(lp)->code;
    if (code != CDN_INITDONE && code != CDN_FOLDERCHANGE) return 0;
    HWND dialog = ::GetParent(child);
    wchar_t folder[MAX_PATH * 2] = L"";
    const LRESULT length = ::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH * 2, reinterpret_cast<LPARAM>(folder));
    LimitNameField(dialog, length > 0 ? std::wcslen(folder) : WorkingFolderLength());
    return 0;
}

bool AskWithOldDialog(HWND owner, const std::wstring& name, const SaveStart& start, SaveTarget& chosen)
{
    std::wstring filter;
    for (const FileTypeRow& row : kFileTypes) {
        filter += row.name;
        filter += L'\0';
        filter += row.pattern;
        filter += L'\0';
    }
    std::vector<wchar_t> file(32768, L'\0');
    name.copy(file.data(), file.size() - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = IndexOfType(start.type);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = start.folder.empty() ? nullptr : start.folder.c_str();
    // No default extension: the name comes back as typed, and Kestrava adds the type's extension.
    ofn.lpfnHook = OldDialogHook;
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOTESTFILECREATE;
    if (!kit::late::GetSaveFileNameW(&ofn)) return false;
    chosen.path = file.data();
    chosen.type = TypeOfIndex(ofn.nFilterIndex);
    return true;
}

std::wstring AppTitle()
{
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    return title;
}

bool AskToReplace(HWND owner, const std::wstring& path)
{
    const std::wstring text = path.substr(LeafStart(path)) + L" already exists.\nDo you want to replace it?";
    return ::MessageBoxW(owner, text.c_str(), L"Confirm Save As", MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace

int NameFieldLimit(size_t folderLength)
{
    // The folder, a backslash, the name, the extension and the terminating zero.
    const size_t used = folderLength + 1 + kLongestAddedExtension + 1;
    // Never 0: that would lift the limit altogether.
    return used + 1 < MAX_PATH ? static_cast<int>(MAX_PATH - used) : 1;
}

void SetItemDialogAllowed(bool allowed) { g_itemDialogAllowed = allowed; }

SaveStart ReadSaveStart(CDatabase& settings)
{
    if (g_startKept) return g_keptStart;
    SaveStart start{std::wstring(), ImageFileType::Png};
    const std::wstring type = settings::ReadSetting(settings, kTypeSetting);
    for (const FileTypeRow& row : kFileTypes)
        if (type == row.setting) start.type = row.type;
    start.folder = settings::ReadSetting(settings, kFolderSetting);
    if (!start.folder.empty() && !IsFolder(start.folder)) start.folder.clear();
    return start;
}

void WriteSaveStart(CDatabase& settings, const SaveTarget& saved)
{
    g_keptStart = SaveStart{FolderOfPath(saved.path), saved.type};
    g_startKept = !settings::WriteSettings(settings, {{kFolderSetting, g_keptStart.folder},
        {kTypeSetting, kFileTypes[IndexOfType(saved.type) - 1].setting}});
}

bool AskSaveTarget(HWND owner, const std::wstring& defaultName, const SaveStart& start, SaveTarget& target)
{
    std::wstring name = defaultName;
    SaveStart from = start;
    for (;;) {
        SaveTarget chosen{std::wstring(), from.type};
        HRESULT hr = E_NOINTERFACE;
        if (g_itemDialogAllowed) hr = AskWithItemDialog(owner, name, from, chosen);
        if (hr == S_FALSE) return false;
        if (FAILED(hr) && !AskWithOldDialog(owner, name, from, chosen)) return false;
        const ImageFileTarget file = ImageTargetForName(chosen.path, chosen.type);
        target.path = file.path;
        target.type = file.type;
        if (!IsExistingFile(target.path) || AskToReplace(owner, target.path)) return true;
        // Back to the dialog, in that folder, with the name as it would have been written.
        name = target.path.substr(LeafStart(target.path));
        from = SaveStart{FolderOfPath(target.path), target.type};
    }
}

void ShowImageNotSavedNotice(HWND owner, const std::wstring& path, const std::wstring& reason)
{
    const std::wstring text = L"The image could not be saved.\n\n" + path + L"\n\n" + reason;
    ::MessageBoxW(owner, text.c_str(), AppTitle().c_str(), MB_OK | MB_ICONWARNING);
}

} // namespace viewer

bool SaveImageAs(HWND owner, HBITMAP bitmap, const SYSTEMTIME& captureTime, CDatabase& settings, std::wstring* savedPath)
{
    const viewer::SaveStart start = viewer::ReadSaveStart(settings);
    viewer::SaveTarget target{std::wstring(), start.type};
    if (!viewer::AskSaveTarget(owner, viewer::DefaultImageFileName(captureTime, start.type), start, target))
        return false;
    viewer::WriteSaveStart(settings, target);
    const viewer::ImageFileResult result = viewer::WriteImageFile(bitmap, target.path, target.type);
    if (!result.ok()) viewer::ShowImageNotSavedNotice(owner, target.path, result.reason);
    if (result.ok() && savedPath != nullptr) *savedPath = target.path;
    return result.ok();
}

bool SaveDocumentAs(HWND owner, const Document& document, CDatabase& settings, std::wstring* savedPath)
{
    return SaveImageAs(owner, document.Bitmap(), document.MadeAt(), settings, savedPath);
}
