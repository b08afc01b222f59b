/*
 * Builds the texts of the favorites' message boxes and shows them. Notices go through ShowNotice,
 * which has just an OK button; the two questions call ShowMessage directly, because they need the
 * button that was pressed. Either way the call returns only after the box is closed, and no state
 * is kept between calls. Reasons passed in are put into the text unchanged, as its last paragraph.
 */
#include "favorites/FavoriteNotices.h"

#include "kit/Module.h"
#include "res/resource.h"

namespace {

// Returns the id of the button pressed, or 0 when the box could not be shown. The questions
// compare it with IDYES, so such a failure counts as No.
int ShowMessage(HWND owner, const std::wstring& text, UINT type)
{
    // Empty to begin with, so that a title that cannot be loaded leaves a valid string for the
    // box. LoadStringW cuts a title longer than 255 characters to fit.
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    return ::MessageBoxW(owner, text.c_str(), title, type);
}

// The result is dropped: with OK as the single button it tells nothing.
void ShowNotice(HWND owner, const std::wstring& text) { ShowMessage(owner, text, MB_OK | MB_ICONWARNING); }

} // namespace

void ShowFavoriteNotSavedNotice(HWND owner, const std::wstring& reason)
{
    // An empty reason stands for a failure to encode the image, so a caller with another cause
    // must pass a text.
    ShowNotice(owner, L"The favorite could not be saved.\n\n" +
        (reason.empty() ? std::wstring(L"The image could not be encoded.") : reason));
}

bool ConfirmFavoriteDelete(HWND owner, const std::wstring& name)
{
    // No is the default: an Enter pressed a moment too early keeps the favorite.
    return ShowMessage(owner, L"Delete favorite \"" + name + L"\"?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void ShowFavoriteNotDeletedNotice(HWND owner, const std::wstring& reason)
{
    // Unlike the notice for a failed save, this has no text to fall back on: an empty reason
    // leaves the first sentence alone.
    ShowNotice(owner, L"The favorite could not be deleted.\n\n" + reason);
}

void ShowFavoriteNotRenamedNotice(HWND owner, const std::wstring& reason)
{
    ShowNotice(owner, L"The favorite could not be renamed.\n\n" + reason);
}

void ShowFavoriteNotReadNotice(HWND owner, const std::wstring& reason)
{
    ShowNotice(owner, L"The favorite could not be read.\n\n" + reason);
}

void ShowFavoriteHeldNotice(HWND owner)
{
    ShowNotice(owner, L"The favorite cannot be read now: another program is using the database imagedata.db.\n\n"
                      L"Nothing was changed. Try again when the other program has let go of the file.");
}

void ShowFavoriteGoneNotice(HWND owner)
{
    ShowNotice(owner, L"The favorite is no longer in the database imagedata.db: another program has removed it.\n\n"
                      L"It is taken out of the favorites.");
}

void ShowDatabaseInUseNotice(HWND owner, bool hotkeysToo)
{
    // The std::wstring is needed for the + here: the conditional yields a plain pointer, and two
    // pointers cannot be added.
    ShowNotice(owner, std::wstring(L"The database imagedata.db is in use by another program.\n\n") +
        (hotkeysToo ? L"The favorites will appear, and the hotkeys be set, as soon as it is free."
                    : L"The favorites will appear as soon as it is free."));
}

void ShowDatabaseUnavailableNotice(HWND owner, const std::wstring& reason)
{
    ShowNotice(owner, L"The database imagedata.db could not be opened, so favorites and hotkey settings cannot "
                      L"be kept.\n\n" + reason);
}

void ShowDiskFullNotice(HWND owner, const std::wstring& reason)
{
    ShowNotice(owner, L"The disk that holds imagedata.db is full, so favorites and hotkey settings cannot be kept.\n\n"
                      L"Free some space on that disk: favorites added then are kept, and hotkey settings from the "
                      L"next start on.\n\n" + reason);
}

void ShowFavoriteMarksUnreadNotice(HWND owner, bool newer, const std::wstring& reason)
{
    // Tested first, so a reason passed along with `newer` is not shown.
    if (newer) {
        ShowNotice(owner, L"The marks on this favorite were made by a newer version of Kestrava, which this one cannot "
                          L"read.\n\nThe favorite is shown with its original image, without the marks. Nothing in the "
                          L"database was changed: the newer version still finds them.");
        return;
    }
    if (!reason.empty()) {
        // The file could not be read now: the marks may be whole, and are left as they are.
        ShowNotice(owner, L"The marks on this favorite could not be read.\n\nThe favorite is shown with its original "
                          L"image, without the marks. Nothing in the database was changed.\n\n" + reason);
        return;
    }
    // Neither newer nor with a reason: the bytes were read but make no sense, so trying again
    // would not help.
    ShowNotice(owner, L"The marks on this favorite could not be read: they are damaged.\n\nThe favorite is shown with "
                      L"its original image, without the marks. Nothing in the database is changed until you save "
                      L"the favorite's marks again.");
}

void ShowFavoriteMarksNotDrawnNotice(HWND owner, bool newer)
{
    // Both choices stop in mid-sentence; the text after them begins with the comma that carries on
    // either one.
    ShowNotice(owner, std::wstring(newer ? L"The marks on this favorite were made by a newer version of Kestrava"
                                         : L"The marks on this favorite are damaged") +
        L", so they cannot be drawn on the image, and they may hide parts of it.\n\nNothing was copied or saved. "
        L"Open the favorite to see its original image.");
}

bool ConfirmApplyRedactions(HWND owner, int redactions, bool unsavedToo)
{
    // Ends without its verb, which the next statement adds. With 1 it reads "What it covers cannot
    // be recovered", with 3 "3 redacted areas are burnt" and "What they cover cannot be
    // recovered". A count of 0 would read "0 redacted areas", so callers should ask only when
    // there is something to apply.
    const std::wstring what = redactions == 1
        ? std::wstring(L"The redacted area is burnt into the stored image for good. What it covers")
        : std::to_wstring(redactions) + L" redacted areas are burnt into the stored image for good. What they cover";
    std::wstring text = L"Apply the redactions to the stored original of this favorite?\n\n" + what +
        L" cannot be recovered afterwards, by Kestrava or by anyone who gets the database file.";
    if (unsavedToo) text += L"\n\nThe changes you made to the marks are saved with them.";
    // No is the default: nothing is lost by an Enter pressed a moment too early.
    return ShowMessage(owner, text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void ShowRedactionsNotAppliedNotice(HWND owner, const std::wstring& reason)
{
    ShowNotice(owner, L"The redactions could not be applied: the stored original is as it was.\n\n" + reason);
}
