// Saving an image to a file the user picks: the system's Save dialog, then the file written safely,
// and a notice with the system's reason where writing failed. Usable by anyone who holds a bitmap.
#pragma once

#include <windows.h>

#include <string>

namespace viewer {

enum class ImageFileType;

struct SaveTarget {
    std::wstring path; // with the extension of `type`
    ImageFileType type;
};

// Asks for a file with the system's Save dialog (the common item dialog, or the older one where that
// is missing), offering `defaultName` in the folder used last. False when the user cancels.
bool AskSaveTarget(HWND owner, const std::wstring& defaultName, SaveTarget& target);

// "The image could not be saved." with the file's name and the system's reason.
void ShowImageNotSavedNotice(HWND owner, const std::wstring& path, const std::wstring& reason);

// Test seam: false makes AskSaveTarget use the older dialog, as where the item dialog is missing.
void SetItemDialogAllowed(bool allowed);

} // namespace viewer

// Asks where to save `bitmap` (the caller keeps it), offering a name made from `captureTime` (local
// time), and writes the file. True once the file is written; false when the user cancelled or the
// write failed, which the user has then been told with the reason.
bool SaveImageAs(HWND owner, HBITMAP bitmap, const SYSTEMTIME& captureTime);
