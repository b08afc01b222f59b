// The frame's captures and its current document.
#include "app/KVFrameWnd.h"
#include "capture/ScreenSnapshot.h"

#include <utility>

void CKVFrameWnd::CaptureFullScreen()
{
    // The document the capture replaces lends the snapshot its memory, rather than being freed while new
    // memory is filled.
    ScreenSnapshot snapshot = TakeScreenSnapshot(hwnd, SnapshotStorage::PixelBuffer, TakeDocumentPixels());
    // Out of the memory DC first: the viewer selects the pixels into contexts of its own.
    snapshot.DeselectBitmap();
    // The snapshot is a document's kind of pixels: it becomes the document itself rather than a copy.
    ReplaceDocument(Document::Adopt(std::move(snapshot.bitmap)));
    CaptureStepDone(CaptureStep::ImageSet);
    ShowWindow(SW_RESTORE);
    CaptureStepDone(CaptureStep::Restored);
}

void CKVFrameWnd::CaptureWindow() { OpenCaptureOverlay(CaptureMode::Window); }

void CKVFrameWnd::CaptureRegion() { OpenCaptureOverlay(CaptureMode::Region); }

OverlayEvents CKVFrameWnd::CaptureOverlayEvents()
{
    OverlayEvents events;
    events.captured = [this](HBITMAP bitmap) { ReplaceDocument(Document::CopyOf(bitmap, TakeDocumentPixels())); };
    // Captured or cancelled, the frame comes back.
    events.closed = [this] { ShowWindow(SW_RESTORE); };
    return events;
}

void CKVFrameWnd::OpenCaptureOverlay(CaptureMode mode)
{
    // An overlay still open (its hotkey pressed again) is closed first, with the frame left minimised, so
    // that its object is never discarded under a live window and the new snapshot shows the screen rather
    // than the old overlay.
    if (captureOverlay) captureOverlay->CloseWithoutRestoring();

    ScreenSnapshot snapshot = TakeScreenSnapshot(hwnd, SnapshotStorage::PixelBuffer);
    snapshot.DeselectBitmap();

    captureOverlay = std::make_unique<CTemparyScreenWnd>(CaptureOverlayEvents());
    // The mode comes first: creating the window already picks the help text by it.
    captureOverlay->mode = mode;
    // The window is shown once its first picture is composed, so that it never shows anything else.
    captureOverlay->CreateOver(snapshot.monitor);
    if (mode == CaptureMode::Window) captureOverlay->CollectWindows();
    captureOverlay->SetScreenImage(std::move(snapshot.bitmap));
    captureOverlay->Redraw();
    captureOverlay->ShowAndActivate();
}

void CKVFrameWnd::ReplaceDocument(std::unique_ptr<Document> next)
{
    // The replaced document goes only once the viewer has let go of it.
    std::unique_ptr<Document> replaced = std::exchange(document, std::move(next));
    viewerWnd.ShowDocument(document.get());
    // The shapes belong to the document: the editor goes on with the new one's, which has none.
    editSession.Attach(document ? &document->Markup() : nullptr);
    if (document) editSession.SetImageSize(document->Size().cx, document->Size().cy);
    outputDocument.reset();
    editorView.Invalidate();
    editStrip.ShowState();
    replaced.reset();
    if (!document || !document->Favorite()) favoriteWnd.List().ClearCurrentFavorite();
    ShowCommandStates();
}

kit::UniqueBitmap CKVFrameWnd::TakeDocumentPixels()
{
    return document ? document->TakePixels() : kit::UniqueBitmap();
}

kit::UniqueBitmap CKVFrameWnd::OpenFavoriteImage(kit::UniqueBitmap image, FavoriteId id)
{
    kit::UniqueBitmap unused = TakeDocumentPixels();
    std::unique_ptr<Document> next;
    if (IsDocumentPixels(image.get())) {
        // The replaced document's pixels are what the next opening decodes into.
        next = Document::Adopt(std::move(image));
    } else {
        next = image ? Document::CopyOf(image.get(), std::move(unused)) : std::make_unique<Document>();
        unused = std::move(image);
    }
    next->SetFavorite(id);
    ReplaceDocument(std::move(next));
    return unused;
}
