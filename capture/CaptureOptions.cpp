/*
 * Converts the capture delay, the pointer choice and a screen rectangle to text and back, and
 * tests a rectangle against the monitors. Delay and pointer texts that match nothing fall back to
 * 0 and false, while a bad rectangle is reported by returning false. ParseRegion checks only form
 * and size, so whether its result is still on the screen is for RegionOnMonitors to tell, given
 * the list from MonitorRects.
 */
#include "capture/CaptureOptions.h"

#include <cerrno>
#include <cwchar>

namespace capture {

int DelayChoiceIndex(int seconds)
{
    for (int i = 0; i < kDelayChoiceCount; ++i) {
        if (kDelayChoices[i] == seconds) return i;
    }
    return 0;
}

std::wstring DelayChoiceText(int seconds)
{
    if (seconds <= 0) return L"None";
    return std::to_wstring(seconds) + L" seconds";
}

std::wstring FormatDelay(int seconds) { return std::to_wstring(seconds); }

int ParseDelay(const std::wstring& text)
{
    // Whole texts are compared, so "3" gives 3 while "03", "3 " and "4" give 0.
    for (int seconds : kDelayChoices) {
        if (text == std::to_wstring(seconds)) return seconds;
    }
    return 0;
}

std::wstring FormatPointer(bool includePointer) { return includePointer ? L"1" : L"0"; }

bool ParsePointer(const std::wstring& text) { return text == L"1"; }

std::wstring FormatRegion(const RECT& region)
{
    return std::to_wstring(region.left) + L"," + std::to_wstring(region.top) + L"," + std::to_wstring(region.right) +
        L"," + std::to_wstring(region.bottom);
}

bool ParseRegion(const std::wstring& text, RECT& region)
{
    long values[4] = {};
    const wchar_t* at = text.c_str();
    for (int i = 0; i < 4; ++i) {
        // Digits with an optional minus only: no spaces, no plus, nothing after the last number.
        const wchar_t* start = at;
        if (*at == L'-') ++at;
        // wcstol would itself skip spaces and accept a plus, so the character is checked before it
        // runs.
        if (*at < L'0' || *at > L'9') return false;
        wchar_t* end = nullptr;
        // wcstol sets errno on overflow but never clears it; an older error would reject a good
        // number.
        errno = 0;
        values[i] = std::wcstol(start, &end, 10);
        // The limit also keeps right - left and bottom - top within 2000000, far from overflowing
        // a LONG.
        if (errno != 0 || end == start || values[i] < -1000000 || values[i] > 1000000) return false;
        at = end;
        if (i < 3) {
            if (*at != L',') return false;
            ++at;
        }
    }
    if (*at != L'\0') return false;
    const RECT parsed{values[0], values[1], values[2], values[3]};
    if (parsed.right <= parsed.left || parsed.bottom <= parsed.top) return false;
    // Written only here, so a failed parse leaves the caller's rectangle as it was.
    region = parsed;
    return true;
}

bool RegionOnMonitors(const RECT& region, const std::vector<RECT>& monitors)
{
    if (region.right <= region.left || region.bottom <= region.top) return false;
    // With monitors 0..1920 and 1920..3840 across, a region 1900..1940 wide and 10 high covers 200
    // + 200 = 400 pixels, its whole area. Overlapping monitors would count pixels twice.
    long long covered = 0;
    for (const RECT& monitor : monitors) {
        RECT common{};
        if (::IntersectRect(&common, &region, &monitor))
            covered += static_cast<long long>(common.right - common.left) * (common.bottom - common.top);
    }
    return covered == static_cast<long long>(region.right - region.left) * (region.bottom - region.top);
}

namespace {

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list)
{
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*rect);
    // TRUE keeps the enumeration going to the next monitor.
    return TRUE;
}

} // namespace

std::vector<RECT> MonitorRects()
{
    std::vector<RECT> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

} // namespace capture
