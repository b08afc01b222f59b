/*
 * Fills a modal dialog's version and history controls at initialisation, centres it over its
 * parent and ends it with IDOK.
 */
#include "controls/AboutDialog.h"

bool CAboutDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    // Initialisation and OK only: Escape and the close command do nothing.
    return kit::ProcessInitAndOk(*this, msg, wp, result);
}

LRESULT CAboutDialog::OnInitDialog()
{
    // The child controls already exist when WM_INITDIALOG arrives, so they can be attached here
    // but not in a constructor.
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
