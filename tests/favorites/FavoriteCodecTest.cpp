/*
 * Checks how bitmaps become stored blobs and come back, how damaged blobs are refused, where a
 * picture lands in the 150 x 150 preview, and how the time text is written. Pictures are built in
 * memory, sent through the encoder or taken from a blob generator, decoded, and compared pixel by
 * pixel. Damaged blobs lie directly before an unreadable page, so a read past their end stops the
 * test. The preview sizes are held against a second calculation made here in integers, which
 * stands for single-precision arithmetic.
 */
#include "favorites/BlobLayout.h"
#include "favorites/FavoriteCodec.h"
#include "kit/Handles.h"
#include "tests/TestSupport.h"
#include "tests/favorites/FavoritePictures.h"
#include "tests/favorites/GeneratedBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

namespace {

// A DIB section of the given depth whose pixel (x, y) has a colour made from x and y; for 8 bits per
// pixel and below, a palette of distinct colours, pixel value (x + 3y) mod 2^bpp.
kit::UniqueBitmap PatternBitmap(int width, int height, int bitsPerPixel)
{
    // BITMAPINFO itself has room for one colour; this layout has the same start and room for the
    // 256 that an 8-bit bitmap needs.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = width;
    // A positive height makes the section bottom-up: row 0 in memory is the lowest row of the
    // picture, the same order in which the blob is expected to hold its rows.
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
    const int colours = bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
    for (int i = 0; i < colours; ++i)
        info.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows of a DIB section are padded to four bytes, so the step from row to row is not width
    // times pixel size: 3 pixels of 24 bits take 9 bytes, but the next row starts at 12.
    const size_t row = RowBytes(width, bitsPerPixel);
    auto* bytes = static_cast<uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bytes + static_cast<size_t>(y) * row;
            if (bitsPerPixel == 8) {
                p[x] = static_cast<uint8_t>((x + 3 * y) % 256);
            } else {
                // Reached with 24 or 32 bits here, so the stride is 3 or 4 and the bytes written
                // are blue, green and red.
                const int stride = bitsPerPixel / 8;
                p[x * stride + 0] = static_cast<uint8_t>(x * 5);
                p[x * stride + 1] = static_cast<uint8_t>(y * 9);
                p[x * stride + 2] = static_cast<uint8_t>(x + y);
            }
        }
    }
    return kit::UniqueBitmap(bitmap);
}

using test::SolidBitmap;

