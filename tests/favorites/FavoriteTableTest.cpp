/*
 * Checks how favorites are written to, listed from and changed in imagedata.db, mostly by acting
 * through a FavoriteFile and then looking at the same file with plain SQL over a RawDb. The file
 * name is relative, so the working directory that the fixture sets for the whole process decides
 * which file a test gets; tests of this fixture therefore cannot run side by side in one process.
 * Connections are kept in inner blocks or loop bodies wherever the file is afterwards read as
 * bytes, replaced or removed, because they have to be closed by then.
 */
#include "tests/FavoriteFile.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "favorites/BlobLayout.h"
#include "favorites/FavoriteStore.h"
#include "hotkeys/HotkeyStore.h"
#include "settings/Settings.h"
#include "tests/TestSupport.h"
#include "tests/favorites/FavoriteListing.h"

namespace fs = std::filesystem;

namespace {

using Exception = CDatabase::CSQLite3Exception;

using test::ErrorPattern;

using test::RawDb;

// The numbers of the time text as earlier builds indexed them (idx_favorite_order).
#define KV_OLD_DATEPART "substr(time, instr(time, '-') + 1)"
// The text behind the first blank: '2015-10-1 09:05:01' gives '09:05:01'. Without a blank instr
// returns 0, substr starts at 1 and the whole text comes back, so odd times still yield a key.
#define KV_OLD_CLOCK "substr(time, instr(time, ' ') + 1)"
// The text behind the clock's first colon, '05:01' in the same example. Its leading digits are the
// minute, and what follows its own colon is the second.
#define KV_OLD_MINSEC "substr(" KV_OLD_CLOCK ", instr(" KV_OLD_CLOCK ", ':') + 1)"
// Six sort keys, from year to second. The cast takes the leading number of a text, so '2015-10-1
// 09:05:01' becomes 2015, 10, 1, 9, 5, 1, while 'yesterday' has no leading digits and gives 0. DIR
// is repeated behind each key because DESC in SQL holds for one term alone.
#define KV_OLD_KEYS(DIR)                                                                                   \
    "CAST(time AS INTEGER)" DIR ", CAST(" KV_OLD_DATEPART " AS INTEGER)" DIR ", "                          \
    "CAST(substr(" KV_OLD_DATEPART ", instr(" KV_OLD_DATEPART ", '-') + 1) AS INTEGER)" DIR ", "           \
    "CAST(" KV_OLD_CLOCK " AS INTEGER)" DIR ", CAST(" KV_OLD_MINSEC " AS INTEGER)" DIR ", "                \
    "CAST(substr(" KV_OLD_MINSEC ", instr(" KV_OLD_MINSEC ", ':') + 1) AS INTEGER)" DIR
// Both lists come from the same macro since SQLite uses an index on expressions only where the
// query repeats those expressions. The ascending list builds the index; the descending one reads
// it backwards.
#define kOldOrderKeys KV_OLD_KEYS("")
#define kOldOrderKeysDesc KV_OLD_KEYS(" DESC")

// Every test runs in a fresh, empty working directory, removed afterwards. Removing it also proves
// that the database object closed its file (an open file cannot be deleted on Windows).
class FavoriteTableTest : public testing::Test {
protected:
    // The process id keeps test programs running at the same time apart, and the counter does so
    // for the tests within one program. A directory left behind under the same name is cleared
    // first, so no old file is opened by mistake.
    void SetUp() override
    {
        previous = fs::current_path();
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("kestrava-db-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }

    // The working directory is changed back first, because Windows does not remove a directory
    // that is a process's current one. The error_code form of remove_all turns a file still open
    // into a failed expectation with its path, where the other form would throw.
    void TearDown() override
    {
        fs::current_path(previous);
        std::error_code error;
        fs::remove_all(dir, error);
        EXPECT_FALSE(error) << "could not remove " << dir << ": " << error.message();
    }

    // Adds a favorite of size 10 x 20 and returns its id. The default bytes are no real bitmaps,
    // which does no harm here: the tests compare stored bytes and decode none.
    static FavoriteId Insert(FavoriteTable& db, const std::wstring& name, const std::wstring& time,
                          const std::vector<unsigned char>& image = {1, 2, 3},
                          const std::vector<unsigned char>& preview = {4, 5})
    {
        return db.InsertFavorite(name, time, image.data(), static_cast<int>(image.size()), preview.data(),
                                 static_cast<int>(preview.size()), 10, 20);
    }

    // Collects the listing in its own order. The rows outlive the handler, so their preview
    // pointer is cleared while previewLength keeps its value; a test that needs the preview bytes
    // has to copy them inside EachFavorite.
    static std::vector<FavoriteRow> List(FavoriteTable& db)
    {
        std::vector<FavoriteRow> rows;
        test::EachFavorite(db, [&](const FavoriteRow& row) {
            rows.push_back(row);
            rows.back().previewBytes = nullptr;  // only valid inside the handler
        });
        return rows;
    }

    // A file with both tables, made with SQLite's defaults as files were before the layout for new
    // files (no auto-vacuum, small pages).
    static void MakeFileOfTheOldLayout()
    {
        // Plain SQL leaves user_version at 0, so the file looks like one in which no schema step
        // has been recorded. The connection ends with the function, before a test opens the file.
        RawDb raw;
        raw.Exec(kFavoriteTableStep.sql);
        raw.Exec(kHotkeyTableStep.sql);
    }

    // The same with the index on expressions that earlier builds gave their new files, which SQLite
    // before 3.9 cannot read, and the order it lists the favorites in.
    static void AddTheOldOrderIndex()
    {
        // Needs the table to exist, so it is called after MakeFileOfTheOldLayout.
        RawDb raw;
        raw.Exec("CREATE INDEX IF NOT EXISTS idx_favorite_order ON tbl_favorite(" kOldOrderKeys ");");
    }
    static std::vector<std::string> OrderOfTheOldIndex()
    {
        // INDEXED BY makes the query fail if the index is missing or cannot serve it, so this
        // order really is the index's. It has to be asked for before the file is opened by the
        // code under test, which may drop the index.
        return RawDb().Column("SELECT id FROM tbl_favorite INDEXED BY idx_favorite_order ORDER BY " kOldOrderKeysDesc
                              ", id DESC");
    }

    // Where the process stood before the test; TearDown returns there.
    fs::path previous;
    // The directory of this one test, below the system's temporary directory.
    fs::path dir;
};

TEST_F(FavoriteTableTest, FreshDirectoryGetsTheFileWithExactlyTheTwoTables)
{
    {
        // With every subsystem's steps, as the application opens it.
        test::FavoriteFile db;
        // The steps have to be registered before Open, which applies them. Here the version
        // reaches 5, while the tests that open the file without these two calls stop before the
        // first step they lack.
        RegisterHotkeySchema(db);
        settings::RegisterSchema(db);
        EXPECT_TRUE(db.Open());
        EXPECT_EQ(db.lastError, L"");
        EXPECT_TRUE(List(db).empty());
    }
    ASSERT_TRUE(fs::exists(dir / "imagedata.db"));
    // The create statements as SQLite keeps them: without "IF NOT EXISTS" and ';', otherwise verbatim
    // (the blank before the last parenthesis included).
    RawDb raw;
    // The whole text of each table is compared, not just its name, so a changed column, type or
    // blank in a create statement is noticed.
    EXPECT_EQ(raw.Column("SELECT type || ' ' || name || ': ' || sql FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{
                  "table tbl_favorite: CREATE TABLE tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, "
                  "image BLOB, previewimage BLOB, imagecx INT2, imagecy INT2)",
                  "table tbl_hotkey: CREATE TABLE tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, enablehotkey "
                  "INTEGER, ctrl INTEGER, shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER )"}));
    // Nothing beside them: no index, no table of Kestrava's own before it is needed.
    EXPECT_EQ(raw.Column("SELECT count(*) FROM sqlite_master"), std::vector<std::string>{"2"});
    // The count of 2 covers indexes and triggers too, as sqlite_master lists them beside the
    // tables.
    EXPECT_EQ(raw.Column("PRAGMA user_version"), std::vector<std::string>{"5"}) << "every step of this build";
    // The statements are pinned letter by letter as well. With IF NOT EXISTS an altered text would
    // leave existing files as they are and change new ones alone, so the two would drift apart.
    EXPECT_EQ(std::string(kFavoriteTableStep.sql),
              "CREATE TABLE IF NOT EXISTS tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, image BLOB, "
              "previewimage BLOB, imagecx INT2, imagecy INT2);");
    EXPECT_EQ(std::string(kHotkeyTableStep.sql),
              "CREATE TABLE IF NOT EXISTS tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, enablehotkey INTEGER, "
              "ctrl INTEGER, shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER );");
}

TEST_F(FavoriteTableTest, ExistingFileIsOpenedUnchanged)
{
    {
        test::FavoriteFile db;
        ASSERT_TRUE(db.Open());
        Insert(db, L"kept", L"2015-7-3 09:05:01");
    }
    // Reads the file whole and in binary mode, so no line ends are translated. It is called when
    // no database object is alive, which means that what was written has reached the file.
    auto read = [] {
        std::ifstream file("imagedata.db", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::string before = read();
    {
        test::FavoriteFile db;
        ASSERT_TRUE(db.Open());
        auto rows = List(db);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, L"kept");
    }
    // Opening and listing may not write at all: even a change that leaves the rows alone would
    // alter the bytes.
    EXPECT_EQ(read(), before);
}

TEST_F(FavoriteTableTest, NewFilesGetLargePagesAndAutoVacuumOlderFilesKeepTheirLayoutAndWork)
{
    // A blob of several pages in either layout, with a preview behind it, as the real rows have.
    std::vector<unsigned char> image(300000);
    // The product alone would repeat after 256 bytes: for i = 256 it is 1792, which is 0 in a
    // byte, as for i = 0. The added i / 251 makes it 1 there, so pieces of the blob put together
    // in the wrong order do not compare equal.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 7 + i / 251);
    const std::vector<unsigned char> preview(90040, 0x5A);
    struct Case {
        const char* what;
        bool madeBefore; // the file exists already, made with SQLite's defaults
        const char* pageSize;
        const char* autoVacuum;
    };
    const Case cases[] = {
        {"new file", false, "65536", "2"},
        {"file made with the defaults", true, "4096", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On the first pass there is nothing to remove, which is no error. On the second the
        // connections of the first pass have to be closed already, and they are, being locals of
        // the loop body.
        fs::remove("imagedata.db");
        if (c.madeBefore) {
            MakeFileOfTheOldLayout();
            RawDb raw;
            // One day older than the favorite added below, so it is listed second. Its two preview
            // bytes, 4 and 5, are looked for again at the end.
            raw.Exec("INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) "
                     "VALUES('old', '2015-7-3 09:05:01', zeroblob(200000), x'0405', 1, 2);");
        }
        FavoriteId id = 0;
        {
            test::FavoriteFile db;
            ASSERT_TRUE(db.Open());
            id = db.InsertFavorite(L"new", L"2015-7-4 09:05:01", image.data(), static_cast<int>(image.size()),
                preview.data(), static_cast<int>(preview.size()), 640, 480);
        }
        // A second object on the same file, so the values come from what was stored and not from
        // the memory of the connection that wrote them.
        test::FavoriteFile db;
        ASSERT_TRUE(db.Open());
        EXPECT_EQ(db.SelectFavoriteImage(id), image);
        std::vector<std::wstring> names;
        std::vector<std::vector<unsigned char>> previews;
        test::EachFavorite(db, [&](const FavoriteRow& row) {
            names.push_back(row.name);
            // Copied here because the pointer is valid only while the handler runs.
            previews.emplace_back(row.previewBytes, row.previewBytes + row.previewLength);
        });
        const std::vector<std::wstring> expectedNames =
            c.madeBefore ? std::vector<std::wstring>{L"new", L"old"} : std::vector<std::wstring>{L"new"};
        EXPECT_EQ(names, expectedNames);
        ASSERT_FALSE(previews.empty());
        EXPECT_EQ(previews[0], preview);
        if (c.madeBefore) {
            EXPECT_EQ(previews[1], (std::vector<unsigned char>{4, 5}));
        }
        RawDb raw;
        EXPECT_EQ(raw.Column("PRAGMA page_size;"), std::vector<std::string>{c.pageSize});
        EXPECT_EQ(raw.Column("PRAGMA auto_vacuum;"), std::vector<std::string>{c.autoVacuum});
        EXPECT_EQ(raw.Column("PRAGMA integrity_check;"), std::vector<std::string>{"ok"});
    }
}

// Open reports an unusable file by returning false and leaving the reason in lastError, while
// later reads raise an exception. Both are checked on the same object, which has to survive its
// failed opening.
TEST_F(FavoriteTableTest, FileThatCannotBeUsedMakesOpenFalseWithTheReason)
{
    struct Case {
        const char* what;
        void (*make)();
        std::wregex error;
    };
    const Case cases[] = {
        {"not a database",
         [] { std::ofstream("imagedata.db", std::ios::binary) << std::string(4096, 'x'); },
         ErrorPattern(L"SQLITE_NOTADB", 26, L"file is not a database")},
        {"a directory", [] { fs::create_directory("imagedata.db"); },
         ErrorPattern(L"SQLITE_CANTOPEN", 14, L"unable to open database file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        {
            // The block ends the connection before the file or directory is removed for the next
            // case.
            test::FavoriteFile db;
            EXPECT_FALSE(db.Open());
            EXPECT_TRUE(std::regex_match(db.lastError, c.error)) << testing::PrintToString(db.lastError);
            // Later statements fail on the unusable connection by raising, not by crashing.
            EXPECT_THROW(List(db), Exception);
            EXPECT_THROW(db.SelectFavoriteImage(1), Exception);
        }
        fs::remove_all("imagedata.db");
    }
}

// The cases stand on both sides of each gap: 28 and 29, 99 and 100, 101 and 102. An extended code
// is not reduced to its primary one: 266 is 10 + 256, yet its name is unknown.
TEST_F(FavoriteTableTest, ResultCodeNames)
{
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"SQLITE_OK"},          {1, L"SQLITE_ERROR"},   {5, L"SQLITE_BUSY"},      {14, L"SQLITE_CANTOPEN"},
        {19, L"SQLITE_CONSTRAINT"}, {26, L"SQLITE_NOTADB"}, {28, L"SQLITE_WARNING"},  {100, L"SQLITE_ROW"},
        {101, L"SQLITE_DONE"},      {29, L"UNKNOWN_ERROR"}, {266, L"UNKNOWN_ERROR"},  {99, L"UNKNOWN_ERROR"},
        {102, L"UNKNOWN_ERROR"},    {-1, L"UNKNOWN_ERROR"}, {INT32_MIN, L"UNKNOWN_ERROR"},
    };
    for (auto [code, name] : cases)
        EXPECT_EQ(CDatabase::ResultCodeName(code), name) << code;

    // The name and the description come from different places: 266 has no name here, but SQLite's
    // own text for it, "disk I/O error", is still given.
    Exception e(266);
    EXPECT_EQ(e.resultCode, 266);
    EXPECT_TRUE(std::regex_match(e.message, ErrorPattern(L"UNKNOWN_ERROR", 266, L"disk I/O error")))
        << testing::PrintToString(e.message);
}

TEST_F(FavoriteTableTest, InsertedFavoritesComeBackByIdAndInTheListing)
{
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    std::vector<unsigned char> image(70000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 7);
    const std::vector<unsigned char> preview = {9, 8, 7, 6};

    FavoriteId first = Insert(db, L"first", L"2015-7-3 09:05:01");
    // A name with quotes, a percent sign, SQL and a character outside the Basic Multilingual Plane.
    const std::wstring odd = L"it's 100% \"x\"; DROP TABLE tbl_favorite; -- \xD83D\xDE00";
    FavoriteId second = db.InsertFavorite(odd, L"2015-7-3 09:05:02", image.data(), static_cast<int>(image.size()),
                                       preview.data(), static_cast<int>(preview.size()), 1920, 1080);
    FavoriteId third = Insert(db, L"third", L"2015-7-3 09:05:03");
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);

    EXPECT_EQ(db.SelectFavoriteImage(second), image);
    EXPECT_EQ(db.SelectFavoriteImage(first), (std::vector<unsigned char>{1, 2, 3}));
    // An id without a row gives an empty image and no exception, whether it lies past the last row
    // or below zero.
    EXPECT_TRUE(db.SelectFavoriteImage(third + 1).empty());
    EXPECT_TRUE(db.SelectFavoriteImage(-1).empty());

    // Expectations inside a handler pass unnoticed if it never runs, so the calls are counted: one
    // from the listing, a second from the read by id.
    int seen = 0;
    test::EachFavorite(db, [&](const FavoriteRow& row) {
        if (row.id != second)
            return;
        ++seen;
        EXPECT_EQ(row.name, odd);
        EXPECT_EQ(row.time, L"2015-7-3 09:05:02");
        EXPECT_EQ(row.imagecx, 1920);
        EXPECT_EQ(row.imagecy, 1080);
        // Asserted before the bytes are used, as a wrong length would make the range below read
        // too far. In a lambda ASSERT leaves only the handler, not the test.
        ASSERT_EQ(row.previewLength, 4);
        EXPECT_EQ(std::vector<unsigned char>(row.previewBytes, row.previewBytes + row.previewLength), preview);
    });
    EXPECT_EQ(seen, 1);
    // One row by its id: the same values, sizes and preview included.
    EXPECT_TRUE(db.SelectFavorite(second, [&](const FavoriteRow& row) {
        ++seen;
        EXPECT_EQ(row.name, odd);
        EXPECT_EQ(row.imagecx, 1920);
        ASSERT_EQ(row.previewLength, 4);
        EXPECT_EQ(std::vector<unsigned char>(row.previewBytes, row.previewBytes + row.previewLength), preview);
    }));
    EXPECT_EQ(seen, 2);

    // A deleted row's id is not handed out again while later rows exist.
    RawDb raw;
    // SQLite gives a new row the highest id plus one in a table without AUTOINCREMENT. The third
    // row is still there, so the new id lies above it; had the last row been deleted, its id would
    // have come back.
    raw.Exec("DELETE FROM tbl_favorite WHERE id = " + std::to_string(second));
    EXPECT_GT(Insert(db, L"fourth", L"2015-7-3 09:05:04"), third);
}

TEST_F(FavoriteTableTest, IdsBeyondThirtyTwoBitsAreKeptWholeEverywhere)
{
    // Another program may give rows any id SQLite allows; one past 2^32 must not become another row's.
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    // This is 4294967303. Cut to 32 bits it would be 7, the id of the other row, so a narrowing
    // anywhere on the way would read, rename or delete 'near' in its place.
    const FavoriteId beyond = (FavoriteId{1} << 32) + 7;
    RawDb raw;
    raw.Exec("INSERT INTO tbl_favorite(id, name, time, image, previewimage, imagecx, imagecy) VALUES"
             "(7, 'near', '2015-7-3 09:05:01', x'0707', x'', 1, 1),"
             "(" + std::to_string(beyond) + ", 'far', '2015-7-4 09:05:01', x'0909', x'', 2, 2)");
    EXPECT_EQ(db.SelectFavoriteImage(beyond), (std::vector<unsigned char>{9, 9}));
    EXPECT_EQ(db.SelectFavoriteImage(7), (std::vector<unsigned char>{7, 7}));
    FavoriteStore store;
    bool listed = false;
    ASSERT_TRUE(store.ListIds(db, listed) && listed);
    ASSERT_EQ(2u, store.entries.size());
    // The far row is one day newer and so comes first. Its id has to be whole in the store as
    // well, since later reads go by it.
    EXPECT_EQ(beyond, store.entries[0].id);
    EXPECT_TRUE(db.SelectFavorite(beyond, [](const FavoriteRow& row) { EXPECT_EQ(L"far", row.name); }));
    EXPECT_TRUE(db.Renamed(beyond, L"renamed"));
    // Sorted by id, the untouched row 7 comes first. Had the new name gone to the wrong row, the
    // list would read "renamed", "far".
    EXPECT_EQ(raw.Column("SELECT name FROM tbl_favorite ORDER BY id"), (std::vector<std::string>{"near", "renamed"}));
    EXPECT_TRUE(db.DeleteFavorite(beyond));
    EXPECT_EQ(raw.Column("SELECT name FROM tbl_favorite"), std::vector<std::string>{"near"});
}

TEST_F(FavoriteTableTest, LargeImagesComeBackWholeWhateverWasStoredOrReadBefore)
{
    // Values of a megabyte and more go through memory that SQLite used for an earlier one: smaller and
    // larger ones one after another, each written and read more than once.
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    // One value exactly a megabyte, one a byte less and one a byte more, with 1.5, 3 and 6
    // megabytes among them; the odd 17 bytes keep one size off any round boundary.
    const size_t sizes[] = {1 << 20, 3 * (1 << 20) + 17, 3 * (1 << 19), 6 * (1 << 20), (1 << 20) - 1, (1 << 20) + 1};
    std::vector<std::vector<unsigned char>> images;
    std::vector<FavoriteId> ids;
    for (size_t size : sizes) {
        std::vector<unsigned char> image(size);
        uint32_t state = static_cast<uint32_t>(size);
        // A simple generator that starts from the size, so two images differ from the start and
        // leftovers of another one are visible. Unsigned overflow wraps by definition, and the top
        // byte is taken because the low bits of such a generator repeat quickly.
        for (unsigned char& byte : image) byte = static_cast<unsigned char>((state = state * 1664525u + 1013904223u) >> 24);
        // The id is taken before the image is moved into its list, so ids[i] and images[i] belong
        // together.
        ids.push_back(Insert(db, L"large", L"2015-7-3 09:05:01", image));
        images.push_back(std::move(image));
        ASSERT_GT(ids.back(), 0) << db.lastError;
        EXPECT_EQ(db.SelectFavoriteImage(ids.back()), images.back()) << size;
    }
    // Goes from the largest to smaller ones and back up, with two images read twice. A read that
    // kept the length or the tail of the value before it would differ here.
    for (size_t i : {3u, 0u, 1u, 4u, 3u, 2u, 5u, 1u}) {
        EXPECT_EQ(db.SelectFavoriteImage(ids[i]), images[i]) << sizes[i];
    }
}

TEST_F(FavoriteTableTest, ListsNewestFirstByCalendarNotByText)
{
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    // Inserted out of order; as text "2015-9-30" sorts above "2015-10-1" and "09:05" above "10:00" is
    // fine, but "2015-10-10" would sort below "2015-10-2".
    const std::vector<const wchar_t*> times = {
        L"2015-10-1 09:05:01", L"2015-9-30 23:59:59", L"2016-1-1 00:00:00", L"2015-10-10 08:00:00",
        L"2015-10-2 08:00:00", L"2015-10-1 10:00:00", L"2015-10-1 09:05:01", L"2015-10-1 10:00:09",
    };
    std::vector<FavoriteId> ids;
    for (const wchar_t* time : times)
        ids.push_back(Insert(db, time, time));
    RawDb raw;
    // Neither has a usable date. The word gives keys of 0, and a missing time gives NULL, which
    // SQLite sorts below any number, so in a descending list it comes last.
    raw.Exec("INSERT INTO tbl_favorite(name, time) VALUES('no time', NULL), ('odd time', 'yesterday')");

    std::vector<std::wstring> listed;
    std::vector<int> listedIds;
    for (const FavoriteRow& row : List(db)) {
        listed.push_back(row.time);
        listedIds.push_back(row.id);
    }
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"2016-1-1 00:00:00", L"2015-10-10 08:00:00", L"2015-10-2 08:00:00",
                                                 L"2015-10-1 10:00:09", L"2015-10-1 10:00:00", L"2015-10-1 09:05:01",
                                                 L"2015-10-1 09:05:01", L"2015-9-30 23:59:59", L"yesterday", L""}));
    // Equal times: the later saved (greater id) first.
    ASSERT_EQ(listedIds.size(), 10u);
    // Times 0 and 6 in the list above are the same text. The later insert, ids[6], therefore
    // stands at place 5 and the earlier one behind it.
    EXPECT_EQ(listedIds[5], ids[6]);
    EXPECT_EQ(listedIds[6], ids[0]);
    // The keys handed over with the rows give the same order, so a row put in by its key lands where
    // the listing would show it; a single row comes with the key the listing gives it.
    auto rowsInOrder = [](const std::vector<FavoriteRow>& rows) {
        for (size_t i = 1; i < rows.size(); ++i) {
            // Asked in both directions: a comparison that is true both ways, or false both ways
            // for two different rows, would leave a search by key without a definite place.
            if (!ListsBefore(rows[i - 1].order, rows[i].order) || ListsBefore(rows[i].order, rows[i - 1].order))
                return testing::AssertionFailure() << "rows " << i - 1 << " and " << i;
        }
        return testing::AssertionSuccess();
    };
    // A year too large for 64 bits, a text that begins with a minus, and a time stored as a blob.
    // Rows from other programs may hold such values, and the listing still needs one firm order
    // for them.
    raw.Exec("INSERT INTO tbl_favorite(name, time) VALUES('far', '99999999999999999999-1-1 00:00:00'), "
             "('negative', '-5-3-1 1:2:3'), ('blob time', x'323031352d31302d31')");
    const std::vector<FavoriteRow> odd = List(db);
    ASSERT_EQ(odd.size(), 13u);
    EXPECT_EQ(odd.front().name, L"far");
    EXPECT_TRUE(rowsInOrder(odd));
    for (const FavoriteRow& row : odd) {
        FavoriteRow single;
        // The key from the single read is compared part by part with the one from the listing. The
        // copy outlives the handler, so its preview pointer is not used afterwards.
        EXPECT_TRUE(db.SelectFavorite(row.order.id, [&](const FavoriteRow& one) { single = one; }));
        EXPECT_EQ(single.time, row.time);
        EXPECT_EQ(single.order.time, row.order.time) << testing::PrintToString(row.time);
        EXPECT_EQ(single.order.id, row.order.id);
    }
    EXPECT_FALSE(db.SelectFavorite(999999, [](const FavoriteRow&) { ADD_FAILURE() << "no such row"; }));

    // Property over many generated times: every well-formed time is listed no later than the next.
    std::string insert = "BEGIN; DELETE FROM tbl_favorite;";
    for (int i = 0; i < 200; ++i) {
        // The different strides mix one-digit and two-digit months, days and hours, where text
        // order and calendar order part. For i = 1 this is 2001-8-12 05:13:17. Days end at 28, so
        // the date exists in any month.
        DateTimeFields t{2000 + i % 13, 1 + (i * 7) % 12, 1 + (i * 11) % 28, (i * 5) % 24, (i * 13) % 60, (i * 17) % 60};
        insert += "INSERT INTO tbl_favorite(time) VALUES('" + FormatFavoriteTimeTextA(t) + "');";
    }
    // One transaction, so the file is not written once per row. It starts by deleting the odd rows
    // above, which is why exactly 200 are expected.
    raw.Exec(insert + "COMMIT;");
    auto key = [](const std::wstring& text) {
        // Throws if a time cannot be parsed, so this works for the generated rows but not for the
        // odd ones above. Vectors compare element by element, year first, which is calendar order.
        DateTimeFields t = ParseFavoriteTime(text).value();
        return std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second};
    };
    auto rows = List(db);
    ASSERT_EQ(rows.size(), 200u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_GE(key(rows[i - 1].time), key(rows[i].time)) << testing::PrintToString(rows[i].time);
    EXPECT_TRUE(rowsInOrder(rows));
}

