// The buttons that page the favorites list one view of whole favorites to the left or right. Each
// click calls what the panel handed in at construction.
#pragma once

#include "kit/PictureButton.h"

#include <functional>

using PageHandler = std::function<void()>;

class CFavoritePrevButton : public kit::PictureButtonImpl<CFavoritePrevButton> {
public:
    KIT_WINDOW_CLASS(CFavoritePrevButton)
    explicit CFavoritePrevButton(PageHandler onClick);
    LRESULT OnClicked();

private:
    PageHandler onClick;
};

class CFavoriteNextButton : public kit::PictureButtonImpl<CFavoriteNextButton> {
public:
    KIT_WINDOW_CLASS(CFavoriteNextButton)
    explicit CFavoriteNextButton(PageHandler onClick);
    LRESULT OnClicked();

private:
    PageHandler onClick;
};
