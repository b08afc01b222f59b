// The favorites panel along the bottom of the main window: a title, two page buttons and the list.
#pragma once

#include "favorites/FavoriteList.h"
#include "controls/FavoritePageButtons.h"

class CFavoriteWnd : public kit::WindowImpl<CFavoriteWnd> {
public:
    KIT_WINDOW_CLASS(CFavoriteWnd)

    static constexpr COLORREF kBackground = RGB(245, 245, 245);
    static constexpr COLORREF kBorder = RGB(214, 215, 222);
    static constexpr int kButtonSize = 20;
    static constexpr int kListTop = 22;

    // `events` go to the list, which reports through them; the list shows the favorites of `table`.
    CFavoriteWnd(FavoriteListEvents events, FavoriteTable& table);

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    CFavoriteList& List() { return list; }
    const CFavoriteList& List() const { return list; }
    // Scrolls the favorites when the wheel message's pointer (screen coordinates) is over the panel;
    // false, with nothing done, elsewhere.
    bool ScrollUnderWheel(WPARAM wp, LPARAM lp);
    kit::Window PrevButton() const { return kit::Window(prevButton.Handle()); }
    kit::Window NextButton() const { return kit::Window(nextButton.Handle()); }

private:
    LRESULT OnCreate();
    void OnSize(int width, int height);
    LRESULT OnEraseBackground(HDC dc);
    // Each page button enabled where paging its way moves the row.
    void ShowPageStates();

    CFavoritePrevButton prevButton;
    CFavoriteNextButton nextButton;
    CFavoriteList list;
};
