// What happens to every new capture by the user's choice: a copy on the clipboard, a file in a folder.
// A failure of either is told and the capture stays in the viewer as any other.
#include "app/KVFrameWnd.h"

#include "favorites/FavoriteDB.h"
#include "settings/AfterCapture.h"
#include "viewer/AutoSave.h"
#include "viewer/ImageExport.h"
#include "viewer/SaveImageDialog.h"

void CKVFrameWnd::RunAfterCaptureActions()
{
    if (!currentImage || !currentImage->bitmap) return;
    const settings::AfterCapture after = settings::ReadAfterCapture(g_favoriteDB);
    if (after.copy) ShowClipboardCopyNotice(hwnd, CopyBitmapToClipboard(hwnd, currentImage->bitmap.get()));
    if (!after.save) return;
    const viewer::ImageFileType type = viewer::ImageTypeOfSetting(after.format);
    const std::wstring name = settings::NameFromPattern(after.pattern, currentImage->madeAt);
    if (after.folder.empty()) {
        viewer::ShowImageNotSavedNotice(hwnd, name + viewer::ImageFileExtension(type),
            L"No folder is chosen for the captures. Choose one in the settings.");
        return;
    }
    const viewer::AutoSaveResult saved =
        viewer::SaveIntoFolder(currentImage->bitmap.get(), after.folder, name, type);
    if (!saved.written.ok()) viewer::ShowImageNotSavedNotice(hwnd, saved.path, saved.written.reason);
}

void CKVFrameWnd::NoteRegionCapturePlace()
{
    if (!currentImage || !captureOverlay || captureOverlay->mode != CaptureMode::Region) return;
    const RECT selection = captureOverlay->Selection();
    const RECT overlay = captureOverlay->WindowRect();
    currentImage->capturedFrom = RECT{selection.left + overlay.left, selection.top + overlay.top,
        selection.right + overlay.left, selection.bottom + overlay.top};
}
