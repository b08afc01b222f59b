// The frame in the notification area: the icon's menu, and closing to the icon where the user asked
// for it. Hidden there the frame keeps its hotkeys: they are registered for its window, which stays.
#include "app/KVFrameWnd.h"

#include "app/Session.h"
#include "kit/Dpi.h"
#include "settings/AfterCapture.h"

using commands::CommandId;

namespace {

// The menu's own items, past the command items (a command's id plus one).
constexpr UINT kShowItem = 0x100;
constexpr UINT kExitItem = 0x101;

} // namespace

bool CKVFrameWnd::OnClose()
{
    // Without the icon a hidden frame could not be had back: it closes as it always does.
    if (!trayIcon.Shown() || !session.AfterCapture().Read().closeToTray) return false;
    ShowWindow(SW_HIDE);
    return true;
}

void CKVFrameWnd::ShowFromTray()
{
    ShowWindow(::IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(hwnd);
}

void CKVFrameWnd::OnTrayIcon(UINT mouseMessage)
{
    switch (mouseMessage) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: ShowFromTray(); break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: ShowTrayMenu(); break;
    }
}

void CKVFrameWnd::ShowTrayMenu()
{
    HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) return;
    const kit::ScopeExit destroyMenu([menu] { ::DestroyMenu(menu); });
    const commands::CommandState state = CommandState();
    const auto addCommand = [&](CommandId id, const wchar_t* text) {
        const UINT grayed = commands::CanRunCommand(id, state) ? 0 : MF_GRAYED;
        ::AppendMenuW(menu, MF_STRING | grayed, commands::MenuItemId(id), text);
    };
    addCommand(CommandId::CaptureFullScreen, L"Capture &full screen");
    addCommand(CommandId::CaptureWindow, L"Capture a &window");
    addCommand(CommandId::CaptureRegion, L"Capture a &region");
    addCommand(CommandId::RepeatLastRegion, L"Re&peat last region");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, kShowItem, L"&Show Kestrava");
    // A dialog's own loop runs under the frame while it is up: the frame is not destroyed beneath it.
    ::AppendMenuW(menu, MF_STRING | (state.modalUp ? MF_GRAYED : 0), kExitItem, L"E&xit");
    ::SetMenuDefaultItem(menu, kShowItem, FALSE);

    POINT at{};
    ::GetCursorPos(&at);
    // The menu closes on a click elsewhere only while its window is in the foreground, and the message
    // after it lets the system finish with the menu first.
    ::SetForegroundWindow(hwnd);
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
        at.x, at.y, 0, hwnd, nullptr));
    PostMessage(WM_NULL);
    if (chosen == kShowItem) {
        ShowFromTray();
    } else if (chosen == kExitItem) {
        DestroyWindow();
    } else if (chosen != 0) {
        // Carried out once the menu is gone from the screen: a capture must not show it.
        PostMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
}
