// Saving a capture into a chosen folder without asking: the name from the user's pattern, a number added
// where a file of that name is there already, written with the same safe write as Save.
#pragma once

#include "viewer/ImageFile.h"

#include <windows.h>

#include <functional>
#include <string>

namespace viewer {

// The type a format setting names ("png", "jpeg", "bmp"); PNG for anything else.
ImageFileType ImageTypeOfSetting(const std::wstring& format);

// `folder`\`name``extension`, or where `taken` says that one is there, the first free one of
// `name` (2), `name` (3) ...
std::wstring FreeFileName(const std::wstring& folder, const std::wstring& name, const std::wstring& extension,
    const std::function<bool(const std::wstring& path)>& taken);

struct AutoSaveResult {
    std::wstring path; // the file written, or the one that could not be
    ImageFileResult written;
};

// Writes `bitmap` to `folder` under the name `name` (no extension) as `type`, never over another file.
AutoSaveResult SaveIntoFolder(HBITMAP bitmap, const std::wstring& folder, const std::wstring& name, ImageFileType type);

} // namespace viewer
