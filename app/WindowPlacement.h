// Where the frame opens: the size, place and maximized state it had when it was last closed, kept in
// Kestrava's settings as one text, and put back on a monitor that is still there. Plain values only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace frame {

// The frame as it was left: its restored rectangle in screen pixels (also where it comes back to
// from maximized) and whether it was maximized.
struct SavedPlacement {
    RECT normal{};
    bool maximized = false;

    bool operator==(const SavedPlacement& other) const
    {
        return ::EqualRect(&normal, &other.normal) && maximized == other.maximized;
    }
    bool operator!=(const SavedPlacement& other) const { return !(*this == other); }
};

// The setting's name and its text: "left top right bottom maximized", e.g. "160 135 1600 945 0".
constexpr const char* kPlacementSetting = "window.placement";
std::wstring FormatPlacement(const SavedPlacement& placement);
// Nothing for a text that is not five whole numbers, or a rectangle without area.
std::optional<SavedPlacement> ParsePlacement(const std::wstring& text);

// The rectangle the frame takes for `saved` on monitors whose work areas are `workAreas` (the first
// is the primary one). A rectangle whose title band can still be grabbed on some monitor (at least
// `grip` pixels of the band's width, its top inside that monitor) stays where it is. Any other is
// shrunk to fit the work area of the monitor it overlaps most (the nearest one where it overlaps
// none), though not below `minimum` where the area has room for it, and moved inside that area: into
// its nearest corner or edge where it overlapped the monitor, to its centre where it lay beyond every
// monitor (a monitor that is gone).
RECT PlaceOnMonitors(const RECT& saved, const std::vector<RECT>& workAreas, SIZE minimum, int titleHeight, int grip);

} // namespace frame
