// The messages about favorites that the user does see: a favorite that could not be saved, deleted,
// renamed or read, or is gone, the question before deleting one, and a database that could not be
// opened, or was in use, at start-up.
#pragma once

#include <windows.h>

#include <string>

// "The favorite could not be saved." with the database's reason.
void ShowFavoriteNotSavedNotice(HWND owner, const std::wstring& reason);
// "Delete favorite "NAME"?" with Yes and No; true for Yes.
bool ConfirmFavoriteDelete(HWND owner, const std::wstring& name);
// "The favorite could not be deleted." or "... renamed." with the database's reason.
void ShowFavoriteNotDeletedNotice(HWND owner, const std::wstring& reason);
void ShowFavoriteNotRenamedNotice(HWND owner, const std::wstring& reason);
// "The favorite could not be read." with the database's reason.
void ShowFavoriteNotReadNotice(HWND owner, const std::wstring& reason);
// A command on a favorite not read yet while another program holds the file: nothing was done.
void ShowFavoriteHeldNotice(HWND owner);
// Another program removed the favorite's row; its item is gone from the panel.
void ShowFavoriteGoneNotice(HWND owner);
// At start-up, another program held the file: the favorites (and the hotkeys, when `hotkeysToo`)
// follow once it is free.
void ShowDatabaseInUseNotice(HWND owner, bool hotkeysToo);
// Favorites and hotkey settings cannot be kept this run, with the reason.
void ShowDatabaseUnavailableNotice(HWND owner, const std::wstring& reason);
// The same when the reason is a full disk, with what the user can do about it.
void ShowDiskFullNotice(HWND owner, const std::wstring& reason);

// A favorite opened without its marks: they were made by a newer version (`newer`), which this one cannot
// read, they are damaged, or (with the database's `reason`) the file could not be read now. Nothing in
// the file was changed.
void ShowFavoriteMarksUnreadNotice(HWND owner, bool newer, const std::wstring& reason);
// Copy or Save as of a favorite whose marks cannot be read: nothing is handed on, as the marks may
// hide parts of the image.
void ShowFavoriteMarksNotDrawnNotice(HWND owner, bool newer);
// "Apply the redactions...?" with Yes and No, No the default: what they cover cannot be recovered
// afterwards. `unsavedToo`: the shapes' unsaved changes are saved with them. True for Yes.
bool ConfirmApplyRedactions(HWND owner, int redactions, bool unsavedToo);
// "The redactions could not be applied." with the database's reason; the stored original is as it was.
void ShowRedactionsNotAppliedNotice(HWND owner, const std::wstring& reason);
