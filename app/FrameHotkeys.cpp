// The frame's hotkey settings: read at start-up, written when the settings dialog's OK applies them,
// at the end of the session and when the frame goes, and the dialogs about them.
#include "app/KVFrameWnd.h"

#include "favorites/FavoriteDB.h"
#include "hotkeys/DuplicateHotkeysDialog.h"
#include "hotkeys/EnvironmentDialog.h"
#include "hotkeys/HotkeyRegistry.h"
#include "hotkeys/HotkeyRows.h"
#include "hotkeys/HotkeySetting.h"
#include "hotkeys/HotkeyStore.h"
#include "kit/Module.h"
#include "res/resource.h"

namespace {

// What tbl_hotkey holds as far as this process knows: what was read or written last. Saving skips
// an unchanged list, so a normal close leaves the file alone, and defaults used after a failed read
// never overwrite rows that could not be read.
HotkeyList storedHotkeys;

void ShowHotkeysNotSavedNotice(HWND owner, const std::wstring& reason)
{
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    const std::wstring text = L"The hotkey settings could not be saved. They work until Kestrava is closed, "
                              L"which tries to save them again.\n\n" + reason;
    ::MessageBoxW(owner, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

} // namespace

void CKVFrameWnd::LoadHotkeys()
{
    HotkeyList rows;
    bool readFailed = false;
    try {
        SelectHotkeys(g_favoriteDB, rows);
    } catch (const CFavoriteDB::CSQLite3Exception& e) {
        // Start-up goes on with the defaults; the reason is kept like that of a failed write.
        g_favoriteDB.lastError += e.message;
        readFailed = true;
    }

    hotkeysUnread = readFailed;
    LoadedHotkeys loaded = SanitizeHotkeyRows(rows);
    g_hotkeyList = loaded.records;
    storedHotkeys = loaded.records;
    // Rows are added only where the table could be read: three on a first start, or the ones
    // missing from a damaged table. Rows outside the model stay as they are and are not read.
    if (!readFailed && !loaded.missing.empty()) InsertHotkeys(g_favoriteDB, loaded.missing);
    ShowFirstLookTexts();
}

bool CKVFrameWnd::SaveHotkeys()
{
    if (g_hotkeyList == storedHotkeys) return true;
    // A write that failed is tried again at the next chance: the session's end or the frame's.
    if (!UpdateHotkeys(g_favoriteDB, g_hotkeyList)) return false;
    storedHotkeys = g_hotkeyList;
    return true;
}

void CKVFrameWnd::ReadHotkeysOnceFree()
{
    // Settings the user made meanwhile are theirs to keep.
    if (!hotkeysUnread || g_hotkeyList != storedHotkeys) return;
    UnregisterAllHotkeys(hwnd);
    LoadHotkeys();
    std::vector<std::wstring> failedNames;
    if (RegisterAllHotkeys(hwnd, failedNames) == 3) ShowDuplicateHotkeysNotice(failedNames);
}

void CKVFrameWnd::ShowEnvironmentDialog()
{
    // The hotkeys are registered again for the frame, the window that receives WM_HOTKEY, whichever
    // window owns the dialog.
    CEnvironmentDialog dialog(hwnd);
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return;
    ShowFirstLookTexts(); // the empty viewer names the hotkeys
    // Written at once: a process that is killed or a session that ends keeps what OK applied. Without
    // the file the user was told at start-up that these settings cannot be kept.
    const size_t knownErrors = g_favoriteDB.lastError.size();
    if (!SaveHotkeys() && g_favoriteDB.Connection() != nullptr)
        ShowHotkeysNotSavedNotice(hwnd, g_favoriteDB.lastError.substr(knownErrors));
}

void CKVFrameWnd::ShowDuplicateHotkeysNotice(const std::vector<std::wstring>& failedNames)
{
    CDuplicateHotkeysDialog dialog(failedNames);
    dialog.DoModal(::GetActiveWindow());
}
