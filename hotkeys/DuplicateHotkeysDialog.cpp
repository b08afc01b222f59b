#include "hotkeys/DuplicateHotkeysDialog.h"

bool CDuplicateHotkeysDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    // Escape closes it as OK does: there is nothing to decide.
    return kit::ProcessInitOkCancel(*this, msg, wp, result);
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

void CDuplicateHotkeysDialog::OnCancel() { EndDialog(IDCANCEL); }
