#include "favorites/InputBoxDialog.h"

// Not chained to SimpleDialog's map: the edit field's focus and the name need handling of their own.
bool CInputBoxDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    switch (msg) {
    case WM_INITDIALOG:
        CenterWindow(::GetParent(hwnd));
        edit.Attach(Item(IDC_FAVORITE_NAME));
        if (renaming) {
            ::SetWindowTextW(edit.Handle(), initial.c_str());
            ::SetFocus(edit.Handle());
            ::SendMessageW(edit.Handle(), EM_SETSEL, 0, -1);
            return kit::Handled(result, FALSE); // the focus is set
        }
        ::SetWindowTextW(edit.Handle(), kHint);
        showsHint = true;
        return kit::Handled(result, TRUE); // the system focuses the first tab stop, the Ok button
    case WM_COMMAND:
        if (LOWORD(wp) == IDC_FAVORITE_NAME && HIWORD(wp) == EN_SETFOCUS) {
            // Entering the field takes the hint away, once: what the user typed stays when the field
            // is entered again, even a text that reads like the hint.
            if (showsHint) ::SetWindowTextW(edit.Handle(), L"");
            showsHint = false;
            return kit::Handled(result);
        }
        if (LOWORD(wp) == IDOK) {
            EndDialog(IDOK);
            wchar_t buffer[kNameCapacity] = L"";
            ::GetWindowTextW(edit.Handle(), buffer, kNameCapacity);
            name = buffer;
            return kit::Handled(result);
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(IDCANCEL);
            return kit::Handled(result);
        }
        break;
    }
    return false;
}
