// Kestrava's icon in the notification area: the application icon in the size the area asks for, with
// the program's name as its tip. Its mouse messages come to the window it was added for as
// kCallbackMessage, with the mouse message in the low word of lParam.
#pragma once

#include "kit/Handles.h"

#include <windows.h>

class TrayIcon {
public:
    static constexpr UINT kCallbackMessage = WM_APP + 0x27;
    static constexpr UINT kIconId = 1;

    TrayIcon() = default;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() { Remove(); }

    // Adds the icon for `window` at `dpi`, or puts it back after the area was made anew (Explorer
    // restarted: the "TaskbarCreated" message). False where the system has no notification area.
    bool Add(HWND window, UINT dpi);
    void Remove();
    bool Shown() const { return shown; }

    // The message the system broadcasts when it makes the notification area anew.
    static UINT TaskbarCreatedMessage();

private:
    HWND window = nullptr; // not owned
    kit::UniqueIcon icon;
    bool shown = false;
};
