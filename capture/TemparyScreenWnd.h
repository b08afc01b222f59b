// The full-screen overlay on which window and region captures are finished: the frozen snapshot of the
// monitor, darkened, with the selection shown undimmed in a black frame, a magnifier next to the cursor
// (Region mode) and a tracking help tip.
#pragma once

#include "capture/CenteredText.h"
#include "capture/OverlayGeometry.h"
#include "capture/PixelCanvas.h"
#include "capture/WindowPicking.h"
#include "kit/Handles.h"
#include "kit/WindowImpl.h"

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class CaptureMode { Window = 0, Region = 1 };

// What the overlay reports to whoever opened it.
struct OverlayEvents {
    // The selection was captured as `bitmap`, compatible with the screen; the overlay destroys it once the
    // call returns, so the callee keeps a copy.
    std::function<void(HBITMAP bitmap)> captured;
    // Region mode, just before `captured`: where the region lies, in virtual-screen coordinates.
    std::function<void(const RECT& region)> regionCaptured;
    // The overlay closed, after a capture or a cancel; not after CloseWithoutRestoring.
    std::function<void()> closed;
};

class CTemparyScreenWnd : public kit::WindowImpl<CTemparyScreenWnd> {
public:
    KIT_WINDOW_CLASS(CTemparyScreenWnd)
    // Its own DC, kept between moves. The default background stays: without a snapshot the window
    // shows a plain surface rather than whatever was on the screen before.
    static kit::WindowClassInfo GetWndClassInfo()
    {
        kit::WindowClassInfo info{kClassName};
        info.style |= CS_OWNDC;
        return info;
    }

    static constexpr UINT_PTR kTipTimer = 1;
    static constexpr UINT kTipDelay = 100;

    explicit CTemparyScreenWnd(OverlayEvents events);
    ~CTemparyScreenWnd() override;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // Creates the window over `monitor` (screen coordinates), topmost and hidden until ShowAndActivate.
    HWND CreateOver(const RECT& monitor);
    // Shows the window and gives it the keyboard at once: the keys work before any click.
    void ShowAndActivate();

    // Keeps a copy of `bitmap` as the frozen snapshot; a bitmap that cannot be queried changes nothing.
    void SetScreenImage(HBITMAP bitmap);
    // The same, taking over the bitmap: a 32-bit top-down DIB section (SnapshotStorage::PixelBuffer) is
    // kept as it is, without a copy.
    void SetScreenImage(kit::UniqueBitmap bitmap);
    // Composes the whole picture and invalidates the whole window.
    void Redraw();
    // Rebuilds the whole back buffer: dimmed snapshot, undimmed selection in its frame, magnifier.
    void Compose();
    // Brings the back buffer to the same picture Compose would give, touching only what changed since the
    // last picture, and copies only that to the window at once. Falls back to Redraw when there is no
    // picture yet. The lens goes next to the cursor as read now, or as a mouse message gives it (client
    // coordinates), which spares the read.
    void UpdateChanged();
    void UpdateChanged(POINT cursor);
    // Mouse moves and wheel steps use UpdateChanged (the default) or Redraw.
    void SetIncrementalRepaint(bool incremental);

    // Fills the window list; runs once the window exists, so that the overlay leaves itself out.
    void CollectWindows();

    // The magnifier: lens, crosshair and the plate with the pixel and size lines next to the cursor,
    // drawn into the back buffer.
    void DrawMagnifier();
    void PlaceLens();
    void MagnifyMore();
    void MagnifyLess();

    // Closes the window leaving the main frame as it is: minimised for the snapshot of a new capture that
    // replaces this one, or being closed itself.
    void CloseWithoutRestoring();

    // For the tests: the picture and the state behind it.
    HDC BackBuffer() const { return backBuffer.get(); }
    HBITMAP BackBufferBitmap() const { return backBuffer.bitmapHandle(); }
    HBITMAP ScreenBitmap() const { return screen.bitmapHandle(); }
    // What a release now would capture: the dragged region (Region mode) or the highlighted window as
    // far as it lies on the monitor (Window mode).
    RECT Selection() const;
    bool IsDragging() const { return dragging != 0; }
    bool IsEscapePressed() const { return escapePressed != 0; }
    RECT LensRect() const { return lensRect; }
    RECT PlateRect() const { return plateRect; }
    // The plate's two lines as last drawn: the pixel under the cursor, and the selection's size.
    const std::wstring& PixelLineText() const { return pixelLine; }
    const std::wstring& SizeLineText() const { return sizeLine; }
    bool IsSelectingByKeyboard() const { return keyboardSelection; }
    int MagnifierZoom() const { return magnifierZoom; }
    HWND HelpTip() const { return helpTip; }
    const WindowList& Windows() const { return windowList; }

