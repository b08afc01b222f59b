#include "app/TrayIcon.h"

#include "kit/Dpi.h"
#include "kit/LateBound.h"
#include "kit/Module.h"
#include "res/resource.h"

#include <shellapi.h>

namespace {

using NotifyIconFunction = BOOL(WINAPI*)(DWORD message, NOTIFYICONDATAW* data);

// Bound at the first use: the shell is not loaded for the first frame.
BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW* data)
{
    static const auto function = kit::SystemFunction<NotifyIconFunction>(L"shell32.dll", "Shell_NotifyIconW");
    return function != nullptr && function(message, data);
}

NOTIFYICONDATAW IconData(HWND window)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = TrayIcon::kIconId;
    return data;
}

} // namespace

UINT TrayIcon::TaskbarCreatedMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

bool TrayIcon::Add(HWND forWindow, UINT dpi)
{
    window = forWindow;
    // The application icon's own picture of the small-icon size at this DPI, not a stretch of another.
    const int size = kit::SystemMetricForDpi(SM_CXSMICON, dpi);
    icon.reset(static_cast<HICON>(::LoadImageW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(IDI_KESTRAVA),
        IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    NOTIFYICONDATAW data = IconData(window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon.get();
    wchar_t title[64] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 64);
    ::lstrcpynW(data.szTip, title, static_cast<int>(sizeof(data.szTip) / sizeof(data.szTip[0])));
    // Already there (a new DPI): changed in place.
    shown = (shown && NotifyIcon(NIM_MODIFY, &data)) || NotifyIcon(NIM_ADD, &data);
    return shown;
}

void TrayIcon::Remove()
{
    if (!shown) return;
    NOTIFYICONDATAW data = IconData(window);
    NotifyIcon(NIM_DELETE, &data);
    shown = false;
}
