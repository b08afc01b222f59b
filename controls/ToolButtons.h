// The command buttons of the tool strip. Each click runs one command: a frame operation, or for
// the About button the About dialog.
#pragma once

#include "kit/PictureButton.h"

class CKVFrameWnd;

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

// Runs what a tool button's click stands for.
void RunToolCommand(CKVFrameWnd* frame, ToolCommand command);

// Test seam: while set, RunToolCommand reports the command here instead of running it, so tests can
// see which command a click reaches without opening dialogs or starting programs.
using ToolCommandInterceptor = void (*)(CKVFrameWnd* frame, ToolCommand command);
void SetToolCommandInterceptor(ToolCommandInterceptor interceptor);

template <class T, ToolCommand kCommand>
class ToolButtonImpl : public kit::PictureButtonImpl<T> {
public:
    LRESULT OnClicked()
    {
        RunToolCommand(frame, kCommand);
        return 0;
    }

protected:
    explicit ToolButtonImpl(CKVFrameWnd* frame) : frame(frame) {}

    CKVFrameWnd* frame; // not owned
};

class CCaptureFullScreenButton : public ToolButtonImpl<CCaptureFullScreenButton, ToolCommand::CaptureFullScreen> {
public:
    KIT_WINDOW_CLASS(CCaptureFullScreenButton)
    explicit CCaptureFullScreenButton(CKVFrameWnd* frame);
};

class CCaptureWindowButton : public ToolButtonImpl<CCaptureWindowButton, ToolCommand::CaptureWindow> {
public:
    KIT_WINDOW_CLASS(CCaptureWindowButton)
    explicit CCaptureWindowButton(CKVFrameWnd* frame);
};

class CCaptureRegionButton : public ToolButtonImpl<CCaptureRegionButton, ToolCommand::CaptureRegion> {
public:
    KIT_WINDOW_CLASS(CCaptureRegionButton)
    explicit CCaptureRegionButton(CKVFrameWnd* frame);
};

class CZoomInButton : public ToolButtonImpl<CZoomInButton, ToolCommand::ZoomIn> {
public:
    KIT_WINDOW_CLASS(CZoomInButton)
    explicit CZoomInButton(CKVFrameWnd* frame);
};

class CZoomOutButton : public ToolButtonImpl<CZoomOutButton, ToolCommand::ZoomOut> {
public:
    KIT_WINDOW_CLASS(CZoomOutButton)
    explicit CZoomOutButton(CKVFrameWnd* frame);
};

class CMSPaintButton : public ToolButtonImpl<CMSPaintButton, ToolCommand::SendToMSPaint> {
public:
    KIT_WINDOW_CLASS(CMSPaintButton)
    explicit CMSPaintButton(CKVFrameWnd* frame);
};

class CFavoriteButton : public ToolButtonImpl<CFavoriteButton, ToolCommand::AddToFavorites> {
public:
    KIT_WINDOW_CLASS(CFavoriteButton)
    explicit CFavoriteButton(CKVFrameWnd* frame);
};

class CCopyButton : public ToolButtonImpl<CCopyButton, ToolCommand::CopyToClipboard> {
public:
    KIT_WINDOW_CLASS(CCopyButton)
    explicit CCopyButton(CKVFrameWnd* frame);
};

class CEnvironmentButton : public ToolButtonImpl<CEnvironmentButton, ToolCommand::ShowEnvironmentDialog> {
public:
    KIT_WINDOW_CLASS(CEnvironmentButton)
    explicit CEnvironmentButton(CKVFrameWnd* frame);
};

class CSaveImageButton : public ToolButtonImpl<CSaveImageButton, ToolCommand::SaveImage> {
public:
    KIT_WINDOW_CLASS(CSaveImageButton)
    explicit CSaveImageButton(CKVFrameWnd* frame);
};

// Needs no frame: the About dialog is owned by whatever window is active.
class CAboutButton : public ToolButtonImpl<CAboutButton, ToolCommand::ShowAboutDialog> {
public:
    KIT_WINDOW_CLASS(CAboutButton)
    CAboutButton();
};
