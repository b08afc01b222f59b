/*
 * Minimises a window, waits for it to leave the screen and copies its monitor into a bitmap of the
 * kind the caller asks for, reusing a bitmap handed in when its kind and size fit. The step hook
 * is called after the wait and again after the copy. The bitmap comes back still selected into its
 * memory DC, so DeselectBitmap has to run before another DC can select it.
 */
#include "capture/ScreenSnapshot.h"

#include "capture/PixelCanvas.h"
#include "document/Document.h"

DWORD g_snapshotWaitMs = 100;
void (*g_captureStepHook)(CaptureStep) = nullptr;

bool IsDisplayBitmap32(HBITMAP bitmap, HDC display, SIZE size)
{
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for a device bitmap it returns
    // the smaller BITMAP size, which is how the two are told apart.
    BITMAP description{};
    DIBSECTION section{};
    return ::GetObjectW(bitmap, sizeof(description), &description) == sizeof(description) &&
        ::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) && size.cx > 0 && size.cy > 0 &&
        description.bmWidth == size.cx && description.bmHeight == size.cy && description.bmPlanes == 1 &&
        description.bmBitsPixel == 32 && kit::Is32BitDevice(display);
}

void ScreenSnapshot::DeselectBitmap()
{
    // Clearing the handle afterwards makes a second call do nothing.
    if (previousBitmap != nullptr) ::SelectObject(memoryDC.get(), previousBitmap);
    previousBitmap = nullptr;
}

ScreenSnapshot TakeScreenSnapshot(HWND mainWindow, SnapshotStorage storage, kit::UniqueBitmap reusable)
{
    ::ShowWindow(mainWindow, SW_MINIMIZE);
    ::Sleep(g_snapshotWaitMs); // lets the minimised window vanish from the screen
    CaptureStepDone(CaptureStep::Minimised);

    ScreenSnapshot snapshot;
    snapshot.displayDC.reset(::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));

    // For a minimised window MonitorFromWindow goes by the place it had before, so the right
    // monitor is still found.
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(mainWindow, MONITOR_DEFAULTTONEAREST), &info);
    snapshot.monitor = info.rcMonitor;
    // Coordinates may be negative: a monitor from -1920 to 0 is 1920 wide.
    const int width = info.rcMonitor.right - info.rcMonitor.left;
    const int height = info.rcMonitor.bottom - info.rcMonitor.top;

    snapshot.memoryDC.reset(::CreateCompatibleDC(nullptr));
    if (storage == SnapshotStorage::PixelBuffer && reusable && IsDocumentPixels(reusable.get(), SIZE{width, height})) {
        snapshot.bitmap = std::move(reusable);
    } else if (storage == SnapshotStorage::PixelBuffer) {
        // Freed first, so that the old and new pixels are not held together.
        reusable.reset();
        BITMAPINFO format{};
        format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        snapshot.bitmap.reset(::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
        // Its pages are made on several cores first: touched one by one inside the copy they cost more
        // than the copy itself.
        if (snapshot.bitmap && bits != nullptr)
            capture::TouchPages(bits, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    } else if (reusable && IsDisplayBitmap32(reusable.get(), snapshot.displayDC.get(), SIZE{width, height})) {
        snapshot.bitmap = std::move(reusable);
    } else {
        reusable.reset();
        snapshot.bitmap.reset(::CreateCompatibleBitmap(snapshot.displayDC.get(), width, height));
    }
    // If either handle is missing nothing is copied, yet the step is still reported and the
    // snapshot returned.
    if (snapshot.memoryDC && snapshot.bitmap) {
        snapshot.previousBitmap = ::SelectObject(snapshot.memoryDC.get(), snapshot.bitmap.get());
        ::BitBlt(snapshot.memoryDC.get(), 0, 0, width, height, snapshot.displayDC.get(), info.rcMonitor.left,
            info.rcMonitor.top, SRCCOPY);
    }
    CaptureStepDone(CaptureStep::Copied);
    return snapshot;
}
