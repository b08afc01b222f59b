// The favorites' shapes in tbl_markup beside their rows: the table made only by the first favorite
// stored with shapes, each write one transaction, the image's bytes never rewritten by a save of the
// shapes, damaged rows read as none, and the image replaced with its old pixels gone from the file.
#include "tests/FavoriteFile.h"

#include "db/Statement.h"
#include "favorites/BlobLayout.h"
#include "tests/TestSupport.h"
#include "tests/favorites/GeneratedBlob.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using test::RawDb;
using Bytes = std::vector<unsigned char>;

constexpr const char* kFavoriteSql = "CREATE TABLE tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, "
                                     "image BLOB, previewimage BLOB, imagecx INT2, imagecy INT2)";

std::string FileBytes(const char* name)
{
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Where the bytes are found in the file; npos where they are not.
size_t FoundAt(const std::string& file, const Bytes& run)
{
    return file.find(std::string(run.begin(), run.end()));
}

std::vector<std::string> Tables()
{
    return RawDb().Column("SELECT name || ': ' || sql FROM sqlite_master ORDER BY name");
}

StoredMarkup Markup(size_t size, unsigned char seed, int redactions)
{
    StoredMarkup markup;
    markup.format = 1;
    for (size_t i = 0; i < size; ++i) markup.shapes.push_back(static_cast<unsigned char>(seed + i * 7));
    markup.redactions = redactions;
    return markup;
}

// A 32-bit image blob whose pixels hold a run of 64 bytes found nowhere else, at its middle.
struct ImageWithSecret {
    Bytes blob;
    Bytes secret;
    ImageWithSecret(int width, int height, int seed) : blob(test::GeneratedBlob(width, height, 32, seed))
    {
        uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(seed);
        for (int i = 0; i < 64; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            secret.push_back(static_cast<unsigned char>(state));
        }
        std::copy(secret.begin(), secret.end(), blob.begin() + static_cast<std::ptrdiff_t>(blob.size() / 2));
    }
};

class FavoriteMarkup : public testing::Test {
protected:
    FavoriteMarkup() { EXPECT_TRUE(db.Open()) << db.lastError; }

    FavoriteId Insert(const Bytes& image, const StoredMarkup* markup = nullptr, const Bytes& preview = Bytes(90040, 0x44))
    {
        return db.InsertFavorite(L"edited", L"2026-1-2 03:04:05", image.data(), static_cast<int>(image.size()),
            preview.data(), static_cast<int>(preview.size()), 64, 48, markup);
    }
    bool Save(FavoriteId id, const StoredMarkup& markup, const Bytes& preview)
    {
        bool saved = false;
        const db::Result result = db.SaveMarkup(id, markup, preview.data(), static_cast<int>(preview.size()), saved);
        EXPECT_TRUE(result) << result.text;
        return saved;
    }
    int Select(FavoriteId id, StoredMarkup& markup) { return db.SelectMarkup(id, markup); }
    // The count each of the row reads hands over.
    std::vector<int> RedactionsRead(FavoriteId id)
    {
        std::vector<int> counts;
        db.SelectFavorite(id, [&](const FavoriteRow& row) { counts.push_back(row.redactions); });
        db.SelectWholeFavorite(id, [&](const FavoriteRow& row) { counts.push_back(row.redactions); });
        db.SelectFavoriteRows({id}, [&](size_t, const FavoriteRow* row) { counts.push_back(row ? row->redactions : -1); });
        return counts;
    }

    test::TempWorkDir dir;
    test::FavoriteFile db;
};

TEST_F(FavoriteMarkup, AFileWithoutAnEditedFavoriteHasNoTableOfShapesTheFirstOneMakesItBesideTheUnchangedFavorites)
{
    const Bytes image = test::GeneratedBlob(64, 48, 32, 1);
    const FavoriteId plain = Insert(image);
    // Nothing that needs no shapes makes the table: a save without shapes, a read, a delete.
    EXPECT_TRUE(Save(plain, StoredMarkup{}, Bytes(90040, 0x45)));
    StoredMarkup read;
    EXPECT_EQ(SQLITE_DONE, Select(plain, read));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), RedactionsRead(plain));
    EXPECT_TRUE(db.DeleteFavorite(Insert(image)));
    EXPECT_EQ((std::vector<std::string>{std::string("tbl_favorite: ") + kFavoriteSql}), Tables());

    const StoredMarkup markup = Markup(15000, 3, 2);
    const FavoriteId edited = Insert(image, &markup);
    EXPECT_EQ((std::vector<std::string>{std::string("tbl_favorite: ") + kFavoriteSql,
                  "tbl_markup: CREATE TABLE tbl_markup(favorite INTEGER PRIMARY KEY, format INTEGER, shapes BLOB, "
                  "redactions INTEGER)"}),
        Tables());
    ASSERT_EQ(SQLITE_ROW, Select(edited, read));
    EXPECT_EQ(markup.format, read.format);
    EXPECT_EQ(markup.shapes, read.shapes);
    EXPECT_EQ(2, read.redactions);
    EXPECT_EQ((std::vector<int>{2, 2, 2}), RedactionsRead(edited));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), RedactionsRead(plain));
    // The favorite's own row as any other: the described columns and the image's bytes.
    EXPECT_EQ(image, db.SelectFavoriteImage(edited));
    EXPECT_EQ((std::vector<std::string>{"edited|64|48"}),
        RawDb().Column("SELECT name || '|' || imagecx || '|' || imagecy FROM tbl_favorite WHERE id = " +
                       std::to_string(edited)));
}

