/*
 * Runs a dialog resource modally and feeds its messages to the object's virtual map. DoModal
 * passes the object as the creation parameter, StaticDialogProc stores it in DWLP_USER at
 * WM_INITDIALOG, and later messages find it there until WM_NCDESTROY clears both links.
 */
#include "kit/SimpleDialog.h"

#include "kit/Module.h"

namespace kit {

INT_PTR DialogImplBase::DoModal(HWND owner)
{
    HINSTANCE instance = g_module.ResourceInstance() ? g_module.ResourceInstance() : ::GetModuleHandleW(nullptr);
    return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(resourceId), owner, &DialogImplBase::StaticDialogProc,
        reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK DialogImplBase::StaticDialogProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    DialogImplBase* self = nullptr;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<DialogImplBase*>(lp);
        self->hwnd = window;
        ::SetWindowLongPtrW(window, DWLP_USER, lp);
    } else {
        self = reinterpret_cast<DialogImplBase*>(::GetWindowLongPtrW(window, DWLP_USER));
    }
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG; no object is stored yet, so
    // the system handles them.
    if (self == nullptr) return FALSE;

    LRESULT result = 0;
    bool handled = false;
    try {
        handled = self->ProcessWindowMessage(window, msg, wp, lp, result);
    } catch (...) {
        handled = true;
        result = 0;
    }
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, DWLP_USER, 0);
        self->hwnd = nullptr;
    }
    if (!handled) return FALSE;
    if (msg == WM_INITDIALOG) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

} // namespace kit
