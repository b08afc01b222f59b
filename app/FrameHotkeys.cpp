// The frame's settings dialog for the hotkeys, whose choice is written to the file at once.
#include "app/KVFrameWnd.h"

#include "app/Session.h"
#include "hotkeys/EnvironmentDialog.h"
#include "kit/Module.h"
#include "res/resource.h"
#include "settings/Settings.h"

namespace {

// Says that settings could not be saved, what becomes of them, and why.
void ShowNotSavedNotice(HWND owner, const wchar_t* what, const std::wstring& reason)
{
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    const std::wstring text = std::wstring(what) + L"\n\n" + reason;
    ::MessageBoxW(owner, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

} // namespace

void CKVFrameWnd::ShowEnvironmentDialog()
{
    // Owned by the frame, whatever window is active: it stays above the frame, goes with it when the
    // frame is minimised and never stands alone on the desktop. The hotkeys are registered again for
    // the frame, the window that receives WM_HOTKEY.
    CEnvironmentDialog dialog(hwnd, session.Hotkeys(), &session.AfterCapture());
    dialog.captureOptions = CaptureOptions();
    if (dialog.DoModal(hwnd) != IDOK) return;
    SetCaptureOptions(dialog.captureOptions);
    if (!dialog.AfterCaptureStored() && session.Database().Connection() != nullptr)
        ShowNotSavedNotice(hwnd,
            L"The after-capture settings could not be saved. They hold until Kestrava is closed.",
            dialog.AfterCaptureFailure());
    ShowFirstLookTexts(); // the empty viewer names the hotkeys
    // Written at once: a process that is killed or a session that ends keeps what OK applied. Without
    // the file the user was told at start-up that these settings cannot be kept.
    const db::Result saved = session.SaveHotkeys();
    if (!saved && session.Database().Connection() != nullptr)
        ShowNotSavedNotice(hwnd,
            L"The hotkey settings could not be saved. They work until Kestrava is closed, which tries to save "
            L"them again.",
            saved.text);
}
