#include "hotkeys/DuplicateHotkeysDialog.h"

bool CDuplicateHotkeysDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    // Only initialisation and OK: Escape (IDCANCEL) and the close command are not handled.
    switch (msg) {
    case WM_INITDIALOG:
        result = OnInitDialog();
        return true;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            OnOK();
            result = 0;
            return true;
        }
        break;
    }
    return false;
}

LRESULT CDuplicateHotkeysDialog::OnInitDialog()
{
    nameList.Attach(Item(IDC_FAILED_HOTKEYS));
    // The list box sorts them.
    for (const std::wstring& name : names)
        nameList.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    CenterWindow(::GetParent(hwnd));
    return TRUE;
}

void CDuplicateHotkeysDialog::OnOK() { EndDialog(IDOK); }