TEST(FavoriteCodec, BlobLayoutAndRoundTrip)
{
    kit::WindowDC screen(nullptr);
    const int screenDepth = ::GetDeviceCaps(screen.get(), BITSPIXEL);
    ASSERT_EQ(32, screenDepth) << "the sizes below assume a 32-bit screen";
    // Expected sizes are 40 bytes of header, the palette if there is one, and the padded rows. For
    // 1920 x 1080 at 32 bits that is 40 + 7680 * 1080 = 8294440; for 5 x 3 at 8 bits it is 40 +
    // 256 * 4 + 8 * 3, the 5 bytes of a row being padded to 8.
    const struct {
        int width, height, bitsPerPixel;
        size_t rowBytes, blobSize;
        bool screenBitmap;
    } cases[] = {
        {1920, 1080, 32, 7680, 8294440, true},
        {150, 150, 32, 600, 90040, true},
        {3, 2, 24, 12, 40 + 12 * 2, false}, // 9 bytes of pixels and 3 of padding per row
        {5, 3, 8, 8, 40 + 1024 + 8 * 3, false},
        {7, 4, 32, 28, 40 + 28 * 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bitsPerPixel);
        kit::UniqueBitmap bitmap = c.screenBitmap ? SolidBitmap(c.width, c.height, RGB(10, 200, 30))
                                                  : PatternBitmap(c.width, c.height, c.bitsPerPixel);
        const std::vector<uint8_t> blob = EncodeBitmapBlob(screen.get(), bitmap.get());
        ASSERT_EQ(c.blobSize, blob.size());
        const BlobHeader header = ReadBlobHeader(blob.data());
        EXPECT_EQ(40u, header.headerSize);
        EXPECT_EQ(c.width, header.width);
        EXPECT_EQ(c.height, header.height);
        EXPECT_EQ(1, header.planes);
        EXPECT_EQ(c.bitsPerPixel, header.bitsPerPixel);
        EXPECT_EQ(0u, header.compression);
        EXPECT_EQ(c.rowBytes * c.height, header.imageSize);
        const std::optional<BlobInfo> layout = ValidateBlob(blob.data(), blob.size());
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(c.rowBytes, layout->rowBytes);

        if (c.bitsPerPixel == 8) {
            // The bitmap's own colours sit between header and rows.
            for (int i = 0; i < 256; ++i) {
                const uint8_t* entry = blob.data() + 40 + 4 * i;
                EXPECT_EQ(i, entry[0]);
                EXPECT_EQ(255 - i, entry[1]);
                // The product wraps at 256, as it did when the palette was made: colour 37 gives
                // 259, stored as 3.
                EXPECT_EQ(static_cast<uint8_t>(i * 7), entry[2]);
                EXPECT_EQ(0, entry[3]);
            }
        }
        if (c.bitsPerPixel == 24) {
            // Bottom row first: the first stored row is y = 0 of the DIB section, then 3 zero bytes.
            const uint8_t* row0 = blob.data() + 40;
            EXPECT_EQ(5, row0[3]);  // x = 1: blue 5
            EXPECT_EQ(0, row0[9]);
            EXPECT_EQ(0, row0[10]);
            EXPECT_EQ(0, row0[11]);
        }

        kit::UniqueBitmap decoded(DecodeBitmapBlob(screen.get(), blob.data(), blob.size()));
        ASSERT_TRUE(decoded);
        BITMAP description{};
        ::GetObjectW(decoded.get(), sizeof(description), &description);
        EXPECT_EQ(screenDepth, description.bmBitsPixel) << "decoded bitmaps are screen-compatible";
        // The source may have 8 or 24 bits and the decoded bitmap has the depth of the screen, so
        // their memory cannot be compared directly; both go through the same reader first.
        const test::Pixels before = test::ReadBitmap(bitmap.get());
        const test::Pixels after = test::ReadBitmap(decoded.get());
        ASSERT_EQ(before.width, after.width);
        ASSERT_EQ(before.height, after.height);
        EXPECT_TRUE(before.data == after.data);
    }
}