TEST_F(FavoriteMarkup, AnInsertWithShapesIsOneUnitAFailureLeavesNeitherRowNorTheTable)
{
    struct Case {
        const char* what;
        const char* setUp; // on the test's own connection to the file
        const char* tablesLeft;
    };
    const Case cases[] = {
        // The favorite's row refused after the table was made in the same transaction.
        {"favorite refused", "CREATE TEMP TRIGGER refuse AFTER INSERT ON main.tbl_favorite BEGIN SELECT RAISE(ABORT, 'no'); END;",
            "tbl_favorite"},
        // The shapes' row refused after the favorite's was written.
        {"shapes refused",
            "CREATE TABLE tbl_markup(favorite INTEGER PRIMARY KEY, format INTEGER, shapes BLOB, redactions INTEGER "
            "CHECK(redactions < 5));",
            "tbl_favorite tbl_markup"},
    };
    const Bytes image = test::GeneratedBlob(64, 48, 32, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawDb raw;
        raw.Exec("DROP TABLE IF EXISTS tbl_markup; DELETE FROM tbl_favorite;");
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db.Connection(), "DROP TRIGGER IF EXISTS temp.refuse;", nullptr, nullptr, nullptr));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db.Connection(), c.setUp, nullptr, nullptr, nullptr)) << sqlite3_errmsg(db.Connection());
        const StoredMarkup markup = Markup(100, 1, 7);
        EXPECT_THROW(Insert(image, &markup), CDatabase::CSQLite3Exception);
        EXPECT_EQ((std::vector<std::string>{"0"}), raw.Column("SELECT count(*) FROM tbl_favorite"));
        EXPECT_EQ((std::vector<std::string>{c.tablesLeft}),
            raw.Column("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master ORDER BY name)"));
        EXPECT_EQ(1, sqlite3_get_autocommit(db.Connection())) << "no transaction left open";
    }
}

