/*
 * Checks how tbl_hotkey records are inserted, updated and read through a CDatabase, on a real file
 * in a temporary directory. One test takes records through insert, select and update; the other
 * two provoke failures, with triggers or a dropped table, and look at the rows and the lastError
 * text that remain. RawDb works on the same file beside the object under test, to prepare the
 * table and to read it without the functions being tested. It needs the table to exist, so those
 * two tests first open a short-lived HotkeyDb.
 */
#include "hotkeys/HotkeyStore.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "tests/hotkeys/HotkeyTestSupport.h"

namespace {

using test::ErrorPattern;
using test::RawDb;

// Every test runs in a fresh, empty working directory.
class HotkeyStoreTest : public testing::Test {
    test::TempWorkDir dir;
};

using test::Hotkey;

// Flattens each record to its seven numbers, so that a whole list is compared in one step and
// printed readably on a mismatch. The name is left out and has to be checked apart.
std::vector<std::vector<int>> Fields(const HotkeyList& list)
{
    std::vector<std::vector<int>> fields;
    for (const HotkeySetting& s : list)
        fields.push_back({s.hotkeyid, s.enablehotkey, s.ctrl, s.shift, s.alt, s.windows, s.key});
    return fields;
}

// The file with the hotkeys' table, made by their own schema step.
struct HotkeyDb : CDatabase {
    // Registered in the constructor because the step has to be known before Open is called.
    HotkeyDb() { RegisterHotkeySchema(*this); }
};

TEST_F(HotkeyStoreTest, HotkeysRoundTripInHotkeyIdOrder)
{
    HotkeyDb db;
    ASSERT_TRUE(db.Open());
    // Given as 2, 0, 1, so that the sorted result below cannot come from the order of insertion.
    InsertHotkeys(db, {Hotkey(2, 1, 1, 1, 0, 0, 45), Hotkey(0, 0, 0, 0, 0, 0, -1), Hotkey(1, 1, 0, 0, 1, 1, 10)});
    EXPECT_EQ(db.lastError, L"");

    HotkeyList list(1);  // appended to, not cleared
    SelectHotkeys(db, list);
    // The first row is the default record that list(1) put there: hotkeyid and key are -1, the
    // rest 0.
    EXPECT_EQ(Fields(list), (std::vector<std::vector<int>>{{-1, 0, 0, 0, 0, 0, -1},
                                                          {0, 0, 0, 0, 0, 0, -1},
                                                          {1, 1, 0, 0, 1, 1, 10},
                                                          {2, 1, 1, 1, 0, 0, 45}}));
    for (const HotkeySetting& s : list)
        EXPECT_EQ(s.name, L"");

    // Again out of order: each record must find its row by hotkeyid, not by its position.
    EXPECT_TRUE(UpdateHotkeys(db, {Hotkey(1, 0, 1, 0, 0, 0, 19), Hotkey(0, 1, 1, 0, 0, 0, 20), Hotkey(2, 0, 0, 0, 0, 1, 0)}));
    EXPECT_EQ(db.lastError, L"");
    // The select appends, so without this the list would hold 4 + 3 = 7 records.
    list.clear();
    SelectHotkeys(db, list);
    EXPECT_EQ(Fields(list), (std::vector<std::vector<int>>{{0, 1, 1, 0, 0, 0, 20},
                                                          {1, 0, 1, 0, 0, 0, 19},
                                                          {2, 0, 0, 0, 0, 1, 0}}));
}

TEST_F(HotkeyStoreTest, HotkeyWritesStopAtTheFirstFailureAndRecordIt)
{
    // The triggers that refuse a row are made before the object under test opens the file, so that its
    // statements are prepared against a schema that has them.
    ASSERT_TRUE(HotkeyDb().Open());
    RawDb raw;
    // RAISE(ABORT) undoes only the refused statement and reports it as SQLITE_CONSTRAINT, code 19,
    // which the patterns below expect.
    raw.Exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON tbl_hotkey WHEN NEW.hotkeyid = 1 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    raw.Exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON tbl_hotkey WHEN OLD.hotkeyid = 0 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    raw.Exec("INSERT INTO tbl_hotkey(hotkeyid, key) VALUES(0, -1), (2, -1)");

    HotkeyDb db;
    ASSERT_TRUE(db.Open());
    InsertHotkeys(db, {Hotkey(3, 0, 0, 0, 0, 0, -1), Hotkey(1, 0, 0, 0, 0, 0, -1), Hotkey(4, 0, 0, 0, 0, 0, -1)});
    EXPECT_EQ(raw.Column("SELECT hotkeyid FROM tbl_hotkey ORDER BY hotkeyid"),
              (std::vector<std::string>{"0", "2", "3"}))
        << "records before the failing one are written, those after it are not";
    EXPECT_TRUE(std::regex_match(db.lastError, ErrorPattern(L"SQLITE_CONSTRAINT", 19, L"constraint failed")))
        << testing::PrintToString(db.lastError);

    // The trigger would let record 2 through, so its key staying -1 instead of 7 shows that the
    // update stopped at record 0.
    UpdateHotkeys(db, {Hotkey(0, 1, 1, 1, 1, 1, 5), Hotkey(2, 1, 1, 1, 1, 1, 7)});
    EXPECT_EQ(raw.Column("SELECT key FROM tbl_hotkey ORDER BY hotkeyid"), (std::vector<std::string>{"-1", "-1", "-1"}))
        << "a failing update of the first record leaves the other rows unchanged";

    // Messages are appended, the older first, with no separator.
    std::wregex twice(L"(time : [^\\]]*\\[19\\] : constraint failed){2}");
    // regex_match has to cover the whole text, so this accepts exactly two messages: one from the
    // insert, one from the update.
    EXPECT_TRUE(std::regex_match(db.lastError, twice)) << testing::PrintToString(db.lastError);
}

TEST_F(HotkeyStoreTest, ReadingHotkeysFailsWithoutATable)
{
    ASSERT_TRUE(HotkeyDb().Open());
    RawDb().Exec("DROP TABLE tbl_hotkey");
    // A plain CDatabase registers no hotkey step, so opening it does not bring the dropped table
    // back.
    CDatabase db;
    db.OpenFile();
    HotkeyList list;
    const db::Result read = SelectHotkeys(db, list);
    EXPECT_EQ(SQLITE_ERROR, read.code);
    EXPECT_TRUE(std::regex_match(read.text, ErrorPattern(L"SQLITE_ERROR", 1, L"SQL logic error"))) << testing::PrintToString(read.text);
    EXPECT_EQ(read.text, db.lastError) << "kept in the log too";
    EXPECT_TRUE(list.empty());
}

} // namespace
