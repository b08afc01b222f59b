// The favorites with a real main frame in a private working directory: the panel's list, opening and
// adding favorites, and the failures the user has to hear about.
#include "app/Session.h"
#include "favorites/BlobLayout.h"
#include "favorites/FavoriteCodec.h"
#include "tests/FavoriteFile.h"
#include "favorites/InputBoxDialog.h"
#include "tests/ModalDriver.h"
#include "hotkeys/HotkeyStore.h"
#include "tests/TestSupport.h"
#include "tests/favorites/FavoriteListing.h"
#include "tests/favorites/FavoritePictures.h"
#include "tests/hotkeys/HotkeyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

using test::Blob;
using test::Pattern;
using test::PreviewPixels;
using test::RawDb;
using test::SamePixels;

// Fixture for the tests below, on which the larger fixtures build. A test first puts rows into the
// file, through StoreFavorites, StoreSmallFavorites or RawDb, and then calls CreateFrame, because
// starting the session is what opens the file and lists it. Rows written later through RawDb are
// not announced to the panel, which some tests use to play another program.
class FavoritePanel : public ::testing::Test {
protected:
    // The fatal assertion leaves this helper only, not the test that called it, so after a failed
    // start the test goes on to its own checks. The fixed window size decides how many favorites
    // fit in the row; tests that depend on that number work it out from the list's width and
    // ItemSpacing.
    void CreateFrame()
    {
        ASSERT_NE(nullptr, session.Start());
        ::SetWindowPos(frame.Handle(), nullptr, 40, 40, 1000, 700, SWP_NOZORDER);
        frame.ShowWindow(SW_SHOW);
        test::PumpMessages(50);
    }
    // The handle is tested because a test may never call CreateFrame and run a session of its own
    // instead. The messages pumped afterwards let whatever the destroyed window left in the queue
    // run before the members go.
    void TearDown() override
    {
        if (frame.Handle()) frame.DestroyWindow();
        test::PumpMessages();
    }
    CFavoriteList& List() { return frame.FavoriteWnd().List(); }
    // LVM_GETITEMRECT reads the wanted part from rc.left and then overwrites the whole rectangle,
    // so left has to be set before each call. The result is in the list's client coordinates and
    // moves as the row is scrolled.
    RECT ItemRect(int item, int part = LVIR_BOUNDS)
    {
        RECT rc{};
        rc.left = part;
        List().SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rc));
        return rc;
    }
    // Aims at the middle of the icon part, so the item has to be scrolled into view. Both messages
    // are posted before any is handled: a list view may wait for the button's release from inside
    // its button-down handling, and it then finds the release already in the queue.
    void ClickItem(int item)
    {
        const RECT rc = ItemRect(item, LVIR_ICON);
        const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        List().PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        List().PostMessage(WM_LBUTTONUP, 0, at);
        test::PumpMessages(50);
    }
    // Adds the current document under the name and returns the text of the notice that followed,
    // or an empty string if none came. Seen()[0] is the name dialog, so a notice can only be
    // Seen()[1]. The second answer stays unused when the save succeeds and goes with the driver.
    std::wstring AddCurrent(const std::wstring& name)
    {
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::TypeAndPress(name, IDOK));
        driver.Then(test::ModalDriver::Press(IDOK)); // a notice, if one comes
        frame.AddToFavorites();
        return driver.Seen().size() > 1 ? driver.Seen()[1] : std::wstring();
    }

    // Makes the file and stores each image with its preview under the name "n<i>" and the given time.
    static void StoreFavorites(const kit::UniqueBitmap (&images)[3], const wchar_t* const (&times)[3])
    {
        {
            // The block ends this object's life before RawDb writes the rows. The hotkey schema is
            // registered before Open, so that opening the file sets up that table too; one test
            // stores a hotkey row right after this helper.
            test::FavoriteFile db;
            RegisterHotkeySchema(db); // the file as the application makes it
            ASSERT_TRUE(db.Open());
        }
        RawDb raw;
        for (int i = 0; i < 3; ++i) {
            kit::UniqueBitmap preview(MakePreview(images[i].get()));
            // The stored sizes are 30, 40 and 50 by 20 and are not taken from the bitmaps. Callers
            // therefore pass images of just these sizes, or the size listed would not be that of
            // the picture.
            raw.InsertFavorite(L"n" + std::to_wstring(i), times[i], Blob(images[i].get()), Blob(preview.get()), 30 + 10 * i, 20);
        }
    }

    // Makes the file and stores `count` small favorites a second apart, the oldest first, named
    // prefix + i; favorite i's image is Pattern(32, 24, i), its height stored as 24 (+ i when
    // `heightGrows`). The previews, in the same order.
    static std::vector<kit::UniqueBitmap> StoreSmallFavorites(int count, const std::wstring& prefix, bool heightGrows)
    {
        {
            test::FavoriteFile db;
            RegisterHotkeySchema(db); // the file as the application makes it
            // A fatal assertion needs a function returning void, and this one returns the
            // previews, so a failure here is recorded and the function goes on.
            EXPECT_TRUE(db.Open());
        }
        std::vector<kit::UniqueBitmap> previews;
        RawDb raw;
        // One transaction around the inserts. Without it SQLite would commit each row by itself,
        // with a wait for the disk each time.
        raw.Exec("BEGIN");
        for (int i = 0; i < count; ++i) {
            kit::UniqueBitmap image = Pattern(32, 24, i);
            previews.emplace_back(MakePreview(image.get()));
            // The index becomes the seconds, padded to two digits: 7 gives 00:00:07 and 45 gives
            // 00:00:45. Counts above 60 would run past second 59 and give times that do not exist.
            // Month and day stay without padding, in the form used for the other stored times.
            const std::wstring seconds = (i < 10 ? L"0" : L"") + std::to_wstring(i);
            // The stored height is independent of the image's own. With heightGrows favorite 5 is
            // recorded as 24 + 5 = 29 high although its pixels are 24 high, so that the height
            // tells which row an entry was filled from.
            raw.InsertFavorite(prefix + std::to_wstring(i), L"2023-1-1 00:00:" + seconds, Blob(image.get()),
                Blob(previews.back().get()), 32, heightGrows ? 24 + i : 24);
        }
        raw.Exec("COMMIT");
        return previews;
    }

    // The order of these three members matters. The directory is made before the session and
    // outlives it, since members are destroyed in reverse, and frame is a reference bound to the
    // session, so it has to follow it.
    test::TempWorkDir workDir;
    app::Session session;
    CKVFrameWnd& frame = session.Frame();
};

// The dates tell calendar order from text order. Compared as text, "2015-9-30" is greater than
// "2015-10-1" because 9 is greater than 1, and n0 would come first. By the calendar 1 October at
// 10:00 is newest, then 09:00 the same day, then 30 September, which gives n2, n1, n0.
TEST_F(FavoritePanel, ListsNewestFirstByCalendarAndOpensTheClickedFavorite)
{
    kit::UniqueBitmap images[3] = {Pattern(30, 20, 1), Pattern(40, 20, 2), Pattern(50, 20, 3)};
    StoreFavorites(images, {L"2015-9-30 10:00:00", L"2015-10-1 09:00:00", L"2015-10-1 10:00:00"});
    CreateFrame();
    ASSERT_EQ(3, List().ItemCount());
    const auto& entries = List().Store().entries;
    EXPECT_EQ(L"n2", entries[0].name);
    EXPECT_EQ(L"n1", entries[1].name);
    EXPECT_EQ(L"n0", entries[2].name);
    EXPECT_LT(ItemRect(0).left, ItemRect(1).left) << "left to right, in one row";
    EXPECT_EQ(ItemRect(0).top, ItemRect(2).top);

    ClickItem(1);
    EXPECT_EQ(1, List().CurrentIndex());
    ASSERT_NE(nullptr, frame.CurrentDocument());
    EXPECT_TRUE(SamePixels(images[1].get(), frame.CurrentDocument()->Bitmap()));
    // Favorite() works like an optional id: it equals the entry's id when the document stands for
    // a stored row and tests false when it does not. The tests use it to tell whether the image
    // shown may be added.
    EXPECT_EQ(entries[1].id, frame.CurrentDocument()->Favorite()) << "the document is the favorite opened";
    ClickItem(2);
    EXPECT_EQ(entries[2].id, frame.CurrentDocument()->Favorite());
    ClickItem(1);

    // Adding is impossible for an image that came from the favorites: no dialog at all.
    {
        test::ModalDriver driver;
        frame.AddToFavorites();
        test::PumpMessages(100);
        EXPECT_TRUE(driver.Seen().empty());
    }

    kit::UniqueBitmap capture = Pattern(8, 8, 9);
    frame.ReplaceDocument(Document::CopyOf(capture.get()));
    EXPECT_EQ(-1, List().CurrentIndex()) << "a new capture clears the current favorite";
    EXPECT_FALSE(frame.CurrentDocument()->Favorite());
}

// Goes through the states in which adding is possible or not: no document, a cancelled dialog, a
// first save, the same document once its row is deleted, an untouched hint and a name that is too
// long. Each step builds on the rows and the document the one before it left.
TEST_F(FavoritePanel, AddsFavoritesThroughTheNameDialog)
{
    CreateFrame();
    EXPECT_EQ(0, List().ItemCount());
    {
        test::ModalDriver driver;
        frame.AddToFavorites(); // no current image: nothing
        test::PumpMessages(100);
        EXPECT_TRUE(driver.Seen().empty());
    }

    kit::UniqueBitmap first = Pattern(120, 80, 1);
    frame.ReplaceDocument(Document::CopyOf(first.get()));
    {
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDCANCEL));
        frame.AddToFavorites();
        EXPECT_EQ(1u, driver.Seen().size());
    }
    EXPECT_FALSE(frame.CurrentDocument()->Favorite()) << "cancelled: nothing changes";
    // Read over a new handle rather than from the panel's store, so it shows what is in the file
    // and not what the panel believes.
    EXPECT_TRUE(RawDb().FavoriteNames().empty());

    EXPECT_EQ(L"", AddCurrent(L"first"));
    ASSERT_EQ(1, List().ItemCount());
    EXPECT_EQ(List().Store().entries[0].id, frame.CurrentDocument()->Favorite()) << "the document is the new favorite";
    EXPECT_TRUE(frame.CommandState().imageIsFavorite) << "so it cannot be added twice";
    EXPECT_EQ(L"first", List().Store().entries[0].name);
    EXPECT_EQ(120, List().Store().entries[0].imageSize.cx);
    EXPECT_EQ(-1, List().CurrentIndex()) << "the new favorite is not framed as current";
    // Deleted again, the favorite it was stored as is gone: the document may be added again.
    ASSERT_TRUE(List().RemoveFavorite(0));
    EXPECT_FALSE(frame.CurrentDocument()->Favorite());
    EXPECT_FALSE(frame.CommandState().imageIsFavorite);
    EXPECT_EQ(L"", AddCurrent(L"first"));
    ASSERT_EQ(1, List().ItemCount());
    EXPECT_EQ(List().Store().entries[0].id, frame.CurrentDocument()->Favorite());

    // Enter at once keeps the hint as the name; a long name keeps its first 511 characters.
    kit::UniqueBitmap second = Pattern(60, 90, 2);
    frame.ReplaceDocument(Document::CopyOf(second.get()));
    {
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDOK));
        frame.AddToFavorites();
    }
    kit::UniqueBitmap third = Pattern(30, 30, 3);
    frame.ReplaceDocument(Document::CopyOf(third.get()));
    AddCurrent(std::wstring(600, L'x'));
    // FavoriteNames gives the rows in the order they were stored, while the panel lists the newest
    // first. "first" stands here once, because its earlier row was removed before it was added
    // again.
    EXPECT_EQ(std::vector<std::wstring>({L"first", CInputBoxDialog::kHint, std::wstring(511, L'x')}), RawDb().FavoriteNames());
    ASSERT_EQ(3, List().ItemCount());
    // The adds can fall within the same second, which is as fine as the stored times get. Finding
    // the last one at item 0 then also needs equal times to be listed with the later row first.
    EXPECT_EQ(std::wstring(511, L'x'), List().Store().entries[0].name);
}