TEST_F(FavoriteMarkup, SavingShapesReplacesThemAndThePreviewAndLeavesTheImageOnItsPages)
{
    const ImageWithSecret image(640, 480, 3);
    const StoredMarkup first = Markup(15000, 1, 1);
    const FavoriteId id = Insert(image.blob, &first);
    const size_t imageAt = FoundAt(FileBytes("imagedata.db"), image.secret);
    ASSERT_NE(std::string::npos, imageAt);

    struct Step {
        const char* what;
        StoredMarkup markup;
        Bytes preview;
    };
    const Step steps[] = {
        {"other shapes, a preview of the same length (written in place)", Markup(16000, 9, 3), Bytes(90040, 0x61)},
        {"a preview of another length (the row written anew)", Markup(200, 5, 0), Bytes(30040, 0x62)},
        {"no shapes left: their row goes", StoredMarkup{}, Bytes(90040, 0x63)},
        {"shapes again", Markup(15000, 2, 1), Bytes(90040, 0x64)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(Save(id, step.markup, step.preview));
        StoredMarkup read;
        if (step.markup.shapes.empty()) {
            EXPECT_EQ(SQLITE_DONE, Select(id, read));
        } else {
            ASSERT_EQ(SQLITE_ROW, Select(id, read));
            EXPECT_EQ(step.markup.shapes, read.shapes);
            EXPECT_EQ(step.markup.redactions, read.redactions);
        }
        EXPECT_EQ((std::vector<int>{step.markup.redactions, step.markup.redactions, step.markup.redactions}), RedactionsRead(id));
        db.SelectFavorite(id, [&](const FavoriteRow& row) {
            EXPECT_EQ(step.preview, Bytes(row.previewBytes, row.previewBytes + row.previewLength));
        });
        EXPECT_EQ(image.blob, db.SelectFavoriteImage(id));
    }
    // The row written anew gave the pages of the old one, a copy of the image, back to the file system.
    EXPECT_EQ((std::vector<std::string>{"0"}), RawDb().Column("PRAGMA freelist_count"));
    // The same-length previews were written over the old one: the image's pages were not touched.
    // (Only the save of another length wrote the row anew; the image then moved with it.)
    const Bytes preview(90040, 0x65);
    const size_t movedTo = FoundAt(FileBytes("imagedata.db"), image.secret);
    ASSERT_TRUE(Save(id, Markup(15000, 4, 2), preview));
    EXPECT_EQ(movedTo, FoundAt(FileBytes("imagedata.db"), image.secret));

    // Shapes beyond what a read hands back are refused, and the favorite keeps what it had.
    {
        StoredMarkup huge = Markup(10, 1, 1);
        huge.shapes.resize(kMaxStoredShapes + 1);
        bool saved = true;
        const db::Result result = db.SaveMarkup(id, huge, preview.data(), static_cast<int>(preview.size()), saved);
        EXPECT_EQ(SQLITE_TOOBIG, result.code);
        EXPECT_FALSE(saved);
        StoredMarkup read;
        ASSERT_EQ(SQLITE_ROW, Select(id, read));
        EXPECT_EQ(Markup(15000, 4, 2).shapes, read.shapes);
    }

    // A favorite another program deleted: nothing is saved, and no table or row made for it.
    EXPECT_FALSE(Save(id + 100, Markup(100, 1, 1), preview));
    StoredMarkup none;
    EXPECT_EQ(SQLITE_DONE, Select(id + 100, none));
}

TEST_F(FavoriteMarkup, DeletingAFavoriteRemovesItsShapesAndANewFavoriteNeverTakesShapesLeftUnderItsId)
{
    const Bytes image = test::GeneratedBlob(64, 48, 32, 4);
    const StoredMarkup markup = Markup(500, 1, 2);
    const FavoriteId kept = Insert(image, &markup);
    const FavoriteId deleted = Insert(image, &markup);
    ASSERT_TRUE(db.DeleteFavorite(deleted));
    RawDb raw;
    EXPECT_EQ((std::vector<std::string>{std::to_string(kept)}), raw.Column("SELECT favorite FROM tbl_markup"));

    // A build that knew no shapes deleted the newest favorite and left its shapes; SQLite gives its id
    // to the next row.
    const FavoriteId orphaned = Insert(image, &markup);
    raw.Exec("DELETE FROM tbl_favorite WHERE id = " + std::to_string(orphaned) + ";");
    const FavoriteId next = Insert(image);
    ASSERT_EQ(orphaned, next);
    StoredMarkup read;
    EXPECT_EQ(SQLITE_DONE, Select(next, read));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), RedactionsRead(next));
}

TEST_F(FavoriteMarkup, RowsOfTheShapesTableWithValuesOutOfRangeAreReadAsNone)
{
    const Bytes image = test::GeneratedBlob(64, 48, 32, 5);
    const StoredMarkup markup = Markup(50, 1, 1);
    const FavoriteId id = Insert(image, &markup);
    struct Case {
        const char* values; // format, shapes, redactions
        uint32_t format;
        size_t shapes; // bytes handed over
        int redactions;
    };
    const Case cases[] = {
        {"1, x'0102', 3", 1, 2, 3},
        {"'one', x'0102', 3", 0, 2, 3},
        {"1.5, x'0102', 3", 0, 2, 3},
        {"-1, x'0102', 3", 0, 2, 3},
        {"4294967296, x'0102', 3", 0, 2, 3},
        {"4294967295, x'0102', 3", 4294967295u, 2, 3},
        {"1, NULL, 3", 1, 0, 3},
        {"1, x'', 3", 1, 0, 3},
        {"1, zeroblob(33554433), 3", 1, 0, 3},
        {"1, zeroblob(33554432), 3", 1, 33554432, 3},
        {"1, 'text', 3", 1, 4, 3},
        {"1, x'01', -4", 1, 1, 0},
        {"1, x'01', 'many'", 1, 1, 0},
        {"1, x'01', NULL", 1, 1, 0},
        {"1, x'01', 2.5", 1, 1, 0},
        {"1, x'01', 99999999999", 1, 1, 2147483647},
        {"NULL, NULL, NULL", 0, 0, 0},
    };
    RawDb raw;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        raw.Exec(std::string("REPLACE INTO tbl_markup VALUES(") + std::to_string(id) + ", " + c.values + ");");
        StoredMarkup read = Markup(10, 9, 9);
        ASSERT_EQ(SQLITE_ROW, Select(id, read));
        EXPECT_EQ(c.format, read.format);
        EXPECT_EQ(c.shapes, read.shapes.size());
        EXPECT_EQ(c.redactions, read.redactions);
        EXPECT_EQ((std::vector<int>{c.redactions, c.redactions, c.redactions}), RedactionsRead(id));
    }
    // A table of another form than ours, or none, made by another program while the file is open:
    // the favorites read as without shapes, and a delete works.
    for (const char* other : {"CREATE TABLE tbl_markup(favorite INTEGER PRIMARY KEY, other TEXT);", "SELECT 1;"}) {
        SCOPED_TRACE(other);
        raw.Exec(std::string("DROP TABLE IF EXISTS tbl_markup; ") + other);
        StoredMarkup read;
        EXPECT_EQ(SQLITE_DONE, Select(id, read));
        EXPECT_EQ((std::vector<int>{0, 0, 0}), RedactionsRead(id));
    }
    EXPECT_TRUE(db.DeleteFavorite(id));
}

