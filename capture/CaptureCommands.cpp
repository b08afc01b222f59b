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

void CKVFrameWnd::OpenCaptureOverlay(CaptureMode) {}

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
