/*
 * Gives each tool button its tooltip and pictures and routes the commands behind the clicks. A
 * click enters ToolButtonImpl::OnClicked, which passes the button's stored target and its
 * compile-time command to RunToolCommand. There an installed interceptor takes precedence, then
 * the About dialog is opened directly, and the other commands go to the target.
 */
#include "controls/ToolButtons.h"

#include "controls/AboutDialog.h"
#include "controls/ButtonPictures.h"
#include "res/resource.h"

using controls::kToolButtonSize;
using controls::SetUpPictureButton;

namespace {

ToolCommandInterceptor g_interceptor = nullptr;

} // namespace

void SetToolCommandInterceptor(ToolCommandInterceptor interceptor) { g_interceptor = interceptor; }

void RunToolCommand(ToolCommandTarget* target, ToolCommand command)
{
    // Tested first, so the interceptor also receives ShowAboutDialog and commands with a null
    // target, and nothing below runs.
    if (g_interceptor != nullptr) {
        g_interceptor(target, command);
        return;
    }
    // Handled before the target is looked at, because CAboutButton passes a null one.
    if (command == ToolCommand::ShowAboutDialog) {
        // GetActiveWindow looks only at the calling thread's windows and returns null when none of
        // them is active, so the owner can be null here.
        ShowAboutDialog(::GetActiveWindow());
        return;
    }
    // Without a target the command is dropped silently.
    if (target != nullptr) target->RunToolCommand(command);
}

CCaptureFullScreenButton::CCaptureFullScreenButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    // These three bitmaps include none for the disabled state, so its index, the last one, is 0
    // and shows the normal picture.
    SetUpPictureButton(*this, L"Capture the Full Screen", kToolButtonSize,
        {IDB_FULLSCREEN_NORMAL, IDB_FULLSCREEN_PUSHED, IDB_FULLSCREEN_HOVER}, {0, 1, 2, 0});
}

CCaptureWindowButton::CCaptureWindowButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    SetUpPictureButton(*this, L"Capture the Window/Object", kToolButtonSize,
        {IDB_WINDOW_NORMAL, IDB_WINDOW_PUSHED, IDB_WINDOW_HOVER}, {0, 1, 2, 0});
}

CCaptureRegionButton::CCaptureRegionButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    SetUpPictureButton(*this, L"Capture the region", kToolButtonSize,
        {IDB_REGION_NORMAL, IDB_REGION_PUSHED, IDB_REGION_HOVER}, {0, 1, 2, 0});
}

CZoomInButton::CZoomInButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    // The fourth bitmap, at index 3, is the disabled picture. The indexes count positions in this
    // list, so reordering the bitmaps would change what each state shows.
    SetUpPictureButton(*this, L"ZoomIn (Ctrl+Plus)", kToolButtonSize,
        {IDB_ZOOMIN_NORMAL, IDB_ZOOMIN_PUSHED, IDB_ZOOMIN_HOVER, IDB_ZOOMIN_DISABLED}, {0, 1, 2, 3});
}

CZoomOutButton::CZoomOutButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    SetUpPictureButton(*this, L"ZoomOut (Ctrl+Minus)", kToolButtonSize,
        {IDB_ZOOMOUT_NORMAL, IDB_ZOOMOUT_PUSHED, IDB_ZOOMOUT_HOVER, IDB_ZOOMOUT_DISABLED}, {0, 1, 2, 3});
}

CMSPaintButton::CMSPaintButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    SetUpPictureButton(*this, L"Send captured image to MSPaint", kToolButtonSize,
        {IDB_MSPAINT_NORMAL, IDB_MSPAINT_PUSHED, IDB_MSPAINT_HOVER, IDB_MSPAINT_DISABLED}, {0, 1, 2, 3});
}

CFavoriteButton::CFavoriteButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    SetUpPictureButton(*this, L"Favorite (Ctrl+D)", kToolButtonSize,
        {IDB_FAVORITE_NORMAL, IDB_FAVORITE_PUSHED, IDB_FAVORITE_HOVER, IDB_FAVORITE_DISABLED}, {0, 1, 2, 3});
}

CCopyButton::CCopyButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    SetUpPictureButton(*this, L"Copy the Image to Clipboard (Ctrl+C)", kToolButtonSize,
        {IDB_COPY_NORMAL, IDB_COPY_PUSHED, IDB_COPY_HOVER, IDB_COPY_DISABLED}, {0, 1, 2, 3});
}

CEnvironmentButton::CEnvironmentButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    SetUpPictureButton(*this, L"Environment", kToolButtonSize,
        {IDB_ENVIRONMENT_NORMAL, IDB_ENVIRONMENT_PUSHED, IDB_ENVIRONMENT_HOVER, IDB_ENVIRONMENT_DISABLED},
        {0, 1, 2, 3});
}

CSaveImageButton::CSaveImageButton(ToolCommandTarget* target) : ToolButtonImpl(target)
{
    SetUpPictureButton(*this, L"Save the Image to a File (Ctrl+S)", kToolButtonSize,
        {IDB_SAVE_NORMAL, IDB_SAVE_PUSHED, IDB_SAVE_HOVER, IDB_SAVE_DISABLED}, {0, 1, 2, 3});
}

CAboutButton::CAboutButton() : ToolButtonImpl(nullptr)
{
    SetUpPictureButton(*this, L"About this program...", kToolButtonSize,
        {IDB_ABOUT_NORMAL, IDB_ABOUT_PUSHED, IDB_ABOUT_HOVER}, {0, 1, 2, 0});
}
