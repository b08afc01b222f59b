// The frame's captures and its current image.
#include "app/KVFrameWnd.h"
#include "capture/PointerImage.h"
#include "capture/ScreenSnapshot.h"
#include "favorites/FavoriteDB.h"
#include "kit/Dpi.h"
#include "kit/Module.h"
#include "res/resource.h"
#include "settings/Settings.h"

using commands::CommandId;

namespace {

void ShowRegionGoneNotice(HWND owner)
{
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    ::MessageBoxW(owner,
        L"The last region is no longer on the screen, so nothing was captured.\n\n"
        L"Capture a region again to repeat it later.",
        title, MB_OK | MB_ICONWARNING);
}

} // namespace

void CKVFrameWnd::LoadCaptureSettings()
{
    captureOptions.delaySeconds = capture::ParseDelay(settings::ReadSetting(g_favoriteDB, capture::kDelaySetting));
    captureOptions.includePointer =
        capture::ParsePointer(settings::ReadSetting(g_favoriteDB, capture::kPointerSetting));
    storedCaptureOptions = captureOptions;
    hasLastRegion = capture::ParseRegion(settings::ReadSetting(g_favoriteDB, capture::kLastRegionSetting), lastRegion);
}

void CKVFrameWnd::SetCaptureOptions(const capture::CaptureOptions& options)
{
    captureOptions = options;
    // A setting is written only when it changes: a file in which the user changed nothing keeps its
    // described tables alone. One that cannot be written now holds for this run.
    if (captureOptions == storedCaptureOptions) return;
    if (settings::WriteSettings(g_favoriteDB, {{capture::kDelaySetting, capture::FormatDelay(options.delaySeconds)},
                                                  {capture::kPointerSetting, capture::FormatPointer(options.includePointer)}}))
        storedCaptureOptions = captureOptions;
}

bool CKVFrameWnd::LastRegion(RECT& region) const
{
    if (hasLastRegion) region = lastRegion;
    return hasLastRegion;
}

void CKVFrameWnd::RememberRegion(const RECT& region)
{
    const bool same = hasLastRegion && ::EqualRect(&region, &lastRegion);
    lastRegion = region;
    hasLastRegion = true;
    if (!same) settings::WriteSettings(g_favoriteDB, {{capture::kLastRegionSetting, capture::FormatRegion(region)}});
    ShowCommandStates();
}

void CKVFrameWnd::AddPointer(HDC snapshotDC, const RECT& area) const
{
    if (captureOptions.includePointer) capture::DrawPointer(snapshotDC, POINT{area.left, area.top});
}

void CKVFrameWnd::ShowButtonMenu(CommandId id, HWND, POINT at)
{
    if (!commands::IsCaptureCommand(id) || !commands::CanRunCommand(id, CommandState())) return;
    ShowDelayMenu(at);
}

void CKVFrameWnd::ShowDelayMenu(POINT at)
{
    HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) return;
    for (int i = 0; i < capture::kDelayChoiceCount; ++i) {
        const int seconds = capture::kDelayChoices[i];
        const std::wstring text = seconds == 0 ? L"&No delay" : L"&" + std::to_wstring(seconds) + L" seconds";
        ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), text.c_str());
    }
    const int current = capture::DelayChoiceIndex(captureOptions.delaySeconds);
    ::CheckMenuRadioItem(menu, 1, capture::kDelayChoiceCount, static_cast<UINT>(current + 1), MF_BYCOMMAND);
    const int chosen = static_cast<int>(
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, hwnd, nullptr));
    ::DestroyMenu(menu);
    if (chosen < 1 || chosen > capture::kDelayChoiceCount) return;
    capture::CaptureOptions options = captureOptions;
    options.delaySeconds = capture::kDelayChoices[chosen - 1];
    SetCaptureOptions(options);
}

void CKVFrameWnd::StartCapture(CommandId id)
{
    if (captureOptions.delaySeconds <= 0) {
        RunCapture(id);
        return;
    }
    // The countdown stands on the frame's monitor; the frame leaves the screen at once, so that the user
    // can set the screen up (open a menu, point at something) meanwhile.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const UINT dpi = Dpi();
    if (captureOverlay) captureOverlay->CloseWithoutRestoring();
    if (!::IsIconic(hwnd)) ShowWindow(SW_MINIMIZE);
    pendingCapture = id;
    countdown.Start(captureOptions.delaySeconds, monitor.rcWork, dpi);
    // Without its window the countdown cannot run: the capture is not lost for it.
    if (!countdown.Running()) RunCapture(id);
}

void CKVFrameWnd::RunCapture(CommandId id)
{
    switch (id) {
    case CommandId::CaptureFullScreen: CaptureFullScreen(); break;
    case CommandId::CaptureWindow: CaptureWindow(); break;
    case CommandId::CaptureRegion: CaptureRegion(); break;
    case CommandId::RepeatLastRegion: CaptureLastRegion(); break;
    default: break;
    }
}

void CKVFrameWnd::CaptureLastRegion()
{
    if (!hasLastRegion) return;
    if (!capture::RegionOnMonitors(lastRegion, capture::MonitorRects())) {
        // A delayed repeat has minimised the frame: the notice comes with the frame back.
        if (::IsIconic(hwnd)) ShowWindow(SW_RESTORE);
        ShowRegionGoneNotice(hwnd);
        return;
    }
    ScreenSnapshot snapshot = TakeAreaSnapshot(hwnd, lastRegion);
    AddPointer(snapshot.memoryDC.get(), lastRegion);
    snapshot.DeselectBitmap();
    AdoptCurrentImage(std::move(snapshot.bitmap), false);
    ShowWindow(SW_RESTORE);
}

void CKVFrameWnd::CaptureFullScreen()
{
    // The image the capture replaces lends the snapshot its memory, rather than being freed while new
    // memory is filled.
    kit::UniqueBitmap replaced;
    if (currentImage) replaced = std::move(currentImage->bitmap);
    ScreenSnapshot snapshot = TakeScreenSnapshot(hwnd, SnapshotStorage::DeviceBitmap, std::move(replaced));
    AddPointer(snapshot.memoryDC.get(), snapshot.monitor);
    // Out of the memory DC first: the viewer selects the image into contexts of its own.
    snapshot.DeselectBitmap();
    // The snapshot is a screen-compatible bitmap: it becomes the image itself rather than a copy of it.
    AdoptCurrentImage(std::move(snapshot.bitmap), false);
    CaptureStepDone(CaptureStep::ImageSet);
    ShowWindow(SW_RESTORE);
    CaptureStepDone(CaptureStep::Restored);
}

void CKVFrameWnd::CaptureWindow() { OpenCaptureOverlay(CaptureMode::Window); }

void CKVFrameWnd::CaptureRegion() { OpenCaptureOverlay(CaptureMode::Region); }

OverlayEvents CKVFrameWnd::CaptureOverlayEvents()
{
    OverlayEvents events;
    events.captured = [this](HBITMAP bitmap) { SetCurrentImage(bitmap, false); };
    events.regionCaptured = [this](const RECT& region) { RememberRegion(region); };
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
    // The pointer as it stood when the overlay opened: the overlay's own cursor replaces it meanwhile.
    AddPointer(snapshot.memoryDC.get(), snapshot.monitor);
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
