#include "controls/ToolButtons.h"

#include "app/KVFrameWnd.h"
#include "controls/AboutDialog.h"
#include "controls/ButtonPictures.h"
#include "res/resource.h"

using controls::kToolButtonSize;
using controls::SetUpPictureButton;

namespace {

ToolCommandInterceptor g_interceptor = nullptr;

} // namespace

void SetToolCommandInterceptor(ToolCommandInterceptor interceptor) { g_interceptor = interceptor; }

void RunToolCommand(CKVFrameWnd* frame, ToolCommand command)
{
    if (g_interceptor != nullptr) {
        g_interceptor(frame, command);
        return;
    }
    if (command == ToolCommand::ShowAboutDialog) {
        ShowAboutDialog(::GetActiveWindow());
        return;
    }
    if (frame == nullptr) return;
    switch (command) {
    case ToolCommand::CaptureFullScreen: frame->CaptureFullScreen(); break;
    case ToolCommand::CaptureWindow: frame->CaptureWindow(); break;
    case ToolCommand::CaptureRegion: frame->CaptureRegion(); break;
    case ToolCommand::ZoomIn: frame->ZoomIn(); break;
    case ToolCommand::ZoomOut: frame->ZoomOut(); break;
    case ToolCommand::SendToMSPaint: frame->SendToMSPaint(); break;
    case ToolCommand::AddToFavorites: frame->AddToFavorites(); break;
    case ToolCommand::CopyToClipboard: frame->CopyToClipboard(); break;
    case ToolCommand::ShowEnvironmentDialog: frame->ShowEnvironmentDialog(); break;
    case ToolCommand::SaveImage: frame->SaveImage(); break;
    case ToolCommand::ShowAboutDialog: break;
    }
}

CCaptureFullScreenButton::CCaptureFullScreenButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"Capture the Full Screen", kToolButtonSize,
        {IDB_FULLSCREEN_NORMAL, IDB_FULLSCREEN_PUSHED, IDB_FULLSCREEN_HOVER}, {0, 1, 2, 0});
}

CCaptureWindowButton::CCaptureWindowButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"Capture the Window/Object", kToolButtonSize,
        {IDB_WINDOW_NORMAL, IDB_WINDOW_PUSHED, IDB_WINDOW_HOVER}, {0, 1, 2, 0});
}

CCaptureRegionButton::CCaptureRegionButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"Capture the region", kToolButtonSize,
        {IDB_REGION_NORMAL, IDB_REGION_PUSHED, IDB_REGION_HOVER}, {0, 1, 2, 0});
}

CZoomInButton::CZoomInButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"ZoomIn (Ctrl+Plus)", kToolButtonSize,
        {IDB_ZOOMIN_NORMAL, IDB_ZOOMIN_PUSHED, IDB_ZOOMIN_HOVER, IDB_ZOOMIN_DISABLED}, {0, 1, 2, 3});
}

CZoomOutButton::CZoomOutButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"ZoomOut (Ctrl+Minus)", kToolButtonSize,
        {IDB_ZOOMOUT_NORMAL, IDB_ZOOMOUT_PUSHED, IDB_ZOOMOUT_HOVER, IDB_ZOOMOUT_DISABLED}, {0, 1, 2, 3});
}

CMSPaintButton::CMSPaintButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"Send captured image to MSPaint", kToolButtonSize,
        {IDB_MSPAINT_NORMAL, IDB_MSPAINT_PUSHED, IDB_MSPAINT_HOVER, IDB_MSPAINT_DISABLED}, {0, 1, 2, 3});
}

CFavoriteButton::CFavoriteButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"Favorite (Ctrl+D)", kToolButtonSize,
        {IDB_FAVORITE_NORMAL, IDB_FAVORITE_PUSHED, IDB_FAVORITE_HOVER, IDB_FAVORITE_DISABLED}, {0, 1, 2, 3});
}

CCopyButton::CCopyButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"Copy the Image to Clipboard (Ctrl+C)", kToolButtonSize,
        {IDB_COPY_NORMAL, IDB_COPY_PUSHED, IDB_COPY_HOVER, IDB_COPY_DISABLED}, {0, 1, 2, 3});
}

CEnvironmentButton::CEnvironmentButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"Environment", kToolButtonSize,
        {IDB_ENVIRONMENT_NORMAL, IDB_ENVIRONMENT_PUSHED, IDB_ENVIRONMENT_HOVER, IDB_ENVIRONMENT_DISABLED},
        {0, 1, 2, 3});
}

CSaveImageButton::CSaveImageButton(CKVFrameWnd* frame) : ToolButtonImpl(frame)
{
    SetUpPictureButton(*this, L"Save the Image to a File (Ctrl+S)", kToolButtonSize,
        {IDB_SAVE_NORMAL, IDB_SAVE_PUSHED, IDB_SAVE_HOVER, IDB_SAVE_DISABLED}, {0, 1, 2, 3});
}

CAboutButton::CAboutButton() : ToolButtonImpl(nullptr)
{
    SetUpPictureButton(*this, L"About this program...", kToolButtonSize,
        {IDB_ABOUT_NORMAL, IDB_ABOUT_PUSHED, IDB_ABOUT_HOVER}, {0, 1, 2, 0});
}
