// The frame's size, place and maximized state across runs: read before the frame is first shown,
// written when it closes if the user changed them.
#include "app/KVFrameWnd.h"

#include "app/FrameGeometry.h"
#include "app/WindowPlacement.h"
#include "app/Session.h"
#include "settings/Settings.h"

namespace {

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    auto* areas = reinterpret_cast<std::vector<RECT>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
    // The primary monitor first: among monitors equally near, the frame goes there.
    if (info.dwFlags & MONITORINFOF_PRIMARY) {
        areas->insert(areas->begin(), info.rcWork);
    } else {
        areas->push_back(info.rcWork);
    }
    return TRUE;
}

// The placement's rectangles are in workspace coordinates: relative to the primary monitor's work area.
POINT WorkspaceOrigin()
{
    RECT origin{};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromRect(&origin, MONITOR_DEFAULTTOPRIMARY), &info);
    return POINT{info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

} // namespace

frame::SavedPlacement CKVFrameWnd::CurrentPlacement() const
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    ::GetWindowPlacement(hwnd, &placement);
    const POINT origin = WorkspaceOrigin();
    RECT normal = placement.rcNormalPosition;
    ::OffsetRect(&normal, origin.x, origin.y);
    return frame::SavedPlacement{normal, isMaximized != 0};
}

void CKVFrameWnd::PlaceAsLastRun()
{
    const auto saved = frame::ParsePlacement(settings::ReadSetting(session.Database(), frame::kPlacementSetting));
    if (!saved) {
        CenterWindow();
        startPlacement = CurrentPlacement();
        return;
    }
    std::vector<RECT> workAreas;
    ::EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&workAreas));
    const UINT dpi = Dpi();
    const RECT placed = frame::PlaceOnMonitors(saved->normal, workAreas, frame::MinTrackSize(dpi),
        kit::ScaleForDpi(frame::kTitleBandHeight, dpi), kit::ScaleForDpi(64, dpi));
    ::SetWindowPos(hwnd, nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    startMaximized = saved->maximized;
    startPlacement = frame::SavedPlacement{placed, saved->maximized};
}

int CKVFrameWnd::FirstShowCommand(int showCommand) const
{
    // A start that asks for nothing particular comes back maximized as the frame was left; a start
    // minimised or hidden by whoever started it stays so.
    if (startMaximized && (showCommand == SW_SHOWNORMAL || showCommand == SW_SHOWDEFAULT || showCommand == SW_SHOW))
        return SW_SHOWMAXIMIZED;
    return showCommand;
}

void CKVFrameWnd::KeepPlacement()
{
    // Unchanged since the start, nothing is written: a file in which nothing was set keeps its bytes.
    const frame::SavedPlacement now = CurrentPlacement();
    if (now == startPlacement) return;
    if (settings::WriteSettings(session.Database(), {{frame::kPlacementSetting, frame::FormatPlacement(now)}}))
        startPlacement = now;
}
