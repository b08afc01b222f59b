#include "hotkeys/EnvironmentDialog.h"

#include "hotkeys/DuplicateHotkeysDialog.h"
#include "hotkeys/HotkeyRegistry.h"
#include "viewer/FolderDialog.h"

#include <vector>

namespace {

constexpr int kDefaultKeyIndex = 20; // "A"

int CheckOf(const kit::Window& box) { return box.SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0; }

void SetCheck(const kit::Window& box, int flag) { box.SendMessage(BM_SETCHECK, flag ? BST_CHECKED : BST_UNCHECKED); }

// The format list, in the order shown, and how each is kept.
struct FormatRow {
    const wchar_t* shown;
    const wchar_t* setting;
};
constexpr FormatRow kFormats[] = {{L"PNG", L"png"}, {L"JPEG", L"jpeg"}, {L"BMP", L"bmp"}};

std::wstring TextOf(HWND control)
{
    const int length = ::GetWindowTextLengthW(control);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    return text.data();
}

} // namespace

bool CEnvironmentDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        switch (LOWORD(wp)) {
        case IDC_AFTER_SAVE: EnableSaveControls(); return kit::Handled(result);
        case IDC_AFTER_BROWSE: BrowseForFolder(); return kit::Handled(result);
        }
    }
    // Otherwise initialisation and OK only: Escape and the close command do nothing.
    return kit::ProcessInitAndOk(*this, msg, wp, result);
}

void CEnvironmentDialog::ShowAfterCapture(const settings::AfterCapture& after)
{
    ::CheckDlgButton(hwnd, IDC_AFTER_COPY, after.copy ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(hwnd, IDC_AFTER_SAVE, after.save ? BST_CHECKED : BST_UNCHECKED);
    ::SetDlgItemTextW(hwnd, IDC_AFTER_FOLDER, after.folder.c_str());
    ::SetDlgItemTextW(hwnd, IDC_AFTER_PATTERN, after.pattern.c_str());
    HWND format = Item(IDC_AFTER_FORMAT);
    int selected = 0;
    for (int i = 0; i < static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0])); ++i) {
        ::SendMessageW(format, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFormats[i].shown));
        if (after.format == kFormats[i].setting) selected = i;
    }
    ::SendMessageW(format, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    ::CheckDlgButton(hwnd, IDC_CLOSE_TO_TRAY, after.closeToTray ? BST_CHECKED : BST_UNCHECKED);
    EnableSaveControls();
}

settings::AfterCapture CEnvironmentDialog::ChosenAfterCapture() const
{
    settings::AfterCapture after;
    after.copy = ::IsDlgButtonChecked(hwnd, IDC_AFTER_COPY) == BST_CHECKED;
    after.save = ::IsDlgButtonChecked(hwnd, IDC_AFTER_SAVE) == BST_CHECKED;
    after.folder = TextOf(Item(IDC_AFTER_FOLDER));
    after.pattern = TextOf(Item(IDC_AFTER_PATTERN));
    if (after.pattern.empty()) after.pattern = settings::kDefaultNamePattern;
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
        for (const wchar_t* name : kKeyNames)
            keyList[row].SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        keyList[row].SendMessage(CB_SETCURSEL, kDefaultKeyIndex);
    }
    // Each record goes to the row of its own hotkeyid.
    for (const HotkeySetting& setting : g_hotkeyList) {
        if (!IsValidHotkeyId(setting.hotkeyid)) continue;
        const int row = setting.hotkeyid;
        SetCheck(enableBox[row], setting.enablehotkey);
        SetCheck(ctrlBox[row], setting.ctrl);
        SetCheck(shiftBox[row], setting.shift);
        SetCheck(altBox[row], setting.alt);
        SetCheck(windowsBox[row], setting.windows);
        keyList[row].SendMessage(CB_SETCURSEL, IsValidKeyIndex(setting.key) ? setting.key : 0);
    }
    ShowAfterCapture(settings != nullptr ? settings::ReadAfterCapture(*settings) : settings::AfterCapture{});
    CenterWindow(::GetParent(hwnd));
    return TRUE;
}

void CEnvironmentDialog::OnOK()
{
    if (settings != nullptr) afterCaptureStored = settings::WriteAfterCapture(*settings, ChosenAfterCapture());
    UnregisterAllHotkeys(hotkeyWindow);
    // Rows are written to positions 0..2; after loading, position i holds the record of hotkeyid i.
    for (int row = 0; row < kHotkeyCount && row < static_cast<int>(g_hotkeyList.size()); ++row) {
        HotkeySetting& setting = g_hotkeyList[static_cast<size_t>(row)];
        setting.enablehotkey = CheckOf(enableBox[row]);
        setting.ctrl = CheckOf(ctrlBox[row]);
        setting.shift = CheckOf(shiftBox[row]);
        setting.alt = CheckOf(altBox[row]);
        setting.windows = CheckOf(windowsBox[row]);
        setting.key = static_cast<int>(keyList[row].SendMessage(CB_GETCURSEL));
    }
    std::vector<std::wstring> failedNames;
    if (RegisterAllHotkeys(hotkeyWindow, failedNames) == 3) {
        // Shown over the settings dialog, which closes after the notice.
        CDuplicateHotkeysDialog notice(failedNames);
        notice.DoModal(::GetActiveWindow());
    }
    EndDialog(IDOK);
}
