// What the user chooses about captures beyond their kind (the delay before the snapshot, whether the
// pointer is in the picture) and the last region captured, as plain values with their stored texts.
// Only the frame reads and writes them; the texts are what the settings table holds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace capture {

// The delays offered, in seconds; 0 is none.
inline constexpr int kDelayChoices[] = {0, 3, 5, 10};
inline constexpr int kDelayChoiceCount = sizeof(kDelayChoices) / sizeof(kDelayChoices[0]);

// The names of the settings.
inline constexpr const char* kDelaySetting = "capture.delay";
inline constexpr const char* kPointerSetting = "capture.pointer";
inline constexpr const char* kLastRegionSetting = "capture.lastregion";

struct CaptureOptions {
    int delaySeconds = 0;       // one of kDelayChoices
    bool includePointer = false;

    bool operator==(const CaptureOptions& other) const
    {
        return delaySeconds == other.delaySeconds && includePointer == other.includePointer;
    }
    bool operator!=(const CaptureOptions& other) const { return !(*this == other); }
};

// The index of `seconds` in kDelayChoices; 0 (none) for a delay that is not offered.
int DelayChoiceIndex(int seconds);
// "None", "3 seconds", ...
std::wstring DelayChoiceText(int seconds);

// The stored texts: the delay in seconds, the pointer as "1" or "0". A text that is none of them (a
// damaged or hand-edited file) reads as the default.
std::wstring FormatDelay(int seconds);
int ParseDelay(const std::wstring& text);
std::wstring FormatPointer(bool includePointer);
bool ParsePointer(const std::wstring& text);

// A rectangle of the virtual screen as "left,top,right,bottom". Parsing fails (false) for anything else
// and for an empty rectangle.
std::wstring FormatRegion(const RECT& region);
bool ParseRegion(const std::wstring& text, RECT& region);

// Whether every pixel of `region` lies on one of `monitors` (which do not overlap): a region partly off
// the screen would come back with pixels that were never shown.
bool RegionOnMonitors(const RECT& region, const std::vector<RECT>& monitors);
// The monitors' rectangles as the system has them now.
std::vector<RECT> MonitorRects();

} // namespace capture
