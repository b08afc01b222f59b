/*
 * Fills the settings dialog from the hotkey records, the capture options and the stored
 * after-capture choice, and carries the edits back only when OK is pressed. OnInitDialog attaches
 * the controls first, then builds the lists and selects the current values in them. List
 * selections are turned back into values by position, through kKeyListOrder, kFormats and the
 * delay choices, so a list and its table must stay in the same order. OnOK stores the
 * after-capture choice, releases the hotkeys, rewrites the records in the caller's list and
 * registers them again.
 */
#include "hotkeys/EnvironmentDialog.h"

#include "hotkeys/DuplicateHotkeysDialog.h"
#include "hotkeys/HotkeyRegistry.h"
#include "viewer/FolderDialog.h"

#include <vector>

namespace {

int CheckOf(const kit::Window& box) { return box.SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0; }

// Takes a record's integer flag; anything but zero ticks the box, while CheckOf gives back exactly
// 0 or 1.
void SetCheck(const kit::Window& box, int flag) { box.SendMessage(BM_SETCHECK, flag ? BST_CHECKED : BST_UNCHECKED); }

// The key index of Fn: F1-F10 are among the first keys, F11 and F12 follow the letters, F13-F24 come
// after the keypad.
constexpr int FunctionKey(int n) { return n <= 10 ? 9 + n : n <= 12 ? 35 + n : 67 + n; }

// The format list, in the order shown, and how each is kept.
struct FormatRow {
    const wchar_t* shown;
    const wchar_t* setting;
};
// A format's position here is also its index in the combo box. ShowAfterCapture selects by it and
// ChosenAfterCapture reads by it, so a new format needs only a row here, and the combo box must
// not sort.
constexpr FormatRow kFormats[] = {{L"PNG", L"png"}, {L"JPEG", L"jpeg"}, {L"BMP", L"bmp"}};

std::wstring TextOf(HWND control)
{
    const int length = ::GetWindowTextLengthW(control);
    // One more than the length, for the terminator GetWindowTextW writes. An empty field still
    // gets a buffer of one character and comes back as an empty string.
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    return text.data();
}

} // namespace

// "(none)", 0-9, F1-F24, A-Z, then the rest in table order.
const int CEnvironmentDialog::kKeyListOrder[kKeyCount + 1] = {
    kNoKey, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
    FunctionKey(1), FunctionKey(2), FunctionKey(3), FunctionKey(4), FunctionKey(5), FunctionKey(6),
    FunctionKey(7), FunctionKey(8), FunctionKey(9), FunctionKey(10), FunctionKey(11), FunctionKey(12),
    FunctionKey(13), FunctionKey(14), FunctionKey(15), FunctionKey(16), FunctionKey(17), FunctionKey(18),
    FunctionKey(19), FunctionKey(20), FunctionKey(21), FunctionKey(22), FunctionKey(23), FunctionKey(24),
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73,
    74, 75, 76, 77, 78, 79, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102,
};

bool CEnvironmentDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    // Only clicks of these two controls are answered here; everything else, OK and Cancel
    // included, goes on to the shared handler.
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        switch (LOWORD(wp)) {
        case IDC_AFTER_SAVE: EnableSaveControls(); return kit::Handled(result);
        case IDC_AFTER_BROWSE: BrowseForFolder(); return kit::Handled(result);
        }
    }
    return kit::ProcessInitOkCancel(*this, msg, wp, result);
}

void CEnvironmentDialog::ShowAfterCapture(const settings::AfterCapture& after)
{
    ::CheckDlgButton(hwnd, IDC_AFTER_COPY, after.copy ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(hwnd, IDC_AFTER_SAVE, after.save ? BST_CHECKED : BST_UNCHECKED);
    ::SetDlgItemTextW(hwnd, IDC_AFTER_FOLDER, after.folder.c_str());
    ::SetDlgItemTextW(hwnd, IDC_AFTER_PATTERN, after.pattern.c_str());
    HWND format = Item(IDC_AFTER_FORMAT);
    // Stays 0, which is PNG, when the stored format matches no row; "bmp" would select 2.
    int selected = 0;
    for (int i = 0; i < static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0])); ++i) {
        ::SendMessageW(format, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFormats[i].shown));
        if (after.format == kFormats[i].setting) selected = i;
    }
    ::SendMessageW(format, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    ::CheckDlgButton(hwnd, IDC_CLOSE_TO_TRAY, after.closeToTray ? BST_CHECKED : BST_UNCHECKED);
    // Needed after the boxes are set: CheckDlgButton sends no BN_CLICKED, so the dependent
    // controls would otherwise keep their template state until the user clicks.
    EnableSaveControls();
}

