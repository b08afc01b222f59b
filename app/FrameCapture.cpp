// The frame's captures and its current image.
#include "app/KVFrameWnd.h"
#include "capture/ScreenSnapshot.h"

void CKVFrameWnd::CaptureFullScreen()
{
    // The image the capture replaces lends the snapshot its memory, rather than being freed while new
    // memory is filled.
    kit::UniqueBitmap replaced;
    if (currentImage) replaced = std::move(currentImage->bitmap);
    ScreenSnapshot snapshot = TakeScreenSnapshot(hwnd, SnapshotStorage::DeviceBitmap, std::move(replaced));
    // Out of the memory DC first: the viewer selects the image into contexts of its own.
    snapshot.DeselectBitmap();
    // The snapshot is a screen-compatible bitmap: it becomes the image itself rather than a copy of it.
    AdoptCurrentImage(std::move(snapshot.bitmap), false);
    CaptureStepDone(CaptureStep::ImageSet);
    ShowWindow(SW_RESTORE);
    CaptureStepDone(CaptureStep::Restored);
    PostMessage(kAfterCaptureMessage);
}

void CKVFrameWnd::CaptureWindow() { OpenCaptureOverlay(CaptureMode::Window); }

void CKVFrameWnd::CaptureRegion() { OpenCaptureOverlay(CaptureMode::Region); }

OverlayEvents CKVFrameWnd::CaptureOverlayEvents()
{
    OverlayEvents events;
    events.captured = [this](HBITMAP bitmap) {
        SetCurrentImage(bitmap, false);
        NoteRegionCapturePlace();
        PostMessage(kAfterCaptureMessage); // once the overlay is gone and the frame back
    };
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

namespace {

// The copy CopyImage (IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR) makes. CopyImage reads the bitmap out into a
// device-independent buffer and writes it into a new screen-compatible bitmap; for a 32-bit
// screen-compatible bitmap, whose bytes that round trip keeps, a single BitBlt into a screen-compatible
// bitmap of the same size gives the same bytes without the buffer. `reusable`, a bitmap that is no
// longer needed, takes the copy where it has that size and format: writing memory already in use is
// several times faster than filling fresh pages.
HBITMAP CopyCurrentImage(HBITMAP bitmap, const BITMAP& description, kit::UniqueBitmap reusable)
{
    kit::WindowDC screen(nullptr);
    const SIZE size{description.bmWidth, description.bmHeight};
    if (IsDisplayBitmap32(bitmap, screen.get(), size)) {
        kit::UniqueBitmap copy;
        if (reusable && IsDisplayBitmap32(reusable.get(), screen.get(), size)) {
            copy = std::move(reusable);
        } else {
            copy.reset(::CreateCompatibleBitmap(screen.get(), description.bmWidth, description.bmHeight));
        }
        kit::UniqueDC sourceDC(::CreateCompatibleDC(screen.get()));
        kit::UniqueDC copyDC(::CreateCompatibleDC(screen.get()));
        if (copy && sourceDC && copyDC) {
            // Fails for a bitmap that is selected into another context; CopyImage reads those.
            HGDIOBJ previousSource = ::SelectObject(sourceDC.get(), bitmap);
            if (previousSource != nullptr) {
                bool copied = false;
                {
                    kit::SelectObjectGuard selectCopy(copyDC.get(), copy.get());
                    copied = ::BitBlt(copyDC.get(), 0, 0, description.bmWidth, description.bmHeight, sourceDC.get(), 0,
                        0, SRCCOPY) != FALSE;
                }
                ::SelectObject(sourceDC.get(), previousSource);
                if (copied) return copy.release();
            }
        }
    }
    return static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

} // namespace

void CKVFrameWnd::SetCurrentImage(HBITMAP bitmap, bool fromFavorites)
{
    // The replaced record's bitmap may take the new copy, unless it is the bitmap being copied.
    kit::UniqueBitmap replaced;
    if (currentImage && currentImage->bitmap.get() != bitmap) replaced = std::move(currentImage->bitmap);
    currentImage = std::make_unique<ImageRecord>();
    BITMAP description{};
    if (bitmap != nullptr && ::GetObjectW(bitmap, sizeof(description), &description)) {
        currentImage->bitmap.reset(CopyCurrentImage(bitmap, description, std::move(replaced)));
    }
    ShowNewCurrentImage(fromFavorites);
}

kit::UniqueBitmap CKVFrameWnd::AdoptCurrentImage(kit::UniqueBitmap bitmap, bool fromFavorites)
{
    BITMAP description{};
    bool adoptable = false;
    if (bitmap && ::GetObjectW(bitmap.get(), sizeof(description), &description)) {
        kit::WindowDC screen(nullptr);
        adoptable = IsDisplayBitmap32(bitmap.get(), screen.get(), SIZE{description.bmWidth, description.bmHeight});
    }
    if (!adoptable) {
        SetCurrentImage(bitmap.get(), fromFavorites);
        return bitmap;
    }
    // The copy would be a bitmap of the same kind with the same bytes: the bitmap itself is kept instead.
    kit::UniqueBitmap replaced;
    if (currentImage) replaced = std::move(currentImage->bitmap);
    currentImage = std::make_unique<ImageRecord>();
    currentImage->bitmap = std::move(bitmap);
    ShowNewCurrentImage(fromFavorites);
    return replaced;
}

void CKVFrameWnd::ShowNewCurrentImage(bool fromFavorites)
{
    ::GetLocalTime(&currentImage->madeAt);
    viewerWnd.ShowImage(currentImage.get());
    if (fromFavorites) {
        currentImage->savedAsFavorite = 1;
    } else {
        favoriteWnd.List().ClearCurrentFavorite();
    }
    ShowCommandStates();
}
