// The messages about favorites that the user does see: a favorite that could not be saved, deleted or
// renamed, the question before deleting one, and a database that could not be opened at start-up.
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
// Favorites and hotkey settings cannot be kept this run, with the reason.
void ShowDatabaseUnavailableNotice(HWND owner, const std::wstring& reason);
// The same when the reason is a full disk, with what the user can do about it.
void ShowDiskFullNotice(HWND owner, const std::wstring& reason);