// Reads the controls whether or not saving is on. Disabled fields keep their contents, so folder,
// pattern and format survive a period with saving switched off.
settings::AfterCapture CEnvironmentDialog::ChosenAfterCapture() const
{
    settings::AfterCapture after;
    after.copy = ::IsDlgButtonChecked(hwnd, IDC_AFTER_COPY) == BST_CHECKED;
    after.save = ::IsDlgButtonChecked(hwnd, IDC_AFTER_SAVE) == BST_CHECKED;
    after.folder = TextOf(Item(IDC_AFTER_FOLDER));
    after.pattern = TextOf(Item(IDC_AFTER_PATTERN));
    if (after.pattern.empty()) after.pattern = settings::kDefaultNamePattern;
    // CB_GETCURSEL gives -1 when nothing is selected; the range check keeps that from indexing the
    // table, and the format falls back to png.
    const LRESULT format = ::SendMessageW(Item(IDC_AFTER_FORMAT), CB_GETCURSEL, 0, 0);
    after.format = format >= 0 && format < static_cast<LRESULT>(sizeof(kFormats) / sizeof(kFormats[0]))
                       ? kFormats[format].setting
                       : L"png";
    after.closeToTray = ::IsDlgButtonChecked(hwnd, IDC_CLOSE_TO_TRAY) == BST_CHECKED;
    return after;
}

void CEnvironmentDialog::EnableSaveControls()
{
    const bool saving = ::IsDlgButtonChecked(hwnd, IDC_AFTER_SAVE) == BST_CHECKED;
    for (int id : {IDC_AFTER_FOLDER, IDC_AFTER_BROWSE, IDC_AFTER_PATTERN, IDC_AFTER_FORMAT})
        ::EnableWindow(Item(id), saving);
}

void CEnvironmentDialog::BrowseForFolder()
{
    std::wstring chosen;
    // Without a chosen folder the field keeps what it held, including a path typed by hand.
    if (!viewer::AskFolder(hwnd, TextOf(Item(IDC_AFTER_FOLDER)), chosen)) return;
    ::SetDlgItemTextW(hwnd, IDC_AFTER_FOLDER, chosen.c_str());
}

