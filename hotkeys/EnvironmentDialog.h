// The settings dialog: switches the hotkeys on or off and sets their modifiers and keys, the capture
// options and what happens after every capture. OK applies the choice at once; Cancel, Escape and the
// close box leave everything as it was.
#pragma once

#include "kit/SimpleDialog.h"
#include "res/resource.h"

#include "capture/CaptureOptions.h"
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
        {IDC_ENABLE_REPEAT_REGION, IDC_CTRL_REPEAT_REGION, IDC_SHIFT_REPEAT_REGION, IDC_ALT_REPEAT_REGION,
            IDC_WIN_REPEAT_REGION, IDC_KEY_REPEAT_REGION},
    };
    // The key lists' entries from the top, as key indices (-1: no key): the function keys together,
    // then the letters, then the other keys; a list's item data is its entry's key index.
    static constexpr int kNoKey = -1;
    static const int kKeyListOrder[kKeyCount + 1];

    // Edits `hotkeys`, which are registered for `hotkeyWindow`, the window that receives WM_HOTKEY;
    // `settings` (borrowed) keeps the after-capture choice, none for a dialog of the hotkeys alone.
    CEnvironmentDialog(HWND hotkeyWindow, HotkeyList& hotkeys, settings::AfterCaptureChoice* settings = nullptr)
        : hotkeyWindow(hotkeyWindow), hotkeys(hotkeys), settings(settings)
    {
    }

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    LRESULT OnInitDialog();
    void OnOK();
    void OnCancel();

    // The capture options the dialog opens with; after OK, the ones chosen.
    capture::CaptureOptions captureOptions;
    // False when OK's after-capture choice could not be stored: it holds for this run only.
    bool AfterCaptureStored() const { return static_cast<bool>(afterCaptureStored); }
    const std::wstring& AfterCaptureFailure() const { return afterCaptureStored.text; }

private:
    void ShowAfterCapture(const settings::AfterCapture& after);
    settings::AfterCapture ChosenAfterCapture() const;
    // The folder, its button, the name and the format count only while saving is on.
    void EnableSaveControls();
    void BrowseForFolder();

    HWND hotkeyWindow; // not owned
    HotkeyList& hotkeys; // not owned: the session's
    settings::AfterCaptureChoice* settings; // not owned; may be null
    db::Result afterCaptureStored = db::Result::Ok();
    kit::Window enableBox[kHotkeyCount];
    kit::Window ctrlBox[kHotkeyCount];
    kit::Window shiftBox[kHotkeyCount];
    kit::Window altBox[kHotkeyCount];
    kit::Window windowsBox[kHotkeyCount];
    kit::Window keyList[kHotkeyCount];
    kit::Window delayList;
    kit::Window pointerBox;
};
