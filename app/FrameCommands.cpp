#include "app/KVFrameWnd.h"

#include "app/Session.h"
#include "viewer/ImageExport.h"
#include "viewer/SaveImageDialog.h"

using commands::CommandId;
using commands::CommandSource;

BOOL CKVFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (HandleShortcut(*msg)) return TRUE;
    if (HandleEditKey(*msg)) return TRUE;
    // In edit mode the letters are the tools' keys, but not where the favorites list has the keyboard.
    const bool inFavorites = msg->hwnd == favoriteWnd.Handle() || ::IsChild(favoriteWnd.Handle(), msg->hwnd);
    if (!(editMode && inFavorites) && viewerWnd.OfferKey(*msg)) return TRUE; // the keys no shortcut took go to the viewer's tool
    if (msg->message == WM_HOTKEY) DispatchHotkey(static_cast<int>(msg->wParam));
    return FALSE;
}

commands::CommandState CKVFrameWnd::CommandState() const
{
    commands::CommandState state;
    state.hasImage = document != nullptr;
    state.imageHasPixels = state.hasImage && document->HasPixels();
    state.imageIsFavorite = state.hasImage && document->Favorite().has_value();
    // A modal dialog or message box disables its owner, the frame, while it is up.
    state.modalUp = hwnd != nullptr && !::IsWindowEnabled(hwnd);
    state.savesFiles = favoriteWnd.List().CanSaveAs();
    state.hasLastRegion = hasLastRegion;
    state.canUndo = editSession.CanUndo();
    state.canRedo = editSession.CanRedo();
    state.shapesChanged = state.imageIsFavorite && state.imageHasPixels && document->Markup().ChangedFromStored();
    state.hasRedactions = CurrentFavoriteHasRedactions();
    return state;
}

void CKVFrameWnd::ShowCommandStates() { toolWnd.ShowCommandStates(CommandState()); }

void CKVFrameWnd::DispatchHotkey(int hotkeyId)
{
    CommandId id{};
    if (commands::CommandForHotkey(hotkeyId, id) && commands::CanRunCommand(id, CommandState()))
        ::RunCommand(this, id, CommandSource::Hotkey);
}

void CKVFrameWnd::RunCommand(CommandId id, CommandSource source)
{
    // The zoom keys keep the image point at the viewer's centre; the buttons keep the scroll position.
    const bool byKey = source == CommandSource::Key;
    switch (id) {
    case CommandId::CaptureFullScreen:
    case CommandId::CaptureWindow:
    case CommandId::CaptureRegion:
    case CommandId::RepeatLastRegion: StartCapture(id); break;
    case CommandId::CaptureDelay: {
        // The menu drops down from the button, as from any drop-down button.
        RECT rc{};
        ::GetWindowRect(toolWnd.ButtonOf(id).Handle(), &rc);
        ShowDelayMenu(POINT{rc.left, rc.bottom});
        break;
    }
    case CommandId::ZoomIn: byKey ? viewerWnd.ZoomInAtCentre() : ZoomIn(); break;
    case CommandId::ZoomOut: byKey ? viewerWnd.ZoomOutAtCentre() : ZoomOut(); break;
    case CommandId::ZoomToFit: viewerWnd.ZoomToFit(); break;
    case CommandId::ZoomToActualSize: viewerWnd.ZoomToActualSize(); break;
    case CommandId::SendToMSPaint: SendToMSPaint(); break;
    case CommandId::AddToFavorites: AddToFavorites(); break;
    case CommandId::CopyToClipboard: CopyToClipboard(); break;
    case CommandId::ShowEnvironmentDialog: ShowEnvironmentDialog(); break;
    case CommandId::SaveImage: SaveImage(); break;
    case CommandId::PinToScreen: PinToScreen(); break;
    case CommandId::ToggleEdit: ToggleEdit(); break;
    case CommandId::Undo: Undo(); break;
    case CommandId::Redo: Redo(); break;
    case CommandId::ApplyRedactions:
        if (document && document->Favorite()) ApplyRedactions(*document->Favorite());
        break;
    case CommandId::ShowAboutDialog: break; // shown without the frame
    // A favorite's menu items: the favorites list carries them out on its favorite.
    case CommandId::OpenFavorite:
    case CommandId::CopyFavorite:
    case CommandId::SaveFavoriteAs:
    case CommandId::RenameFavorite:
    case CommandId::DeleteFavorite: break;
    }
}

void CKVFrameWnd::ZoomIn() { viewerWnd.ZoomIn(); }

void CKVFrameWnd::ZoomOut() { viewerWnd.ZoomOut(); }

void CKVFrameWnd::CopyToClipboard()
{
    if (!document || !document->HasPixels()) return;
    // A copy that did not happen must not look like one: the user would paste the clipboard's old contents.
    const Document* output = OutputDocument();
    if (output == nullptr) return;
    ShowClipboardCopyNotice(hwnd, CopyDocumentToClipboard(hwnd, *output));
}

void CKVFrameWnd::SaveImage()
{
    if (!document || !document->HasPixels()) return;
    const Document* output = OutputDocument();
    if (output == nullptr) return;
    std::wstring path;
    if (SaveDocumentAs(hwnd, *output, session.Database(), &path)) ShowSavedNote(path);
}

void CKVFrameWnd::ShowSavedNote(const std::wstring& path)
{
    // A save that worked says so where the eye already is, and goes away by itself: no dialog to close.
    const size_t slash = path.find_last_of(L"\\/");
    toolWnd.ShowNote(L"Saved " + (slash == std::wstring::npos ? path : path.substr(slash + 1)));
}

void CKVFrameWnd::SendToMSPaint()
{
    if (!document || !document->HasPixels()) return;
    if (const Document* output = OutputDocument()) SendDocumentToMSPaint(hwnd, *output);
}

bool CKVFrameWnd::HandleShortcut(const MSG& msg)
{
    // Without a focus window the keys come to the active window as system keys.
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    if (msg.hwnd != hwnd && !::IsChild(hwnd, msg.hwnd)) return false;
    CommandId id{};
    if (!commands::CommandForKey(static_cast<UINT>(msg.wParam), ::GetKeyState(VK_CONTROL) < 0,
            ::GetKeyState(VK_SHIFT) < 0, ::GetKeyState(VK_MENU) < 0, id))
        return false;
    // Ctrl+Shift+Z redoes, as Ctrl+Y does.
    if (id == CommandId::Undo && ::GetKeyState(VK_SHIFT) < 0) id = CommandId::Redo;
    // A held key repeats the zoom steps, but copies, saves and favorites only once.
    const bool repeated = (msg.lParam & (1 << 30)) != 0;
    if (repeated && !commands::Row(id).keyRepeats) return true;
    // Each key does what its button does, and nothing where its button is disabled.
    if (commands::CanRunCommand(id, CommandState())) ::RunCommand(this, id, CommandSource::Key);
    return true;
}
