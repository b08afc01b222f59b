#include "app/KVFrameWnd.h"

#include "editor/DocumentOutput.h"

using commands::CommandId;

void CKVFrameWnd::ToggleEdit()
{
    if (!editMode && !document) return;
    editMode = !editMode;
    if (editMode) {
        viewerWnd.SetTool(&editorView);
        editStrip.ShowWindow(SW_SHOWNA);
        // The canvas takes the keyboard: the tools' letters, and no Space for the button just pressed.
        ::SetFocus(viewerWnd.Handle());
    } else {
        // The text being typed is kept and the selection goes; the shapes stay on the picture.
        editSession.Escape();
        editSession.Select(0);
        viewerWnd.SetTool(nullptr);
        editStrip.ShowWindow(SW_HIDE);
    }
    LayOut();
    editorView.Refresh();
    ShowEditState();
}

void CKVFrameWnd::Undo()
{
    if (!editSession.Undo()) return;
    editorView.Refresh();
    ShowEditState();
}

void CKVFrameWnd::Redo()
{
    if (!editSession.Redo()) return;
    editorView.Refresh();
    ShowEditState();
}

void CKVFrameWnd::ShowEditState()
{
    outputDocument.reset();
    ShowCommandStates();
    ShowEditStripState();
}

void CKVFrameWnd::ShowEditStripState()
{
    editStrip.ShowState();
    // A button the strip shows or hides can take its buttons to another row, or back.
    if (!editMode || editStrip.Handle() == nullptr) return;
    const RECT strip = editStrip.ClientRect();
    if (strip.bottom - strip.top != editStrip.HeightFor(Dpi(), strip.right - strip.left)) LayOut();
}

const Document* CKVFrameWnd::OutputDocument()
{
    if (!document) return nullptr;
    // A text being typed is part of what the user sees: it is committed first.
    if (editSession.EditingText() != 0) {
        editSession.CommitText();
        editorView.Refresh();
        ShowEditState();
    }
    if (!document->Markup().Changes()) return document.get();
    if (!outputDocument) outputDocument = editor::FlattenDocument(*document, textMasks);
    return outputDocument ? outputDocument.get() : document.get();
}

bool CKVFrameWnd::HandleEditKey(const MSG& msg)
{
    if (msg.hwnd != hwnd && !::IsChild(hwnd, msg.hwnd)) return false;
    if (msg.message == WM_CHAR && editSession.EditingText() != 0) return editorView.OnChar(static_cast<wchar_t>(msg.wParam));
    if (msg.message != WM_KEYDOWN || msg.wParam != 'E' || editSession.EditingText() != 0) return false;
    if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_SHIFT) < 0) return false;
    // Where the viewer, the frame or the editing strip has the keyboard.
    const bool ours = msg.hwnd == hwnd || msg.hwnd == viewerWnd.Handle() || msg.hwnd == editStrip.Handle() ||
        ::IsChild(editStrip.Handle(), msg.hwnd) || ::IsChild(toolWnd.Handle(), msg.hwnd) || msg.hwnd == toolWnd.Handle();
    if (!ours) return false;
    if ((msg.lParam & (1 << 30)) != 0) return true; // a held key toggles once
    if (commands::CanRunCommand(CommandId::ToggleEdit, CommandState())) ToggleEdit();
    return true;
}