// The dialog is modal, so AddToFavorites does not return while it is open and the driver's
// callback is the one place where the field can be looked at. The callback copies what it sees
// into the locals outside, and they are checked once the dialog has closed.
TEST_F(FavoritePanel, NameFieldOpensFocusedWithTheHintSelectedAndKeepsWhatWasTyped)
{
    CreateFrame();
    kit::UniqueBitmap first = Pattern(20, 20, 1), second = Pattern(30, 20, 2);
    auto text = [](HWND edit) {
        wchar_t buffer[600] = L"";
        ::GetWindowTextW(edit, buffer, 600);
        return std::wstring(buffer);
    };
    // WM_CHAR takes the edit control's own path for typed text: the first character replaces the
    // selection and the following ones are inserted after it, as from the keyboard. Setting the
    // window text instead would pass over the selection.
    auto type = [](HWND edit, const std::wstring& typed) {
        for (wchar_t c : typed) ::SendMessageW(edit, WM_CHAR, c, 0);
    };
    // SetFocus delivers the focus messages before it returns, so by the end of this lambda the
    // dialog has handled both the leaving and the entering, and the field can be read at once.
    auto leaveAndComeBack = [](HWND dialog) {
        ::SetFocus(::GetDlgItem(dialog, IDCANCEL));
        ::SetFocus(::GetDlgItem(dialog, IDC_FAVORITE_NAME));
    };

    frame.ReplaceDocument(Document::CopyOf(first.get()));
    std::wstring before, typedOver, afterRefocus, hintTypedAfterRefocus;
    bool fieldFocused = false;
    // The starting values differ from the expected ones, 0 and the hint's length, so an EM_GETSEL
    // that fills in nothing makes the test fail.
    DWORD selectionStart = 99, selectionEnd = 0;
    {
        test::ModalDriver driver;
        driver.Then([&](HWND dialog) {
            HWND edit = ::GetDlgItem(dialog, IDC_FAVORITE_NAME);
            before = text(edit);
            fieldFocused = ::GetFocus() == edit;
            ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart),
                reinterpret_cast<LPARAM>(&selectionEnd));
            type(edit, L"harbour");
            typedOver = text(edit);
            leaveAndComeBack(dialog);
            afterRefocus = text(edit);
            // Typed as the hint reads, it is still the user's own text.
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            // The user's text now equals the hint letter for letter. If the dialog told the two
            // apart by comparing the text, coming back would empty the field; it has to remember
            // that something was typed.
            type(edit, CInputBoxDialog::kHint);
            leaveAndComeBack(dialog);
            hintTypedAfterRefocus = text(edit);
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            type(edit, L"harbour");
            ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        frame.AddToFavorites();
        ASSERT_EQ(1u, driver.Seen().size());
    }
    EXPECT_EQ(CInputBoxDialog::kHint, before);
    EXPECT_TRUE(fieldFocused) << "the field has the focus from the start";
    EXPECT_EQ(0u, selectionStart);
    EXPECT_EQ(std::wstring(CInputBoxDialog::kHint).size(), selectionEnd) << "all of the hint is selected";
    EXPECT_EQ(L"harbour", typedOver) << "typing replaces the hint";
    EXPECT_EQ(L"harbour", afterRefocus);
    EXPECT_EQ(CInputBoxDialog::kHint, hintTypedAfterRefocus);

    // Entering the field again while the hint is untouched empties it.
    frame.ReplaceDocument(Document::CopyOf(second.get()));
    std::wstring entered;
    {
        test::ModalDriver driver;
        driver.Then([&](HWND dialog) {
            HWND edit = ::GetDlgItem(dialog, IDC_FAVORITE_NAME);
            leaveAndComeBack(dialog);
            entered = text(edit);
            type(edit, L"bay");
            ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        frame.AddToFavorites();
    }
    EXPECT_EQ(L"", entered);
    EXPECT_EQ((std::vector<std::wstring>{L"harbour", L"bay"}), RawDb().FavoriteNames());
}

// Adding puts one entry into the list already shown, instead of listing the file again, so the
// place it takes is compared with what a new listing gives. The stored rows stand as n0, n1, n2,
// the one without a time last. The new one belongs at item 1, which moves the current favorite
// from item 2 to item 3.
TEST_F(FavoritePanel, AnAddedFavoriteTakesThePlaceAFreshListingGivesIt)
{
    // One row dated far ahead (a clock set wrong once), one in the past, one without a time.
    kit::UniqueBitmap stored[3] = {Pattern(30, 20, 1), Pattern(40, 20, 2), Pattern(50, 20, 3)};
    StoreFavorites(stored, {L"2999-1-1 00:00:00", L"2015-10-1 09:00:00", L""});
    // The helper passes times on as text, so a missing time has to be made afterwards as a real
    // NULL, which is not the same to SQLite as an empty string.
    RawDb().Exec("UPDATE tbl_favorite SET time = NULL WHERE name = 'n2'");
    CreateFrame();
    ClickItem(2);
    ASSERT_EQ(2, List().CurrentIndex());

    kit::UniqueBitmap added = Pattern(70, 50, 4);
    FavoriteId addedId = -1;
    ASSERT_TRUE(List().AddFavorite(*Document::CopyOf(added.get()), L"new", addedId));
    ASSERT_EQ(4, List().ItemCount());
    const auto& entries = List().Store().entries;
    EXPECT_EQ(L"n0", entries[0].name);
    EXPECT_EQ(L"new", entries[1].name) << "after the row dated ahead, before the older ones";
    EXPECT_EQ(SIZE({70, 50}).cx, entries[1].imageSize.cx);
    EXPECT_EQ(3, List().CurrentIndex()) << "the current favorite keeps its frame";

    // Entries, previews and item labels as a fresh listing of the file gives them.
    FavoriteStore fresh;
    // Fills a second store from the same database without the panel. It serves as the reference
    // for the ids, times and previews of the panel's store, item by item.
    test::AppendEveryFavorite(session.Favorites(), fresh);
    ASSERT_EQ(fresh.entries.size(), entries.size());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fresh.entries[i].id, entries[i].id) << i;
        EXPECT_EQ(fresh.entries[i].time, entries[i].time) << i;
        EXPECT_TRUE(PreviewPixels(fresh, i).data == PreviewPixels(List().Store(), i).data) << "preview " << i;
        wchar_t label[64] = L"";
        // The item's own text is the favorite's time; the name is kept in the entry. The zeroed
        // structure leaves iSubItem at 0, which asks for the item itself, and cchTextMax counts
        // the terminating zero as well.
        LVITEMW item{};
        item.pszText = label;
        item.cchTextMax = 64;
        List().SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(entries[i].time, label) << i;
    }
}

TEST_F(FavoritePanel, AFailedSaveLeavesTheImageUnsavedAndSaysWhy)
{
    CreateFrame();
    // Dropping the table over another handle lets the session keep its open file while the insert
    // has nowhere to go. The save then fails late, after the user has already given a name.
    RawDb().Exec("DROP TABLE tbl_favorite");
    kit::UniqueBitmap image = Pattern(50, 50, 4);
    frame.ReplaceDocument(Document::CopyOf(image.get()));
    // lastError is a log that grows. Its length before the save marks where the new part starts,
    // so the substr below yields just the reason of this failure, which has to be the text the
    // notice shows.
    const size_t known = session.Database().lastError.size();
    const std::wstring notice = AddCurrent(L"doomed");
    const std::wstring reason = session.Database().lastError.substr(known);
    EXPECT_TRUE(std::regex_search(reason, test::kDatabaseReason)) << reason;
    EXPECT_EQ(L"The favorite could not be saved.\n\n" + reason, notice);
    EXPECT_FALSE(frame.CurrentDocument()->Favorite());
    EXPECT_EQ(0, List().ItemCount()) << "no item without an entry";
    EXPECT_TRUE(List().Store().entries.empty());
}

TEST_F(FavoritePanel, DamagedRowsShowNoPreviewAndDoNotReplaceTheImage)
{
    {
        test::FavoriteFile db;
        RegisterHotkeySchema(db); // the file as the application makes it
        ASSERT_TRUE(db.Open());
    }
    kit::UniqueBitmap good = Pattern(40, 40, 5);
    kit::UniqueBitmap goodPreview(MakePreview(good.get()));
    // Builds two kinds of damage from one good blob. One loses its second half. The other keeps
    // its length, but the 32-bit value at byte 4 is overwritten with 1 << 30, which is 1073741824
    // and no longer fits the bytes after it. memcpy writes it without asking for alignment.
    std::vector<uint8_t> truncated = Blob(good.get());
    truncated.resize(truncated.size() / 2);
    std::vector<uint8_t> absurd = Blob(good.get());
    const int32_t huge = 1 << 30;
    std::memcpy(absurd.data() + 4, &huge, 4);
    {
        RawDb raw;
        raw.InsertFavorite(L"good", L"2020-1-1 00:00:00", Blob(good.get()), Blob(goodPreview.get()), 40, 40);
        // The previews are damaged as well: ten bytes of 7 here, and the absurd blob itself in the
        // next row. Neither the listing nor the opening of these rows gets anything it can decode.
        raw.InsertFavorite(L"cut", L"2020-1-2 00:00:00", truncated, std::vector<uint8_t>(10, 7), 40, 40);
        raw.InsertFavorite(L"absurd", L"2020-1-3 00:00:00", absurd, absurd, 40, 40);
    }
    CreateFrame();
    ASSERT_EQ(3, List().ItemCount());
    {
        const auto& entries = List().Store().entries;
        // A damaged row counts as read. The unread mark is for favorites the panel still has to
        // try, so leaving it on these rows would have them read again and again for nothing.
        EXPECT_TRUE(!entries[0].unread && !entries[1].unread && !entries[2].unread);
        // The three comparisons cover each pair, because unequal neighbours alone would let the
        // first and the last share a square. With a shared square, drawing one favorite's preview
        // would change another's.
        EXPECT_TRUE(entries[0].image >= 0 && entries[0].image != entries[1].image && entries[1].image != entries[2].image &&
                    entries[0].image != entries[2].image) << "a square of its own for each favorite";
    }

    kit::UniqueBitmap shown = Pattern(10, 10, 6);
    frame.ReplaceDocument(Document::CopyOf(shown.get()));
    for (int item : {0, 1}) { // "absurd", "cut"
        ClickItem(item);
        EXPECT_EQ(-1, List().CurrentIndex());
        EXPECT_TRUE(SamePixels(shown.get(), frame.CurrentDocument()->Bitmap()));
        EXPECT_FALSE(frame.CurrentDocument()->Favorite());
    }
    ClickItem(2);
    EXPECT_EQ(2, List().CurrentIndex());
    EXPECT_TRUE(SamePixels(good.get(), frame.CurrentDocument()->Bitmap()));
}

