/*
 * Computes and checks the byte layout of stored bitmaps and converts favorite times to text and
 * back. Header fields are assembled byte by byte, so neither alignment nor the machine's byte
 * order matters. ValidateBlob reads the header first, then tests its fields, and only then uses
 * them for size arithmetic in 64 bits; BlobSize applies the same depth and size limits to a bitmap
 * that is yet to be built. No state is kept between calls.
 */
#include "favorites/BlobLayout.h"

#include <cstdio>
#include <limits>

namespace {

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift. A plain p[3] would be promoted to int,
    // and a value of 0x80 or more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void WriteU16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void WriteU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool IsSupportedDepth(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

bool IsSaneSize(int64_t width, int64_t height)
{
    // The sides are tested before they are multiplied, so a negative one is never cast to
    // unsigned. Both limits are needed: 32768 x 8192 is exactly 2^28 pixels and passes, while
    // 32768 x 32768 passes the side limit but not the pixel limit.
    return width > 0 && height > 0 && width <= kMaxBlobSide && height <= kMaxBlobSide &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxBlobPixels;
}

uint64_t RowBytes64(int64_t width, int64_t bitsPerPixel)
{
    // Rounds the bits of a row up to a multiple of 32. Three pixels of 24 bits are 72 bits; 72 +
    // 31 = 103, cleared to 96, gives 12 bytes.
    return ((static_cast<uint64_t>(bitsPerPixel) * static_cast<uint64_t>(width) + 31) & ~uint64_t{31}) / 8;
}

// Whole blob length in 64 bits; only called with sane sizes and a supported depth, where it cannot
// overflow (at most 40 + 1024 + 2^28 * 4 bytes).
uint64_t BlobSize64(int64_t width, int64_t height, int bitsPerPixel)
{
    // For 10 x 2 pixels at 8 bits this is 40 + 4 * 256 + 12 * 2 = 1088 bytes.
    return kBlobHeaderSize + 4 * uint64_t{ColourTableEntries(bitsPerPixel)} +
           RowBytes64(width, bitsPerPixel) * static_cast<uint64_t>(height);
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

}  // namespace

BlobHeader ReadBlobHeader(const uint8_t* data)
{
    BlobHeader header;
    header.headerSize = ReadU32(data + 0);
    // The cast brings back the sign: a top-down bitmap carries a negative height, which IsSaneSize
    // must see as negative to turn it away.
    header.width = static_cast<int32_t>(ReadU32(data + 4));
    header.height = static_cast<int32_t>(ReadU32(data + 8));
    header.planes = ReadU16(data + 12);
    header.bitsPerPixel = ReadU16(data + 14);
    header.compression = ReadU32(data + 16);
    header.imageSize = ReadU32(data + 20);
    header.xPelsPerMeter = static_cast<int32_t>(ReadU32(data + 24));
    header.yPelsPerMeter = static_cast<int32_t>(ReadU32(data + 28));
    header.coloursUsed = ReadU32(data + 32);
    header.coloursImportant = ReadU32(data + 36);
    return header;
}

void WriteBlobHeader(const BlobHeader& header, uint8_t* out)
{
    WriteU32(out + 0, header.headerSize);
    WriteU32(out + 4, static_cast<uint32_t>(header.width));
    WriteU32(out + 8, static_cast<uint32_t>(header.height));
    WriteU16(out + 12, header.planes);
    WriteU16(out + 14, header.bitsPerPixel);
    WriteU32(out + 16, header.compression);
    WriteU32(out + 20, header.imageSize);
    WriteU32(out + 24, static_cast<uint32_t>(header.xPelsPerMeter));
    WriteU32(out + 28, static_cast<uint32_t>(header.yPelsPerMeter));
    WriteU32(out + 32, header.coloursUsed);
    WriteU32(out + 36, header.coloursImportant);
}

size_t RowBytes(int width, int bitsPerPixel)
{
    if (width <= 0 || bitsPerPixel <= 0)
        return 0;
    uint64_t bytes = RowBytes64(width, bitsPerPixel);
    // Can only happen where size_t has 32 bits: this function does not apply the side limit, and a
    // width near 2^31 at 32 bits per pixel needs about 8 GB.
    if (bytes > std::numeric_limits<size_t>::max())
        return 0;
    return static_cast<size_t>(bytes);
}

size_t ColourTableEntries(int bitsPerPixel)
{
    if (bitsPerPixel < 1 || bitsPerPixel > 8)
        return 0;
    return size_t{1} << bitsPerPixel;
}

size_t BlobSize(int width, int height, int bitsPerPixel)
{
    // Must come first, because BlobSize64 relies on checked arguments to stay clear of overflow.
    if (!IsSupportedDepth(bitsPerPixel) || !IsSaneSize(width, height))
        return 0;
    uint64_t size = BlobSize64(width, height, bitsPerPixel);
    if (size > std::numeric_limits<size_t>::max())
        return 0;
    return static_cast<size_t>(size);
}

std::optional<BlobInfo> ValidateBlob(const uint8_t* data, size_t size)
{
    // ReadBlobHeader reads 40 bytes without checking, so shorter data has to be refused before it.
    if (data == nullptr || size < kBlobHeaderSize)
        return std::nullopt;

    BlobHeader header = ReadBlobHeader(data);
    // The decoder takes the header as exactly 40 bytes, so a larger header would shift everything.
    if (header.headerSize != kBlobHeaderSize)
        return std::nullopt;
    if (header.planes != 1 || !IsSupportedDepth(header.bitsPerPixel) || header.compression != 0)
        return std::nullopt;
    if (!IsSaneSize(header.width, header.height))
        return std::nullopt;

    BlobInfo info;
    info.header = header;
    info.colourEntries = ColourTableEntries(header.bitsPerPixel);
    // GDI sizes the colour table by the colours-used field when it is set; it must not point past ours.
    if (header.coloursUsed > info.colourEntries)
        return std::nullopt;

    uint64_t pixelOffset = kBlobHeaderSize + 4 * uint64_t{info.colourEntries};
    uint64_t rowBytes = RowBytes64(header.width, header.bitsPerPixel);
    uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(header.height);
    // A blob may be longer than its layout needs; the bytes behind the last row are ignored.
    if (pixelOffset + pixelBytes > size)
        return std::nullopt;
    // Zero means the header leaves the size out, which uncompressed bitmaps may do. Otherwise the
    // claimed size must fit in the data too, even where it exceeds the computed rows.
    if (header.imageSize != 0 && pixelOffset + header.imageSize > size)
        return std::nullopt;

    info.pixelOffset = static_cast<size_t>(pixelOffset);
    info.rowBytes = static_cast<size_t>(rowBytes);
    info.pixelBytes = static_cast<size_t>(pixelBytes);
    return info;
}

std::string FormatFavoriteTimeTextA(const DateTimeFields& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d-%d-%d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return text;
}

std::wstring FormatFavoriteTimeText(const DateTimeFields& time)
{
    std::string narrow = FormatFavoriteTimeTextA(time);
    // Widening character by character is enough, as the text holds only ASCII digits, signs,
    // spaces and colons.
    return std::wstring(narrow.begin(), narrow.end());
}

std::optional<DateTimeFields> ParseFavoriteTime(const std::wstring& text)
{
    // Six unsigned decimal fields separated by exactly '-', '-', ' ', ':', ':'; nothing before or after.
    static const wchar_t kSeparators[] = {L'-', L'-', L' ', L':', L':', L'\0'};
    int fields[6] = {};
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        size_t start = pos;
        long long value = 0;
        // At most nine digits are taken, so the value stays within 999,999,999 and fits an int.
        while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9' && pos - start < 9) {
            value = value * 10 + (text[pos] - L'0');
            ++pos;
        }
        // Refuses an empty field, and one with a tenth digit still waiting after the nine taken.
        if (pos == start || (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'))
            return std::nullopt;
        fields[i] = static_cast<int>(value);
        // The zero entry marks the last field, which must end the text. "2015-7-3 09:05:01" gives
        // 2015, 7, 3, 9, 5, 1; a trailing space makes it fail.
        if (kSeparators[i] == L'\0') {
            if (pos != text.size())
                return std::nullopt;
        } else {
            if (pos >= text.size() || text[pos] != kSeparators[i])
                return std::nullopt;
            ++pos;
        }
    }

    DateTimeFields time{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    // Each field is checked on its own, so day 31 passes in every month, and the year is limited
    // only by its digits. Second 60 leaves room for a leap second.
    if (!InRange(time.month, 1, 12) || !InRange(time.day, 1, 31) || !InRange(time.hour, 0, 23) ||
        !InRange(time.minute, 0, 59) || !InRange(time.second, 0, 60))
        return std::nullopt;
    return time;
}
