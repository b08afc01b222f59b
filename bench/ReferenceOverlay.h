// The yardstick for the capture overlay's cost per mouse move: a minimal dirty-rectangle GDI overlay,
// written the plain way and sharing no code with Kestrava's. A full-screen topmost popup shows a snapshot
// darkened once with AlphaBlend, a 200 x 200 lens at 400 percent beside the cursor with its size line,
// and while the left button is held the selection undimmed in a black frame. A move invalidates only
// what changed, as one region (the old and the new lens and size line, the strips between the old and the new
// selection and both frames) and WM_PAINT redraws the update region straight from the dimmed and the
// undimmed snapshot with BitBlt, StretchBlt, Rectangle and DrawText.
#pragma once

#include <windows.h>

#include "kit/Handles.h"

namespace bench {

class ReferenceOverlay {
public:
    ReferenceOverlay() = default;
    ReferenceOverlay(const ReferenceOverlay&) = delete;
    ReferenceOverlay& operator=(const ReferenceOverlay&) = delete;
    ~ReferenceOverlay();

    // Shows the overlay over `monitor` (screen coordinates) with a copy of `snapshot`, painted.
    HWND Open(HBITMAP snapshot, const RECT& monitor);
    void Close();
    HWND Handle() const { return window; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
    void OnMouseMove(POINT p);
    void OnPaint();
    // Adds to `dirty` the lens and its size line where they stand now.
    void AddLens(HRGN dirty) const;
    // Adds the pixels that differ between the selections `before` and `after`.
    void AddSelection(HRGN dirty, const RECT& before, const RECT& after) const;
    RECT Selection() const;

    HWND window = nullptr;
    kit::MemoryCanvas snapshotCanvas;
    kit::MemoryCanvas dimmedCanvas;
    POINT cursor{0, 0};
    POINT start{0, 0};
    bool dragging = false;
    RECT lens{};
    RECT sizeLine{};
};

} // namespace bench
