#include "hotkeys/HotkeyRows.h"
#include "tests/hotkeys/HotkeyTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

using test::Hotkey;

// The three records of the rows, each with a key a row can hold, and the fourth as its default.
void ExpectThreeKnownRecords(const LoadedHotkeys& loaded)
{
    ASSERT_EQ(4u, loaded.records.size());
    EXPECT_EQ(DefaultHotkey(3), loaded.records[3]);
    for (int id = 0; id < 3; ++id) {
        const HotkeySetting& r = loaded.records[static_cast<size_t>(id)];
        EXPECT_EQ(id, r.hotkeyid);
        EXPECT_EQ(kHotkeyNames[id], r.name);
        EXPECT_TRUE(r.key == -1 || IsStoredKeyIndex(r.key)) << r.key;
        EXPECT_TRUE(r.key != -1 || r.enablehotkey == 0);
        for (int flag : {r.enablehotkey, r.ctrl, r.shift, r.alt, r.windows}) EXPECT_TRUE(flag == 0 || flag == 1);
    }
}

TEST(HotkeyTables, KeyIndexesGiveTheirVirtualKeys)
{
    const struct {
        int index;
        unsigned code;
        const wchar_t* name;
    } cases[] = {
        {0, '0', L"0"}, {9, '9', L"9"}, {10, VK_F1, L"F1"}, {14, VK_F5, L"F5"}, {19, VK_F10, L"F10"},
        {20, 'A', L"A"}, {45, 'Z', L"Z"}, {46, VK_F11, L"F11"}, {47, VK_F12, L"F12"},
        {48, VK_SNAPSHOT, L"Print Screen"}, {65, VK_NUMPAD0, L"Num 0"}, {91, VK_F24, L"F24"},
        {102, VK_OEM_7, L"'"}, {-1, 0, nullptr}, {103, 0, nullptr}, {-100, 0, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, KeyCodeForIndex(c.index)) << c.index;
        if (c.name) {
            EXPECT_STREQ(c.name, kKeyNames[c.index]);
            EXPECT_EQ(c.index, KeyIndexForCode(c.code));
        }
    }
    EXPECT_EQ(-1, KeyIndexForCode(0));
    EXPECT_EQ(-1, KeyIndexForCode(VK_ESCAPE)) << "Escape stays the overlay's and the countdown's";
    // Each key once.
    for (int i = 0; i < kKeyCount; ++i) EXPECT_EQ(i, KeyIndexForCode(kKeyCodes[i])) << i;
    // The ones a row holds: every letter and digit in order, and nothing beyond F10.
    for (int i = 0; i < kStoredKeyCount; ++i) {
        const unsigned code = kKeyCodes[i];
        if (code >= VK_F1 && code <= VK_F10) EXPECT_EQ(std::wstring(L"F") + std::to_wstring(code - VK_F1 + 1), kKeyNames[i]);
        else EXPECT_EQ(std::wstring(1, static_cast<wchar_t>(code)), kKeyNames[i]);
    }
    EXPECT_STREQ(L"CaptureFullScreen", kHotkeyNames[0]);
    EXPECT_STREQ(L"CaptureWindow", kHotkeyNames[1]);
    EXPECT_STREQ(L"CaptureRegion", kHotkeyNames[2]);
    EXPECT_STREQ(L"RepeatLastRegion", kHotkeyNames[3]);
}

TEST(HotkeyTables, ModifiersMapToTheSystemFlags)
{
    const struct {
        int ctrl, shift, alt, windows;
        unsigned expected;
    } cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, MOD_CONTROL}, {0, 1, 0, 0, MOD_SHIFT}, {0, 0, 1, 0, MOD_ALT},
        {0, 0, 0, 1, MOD_WIN}, {1, 1, 1, 1, MOD_CONTROL | MOD_SHIFT | MOD_ALT | MOD_WIN}, {7, 0, -1, 0, MOD_CONTROL | MOD_ALT},
    };
    // Each flag adds its own bit and counts as set when it is not 0, so 7 for Ctrl and -1 for Alt
    // give MOD_CONTROL | MOD_ALT.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, HotkeyModifiers(Hotkey(0, 1, c.ctrl, c.shift, c.alt, c.windows, 0)));
}