TEST_F(FavoriteTableTest, ThePanelsOrderIsTheOldIndexsAndAFileWithTheIndexLosesItWhenWritable)
{
    struct Case {
        const char* what;
        bool held; // another program reads the file: it cannot be written at once
    };
    // Opening has to succeed in both cases. Dropping the index is a gain where the file can be
    // written, and where it cannot, the index simply stays and the order must come out the same.
    for (const Case& c : {Case{"writable", false}, Case{"read by another program", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove("imagedata.db");
        MakeFileOfTheOldLayout();
        AddTheOldOrderIndex();
        // Equal times, times not zero-filled, no time, odd times, and generated ones.
        std::string insert = "BEGIN; INSERT INTO tbl_favorite(name, time) VALUES('a', '2015-10-1 09:05:01'), "
                             "('b', '2015-9-30 23:59:59'), ('c', '2015-10-1 09:05:01'), ('d', NULL), ('e', ''), "
                             "('f', 'yesterday'), ('g', NULL), ('h', '-5-3-1 1:2:3'), ('i', x'323031352d31302d31');";
        for (int i = 0; i < 60; ++i) {
            DateTimeFields t{2000 + i % 3, 1 + (i * 7) % 12, 1 + (i * 11) % 28, (i * 5) % 24, (i * 13) % 60, (i * 17) % 60};
            insert += "INSERT INTO tbl_favorite(name, time) VALUES('x', '" + FormatFavoriteTimeTextA(t) + "');";
        }
        // The temporary connection is closed at the end of the statement, so it holds no lock when
        // the file is opened below.
        RawDb().Exec(insert + "COMMIT;");
        const std::vector<std::string> oldOrder = OrderOfTheOldIndex();
        // Nine rows written out plus sixty generated ones.
        ASSERT_EQ(oldOrder.size(), 69u);
        RawDb reader;
        // The query inside an open transaction leaves a read lock behind, which lasts until the
        // COMMIT after Open.
        if (c.held) reader.Exec("BEGIN; SELECT count(*) FROM tbl_favorite;");

        test::FavoriteFile db;
        ASSERT_TRUE(db.Open()) << db.lastError;
        if (c.held) reader.Exec("COMMIT;");
        RawDb raw;
        EXPECT_EQ(raw.Column("SELECT count(*) FROM sqlite_master WHERE type = 'index'"),
                  std::vector<std::string>{c.held ? "1" : "0"});
        // A version recorded although the index was still there would keep a later opening from
        // trying again.
        EXPECT_EQ(raw.Column("PRAGMA user_version"), std::vector<std::string>{c.held ? "0" : "1"})
            << "recorded where the steps changed the file, up to the first one not registered here (2)";
        FavoriteStore store;
        bool done = false;
        ASSERT_TRUE(store.ListIds(db, done) && done);
        std::vector<std::string> listed;
        for (const FavoriteEntry& entry : store.entries) listed.push_back(std::to_string(entry.id));
        // Compared by id, so rows with the same time or none at all have to stand in the same
        // order too, not merely carry the same texts.
        EXPECT_EQ(listed, oldOrder);
        // The times come with the listing, and every entry's place is found again by the search.
        const std::vector<FavoriteRow> full = List(db);
        ASSERT_EQ(full.size(), store.entries.size());
        for (size_t place = 0; place < full.size(); ++place) EXPECT_EQ(full[place].time, store.entries[place].time);
        for (size_t place = 0; place < store.entries.size(); ++place)
            EXPECT_EQ(place, store.PlaceOf(store.entries[place].order)) << "entry " << listed[place];
        // A row not yet listed goes behind those of its time, before the older ones.
        FavoriteOrderKey later = store.entries[1].order;
        // This id is greater than any in the table, and at equal times the greater id comes first.
        // The new key therefore takes place 1, just before entry 1 whose time it shares.
        later.id = 999999;
        EXPECT_EQ(1u, store.PlaceOf(later));

        // Whole rows by their ids, as the listing gives them; a row that is gone is handed over as null.
        std::vector<FavoriteId> wanted{full[3].id, 999999, full[0].id};
        std::vector<std::wstring> names;
        // The handler gets the position within the wanted list: 0 is the fourth row of the
        // listing, 1 the missing one and 2 the first row. The rows come in the order asked for,
        // not in that of the listing or of the ids.
        EXPECT_TRUE(db.SelectFavoriteRows(wanted, [&](size_t k, const FavoriteRow* row) {
            names.push_back(row == nullptr ? L"(gone)" : row->name);
            if (row == nullptr) return;
            // Position 1 has already returned because its row is null, so what is left is 0, which
            // means full[3], or 2, which means full[0].
            const FavoriteRow& same = full[k == 0 ? 3 : 0];
            EXPECT_EQ(same.time, row->time);
            EXPECT_EQ(same.order.time, row->order.time);
            EXPECT_EQ(same.imagecx, row->imagecx);
        }));
        EXPECT_EQ((std::vector<std::wstring>{full[3].name, L"(gone)", full[0].name}), names);
    }
}

TEST_F(FavoriteTableTest, OddRowsAreListedWithoutPreviewOrWithClampedValues)
{
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    RawDb raw;
    raw.Exec("INSERT INTO tbl_favorite(id, name, time, image, previewimage, imagecx, imagecy) VALUES"
             "(1, 'null preview', '2015-7-3 09:05:01', NULL, NULL, 1, 1),"
             "(2, 'empty preview', '2015-7-3 09:05:02', x'', x'', 1, 1),"
             "(3, NULL, NULL, NULL, 'text, not a blob', 'wide', 99999999999),"
             "(4, 'huge sizes', '2015-7-3 09:05:04', x'00', x'0102', -5, 2147483648)");
    std::vector<FavoriteRow> rows;
    test::EachFavorite(db, [&](const FavoriteRow& row) {
        // The copied rows keep a pointer that is no longer valid after the handler, so only
        // lengths and plain values are read from them below.
        rows.push_back(row);
        // The rule a handler may rely on: the pointer is null exactly when the length is 0. A
        // missing preview and an empty one look the same.
        if (row.previewLength == 0)
            EXPECT_EQ(row.previewBytes, nullptr) << row.id;
        else
            EXPECT_NE(row.previewBytes, nullptr) << row.id;
    });
    ASSERT_EQ(rows.size(), 4u);
    // Looked up by id, so these checks do not depend on how the rows with and without a time are
    // sorted.
    std::map<int, FavoriteRow> byId;
    for (const FavoriteRow& row : rows)
        byId[row.id] = row;
    EXPECT_EQ(byId[1].previewLength, 0);
    EXPECT_EQ(byId[2].previewLength, 0);
    EXPECT_EQ(byId[3].name, L"");
    EXPECT_EQ(byId[3].time, L"");
    // A text without a number gives the size 0, while a negative number is handed on as it is, as
    // row 4 shows.
    EXPECT_EQ(byId[3].imagecx, 0);
    EXPECT_EQ(byId[4].previewLength, 2);
    EXPECT_EQ(byId[4].imagecx, -5);

    EXPECT_TRUE(db.SelectFavoriteImage(1).empty());
    EXPECT_TRUE(db.SelectFavoriteImage(2).empty());
    // A single zero byte is an image of length 1 and must not be taken for an empty one.
    EXPECT_EQ(db.SelectFavoriteImage(4), std::vector<unsigned char>{0});
}

TEST_F(FavoriteTableTest, ListingRaisesWhenItCannotBePreparedAndFinalizesWhenTheHandlerThrows)
{
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    Insert(db, L"a", L"2015-7-3 09:05:01");
    EXPECT_THROW(test::EachFavorite(db, [](const FavoriteRow&) { throw std::runtime_error("handler"); }),
                 std::runtime_error);
    // With the statement left open another connection could not drop the table (SQLITE_BUSY).
    RawDb raw;
    // This is the actual check that the exception from the handler let the statement be finalized:
    // the drop goes through on another connection.
    raw.Exec("DROP TABLE tbl_favorite");
    // A connection that reads the schema afresh cannot prepare the listing. (One that still has the
    // old schema cached prepares it, and the step fails instead, which ends the listing quietly.)
    test::FavoriteFile fresh;
    fresh.OpenFile();
    try {
        // The exception is caught by hand, not with EXPECT_THROW, because its code and message are
        // examined. Without the ADD_FAILURE behind it, a listing that ended quietly would pass.
        List(fresh);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.resultCode, SQLITE_ERROR);
        EXPECT_TRUE(std::regex_match(e.message, ErrorPattern(L"SQLITE_ERROR", 1, L"SQL logic error")))
            << testing::PrintToString(e.message);
    }
    EXPECT_EQ(fresh.lastError, L"") << "reading operations leave lastError to their callers";
}

TEST_F(FavoriteTableTest, WaitsForAShortLockHeldByAnotherConnection)
{
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    RawDb other;
    // Shuts out other connections from reading and writing alike until the thread commits after
    // 400 milliseconds. The insert starts in the meantime, so it can succeed only by waiting.
    other.Exec("BEGIN EXCLUSIVE");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other.Exec("COMMIT");
    });
    FavoriteId id = -1;
    EXPECT_NO_THROW(id = Insert(db, L"after the lock", L"2015-7-3 09:05:01"));
    // Has to be reached on any path, since destroying a thread that was not joined ends the
    // program. That is why the insert above is checked with EXPECT and not with ASSERT.
    release.join();
    EXPECT_GT(id, 0);
}


}  // namespace

