// What happens to every new capture by the user's choice: a copy on the clipboard, a file in a folder.
// A failure of either is told and the capture stays in the viewer as any other.
#include "app/KVFrameWnd.h"

#include "app/Session.h"
#include "settings/AfterCapture.h"
#include "viewer/AutoSave.h"
#include "viewer/ImageExport.h"
#include "viewer/SaveImageDialog.h"

void CKVFrameWnd::RunAfterCaptureActions()
{
    if (!document || !document->HasPixels()) return;
    const settings::AfterCapture after = session.AfterCapture().Read();
    if (after.copy) ShowClipboardCopyNotice(hwnd, CopyBitmapToClipboard(hwnd, document->Bitmap()));
    if (!after.save) return;
    const viewer::ImageFileType type = viewer::ImageTypeOfSetting(after.format);
    const std::wstring name = settings::NameFromPattern(after.pattern, document->MadeAt());
    if (after.folder.empty()) {
        viewer::ShowImageNotSavedNotice(hwnd, name + viewer::ImageFileExtension(type),
            L"No folder is chosen for the captures. Choose one in the settings.");
        return;
    }
    const viewer::AutoSaveResult saved =
        viewer::SaveIntoFolder(document->Bitmap(), after.folder, name, type);
    if (!saved.written.ok()) viewer::ShowImageNotSavedNotice(hwnd, saved.path, saved.written.reason);
}

void CKVFrameWnd::NoteRegionCapturePlace()
{
    if (!document || !captureOverlay || captureOverlay->mode != CaptureMode::Region) return;
    const RECT selection = captureOverlay->Selection();
    const RECT overlay = captureOverlay->WindowRect();
    document->SetCapturedFrom(RECT{selection.left + overlay.left, selection.top + overlay.top,
        selection.right + overlay.left, selection.bottom + overlay.top});
}
