/*
 * Pins down the byte layout of stored images and the text form of favorite times. Blobs are a
 * 40-byte header, an optional colour table and rows padded to four bytes. The helpers build such
 * blobs in memory, and the tests compare the size functions with worked figures and feed good and
 * damaged blobs to ValidateBlob. The time tests send texts through formatter and parser and back,
 * then try texts the parser must refuse.
 */
#include "favorites/BlobLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Fills in a consistent header; members not set here keep the defaults of BlobHeader. A height of
// zero or less counts as no rows, so the image size becomes 0 instead of a huge unsigned number.
BlobHeader MakeHeader(int32_t width, int32_t height, uint16_t bitsPerPixel)
{
    BlobHeader header;
    header.headerSize = 40;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitsPerPixel = bitsPerPixel;
    header.imageSize = static_cast<uint32_t>(RowBytes(width, bitsPerPixel) * (height > 0 ? height : 0));
    return header;
}

// A blob of exactly the length its header asks for (or `size` bytes when given).
std::vector<uint8_t> MakeBlob(const BlobHeader& header, size_t size)
{
    // The pixels stay zero, since only the layout matters. A buffer too short for a whole header
    // is left without one, because writing it would run past the end.
    std::vector<uint8_t> blob(size, 0);
    if (size >= kBlobHeaderSize)
        WriteBlobHeader(header, blob.data());
    return blob;
}

// BlobSize answers 0 for a shape it refuses, and the blob is then empty.
std::vector<uint8_t> MakeBlob(const BlobHeader& header)
{
    return MakeBlob(header, BlobSize(header.width, header.height, header.bitsPerPixel));
}

TEST(BlobLayout, SizesOfTheStoredImages)
{
    struct Case {
        int width, height, bitsPerPixel;
        size_t rowBytes, colourEntries, blobSize;
    };
    // Example for 33 x 2 at 1 bit: 33 bits need 5 bytes, padded to 8 per row, so two rows take 16.
    // Two colour entries of 4 bytes add 8, and with the header the blob has 40 + 8 + 16 = 64
    // bytes.
    const Case cases[] = {
        {1920, 1080, 32, 7680, 0, 8294440},  // a full-HD capture
        {150, 150, 32, 600, 0, 90040},       // every preview
        {3, 1, 24, 12, 0, 52},               // 9 bytes of pixels, 3 of padding
        {4, 2, 24, 12, 0, 64},
        {1, 1, 32, 4, 0, 44},
        {3, 3, 8, 4, 256, 40 + 1024 + 12},   // 256 colour entries between header and rows
        {33, 2, 1, 8, 2, 40 + 8 + 16},
        {9, 1, 4, 8, 16, 40 + 64 + 8},
        {3, 1, 16, 8, 0, 48},
        {7680, 4320, 32, 30720, 0, 40 + 30720ull * 4320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bitsPerPixel);
        EXPECT_EQ(RowBytes(c.width, c.bitsPerPixel), c.rowBytes);
        EXPECT_EQ(ColourTableEntries(c.bitsPerPixel), c.colourEntries);
        EXPECT_EQ(BlobSize(c.width, c.height, c.bitsPerPixel), c.blobSize);

        std::vector<uint8_t> blob = MakeBlob(MakeHeader(c.width, c.height, static_cast<uint16_t>(c.bitsPerPixel)));
        auto info = ValidateBlob(blob.data(), blob.size());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->colourEntries, c.colourEntries);
        // Colour entries take 4 bytes each, so at 8 bits per pixel the rows begin at 40 + 4 * 256
        // = 1064.
        EXPECT_EQ(info->pixelOffset, 40 + 4 * c.colourEntries);
        EXPECT_EQ(info->rowBytes, c.rowBytes);
        EXPECT_EQ(info->pixelOffset + info->pixelBytes, c.blobSize);
    }
}

