#include "controls/AboutDialog.h"

bool CAboutDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    // Only initialisation and OK: Escape (IDCANCEL) is not handled and leaves the dialog open.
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

LRESULT CAboutDialog::OnInitDialog()
{
    versionText.Attach(Item(IDC_VERSION_TEXT));
    historyList.Attach(Item(IDC_HISTORY_LIST));
    for (const wchar_t* line : kHistory)
        historyList.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    CenterWindow(::GetParent(hwnd));
    return TRUE;
}

void CAboutDialog::OnOK() { EndDialog(IDOK); }

void ShowAboutDialog(HWND owner)
{
    CAboutDialog dialog;
    dialog.DoModal(owner);
}
