#include "app/KVFrameWnd.h"
#include "capture/ScreenSnapshot.h"

void CKVFrameWnd::CaptureFullScreen()
{
    ScreenSnapshot snapshot = TakeScreenSnapshot(hwnd);
    // The copy is made from the bitmap once it is out of the memory DC.
    snapshot.DeselectBitmap();
    SetCurrentImage(snapshot.bitmap.get(), false);
    ShowWindow(SW_RESTORE);
}

void CKVFrameWnd::CaptureWindow() { OpenCaptureOverlay(CaptureMode::Window); }

void CKVFrameWnd::CaptureRegion() { OpenCaptureOverlay(CaptureMode::Region); }

void CKVFrameWnd::OpenCaptureOverlay(CaptureMode mode)
{
    // An overlay still open (its hotkey pressed again) is closed first, with the frame left minimised, so
    // that its object is never discarded under a live window and the new snapshot shows the screen rather
    // than the old overlay.
    if (captureOverlay) captureOverlay->CloseForReplacement();

    ScreenSnapshot snapshot = TakeScreenSnapshot(hwnd, SnapshotStorage::PixelBuffer);
    snapshot.DeselectBitmap();

    captureOverlay = std::make_unique<CTemparyScreenWnd>(this);
    // The mode comes first: creating the window already picks the help text by it.
    captureOverlay->mode = mode;
    // Not owned by the frame: window managers keep the transients of a minimised window hidden, and the
    // frame is minimised now. A tool window, so that it gets no task-bar button of its own either.
    // The window is shown once its first picture is composed, so that it never shows anything else.
    captureOverlay->Create(nullptr, snapshot.monitor, nullptr, WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    if (mode == CaptureMode::Window) captureOverlay->CollectWindows();
    captureOverlay->SetScreenImage(std::move(snapshot.bitmap));
    captureOverlay->Redraw();
    captureOverlay->ShowWindow(SW_SHOW);
    ::SetForegroundWindow(captureOverlay->Handle());
}

void CKVFrameWnd::SetCurrentImage(HBITMAP bitmap, bool fromFavorites)
{
    currentImage = std::make_unique<ImageRecord>();
    BITMAP description{};
    if (bitmap != nullptr && ::GetObjectW(bitmap, sizeof(description), &description)) {
        currentImage->bitmap.reset(
            static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    }
    viewerWnd.ShowCurrentImage();
    if (fromFavorites) {
        toolWnd.FavoriteButton().EnableWindow(false);
        currentImage->savedAsFavorite = 1;
    } else {
        toolWnd.FavoriteButton().EnableWindow(true);
        favoriteWnd.List().ClearCurrentFavorite();
    }
}
