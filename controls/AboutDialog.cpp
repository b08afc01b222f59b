/*
 * Fills the About dialog when it opens and ends it with IDOK or IDCANCEL. ShowAboutDialog drops
 * the result, so both ways of closing it come to the same for the caller.
 */
#include "controls/AboutDialog.h"

bool CAboutDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    // Escape closes it as OK does: there is nothing to decide.
    return kit::ProcessInitOkCancel(*this, msg, wp, result);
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

void CAboutDialog::OnCancel() { EndDialog(IDCANCEL); }

void ShowAboutDialog(HWND owner)
{
    CAboutDialog dialog;
    dialog.DoModal(owner);
}