TEST_F(FavoritePanel, EachOpeningShowsItsOwnImageWhateverWasOpenedBefore)
{
    {
        test::FavoriteFile db;
        RegisterHotkeySchema(db); // the file as the application makes it
        ASSERT_TRUE(db.Open());
    }
    // Same size, so that each opening may decode into the bitmap an earlier one replaced.
    kit::UniqueBitmap images[3] = {Pattern(48, 30, 1), Pattern(48, 30, 2), Pattern(48, 30, 3)};
    std::vector<uint8_t> cut = Blob(images[0].get());
    // Only the last byte is missing, so the header is whole and nearly all pixels are there. A
    // decoder that copied first and compared lengths afterwards would already have written image
    // 0's pixels over the bitmap shown, which the checks in the loop would notice while image 1 or
    // 2 is open.
    cut.resize(cut.size() - 1);
    {
        RawDb raw;
        // The day is 3 - i, so n0 gets 3 January, n1 the 2nd and n2 the 1st. With "cut" on the 4th
        // and "none" on the 5th this gives the order of items that itemOf relies on. The previews
        // are empty, as only opening matters here.
        for (int i = 0; i < 3; ++i) raw.InsertFavorite(L"n" + std::to_wstring(i), L"2020-1-" + std::to_wstring(3 - i) + L" 00:00:00", Blob(images[i].get()), {}, 48, 30);
        raw.InsertFavorite(L"cut", L"2020-1-4 00:00:00", cut, {}, 48, 30);
        raw.InsertFavorite(L"none", L"2020-1-5 00:00:00", {}, {}, 48, 30);
        raw.Exec("UPDATE tbl_favorite SET image = NULL WHERE name = 'none'");
    }
    CreateFrame();
    ASSERT_EQ(5, List().ItemCount());
    // Items, newest first: none, cut, n0, n1, n2.
    const int itemOf[3] = {2, 3, 4};
    // The sequence returns to images opened before and opens image 2 twice running, so a bitmap
    // reused from an earlier opening would show its old pixels if it were not filled anew. The cut
    // favorite is clicked after each one, which puts a refused opening between any two good ones.
    for (int image : {0, 1, 0, 2, 2, 1}) {
        SCOPED_TRACE(image);
        ClickItem(itemOf[image]);
        EXPECT_EQ(itemOf[image], List().CurrentIndex());
        ASSERT_NE(nullptr, frame.CurrentDocument());
        EXPECT_TRUE(SamePixels(images[image].get(), frame.CurrentDocument()->Bitmap()));
        // The cut one is refused and leaves what is shown as it was.
        ClickItem(1);
        EXPECT_EQ(itemOf[image], List().CurrentIndex());
        EXPECT_TRUE(SamePixels(images[image].get(), frame.CurrentDocument()->Bitmap()));
    }
    // A NULL image is treated unlike a damaged one: the favorite opens and becomes current, with a
    // document that has no pixels. The click after it shows that a favorite with an image still
    // opens from that state.
    ClickItem(0);
    EXPECT_EQ(0, List().CurrentIndex());
    EXPECT_FALSE(frame.CurrentDocument()->HasPixels()) << "a favorite without an image shows none";
    ClickItem(itemOf[1]);
    EXPECT_TRUE(SamePixels(images[1].get(), frame.CurrentDocument()->Bitmap()));
}

// Each case gets a directory and a session of its own, and the fixture's session is never started.
// The panel has to come up empty after one notice, and a later attempt to save has to fail with a
// notice of its own.
TEST_F(FavoritePanel, StartsAndWorksWhenTheDatabaseCannotBeOpened)
{
    const struct {
        const char* what;
        bool directory;
        const wchar_t* reason;
    } cases[] = {
        {"a folder in the file's place", true, L"SQLITE_CANTOPEN[14] : unable to open database file"},
        {"not a database", false, L"SQLITE_NOTADB[26] : file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempWorkDir dir;
        if (c.directory) {
            ::CreateDirectoryW(L"imagedata.db", nullptr);
        } else {
            // The handle is closed at the end of this block, before the session starts. It is
            // opened without sharing, so if it were still held the notice would speak of a file in
            // use and not of one that is no database.
            const kit::UniqueKernelHandle file =
                kit::AdoptFile(::CreateFileW(L"imagedata.db", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            // An SQLite file begins with a fixed header string, which this text lacks. The file
            // itself can be opened, and SQLite reports SQLITE_NOTADB when it reads the first page.
            // A directory in its place already fails to open, with SQLITE_CANTOPEN.
            const char junk[] = "this is certainly not an SQLite database file, only some text in its place";
            DWORD written = 0;
            ::WriteFile(file.get(), junk, sizeof junk, &written, nullptr);
        }
        app::Session localSession;
        CKVFrameWnd& local = localSession.Frame();
        test::ModalDriver driver;
        // The answer has to be queued before Start, because the notice comes up modally inside it
        // and Start cannot return until the notice is closed.
        driver.Then(test::ModalDriver::Press(IDOK));
        ASSERT_NE(nullptr, localSession.Start());
        ASSERT_EQ(1u, driver.Seen().size()) << "told once";
        EXPECT_NE(std::wstring::npos, driver.Seen()[0].find(L"favorites and hotkey settings cannot be kept"));
        EXPECT_NE(std::wstring::npos, driver.Seen()[0].find(c.reason)) << driver.Seen()[0];
        EXPECT_EQ(0, local.FavoriteWnd().List().ItemCount());

        kit::UniqueBitmap image = Pattern(20, 20, 1);
        local.ReplaceDocument(Document::CopyOf(image.get()));
        driver.Then(test::ModalDriver::TypeAndPress(L"x", IDOK));
        driver.Then(test::ModalDriver::Press(IDOK));
        local.AddToFavorites();
        // Seen() keeps counting over the driver's life: the notice at the start, then the name
        // dialog, then the notice about the save. That makes three, the last at index 2.
        ASSERT_EQ(3u, driver.Seen().size());
        EXPECT_NE(std::wstring::npos, driver.Seen()[2].find(L"could not be saved"));
        EXPECT_FALSE(local.CurrentDocument()->Favorite());
        // TearDown knows the fixture's frame only, so this window is destroyed here, before its
        // session leaves the scope.
        local.DestroyWindow();
        test::PumpMessages();
    }
}

TEST_F(FavoritePanel, ASaveThatOpensTheFileAgainAndFailsTellsItsReasonOnce)
{
    // Held open without sharing at start-up, as a backup program may, and let go with something that
    // is no database in its place: the save opens the file twice (once it is free, and because it is
    // not open) and fails both times; the notice gives the save's own reason, not the log since.
    kit::UniqueKernelHandle held = kit::AdoptFile(
        ::CreateFileW(L"imagedata.db", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const char junk[] = "this is certainly not an SQLite database file, only some text in its place";
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(held.get(), junk, sizeof junk, &written, nullptr));
    {
        // The block ends this driver before AddCurrent makes its own, so the notice at the start
        // is not counted among the dialogs of the save.
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDOK));
        CreateFrame();
        ASSERT_EQ(1u, driver.Seen().size());
        EXPECT_NE(std::wstring::npos, driver.Seen()[0].find(L"in use by another program")) << driver.Seen()[0];
    }
    // The save is the first to find the file free: the listing is not tried again meanwhile.
    ::KillTimer(List().Handle(), CFavoriteList::kReadRetryTimer);
    held.reset();

    kit::UniqueBitmap image = Pattern(20, 20, 1);
    frame.ReplaceDocument(Document::CopyOf(image.get()));
    const std::wstring notice = AddCurrent(L"x");
    const std::wstring intro = L"The favorite could not be saved.\n\n";
    // The position has to be 0: the notice begins with the introduction, and what remains after
    // cutting it off is the reason alone.
    ASSERT_EQ(0u, notice.find(intro)) << notice;
    const std::wstring reason = notice.substr(intro.size());
    // regex_match requires the rest of the notice to be one reason from beginning to end. A search
    // would also be satisfied by a reason with further log lines around it, which is what must not
    // appear here.
    EXPECT_TRUE(std::regex_match(reason, test::kDatabaseReason)) << reason;
    EXPECT_NE(std::wstring::npos, reason.find(L"SQLITE_NOTADB[26] : file is not a database")) << reason;
    // The search starts at position 1, so a "time : " at the very beginning is passed over and a
    // second one anywhere after it is found.
    EXPECT_EQ(std::wstring::npos, reason.find(L"time : ", 1)) << "told once: " << reason;
    EXPECT_FALSE(frame.CurrentDocument()->Favorite());
}

// Follows a file that is locked when the application starts. The notice promises the favorites and
// hotkeys for later, the retry finds the file still locked, and after the lock is released the
// three stored rows, the favorite added meanwhile and the stored hotkey have to appear, each
// favorite once.
TEST_F(FavoritePanel, AFileHeldAtStartUpIsListedOnceFreeAndTheNoticeSaysSo)
{
    const kit::UniqueBitmap images[3] = {Pattern(30, 20, 0), Pattern(40, 20, 1), Pattern(50, 20, 2)};
    const wchar_t* const times[3] = {L"2015-7-3 09:00:00", L"2015-7-3 10:00:00", L"2015-7-3 11:00:00"};
    StoreFavorites(images, times);
    // Ctrl+Shift+K captures the full screen.
    ASSERT_TRUE(RawDb().Exec(test::InsertHotkeySql(test::Hotkey(0, 1, 1, 1, 0, 0, 30))));
    const test::HotkeyProbe probe;
    RawDb other; // as another program would: its own handle on the file
    // BEGIN EXCLUSIVE takes SQLite's exclusive lock at once and keeps it until the ROLLBACK below.
    // The session finds the file busy during that time, although it is a sound database.
    other.Exec("BEGIN EXCLUSIVE");
    {
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDOK));
        CreateFrame();
        ASSERT_EQ(1u, driver.Seen().size()) << "told once";
        EXPECT_NE(std::wstring::npos, driver.Seen()[0].find(L"in use by another program")) << driver.Seen()[0];
        EXPECT_NE(std::wstring::npos, driver.Seen()[0].find(L"The favorites will appear, and the hotkeys be set, as soon "
                                                             L"as it is free.")) << driver.Seen()[0];
        EXPECT_EQ(std::wstring::npos, driver.Seen()[0].find(L"cannot be kept")) << driver.Seen()[0];
    }
    EXPECT_EQ(0, List().ItemCount());
    // Two retry periods, so the panel's timer has come up at least once while the lock was held.
    // The empty list afterwards is then the result of a failed retry and not of a retry still to
    // come.
    test::PumpMessages(2 * CFavoriteList::kReadRetryMs);
    EXPECT_EQ(0, List().ItemCount()) << "still held";
    EXPECT_TRUE(List().ListingPending());
    EXPECT_FALSE(probe.IsTaken(MOD_CONTROL | MOD_SHIFT, 'K')) << "not read yet";

    // Freed, and a favorite added straight away (before or after the retry lists the rest): every
    // favorite is there once.
    other.Exec("ROLLBACK");
    kit::UniqueBitmap image = Pattern(60, 20, 3);
    frame.ReplaceDocument(Document::CopyOf(image.get()));
    EXPECT_EQ(L"", AddCurrent(L"added")) << "no notice";
    // Waits for the three stored favorites and the added one, at most about five seconds in steps
    // of 50. The limit keeps a listing that never comes from hanging the test; the assertion below
    // then reports the count.
    for (int waited = 0; waited < 5000 && List().ItemCount() < 4; waited += 50) test::PumpMessages(50);
    ::UpdateWindow(List().Handle());
    ASSERT_EQ(4, List().ItemCount());
    EXPECT_FALSE(List().ListingPending());
    std::vector<std::wstring> names;
    for (const FavoriteEntry& entry : List().Store().entries) names.push_back(entry.name);
    // "added" carries the present time and so stands before the stored ones, which are dated 2015
    // and follow with the latest first.
    EXPECT_EQ((std::vector<std::wstring>{L"added", L"n2", L"n1", L"n0"}), names);
    EXPECT_TRUE(probe.IsTaken(MOD_CONTROL | MOD_SHIFT, 'K')) << "the stored hotkey, read once the file was free";
    // One hotkey row was stored before the start, so two of the three were written by the session.
    // That work had to wait for the lock as well.
    EXPECT_EQ(3u, test::ReadHotkeyRows().size()) << "the missing rows added as at a first start";
}

