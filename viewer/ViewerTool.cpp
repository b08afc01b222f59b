/*
 * Default reactions for tools: the wheel zooms about the input's client point, while keys and the
 * cursor are left to the frame.
 */
#include "viewer/ViewerTool.h"

namespace viewer {

void ViewerTool::OnWheel(ToolHost& host, const ToolInput& input, int delta) { ZoomAtWheel(host, input, delta); }

bool ViewerTool::OnKey(ToolHost&, const ToolInput&, UINT, bool) { return false; }

bool ViewerTool::OnSetCursor(ToolHost&) { return false; }

void ZoomAtWheel(ToolHost& host, const ToolInput& input, int delta)
{
    if (!host.HasImage()) return;
    const int zoom = host.ZoomPercent();
    // Only the sign of delta counts, so 120 and 360 both make one step.
    if (delta > 0) {
        host.ZoomAt(ZoomedIn(zoom), input.client);
    } else if (zoom > kMinimumZoom) {
        host.ZoomAt(ZoomedOut(zoom), input.client);
    }
}

} // namespace viewer
