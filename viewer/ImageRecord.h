// The current image: one at a time, owned by the main frame; the viewer keeps its zoom and pan in it.
#pragma once

#include "kit/Handles.h"

struct ImageRecord {
    kit::UniqueBitmap bitmap;      // device-dependent, compatible with the screen
    POINT scrollPos{0, 0};        // viewer pan position, in zoomed pixels
    int zoomPercent = 100;
    BOOL savedAsFavorite = 0;     // 1 once it came from or went to the favorites
    SYSTEMTIME madeAt{};          // local time it became current: names the file it is saved to
    RECT capturedFrom{};          // where a region capture took it from the screen; empty otherwise
};
