// The viewer's tools: the current tool gets the mouse and the keys the frame's shortcuts leave, with
// the pointer in image pixels; it acts through the small host interface the viewer gives it. Panning
// (with the wheel's zoom at the pointer) is the first tool, viewer::PanTool.
#pragma once

#include "viewer/ViewTransform.h"
#include "viewer/ViewerGeometry.h"

#include <windows.h>

namespace viewer {

// Where the pointer is: in image pixels through the transform of the picture on the screen (the
// centre of the client pixel under it, and the image pixel shown there), and in client pixels.
struct ToolInput {
    ImagePoint image;
    POINT pixel{};
    POINT client{};
    UINT keys = 0; // the MK_ flags of a mouse message, 0 for a key
};

// What a tool may ask of the viewer it works in.
class ToolHost {
public:
    virtual bool HasImage() const = 0;
    virtual bool IsPannable() const = 0;
    virtual int ZoomPercent() const = 0; // 0 without an image
    // The transform of the picture on the screen; empty without an image.
    virtual ViewTransform View() const = 0;
    // Gets the pan steps of a drag ready at its press: the pixels they stretch from, and the helpers
    // that stretch them woken.
    virtual void PrepareSteps() = 0;
    // Moves the picture by `delta` client pixels (the pan position grows by it) and shows the step at once.
    virtual void PanBy(POINT delta) = 0;
    // One zoom step to `zoomPercent`, keeping the image point under `anchor` (client pixels) in place.
    virtual void ZoomAt(int zoomPercent, POINT anchor) = 0;
    // Lets the frame choose the cursor.
    virtual void ShowFrameCursor() = 0;
    // The layers' pixels changed: shows them again over the picture as it is.
    virtual void LayersChanged() = 0;
    // The same for the client pixels of `area` alone, which costs only their present.
    virtual void LayersChangedIn(const RECT& area) = 0;

protected:
    ~ToolHost() = default;
};

// Press, moves and release arrive between the viewer's capture of the mouse and its release; moves
// also without a press. Every call gets the host it is to act on.
class ViewerTool {
public:
    virtual ~ViewerTool() = default;
    virtual void OnPress(ToolHost& host, const ToolInput& input) = 0;
    virtual void OnMove(ToolHost& host, const ToolInput& input, bool pressed) = 0;
    virtual void OnRelease(ToolHost& host, const ToolInput& input) = 0;
    // A turn of the wheel by `delta` (WHEEL_DELTA per notch, positive away from the user); `input` is
    // the pointer where it lies over the viewer, else the viewer's centre. Zooms at it by default.
    virtual void OnWheel(ToolHost& host, const ToolInput& input, int delta);
    // A key pressed (`down`) or released that no shortcut of the frame took; true where the tool used it.
    virtual bool OnKey(ToolHost& host, const ToolInput& input, UINT virtualKey, bool down);
    // The system asks for the cursor: true where the tool set it, false to let the frame choose.
    virtual bool OnSetCursor(ToolHost& host);
};

// The wheel's zoom: one step in or out at the pointer, never below the smallest zoom.
void ZoomAtWheel(ToolHost& host, const ToolInput& input, int delta);

} // namespace viewer
