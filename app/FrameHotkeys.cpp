// The frame's settings dialog for the hotkeys, whose choice is written to the file at once.
#include "app/KVFrameWnd.h"

#include "app/Session.h"
#include "hotkeys/EnvironmentDialog.h"
#include "kit/Module.h"
#include "res/resource.h"
#include "settings/Settings.h"

namespace {

void ShowHotkeysNotSavedNotice(HWND owner, const std::wstring& reason)
{
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    const std::wstring text = L"The hotkey settings could not be saved. They work until Kestrava is closed, "
                              L"which tries to save them again.\n\n" + reason;
    ::MessageBoxW(owner, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

void ShowSettingsNotSavedNotice(HWND owner, const std::wstring& reason)
{
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    const std::wstring text = L"The after-capture settings could not be saved. They hold until Kestrava is "
                              L"closed.\n\n" + reason;
    ::MessageBoxW(owner, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

} // namespace

void CKVFrameWnd::ShowEnvironmentDialog()
{
    // The hotkeys are registered again for the frame, the window that receives WM_HOTKEY, whichever
    // window owns the dialog.
    // Owned by the frame, whatever window is active: it stays above the frame, goes with it when the
    // frame is minimised and never stands alone on the desktop.
    CEnvironmentDialog dialog(hwnd, session.Hotkeys(), &session.Database());
    dialog.captureOptions = CaptureOptions();
    if (dialog.DoModal(hwnd) != IDOK) return;
    SetCaptureOptions(dialog.captureOptions);
    if (!dialog.AfterCaptureStored() && session.Database().Connection() != nullptr)
        ShowSettingsNotSavedNotice(hwnd, dialog.AfterCaptureFailure());
    ShowFirstLookTexts(); // the empty viewer names the hotkeys
    // Written at once: a process that is killed or a session that ends keeps what OK applied. Without
    // the file the user was told at start-up that these settings cannot be kept.
    const db::Result saved = session.SaveHotkeys();
    if (!saved && session.Database().Connection() != nullptr) ShowHotkeysNotSavedNotice(hwnd, saved.text);
}
