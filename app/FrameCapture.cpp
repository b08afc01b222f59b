// The frame's captures and its current document.
#include "app/KVFrameWnd.h"

#include "app/Session.h"
#include "capture/FrameHiding.h"
#include "capture/PointerImage.h"
#include "capture/ScreenSnapshot.h"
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
    captureOptions.delaySeconds = capture::ParseDelay(settings::ReadSetting(session.Database(), capture::kDelaySetting));
    captureOptions.includePointer =
        capture::ParsePointer(settings::ReadSetting(session.Database(), capture::kPointerSetting));
    storedCaptureOptions = captureOptions;
    hasLastRegion =
        capture::ParseRegion(settings::ReadSetting(session.Database(), capture::kLastRegionSetting), lastRegion);
    ShowCommandStates();
}

void CKVFrameWnd::SetCaptureOptions(const capture::CaptureOptions& options)
{
    captureOptions = options;
    // A setting is written only when it changes: a file in which the user changed nothing keeps its
    // described tables alone. One that cannot be written now holds for this run.
    if (captureOptions == storedCaptureOptions) return;
    if (settings::WriteSettings(session.Database(), {{capture::kDelaySetting, capture::FormatDelay(options.delaySeconds)},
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
    if (!same) settings::WriteSettings(session.Database(), {{capture::kLastRegionSetting, capture::FormatRegion(region)}});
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
    ReplaceDocument(Document::CopyOf(snapshot.bitmap.get(), TakeDocumentPixels()));
    if (document) document->SetCapturedFrom(lastRegion);
    ShowWindow(SW_RESTORE);
    PostMessage(kAfterCaptureMessage);
}

#include <utility>

void CKVFrameWnd::CaptureFullScreen()
{
    // The document the capture replaces lends the snapshot its memory, rather than being freed while new
    // memory is filled.
    ScreenSnapshot snapshot = TakeScreenSnapshot(hwnd, SnapshotStorage::PixelBuffer, TakeDocumentPixels());
    AddPointer(snapshot.memoryDC.get(), snapshot.monitor);
    // Out of the memory DC first: the viewer selects the pixels into contexts of its own.
    snapshot.DeselectBitmap();
    // The snapshot is a document's kind of pixels: it becomes the document itself rather than a copy.
    ReplaceDocument(Document::Adopt(std::move(snapshot.bitmap)));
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
        ReplaceDocument(Document::CopyOf(bitmap, TakeDocumentPixels()));
        NoteRegionCapturePlace();
        PostMessage(kAfterCaptureMessage); // once the overlay is gone and the frame back
    };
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

    capture::HideKeepingKeyboard(hwnd); // keys pressed until the overlay is up are the overlay's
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

void CKVFrameWnd::ReplaceDocument(std::unique_ptr<Document> next)
{
    // The replaced document goes only once the viewer has let go of it.
    std::unique_ptr<Document> replaced = std::exchange(document, std::move(next));
    viewerWnd.ShowDocument(document.get());
    // The shapes belong to the document: the editor goes on with the new one's, which has none.
    editSession.Attach(document ? &document->Markup() : nullptr);
    if (document) editSession.SetImageSize(document->Size().cx, document->Size().cy);
    outputDocument.reset();
    editorView.SetImage(document ? document->Pixels() : nullptr, document ? document->Size().cx : 0,
        document ? document->Size().cy : 0, document ? document->Size().cx : 0);
    editorView.Invalidate();
    ShowEditStripState();
    replaced.reset();
    if (!document || !document->Favorite()) favoriteWnd.List().ClearCurrentFavorite();
    ShowCommandStates();
}

kit::UniqueBitmap CKVFrameWnd::TakeDocumentPixels()
{
    // The editor's layer reads them no longer: they are about to be written over, or freed.
    editorView.SetImage(nullptr, 0, 0, 0);
    return document ? document->TakePixels() : kit::UniqueBitmap();
}