TEST(HotkeyRows, NoRowsGiveThreeDefaultsToInsert)
{
    const LoadedHotkeys loaded = SanitizeHotkeyRows({});
    ExpectThreeKnownRecords(loaded);
    // Absent rows are not a repair: the mark stays false, and the defaults appear in missing as
    // well as in records.
    EXPECT_FALSE(loaded.repaired);
    ASSERT_EQ(3u, loaded.missing.size());
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(DefaultHotkey(id), loaded.records[static_cast<size_t>(id)]);
        EXPECT_EQ(DefaultHotkey(id), loaded.missing[static_cast<size_t>(id)]);
    }
}

TEST(HotkeyRows, ModelRowsAreTakenAsTheyAreInAnyOrder)
{
    const LoadedHotkeys loaded = SanitizeHotkeyRows({Hotkey(2, 1, 0, 1, 0, 0, 45), Hotkey(0, 0, 1, 0, 0, 1, 3),
        Hotkey(1, 1, 0, 0, 1, 0, 10)});
    ExpectThreeKnownRecords(loaded);
    EXPECT_FALSE(loaded.repaired);
    EXPECT_TRUE(loaded.missing.empty());
    EXPECT_EQ(3, loaded.records[0].key);
    EXPECT_EQ(1, loaded.records[0].windows);
    EXPECT_EQ(0, loaded.records[0].enablehotkey); // off, but keeps its modifiers and key
    EXPECT_EQ(10, loaded.records[1].key);
    EXPECT_EQ(45, loaded.records[2].key);
    EXPECT_EQ(1, loaded.records[2].shift);
}

