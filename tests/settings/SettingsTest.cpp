// Kestrava's own settings in the database file: a table of their own, made by the first write.
#include "favorites/FavoriteTable.h"
#include "hotkeys/HotkeyStore.h"
#include "settings/Settings.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

TEST(Settings, AreReadAsStoredAndTheTableIsMadeByTheFirstWrite)
{
    test::TempWorkDir dir;
    // With every subsystem's steps, as the application opens it.
    CDatabase database;
    RegisterFavoriteSchema(database);
    RegisterHotkeySchema(database);
    settings::RegisterSchema(database);
    EXPECT_EQ(L"none", settings::ReadSetting(database, "a", L"none")) << "not open yet";
    ASSERT_TRUE(database.Open());
    EXPECT_EQ(L"none", settings::ReadSetting(database, "a", L"none")) << "no table yet";
    const std::vector<std::string> twoTables = {"tbl_favorite", "tbl_hotkey"};
    const std::string tables = "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name";
    EXPECT_EQ(twoTables, test::RawDb().Column(tables));

    // Bound, never put into the SQL: quotes and statements are stored as they are.
    const std::wstring awkward = L"it's'); DROP TABLE tbl_favorite; -- \U0001F600";
    ASSERT_TRUE(settings::WriteSettings(database, {{"a", awkward}, {"b", L""}}));
    EXPECT_EQ(awkward, settings::ReadSetting(database, "a", L"none"));
    EXPECT_EQ(L"", settings::ReadSetting(database, "b", L"none"));
    EXPECT_EQ(L"none", settings::ReadSetting(database, "c", L"none"));
    ASSERT_TRUE(settings::WriteSettings(database, {{"a", L"second"}}));
    EXPECT_EQ(L"second", settings::ReadSetting(database, "a"));

    test::RawDb raw;
    EXPECT_EQ((std::vector<std::string>{"tbl_favorite", "tbl_hotkey", "tbl_setting"}), raw.Column(tables));
    EXPECT_EQ((std::vector<std::string>{"2"}), raw.Column("SELECT count(*) FROM tbl_setting"));

    // While another program holds the file, reading gives the fallback and writing fails, each write
    // with its own failure, whatever the log held before.
    raw.Exec("BEGIN EXCLUSIVE;");
    EXPECT_EQ(L"none", settings::ReadSetting(database, "a", L"none"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const db::Result written = settings::WriteSettings(database, {{"a", L"third"}});
        EXPECT_EQ(SQLITE_BUSY, written.code) << attempt;
        EXPECT_TRUE(std::regex_match(written.text, test::ErrorPattern(L"SQLITE_BUSY", 5, L"database is locked")))
            << testing::PrintToString(written.text);
    }
    EXPECT_NE(std::wstring::npos, database.lastError.find(L"SQLITE_BUSY")) << "kept in the log too";
    raw.Exec("ROLLBACK;");
    EXPECT_EQ(L"second", settings::ReadSetting(database, "a"));
}
