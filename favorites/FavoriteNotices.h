// The two messages about the database that the user does see: a favorite that could not be saved,
// and a database that could not be opened at start-up.
#pragma once

#include <windows.h>

#include <string>

// "The favorite could not be saved." with the database's reason.
void ShowFavoriteNotSavedNotice(HWND owner, const std::wstring& reason);
// Favorites and hotkey settings cannot be kept this run, with the reason.
void ShowDatabaseUnavailableNotice(HWND owner, const std::wstring& reason);