// Places a copy of the bytes flush against a page that may not be read, so that reading one byte
// beyond the end faults.
class GuardedBytes {
public:
    // Reserves whole pages for the data and one more behind them, closes that last page to access,
    // and copies the bytes so that they end where it begins.
    explicit GuardedBytes(const std::vector<uint8_t>& bytes)
    {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        // Rounds up to whole pages and adds one, so there is a readable page even for no bytes at
        // all. With pages of 4096, 39 bytes give 2 data pages and 3 in total, and the data starts
        // at 8192 - 39 = 8153.
        const size_t dataPages = (bytes.size() + page - 1) / page + 1;
        total = (dataPages + 1) * page;
        base = static_cast<uint8_t*>(::VirtualAlloc(nullptr, total, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        // VirtualProtect fails without a place to store the former protection, and the guard page
        // would then stay readable.
        DWORD old = 0;
        ::VirtualProtect(base + dataPages * page, page, PAGE_NOACCESS, &old);
        // For an empty vector this is the first byte of the guard page: a pointer that is not null
        // but faults on the first read.
        data = base + dataPages * page - bytes.size();
        // The data pointer of an empty vector may be null, which memcpy does not accept even for a
        // length of zero.
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        size = bytes.size();
    }
    // Releasing needs the address that VirtualAlloc returned and a size of 0, which is why base is
    // kept apart from data.
    ~GuardedBytes() { ::VirtualFree(base, 0, MEM_RELEASE); }
    uint8_t* data = nullptr;
    size_t size = 0;

private:
    uint8_t* base = nullptr;
    size_t total = 0;
};

TEST(FavoriteCodec, DamagedBlobsAreRefusedWithoutReadingBeyondTheirEnd)
{
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap bitmap = SolidBitmap(16, 8, RGB(1, 2, 3));
    const std::vector<uint8_t> good = EncodeBitmapBlob(screen.get(), bitmap.get());
    kit::UniqueBitmap palette = PatternBitmap(5, 3, 8);
    const std::vector<uint8_t> goodPalette = EncodeBitmapBlob(screen.get(), palette.get());

    // Works on a copy, so the intact blob serves every case. The offsets are those of
    // BITMAPINFOHEADER: 4 width, 8 height, 14 bits per pixel, 20 image size. A width of 2 writes
    // the low two bytes of the value, so the field behind the bit count stays as it was.
    auto withField = [](std::vector<uint8_t> blob, size_t offset, int32_t value, size_t width = 4) {
        std::memcpy(blob.data() + offset, &value, width);
        return blob;
    };
    auto cut = [](std::vector<uint8_t> blob, size_t size) {
        blob.resize(size);
        return blob;
    };
    // Several cases aim at size calculations. A width of 2^30 at 4 bytes per pixel is 2^32 bytes a
    // row, which is 0 in 32 bits, and 60000 x 60000 pixels need 14.4 billion bytes. The intact 16
    // x 8 blob has 512 bytes behind its header, too few for the 1024 bytes of palette that a depth
    // of 8 claims. Cutting the palette blob at 40 + 512 leaves 128 of its 256 colours.
    const struct {
        const char* what;
        std::vector<uint8_t> blob;
    } cases[] = {
        {"nothing", {}},
        {"shorter than the header", cut(good, 39)},
        {"header only", cut(good, 40)},
        {"one byte of the rows missing", cut(good, good.size() - 1)},
        {"colour table cut", cut(goodPalette, 40 + 512)},
        {"rows of a palette image cut", cut(goodPalette, goodPalette.size() - 1)},
        {"zero width", withField(good, 4, 0)},
        {"negative width", withField(good, 4, -16)},
        {"zero height", withField(good, 8, 0)},
        {"negative height", withField(good, 8, -8)},
        {"absurd width", withField(good, 4, 1 << 30)},
        {"absurd both", withField(withField(good, 4, 60000), 8, 60000)},
        {"no bits per pixel", withField(good, 14, 0, 2)},
        {"depth claims a palette that is not there", withField(good, 14, 8, 2)},
        {"image size beyond the end", withField(good, 20, 1 << 20)},
        {"header size other than 40", withField(good, 0, 124)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedBytes bytes(c.blob);
        kit::UniqueBitmap decoded(DecodeBitmapBlob(screen.get(), bytes.data, bytes.size));
        EXPECT_FALSE(decoded);
    }
    // A decoder that refused everything would pass all the cases above; this one shows that the
    // guard page itself does not cause the refusals.
    GuardedBytes whole(good);
    kit::UniqueBitmap decoded(DecodeBitmapBlob(screen.get(), whole.data, whole.size));
    EXPECT_TRUE(decoded) << "the intact blob, flush against the guard page, decodes";
}

namespace {


// The format of a bitmap and all four bytes of each of its pixels, read as 32-bit rows.
struct RawBitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    // True for a DIB section, false for a device bitmap; two bitmaps with equal pixels still
    // differ if their kinds do.
    bool section = false;
    std::vector<uint32_t> pixels;
    bool operator==(const RawBitmap& other) const
    {
        return width == other.width && height == other.height && bitsPerPixel == other.bitsPerPixel &&
            section == other.section && pixels == other.pixels;
    }
};

RawBitmap ReadRaw(HBITMAP bitmap)
{
    RawBitmap raw;
    DIBSECTION description{};
    // GetObject tells the kind by the size it returns: the whole DIBSECTION for a section, only
    // the leading BITMAP for a device bitmap. The fields read below lie in that leading part and
    // are filled in both cases.
    const int described = ::GetObjectW(bitmap, sizeof(description), &description);
    // A handle that cannot be described gives the empty value, with all sizes zero and no pixels.
    if (described == 0) return raw;
    raw.width = description.dsBm.bmWidth;
    raw.height = description.dsBm.bmHeight;
    raw.bitsPerPixel = description.dsBm.bmBitsPixel;
    raw.section = described == sizeof(DIBSECTION);
    raw.pixels.resize(static_cast<size_t>(raw.width) * raw.height);
    BITMAPINFO info{};
    // The negative height asks for the top row first. At 32 bits no row needs padding, so width
    // times height values hold the picture exactly: 37 x 23 takes 851.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), raw.width, -raw.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    kit::WindowDC screen(nullptr);
    ::GetDIBits(screen.get(), bitmap, 0, raw.height, raw.pixels.data(), &info, DIB_RGB_COLORS);
    return raw;
}

} // namespace

TEST(FavoriteCodec, DecodingIntoAnEarlierBitmapGivesTheBitmapANewOneGets)
{
    kit::WindowDC screen(nullptr);
    uint32_t seed = 1;
    for (int bits : {32, 24, 16, 8, 4, 1}) {
        SCOPED_TRACE(testing::Message() << bits << " bits per pixel");
        // Each call gets a new seed, so the blob under test and the image decoded before it come
        // from different ones. A width of 37 leaves padding at every depth below 32: 111 bytes
        // become 112 at 24 bits, and 5 become 8 at 1 bit.
        const std::vector<uint8_t> blob = test::GeneratedBlob(37, 23, bits, ++seed);
        kit::UniqueBitmap fresh(DecodeBitmapBlob(screen.get(), blob.data(), blob.size()));
        ASSERT_TRUE(fresh);
        const RawBitmap expected = ReadRaw(fresh.get());

        // Another image of the same size was in it before.
        const std::vector<uint8_t> before = test::GeneratedBlob(37, 23, 32, ++seed);
        kit::UniqueBitmap earlier(DecodeBitmapBlob(screen.get(), before.data(), before.size()));
        HBITMAP decoded = DecodeBitmapBlobInto(screen.get(), blob.data(), blob.size(), earlier.get());
        ASSERT_NE(nullptr, decoded);
        // The call returns either the handle it was given or a new one. Only a new one is taken
        // over here, since earlier already owns the other and a second owner would delete it
        // twice.
        kit::UniqueBitmap made(decoded != earlier.get() ? decoded : nullptr);
        // Two-colour blobs may get a monochrome bitmap of their own, as from DecodeBitmapBlob.
        if (bits > 1) {
            EXPECT_EQ(earlier.get(), decoded);
        }
        EXPECT_TRUE(expected == ReadRaw(decoded));
    }

    const std::vector<uint8_t> blob = test::GeneratedBlob(37, 23, 32, 77);
    const std::vector<uint8_t> other = test::GeneratedBlob(37, 23, 32, 78);
    kit::UniqueBitmap fresh(DecodeBitmapBlob(screen.get(), blob.data(), blob.size()));
    struct Case {
        const char* what;
        kit::UniqueBitmap unfit;
    };
    BITMAPINFO sectionInfo{};
    sectionInfo.bmiHeader = {sizeof(BITMAPINFOHEADER), 37, 23, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* sectionBits = nullptr;
    // The blob is 37 x 23 and would fit a device bitmap of that size in the screen's format. Each
    // entry departs from that in one respect: a column more, a row less, a section instead of a
    // device bitmap, or one bit per pixel.
    Case unfit[] = {
        {"wider", kit::UniqueBitmap(::CreateCompatibleBitmap(screen.get(), 38, 23))},
        {"lower", kit::UniqueBitmap(::CreateCompatibleBitmap(screen.get(), 37, 22))},
        {"a section", kit::UniqueBitmap(::CreateDIBSection(screen.get(), &sectionInfo, DIB_RGB_COLORS, &sectionBits, nullptr, 0))},
        {"monochrome", kit::UniqueBitmap(::CreateBitmap(37, 23, 1, 1, nullptr))},
    };
    for (Case& c : unfit) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.unfit);
        // Read before the call, so that a bitmap which was partly overwritten and then rejected
        // shows up in the comparison below.
        const RawBitmap untouched = ReadRaw(c.unfit.get());
        kit::UniqueBitmap decoded(DecodeBitmapBlobInto(screen.get(), blob.data(), blob.size(), c.unfit.get()));
        ASSERT_TRUE(decoded);
        EXPECT_NE(c.unfit.get(), decoded.get());
        EXPECT_TRUE(ReadRaw(fresh.get()) == ReadRaw(decoded.get()));
        EXPECT_TRUE(untouched == ReadRaw(c.unfit.get()));
    }
    // With no earlier bitmap at all the result must be the one a plain decode gives.
    kit::UniqueBitmap none(DecodeBitmapBlobInto(screen.get(), blob.data(), blob.size(), nullptr));
    EXPECT_TRUE(ReadRaw(fresh.get()) == ReadRaw(none.get()));

    // A blob cut short is refused before anything is written into the earlier bitmap.
    kit::UniqueBitmap earlier(DecodeBitmapBlob(screen.get(), other.data(), other.size()));
    const RawBitmap shown = ReadRaw(earlier.get());
    EXPECT_EQ(nullptr, DecodeBitmapBlobInto(screen.get(), blob.data(), blob.size() - 1, earlier.get()));
    EXPECT_TRUE(shown == ReadRaw(earlier.get()));
}

TEST(FavoriteCodec, PreviewPlacement)
{
    // The longer side becomes 150, the other is scaled by the same factor and truncated, and the
    // rest is halved for the offset. 1080 * 150 / 1920 = 84.375 gives 84, and (150 - 84) / 2 = 33.
    // Small pictures are enlarged, and a very thin one may shrink to a side of 0, as 1 * 150 /
    // 1000 does.
    const struct {
        int width, height;
        PreviewPlacement expected;
    } cases[] = {
        {1920, 1080, {0, 33, 150, 84}},
        {100, 300, {50, 0, 50, 150}},
        {10, 10, {0, 0, 150, 150}},
        {300, 300, {0, 0, 150, 150}},
        {1, 1000, {75, 0, 0, 150}},
        {151, 1, {0, 75, 150, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const PreviewPlacement p = ComputePreviewPlacement(c.width, c.height);
        EXPECT_EQ(c.expected.x, p.x);
        EXPECT_EQ(c.expected.y, p.y);
        EXPECT_EQ(c.expected.width, p.width);
        EXPECT_EQ(c.expected.height, p.height);
    }
}

// A positive rational n / d rounded to single precision (24 significant bits, ties to even), in
// integers alone so that no floating-point unit has a say: the value is mantissa x 2^exponent.
struct SingleValue {
    // Has 24 significant bits, from 2^23 up to but not including 2^24. 150 / 1920 is 10485760 x
    // 2^-27.
    uint64_t mantissa;
    int exponent;
    // A right shift drops the fraction: 84.375 is 11059200 x 2^-17 and gives 84.
    int Truncated() const { return static_cast<int>(exponent >= 0 ? mantissa << exponent : mantissa >> -exponent); }
};

// Scales the fraction until its integer quotient has exactly 24 bits, then rounds by the
// remainder. Both arguments must be positive, since with n = 0 the first loop would not end. The
// shifted values must also fit 64 bits: for the sides used here d reaches 2^27, and d << 24 is
// then 2^51.
SingleValue RoundToSingle(uint64_t n, uint64_t d)
{
    int exponent = 0;
    while (n < (d << 23)) {
        n <<= 1;
        --exponent;
    }
    // Doubling the divisor instead of halving n keeps the low bits of n, which the remainder needs
    // for the rounding.
    while (n >= (d << 24)) {
        d <<= 1;
        ++exponent;
    }
    uint64_t q = n / d;
    const uint64_t r = n % d;
    // Twice the remainder against the divisor tells whether the rest is above, at or below one
    // half; at exactly one half only an odd quotient goes up, which makes it even.
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    // Rounding up can carry into a 25th bit. The value is then exactly 2^24, so halving it loses
    // nothing.
    if (q == (uint64_t(1) << 24)) {
        q >>= 1;
        ++exponent;
    }
    return {q, exponent};
}

// The sides of the preview as single-precision arithmetic gives them: s = 150 / longer side, then
// each side times s, truncated.
SIZE SingleScaledSize(int width, int height)
{
    const int longer = width >= height ? width : height;
    const SingleValue s = RoundToSingle(PreviewSize, static_cast<uint64_t>(longer));
    // The product is rounded to single precision again before it is truncated, and that decides
    // the result. 150 / 265 becomes 9496537 x 2^-24, and times 265 it is 95 x 2^-24 short of 150;
    // that is less than half a step (128 x 2^-24), so it rounds back to 150. For 1127 the product
    // is 537 x 2^-26 short, more than the half step of 512 x 2^-26, and truncates to 149.
    auto side = [&s](int length) {
        // length x s = length x mantissa / 2^-exponent; s is below 2^23, so its exponent is negative.
        return RoundToSingle(static_cast<uint64_t>(length) * s.mantissa, uint64_t(1) << -s.exponent).Truncated();
    };
    return SIZE{side(width), side(height)};
}

TEST(FavoriteCodec, PreviewSidesAreThoseOfSinglePrecision)
{
    // Longer sides where wider arithmetic comes out one pixel off either way.
    const struct {
        int longer;
        int side;
    } cases[] = {{265, 150}, {530, 150}, {1060, 150}, {1078, 150}, {1110, 150}, {2120, 150}, {1127, 149},
        {1163, 149}, {1181, 149}, {1920, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longer);
        const PreviewPlacement landscape = ComputePreviewPlacement(c.longer, 100);
        EXPECT_EQ(c.side, landscape.width);
        // The offset stays 0 even where the side is 149, because (150 - 149) / 2 truncates to 0.
        EXPECT_EQ(0, landscape.x);
        const PreviewPlacement portrait = ComputePreviewPlacement(100, c.longer);
        EXPECT_EQ(c.side, portrait.height);
        EXPECT_EQ(0, portrait.y);
        EXPECT_EQ(c.side, SingleScaledSize(c.longer, 100).cx) << "the reference agrees";
    }

    int wrong = 0;
    for (int width = 1; width <= 2000; ++width) {
        for (int height = 1; height <= 2000; ++height) {
            const PreviewPlacement p = ComputePreviewPlacement(width, height);
            const SIZE expected = SingleScaledSize(width, height);
            if (p.width != expected.cx || p.height != expected.cy) {
                // Each difference is counted, but only the first five are printed; four million
                // pairs are tried.
                if (++wrong <= 5) ADD_FAILURE() << width << "x" << height << ": " << p.width << "x" << p.height
                                                << " instead of " << expected.cx << "x" << expected.cy;
            }
        }
    }
    EXPECT_EQ(0, wrong) << "sizes up to 2000 x 2000 that differ from single-precision arithmetic";
}

TEST(FavoriteCodec, PreviewPixels)
{
    const uint32_t grey = test::Rgb(245, 245, 245);
    const uint32_t red = test::Rgb(200, 0, 0);
    // The right and bottom edges lie one past the image, as PtInRect takes them: 33 + 84 = 117 is
    // the first grey row below the picture.
    const struct {
        int width, height;
        RECT image; // where the image must show; grey everywhere else
    } cases[] = {
        {1920, 1080, {0, 33, 150, 117}},
        {100, 300, {50, 0, 100, 150}},
        {10, 10, {0, 0, 150, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        kit::UniqueBitmap image = SolidBitmap(c.width, c.height, RGB(200, 0, 0));
        kit::UniqueBitmap preview(MakePreview(image.get()));
        ASSERT_TRUE(preview);
        const test::Pixels pixels = test::ReadBitmap(preview.get());
        ASSERT_EQ(150, pixels.width);
        ASSERT_EQ(150, pixels.height);
        // Counted rather than expected one by one, so that a misplaced image gives one failure
        // instead of up to 22500.
        int wrong = 0;
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 150; ++x) {
                const POINT pt{x, y};
                const uint32_t expected = ::PtInRect(&c.image, pt) ? red : grey;
                if (pixels.At(x, y) != expected) ++wrong;
            }
        }
        EXPECT_EQ(0, wrong);
    }
}

TEST(FavoriteCodec, TimeTextIsTheLocalClockWithoutZeroFilledDate)
{
    SYSTEMTIME before{};
    ::GetLocalTime(&before);
    const std::wstring text = FormatFavoriteTime();
    // Month and day must not start with a zero, while hour, minute and second always have two
    // digits.
    EXPECT_TRUE(std::regex_match(text, std::wregex(L"\\d{4}-[1-9]\\d?-[1-9]\\d? \\d\\d:\\d\\d:\\d\\d")));
    const std::optional<DateTimeFields> fields = ParseFavoriteTime(text);
    ASSERT_TRUE(fields.has_value());
    // Only the date is compared with the clock read before the call, because the seconds may have
    // moved on in between.
    EXPECT_EQ(before.wYear, fields->year);
    EXPECT_EQ(before.wMonth, fields->month);
    EXPECT_EQ(before.wDay, fields->day);
    EXPECT_EQ(L"2015-7-3 09:05:01", FormatFavoriteTimeText(DateTimeFields{2015, 7, 3, 9, 5, 1}));
}

} // namespace
