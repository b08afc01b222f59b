/*
 * Checks that a name holding half of a UTF-16 surrogate pair is repaired with U+FFFD before it is
 * stored. One test runs WithLoneSurrogatesReplaced over a table of names. The other sends such
 * names through InsertFavorite and Renamed and reads the column back as hex over a separate
 * handle.
 */
#include "favorites/FavoriteName.h"

#include "tests/FavoriteFile.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FavoriteName, LoneSurrogatesBecomeTheReplacementCharacterAndPairsStay)
{
    // 0xD83D is a high surrogate (D800 to DBFF) and 0xDE00 a low one (DC00 to DFFF); in this order
    // they form U+1F600.
    const wchar_t high = 0xD83D, low = 0xDE00, fffd = 0xFFFD;
    const struct {
        const char* what;
        std::wstring name;
        std::wstring stored;
    } cases[] = {
        {"plain text", L"Alpha & Beta", L"Alpha & Beta"},
        {"empty", L"", L""},
        {"a valid pair", std::wstring{L'a', high, low, L'b'}, std::wstring{L'a', high, low, L'b'}},
        {"two pairs in a row", std::wstring{high, low, high, low}, std::wstring{high, low, high, low}},
        {"lone high before a letter", std::wstring{L'a', high, L'b'}, std::wstring{L'a', fffd, L'b'}},
        {"lone low", std::wstring{L'a', low, L'b'}, std::wstring{L'a', fffd, L'b'}},
        {"high at the end", std::wstring{L'a', high}, std::wstring{L'a', fffd}},
        {"low at the start", std::wstring{low, L'a'}, std::wstring{fffd, L'a'}},
        {"a reversed pair", std::wstring{low, high}, std::wstring{fffd, fffd}},
        {"two highs, then a low", std::wstring{high, high, low}, std::wstring{fffd, high, low}},
        {"a pair, then a lone low", std::wstring{high, low, low}, std::wstring{high, low, fffd}},
        {"U+FFFD itself and the last BMP characters", std::wstring{fffd, 0xFFFF, 0xE000}, std::wstring{fffd, 0xFFFF, 0xE000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.stored, WithLoneSurrogatesReplaced(c.name));
    }
}

// What SQLite holds, byte for byte, after an add and a rename of names with lone surrogates: UTF-8
// with EF BF BD in their places, and the characters after them kept.
TEST(FavoriteName, AddedAndRenamedNamesAreStoredAsValidText)
{
    // Declared first and so destroyed last, after both database objects are gone.
    test::TempWorkDir dir;
    test::FavoriteFile db;
    ASSERT_TRUE(db.Open());
    const unsigned char bytes[] = {1, 2, 3};
    const int64_t id = db.InsertFavorite(std::wstring{L'a', 0xD83D, L'b'}, L"2015-7-3 09:05:01", bytes, 3, bytes, 3, 1, 1);
    test::RawDb raw;
    EXPECT_EQ(raw.Column("SELECT hex(name) FROM tbl_favorite"), std::vector<std::string>{"61EFBFBD62"});
    EXPECT_TRUE(db.Renamed(id, std::wstring{0xDE00, L'x', 0xD83D, 0xDE00, 0xD83D}));
    // Traced: the lone DE00 gives EFBFBD, x gives 78, the pair D83D DE00 stays as F09F9880, and
    // the D83D at the end gives EFBFBD again.
    EXPECT_EQ(raw.Column("SELECT hex(name) FROM tbl_favorite"), std::vector<std::string>{"EFBFBD78F09F9880EFBFBD"});
}

} // namespace
