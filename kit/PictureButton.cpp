#include "kit/PictureButton.h"

#include "kit/Dpi.h"
#include "kit/Module.h"

#include <windowsx.h>

namespace kit {

namespace {

// The parents' background, behind pictures that do not cover the whole button.
constexpr COLORREF kBackground = RGB(245, 245, 245);

} // namespace

PictureButton::~PictureButton() { DestroyToolTip(); }

void PictureButton::SetImageList(HIMAGELIST list, int scalePercent)
{
    imageList.reset(list);
    pictureScale = scalePercent;
    if (HWND button = ButtonWindow()) ::InvalidateRect(button, nullptr, FALSE);
}

void PictureButton::SetPictureSource(PictureSource source)
{
    pictureSource = std::move(source);
    if (HWND button = ButtonWindow()) ::InvalidateRect(button, nullptr, FALSE);
}

void PictureButton::UsePicturesForDpi()
{
    if (!pictureSource) return;
    const int scale = PictureScaleForDpi(DpiForWindow(ButtonWindow()));
    if (scale == pictureScale && imageList) return;
    if (HIMAGELIST list = pictureSource(scale)) {
        imageList.reset(list);
        pictureScale = scale;
    }
}

void PictureButton::SetImages(int normal, int pushed, int hover, int disabled)
{
    images = ButtonImages{normal, pushed, hover, disabled};
}

int PictureButton::ImageFor(ButtonState state) const
{
    int index = -1;
    switch (state) {
    case ButtonState::Normal: index = images.normal; break;
    case ButtonState::Pushed: index = images.pushed; break;
    case ButtonState::Hover: index = images.hover; break;
    case ButtonState::Disabled: index = images.disabled; break;
    }
    return index >= 0 ? index : images.normal;
}

void PictureButton::SetToolTipText(const wchar_t* text)
{
    toolTipText = text != nullptr ? text : L"";
    if (HWND button = ButtonWindow()) ::SetWindowTextW(button, toolTipText.c_str());
    UpdateToolTip();
}

namespace {

// Every picture button of a parent window shares one tooltip control, kept as a property of the
// parent. A tooltip is a top-level window, and under some window systems making one costs more than
// everything else a button does when it is created.
constexpr wchar_t kSharedToolTipProperty[] = L"kit.PictureButton.ToolTip";

// What a parent sends the picture button under the pointer with the point of its WM_MOUSEMOVE.
UINT ParentMouseMoveMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"kit.PictureButton.ParentMouseMove");
    return message;
}

} // namespace

void PictureButton::CreateToolTip()
{
    HWND button = ButtonWindow();
    if (toolTip != nullptr || button == nullptr) return;
    toolTipParent = ::GetParent(button);
    HWND shared = toolTipParent ? static_cast<HWND>(::GetPropW(toolTipParent, kSharedToolTipProperty)) : nullptr;
    if (shared == nullptr || !::IsWindow(shared)) {
        // Owned by the parent's top-level window, so it goes at the latest with that window.
        shared = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, toolTipParent ? toolTipParent : button, nullptr,
            g_module.Instance(), nullptr);
        if (toolTipParent && shared) ::SetPropW(toolTipParent, kSharedToolTipProperty, shared);
    }
    toolTip = shared;
    toolButton = button;
    toolAdded = false;
    UpdateToolTip();
}