// Fourteen favorites, more than fit in the row, so that it can be scrolled. They are dated 1 to 14
// March with the oldest stored first, so item k shows images[13 - k]: item 0 is images[13] and
// item 2 is images[11].
class FavoritePanelWithMany : public FavoritePanel {
protected:
    void SetUp() override
    {
        test::FavoriteFile db;
        RegisterHotkeySchema(db); // the file as the application makes it
        ASSERT_TRUE(db.Open());
        RawDb raw;
        for (int i = 0; i < kCount; ++i) {
            images.push_back(Pattern(160, 90, i));
            kit::UniqueBitmap preview(MakePreview(images.back().get()));
            // The day is i + 1, so kCount can grow to 31 at most before the dates leave March.
            raw.InsertFavorite(L"favorite " + std::to_wstring(i), L"2021-3-" + std::to_wstring(i + 1) + L" 12:00:00",
                Blob(images.back().get()), Blob(preview.get()), 160, 90);
        }
        CreateFrame();
        // Taken before anything scrolls. OriginX subtracts the first item's present left edge from
        // it: after moving on by two favorites that edge lies 2 * spacing further left, and
        // OriginX returns 2 * spacing.
        firstLeft = ItemRect(0).left;
    }
    // How far the row is scrolled to the left, from where the first item stands.
    int OriginX() { return firstLeft - ItemRect(0).left; }
    // Starting from -1 means the search begins at the first item. The message returns -1 when no
    // item is selected.
    int Selected() { return static_cast<int>(List().SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }

    static constexpr int kCount = 14;
    int firstLeft = 0;
    std::vector<kit::UniqueBitmap> images;
};

// Checks the layout first and the paging afterwards, since the distances expected of the buttons
// are worked out from the same number of whole favorites that gives the list its width.
TEST_F(FavoritePanelWithMany, PageButtonsMoveByWholeFavoritesAndStopAtTheEnds)
{
    ASSERT_EQ(kCount, List().ItemCount());
    // Placed in the panel's coordinates: the buttons at the top right, the list below the title, as
    // wide as a whole number of favorites.
    auto inPanel = [&](const kit::Window& child) {
        // The window rectangle is in screen coordinates. Mapping it as two points turns it into
        // the panel's client coordinates, so the check does not depend on where the frame stands
        // on the screen.
        RECT rc = child.WindowRect();
        ::MapWindowPoints(nullptr, frame.FavoriteWnd().Handle(), reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    };
    const RECT panel = frame.FavoriteWnd().ClientRect();
    const int spacing = List().ItemSpacing();
    // Two pixels of margin on either side are taken off before the division. If the panel were 980
    // wide and the spacing 160, whole would be 976 / 160 = 6 and the list would reach from 2 to 2
    // + 6 * 160 = 962, with the rest of the width left free.
    const int whole = (panel.right - 4) / spacing;
    const RECT expectedPrev{panel.right - 42, 2, panel.right - 22, 22};
    const RECT expectedNext{panel.right - 22, 2, panel.right - 2, 22};
    const RECT expectedList{2, 22, 2 + whole * spacing, panel.bottom - 2};
    const RECT prev = inPanel(frame.FavoriteWnd().PrevButton());
    const RECT next = inPanel(frame.FavoriteWnd().NextButton());
    const RECT list = inPanel(List());
    EXPECT_TRUE(::EqualRect(&expectedPrev, &prev));
    EXPECT_TRUE(::EqualRect(&expectedNext, &next));
    EXPECT_TRUE(::EqualRect(&expectedList, &list));
    // If the favorites all fitted, the buttons would have nothing to scroll and the checks below
    // would mean nothing.
    ASSERT_LT(whole, kCount);

    EXPECT_EQ(0, OriginX());
    std::vector<int> origins;
    // More clicks than the row has pages. The later ones arrive when the end has been reached and
    // have to leave the row where it is.
    for (int i = 0; i < 12; ++i) {
        ::SendMessageW(frame.FavoriteWnd().NextButton().Handle(), BM_CLICK, 0, 0);
        test::PumpMessages();
        origins.push_back(OriginX());
        EXPECT_EQ(0, origins.back() % spacing) << "a whole favorite at the left edge";
    }
    // Holds as long as at most half of the favorites fit in the view. With 14 of them and whole =
    // 6 the origins are 6, 8, 8 and so on in units of spacing. With whole = 8 the first click
    // would already stop at 14 - 8 = 6.
    EXPECT_EQ(whole * spacing, origins[0]) << "one view of whole favorites";
    EXPECT_EQ((kCount - whole) * spacing, origins.back()) << "stops with the last favorite at the right edge";
    EXPECT_EQ(List().ClientRect().right, ItemRect(kCount - 1).right);
    for (int i = 0; i < 12; ++i) ::SendMessageW(frame.FavoriteWnd().PrevButton().Handle(), BM_CLICK, 0, 0);
    test::PumpMessages();
    EXPECT_EQ(0, OriginX());
    EXPECT_EQ(-1, Selected());
    EXPECT_EQ(-1, List().CurrentIndex());
}

TEST_F(FavoritePanelWithMany, KeysMoveTheFocusOneFavoriteAtATimeAndOpenIt)
{
    const int spacing = List().ItemSpacing();
    const int whole = List().ClientRect().right / spacing;
    ClickItem(1);
    ASSERT_EQ(1, List().FocusIndex());
    ASSERT_EQ(List().Handle(), ::GetFocus()) << "a click gives the list the keys";
    auto key = [&](WPARAM vk) { List().SendMessage(WM_KEYDOWN, vk, 0); };

    key(VK_LEFT);
    key(VK_LEFT); // stays on the first
    EXPECT_EQ(0, List().FocusIndex());
    // The focus starts on item 0 and items 0 to whole - 1 are in view. After this many steps it
    // stands on the first item beyond the right edge, so the row has to move by one favorite and
    // no more.
    for (int i = 0; i < whole; ++i) key(VK_RIGHT);
    EXPECT_EQ(whole, List().FocusIndex());
    EXPECT_EQ(spacing, OriginX()) << "scrolled by one favorite to bring it into view";
    key(VK_END);
    EXPECT_EQ(kCount - 1, List().FocusIndex());
    EXPECT_EQ((kCount - whole) * spacing, OriginX());
    key(VK_HOME);
    EXPECT_EQ(0, List().FocusIndex());
    EXPECT_EQ(0, OriginX());
    // An ordinary list view has an answer of its own to these keys, and WM_CHAR starts its search
    // for an item by the text typed. The panel has to keep the focus where it is for all of them.
    for (WPARAM other : {WPARAM(VK_DOWN), WPARAM(VK_NEXT), WPARAM('F')}) key(other);
    List().SendMessage(WM_CHAR, 'f', 0);
    EXPECT_EQ(0, List().FocusIndex());
    EXPECT_EQ(1, List().CurrentIndex()) << "moving the focus opens nothing";

    key(VK_RIGHT);
    key(VK_RIGHT);
    key(VK_RETURN);
    EXPECT_EQ(2, List().CurrentIndex());
    EXPECT_EQ(2, Selected());
    ASSERT_NE(nullptr, frame.CurrentDocument());
    // Two steps right from item 0 lead to item 2, the third newest, which is images[13 - 2], the
    // same as images[kCount - 3].
    EXPECT_TRUE(SamePixels(images[kCount - 3].get(), frame.CurrentDocument()->Bitmap())) << "newest first";
}

// More favorites than are read with the first ones drawn; the oldest, listed last, has preview 0.
class FavoritePanelWithUnread : public FavoritePanel {
protected:
    // The most that StoreSmallFavorites can date within its one minute, and enough to leave the
    // oldest far outside the view when the panel first draws.
    static constexpr int kMany = 60;

    // Stores the rows but does not create the frame. The tests do that themselves and look at the
    // entries right after the first paint, before anything has been scrolled.
    void SetUp() override { previews = StoreSmallFavorites(kMany, L"many ", true); }
    void ScrollToTheEnd()
    {
        // Twenty pages reach the end of 60 favorites if at least three fit in a view. Rows are
        // read as they are drawn, so the paint forced at the end is part of the job: without it
        // the last favorites could still be waiting to be read.
        for (int i = 0; i < 20; ++i) ::SendMessageW(frame.FavoriteWnd().NextButton().Handle(), BM_CLICK, 0, 0);
        test::PumpMessages();
        ::UpdateWindow(List().Handle());
    }
    // The square the oldest favorite shows.
    test::Pixels OldestShown()
    {
        // The preview is a square of PreviewSize, centred across the item and starting at its top.
        // It is read from the window itself, so the item has to be in view and already painted.
        const RECT bounds = ItemRect(kMany - 1);
        const int x = bounds.left + (bounds.right - bounds.left - PreviewSize) / 2;
        kit::WindowDC dc(List().Handle());
        return test::ReadDC(dc.get(), RECT{x, bounds.top, x + PreviewSize, bounds.top + PreviewSize});
    }
    // Looks the entry up anew each time it is called, so the tests see it change as the panel
    // reads the row.
    const FavoriteEntry& Oldest() { return List().Store().entries[kMany - 1]; }

    std::vector<kit::UniqueBitmap> previews;
};

TEST_F(FavoritePanelWithUnread, FavoritesScrolledIntoViewAreReadAsTheyAreDrawn)
{
    CreateFrame();
    ::UpdateWindow(List().Handle());
    const auto& entries = List().Store().entries;
    ASSERT_EQ(static_cast<size_t>(kMany), entries.size());
    EXPECT_FALSE(entries[0].unread);
    EXPECT_TRUE(Oldest().unread) << "far out of view: not read yet";

    ScrollToTheEnd();
    // The oldest favorite is listed last; its preview and size are on screen now.
    EXPECT_FALSE(Oldest().unread);
    // The oldest is favorite 0, whose stored height is 24 + 0. The other rows have heights of
    // their own, up to 24 + 59 = 83, so 24 shows that the size came from the right row.
    EXPECT_EQ(24, Oldest().imageSize.cy);
    EXPECT_TRUE(OldestShown().data == test::ReadBitmap(previews.front().get()).data);
}

// A row that comes into view while the file is locked must stay marked as unread and show an empty
// square. Taking it for damaged would leave it empty for good, because it would not be tried again
// once the lock is gone.
TEST_F(FavoritePanelWithUnread, FavoritesDrawnWhileTheFileIsHeldShowOnceItIsFree)
{
    CreateFrame();
    ::UpdateWindow(List().Handle());
    ASSERT_TRUE(Oldest().unread);
    const size_t knownErrors = session.Database().lastError.size();
    RawDb other; // as another program would: its own handle on the file
    other.Exec("BEGIN EXCLUSIVE");
    ScrollToTheEnd();
    EXPECT_TRUE(Oldest().unread) << "kept to be read again, not taken for a damaged row";
    const test::Pixels pending = OldestShown();
    // Compares each pixel of the square with the one grey, so any part of a picture there, or of
    // another favorite's preview, would be noticed.
    EXPECT_EQ(std::vector<uint32_t>(pending.data.size(), test::Rgb(245, 245, 245)), pending.data) << "an empty square";
    test::PumpMessages(2 * CFavoriteList::kReadRetryMs);
    EXPECT_TRUE(Oldest().unread) << "still held";

    other.Exec("ROLLBACK");
    // Each round lets the panel's timer run and then forces a paint, which is when rows are read.
    // The wait ends as soon as the oldest favorite has been read, or after about five seconds.
    for (int waited = 0; waited < 5000 && Oldest().unread; waited += 50) {
        test::PumpMessages(50);
        ::UpdateWindow(List().Handle());
    }
    EXPECT_FALSE(Oldest().unread);
    EXPECT_EQ(24, Oldest().imageSize.cy);
    EXPECT_TRUE(OldestShown().data == test::ReadBitmap(previews.front().get()).data);
    EXPECT_EQ(L"", session.Database().lastError.substr(knownErrors)) << "a busy file is no failure";
}

// Deleting asks with the favorite's name and renaming starts from it, but a favorite that is only
// listed has no name yet. With the file locked it cannot be fetched either, so both commands have
// to stop at a notice before they ask anything.
TEST_F(FavoritePanelWithUnread, CommandsOnAFavoriteNotReadWhileTheFileIsHeldSaySoAndChangeNothing)
{
    CreateFrame();
    ::UpdateWindow(List().Handle());
    ASSERT_TRUE(Oldest().listedOnly) << "only its id is known";
    {
        RawDb other;
        other.Exec("BEGIN EXCLUSIVE");
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDOK));
        driver.Then(test::ModalDriver::Press(IDOK));
        List().DeleteFavorite(kMany - 1);
        List().RenameFavorite(kMany - 1);
        ASSERT_EQ(2u, driver.Seen().size()) << "no question, no name dialog: a notice each";
        for (const std::wstring& seen : driver.Seen()) {
            EXPECT_NE(std::wstring::npos, seen.find(L"cannot be read now")) << seen;
            EXPECT_NE(std::wstring::npos, seen.find(L"Nothing was changed")) << seen;
        }
        EXPECT_TRUE(driver.unexpected.empty());
        EXPECT_TRUE(Oldest().listedOnly);
        other.Exec("ROLLBACK");
    }
    EXPECT_EQ(kMany, List().ItemCount());
    EXPECT_EQ(static_cast<size_t>(kMany), RawDb().FavoriteNames().size());

