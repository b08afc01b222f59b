// Stand-in page buttons for the favorites panel until the picture buttons exist: a plain push button
// that asks the list to scroll one page.
#pragma once

#include "favorites/FavoriteList.h"

class CFavoritePageButton : public kit::WindowImpl<CFavoritePageButton> {
public:
    KIT_WINDOW_CLASS(CFavoritePageButton)

    CFavoritePageButton(CFavoriteList* list, WORD scrollCode) : list(list), scrollCode(scrollCode) {}

    static kit::WindowClassInfo GetWndClassInfo()
    {
        kit::WindowClassInfo info{kClassName};
        info.superclass = L"BUTTON";
        return info;
    }

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == kit::kReflectedCommand && HIWORD(wp) == BN_CLICKED) {
            list->SendMessage(WM_HSCROLL, MAKEWPARAM(scrollCode, 0), 0);
            result = 0;
            return true;
        }
        if (msg >= kit::kReflectBase && msg < kit::kReflectBase + WM_USER) {
            result = kit::DefaultReflectionHandler(window, msg, wp, lp);
            return true;
        }
        return false;
    }

private:
    CFavoriteList* list; // not owned
    WORD scrollCode;
};
