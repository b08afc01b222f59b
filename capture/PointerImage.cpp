#include "capture/PointerImage.h"

#include "kit/Handles.h"

namespace capture {

bool DrawCursorAt(HDC dc, HCURSOR cursor, POINT hotSpotAt)
{
    if (dc == nullptr || cursor == nullptr) return false;
    ICONINFO info{};
    if (!::GetIconInfo(cursor, &info)) return false;
    // GetIconInfo hands over copies of the mask and colour bitmaps.
    kit::UniqueBitmap mask(info.hbmMask);
    kit::UniqueBitmap colour(info.hbmColor);
    // Drawn at its own size (0, 0): the picture the system shows, not one stretched to SM_CXCURSOR.
    return ::DrawIconEx(dc, hotSpotAt.x - static_cast<int>(info.xHotspot), hotSpotAt.y - static_cast<int>(info.yHotspot),
               cursor, 0, 0, 0, nullptr, DI_NORMAL) != FALSE;
}

bool DrawPointer(HDC dc, POINT origin)
{
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetCursorInfo(&info) || (info.flags & CURSOR_SHOWING) == 0 || info.hCursor == nullptr) return false;
    const POINT at{info.ptScreenPos.x - origin.x, info.ptScreenPos.y - origin.y};
    if (DrawCursorAt(dc, info.hCursor, at)) return true;
    // Wine keeps a cursor in the process that made it: another program's cursor (the one over its
    // windows) cannot be read here, and the arrow, the cursor of nearly every window, stands in for it.
    return DrawCursorAt(dc, ::LoadCursorW(nullptr, IDC_ARROW), at);
}

} // namespace capture
