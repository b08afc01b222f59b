/*
 * Works out the density a window is laid out at and derives fonts, metrics, pens and picture
 * scales from a given density. A density recorded on the top-level window outranks the system's
 * own answer. The newer user32 functions are found by name at run time, and where one is missing
 * the older calls stand in, built on SystemDpi.
 */
#include "kit/Dpi.h"


namespace kit {

namespace {

// Newer user32 functions, looked up once: the executable must also start where they are missing.
template <class Function>
Function User32Function(const char* name)
{
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)))
                             : nullptr;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

constexpr wchar_t kLayoutDpiProperty[] = L"kit.LayoutDpi";

} // namespace

// The property value is the number itself in a handle's clothing, so there is nothing to free.
void SetLayoutDpi(HWND topLevel, UINT dpi)
{
    ::SetPropW(topLevel, kLayoutDpiProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(dpi)));
}

void ClearLayoutDpi(HWND topLevel) { ::RemovePropW(topLevel, kLayoutDpiProperty); }

UINT SystemDpi()
{
    // A failed lookup is kept too, as null, so the fallback below is then taken on every call.
    static const GetDpiForSystemFn getDpiForSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");
    if (getDpiForSystem != nullptr) return getDpiForSystem();
    WindowDC screen(nullptr);
    const int dpi = screen.get() != nullptr ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

UINT DpiForWindow(HWND window)
{
    if (window == nullptr) return SystemDpi();
    if (HWND root = ::GetAncestor(window, GA_ROOT)) {
        // A missing property reads as null, so a recorded 0 counts as not recorded.
        const auto recorded = reinterpret_cast<UINT_PTR>(::GetPropW(root, kLayoutDpiProperty));
        if (recorded != 0) return static_cast<UINT>(recorded);
    }
    static const GetDpiForWindowFn getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi != 0) return dpi;
    }
    return SystemDpi();
}

int PictureScaleForDpi(UINT dpi)
{
    int chosen = kPictureScales[0];
    // Relies on the scales rising: the last one that fits wins. At 120 DPI, 125 * 96 = 12000 fits
    // 120 * 100; at 110 DPI it exceeds 11000, so 100 stays. Below 96 DPI the answer is still 100.
    for (int scale : kPictureScales)
        if (static_cast<long long>(scale) * kDefaultDpi <= static_cast<long long>(dpi) * 100) chosen = scale;
    return chosen;
}

NONCLIENTMETRICSW NonClientMetricsForDpi(UINT dpi)
{
    static const SystemParametersInfoForDpiFn forDpi =
        User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) return metrics;
    // Starts afresh, so nothing from a failed call carries over.
    metrics = NONCLIENTMETRICSW{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    const UINT system = SystemDpi();
    if (system != dpi) {
        // MulDiv keeps the sign of a negative height: -12 at 96 DPI becomes -18 at 144.
        for (LOGFONTW* font : {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont, &metrics.lfMenuFont,
                 &metrics.lfStatusFont, &metrics.lfMessageFont})
            font->lfHeight = ::MulDiv(font->lfHeight, static_cast<int>(dpi), static_cast<int>(system));
    }
    return metrics;
}

int SystemMetricForDpi(int index, UINT dpi)
{
    static const GetSystemMetricsForDpiFn forDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (forDpi != nullptr) return forDpi(index, dpi);
    return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

UniquePen CreateOutlinePen(COLORREF colour, UINT dpi)
{
    // 1 at 96 DPI, 2 from 144 DPI on.
    const int width = ScaleForDpi(1, dpi);
    return UniquePen(::CreatePen(width > 1 ? PS_INSIDEFRAME : PS_SOLID, width, colour));
}

} // namespace kit
