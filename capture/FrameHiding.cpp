#include "capture/FrameHiding.h"

#include "kit/Handles.h"

namespace capture {

namespace {

HWND g_hidden = nullptr;    // not owned: the frame
kit::UniqueRegion g_region; // its region before, none when it had none

} // namespace

bool HideKeepingKeyboard(HWND frame)
{
    MinimiseHiddenFrame();
    if (frame == nullptr || ::IsIconic(frame) || ::GetForegroundWindow() != frame) return false;
    kit::UniqueRegion saved(::CreateRectRgn(0, 0, 0, 0));
    if (!saved) return false;
    if (::GetWindowRgn(frame, saved.get()) == ERROR) saved.reset();
    kit::UniqueRegion empty(::CreateRectRgn(0, 0, 0, 0));
    // The system owns a region it accepts.
    if (!empty || ::SetWindowRgn(frame, empty.get(), TRUE) == 0) return false;
    empty.release();
    g_region = std::move(saved);
    g_hidden = frame;
    return true;
}

bool IsHiddenKeepingKeyboard() { return g_hidden != nullptr; }

HWND HiddenFrame() { return g_hidden; }

void MinimiseHiddenFrame()
{
    if (g_hidden == nullptr) return;
    HWND frame = g_hidden;
    g_hidden = nullptr;
    if (!::IsWindow(frame)) {
        g_region.reset();
        return;
    }
    ::ShowWindow(frame, SW_SHOWMINNOACTIVE);
    // The system owns a region it accepts; without one before, the frame gets none back.
    if (::SetWindowRgn(frame, g_region.get(), FALSE) != 0) g_region.release();
    g_region.reset();
}

} // namespace capture
