// The command buttons of the tool strip. Each click runs one command: one the buttons' target carries
// out (the main frame), or for the About button the About dialog.
#pragma once

#include "kit/PictureButton.h"

enum class ToolCommand {
    CaptureFullScreen,
    CaptureWindow,
    CaptureRegion,
    ZoomIn,
    ZoomOut,
    SendToMSPaint,
    AddToFavorites,
    CopyToClipboard,
    ShowEnvironmentDialog,
    ShowAboutDialog,
    SaveImage,
};

// Whoever carries out the commands of the tool buttons.
class ToolCommandTarget {
public:
    virtual void RunToolCommand(ToolCommand command) = 0;

protected:
    ~ToolCommandTarget() = default;
};

// Runs what a tool button's click stands for: the About dialog here, every other command by `target`.
void RunToolCommand(ToolCommandTarget* target, ToolCommand command);

// Test seam: while set, RunToolCommand reports the command here instead of running it, so tests can
// see which command a click reaches without opening dialogs or starting programs.
using ToolCommandInterceptor = void (*)(ToolCommandTarget* target, ToolCommand command);
void SetToolCommandInterceptor(ToolCommandInterceptor interceptor);

template <class T, ToolCommand kCommand>
class ToolButtonImpl : public kit::PictureButtonImpl<T> {
public:
    LRESULT OnClicked()
    {
        RunToolCommand(target, kCommand);
        return 0;
    }

protected:
    explicit ToolButtonImpl(ToolCommandTarget* target) : target(target) {}

    ToolCommandTarget* target; // not owned
};

class CCaptureFullScreenButton : public ToolButtonImpl<CCaptureFullScreenButton, ToolCommand::CaptureFullScreen> {
public:
    KIT_WINDOW_CLASS(CCaptureFullScreenButton)
    explicit CCaptureFullScreenButton(ToolCommandTarget* target);
};

class CCaptureWindowButton : public ToolButtonImpl<CCaptureWindowButton, ToolCommand::CaptureWindow> {
public:
    KIT_WINDOW_CLASS(CCaptureWindowButton)
    explicit CCaptureWindowButton(ToolCommandTarget* target);
};

class CCaptureRegionButton : public ToolButtonImpl<CCaptureRegionButton, ToolCommand::CaptureRegion> {
public:
    KIT_WINDOW_CLASS(CCaptureRegionButton)
    explicit CCaptureRegionButton(ToolCommandTarget* target);
};

class CZoomInButton : public ToolButtonImpl<CZoomInButton, ToolCommand::ZoomIn> {
public:
    KIT_WINDOW_CLASS(CZoomInButton)
    explicit CZoomInButton(ToolCommandTarget* target);
};

class CZoomOutButton : public ToolButtonImpl<CZoomOutButton, ToolCommand::ZoomOut> {
public:
    KIT_WINDOW_CLASS(CZoomOutButton)
    explicit CZoomOutButton(ToolCommandTarget* target);
};

class CMSPaintButton : public ToolButtonImpl<CMSPaintButton, ToolCommand::SendToMSPaint> {
public:
    KIT_WINDOW_CLASS(CMSPaintButton)
    explicit CMSPaintButton(ToolCommandTarget* target);
};

class CFavoriteButton : public ToolButtonImpl<CFavoriteButton, ToolCommand::AddToFavorites> {
public:
    KIT_WINDOW_CLASS(CFavoriteButton)
    explicit CFavoriteButton(ToolCommandTarget* target);
};

class CCopyButton : public ToolButtonImpl<CCopyButton, ToolCommand::CopyToClipboard> {
public:
    KIT_WINDOW_CLASS(CCopyButton)
    explicit CCopyButton(ToolCommandTarget* target);
};

class CEnvironmentButton : public ToolButtonImpl<CEnvironmentButton, ToolCommand::ShowEnvironmentDialog> {
public:
    KIT_WINDOW_CLASS(CEnvironmentButton)
    explicit CEnvironmentButton(ToolCommandTarget* target);
};

class CSaveImageButton : public ToolButtonImpl<CSaveImageButton, ToolCommand::SaveImage> {
public:
    KIT_WINDOW_CLASS(CSaveImageButton)
    explicit CSaveImageButton(ToolCommandTarget* target);
};

// Needs no target: the About dialog is owned by whatever window is active.
class CAboutButton : public ToolButtonImpl<CAboutButton, ToolCommand::ShowAboutDialog> {
public:
    KIT_WINDOW_CLASS(CAboutButton)
    CAboutButton();
};
