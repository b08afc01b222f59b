/*
 * Keeps the session's after-capture choice in front of the stored one and turns name patterns into
 * file names. Read gives what Write set last and goes to the settings only when nothing was set in
 * this session. ReadStored replaces missing or unknown values with defaults, so what it returns
 * has a non-empty pattern and one of the three formats.
 */
#include "settings/AfterCapture.h"

#include "settings/Settings.h"

#include <cwchar>

namespace settings {

namespace {

constexpr const char* kCopy = "after.copy";
constexpr const char* kSave = "after.save";
constexpr const char* kFolder = "after.folder";
constexpr const char* kPattern = "after.pattern";
constexpr const char* kFormat = "after.format";
constexpr const char* kCloseToTray = "tray.close";

const wchar_t* Flag(bool on) { return on ? L"1" : L"0"; }

AfterCapture ReadStored(CDatabase& database)
{
    AfterCapture stored;
    stored.copy = ReadSetting(database, kCopy) == L"1";
    stored.save = ReadSetting(database, kSave) == L"1";
    stored.folder = ReadSetting(database, kFolder);
    stored.pattern = ReadSetting(database, kPattern, kDefaultNamePattern);
    // The fallback above does not cover a stored empty text, which comes back empty.
    if (stored.pattern.empty()) stored.pattern = kDefaultNamePattern;
    stored.format = ReadSetting(database, kFormat, L"png");
    if (stored.format != L"jpeg" && stored.format != L"bmp") stored.format = L"png";
    stored.closeToTray = ReadSetting(database, kCloseToTray) == L"1";
    return stored;
}

bool Forbidden(wchar_t c) { return c < 32 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr; }

void AppendNumber(std::wstring& text, int value, int digits)
{
    // The digits are a least width, not a limit: 7 with two digits gives 07, and a longer number
    // is written in full.
    wchar_t buffer[16] = L"";
    std::swprintf(buffer, 16, L"%0*d", digits, value);
    text += buffer;
}

} // namespace

bool AfterCapture::operator==(const AfterCapture& other) const
{
    return copy == other.copy && save == other.save && folder == other.folder && pattern == other.pattern &&
           format == other.format && closeToTray == other.closeToTray;
}

AfterCapture AfterCaptureChoice::Read() const { return chosen ? *chosen : ReadStored(database); }

db::Result AfterCaptureChoice::Write(const AfterCapture& choice)
{
    // Set before the file is tried, so the choice holds even when storing fails.
    chosen = choice;
    // Compared with the file, not with the previous choice, so one that failed to store is tried
    // again when written once more.
    const AfterCapture stored = ReadStored(database);
    if (stored == choice) return db::Result::Ok();
    // All of them in one transaction: the file never holds half a choice.
    return WriteSettings(database, {{kCopy, Flag(choice.copy)}, {kSave, Flag(choice.save)}, {kFolder, choice.folder},
        {kPattern, choice.pattern}, {kFormat, choice.format}, {kCloseToTray, Flag(choice.closeToTray)}});
}

std::wstring NameFromPattern(const std::wstring& pattern, const SYSTEMTIME& time)
{
    std::wstring name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c != L'%' || i + 1 == pattern.size()) {
            name += Forbidden(c) ? L'_' : c;
            continue;
        }
        switch (pattern[i + 1]) {
        case L'Y': AppendNumber(name, time.wYear, 4); break;
        case L'm': AppendNumber(name, time.wMonth, 2); break;
        case L'd': AppendNumber(name, time.wDay, 2); break;
        case L'H': AppendNumber(name, time.wHour, 2); break;
        case L'M': AppendNumber(name, time.wMinute, 2); break;
        case L'S': AppendNumber(name, time.wSecond, 2); break;
        case L'%': name += L'%'; break;
        // The continue skips the ++i below, so the next character goes through Forbidden in its
        // own round: "%:" becomes "%_".
        default: name += L'%'; continue; // the next character is taken as it is
        }
        ++i;
    }
    // Windows drops trailing dots and spaces from a name; a name of nothing else would be no name.
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    // A pattern such as "..." is empty by now. The comparison keeps the recursion to one level.
    if (name.empty() && pattern != kDefaultNamePattern) return NameFromPattern(kDefaultNamePattern, time);
    return name;
}

} // namespace settings