    // Once free the name is read when it is needed.
    test::ModalDriver driver;
    // No is enough here: the question already contains the name, which shows that it was read on
    // demand, and the row stays in the file.
    driver.Then(test::ModalDriver::Press(IDNO));
    List().DeleteFavorite(kMany - 1);
    ASSERT_EQ(1u, driver.Seen().size());
    EXPECT_NE(std::wstring::npos, driver.Seen()[0].find(L"Delete favorite \"many 0\"?")) << driver.Seen()[0];
}

// Where pixels differ from the rectangle's top left one, the background there.
std::vector<bool> Ink(const test::Pixels& pixels)
{
    std::vector<bool> ink;
    // The first pixel is taken for the background, so no stroke may touch the top left corner.
    // Comparing ink rather than colours lets text in the list's colours be set against black on
    // white.
    for (uint32_t pixel : pixels.data) ink.push_back(pixel != pixels.data[0]);
    return ink;
}

// The ink of `text` drawn with the font into a white rectangle of the size, with the flags.
std::vector<bool> InkOfText(HFONT font, const std::wstring& text, SIZE size, UINT flags)
{
    // The bitmap is made from the screen's DC. A new memory DC holds a monochrome bitmap, and one
    // compatible with it would be monochrome too, which would change the edges of the letters. The
    // guards are declared last, so they put the old objects back before the DC and the bitmap are
    // deleted.
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), size.cx, size.cy));
    kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
    kit::SelectObjectGuard selectBitmap(dc.get(), bitmap.get());
    kit::SelectObjectGuard selectFont(dc.get(), font);
    RECT rc{0, 0, size.cx, size.cy};
    ::FillRect(dc.get(), &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetBkMode(dc.get(), TRANSPARENT);
    ::DrawTextW(dc.get(), text.c_str(), -1, &rc, flags);
    return Ink(test::ReadDC(dc.get(), rc));
}

// Draws the name twice off the screen, literally and with "&" as a mnemonic sign, and compares the
// list's own pixels with the literal one.
TEST_F(FavoritePanel, NamesAreDrawnAsStoredAmpersandsIncluded)
{
    const std::wstring name = L"A&B && C";
    {
        test::FavoriteFile db;
        RegisterHotkeySchema(db); // the file as the application makes it
        ASSERT_TRUE(db.Open());
    }
    kit::UniqueBitmap image = Pattern(40, 30, 1);
    kit::UniqueBitmap preview(MakePreview(image.get()));
    RawDb().InsertFavorite(name, L"2020-1-1 10:00:00", Blob(image.get()), Blob(preview.get()), 40, 30);
    CreateFrame();
    ::UpdateWindow(List().Handle());

    const RECT bounds = ItemRect(0);
    const RECT label = ItemRect(0, LVIR_LABEL);
    const int x = bounds.left + (bounds.right - bounds.left - PreviewSize) / 2;
    // As wide as the preview and as high as the label. InkOfText gets a rectangle of the same
    // size, since both centring and shortening with an ellipsis depend on it.
    const RECT nameRect{x, label.top, x + PreviewSize, label.bottom};
    kit::WindowDC dc(List().Handle());
    const std::vector<bool> shown = Ink(test::ReadDC(dc.get(), nameRect));

    const auto font = reinterpret_cast<HFONT>(List().SendMessage(WM_GETFONT));
    const SIZE size{nameRect.right - nameRect.left, nameRect.bottom - nameRect.top};
    // The comparison is pixel by pixel, so font, size and these layout flags have to agree with
    // the list's own drawing. If the list aligns its names in another way, the flags here have to
    // follow.
    const UINT flags = DT_WORD_ELLIPSIS | DT_VCENTER | DT_CENTER;
    const std::vector<bool> literal = InkOfText(font, name, size, flags | DT_NOPREFIX);
    // Makes sure the two ways of drawing really differ for this name. As a mnemonic the single "&"
    // disappears and underlines the B, and "&&" shrinks to one; without a difference the check
    // below would pass either way.
    ASSERT_NE(literal, InkOfText(font, name, size, flags)) << "as a mnemonic the name reads \"AB & C\"";
    EXPECT_EQ(literal, shown) << "every character of the name, each \"&\" included, and nothing underlined";
}

// The text of the visible tooltip of this thread, once one is up within `timeoutMs`; empty otherwise.
std::wstring ShownTip(DWORD timeoutMs)
{
    // The difference of two unsigned tick counts stays right even when the counter wraps round to
    // 0 between them.
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < timeoutMs) {
        test::PumpMessages(20);
        // Handing the last window found back in makes FindWindowExW go on after it, so the loop
        // walks through the top-level tooltip windows until it gets null. Hidden ones, and those
        // without a current tool, are passed over by the continue.
        for (HWND tip = nullptr; (tip = ::FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr));) {
            TOOLINFOW info{};
            // The size of the structure without its last field. Older common controls refuse the
            // full size, while this one is accepted by old and new.
            info.cbSize = TTTOOLINFOW_V2_SIZE;
            if (!::IsWindowVisible(tip) || !::SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)))
                continue;
            wchar_t text[256] = L"";
            // Set after TTM_GETCURRENTTOOLW, which has filled in the window and id of the tool
            // that TTM_GETTEXTW then looks up. The 256 passed with that message has to be the
            // buffer's length.
            info.lpszText = text;
            ::SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
            return text;
        }
    }
    return {};
}

TEST_F(FavoritePanel, ANameCutShortShowsWholeInATooltip)
{
    const std::wstring longName = L"The quarterly figures as shown to the board on the second Monday of March";
    {
        test::FavoriteFile db;
        RegisterHotkeySchema(db); // the file as the application makes it
        ASSERT_TRUE(db.Open());
    }
    kit::UniqueBitmap image = Pattern(40, 30, 1);
    kit::UniqueBitmap preview(MakePreview(image.get()));
    RawDb().InsertFavorite(L"short", L"2020-1-1 10:00:00", Blob(image.get()), Blob(preview.get()), 40, 30);
    RawDb().InsertFavorite(longName, L"2020-1-2 10:00:00", Blob(image.get()), Blob(preview.get()), 40, 30);
    CreateFrame();
    ::UpdateWindow(List().Handle());
    ::SetCursorPos(5, 5);
    test::PumpMessages(100);

    // Newest first: the long name is item 0.
    const auto pointAt = [this](int item) {
        const RECT rc = ItemRect(item, LVIR_ICON);
        POINT at{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ::ClientToScreen(List().Handle(), &at);
        ::SetCursorPos(at.x - 3, at.y);
        test::PumpMessages(30);
        ::SetCursorPos(at.x, at.y);
    };
    pointAt(0);
    EXPECT_EQ(longName, ShownTip(3000));
    // A name that fits needs none.
    pointAt(1);
    EXPECT_EQ(L"", ShownTip(1500)) << "well past the tooltip's delay";
    ::SetCursorPos(5, 5);
    test::PumpMessages(50);
}

// At file scope because a window procedure is a plain function that cannot capture a test's
// locals. The wheel test sets both before it uses them.
WNDPROC viewerProc = nullptr;
std::vector<WPARAM> viewerWheels;
// Stands in for the viewer's window procedure during the wheel test. It notes wheel messages and
// swallows them; everything else goes on through CallWindowProcW, which is needed because the
// value SetWindowLongPtrW returned may be a handle and not a callable address.
LRESULT CALLBACK RecordWheel(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    // Recorded only: the viewer's own wheel handling is not what is tested here.
    if (msg == WM_MOUSEWHEEL) {
        viewerWheels.push_back(wp);
        return 0;
    }
    return ::CallWindowProcW(viewerProc, window, msg, wp, lp);
}

TEST_F(FavoritePanelWithMany, TheWheelScrollsTheFavoritesUnderItAndZoomsElsewhere)
{
    HWND viewer = frame.ViewerWnd().Handle();
    viewerProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(viewer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordWheel)));
    viewerWheels.clear();
    const RECT panel = frame.FavoriteWnd().WindowRect();
    const RECT view = frame.ViewerWnd().WindowRect();
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages used here, so the
    // points are built from window rectangles. The pointer itself is not moved.
    const LPARAM overPanel = MAKELPARAM(panel.left + 30, panel.bottom - 20);
    const LPARAM overViewer = MAKELPARAM(view.left + 30, view.top + 30);
    const int spacing = List().ItemSpacing();
    // The wheel comes to whichever window has the focus; what counts is where the pointer is.
    List().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), overPanel);
    EXPECT_EQ(spacing, OriginX()) << "one favorite per notch";
    // The list has moved on by one favorite so far. Two notches sent to the frame bring it to 3
    // and one back sent to the panel to 2, so the result is right only if each of the three
    // windows passes the wheel on and counts every notch once.
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), overPanel);
    frame.FavoriteWnd().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), overPanel);
    EXPECT_EQ(2 * spacing, OriginX());
    for (int i = 0; i < 5; ++i) frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), overPanel);
    EXPECT_EQ(0, OriginX()) << "stops at the first";
    EXPECT_TRUE(viewerWheels.empty());

    List().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), overViewer);
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), overViewer);
    ::SetWindowLongPtrW(viewer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(viewerProc));
    // The viewer got just these two, in order and with their deltas unchanged, although one was
    // sent to the list and the other to the frame.
    EXPECT_EQ(std::vector<WPARAM>({MAKEWPARAM(0, -WHEEL_DELTA), MAKEWPARAM(0, WHEEL_DELTA)}), viewerWheels);
    EXPECT_EQ(0, OriginX());
}

