#include "viewer/PanTool.h"

namespace viewer {

void PanTool::SetCursors(kit::UniqueCursor openHand, kit::UniqueCursor closedHand)
{
    openHandCursor = std::move(openHand);
    closedHandCursor = std::move(closedHand);
    closedHandShown = false;
}

void PanTool::OnPress(ToolHost& host, const ToolInput& input)
{
    lastMousePos = input.client;
    if (!host.IsPannable()) return;
    ShowClosedHand();
    host.PrepareSteps();
}

void PanTool::OnMove(ToolHost& host, const ToolInput& input, bool pressed)
{
    if (!pressed || !host.HasImage()) {
        ShowHoverCursor(host);
        return;
    }
    if (!host.IsPannable()) return;
    ShowClosedHand();
    // Grasping the picture: dragging right moves it right, so the pan position decreases.
    const POINT delta{lastMousePos.x - input.client.x, lastMousePos.y - input.client.y};
    lastMousePos = input.client;
    host.PanBy(delta);
}

void PanTool::OnRelease(ToolHost&, const ToolInput&)
{
    closedHandShown = false; // the next move shows the hover cursor
}

void PanTool::OnWheel(ToolHost& host, const ToolInput& input, int delta)
{
    ZoomAtWheel(host, input, delta);
    ShowHoverCursor(host);
}

bool PanTool::OnSetCursor(ToolHost&)
{
    closedHandShown = false; // the frame, which the default asks, may choose another cursor
    return false;
}

void PanTool::ShowClosedHand()
{
    // Setting the cursor, or asking which it is, is a round trip to the Wine server, on every step of a
    // drag. It changes only where this tool sets another or WM_SETCURSOR comes, which the system does
    // not send while the viewer has the mouse captured.
    if (closedHandShown) return;
    ::SetCursor(closedHandCursor.get());
    closedHandShown = true;
}

void PanTool::ShowHoverCursor(ToolHost& host)
{
    closedHandShown = false;
    if (host.IsPannable()) {
        ::SetCursor(openHandCursor.get());
    } else {
        host.ShowFrameCursor();
    }
}

} // namespace viewer
