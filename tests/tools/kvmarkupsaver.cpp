// Saves a favorite's shapes over and over, for the test that kills a save from outside
// (tests/e2e/test_markup_kill.py). Works on imagedata.db in the working directory.
//
//   kvmarkupsaver setup  makes the file with one favorite of a 1920 x 1080 image and the shapes A,
//                        prints "ready" and exits
//   kvmarkupsaver loop   stores the shapes B, C, A, B, ... with their previews through the favorites'
//                        table, as the application saves them, printing "saving" once the first is
//                        stored; runs until killed (exits with 1 on a failure)
//
// The shapes X of seed s and length n are the bytes (s + 7 i) & 255, i = 0..n-1, stored with the count
// of redactions r and, as the favorite's preview, n' bytes of the value p:
//   A: s 0x41, n 15000, r 1, p 0xA1, n' 90040 (the length of the preview stored: written in place)
//   B: s 0x42, n 21000, r 2, p 0xB2, n' 90040
//   C: s 0x43, n  9000, r 3, p 0xC3, n' 30040 (another length: the whole row written anew)
#include "favorites/FavoriteTable.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

struct Kind {
    unsigned char seed;
    size_t length;
    int redactions;
    unsigned char previewValue;
    size_t previewLength;
};

constexpr Kind kKinds[] = {
    {0x41, 15000, 1, 0xA1, 90040},
    {0x42, 21000, 2, 0xB2, 90040},
    {0x43, 9000, 3, 0xC3, 30040},
};

StoredMarkup MarkupOf(const Kind& kind)
{
    StoredMarkup markup;
    markup.format = 1;
    markup.redactions = kind.redactions;
    for (size_t i = 0; i < kind.length; ++i) markup.shapes.push_back(static_cast<unsigned char>(kind.seed + 7 * i));
    return markup;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    CDatabase database;
    RegisterFavoriteSchema(database);
    if (!database.Open()) {
        std::fwprintf(stderr, L"open: %ls\n", database.lastError.c_str());
        return 1;
    }
    FavoriteTable table(database);
    if (std::wcscmp(argv[1], L"setup") == 0) {
        std::vector<unsigned char> image(40 + 1920 * 1080 * 4);
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 13 + i / 4099);
        const std::vector<unsigned char> preview(kKinds[0].previewLength, kKinds[0].previewValue);
        const StoredMarkup markup = MarkupOf(kKinds[0]);
        try {
            table.InsertFavorite(L"edited", L"2026-1-2 03:04:05", image.data(), static_cast<int>(image.size()),
                preview.data(), static_cast<int>(preview.size()), 1920, 1080, &markup);
        } catch (const CDatabase::CSQLite3Exception& e) {
            std::fwprintf(stderr, L"insert: %ls\n", e.message.c_str());
            return 1;
        }
        std::puts("ready");
        return 0;
    }
    if (std::wcscmp(argv[1], L"loop") != 0) return 2;
    std::vector<StoredMarkup> markups;
    std::vector<std::vector<unsigned char>> previews;
    for (const Kind& kind : kKinds) {
        markups.push_back(MarkupOf(kind));
        previews.emplace_back(kind.previewLength, kind.previewValue);
    }
    for (size_t turn = 1;; ++turn) {
        const size_t k = turn % markups.size();
        bool saved = false;
        const db::Result result = table.SaveMarkup(1, markups[k], previews[k].data(), static_cast<int>(previews[k].size()), saved);
        if (!result || !saved) {
            std::fwprintf(stderr, L"save: %ls\n", result.text.c_str());
            return 1;
        }
        if (turn == 1) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}