// Takes one picture of the list with item 0 current and item 1 under the pointer, and checks
// single pixels against the previews made from the images. The hover comes from a WM_MOUSEMOVE
// that is sent directly, without moving the real pointer.
TEST_F(FavoritePanelWithMany, DrawsPreviewsWithHoverTintCurrentFrameAndTexts)
{
    ClickItem(0);
    ASSERT_EQ(0, List().CurrentIndex());
    const RECT hovered = ItemRect(1, LVIR_ICON);
    List().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM((hovered.left + hovered.right) / 2, (hovered.top + hovered.bottom) / 2));
    ASSERT_EQ(1, List().HoverIndex());
    ::UpdateWindow(List().Handle());

    auto imageRect = [&](int item) {
        const RECT bounds = ItemRect(item);
        const int x = bounds.left + (bounds.right - bounds.left - PreviewSize) / 2;
        return RECT{x, bounds.top, x + PreviewSize, bounds.top + PreviewSize};
    };
    kit::WindowDC dc(List().Handle());
    const test::Pixels shown = test::ReadDC(dc.get(), List().ClientRect());
    kit::UniqueBitmap preview0(MakePreview(images[kCount - 1].get())); // newest first
    kit::UniqueBitmap preview1(MakePreview(images[kCount - 2].get()));
    const test::Pixels p0 = test::ReadBitmap(preview0.get());
    const test::Pixels p1 = test::ReadBitmap(preview1.get());

    const RECT r0 = imageRect(0);
    EXPECT_EQ(test::Rgb(180, 122, 204), shown.At(r0.left, r0.top + 70)) << "lilac frame, 4 pixels inside";
    EXPECT_EQ(test::Rgb(180, 122, 204), shown.At(r0.left + 3, r0.top + 70));
    // The frame covers columns 0 to 3, so column 4 is the first to show the preview, at its own
    // position: the frame is painted over the picture and does not shift it.
    EXPECT_EQ(p0.At(4, 70), shown.At(r0.left + 4, r0.top + 70));
    EXPECT_EQ(p0.At(75, 75), shown.At(r0.left + 75, r0.top + 75));

    const RECT r1 = imageRect(1);
    int off = 0;
    for (int y = 40; y < 110; y += 7) {
        for (int x = 5; x < 145; x += 7) {
            const uint32_t src = p1.At(x, y);
            const uint32_t got = shown.At(r1.left + x, r1.top + y);
            // The tint is mixed in at 45 parts of 255, the preview keeping 210. A channel value of
            // 100 becomes 100 * 210 / 255 = 82 in the first channel and (100 * 210 + 150 * 45) /
            // 255 = 108 in the last. The shift takes the bytes from bit 16 down to bit 0, and a
            // difference of 2 is allowed for rounding.
            const int tint[3] = {0, 15, 150};
            for (int c = 0; c < 3; ++c) {
                const int s = (src >> (16 - 8 * c)) & 255;
                const int expected = (s * 210 + tint[c] * 45) / 255;
                const int actual = (got >> (16 - 8 * c)) & 255;
                if (std::abs(expected - actual) > 2) ++off;
            }
        }
    }
    EXPECT_EQ(0, off) << "the hovered preview is blended over blue";

    // Texts sit under the preview: some pixels there differ from the list's background.
    const RECT label = ItemRect(0, LVIR_LABEL);
    // Counts over the label and a second strip of the same height below it, two pixels further
    // down. The label's top left pixel stands for the background, and the limit of 50 is low
    // enough not to depend on the font.
    int inked = 0;
    for (int y = label.top; y < label.bottom + 2 + (label.bottom - label.top); ++y)
        for (int x = r0.left; x < r0.right; ++x)
            if (shown.At(x, y) != shown.At(r0.left, label.top)) ++inked;
    EXPECT_GT(inked, 50);

    List().SendMessage(WM_MOUSELEAVE, 0, 0);
    ::UpdateWindow(List().Handle());
    EXPECT_EQ(-1, List().HoverIndex());
    const test::Pixels after = test::ReadDC(dc.get(), List().ClientRect());
    EXPECT_EQ(p1.At(75, 75), after.At(r1.left + 75, r1.top + 75)) << "the tint goes with the pointer";
}

// The preview shown for item `item`, as the list draws it on the screen.
test::Pixels ShownPreview(CFavoriteList& list, int item)
{
    // Like OldestShown, but for any item of any list. Pending painting is finished before the
    // pixels are read, or they would still show the state before the last change. The item has to
    // be in view.
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    list.SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&bounds));
    const int x = bounds.left + (bounds.right - bounds.left - PreviewSize) / 2;
    ::UpdateWindow(list.Handle());
    kit::WindowDC dc(list.Handle());
    return test::ReadDC(dc.get(), RECT{x, bounds.top, x + PreviewSize, bounds.top + PreviewSize});
}

class FavoritePanelToManage : public FavoritePanel {
protected:
    void SetUp() override
    {
        // The names are m0 to m49 with the oldest first, so item k shows m(49 - k): item 3 is m46,
        // item 4 is m45 and item 40 is m9. All have the same stored height, since these tests tell
        // the favorites apart by name and preview.
        previews = StoreSmallFavorites(kMany, L"m", false);
        CreateFrame();
    }
    // Favorite i of the file is listed at kMany - 1 - i.
    const test::Pixels PreviewOfFavorite(int i) { return test::ReadBitmap(previews[static_cast<size_t>(i)].get()); }
    std::vector<std::wstring> ListedNames()
    {
        std::vector<std::wstring> names;
        for (const FavoriteEntry& entry : List().Store().entries) names.push_back(entry.name);
        return names;
    }
    std::vector<kit::UniqueBitmap> previews;
    static constexpr int kMany = 50;
};

// Entries, list items and preview squares are kept apart and have to shrink together. The test
// deletes at both ends and in a stretch not read yet, and then looks at each remaining item on the
// screen, where a square left with the wrong entry would show another favorite's picture.
TEST_F(FavoritePanelToManage, DeletingTheFirstAMiddleAndTheLastKeepsItemsEntriesAndPreviewsTogether)
{
    ::UpdateWindow(List().Handle());
    ClickItem(2); // m47, current and focused
    ASSERT_EQ(2, List().CurrentIndex());
    ASSERT_TRUE(List().Store().entries[kMany - 1].unread) << "the far end is not read yet";
    const HWND favoriteButton = frame.ToolWnd().ButtonOf(commands::CommandId::AddToFavorites).Handle();
    ASSERT_FALSE(::IsWindowEnabled(favoriteButton));

    // Answered No first: nothing changes.
    {
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDNO));
        List().DeleteFavorite(0);
        ASSERT_EQ(1u, driver.Seen().size());
        EXPECT_NE(std::wstring::npos, driver.Seen()[0].find(L"Delete favorite \"m49\"?")) << driver.Seen()[0];
    }
    EXPECT_EQ(kMany, List().ItemCount());

    struct Step {
        int item;
        const wchar_t* name;
    };
    // The first, one in the middle not read yet, then the last (m0).
    for (const Step& step : {Step{0, L"m49"}, Step{30, L"m18"}, Step{kMany - 3, L"m0"}}) {
        SCOPED_TRACE(step.item);
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDYES));
        List().DeleteFavorite(step.item);
        ASSERT_EQ(1u, driver.Seen().size()) << "asked once";
        EXPECT_NE(std::wstring::npos, driver.Seen()[0].find(L"Delete favorite \"" + std::wstring(step.name) + L"\"?"))
            << driver.Seen()[0];
    }
    const int left = kMany - 3;
    ASSERT_EQ(left, List().ItemCount());
    ASSERT_EQ(static_cast<size_t>(left), List().Store().entries.size());
    EXPECT_LE(::ImageList_GetImageCount(List().Store().previews.get()), FavoriteStore::kCachedPreviews);
    // Of the three deleted favorites only m49 stood before the current one, so it moved from item
    // 2 to item 1.
    EXPECT_EQ(1, List().CurrentIndex()) << "the current favorite kept its frame where it moved to";
    EXPECT_EQ(static_cast<size_t>(left), RawDb().FavoriteNames().size());

    // Every favorite that is left shows its own preview, the lazily read ones included, wherever
    // the row is scrolled: newest first, m48 to m1 without m18.
    std::vector<int> favoriteOf;
    for (int i = kMany - 2; i >= 1; --i) {
        if (i != 18) favoriteOf.push_back(i);
    }
    for (int item = 0; item < left; ++item) {
        // Focusing brings the item into view, and the paint inside ShownPreview then reads it if
        // it had not been read or had been dropped from the cache.
        List().FocusFavorite(item);
        const test::Pixels shown = ShownPreview(List(), item);
        const test::Pixels expected = PreviewOfFavorite(favoriteOf[static_cast<size_t>(item)]);
        int off = 0;
        // Inside the current favorite's frame.
        for (int y = 4; y < PreviewSize - 4; y += 3)
            for (int x = 4; x < PreviewSize - 4; x += 3) off += shown.At(x, y) != expected.At(x, y);
        EXPECT_EQ(0, off) << "item " << item << " m" << favoriteOf[static_cast<size_t>(item)];
        EXPECT_EQ(item * List().ItemSpacing(), ItemRect(item).left - ItemRect(0).left) << "no gap where one was deleted";
    }
    EXPECT_EQ(left - 1, List().FocusIndex());

    // Deleting the current favorite lets its image, still shown, be kept again.
    {
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDYES));
        // Item 1 is m47, the favorite opened at the beginning. Its picture stays on view as a
        // document that no longer belongs to any row, which is why the button for adding comes
        // back.
        List().DeleteFavorite(1);
    }
    EXPECT_EQ(-1, List().CurrentIndex());
    EXPECT_FALSE(frame.CurrentDocument()->Favorite());
    EXPECT_TRUE(::IsWindowEnabled(favoriteButton));
}

TEST_F(FavoritePanelToManage, RenamingStartsFromTheNameAndEmptyOrCancelledChangesNothing)
{
    std::wstring shown;
    // Notes the text the dialog opens with before handing over to the answer given, so each call
    // shows which name the rename started from. It always works on item 3, which is m46.
    auto rename = [&](test::ModalDriver::Answer answer) {
        test::ModalDriver driver;
        driver.Then([&](HWND dialog) {
            wchar_t text[600] = L"";
            ::GetWindowTextW(::GetDlgItem(dialog, IDC_FAVORITE_NAME), text, 600);
            shown = text;
            answer(dialog);
        });
        List().RenameFavorite(3);
    };
    rename(test::ModalDriver::Press(IDOK));
    EXPECT_EQ(L"m46", shown);
    // Emptying the field and pressing OK counts as no rename, the same as typing something and
    // cancelling. The name is checked after both, in the entry and in the file.
    rename(test::ModalDriver::TypeAndPress(L"", IDOK));
    rename(test::ModalDriver::TypeAndPress(L"ignored", IDCANCEL));
    EXPECT_EQ(L"m46", List().Store().entries[3].name);
    // The file's order is that in which the rows were stored, so m46 is at index 46 here although
    // it is item 3 in the panel.
    EXPECT_EQ(L"m46", RawDb().FavoriteNames()[46]);

    rename(test::ModalDriver::TypeAndPress(L"Tom & Jerry", IDOK));
    EXPECT_EQ(L"m46", shown);
    EXPECT_EQ(L"Tom & Jerry", List().Store().entries[3].name);
    EXPECT_EQ(L"Tom & Jerry", RawDb().FavoriteNames()[46]);
    rename(test::ModalDriver::Press(IDOK));
    EXPECT_EQ(L"Tom & Jerry", shown);
}