TEST_F(FavoriteMarkup, ReplacingTheImageLeavesNoneOfItsOldPixelsInTheFileOrAJournal)
{
    struct Case {
        const char* what;
        int width, height; // of the new image
        bool oldLayout; // a file made with SQLite's defaults before this build's layout
    };
    const Case cases[] = {
        {"same size", 640, 480, false},
        {"another size", 600, 400, false},
        {"same size, a file of the old layout", 640, 480, true},
        {"another size, a file of the old layout", 600, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.Close();
        ::DeleteFileA("imagedata.db");
        if (c.oldLayout) RawDb().Exec(std::string(kFavoriteTableStep.sql));
        ASSERT_TRUE(db.Open());
        const ImageWithSecret old(640, 480, 6);
        const StoredMarkup markup = Markup(15000, 1, 2);
        const Bytes before = test::GeneratedBlob(64, 48, 32, 7);
        Insert(before);
        const FavoriteId id = Insert(old.blob, &markup);
        Insert(before);
        ASSERT_NE(std::string::npos, FoundAt(FileBytes("imagedata.db"), old.secret));

        const Bytes burnt = test::GeneratedBlob(c.width, c.height, 32, 8);
        const Bytes preview(90040, 0x71);
        const StoredMarkup applied = Markup(14000, 2, 0);
        bool replaced = false;
        const db::Result result = db.ReplaceImage(id, burnt.data(), static_cast<int>(burnt.size()), preview.data(),
            static_cast<int>(preview.size()), applied, replaced);
        ASSERT_TRUE(result) << result.text;
        EXPECT_TRUE(replaced);
        EXPECT_EQ(std::string::npos, FoundAt(FileBytes("imagedata.db"), old.secret)) << "the old pixels are gone";
        EXPECT_FALSE(::GetFileAttributesA("imagedata.db-journal") != INVALID_FILE_ATTRIBUTES &&
                     FoundAt(FileBytes("imagedata.db-journal"), old.secret) != std::string::npos);
        EXPECT_EQ(burnt, db.SelectFavoriteImage(id));
        RawDb raw;
        EXPECT_EQ((std::vector<std::string>{"ok"}), raw.Column("PRAGMA integrity_check"));
        EXPECT_EQ((std::vector<std::string>{std::to_string(c.width) + "x" + std::to_string(c.height)}),
            raw.Column("SELECT imagecx || 'x' || imagecy FROM tbl_favorite WHERE id = " + std::to_string(id)));
        StoredMarkup read;
        ASSERT_EQ(SQLITE_ROW, Select(id, read));
        EXPECT_EQ(applied.shapes, read.shapes);
        EXPECT_EQ((std::vector<int>{0, 0, 0}), RedactionsRead(id));
        // For that write only: the connection's other writes free pages as before.
        sqlite3_stmt* prepared = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db.Connection(), "PRAGMA secure_delete;", -1, &prepared, nullptr));
        const db::Statement pragma(prepared);
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(pragma.get()));
        EXPECT_EQ(0, sqlite3_column_int(pragma.get(), 0));
    }
    bool replaced = true;
    const Bytes some(100, 1);
    EXPECT_TRUE(db.ReplaceImage(12345, some.data(), 100, some.data(), 100, StoredMarkup{}, replaced));
    EXPECT_FALSE(replaced) << "no such favorite";
}

} // namespace
