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

// How the snapshot's pixels are kept: a bitmap compatible with the display, or a 32-bit top-down DIB
// section, which the capture overlay works on directly. Both hold the same pixels.
enum class SnapshotStorage { DeviceBitmap, PixelBuffer };

ScreenSnapshot TakeScreenSnapshot(HWND mainWindow, SnapshotStorage storage = SnapshotStorage::DeviceBitmap);
