// What happens to every new capture without being asked (a copy on the clipboard, a file in a folder),
// and whether closing the main window only hides it in the notification area. Kept in Kestrava's own
// settings; a choice the file cannot take now holds for this run.
#pragma once

#include "db/Database.h"

#include <windows.h>

#include <optional>
#include <string>

namespace settings {

// "Kestrava 2026-12-21 17-45-12": the file name of the Save dialog, without its extension.
inline constexpr const wchar_t* kDefaultNamePattern = L"Kestrava %Y-%m-%d %H-%M-%S";

struct AfterCapture {
    bool copy = false;           // after.copy
    bool save = false;           // after.save
    std::wstring folder;         // after.folder
    std::wstring pattern = kDefaultNamePattern; // after.pattern
    std::wstring format = L"png"; // after.format: "png", "jpeg" or "bmp"
    bool closeToTray = false;    // tray.close

    bool operator==(const AfterCapture& other) const;
    bool operator!=(const AfterCapture& other) const { return !(*this == other); }
};

// The choice in force for a session: what it set last, else what the file holds, else the defaults.
class AfterCaptureChoice {
public:
    // The choice kept in `database` (borrowed; it outlives this).
    explicit AfterCaptureChoice(CDatabase& database) : database(database) {}

    // A format that is none of the three reads as PNG, an empty pattern as the default.
    AfterCapture Read() const;
    // Makes `chosen` the choice in force and stores it where it differs from what the file holds, so
    // that a choice left as it was writes nothing (and makes no table). The failure when the file took
    // nothing; the choice holds for this session then.
    db::Result Write(const AfterCapture& chosen);

private:
    CDatabase& database;
    std::optional<AfterCapture> chosen; // set by this session
};

// A file name from `pattern` for a capture made at `time`: %Y (four digits), %m, %d, %H, %M and %S (two
// digits) and %% for a percent sign; any other % stays as it is. Characters no file name may hold
// become "_", and trailing dots and spaces go; an empty result is the default pattern's name.
std::wstring NameFromPattern(const std::wstring& pattern, const SYSTEMTIME& time);

} // namespace settings