LRESULT CEnvironmentDialog::OnInitDialog()
{
    for (int row = 0; row < kHotkeyCount; ++row) {
        enableBox[row].Attach(Item(kControlIds[row][0]));
        ctrlBox[row].Attach(Item(kControlIds[row][1]));
        shiftBox[row].Attach(Item(kControlIds[row][2]));
        altBox[row].Attach(Item(kControlIds[row][3]));
        windowsBox[row].Attach(Item(kControlIds[row][4]));
        keyList[row].Attach(Item(kControlIds[row][5]));
    }
    for (int row = 0; row < kHotkeyCount; ++row) {
        // Fills the list from the top in kKeyListOrder, whose first entry is "(none)". Selecting
        // entry 0 afterwards leaves a row without a record showing no key.
        for (int key : kKeyListOrder) {
            const wchar_t* name = key == kNoKey ? L"(none)" : kKeyNames[key];
            const LRESULT entry = keyList[row].SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            keyList[row].SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(entry), key);
        }
        keyList[row].SendMessage(CB_SETCURSEL, 0);
    }
    // Each record goes to the row of its own hotkeyid.
    for (const HotkeySetting& setting : hotkeys) {
        // The id indexes the control arrays below, so a record outside their range is passed over.
        if (!IsValidHotkeyId(setting.hotkeyid)) continue;
        const int row = setting.hotkeyid;
        SetCheck(enableBox[row], setting.enablehotkey);
        SetCheck(ctrlBox[row], setting.ctrl);
        SetCheck(shiftBox[row], setting.shift);
        SetCheck(altBox[row], setting.alt);
        SetCheck(windowsBox[row], setting.windows);
        // Finds the entry showing the record's key: "(none)" is entry 0, the digits 1 to 10, F1 to
        // F24 are 11 to 34, so key index 20 is found at entry 35. An index outside the key table
        // selects "(none)".
        for (int entry = 0; entry <= kKeyCount; ++entry) {
            if (kKeyListOrder[entry] == (IsValidKeyIndex(setting.key) ? setting.key : kNoKey))
                keyList[row].SendMessage(CB_SETCURSEL, static_cast<WPARAM>(entry));
        }
    }
    delayList.Attach(Item(IDC_CAPTURE_DELAY));
    pointerBox.Attach(Item(IDC_CAPTURE_POINTER));
    for (int seconds : capture::kDelayChoices) {
        const std::wstring text = capture::DelayChoiceText(seconds);
        delayList.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    delayList.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(capture::DelayChoiceIndex(captureOptions.delaySeconds)));
    SetCheck(pointerBox, captureOptions.includePointer ? 1 : 0);
    // Without a settings object the controls show default values, and OnOK writes none of them
    // back.
    ShowAfterCapture(settings != nullptr ? settings->Read() : settings::AfterCapture{});
    CenterWindow(::GetParent(hwnd));
    return TRUE;
}

void CEnvironmentDialog::OnOK()
{
    // A failed write does not stop OK: the result is kept for AfterCaptureStored and
    // AfterCaptureFailure, and the hotkeys are still applied.
    if (settings != nullptr) afterCaptureStored = settings->Write(ChosenAfterCapture());
    // Must come before the new registration: the system refuses a combination that is still
    // registered, even by this window, and a hotkey just switched off would go on sending
    // WM_HOTKEY.
    UnregisterAllHotkeys(hotkeyWindow, hotkeys);
    // Rows are written to positions 0..3; after loading, position i holds the record of hotkeyid i.
    for (int row = 0; row < kHotkeyCount && row < static_cast<int>(hotkeys.size()); ++row) {
        HotkeySetting& setting = hotkeys[static_cast<size_t>(row)];
        setting.enablehotkey = CheckOf(enableBox[row]);
        setting.ctrl = CheckOf(ctrlBox[row]);
        setting.shift = CheckOf(shiftBox[row]);
        setting.alt = CheckOf(altBox[row]);
        setting.windows = CheckOf(windowsBox[row]);
        const LRESULT entry = keyList[row].SendMessage(CB_GETCURSEL);
        // No selection gives -1 and so no key. The position is looked up in kKeyListOrder, not
        // used as a key index: entry 21 is F11, whose key index is 46.
        const int key = entry >= 0 && entry <= kKeyCount ? kKeyListOrder[entry] : kNoKey;
        setting.key = IsValidKeyIndex(key) ? key : kNoKey;
        // A ticked hotkey without a key has nothing to register: it is off, as when loaded.
        if (setting.key == kNoKey) setting.enablehotkey = 0;
    }
    const LRESULT delayIndex = delayList.SendMessage(CB_GETCURSEL);
    // With nothing selected the delay keeps the value the dialog opened with.
    if (delayIndex >= 0 && delayIndex < capture::kDelayChoiceCount)
        captureOptions.delaySeconds = capture::kDelayChoices[delayIndex];
    captureOptions.includePointer = CheckOf(pointerBox) != 0;
    std::vector<std::wstring> failedNames;
    // Result 3 means at least one refusal. The refused records keep the user's choice and the
    // dialog still ends with OK; an empty list gives 2 and no notice.
    if (RegisterAllHotkeys(hotkeyWindow, hotkeys, failedNames) == 3) {
        // Shown over the settings dialog, which closes after the notice.
        CDuplicateHotkeysDialog notice(failedNames);
        notice.DoModal(hwnd);
    }
    EndDialog(IDOK);
}

void CEnvironmentDialog::OnCancel() { EndDialog(IDCANCEL); }
