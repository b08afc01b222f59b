/*
 * Ties a C++ object to its window and passes the window's messages through the object's virtual
 * map. CreateImpl parks the object in a thread-local pointer, Route moves it into the window's own
 * storage at the first message, and Dispatch runs the map and falls back to the class's default
 * procedure. RegisterClassOnce must have filled the record first, because the record says where
 * the object pointer is kept. The reflection functions hand a control's notification back from its
 * parent to the control.
 */
#include "kit/WindowImpl.h"

#include "kit/Module.h"

namespace kit {

namespace {

// The object whose window is being created on this thread; it is attached at the first message the
// new window receives (for a top-level window that is WM_GETMINMAXINFO, before WM_NCCREATE).
thread_local WindowImplBase* creatingWindow = nullptr;

} // namespace

WindowImplBase::~WindowImplBase()
{
    if (hwnd != nullptr && ::IsWindow(hwnd) && classRecord != nullptr) {
        // The object goes first: detach it so the last messages get the default handling only.
        HWND window = hwnd;
        ::SetWindowLongPtrW(window, classRecord->thisOffset, 0);
        // With hwnd cleared and the slot empty, OnFinalMessage is not called for a window
        // destroyed from here.
        hwnd = nullptr;
        ::DestroyWindow(window);
    }
}

LRESULT WindowImplBase::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    WNDPROC proc = classRecord != nullptr && classRecord->superProc != nullptr ? classRecord->superProc : ::DefWindowProcW;
    return ::CallWindowProcW(proc, hwnd, msg, wp, lp);
}

LRESULT WindowImplBase::DefWindowProc()
{
    const MSG* msg = currentMessage;
    return msg != nullptr ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
}

void WindowImplBase::RegisterClassOnce(WindowClassRecord& record, const WindowClassInfo& info, WNDPROC proc)
{
    // Create calls this each time. A failed registration leaves the atom 0, so CreateImpl returns
    // null and the next Create tries again.
    if (record.atom != 0) return;
    HINSTANCE instance = g_module.Instance() ? g_module.Instance() : ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (info.superclass != nullptr) {
        if (!::GetClassInfoExW(nullptr, info.superclass, &wc)) return;
        record.superProc = wc.lpfnWndProc;
        // The superclass's procedure uses its own extra bytes, so the object pointer goes right
        // behind them. If the superclass reserves 8 bytes, the offset is 8 and a 64-bit build
        // registers 16.
        record.thisOffset = wc.cbWndExtra;
        wc.cbWndExtra += sizeof(LONG_PTR);
    } else {
        record.superProc = ::DefWindowProcW;
        record.thisOffset = GWLP_USERDATA;
        wc.style = info.style;
        wc.hbrBackground = info.background ? reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(info.background)) : nullptr;
        wc.hCursor = info.cursor ? ::LoadCursorW(nullptr, info.cursor) : nullptr;
    }
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = info.name;
    record.atom = ::RegisterClassExW(&wc);
    if (record.atom == 0 && ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        // Registered by an earlier copy of the record (a test executable registers freely); reuse it.
        record.atom = static_cast<ATOM>(::GetClassInfoExW(instance, info.name, &wc));
    }
}

HWND WindowImplBase::CreateImpl(const WindowClassRecord& record, HWND parent, const RECT* rc, const wchar_t* text,
    DWORD style, DWORD exStyle, HMENU menuOrId, void* param)
{
    if (record.atom == 0 || hwnd != nullptr) return nullptr;
    classRecord = &record;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    // CW_USEDEFAULT is meant for overlapped windows, so a child takes its rectangle even when it
    // is empty. A top-level window with an empty rectangle gets the system's default placement.
    if (rc != nullptr && (style & WS_CHILD || rc->right != rc->left || rc->bottom != rc->top)) {
        x = rc->left;
        y = rc->top;
        width = rc->right - rc->left;
        height = rc->bottom - rc->top;
    }
    // Creations can nest, as when a handler creates another window. Restoring the outer value also
    // drops this object if creation failed before any message came.
    WindowImplBase* outer = creatingWindow;
    creatingWindow = this;
    HWND created = ::CreateWindowExW(exStyle, MAKEINTATOM(record.atom), text ? text : L"", style, x, y, width, height,
        parent, menuOrId, g_module.Instance() ? g_module.Instance() : ::GetModuleHandleW(nullptr), param);
    creatingWindow = outer;
    if (created == nullptr) hwnd = nullptr;
    return created;
}