TEST(BlobLayout, HeaderIsLittleEndianAtFixedOffsets)
{
    // Each byte of these numbers differs from its neighbours, so a swapped byte order or a shifted
    // field shows: 0x01020304 must be stored as 4, 3, 2, 1.
    BlobHeader header = MakeHeader(0x01020304, 0x05060708, 32);
    header.compression = 0x11223344;
    header.coloursUsed = 0xA1B2C3D4;
    uint8_t bytes[40] = {};
    WriteBlobHeader(header, bytes);
    const uint8_t expected[16] = {40, 0, 0, 0, 4, 3, 2, 1, 8, 7, 6, 5, 1, 0, 32, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
    // The lowest byte comes first, so offset 16 starts the compression field and offset 32 the
    // colours used.
    EXPECT_EQ(bytes[16], 0x44);
    EXPECT_EQ(bytes[32], 0xD4);

    BlobHeader back = ReadBlobHeader(bytes);
    EXPECT_EQ(back.width, header.width);
    EXPECT_EQ(back.height, header.height);
    EXPECT_EQ(back.compression, header.compression);
    EXPECT_EQ(back.coloursUsed, header.coloursUsed);
}

TEST(BlobLayout, RejectsBlobsThatCannotBeDecodedSafely)
{
    // The base case has 9 bytes of pixels per row, padded to 12; two rows and the header make 64
    // bytes.
    const BlobHeader good = MakeHeader(3, 2, 24);
    struct Case {
        const char* what;
        BlobHeader header;
        long sizeDelta;  // bytes added to (or taken from) the exact length
    };
    // Changes a copy, so each case differs from the good header in one field and the cases do not
    // affect each other.
    auto with = [&](auto change) {
        BlobHeader h = good;
        change(h);
        return h;
    };
    const Case cases[] = {
        {"one byte short of the last row", good, -1},
        {"header size 12", with([](BlobHeader& h) { h.headerSize = 12; }), 0},
        {"header size 124", with([](BlobHeader& h) { h.headerSize = 124; }), 0},
        {"zero width", with([](BlobHeader& h) { h.width = 0; }), 0},
        {"negative width", with([](BlobHeader& h) { h.width = -3; }), 0},
        {"zero height", with([](BlobHeader& h) { h.height = 0; }), 0},
        {"top-down (negative height)", with([](BlobHeader& h) { h.height = -2; }), 0},
        {"two planes", with([](BlobHeader& h) { h.planes = 2; }), 0},
        {"0 bits per pixel", with([](BlobHeader& h) { h.bitsPerPixel = 0; }), 0},
        {"7 bits per pixel", with([](BlobHeader& h) { h.bitsPerPixel = 7; }), 0},
        {"64 bits per pixel", with([](BlobHeader& h) { h.bitsPerPixel = 64; }), 0},
        {"compressed", with([](BlobHeader& h) { h.compression = 3; }), 0},
        {"colours used without a table", with([](BlobHeader& h) { h.coloursUsed = 1; }), 0},
        {"image size beyond the end", with([](BlobHeader& h) { h.imageSize += 1; }), 0},
        {"width above the limit", with([](BlobHeader& h) { h.width = kMaxBlobSide + 1; }), 0},
        {"height at INT32_MAX", with([](BlobHeader& h) { h.height = INT32_MAX; }), 0},
        {"width INT32_MIN", with([](BlobHeader& h) { h.width = INT32_MIN; }), 0},
    };
    const size_t exact = BlobSize(3, 2, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The length is that of the good header plus the delta, whatever the changed header says;
        // -1 gives 63 bytes.
        std::vector<uint8_t> blob = MakeBlob(c.header, static_cast<size_t>(static_cast<long>(exact) + c.sizeDelta));
        EXPECT_FALSE(ValidateBlob(blob.data(), blob.size()).has_value());
    }
    // Without this check the rejections above could all come from a fault in the base header.
    std::vector<uint8_t> blob = MakeBlob(good, exact);
    EXPECT_TRUE(ValidateBlob(blob.data(), blob.size()).has_value()) << "the unchanged header is valid";
}

TEST(BlobLayout, RejectsShortAndAbsurdBlobs)
{
    std::vector<uint8_t> header = MakeBlob(MakeHeader(1, 1, 32), 40);
    // A single pixel at 32 bits needs 40 + 4 = 44 bytes, so every length from 0 to 43 is too
    // short.
    for (size_t size = 0; size < 44; ++size)
        EXPECT_FALSE(ValidateBlob(header.data(), size).has_value()) << size << " bytes";
    EXPECT_FALSE(ValidateBlob(nullptr, 100).has_value());

    // 8 bpp: the colour table must be there in full before any row.
    std::vector<uint8_t> palette = MakeBlob(MakeHeader(4, 1, 8), 40 + 1024);
    // The full size would be 40 + 1024 + 4 = 1068 bytes. This blob ends at 1064, right after the
    // table, and lacks its only row.
    EXPECT_FALSE(ValidateBlob(palette.data(), palette.size()).has_value());

    // Each side within the limit, but too many pixels; and sides whose product overflows 32 bits.
    for (auto [w, h] : {std::pair{kMaxBlobSide, kMaxBlobSide}, std::pair{65536, 65536}, std::pair{32768, 8193}}) {
        // A short buffer avoids allocating gigabytes. As it would be too short for these shapes
        // anyway, the BlobSize check below shows that the shape itself is refused: 32768 x 8193 is
        // one row more than the largest accepted one.
        std::vector<uint8_t> blob = MakeBlob(MakeHeader(w, h, 32), 4096);
        EXPECT_FALSE(ValidateBlob(blob.data(), blob.size()).has_value()) << w << "x" << h;
        EXPECT_EQ(BlobSize(w, h, 32), 0u);
    }
    // The largest accepted shape still sizes exactly.
    EXPECT_EQ(BlobSize(kMaxBlobSide, 8192, 32), 40u + 32768u * 4u * 8192u);
}

// Zero is the size functions' answer for a refused shape, so callers have to treat it as a failure
// and not as an empty image.
TEST(BlobLayout, SizeFunctionsRefuseNonsense)
{
    EXPECT_EQ(RowBytes(0, 32), 0u);
    EXPECT_EQ(RowBytes(-1, 32), 0u);
    EXPECT_EQ(RowBytes(5, 0), 0u);
    // No wrap-around: either the true row length or 0 where size_t cannot hold it.
    EXPECT_EQ(RowBytes(INT32_MAX, 32), sizeof(size_t) >= 8 ? static_cast<size_t>(8589934588ull) : size_t{0});
    EXPECT_EQ(BlobSize(0, 10, 32), 0u);
    EXPECT_EQ(BlobSize(10, -10, 32), 0u);
    EXPECT_EQ(BlobSize(10, 10, 12), 0u);
    // Depths of 16 bits and more have no colour table, and impossible depths also give 0. The
    // result therefore does not tell whether a depth is valid.
    for (int bpp : {0, 9, 16, 24, 32, 255})
        EXPECT_EQ(ColourTableEntries(bpp), 0u) << bpp;
}

TEST(FavoriteTime, FormatsMonthAndDayWithoutZerosAndTimeWithTwoDigits)
{
    struct Case {
        DateTimeFields time;
        const wchar_t* text;
    };
    const Case cases[] = {
        {{2015, 7, 3, 9, 5, 1}, L"2015-7-3 09:05:01"},
        {{2015, 9, 30, 23, 59, 59}, L"2015-9-30 23:59:59"},
        {{2015, 10, 1, 0, 0, 0}, L"2015-10-1 00:00:00"},
        {{2024, 12, 31, 12, 30, 7}, L"2024-12-31 12:30:07"},
    };
    // Parsed values are compared by formatting them again, which covers all six fields at once.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFavoriteTimeText(c.time), c.text);
        auto parsed = ParseFavoriteTime(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(FormatFavoriteTimeText(*parsed), c.text) << "parsing is the inverse of formatting";
    }
    EXPECT_EQ(FormatFavoriteTimeTextA({2015, 7, 3, 1, 5, 9}), "2015-7-3 01:05:09");
}

// Covers missing parts, spaces at either end, wrong or doubled separators, values just out of
// range such as month 13, day 0, hour 24 and minute 60, and a year too large for 32 bits.
TEST(FavoriteTime, ParserRejectsWhatIsNotATimeText)
{
    for (const wchar_t* text : {L"", L"garbage", L"2015-7-3", L"2015-7-3 09:05", L"2015-7-3 09:05:01 ", L" 2015-7-3 09:05:01",
                                L"2015/7/3 09:05:01", L"2015-13-3 09:05:01", L"2015-7-0 09:05:01", L"2015-7-3 24:00:00",
                                L"2015-7-3 09:60:00", L"2015--7-3 09:05:01", L"99999999999-7-3 09:05:01"})
        EXPECT_FALSE(ParseFavoriteTime(text).has_value()) << '"' << testing::PrintToString(std::wstring(text)) << '"';
    // The parser accepts more than the formatter writes, so such a text does not survive a round
    // trip unchanged: this one would come back as 2015-7-3 09:05:01.
    EXPECT_TRUE(ParseFavoriteTime(L"2015-07-03 9:5:1").has_value()) << "zero-filled or short fields still parse";
}

}  // namespace
