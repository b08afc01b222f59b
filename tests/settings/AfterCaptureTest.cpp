// The after-capture settings and the names the pattern gives.
#include "favorites/FavoriteTable.h"
#include "hotkeys/HotkeyStore.h"
#include "settings/AfterCapture.h"
#include "settings/Settings.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Starts from a zeroed structure, so the weekday and the milliseconds stay 0 whatever date is
// given; a case that depends on either would have to set it itself.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

} // namespace

TEST(AfterCapture, ThePatternGivesTheNameOfTheCapturesTime)
{
    // Every part after the year has a single digit, so the expected 01-04 09-05-07 also proves the
    // padding with zeros.
    const SYSTEMTIME time = Time(2027, 1, 4, 9, 5, 7);
    // Each forbidden character gives an underscore of its own and runs are not merged: the six in
    // *?"<>| become six underscores between c and d.
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
    } cases[] = {
        {settings::kDefaultNamePattern, L"Kestrava 2027-01-04 09-05-07"},
        {L"%Y%m%d_%H%M%S", L"20270104_090507"},
        {L"100%% at %H:%M", L"100% at 09_05"},           // a colon is no part of a name
        {L"a/b\\c*?\"<>|d", L"a_b_c______d"},
        {L"%x %", L"%x %"},                                // unknown and trailing percents stay
        {L"shot. . ", L"shot"},                            // Windows drops trailing dots and spaces
        {L" . ", L"Kestrava 2027-01-04 09-05-07"},         // nothing left: the default
        {L"", L"Kestrava 2027-01-04 09-05-07"},
        {L"tab\there", L"tab_here"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, settings::NameFromPattern(c.pattern, time)) << c.pattern;
}

TEST(AfterCapture, DefaultsUntilChosenAndAnUnchangedChoiceWritesNothing)
{
    // Declared before the database and so destroyed after it: the connection is gone by the time
    // the directory is cleaned up.
    test::TempWorkDir dir;
    CDatabase database;
    // The three schemas are registered before Open, yet only the favorites' and hotkeys' tables
    // are expected to exist afterwards; the settings' table waits for a choice that differs.
    RegisterFavoriteSchema(database);
    RegisterHotkeySchema(database);
    settings::RegisterSchema(database);
    ASSERT_TRUE(database.Open());
    settings::AfterCaptureChoice choice(database);
    const settings::AfterCapture defaults = choice.Read();
    EXPECT_FALSE(defaults.copy);
    EXPECT_FALSE(defaults.save);
    EXPECT_FALSE(defaults.closeToTray);
    EXPECT_EQ(L"png", defaults.format);
    EXPECT_EQ(settings::kDefaultNamePattern, defaults.pattern);

    const std::string tables = "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name";
    // Success is expected even though nothing is stored, so a caller need not tell an unchanged
    // choice from a written one.
    ASSERT_TRUE(choice.Write(defaults));
    EXPECT_EQ((std::vector<std::string>{"tbl_favorite", "tbl_hotkey"}), test::RawDb().Column(tables))
        << "the choice as it was makes no table";

    settings::AfterCapture chosen = defaults;
    chosen.save = true;
    chosen.folder = L"C:\\captures";
    chosen.format = L"jpeg";
    chosen.closeToTray = true;
    ASSERT_TRUE(choice.Write(chosen));
    // A new object does the reading, so the answer cannot come from what choice itself remembers.
    EXPECT_EQ(chosen, settings::AfterCaptureChoice(database).Read()) << "as the file holds it, for the next session";

    // Values no build writes read as the defaults.
    ASSERT_TRUE(settings::WriteSettings(database, {{"after.format", L"gif"}, {"after.pattern", L""}}));
    // Again a new object, since the two settings were written past choice, directly through
    // WriteSettings.
    const settings::AfterCapture odd = settings::AfterCaptureChoice(database).Read();
    EXPECT_EQ(L"png", odd.format);
    EXPECT_EQ(settings::kDefaultNamePattern, odd.pattern);

    // A file that takes nothing now: the choice holds for this run.
    test::RawDb raw;
    // A second connection takes the exclusive lock, so the write below cannot get through. The
    // choice must differ from the stored one, here by copy, because an unchanged one writes
    // nothing and would not meet the lock.
    raw.Exec("BEGIN EXCLUSIVE;");
    settings::AfterCapture later = chosen;
    later.copy = true;
    EXPECT_FALSE(choice.Write(later));
    // The failed write still changed what this object answers; the value comes from its memory,
    // not from the file.
    EXPECT_EQ(later, choice.Read());
    raw.Exec("ROLLBACK;");
}
