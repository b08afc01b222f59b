// The buttons that page the favorites list one view of whole favorites to the left or right.
#pragma once

#include "kit/PictureButton.h"

class CFavoriteList;

class CFavoritePrevButton : public kit::PictureButtonImpl<CFavoritePrevButton> {
public:
    KIT_WINDOW_CLASS(CFavoritePrevButton)
    explicit CFavoritePrevButton(CFavoriteList* list);
    LRESULT OnClicked();

private:
    CFavoriteList* list; // not owned
};

class CFavoriteNextButton : public kit::PictureButtonImpl<CFavoriteNextButton> {
public:
    KIT_WINDOW_CLASS(CFavoriteNextButton)
    explicit CFavoriteNextButton(CFavoriteList* list);
    LRESULT OnClicked();

private:
    CFavoriteList* list; // not owned
};
