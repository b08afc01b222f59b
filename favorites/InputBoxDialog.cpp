#include "favorites/InputBoxDialog.h"

// Not chained to SimpleDialog's map: the edit field's focus and the name need handling of their own.
bool CInputBoxDialog::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_INITDIALOG:
        CenterWindow(::GetParent(hwnd));
        edit.Attach(Item(IDC_FAVORITE_NAME));
        // Either way the field opens with the focus and all of its text selected: typing replaces the
        // hint or the current name, and Enter confirms it as it is. Not the first tab stop (Ok), or
        // typing would go nowhere, a blank would press Ok and what follows reach the main window.
        ::SetWindowTextW(edit.Handle(), renaming ? initial.c_str() : kHint);
        showsHint = !renaming;
        givingFocus = true;
        ::SetFocus(edit.Handle());
        givingFocus = false;
        ::SendMessageW(edit.Handle(), EM_SETSEL, 0, -1);
        return kit::Handled(result, FALSE); // the focus is set
    case WM_SETCURSOR:
        // A press into the field that already has the focus gives no EN_SETFOCUS, and would put the
        // caret inside the untouched hint. The system asks the dialog here before the field sees it.
        if (reinterpret_cast<HWND>(wp) == edit.Handle() && HIWORD(lp) == WM_LBUTTONDOWN) TakeHintAway();
        return false; // declines: the field sets its own cursor
    case WM_COMMAND:
        if (LOWORD(wp) == IDC_FAVORITE_NAME && HIWORD(wp) == EN_SETFOCUS) {
            // The user entering the field (a click, or Tab back to it) takes the untouched hint away.
            // The focus the dialog gives at opening keeps the hint, selected.
            if (!givingFocus) TakeHintAway();
            return kit::Handled(result);
        }
        if (LOWORD(wp) == IDC_FAVORITE_NAME && HIWORD(wp) == EN_CHANGE) {
            showsHint = false; // typed over: the text is the user's now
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

void CInputBoxDialog::TakeHintAway()
{
    // Once only: what was typed stays when the field is entered again, even a text that reads like
    // the hint.
    if (!showsHint) return;
    showsHint = false;
    ::SetWindowTextW(edit.Handle(), L"");
}
