#include "app/KVFrameWnd.h"

#include "app/FrameShortcuts.h"
#include "favorites/FavoriteDB.h"
#include "viewer/ImageExport.h"
#include "viewer/SaveImageDialog.h"

BOOL CKVFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateFrameMessage(msg)) return TRUE;
    if (HandleShortcut(*msg)) return TRUE;
    if (viewerWnd.OfferKey(*msg)) return TRUE; // the keys no shortcut took go to the viewer's tool
    if (msg->message == WM_HOTKEY) DispatchHotkey(static_cast<int>(msg->wParam));
    if (captureOverlay && captureOverlay->Handle() != nullptr && msg->hwnd == captureOverlay->Handle())
        captureOverlay->PreTranslateMessage(msg);
    return FALSE;
}

void CKVFrameWnd::DispatchHotkey(int hotkeyId)
{
    switch (hotkeyId) {
    case 0: CaptureFullScreen(); break;
    case 1: CaptureWindow(); break;
    case 2: CaptureRegion(); break;
    }
}

void CKVFrameWnd::RunToolCommand(ToolCommand command)
{
    switch (command) {
    case ToolCommand::CaptureFullScreen: CaptureFullScreen(); break;
    case ToolCommand::CaptureWindow: CaptureWindow(); break;
    case ToolCommand::CaptureRegion: CaptureRegion(); break;
    case ToolCommand::ZoomIn: ZoomIn(); break;
    case ToolCommand::ZoomOut: ZoomOut(); break;
    case ToolCommand::SendToMSPaint: SendToMSPaint(); break;
    case ToolCommand::AddToFavorites: AddToFavorites(); break;
    case ToolCommand::CopyToClipboard: CopyToClipboard(); break;
    case ToolCommand::ShowEnvironmentDialog: ShowEnvironmentDialog(); break;
    case ToolCommand::SaveImage: SaveImage(); break;
    case ToolCommand::ShowAboutDialog: break; // the button shows it without the frame
    }
}

void CKVFrameWnd::ZoomIn() { viewerWnd.ZoomIn(); }

void CKVFrameWnd::ZoomOut() { viewerWnd.ZoomOut(); }

void CKVFrameWnd::CopyToClipboard()
{
    if (!currentImage || !currentImage->bitmap) return;
    // A copy that did not happen must not look like one: the user would paste the clipboard's old contents.
    ShowClipboardCopyNotice(hwnd, CopyBitmapToClipboard(hwnd, currentImage->bitmap.get()));
}

void CKVFrameWnd::SaveImage()
{
    if (!currentImage || !currentImage->bitmap) return;
    SaveImageAs(hwnd, currentImage->bitmap.get(), currentImage->madeAt, g_favoriteDB);
}

void CKVFrameWnd::SendToMSPaint()
{
    if (!currentImage || !currentImage->bitmap) return;
    SendBitmapToMSPaint(hwnd, currentImage->bitmap.get());
}

bool CKVFrameWnd::HandleShortcut(const MSG& msg)
{
    // Without a focus window the keys come to the active window as system keys.
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    if (msg.hwnd != hwnd && !::IsChild(hwnd, msg.hwnd)) return false;
    const frame::Shortcut shortcut = frame::ShortcutForKey(static_cast<UINT>(msg.wParam),
        ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_MENU) < 0);
    if (shortcut == frame::Shortcut::None) return false;
    // A held key repeats the zoom steps, but copies, saves and favorites only once.
    const bool repeated = (msg.lParam & (1 << 30)) != 0;
    // Each key does what its button does, and nothing where its button is disabled.
    auto run = [&](ToolCommand command) {
        if (!repeated && toolWnd.IsCommandEnabled(command)) ::RunToolCommand(this, command);
    };
    switch (shortcut) {
    case frame::Shortcut::Copy: run(ToolCommand::CopyToClipboard); break;
    case frame::Shortcut::Save: run(ToolCommand::SaveImage); break;
    case frame::Shortcut::AddToFavorites: run(ToolCommand::AddToFavorites); break;
    case frame::Shortcut::ZoomIn:
        if (toolWnd.IsCommandEnabled(ToolCommand::ZoomIn)) viewerWnd.ZoomInAtCentre();
        break;
    case frame::Shortcut::ZoomOut:
        if (toolWnd.IsCommandEnabled(ToolCommand::ZoomOut)) viewerWnd.ZoomOutAtCentre();
        break;
    case frame::Shortcut::ZoomToFit: viewerWnd.ZoomToFit(); break;
    case frame::Shortcut::ZoomToActualSize: viewerWnd.ZoomToActualSize(); break;
    case frame::Shortcut::None: break;
    }
    return true;
}
