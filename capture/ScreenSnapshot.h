// The common first step of every capture: minimise the main window and copy its monitor.
#pragma once

#include "kit/Handles.h"

struct ScreenSnapshot {
    kit::UniqueDC displayDC;      // the "DISPLAY" device context
    kit::UniqueDC memoryDC;       // holds `bitmap` until DeselectBitmap
    kit::UniqueBitmap bitmap;     // the monitor's pixels; pixel (0, 0) is the monitor's top-left corner
    HGDIOBJ previousBitmap = nullptr;
    RECT monitor{};               // the monitor rectangle in virtual-screen coordinates

    void DeselectBitmap();
};

// How long TakeScreenSnapshot waits for the minimised frame to leave the screen. Only the benchmark
// changes it (to 0), so that it measures the capture's own cost.
extern DWORD g_snapshotWaitMs;

// The steps of a full-screen capture, told as each one ends. Only the benchmark listens (it times
// each step of the real command); elsewhere the hook is null and costs a test.
enum class CaptureStep { Minimised, Copied, ImageSet, Restored };
extern void (*g_captureStepHook)(CaptureStep step);
inline void CaptureStepDone(CaptureStep step)
{
    if (g_captureStepHook != nullptr) g_captureStepHook(step);
}

// How the snapshot's pixels are kept: a bitmap compatible with the display, or a 32-bit top-down DIB
// section, which the capture overlay works on directly. Both hold the same pixels.
enum class SnapshotStorage { DeviceBitmap, PixelBuffer };

// Whether `bitmap` is a 32-bit bitmap compatible with `display` (not a DIB section) of exactly `size`, on a
// 32-bit display: the kind whose bytes a BitBlt between two of them keeps as they are.
bool IsDisplayBitmap32(HBITMAP bitmap, HDC display, SIZE size);

// `reusable`, a bitmap no longer needed, takes the pixels where it is of the storage's kind and size (a
// 32-bit bitmap compatible with a 32-bit display, or a document's pixels, see IsDocumentPixels): memory
// already in use is written several times faster than fresh pages. It is destroyed otherwise.
ScreenSnapshot TakeScreenSnapshot(HWND mainWindow, SnapshotStorage storage = SnapshotStorage::DeviceBitmap,
    kit::UniqueBitmap reusable = kit::UniqueBitmap());