    CaptureMode mode = CaptureMode::Region; // set before the window is created

protected:
    // Whether Escape is held at this moment.
    virtual bool IsEscapeDown() const;

private:
    LRESULT OnCreate();
    void OnPaint();
    void OnMouseMove(POINT p);
    // Window mode: highlights the window under `p` (client coordinates), or nothing when there is none.
    void PickWindowAt(POINT p);
    SIZE SnapshotSize() const { return SIZE{screen.Width(), screen.Height()}; }
    void UpdateHelpTip(POINT p);
    // Places the help tip for the cursor at `p` (client coordinates) beside it.
    void MoveHelpTip(POINT p);
    // Learns the tip's real size and placement from the control once it is shown.
    void MeasureHelpTip();
    void OnTimer();
    void OnLButtonDown(POINT p);
    void FinishCapture(POINT p);
    void OnKeyDown(UINT key);
    // Enter or Space: the first press starts a selection at the cursor, the second ends it there.
    void OnSelectKey();
    // Cancels a selection being made, by mouse or keyboard, leaving the overlay open.
    void CancelSelection(POINT cursor);
    // Puts the colour of the pixel under the cursor on the clipboard as text ("#3A6EA5").
    void CopyPixelColour();
    // The snapshot's pixel at `p` (client coordinates), black off the snapshot.
    uint32_t PixelAt(POINT p) const;
    // Lays out the lens, its plate and the help tip for the cursor at `p` (client coordinates).
    capture::OverlayTextsLayout LayOutTexts(POINT p) const;
    // Fills `source` (a square of the snapshot, black beyond it) reduced smoothly into the whole lens.
    void ReduceIntoLens(const RECT& source);
    // Marks the pixel under the cursor in the lens standing at `lens` of the back buffer.
    void DrawCrosshair(const RECT& lens, const RECT& pixel);
    void DrawPlate(const std::wstring& first, const std::wstring& second);
    void OnDestroy();
    void OnMouseWheel(int delta);

    POINT CursorClientPos() const;
    POINT ClientOrigin() const;
    // The selection as the picture shows it: an empty rectangle when there is none.
    RECT PaintedSelection() const;
    // Draws the dimmed snapshot, the undimmed `selection` and its frame inside `area` of the back buffer.
    // The darkening is computed where it is needed rather than kept in a copy of the whole screen.
    void ComposeArea(const RECT& area, const RECT& selection);
    // The one-pixel black frame Rectangle draws on `selection` with the default pen, within `area`.
    void DrawFrame(const RECT& selection, const RECT& area);
    void SetScreenCanvas(capture::PixelCanvas& canvas);
    void PlaceLensAt(POINT cursor);
    // Makes the lens canvas when there is none; false when the system refuses it.
    bool PrepareLens();
    void DrawMagnifierAt(POINT cursor);
    // Makes the help tip when there is none yet: it is first needed when the cursor rests, so that
    // opening the overlay does not wait for it.
    void CreateHelpTip();
    // Copies `areas` of the back buffer to the window now.
    void ShowAreas(const std::vector<RECT>& areas);
    void RecordPicture();
    void ReleaseContexts();

    OverlayEvents events;
    capture::PixelCanvas screen;      // the frozen snapshot
    capture::PixelCanvas backBuffer;  // the picture
    capture::PixelCanvas lens;        // the magnifier's lens, drawn anew on every move
    POINT selectionStart{0, 0};
    POINT selectionEnd{0, 0};
    BOOL dragging = 0;
    BOOL escapePressed = 0;
    UINT dpi = 96; // of the monitor the overlay covers
    capture::MagnifierMetrics magnifierMetrics = capture::MagnifierMetricsForDpi(96);
    SIZE lensSize = capture::kLensSize;
    RECT lensRect{};
    RECT plateRect{};
    SIZE plateSize{};      // measured in the plate's font once the overlay exists
    int plateLineHeight = 0;
    std::wstring pixelLine;
    std::wstring sizeLine;
    std::vector<uint32_t> reduceSource; // the source square of a reduced lens, reused
    bool keyboardSelection = false;     // a selection started with Enter or Space
    int magnifierZoom = capture::kInitialMagnifierZoom;
    const wchar_t* regionHelpText;
    const wchar_t* windowHelpText;
    HWND helpTip = nullptr; // destroyed with the overlay, its owner
    bool helpTipShown = false;
    bool tipTimerSet = false;
    DWORD lastMoveTick = 0; // when the cursor last moved to another pixel
    TTTOOLINFOW helpTipInfo{};
    kit::UniqueFont helpTipFont; // on a monitor whose DPI is not the system's
    kit::UniqueFont sizeLineFont; // the system's message font for the monitor's DPI
    capture::CenteredText sizeLineText; // the plate's characters measured in its font
    bool sizeLineMeasured = false;      // tried, whether or not it worked
    // The tip's window as the control makes it, text wrapped. Until it first shows, a size larger than
    // it will be, so that the control takes that first position as it is.
    SIZE helpTipSize{480, 240};
    POINT helpTipShift{};  // from the position given to the control to where its window stands
    bool helpTipMeasured = false;
    POINT lastTrackPos{};  // the position last given to the control
    RECT helpTipArea{};    // where the tip must stay, in screen coordinates
    POINT lastMousePos{0, 0};
    WindowList windowList;

    // What the back buffer shows, so that UpdateChanged knows what to take back.
    bool incrementalRepaint = true;
    bool pictureValid = false;
    RECT pictureSelection{};
    RECT pictureLens{};
    RECT picturePlate{};
    // What the lens and its size line in the back buffer show: the cursor, zoom and selection drawn.
    POINT lensCursor{};
    int lensZoom = 0;
    RECT lensSelection{};
    std::vector<RECT> pendingAreas; // touched outside Compose (the Escape patch)
    bool restoreOwner = true;
};