LRESULT WindowImplBase::Route(const WindowClassRecord& record, HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = reinterpret_cast<WindowImplBase*>(::GetWindowLongPtrW(window, record.thisOffset));
    if (self == nullptr) {
        self = creatingWindow;
        // An empty slot does not prove that this is the window being created: a detached window
        // may still get messages. The record check keeps an object from being attached to a window
        // of another class.
        if (self == nullptr || self->classRecord != &record) return ::CallWindowProcW(record.superProc, window, msg, wp, lp);
        // Cleared before dispatching, so that a window created while this message is handled
        // cannot take the same object.
        creatingWindow = nullptr;
        self->hwnd = window;
        ::SetWindowLongPtrW(window, record.thisOffset, reinterpret_cast<LONG_PTR>(self));
    }
    return self->Dispatch(window, msg, wp, lp);
}

LRESULT WindowImplBase::Dispatch(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    MSG current{};
    current.hwnd = window;
    current.message = msg;
    current.wParam = wp;
    current.lParam = lp;
    // Handlers can send messages to their own window, so the outer message is kept and put back
    // afterwards.
    const MSG* outer = currentMessage;
    currentMessage = &current;

    LRESULT result = 0;
    bool handled = false;
    try {
        handled = ProcessWindowMessage(window, msg, wp, lp, result);
    } catch (...) {
        // Nothing may unwind through the system's window procedure.
        handled = true;
        result = 0;
    }
    if (!handled) result = DefWindowProc(msg, wp, lp);
    currentMessage = outer;

    // The link is cut only after the default procedure has seen WM_NCDESTROY. OnFinalMessage comes
    // last, and from then on this call reads only its local result, not the object.
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, classRecord->thisOffset, 0);
        hwnd = nullptr;
        OnFinalMessage(window);
    }
    return result;
}

bool ReflectNotifications(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    HWND child = nullptr;
    switch (msg) {
    case WM_COMMAND:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        child = reinterpret_cast<HWND>(lp);
        break;
    case WM_NOTIFY:
        child = lp ? reinterpret_cast<const NMHDR*>(lp)->hwndFrom : nullptr;
        break;
    case WM_DRAWITEM:
        // All of our controls have id 0, so the control type, not wParam, tells a menu from a control.
        if (lp != 0 && reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->CtlType != ODT_MENU)
            child = reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->hwndItem;
        break;
    case WM_COMPAREITEM:
        child = reinterpret_cast<const COMPAREITEMSTRUCT*>(lp)->hwndItem;
        break;
    case WM_DELETEITEM:
        child = reinterpret_cast<const DELETEITEMSTRUCT*>(lp)->hwndItem;
        break;
    case WM_PARENTNOTIFY:
        // For mouse events lParam holds coordinates, not a window handle, so only creation and
        // destruction are reflected.
        if (LOWORD(wp) == WM_CREATE || LOWORD(wp) == WM_DESTROY) child = reinterpret_cast<HWND>(lp);
        break;
    default:
        return false;
    }
    // Menu and accelerator commands and the window's own scroll bars carry no control handle; they
    // stay unhandled here.
    if (child == nullptr || !::IsWindow(child)) return false;
    return kit::Handled(result, ::SendMessageW(child, kReflectBase + msg, wp, lp));
}

LRESULT DefaultReflectionHandler(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    // Undoes the offset, so 0x2111 is handled as WM_COMMAND, 0x0111, again.
    return ::DefWindowProcW(window, msg - kReflectBase, wp, lp);
}

} // namespace kit