void PictureButton::DestroyToolTip()
{
    if (toolTip != nullptr && ::IsWindow(toolTip)) {
        if (toolAdded) {
            TOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.hwnd = toolButton;
            tool.uId = reinterpret_cast<UINT_PTR>(toolButton);
            ::SendMessageW(toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        if (parentToolAdded) {
            TOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.hwnd = toolTipParent;
            tool.uId = reinterpret_cast<UINT_PTR>(toolButton);
            ::SendMessageW(toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        // The last button of the parent takes the shared tooltip with it.
        if (::SendMessageW(toolTip, TTM_GETTOOLCOUNT, 0, 0) == 0) ::DestroyWindow(toolTip);
    }
    // Once the shared tooltip is gone, the parent forgets it.
    if (toolTip != nullptr && !::IsWindow(toolTip) && toolTipParent != nullptr && ::IsWindow(toolTipParent) &&
        static_cast<HWND>(::GetPropW(toolTipParent, kSharedToolTipProperty)) == toolTip)
        ::RemovePropW(toolTipParent, kSharedToolTipProperty);
    toolTip = nullptr;
    toolTipParent = nullptr;
    toolButton = nullptr;
    toolAdded = false;
    parentToolAdded = false;
}

void PictureButton::UpdateToolTip()
{
    HWND button = ButtonWindow();
    if (toolTip == nullptr || button == nullptr || toolTipText.empty()) return;
    // The version-5 layout is understood by every version of the common controls.
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = button;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = const_cast<wchar_t*>(toolTipText.c_str());
    if (!toolAdded) {
        toolAdded = ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
    } else {
        ::SendMessageW(toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    if (toolTipParent == nullptr) return;
    // The parent's tool: a rectangle of the parent, keyed by the button. While the button is enabled
    // the pointer's messages over it go to the button, so only this tool's twin above answers them.
    TOOLINFOW stand{};
    stand.cbSize = TTTOOLINFOW_V2_SIZE;
    stand.uFlags = TTF_SUBCLASS;
    stand.hwnd = toolTipParent;
    stand.uId = reinterpret_cast<UINT_PTR>(button);
    stand.rect = RectInParent();
    stand.lpszText = const_cast<wchar_t*>(toolTipText.c_str());
    if (!parentToolAdded) {
        parentToolAdded = ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&stand)) != 0;
    } else {
        ::SendMessageW(toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&stand));
        ::SendMessageW(toolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&stand));
    }
}

RECT PictureButton::RectInParent() const
{
    RECT rc{};
    HWND button = ButtonWindow();
    ::GetWindowRect(button, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(button), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

bool PictureButton::OfferParentMouseMove(HWND parent, LPARAM point)
{
    const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    // Disabled children count here, hidden ones do not.
    HWND child = ::ChildWindowFromPointEx(parent, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (child == nullptr || child == parent || ::IsWindowEnabled(child)) return false;
    return ::SendMessageW(child, ParentMouseMoveMessage(), 0, point) != 0;
}

void PictureButton::OnParentMouseMove(LPARAM point)
{
    // The tooltip watches the parent's messages once the parent's tool is added; the move that comes
    // before reaches it by hand.
    if (toolTipText.empty() || parentToolAdded) return;
    if (toolTip == nullptr) {
        CreateToolTip();
    } else {
        UpdateToolTip();
    }
    if (toolTip == nullptr || !parentToolAdded) return;
    MSG move{toolTipParent, WM_MOUSEMOVE, 0, point, static_cast<DWORD>(::GetMessageTime()), {}};
    ::GetCursorPos(&move.pt);
    ::SendMessageW(toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

bool PictureButton::ProcessPictureButtonMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE:
        // The window's text is its command as the tooltip words it: what accessibility tools read to tell
        // the buttons apart, and the end-to-end tests too.
        if (!toolTipText.empty()) ::SetWindowTextW(ButtonWindow(), toolTipText.c_str());
        break;
    case WM_DESTROY:
        DestroyToolTip();
        break;
    case WM_WINDOWPOSCHANGED:
        if (parentToolAdded) UpdateToolTip(); // the parent's tool follows the button
        break;
    case WM_MOUSEMOVE:
        if (toolTip == nullptr && !toolTipText.empty()) {
            // The tooltip is made when the pointer first comes onto a button, not with the button: it is a
            // window of its own, and making it took longer than the rest of the start-up's buttons. This
            // first move reaches it by hand; it watches the button's messages itself from now on.
            CreateToolTip();
            if (toolTip != nullptr) {
                MSG move{ButtonWindow(), msg, wp, lp, static_cast<DWORD>(::GetMessageTime()), {}};
                ::GetCursorPos(&move.pt);
                ::SendMessageW(toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
            }
        }
        OnMouseMove();
        break; // declines: the button tracks its pushed state itself
    case WM_MOUSELEAVE:
        OnMouseLeave();
        break;
    case WM_ENABLE:
        if (!wp) hovering = false;
        ::InvalidateRect(ButtonWindow(), nullptr, FALSE);
        break;
    case WM_NCPAINT:
        // Without a border there is nothing outside the picture: the default handling would make a
        // window DC only to draw nothing, which for all of the buttons took a good part of the frame's
        // first showing.
        if (!Window(ButtonWindow()).HasNonClientArea()) return kit::Handled(result, 0);
        break;
    case WM_ERASEBKGND:
        // The picture covers the whole button; erasing first would only flicker.
        return kit::Handled(result, 1);
    case kReflectedDrawItem:
        Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return kit::Handled(result, TRUE);
    default:
        if (msg == ParentMouseMoveMessage()) {
            OnParentMouseMove(lp);
            return kit::Handled(result, 1);
        }
        if (msg >= kReflectBase && msg < kReflectBase + WM_USER) {
            return kit::Handled(result, DefaultReflectionHandler(ButtonWindow(), msg, wp, lp));
        }
        break;
    }
    return false;
}

void PictureButton::OnMouseMove()
{
    if (hovering) return;
    hovering = true;
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, ButtonWindow(), 0};
    ::_TrackMouseEvent(&track);
    ::InvalidateRect(ButtonWindow(), nullptr, FALSE);
}

void PictureButton::OnMouseLeave()
{
    hovering = false;
    ::InvalidateRect(ButtonWindow(), nullptr, FALSE);
}

void PictureButton::Draw(const DRAWITEMSTRUCT& item)
{
    UsePicturesForDpi();
    ButtonState state = ButtonState::Normal;
    if (item.itemState & ODS_DISABLED) {
        state = ButtonState::Disabled;
    } else if (item.itemState & ODS_SELECTED) {
        state = ButtonState::Pushed;
    } else if (hovering) {
        state = ButtonState::Hover;
    }
    const RECT& rc = item.rcItem;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return;

    // Composed off screen and copied in one go, so the button never shows a half-drawn state. A 32-bit
    // section where the button's pixels are 32-bit: a compatible bitmap would ask the display driver
    // for the display's format at every paint.
    MemoryCanvas canvas;
    canvas.CreateLike(item.hDC, width, height);
    if (!canvas) return;
    UniqueBrush background(::CreateSolidBrush(kBackground));
    const RECT whole{0, 0, width, height};
    ::FillRect(canvas.get(), &whole, background.get());
    if (imageList) {
        // Where the density lies between two picture scales the button is a little larger than its
        // picture, which then stands in the middle.
        int pictureWidth = width;
        int pictureHeight = height;
        ::ImageList_GetIconSize(imageList.get(), &pictureWidth, &pictureHeight);
        const int x = pictureWidth < width ? (width - pictureWidth) / 2 : 0;
        const int y = pictureHeight < height ? (height - pictureHeight) / 2 : 0;
        ::ImageList_Draw(imageList.get(), ImageFor(state), canvas.get(), x, y, ILD_NORMAL);
    }
    ::BitBlt(item.hDC, rc.left, rc.top, width, height, canvas.get(), 0, 0, SRCCOPY);
}

} // namespace kit
