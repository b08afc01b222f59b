// The steps of the file's schema: run in the order of their versions after the file's own, the version
// recorded only where they changed the file, nothing run that a later build's file has already.
#include "db/Database.h"
#include "tests/FavoriteFile.h"
#include "hotkeys/HotkeyStore.h"
#include "settings/Settings.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using db::SchemaStep;
using When = db::SchemaStep::When;
using test::RawDb;

// The file's raw bytes, so two readings can show that an open wrote nothing at all, not just that
// the tables stayed the same. The name is relative to the working directory. A file that cannot be
// opened gives an empty string.
std::string FileBytes()
{
    std::ifstream file("imagedata.db", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Entries such as "table t1", sorted by name, so the expected lists do not depend on the order of
// creation. The connection is a new one for each call and sees only what is committed.
std::vector<std::string> Schema()
{
    return RawDb().Column("SELECT type || ' ' || name FROM sqlite_master ORDER BY name");
}

// A file in which no version was ever set answers "0".
std::string Version() { return RawDb().Column("PRAGMA user_version").at(0); }

} // namespace

TEST(SchemaSteps, TheSubsystemsStepsAreOneSequenceWithoutGaps)
{
    CDatabase database;
    RegisterFavoriteSchema(database);
    RegisterHotkeySchema(database);
    settings::RegisterSchema(database);
    std::vector<int> versions;
    for (const SchemaStep& step : database.SchemaSteps()) versions.push_back(step.version);
    // One comparison covers gaps, duplicates and order across the three subsystems.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), versions);
    EXPECT_FALSE(database.AddSchemaStep(SchemaStep{2, When::Open, "CREATE TABLE other(x);"})) << "a version taken";
    EXPECT_EQ(5u, database.SchemaSteps().size());
}

TEST(SchemaSteps, RunInOrderAndRecordTheVersionOnlyWhereTheyChangedTheFile)
{
    test::TempWorkDir dir;
    // Registered out of order: the second reads what the first made.
    const SchemaStep second{2, When::Open, "CREATE TABLE IF NOT EXISTS t2 AS SELECT * FROM t1;"};
    const SchemaStep first{1, When::Open, "CREATE TABLE IF NOT EXISTS t1(x);"};
    const SchemaStep later{3, When::FirstUse, "CREATE TABLE IF NOT EXISTS t3(x);"};
    {
        CDatabase database;
        // The steps come in as 2, 3, 1. Run in that order, step 2 would fail, as there is no t1 to
        // select from yet.
        database.AddSchemaStep(second);
        database.AddSchemaStep(later);
        database.AddSchemaStep(first);
        ASSERT_TRUE(database.Open()) << database.lastError;
        EXPECT_EQ((std::vector<std::string>{"table t1", "table t2"}), Schema()) << "the first use's table not yet";
        EXPECT_EQ("3", Version()) << "the step left to its first use is passed";
        EXPECT_EQ(3, database.FileVersion());
        // The file already says version 3, so the version cannot tell whether t3 exists; the
        // step's own IF NOT EXISTS makes the second run harmless.
        database.RunFirstUseStep(later);
        database.RunFirstUseStep(later);
        EXPECT_EQ((std::vector<std::string>{"table t1", "table t2", "table t3"}), Schema());
    }
    // A file at its version is not written by the next open.
    const std::string before = FileBytes();
    {
        // Both steps lie below the recorded 3, so this open has nothing to run.
        CDatabase database;
        database.AddSchemaStep(first);
        database.AddSchemaStep(second);
        ASSERT_TRUE(database.Open());
    }
    EXPECT_EQ(before, FileBytes());
}

TEST(SchemaSteps, AnOlderFileThatHasItsTablesIsNotWrittenAndAMissingStepStopsTheVersion)
{
    test::TempWorkDir dir;
    // Made without a version, so the file stands at 0 and both steps are still due; they find
    // their tables and change nothing.
    RawDb().Exec("CREATE TABLE t1(x); CREATE TABLE t2(y);");
    const std::string before = FileBytes();
    {
        CDatabase database;
        database.AddSchemaStep(SchemaStep{1, When::Open, "CREATE TABLE IF NOT EXISTS t1(x);"});
        database.AddSchemaStep(SchemaStep{2, When::Open, "CREATE TABLE IF NOT EXISTS t2(y);"});
        ASSERT_TRUE(database.Open());
    }
    EXPECT_EQ(before, FileBytes()) << "nothing to change: the version stays unwritten";
    EXPECT_EQ("0", Version());
    {
        // Step 2 is not registered here: the file cannot be said to have it, and stays at version 1
        // although step 3 ran; the next open with every step runs 2 and 3 again.
        CDatabase database;
        database.AddSchemaStep(SchemaStep{1, When::Open, "CREATE TABLE IF NOT EXISTS t1(x);"});
        database.AddSchemaStep(SchemaStep{3, When::Open, "CREATE TABLE IF NOT EXISTS t3(z);"});
        ASSERT_TRUE(database.Open());
    }
    // Step 3 made t3, so this time a version is written: the last one before the gap, 1, and not
    // 3.
    EXPECT_EQ("1", Version());
    EXPECT_EQ((std::vector<std::string>{"table t1", "table t2", "table t3"}), Schema());
}

TEST(SchemaSteps, AFileOfALaterBuildRunsNoneOfTheStepsItHasAndLosesNothing)
{
    test::TempWorkDir dir;
    RawDb().Exec("CREATE TABLE tbl_later(x); INSERT INTO tbl_later VALUES(42); PRAGMA user_version = 9;");
    {
        CDatabase database;
        database.AddSchemaStep(SchemaStep{1, When::Open, "CREATE TABLE IF NOT EXISTS t1(x);"});
        // A step whose run would show: it would take the table and its 42 with it. In the same
        // way, t1 missing from the schema below shows that step 1 did not run.
        database.AddSchemaStep(SchemaStep{2, When::OpenWhenWritable, "DROP TABLE IF EXISTS tbl_later;"});
        ASSERT_TRUE(database.Open()) << database.lastError;
        // The file's own number, not the highest registered step, which is 2.
        EXPECT_EQ(9, database.FileVersion());
    }
    EXPECT_EQ((std::vector<std::string>{"table tbl_later"}), Schema());
    EXPECT_EQ((std::vector<std::string>{"42"}), RawDb().Column("SELECT x FROM tbl_later"));
    EXPECT_EQ("9", Version()) << "never lowered";
}

TEST(SchemaSteps, AStepForAWritableFileWaitsForNoLockAndIsTriedAgainByTheNextOpen)
{
    test::TempWorkDir dir;
    RawDb().Exec("CREATE TABLE t1(x); CREATE INDEX old_index ON t1(x);");
    const SchemaStep table{1, When::Open, "CREATE TABLE IF NOT EXISTS t1(x);"};
    const SchemaStep drop{2, When::OpenWhenWritable, "DROP INDEX IF EXISTS old_index;"};
    {
        // Another program reads the file: the index cannot go now, and the open neither waits nor fails.
        RawDb reader;
        // BEGIN alone takes no lock. The SELECT takes the shared one, and the open transaction
        // keeps it until COMMIT, so no other connection can finish a write meanwhile.
        reader.Exec("BEGIN; SELECT count(*) FROM t1;");
        CDatabase database;
        database.AddSchemaStep(table);
        database.AddSchemaStep(drop);
        const DWORD start = ::GetTickCount();
        // Step 1 finds its table and has nothing to write, so only step 2 meets the lock.
        ASSERT_TRUE(database.Open()) << database.lastError;
        // A step that waited for the lock would use up the busy timeout. The unsigned subtraction
        // stays right even when the tick count wraps.
        EXPECT_LT(::GetTickCount() - start, static_cast<DWORD>(CDatabase::kBusyTimeoutMs));
        reader.Exec("COMMIT;");
    }
    EXPECT_EQ((std::vector<std::string>{"index old_index", "table t1"}), Schema());
    // Step 1 changed nothing and step 2 did not get through, so no version is recorded; that is
    // what makes the next open try again.
    EXPECT_EQ("0", Version());
    {
        CDatabase database;
        database.AddSchemaStep(table);
        database.AddSchemaStep(drop);
        ASSERT_TRUE(database.Open());
    }
    EXPECT_EQ((std::vector<std::string>{"table t1"}), Schema());
    // With the reader gone the drop changes the file, and the version goes from 0 straight to 2.
    EXPECT_EQ("2", Version());
}
