// The minimize, maximize/restore and close buttons of the title band. Their parent is the main frame,
// which they drive through its system commands.
#pragma once

#include "kit/PictureButton.h"

class CMinimizeWindowButton : public kit::PictureButtonImpl<CMinimizeWindowButton> {
public:
    KIT_WINDOW_CLASS(CMinimizeWindowButton)
    CMinimizeWindowButton();
    LRESULT OnClicked();
};

class CMaximizeWindowButton : public kit::PictureButtonImpl<CMaximizeWindowButton> {
public:
    KIT_WINDOW_CLASS(CMaximizeWindowButton)
    CMaximizeWindowButton();
    LRESULT OnClicked();

    // 1 when the frame is maximized, 0 when restored: switches pictures and tooltip. Other values are
    // stored but change neither.
    void SetMaximizedState(int newState);
    int State() const { return state; }

private:
    int state = -1; // no state until the frame's first size change
};

class CCloseWindowButton : public kit::PictureButtonImpl<CCloseWindowButton> {
public:
    KIT_WINDOW_CLASS(CCloseWindowButton)
    CCloseWindowButton();
    LRESULT OnClicked();
};
