// Byte layout of the image blobs in tbl_favorite (full image and preview) and the time text of a
// favorite. Plain functions on plain values: nothing here touches Win32, so they build and are tested
// natively as well.
//
// A blob is a device-independent bitmap in memory form: a 40-byte information header, a colour table
// of 2^bpp entries for 8 bits per pixel or less, then the pixel rows bottom-up, each padded to a
// multiple of 4 bytes. All fields are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

constexpr size_t kBlobHeaderSize = 40;

// Limits on what a stored blob may claim; they keep every size computation far from overflow and
// turn absurd headers away before anything is allocated or read. 7680 x 4320 fits with room to spare.
constexpr int32_t kMaxBlobSide = 32768;
constexpr uint64_t kMaxBlobPixels = uint64_t{1} << 28;

struct BlobHeader {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
};

// What a valid blob holds and where.
struct BlobInfo {
    BlobHeader header;
    size_t colourEntries = 0;  // entries of 4 bytes right after the header
    size_t pixelOffset = 0;    // kBlobHeaderSize + 4 * colourEntries
    size_t rowBytes = 0;
    size_t pixelBytes = 0;  // rowBytes * height
};

// Reads the header fields from the first kBlobHeaderSize bytes of data (the caller guarantees them).
BlobHeader ReadBlobHeader(const uint8_t* data);
// Writes the header fields into the first kBlobHeaderSize bytes of out.
void WriteBlobHeader(const BlobHeader& header, uint8_t* out);

// Bytes of one pixel row, padded to a multiple of 4; 0 for a non-positive width or depth.
size_t RowBytes(int width, int bitsPerPixel);
// Colour table entries: 2^bpp for 1..8 bits per pixel, 0 above.
size_t ColourTableEntries(int bitsPerPixel);
// Whole blob length for an uncompressed bitmap: header, colour table and rows; 0 when the arguments
// are outside what ValidateBlob accepts.
size_t BlobSize(int width, int height, int bitsPerPixel);

// The layout of a blob when it is one that can be decoded without reading beyond its end: a 40-byte
// header, width and height positive (rows bottom-up) and within the limits above, one plane,
// 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, no more colours used than the table holds, and
// at least header + colour table + rows (and the header's own image size, when given) bytes.
std::optional<BlobInfo> ValidateBlob(const uint8_t* data, size_t size);

// A calendar time split into fields, as SYSTEMTIME gives it.
struct DateTimeFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "%d-%d-%d %02d:%02d:%02d": month and day without leading zeros, e.g. "2015-7-3 09:05:01".
std::string FormatFavoriteTimeTextA(const DateTimeFields& time);
std::wstring FormatFavoriteTimeText(const DateTimeFields& time);
// The inverse of FormatFavoriteTimeText; also accepts zero-filled or unpadded fields. Nothing when the
// text is not six numbers in that pattern or a field is outside its calendar range.
std::optional<DateTimeFields> ParseFavoriteTime(const std::wstring& text);
