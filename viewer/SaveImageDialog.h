// Saving an image to a file the user picks: the system's Save dialog, then the file written safely,
// and a notice with the system's reason where writing failed. Usable by anyone who holds a bitmap.
#pragma once

#include <windows.h>

#include <string>

class CDatabase;
class Document;

namespace viewer {

enum class ImageFileType;

struct SaveTarget {
    std::wstring path; // with an extension of `type`
    ImageFileType type;
};

// Where the Save dialog starts: the folder and the type of the last save.
struct SaveStart {
    std::wstring folder; // empty: the dialog chooses
    ImageFileType type;
};

// The start kept in Kestrava's settings in the database file. A type that is not one of the three, a
// folder that is no longer there, or nothing stored gives the defaults: no folder, PNG.
SaveStart ReadSaveStart(CDatabase& settings);
// Keeps the folder and type of `saved` as the next start, also for the next runs; where the file takes
// nothing now, for this run only.
void WriteSaveStart(CDatabase& settings, const SaveTarget& saved);

// Asks for a file with the system's Save dialog (the common item dialog, or the older one where that
// is missing), offering `defaultName` in the start's folder with the start's type. A typed extension of
// one of the three types chooses that type; any other name gets the chosen type's extension. Where that
// file exists the user is asked whether to replace it, and "No" goes back to the dialog. False when the
// user cancels.
bool AskSaveTarget(HWND owner, const std::wstring& defaultName, const SaveStart& start, SaveTarget& target);

// How many characters the name field takes in a folder of `folderLength` characters. Both dialogs of
// Wine put the folder, the name and the type's extension together in a buffer of MAX_PATH characters on
// the stack, before anything of Kestrava's sees the name: a longer name overruns it and ends the process.
int NameFieldLimit(size_t folderLength);

// "The image could not be saved." with the file's name and the system's reason.
void ShowImageNotSavedNotice(HWND owner, const std::wstring& path, const std::wstring& reason);

// Test seam: false makes AskSaveTarget use the older dialog, as where the item dialog is missing.
void SetItemDialogAllowed(bool allowed);

} // namespace viewer

// Asks where to save `bitmap` (the caller keeps it), offering a name made from `captureTime` (local
// time) in the folder and type of the last save, which `settings` keeps (borrowed), and writes the
// file. True once the file is written; false when the user cancelled or the write failed, which the
// user has then been told with the reason. `savedPath`, where given, gets the file's path once written.
bool SaveImageAs(HWND owner, HBITMAP bitmap, const SYSTEMTIME& captureTime, CDatabase& settings,
    std::wstring* savedPath = nullptr);
// The same for the document's pixels, with a name made from the time it was made.
bool SaveDocumentAs(HWND owner, const Document& document, CDatabase& settings, std::wstring* savedPath = nullptr);
