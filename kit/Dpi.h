// Dots per inch of windows and monitors, and the scaling of the interface's pixel figures with them.
// Every figure of the interface is given for 96 DPI (100 %); at other densities it is scaled and rounded
// to the nearest pixel, so that at 96 DPI everything stays exactly as it is.
#pragma once

#include "kit/Handles.h"

#include <windows.h>

namespace kit {

constexpr UINT kDefaultDpi = 96;

// A figure given at 96 DPI, at `dpi`.
constexpr int ScaleForDpi(int value, UINT dpi)
{
    // Rounded half away from zero, as MulDiv does.
    const long long scaled = static_cast<long long>(value) * static_cast<long long>(dpi);
    return static_cast<int>(scaled >= 0 ? (scaled + kDefaultDpi / 2) / kDefaultDpi
                                        : -((-scaled + kDefaultDpi / 2) / kDefaultDpi));
}

constexpr SIZE ScaleForDpi(SIZE size, UINT dpi) { return SIZE{ScaleForDpi(size.cx, dpi), ScaleForDpi(size.cy, dpi)}; }

// The DPI a window is drawn at: the one its top-level window was last told of with SetLayoutDpi (the
// DPI of WM_DPICHANGED), else its monitor's for a per-monitor aware process, the system's otherwise.
UINT DpiForWindow(HWND window);

// Records the DPI a top-level window and its children are laid out at, as WM_DPICHANGED gives it: the
// children's layouts and pictures follow it even before the system's own answer does.
void SetLayoutDpi(HWND topLevel, UINT dpi);
void ClearLayoutDpi(HWND topLevel);

// The system's DPI (the primary monitor's at log-on), for code that has no window yet.
UINT SystemDpi();

// The scales, in percent, the interface's pictures are drawn at.
inline constexpr int kPictureScales[] = {100, 125, 150, 175, 200};

// The scale, in percent, of the button pictures the resources carry for `dpi`: the largest carried scale
// that is not larger than the density asks (100, 125, 150, 175 or 200), so a picture is never stretched.
int PictureScaleForDpi(UINT dpi);

// The system's fonts and metrics for `dpi` (SystemParametersInfoForDpi where it exists; otherwise the
// system DPI's metrics, scaled).
NONCLIENTMETRICSW NonClientMetricsForDpi(UINT dpi);
int SystemMetricForDpi(int index, UINT dpi);

// A pen for the interface's one-pixel outlines: as wide as one pixel at 96 DPI is at `dpi`, drawn inside
// the shape so that a wider line does not reach outside the window.
UniquePen CreateOutlinePen(COLORREF colour, UINT dpi);

} // namespace kit
