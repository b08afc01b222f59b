// Picture buttons: owner-drawn push buttons that show one picture of an image list per state (normal,
// pushed, hover, disabled), track the mouse for the hover picture, and carry a tooltip.
//
// The button draws itself on the reflected WM_DRAWITEM, so its parent must reflect notifications; the
// click arrives the same way, as the reflected BN_CLICKED, and goes to T::OnClicked().
#pragma once

#include "kit/Handles.h"
#include "kit/WindowImpl.h"

#include <functional>
#include <string>

namespace kit {

// Picture indexes of the four states; -1 means "as normal".
struct ButtonImages {
    int normal = 0;
    int pushed = -1;
    int hover = -1;
    int disabled = -1;
};

enum class ButtonState { Normal, Pushed, Hover, Disabled };

// Everything of a picture button that does not depend on its window class.
class PictureButton {
public:
    PictureButton() = default;
    PictureButton(const PictureButton&) = delete;
    PictureButton& operator=(const PictureButton&) = delete;
    virtual ~PictureButton();

    // Takes ownership of the list, made for a picture scale in percent; it is destroyed with the button.
    void SetImageList(HIMAGELIST list, int scalePercent = 100);
    // Makes the button's image list for a picture scale in percent (see PictureScaleForDpi). The button
    // asks for a new list whenever the DPI it is drawn at calls for another scale, and draws its picture
    // in the middle of the button. The list set with SetImageList counts as the one of its scale.
    using PictureSource = std::function<HIMAGELIST(int scalePercent)>;
    void SetPictureSource(PictureSource source);
    HIMAGELIST ImageList() const { return imageList.get(); }
    void SetImages(int normal, int pushed = -1, int hover = -1, int disabled = -1);
    const ButtonImages& Images() const { return images; }
    // The picture shown in a state, with the "as normal" fallbacks resolved.
    int ImageFor(ButtonState state) const;

    // May be called before the window exists; the tool is added once it does.
    void SetToolTipText(const wchar_t* text);
    const std::wstring& ToolTipText() const { return toolTipText; }
    HWND ToolTip() const { return toolTip; }

    // A disabled button gets no mouse messages: the system gives them to its parent. The parent offers
    // its WM_MOUSEMOVE here, so that a disabled picture button under the pointer shows its tooltip all
    // the same, saying what it will do. True when a picture button took it.
    static bool OfferParentMouseMove(HWND parent, LPARAM point);

    bool IsHovering() const { return hovering; }

protected:
    virtual HWND ButtonWindow() const = 0;

    // The button's own messages; false for those the system's button procedure should handle.
    bool ProcessPictureButtonMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

private:
    void CreateToolTip();
    void DestroyToolTip();
    void UpdateToolTip();
    void OnParentMouseMove(LPARAM point);
    RECT RectInParent() const;
    void OnMouseMove();
    void OnMouseLeave();
    void Draw(const DRAWITEMSTRUCT& item);
    void UsePicturesForDpi();

    UniqueImageList imageList;
    PictureSource pictureSource;
    int pictureScale = 100; // the scale imageList was made for
    ButtonImages images;
    std::wstring toolTipText;
    HWND toolTip = nullptr; // shared with the parent's other picture buttons; the last one destroys it
    HWND toolTipParent = nullptr; // not owned: the window the shared tooltip is kept with
    HWND toolButton = nullptr; // not owned: the button window the tool was added for
    bool toolAdded = false;
    // The same tip as a tool of the parent over the button's rectangle, which the tooltip watches in
    // the parent's messages: what it shows while the button is disabled.
    bool parentToolAdded = false;
    bool hovering = false;
};

template <class T>
class PictureButtonImpl : public WindowImpl<T>, public PictureButton {
public:
    static WindowClassInfo GetWndClassInfo()
    {
        WindowClassInfo info{T::kClassName};
        info.superclass = L"BUTTON";
        return info;
    }

    // A push button drawn by its owner: BS_OWNERDRAW is added to whatever style is given.
    HWND Create(HWND parent, const RECT& rc = RECT{}, const wchar_t* text = nullptr, DWORD style = kChildStyle,
        DWORD exStyle = 0, UINT id = 0)
    {
        return WindowImpl<T>::Create(parent, rc, text, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, exStyle, id);
    }

    bool ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == kReflectedCommand && HIWORD(wp) == BN_CLICKED) {
            return kit::Handled(result, static_cast<T*>(this)->OnClicked());
        }
        if (msg == WM_LBUTTONDBLCLK) {
            // An owner-drawn button turns the second press of a double-click into BN_DOUBLECLICKED; here
            // every press is a press, so quick clicks (zooming, paging) all count.
            return kit::Handled(result, this->DefWindowProc(WM_LBUTTONDOWN, wp, lp));
        }
        return ProcessPictureButtonMessage(msg, wp, lp, result);
    }

protected:
    HWND ButtonWindow() const override { return this->hwnd; }
};

} // namespace kit
