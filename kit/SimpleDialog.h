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

// The plain dialog: centres itself and ends on OK or Cancel. Dialogs that must not close on Escape
// write their own map instead of chaining to this one.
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

// The whole map of a dialog that handles initialisation and OK alone: Escape (IDCANCEL) and the close
// command stay unhandled, so they leave it open. T has LRESULT OnInitDialog() and void OnOK().
template <class T>
bool ProcessInitAndOk(T& dialog, UINT msg, WPARAM wp, LRESULT& result)
{
    switch (msg) {
    case WM_INITDIALOG:
        return kit::Handled(result, dialog.OnInitDialog());
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            dialog.OnOK();
            return kit::Handled(result);
        }
        break;
    }
    return false;
}

} // namespace kit
