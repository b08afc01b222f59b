#include "hotkeys/EnvironmentDialog.h"

#include "hotkeys/DuplicateHotkeysDialog.h"
#include "hotkeys/HotkeyRegistry.h"

namespace {

constexpr int kDefaultKeyIndex = 20; // "A"

int CheckOf(const kit::Window& box) { return box.SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0; }

void SetCheck(const kit::Window& box, int flag) { box.SendMessage(BM_SETCHECK, flag ? BST_CHECKED : BST_UNCHECKED); }

} // namespace

bool CEnvironmentDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    // Initialisation and OK only: Escape and the close command do nothing.
    return kit::ProcessInitAndOk(*this, msg, wp, result);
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
    for (const HotkeySetting& setting : hotkeys) {
        if (!IsValidHotkeyId(setting.hotkeyid)) continue;
        const int row = setting.hotkeyid;
        SetCheck(enableBox[row], setting.enablehotkey);
        SetCheck(ctrlBox[row], setting.ctrl);
        SetCheck(shiftBox[row], setting.shift);
        SetCheck(altBox[row], setting.alt);
        SetCheck(windowsBox[row], setting.windows);
        keyList[row].SendMessage(CB_SETCURSEL, IsValidKeyIndex(setting.key) ? setting.key : 0);
    }
    CenterWindow(::GetParent(hwnd));
    return TRUE;
}

void CEnvironmentDialog::OnOK()
{
    UnregisterAllHotkeys(hotkeyWindow, hotkeys);
    // Rows are written to positions 0..2; after loading, position i holds the record of hotkeyid i.
    for (int row = 0; row < kHotkeyCount && row < static_cast<int>(hotkeys.size()); ++row) {
        HotkeySetting& setting = hotkeys[static_cast<size_t>(row)];
        setting.enablehotkey = CheckOf(enableBox[row]);
        setting.ctrl = CheckOf(ctrlBox[row]);
        setting.shift = CheckOf(shiftBox[row]);
        setting.alt = CheckOf(altBox[row]);
        setting.windows = CheckOf(windowsBox[row]);
        setting.key = static_cast<int>(keyList[row].SendMessage(CB_GETCURSEL));
    }
    std::vector<std::wstring> failedNames;
    if (RegisterAllHotkeys(hotkeyWindow, hotkeys, failedNames) == 3) {
        // Shown over the settings dialog, which closes after the notice.
        CDuplicateHotkeysDialog notice(failedNames);
        notice.DoModal(::GetActiveWindow());
    }
    EndDialog(IDOK);
}
