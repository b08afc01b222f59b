// The settings dialog: switches the three hotkeys on or off and sets their modifiers and keys, and what
// happens after every capture. OK applies the choice at once; there is no Cancel, and Escape does nothing.
#pragma once

#include "kit/SimpleDialog.h"
#include "res/resource.h"

#include "hotkeys/HotkeySetting.h"
#include "settings/AfterCapture.h"

class CEnvironmentDialog : public kit::SimpleDialog<IDD_ENVIRONMENT> {
public:
    // The row controls in template order: enable box, Ctrl, Shift, Alt, Windows, key list.
    static constexpr int kColumnCount = 6;
    static constexpr int kControlIds[kHotkeyCount][kColumnCount] = {
        {IDC_ENABLE_FULLSCREEN, IDC_CTRL_FULLSCREEN, IDC_SHIFT_FULLSCREEN, IDC_ALT_FULLSCREEN, IDC_WIN_FULLSCREEN,
            IDC_KEY_FULLSCREEN},
        {IDC_ENABLE_WINDOW, IDC_CTRL_WINDOW, IDC_SHIFT_WINDOW, IDC_ALT_WINDOW, IDC_WIN_WINDOW, IDC_KEY_WINDOW},
        {IDC_ENABLE_REGION, IDC_CTRL_REGION, IDC_SHIFT_REGION, IDC_ALT_REGION, IDC_WIN_REGION, IDC_KEY_REGION},
    };

    // `hotkeyWindow` is the window the hotkeys are registered for, the one that receives WM_HOTKEY;
    // `settings` (borrowed) keeps the after-capture choice, none for a dialog of the hotkeys alone.
    explicit CEnvironmentDialog(HWND hotkeyWindow, CDatabase* settings = nullptr)
        : hotkeyWindow(hotkeyWindow), settings(settings)
    {
    }

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    LRESULT OnInitDialog();
    void OnOK();
    // False when OK's after-capture choice could not be stored: it holds for this run only.
    bool AfterCaptureStored() const { return afterCaptureStored; }

private:
    void ShowAfterCapture(const settings::AfterCapture& after);
    settings::AfterCapture ChosenAfterCapture() const;
    // The folder, its button, the name and the format count only while saving is on.
    void EnableSaveControls();
    void BrowseForFolder();

    HWND hotkeyWindow; // not owned
    CDatabase* settings; // not owned; may be null
    bool afterCaptureStored = true;
    kit::Window enableBox[kHotkeyCount];
    kit::Window ctrlBox[kHotkeyCount];
    kit::Window shiftBox[kHotkeyCount];
    kit::Window altBox[kHotkeyCount];
    kit::Window windowsBox[kHotkeyCount];
    kit::Window keyList[kHotkeyCount];
};
