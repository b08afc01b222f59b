// Window implementations: a C++ object per window, a window class registered under the C++ class name,
// and a message map written as one virtual function.
//
// A map is a switch in map order. A handler that handles its message returns true with the result set;
// a handler that declines breaks out of the switch, so that the chained maps and finally the class's
// default procedure run. Maps usually end with the base class's map and then ReflectNotifications.
#pragma once

#include "kit/MessageMap.h"
#include "kit/Window.h"

namespace kit {

// Declares the registered class name of a window implementation: the C++ class name itself.
#define KIT_WINDOW_CLASS(name) static constexpr const wchar_t* kClassName = L## #name;

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr UINT kReflectBase = 0x2000; // a reflected notification is the message number plus this
constexpr UINT kReflectedCommand = kReflectBase + WM_COMMAND;
constexpr UINT kReflectedNotify = kReflectBase + WM_NOTIFY;
constexpr UINT kReflectedDrawItem = kReflectBase + WM_DRAWITEM;

struct WindowClassInfo {
    const wchar_t* name;
    UINT style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    int background = COLOR_WINDOW + 1; // a system colour index plus one; 0 for none
    const wchar_t* cursor = IDC_ARROW;
    const wchar_t* superclass = nullptr; // system class whose procedure serves as the default
};

struct WindowClassRecord {
    ATOM atom = 0;
    WNDPROC superProc = nullptr;
    int thisOffset = GWLP_USERDATA; // where the window keeps the pointer to its object
};

class WindowImplBase : public Window {
public:
    WindowImplBase() = default;
    WindowImplBase(const WindowImplBase&) = delete;
    WindowImplBase& operator=(const WindowImplBase&) = delete;
    virtual ~WindowImplBase();

    // The message map. Returns true when the message was handled, with `result` set.
    virtual bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) = 0;

    // The class's default handling: the superclass's procedure, or DefWindowProcW.
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT DefWindowProc();

    // The message the map is handling now.
    const MSG* CurrentMessage() const { return currentMessage; }

protected:
    // Called after WM_NCDESTROY, once the object no longer has a window.
    virtual void OnFinalMessage(HWND) {}

    static void RegisterClassOnce(WindowClassRecord& record, const WindowClassInfo& info, WNDPROC proc);
    HWND CreateImpl(const WindowClassRecord& record, HWND parent, const RECT* rc, const wchar_t* text, DWORD style,
        DWORD exStyle, HMENU menuOrId, void* param);
    static LRESULT Route(const WindowClassRecord& record, HWND window, UINT msg, WPARAM wp, LPARAM lp);

private:
    LRESULT Dispatch(HWND window, UINT msg, WPARAM wp, LPARAM lp);

    const WindowClassRecord* classRecord = nullptr;
    const MSG* currentMessage = nullptr;
};

template <class T>
class WindowImpl : public WindowImplBase {
public:
    // Derived classes hide this to change the class settings.
    static WindowClassInfo GetWndClassInfo() { return WindowClassInfo{T::kClassName}; }

    HWND Create(HWND parent, const RECT& rc = RECT{}, const wchar_t* text = nullptr, DWORD style = kChildStyle,
        DWORD exStyle = 0, UINT id = 0)
    {
        RegisterClassOnce(Record(), T::GetWndClassInfo(), &WindowImpl::StaticWindowProc);
        HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
        return CreateImpl(Record(), parent, &rc, text, style, exStyle, menuOrId, nullptr);
    }

protected:
    static WindowClassRecord& Record()
    {
        static WindowClassRecord record;
        return record;
    }

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
    {
        return Route(Record(), window, msg, wp, lp);
    }
};

// Sends a child control's notification (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM and the like) back to that
// child as the message number plus kReflectBase. False when the message is not such a notification.
bool ReflectNotifications(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

// The default handling of a reflected message that the control does not handle itself.
LRESULT DefaultReflectionHandler(HWND window, UINT msg, WPARAM wp, LPARAM lp);

} // namespace kit