TEST(HotkeyRows, RowsOutsideTheModel)
{
    const struct {
        const char* what;
        HotkeyList rows;
        std::vector<int> missingIds;
        HotkeySetting expected1; // the record of id 1 afterwards
    } cases[] = {
        {"unknown ids are left aside", {Hotkey(7, 1, 1, 0, 0, 0, 4), Hotkey(-3, 1, 0, 0, 0, 0, 2), Hotkey(1, 1, 1, 0, 0, 0, 4)},
            {0, 2}, Hotkey(1, 1, 1, 0, 0, 0, 4)},
        {"the first of repeated ids counts", {Hotkey(0, 0, 0, 0, 0, 0, -1), Hotkey(1, 1, 0, 1, 0, 0, 20),
            Hotkey(1, 0, 0, 0, 0, 0, -1), Hotkey(2, 0, 0, 0, 0, 0, -1)}, {}, Hotkey(1, 1, 0, 1, 0, 0, 20)},
        {"a key past the table is no key, and the hotkey is off", {Hotkey(1, 1, 1, 0, 0, 0, 46)}, {0, 2},
            Hotkey(1, 0, 1, 0, 0, 0, -1)},
        {"a negative key likewise", {Hotkey(1, 1, 0, 0, 0, 0, -2147483647 - 1)}, {0, 2}, Hotkey(1, 0, 0, 0, 0, 0, -1)},
        {"enabled without a key is off", {Hotkey(1, 5, 0, 0, 0, 0, -1)}, {0, 2}, Hotkey(1, 0, 0, 0, 0, 0, -1)},
        {"flags other than 0 count as set", {Hotkey(1, 9, -1, 2, 100, 3, 0)}, {0, 2}, Hotkey(1, 1, 1, 1, 1, 1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadedHotkeys loaded = SanitizeHotkeyRows(c.rows);
        ExpectThreeKnownRecords(loaded);
        EXPECT_TRUE(loaded.repaired);
        HotkeySetting expected = c.expected1;
        expected.name = kHotkeyNames[1];
        EXPECT_EQ(expected, loaded.records[1]);
        std::vector<int> missingIds;
        // An id is missing only when no row had it: an id-1 row with a bad key is corrected in the
        // records but not listed for insertion.
        for (const HotkeySetting& m : loaded.missing) {
            missingIds.push_back(m.hotkeyid);
            EXPECT_EQ(DefaultHotkey(m.hotkeyid), m);
        }
        EXPECT_EQ(c.missingIds, missingIds);
    }
}

// What goes into the row and what into the settings, and back: every record comes back as it was.
TEST(KeptHotkeys, ACombinationARowCannotHoldIsKeptAndTheRowLeftOffWithoutAKey)
{
    const struct {
        const char* what;
        HotkeySetting record;
        HotkeySetting row; // as written to tbl_hotkey (ids 0..2)
        std::wstring kept;
    } cases[] = {
        {"a key of the 46 goes into the row alone", Hotkey(0, 1, 1, 0, 0, 0, 14), Hotkey(0, 1, 1, 0, 0, 0, 14), L""},
        {"no key at all", Hotkey(1, 0, 1, 0, 0, 0, -1), Hotkey(1, 0, 1, 0, 0, 0, -1), L""},
        {"Print Screen alone", Hotkey(0, 1, 0, 0, 0, 0, 48), Hotkey(0, 0, 0, 0, 0, 0, -1), L"1,0,0,0,0,44"},
        {"Alt+Print Screen, off", Hotkey(1, 0, 0, 0, 1, 0, 48), Hotkey(1, 0, 0, 0, 1, 0, -1), L"0,0,0,1,0,44"},
        {"Ctrl+Shift+F12", Hotkey(2, 1, 1, 1, 0, 0, 47), Hotkey(2, 0, 1, 1, 0, 0, -1), L"1,1,1,0,0,123"},
        {"the fourth hotkey, with a key of the 46", Hotkey(3, 1, 1, 1, 0, 0, 37), Hotkey(3, 0, 1, 1, 0, 0, -1),
            L"1,1,1,0,0,82"},
        {"the fourth hotkey without a key", Hotkey(3, 0, 1, 0, 0, 0, -1), Hotkey(3, 0, 1, 0, 0, 0, -1), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StoredHotkey stored = SplitHotkey(c.record);
        EXPECT_EQ(c.row, stored.row);
        EXPECT_EQ(c.kept, stored.kept);
        EXPECT_TRUE(stored.row.key == -1 || IsStoredKeyIndex(stored.row.key));
        // Read back: the row as loaded (the fourth has none), then the kept text over it.
        const HotkeySetting row = c.record.hotkeyid == 3 ? DefaultHotkey(3) : stored.row;
        HotkeySetting merged = MergeKeptHotkey(row, stored.kept);
        HotkeySetting expected = c.record;
        if (c.record.hotkeyid == 3 && c.record.key == -1) expected = DefaultHotkey(3); // nothing to keep
        EXPECT_EQ(expected, merged);
    }
}

TEST(KeptHotkeys, TheRowWinsOnceItHasAKeyAndTextsThatDoNotReadBackAreIgnored)
{
    const HotkeySetting offRow = Hotkey(0, 0, 0, 0, 0, 0, -1);
    // Another program gave the row a key since: the kept combination is out of date.
    EXPECT_EQ(Hotkey(0, 1, 1, 0, 0, 0, 14), MergeKeptHotkey(Hotkey(0, 1, 1, 0, 0, 0, 14), L"1,0,0,0,0,44"));
    for (const wchar_t* text : {L"", L"1,0,0,0,0,0", L"1,0,0,0,0,27", L"1,0,0,0,0,999", L"2,0,0,0,0,44",
             L"1,0,0,0,44", L"1,0,0,0,0,044", L"1,0,0,0,0,4x", L"1;0;0;0;0;44", L"1,0,0,0,0,44,", L" 1,0,0,0,0,44",
             L"1,0,0,0,0,4444444"}) {
        EXPECT_EQ(offRow, MergeKeptHotkey(offRow, text)) << std::wstring(text).c_str();
        HotkeySetting read;
        EXPECT_FALSE(ParseKeptHotkey(text, read));
    }
    HotkeySetting read;
    ASSERT_TRUE(ParseKeptHotkey(L"0,1,0,1,1,8", read));
    EXPECT_EQ(Hotkey(-1, 0, 1, 0, 1, 1, KeyIndexForCode(VK_BACK)), read);
}

} // namespace