namespace {

int PragmaValue(RawDb& raw, const char* pragma) { return std::stoi(raw.Column(pragma).at(0)); }

} // namespace

// Where the space of deleted rows goes depends on how the file was made: with auto-vacuum the
// pages leave the file, without it they go to the free list and the file keeps its length until
// new rows use them.
TEST_F(FavoriteTableTest, DeletingGivesPagesBackOnNewFilesAndOlderFilesReuseThem)
{
    const std::vector<unsigned char> image(600000, 0x33);
    struct Case {
        const char* what;
        bool madeBefore; // made with SQLite's defaults, without auto-vacuum
    };
    for (const Case& c : {Case{"new file", false}, Case{"file made with the defaults", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove("imagedata.db");
        if (c.madeBefore) MakeFileOfTheOldLayout();
        test::FavoriteFile db;
        ASSERT_TRUE(db.Open());
        std::vector<FavoriteId> ids;
        for (int i = 0; i < 6; ++i) ids.push_back(Insert(db, L"f" + std::to_wstring(i), L"2020-1-1 00:00:00", image));
        RawDb raw;
        const int pagesBefore = PragmaValue(raw, "PRAGMA page_count;");

        for (int i = 0; i < 5; ++i) EXPECT_TRUE(db.DeleteFavorite(ids[static_cast<size_t>(i)])) << i;
        // The wanted state is already reached, so deleting an id twice counts as a success.
        EXPECT_TRUE(db.DeleteFavorite(ids[0])) << "already gone: no failure";
        EXPECT_EQ(raw.Column("SELECT name FROM tbl_favorite;"), std::vector<std::string>{"f5"});
        EXPECT_EQ(raw.Column("PRAGMA integrity_check;"), std::vector<std::string>{"ok"});
        const int pagesAfter = PragmaValue(raw, "PRAGMA page_count;");
        if (c.madeBefore) {
            EXPECT_EQ(pagesAfter, pagesBefore) << "the file keeps its size";
            EXPECT_GT(PragmaValue(raw, "PRAGMA freelist_count;"), 0);
            // The freed pages take the next favorites: the file does not grow for them.
            for (int i = 0; i < 5; ++i) Insert(db, L"again", L"2020-1-2 00:00:00", image);
            // Five favorites as large as the five deleted ones fit exactly into the freed pages.
            EXPECT_EQ(PragmaValue(raw, "PRAGMA page_count;"), pagesBefore);
        } else {
            // With pages of 65536 bytes an image of 600000 takes about ten, so some sixty pages
            // shrink to little more than ten. The factor 3 leaves room for the pages that hold no
            // image.
            EXPECT_LT(pagesAfter * 3, pagesBefore) << "the pages of five of six favorites given back";
            EXPECT_EQ(PragmaValue(raw, "PRAGMA freelist_count;"), 0);
        }
        EXPECT_EQ(raw.Column("PRAGMA integrity_check;"), std::vector<std::string>{"ok"});
        // Giving pages back can move those from the end of the file into the gaps. The last
        // favorite inserted is the one left, so its image is the likeliest to have been moved and
        // has to be whole still.
        EXPECT_EQ(db.SelectFavoriteImage(ids[5]), image);
    }
}

TEST_F(FavoriteTableTest, RenamingChangesOnlyTheName)
{
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    const FavoriteId first = Insert(db, L"first", L"2015-7-3 09:05:01");
    const FavoriteId second = Insert(db, L"second", L"2015-7-4 09:05:01");
    EXPECT_TRUE(db.Renamed(first, L"a & b \U0001F600 'quoted'"));
    // Unlike deleting, renaming a row that does not exist is reported as not done.
    EXPECT_FALSE(db.Renamed(9999, L"nobody"));
    const std::vector<FavoriteRow> rows = List(db);
    ASSERT_EQ(rows.size(), 2u);
    // The second row is a day newer and so is listed first; the renamed one keeps its time and
    // with it its place.
    EXPECT_EQ(rows[0].id, second);
    EXPECT_EQ(rows[0].name, L"second");
    EXPECT_EQ(rows[1].name, L"a & b \U0001F600 'quoted'");
    EXPECT_EQ(rows[1].time, L"2015-7-3 09:05:01");
    EXPECT_EQ(db.SelectFavoriteImage(first), (std::vector<unsigned char>{1, 2, 3}));
}

TEST_F(FavoriteTableTest, RenamingLeavesTheFileAsLargeAsBefore)
{
    // Several pages of image: a new name makes the row another size, and SQLite writes all of it anew.
    std::vector<unsigned char> image(1500000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 13 + i / 509);
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    const FavoriteId older = Insert(db, L"older", L"2020-1-1 00:00:00", image);
    // Put between two others of the same size, so its old pages do not simply lie at the end of
    // the file when the row is written anew.
    const FavoriteId id = Insert(db, L"short", L"2020-1-2 00:00:00", image);
    Insert(db, L"newer", L"2020-1-3 00:00:00", image);
    RawDb raw;
    const int pagesBefore = PragmaValue(raw, "PRAGMA page_count;");
    // Starts from an empty free list, so any free page found after a rename was left there by that
    // rename.
    ASSERT_EQ(PragmaValue(raw, "PRAGMA freelist_count;"), 0);
    // A longer name, a shorter one and then the same again, which changes nothing in the row's
    // size. They run one after another on one row, so a small loss per rename would add up.
    for (const wchar_t* name : {L"a much longer name than before", L"s", L"s"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_TRUE(db.Renamed(id, name));
        // The image takes about 23 pages of 65536 bytes, so a second copy left in the file would
        // go far beyond the one page allowed.
        EXPECT_LE(PragmaValue(raw, "PRAGMA page_count;"), pagesBefore + 1) << "no image's worth of pages kept";
        EXPECT_EQ(PragmaValue(raw, "PRAGMA freelist_count;"), 0);
    }
    EXPECT_EQ(raw.Column("PRAGMA integrity_check;"), std::vector<std::string>{"ok"});
    EXPECT_EQ(raw.Column("SELECT name FROM tbl_favorite ORDER BY id;"),
              (std::vector<std::string>{"older", "s", "newer"}));
    EXPECT_EQ(db.SelectFavoriteImage(id), image);
    EXPECT_EQ(db.SelectFavoriteImage(older), image);
}

TEST_F(FavoriteTableTest, AFailingDeleteOrRenameReturnsItsOwnFailureAndChangesNothing)
{
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    const FavoriteId id = Insert(db, L"kept", L"2015-7-3 09:05:01");
    RawDb raw;
    // ABORT undoes the statement and makes it fail with SQLITE_CONSTRAINT, code 19. The triggers
    // are made over the other connection and live in the file, so the object under test meets them
    // like any constraint.
    raw.Exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON tbl_favorite BEGIN SELECT RAISE(ABORT, 'no'); END;");
    raw.Exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON tbl_favorite BEGIN SELECT RAISE(ABORT, 'no'); END;");
    const std::wregex refused = ErrorPattern(L"SQLITE_CONSTRAINT", 19, L"constraint failed");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // From the second attempt on, earlier failures are in the log: each result is its own alone.
        const db::Result deleted = db.DeleteFavorite(id);
        EXPECT_EQ(SQLITE_CONSTRAINT, deleted.code);
        EXPECT_TRUE(std::regex_match(deleted.text, refused)) << testing::PrintToString(deleted.text);
        // Starts as true, so the false below has to come from the failing call.
        bool renamed = true;
        const db::Result renaming = db.RenameFavorite(id, L"changed", renamed);
        EXPECT_EQ(SQLITE_CONSTRAINT, renaming.code);
        EXPECT_TRUE(std::regex_match(renaming.text, refused)) << testing::PrintToString(renaming.text);
        EXPECT_FALSE(renamed);
    }
    // Two passes with one delete and one rename each make four messages. The part before the
    // bracket cannot run across a closing bracket, so each repetition covers exactly one message.
    const std::wregex fourTimes(L"(time : [^\\]]*\\[19\\] : constraint failed){4}");
    EXPECT_TRUE(std::regex_match(db.lastError, fourTimes)) << "the log keeps them all: " << testing::PrintToString(db.lastError);
    EXPECT_EQ(raw.Column("SELECT name FROM tbl_favorite;"), std::vector<std::string>{"kept"});
    // No transaction was left open behind the failures: the other connection can write, and so can we.
    raw.Exec("DROP TRIGGER refuse_delete;");
    raw.Exec("DROP TRIGGER refuse_update;");
    // The same calls that failed above now succeed on the same object, so the failures left
    // nothing behind in it either.
    EXPECT_TRUE(db.Renamed(id, L"changed"));
    EXPECT_TRUE(db.DeleteFavorite(id));
    EXPECT_TRUE(raw.Column("SELECT name FROM tbl_favorite;").empty());
}
