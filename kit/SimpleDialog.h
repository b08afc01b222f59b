// Modal dialogs on a dialog resource, with the same kind of message map as the windows.
#pragma once

#include "kit/MessageMap.h"
#include "kit/Window.h"

namespace kit {

class DialogImplBase : public Window {
public:
    explicit DialogImplBase(UINT resourceId) : resourceId(resourceId) {}
    DialogImplBase(const DialogImplBase&) = delete;
    DialogImplBase& operator=(const DialogImplBase&) = delete;
    virtual ~DialogImplBase() = default;

    // Runs the dialog modally; the result is what EndDialog was given, or -1 when it could not be made.
    INT_PTR DoModal(HWND owner = ::GetActiveWindow());
    BOOL EndDialog(INT_PTR result) const { return ::EndDialog(hwnd, result); }
    HWND Item(int id) const { return ::GetDlgItem(hwnd, id); }

    // The message map. For WM_INITDIALOG `result` is what the dialog procedure returns (TRUE lets the
    // system set the focus); for other messages it becomes the message result.
    virtual bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) = 0;

private:
    static INT_PTR CALLBACK StaticDialogProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);

    UINT resourceId;
};

// The plain dialog: centres itself and ends on OK or Cancel (Escape).
template <UINT ResourceId>
class SimpleDialog : public DialogImplBase {
public:
    static constexpr UINT kResourceId = ResourceId;
    SimpleDialog() : DialogImplBase(ResourceId) {}

    bool ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& result) override
    {
        switch (msg) {
        case WM_INITDIALOG:
            CenterWindow(::GetParent(hwnd));
            return kit::Handled(result, TRUE);
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
                EndDialog(LOWORD(wp));
                return kit::Handled(result);
            }
            break;
        }
        return false;
    }
};

// The whole map of a dialog with its own initialisation, OK and Cancel. Escape, the close box and a
// Cancel button all come as IDCANCEL. T has LRESULT OnInitDialog(), void OnOK() and void OnCancel().
template <class T>
bool ProcessInitOkCancel(T& dialog, UINT msg, WPARAM wp, LRESULT& result)
{
    switch (msg) {
    case WM_INITDIALOG:
        return kit::Handled(result, dialog.OnInitDialog());
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            dialog.OnOK();
            return kit::Handled(result);
        }
        if (LOWORD(wp) == IDCANCEL) {
            dialog.OnCancel();
            return kit::Handled(result);
        }
        break;
    }
    return false;
}

} // namespace kit
