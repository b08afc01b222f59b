// The first tool: dragging grasps the picture and pans it, the wheel zooms at the pointer. The open
// hand shows over a pannable picture, the closed hand while it is dragged.
#pragma once

#include "kit/Handles.h"
#include "viewer/ViewerTool.h"

namespace viewer {

class PanTool : public ViewerTool {
public:
    // The hands, made by the viewer from its resources; null ones leave the cursor as it is.
    void SetCursors(kit::UniqueCursor openHand, kit::UniqueCursor closedHand);

    void OnPress(ToolHost& host, const ToolInput& input) override;
    void OnMove(ToolHost& host, const ToolInput& input, bool pressed) override;
    void OnRelease(ToolHost& host, const ToolInput& input) override;
    void OnWheel(ToolHost& host, const ToolInput& input, int delta) override;
    bool OnSetCursor(ToolHost& host) override;

private:
    // The cursor of a mouse that moves without dragging: the open hand over a pannable image, otherwise
    // whatever the frame chooses.
    void ShowHoverCursor(ToolHost& host);
    // The closed hand of a drag, set unless it is the cursor already.
    void ShowClosedHand();

    kit::UniqueCursor openHandCursor;
    kit::UniqueCursor closedHandCursor;
    POINT lastMousePos{0, 0};
    bool closedHandShown = false; // whether the cursor is the closed hand since this tool set it
};

} // namespace viewer