TEST_F(FavoritePanelToManage, AFailedDeleteOrRenameSaysWhyAndChangesNothing)
{
    // The triggers abort each delete and update of the table, while its rows can still be read.
    // The commands therefore get past the question and the name dialog and fail at the write
    // itself.
    RawDb().Exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON tbl_favorite BEGIN SELECT RAISE(ABORT, 'no'); END;");
    RawDb().Exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON tbl_favorite BEGIN SELECT RAISE(ABORT, 'no'); END;");
    const std::vector<std::wstring> before = ListedNames();
    test::ModalDriver driver;
    driver.Then(test::ModalDriver::Press(IDYES));
    driver.Then(test::ModalDriver::Press(IDOK));
    List().DeleteFavorite(5);
    driver.Then(test::ModalDriver::TypeAndPress(L"other", IDOK));
    driver.Then(test::ModalDriver::Press(IDOK));
    List().RenameFavorite(5);
    // Each command accounts for two dialogs: the question and its notice, then the name dialog and
    // its notice. The notices are the ones at index 1 and 3.
    ASSERT_EQ(4u, driver.Seen().size());
    EXPECT_EQ(0u, driver.Seen()[1].find(L"The favorite could not be deleted.\n\n")) << driver.Seen()[1];
    // 36 is the length of the introduction, 34 characters and two line breaks. The number has to
    // change along with that wording.
    EXPECT_TRUE(std::regex_search(driver.Seen()[1].substr(36), test::kDatabaseReason)) << driver.Seen()[1];
    EXPECT_EQ(0u, driver.Seen()[3].find(L"The favorite could not be renamed.\n\n")) << driver.Seen()[3];
    EXPECT_EQ(before, ListedNames());
    EXPECT_EQ(kMany, List().ItemCount());
    EXPECT_EQ(static_cast<size_t>(kMany), RawDb().FavoriteNames().size());
}

// The panel does not learn that the rows are gone until it touches them. Item 3 has been read, so
// its rename gets as far as the update, which finds no row. Item 40 is only listed, so already the
// reading of its name finds nothing. Both end with a notice and the item taken out.
TEST_F(FavoritePanelToManage, RenamingOrDeletingAFavoriteAnotherProgramRemovedSaysItIsGone)
{
    ::UpdateWindow(List().Handle());
    ASSERT_FALSE(List().Store().entries[3].listedOnly);
    ASSERT_TRUE(List().Store().entries[40].listedOnly);
    ClickItem(3); // m46, current
    ASSERT_TRUE(frame.CurrentDocument()->Favorite());
    RawDb().Exec("DELETE FROM tbl_favorite WHERE name IN ('m46', 'm9');");

    // Drawn already: the name dialog comes, and the rename finds no row.
    {
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::TypeAndPress(L"renamed", IDOK));
        driver.Then(test::ModalDriver::Press(IDOK));
        List().RenameFavorite(3);
        ASSERT_EQ(2u, driver.Seen().size());
        EXPECT_NE(std::wstring::npos, driver.Seen()[1].find(L"no longer in the database")) << driver.Seen()[1];
    }
    EXPECT_EQ(kMany - 1, List().ItemCount());
    EXPECT_EQ(L"m45", List().Store().entries[3].name);
    EXPECT_EQ(-1, List().CurrentIndex());
    EXPECT_FALSE(frame.CurrentDocument()->Favorite()) << "the image shown can be kept again";

    // Not read yet (m9, now item 39): told at once, without the question.
    {
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDOK));
        List().DeleteFavorite(39);
        ASSERT_EQ(1u, driver.Seen().size());
        EXPECT_NE(std::wstring::npos, driver.Seen()[0].find(L"no longer in the database")) << driver.Seen()[0];
    }
    EXPECT_EQ(kMany - 2, List().ItemCount());
    const std::vector<std::wstring> stored = RawDb().FavoriteNames();
    EXPECT_EQ(static_cast<size_t>(kMany - 2), stored.size());
    // A rename that finds no row must not bring the favorite back under the new name.
    EXPECT_EQ(stored.end(), std::find(stored.begin(), stored.end(), L"renamed"));
}

TEST_F(FavoritePanelToManage, CopyPutsTheFavoritesFullImageOnTheClipboard)
{
    List().CopyFavorite(4); // m45
    bool same = false;
    {
        // The bitmap belongs to the clipboard and may be used only while the clipboard is open, so
        // the pixels are compared inside this block. The scope also closes the clipboard when the
        // assertion returns early; left open, it would block other programs.
        const kit::ClipboardScope clipboard(nullptr);
        ASSERT_TRUE(clipboard);
        const HBITMAP copied = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
        same = copied != nullptr && test::ReadBitmap(copied).width == 32 &&
            test::ReadBitmap(copied).data == test::ReadBitmap(Pattern(32, 24, 45).get()).data;
    }
    EXPECT_TRUE(same);
    EXPECT_EQ(nullptr, frame.CurrentDocument()) << "nothing is opened";
}

TEST_F(FavoritePanelToManage, SaveAsHandsOnTheFullImageAndTheStoredTime)
{
    // Asked before the test puts in its own handler, so the answer speaks for the one the frame
    // has set.
    EXPECT_TRUE(List().CanSaveAs()) << "the frame saves them as files";
    std::vector<std::pair<test::Pixels, SYSTEMTIME>> handed;
    // Takes the place of the frame's handler, so no file dialog comes up. The pixels are read
    // during the call, and the test does not depend on how long the bitmap lives after it.
    List().SetSaveAsHandler([&](HBITMAP image, const SYSTEMTIME& time) { handed.push_back({test::ReadBitmap(image), time}); });
    List().SaveFavoriteAs(4); // m45, stored at 2023-1-1 00:00:45
    ASSERT_EQ(1u, handed.size());
    EXPECT_TRUE(handed[0].first.data == test::ReadBitmap(Pattern(32, 24, 45).get()).data);
    const SYSTEMTIME& t = handed[0].second;
    // Compares the fields a stored time has. The day of the week and the milliseconds are left
    // out.
    EXPECT_EQ(std::vector<int>({2023, 1, 1, 0, 0, 45}),
        std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}));
}

} // namespace

namespace {

// A few hundred favorites, against which the panel, which reads only what it shows, is held up to
// a full listing of the file: some dated ahead (a clock set wrong once), pairs saved within the same
// second, and two without a time.
class FavoritePanelWithHundreds : public FavoritePanel {
protected:
    static constexpr int kCount = 300;
    // The last five rows stored are the ones dated 2999 and so fill items 0 to 4. A favorite added
    // now takes its place right behind them, at index kAhead.
    static constexpr int kAhead = 5;

    void SetUp() override
    {
        {
            test::FavoriteFile db;
            RegisterHotkeySchema(db); // the file as the application makes it
            ASSERT_TRUE(db.Open());
        }
        RawDb raw;
        raw.Exec("BEGIN");
        for (int i = 0; i < kCount; ++i) {
            kit::UniqueBitmap image = Pattern(32, 24, i);
            kit::UniqueBitmap preview(MakePreview(image.get()));
            // Halving gives each two neighbours the same time. For i = 100 and 101, t is 50 and
            // the time 2022-3-5 2:50:07: month 1 + 50 % 12 = 3, day 1 + 4 = 5, hour 50 % 24 = 2.
            // As the month runs round every twelve steps, the order by time is far from the order
            // of the ids.
            const int t = i / 2;
            std::wstring time = L"2022-" + std::to_wstring(1 + t % 12) + L"-" + std::to_wstring(1 + t / 12 % 28) + L" " +
                                std::to_wstring(t % 24) + L":" + std::to_wstring(t % 60) + L":07";
            if (i >= kCount - kAhead) time = L"2999-1-1 00:00:0" + std::to_wstring(i % 10);
            raw.InsertFavorite(L"h" + std::to_wstring(i), time, Blob(image.get()), Blob(preview.get()), 32, 24 + i % 7);
        }
        raw.Exec("UPDATE tbl_favorite SET time = NULL WHERE id IN (10, 11)");
        raw.Exec("COMMIT");
        CreateFrame();
    }

    // The panel as a fresh listing of the whole file gives it: the ids in order, and for the favorites
    // in view their names, times, sizes, item texts and the previews on the screen.
    void ExpectLikeAFullListing()
    {
        // Drops the hover tint first, because the previews are compared by colour and a pointer
        // left over an item would change them.
        List().SendMessage(WM_MOUSELEAVE, 0, 0);
        ::UpdateWindow(List().Handle());
        FavoriteStore fresh;
        test::AppendEveryFavorite(session.Favorites(), fresh);
        const auto& entries = List().Store().entries;
        ASSERT_EQ(fresh.entries.size(), entries.size());
        ASSERT_EQ(static_cast<int>(entries.size()), List().ItemCount());
        // Fatal, because with one id out of place the comparisons after it would hold different
        // favorites against each other. It ends only this helper, which is why callers look at
        // HasFatalFailure before they go on.
        for (size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(fresh.entries[i].id, entries[i].id) << "item " << i;
        const int first = List().FirstInView();
        const int whole = List().ClientRect().right / List().ItemSpacing();
        for (int i = first; i < first + whole && i < static_cast<int>(entries.size()); ++i) {
            SCOPED_TRACE(i);
            const FavoriteEntry& shown = entries[static_cast<size_t>(i)];
            const FavoriteEntry& listed = fresh.entries[static_cast<size_t>(i)];
            // Read here before the label and preview are asked for: the paint at the top of this
            // helper must have filled in everything in view by itself.
            ASSERT_FALSE(shown.unread || shown.listedOnly) << "read once in view";
            EXPECT_EQ(listed.name, shown.name);
            EXPECT_EQ(listed.time, shown.time);
            EXPECT_EQ(listed.imageSize.cy, shown.imageSize.cy);
            wchar_t label[64] = L"";
            LVITEMW item{};
            item.pszText = label;
            item.cchTextMax = 64;
            List().SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(listed.time, label);
            const test::Pixels onScreen = ShownPreview(List(), i);
            const test::Pixels expected = PreviewPixels(fresh, i);
            // Inside the current favorite's frame.
            int off = 0;
            for (int y = 4; y < PreviewSize - 4; y += 3)
                for (int x = 4; x < PreviewSize - 4; x += 3) off += onScreen.At(x, y) != expected.At(x, y);
            EXPECT_EQ(0, off);
        }
    }
    // Clicks the next button until the first item in view stops changing. Starting from -1 forces
    // at least one click, and the last click, which moves nothing, is counted too, so the result
    // is one more than the pages moved. With check set each page is compared with a full listing.
    int PageToTheEnd(bool check)
    {
        int pages = 0;
        for (int last = -1; List().FirstInView() != last; ++pages) {
            last = List().FirstInView();
            ::SendMessageW(frame.FavoriteWnd().NextButton().Handle(), BM_CLICK, 0, 0);
            test::PumpMessages();
            if (check) ExpectLikeAFullListing();
            if (HasFatalFailure()) break;
        }
        return pages;
    }
};

TEST_F(FavoritePanelWithHundreds, EveryPageShowsWhatAFullListingGivesAndOnlyWhatWasShownIsRead)
{
    ExpectLikeAFullListing();
    const auto& entries = List().Store().entries;
    EXPECT_TRUE(entries[kCount / 2].listedOnly) << "far out of view: only the id is known";
    // More than 30 clicks are reached only if fewer than ten favorites fit in a view. It shows
    // that the row was really walked through in many small pages, enough for the cache of previews
    // to run over.
    EXPECT_GT(PageToTheEnd(true), kCount / 10);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(kCount - 1, List().FirstInView() + List().ClientRect().right / List().ItemSpacing() - 1);
    EXPECT_LE(::ImageList_GetImageCount(List().Store().previews.get()), FavoriteStore::kCachedPreviews);
    // The two marks fall apart here. listedOnly means that nothing but the id is known, and it is
    // cleared for good by the first reading. unread comes back when the preview's square is given
    // to another favorite, so the row has to be read again before it is drawn.
    EXPECT_TRUE(entries[0].unread) << "its preview went to the favorites read later";
    EXPECT_FALSE(entries[0].listedOnly) << "its name stays";

    // Home again: what was let go is read again.
    List().SendMessage(WM_KEYDOWN, VK_HOME, 0);
    test::PumpMessages();
    ExpectLikeAFullListing();
}

TEST_F(FavoritePanelWithHundreds, FavoritesAddedAndDeletedWhileScrolledTakeTheirPlacesAndTheRestFollow)
{
    // To the middle, where a favorite is opened.
    const int spacing = List().ItemSpacing();
    for (int i = 0; i < 20; ++i) ::SendMessageW(frame.FavoriteWnd().NextButton().Handle(), BM_CLICK, 0, 0);
    test::PumpMessages();
    const int first = List().FirstInView();
    // New favorites go in at index 5. The view has to begin beyond that, or they would appear in
    // it and the checks that the row stands still would not apply.
    ASSERT_GT(first, kAhead);
    ClickItem(first + 1);
    ASSERT_EQ(first + 1, List().CurrentIndex());
    const int currentId = List().Store().entries[static_cast<size_t>(first + 1)].id;
    ExpectLikeAFullListing();

    // Each new one goes after the rows dated ahead, out of view; the row does not move, and what is in
    // view is each time the favorite that the full listing has there.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        kit::UniqueBitmap added = Pattern(40, 30, 500 + i);
        FavoriteId addedId = -1;
        // Each add puts an entry in before the view. The row keeps its scroll position, so what is
        // at each place in it changes by one favorite, and the one at the left edge is the one
        // that stood just outside before.
        ASSERT_TRUE(List().AddFavorite(*Document::CopyOf(added.get()), L"added " + std::to_wstring(i), addedId));
        EXPECT_EQ(first, List().FirstInView());
        EXPECT_EQ(L"added " + std::to_wstring(i), List().Store().entries[kAhead].name);
        EXPECT_EQ(currentId, List().Store().entries[static_cast<size_t>(List().CurrentIndex())].id)
            << "the current favorite keeps its frame where it moved to";
        ExpectLikeAFullListing();
        ASSERT_FALSE(HasFatalFailure());
    }
    // The current favorite began at first + 1 and was moved along by each of the three favorites
    // added before it.
    EXPECT_EQ(first + 4, List().CurrentIndex());

    // One in view deleted: the ones behind it move up into view, read as they come.
    {
        test::ModalDriver driver;
        driver.Then(test::ModalDriver::Press(IDYES));
        List().DeleteFavorite(first + 2);
    }
    ExpectLikeAFullListing();
    // And the added ones, scrolled to, show their own previews.
    List().SendMessage(WM_KEYDOWN, VK_HOME, 0);
    test::PumpMessages();
    ExpectLikeAFullListing();
    EXPECT_EQ(0, List().FirstInView() * spacing);
    EXPECT_GT(PageToTheEnd(true), 0);
}

// The image stored is the original's, the preview what was made of it; the shapes' count of redactions
// not yet applied shows as a mark on the preview and a line of the tooltip, and goes with a save
// without them; a save for a row another program deleted takes the item out.
TEST_F(FavoritePanel, AnEditedFavoriteKeepsItsOriginalShowsWhatWasMadeAndMarksRedactionsNotApplied)
{
    {
        test::FavoriteFile db;
        RegisterHotkeySchema(db); // the file as the application makes it
        ASSERT_TRUE(db.Open());
    }
    kit::UniqueBitmap plainImage = Pattern(40, 30, 2);
    kit::UniqueBitmap plainPreview(MakePreview(plainImage.get()));
    RawDb().InsertFavorite(L"plain", L"2020-1-1 10:00:00", Blob(plainImage.get()), Blob(plainPreview.get()), 40, 30);
    CreateFrame();
    ::SetCursorPos(5, 5);
    List().SendMessage(WM_MOUSELEAVE, 0, 0); // the tint goes at once
    test::PumpMessages(50);

    // The original and what was made of it are clearly different pictures, so storing one in the
    // place of the other would be noticed both in the file and in the preview.
    kit::UniqueBitmap originalPixels = Pattern(400, 240, 1);
    kit::UniqueBitmap shownPixels = test::SolidBitmap(400, 240, RGB(20, 160, 90));
    const std::unique_ptr<Document> original = Document::CopyOf(originalPixels.get());
    const std::unique_ptr<Document> shown = Document::CopyOf(shownPixels.get());
    // The shapes are any 300 bytes that can be compared again after reading. The mark and the line
    // in the tooltip depend on the count in redactions, which is set apart from them.
    StoredMarkup markup;
    markup.format = 1;
    markup.shapes.assign(300, 0x5C);
    markup.redactions = 2;
    FavoriteId id = -1;
    ASSERT_TRUE(List().AddFavorite(*original, *shown, markup, L"edited", id));
    ASSERT_EQ(2, List().ItemCount());
    ASSERT_EQ(id, List().Store().entries[0].id) << "newest first";
    EXPECT_EQ(2, List().Store().entries[0].redactions);
    EXPECT_EQ(0, List().Store().entries[1].redactions);
    {
        // A second object on the same file, open beside the session's own, so the image and the
        // shapes are read from what was stored and not from anything the panel remembers.
        test::FavoriteFile db;
        ASSERT_TRUE(db.Open());
        EXPECT_EQ(Blob(original->Bitmap()), db.SelectFavoriteImage(id)) << "the original's pixels";
        StoredMarkup stored;
        ASSERT_EQ(SQLITE_ROW, db.SelectMarkup(id, stored));
        EXPECT_EQ(markup.shapes, stored.shapes);
    }
    kit::UniqueBitmap madePreview(MakePreview(shown->Bitmap()));
    const test::Pixels made = test::ReadBitmap(madePreview.get());

    // The mark in the preview's top right corner: a white edge around its colour, over the picture.
    const int side = CFavoriteList::kRedactionMarkSide, inset = CFavoriteList::kCurrentFrameWidth + 3;
    // COLORREF keeps red in its lowest byte, while the pixels compared here are built by
    // test::Rgb. Taking the colour apart and putting it together again brings both into the same
    // order.
    const uint32_t fill = test::Rgb(GetRValue(CFavoriteList::kRedactionMarkFill),
        GetGValue(CFavoriteList::kRedactionMarkFill), GetBValue(CFavoriteList::kRedactionMarkFill));
    // Checks the same four points for an item with and without the mark, comparing each result
    // with `marked`. They are the fill two pixels inside the corner, the white edge halfway down
    // the left side, the black bar in the centre, and a point two pixels to the left, which must
    // not have the fill in either case.
    auto expectMark = [&](int item, bool marked) {
        const test::Pixels preview = ShownPreview(List(), item);
        const int left = PreviewSize - inset - side, top = inset;
        EXPECT_EQ(marked, preview.At(left + 2, top + 2) == fill);
        EXPECT_EQ(marked, preview.At(left, top + side / 2) == test::Rgb(255, 255, 255));
        EXPECT_EQ(marked, preview.At(left + side / 2, top + side / 2) == 0) << "the black bar across it";
        EXPECT_NE(fill, preview.At(left - 2, top + 2)) << "nothing beside it";
    };
    expectMark(0, true);
    expectMark(1, false);
    EXPECT_EQ(made.At(40, 75), ShownPreview(List(), 0).At(40, 75)) << "the preview is what was made";

    // The tooltip says so, with a name that fits as well.
    const auto pointAt = [this](int item) {
        const RECT rc = ItemRect(item, LVIR_ICON);
        POINT at{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ::ClientToScreen(List().Handle(), &at);
        ::SetCursorPos(at.x - 3, at.y);
        test::PumpMessages(30);
        ::SetCursorPos(at.x, at.y);
    };
    pointAt(0);
    EXPECT_EQ(L"edited\nRedactions not yet applied to the stored original", ShownTip(3000));
    ::SetCursorPos(5, 5);
    List().SendMessage(WM_MOUSELEAVE, 0, 0); // the tint goes at once
    test::PumpMessages(50);

    // Saved without redactions: the new preview, no mark, no tooltip; the image's bytes as they were.
    kit::UniqueBitmap otherPixels = test::SolidBitmap(400, 240, RGB(200, 30, 60));
    const std::unique_ptr<Document> other = Document::CopyOf(otherPixels.get());
    // The shapes stay in the markup and only the count goes to 0, so the mark and the tooltip's
    // line have to follow the count and not the mere presence of shapes.
    markup.redactions = 0;
    bool saved = false;
    ASSERT_TRUE(List().SaveFavoriteMarkup(id, *other, markup, saved));
    EXPECT_TRUE(saved);
    EXPECT_EQ(0, List().Store().entries[0].redactions);
    expectMark(0, false);
    kit::UniqueBitmap otherPreview(MakePreview(other->Bitmap()));
    EXPECT_EQ(test::ReadBitmap(otherPreview.get()).At(140, 10), ShownPreview(List(), 0).At(140, 10));
    pointAt(0);
    EXPECT_EQ(L"", ShownTip(1500));
    ::SetCursorPos(5, 5);
    List().SendMessage(WM_MOUSELEAVE, 0, 0); // the tint goes at once
    test::PumpMessages(50);

    // Applied for good: the image is the one handed over, its size too.
    kit::UniqueBitmap burntPixels = Pattern(300, 200, 3);
    const std::unique_ptr<Document> burnt = Document::CopyOf(burntPixels.get());
    bool applied = false;
    // Here the first document becomes the stored image and the second the source of the preview,
    // the same order as when adding. The entry's size follows the image: 300 wide instead of 400.
    ASSERT_TRUE(List().ReplaceFavoriteImage(id, *burnt, *other, markup, applied));
    EXPECT_TRUE(applied);
    EXPECT_EQ(300, List().Store().entries[0].imageSize.cx);
    {
        test::FavoriteFile db;
        ASSERT_TRUE(db.Open());
        EXPECT_EQ(Blob(burnt->Bitmap()), db.SelectFavoriteImage(id));
    }

    // Another program deleted the row: nothing is stored, and its item goes.
    RawDb().Exec("DELETE FROM tbl_favorite WHERE id = " + std::to_string(id) + ";");
    // The return value and `saved` say different things. The call still returns true, since the
    // database did its work, and `saved` turns false because no row with this id was there. The
    // panel takes that as the sign to remove the item.
    ASSERT_TRUE(List().SaveFavoriteMarkup(id, *shown, markup, saved));
    EXPECT_FALSE(saved);
    ASSERT_EQ(1, List().ItemCount());
    EXPECT_EQ(L"plain", List().Store().entries[0].name);
}

} // namespace
