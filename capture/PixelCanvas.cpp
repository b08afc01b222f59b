#include "capture/PixelCanvas.h"

#include "kit/BandWorkers.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace capture {

namespace {

// Two 8-bit channels at once, in the two 16-bit halves of a 32-bit word: v * 200 + 127 stays below
// 65536, and for such t, t / 255 == (t + (t >> 8) + 1) >> 8 without a division.
inline uint32_t DimPair(uint32_t pair)
{
    // For a channel of 100, t = 20127, t >> 8 = 78 and (20127 + 78 + 1) >> 8 = 78, which is 100 *
    // 200 / 255 rounded. The largest t is 51127, so the lower half never carries into the upper
    // one.
    const uint32_t t = pair * 200 + 0x007F007F;
    // The mask on t >> 8 drops the bits that the upper half shifts down into the lower one.
    return ((t + ((t >> 8) & 0x00FF00FF) + 0x00010001) >> 8) & 0x00FF00FF;
}

BITMAPINFO TopDown32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down order: row 0 comes first in memory, matching GDI's y.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// `area` clipped to (0, 0)-(width, height); false when nothing is left.
bool Clip(RECT& area, int width, int height)
{
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, width);
    area.bottom = std::min<LONG>(area.bottom, height);
    // Also false for an area that came in empty or inverted, so callers need no check of their
    // own.
    return area.left < area.right && area.top < area.bottom;
}

} // namespace

// The odd and even bytes are dimmed as two pairs, which leaves each channel 16 bits of room. The
// unused top byte goes through the same arithmetic.
uint32_t DimPixel(uint32_t source) { return DimPair(source & 0x00FF00FF) | DimPair((source >> 8) & 0x00FF00FF) << 8; }

namespace {

// The same arithmetic in 16-bit lanes, four pixels at a time.
__attribute__((target("sse2"))) size_t DimPixelsSse2(const uint32_t* source, uint32_t* target, size_t count)
{
    // Interleaving with zero widens bytes to 16-bit lanes. The sums pass 32767, so the shifts must
    // be the logical ones; the results are at most 200, so the signed-input pack at the end does
    // not clamp them.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi16(200);
    const __m128i half = _mm_set1_epi16(127);
    const __m128i one = _mm_set1_epi16(1);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), alpha), half);
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), alpha), half);
        low = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), one), 8);
        high = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), one), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(low, high));
    }
    // The count done is a multiple of four; for 10 pixels it is 8, and DimPixels finishes the last
    // two one by one.
    return i;
}

// DimPixelsSse2 is compiled for SSE2 whatever the rest of the build targets, so it may run only
// when this is true.
const bool kHasSse2 = ::IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;

} // namespace

void DimPixels(const uint32_t* source, uint32_t* target, size_t count)
{
    const size_t done = kHasSse2 ? DimPixelsSse2(source, target, count) : 0;
    for (size_t i = done; i < count; ++i) target[i] = DimPixel(source[i]);
}

namespace {

// Below this many pixels a band's thread would cost more than it saves.
constexpr long kPixelsPerBand = 1L << 19;
constexpr int kMostBands = 4;

int BandCount(long pixels)
{
    if (pixels < 2 * kPixelsPerBand) return 1;
    static const long cores = kit::UsableCores();
    return static_cast<int>(std::min<long>({pixels / kPixelsPerBand, kMostBands, cores}));
}

} // namespace

// The callback gets half-open row ranges and may run on several threads at once, so it must write
// only to its own rows.
void ForRowBands(long top, long bottom, long rowPixels, const std::function<void(long, long)>& rows)
{
    if (bottom <= top) return;
    const int bands = BandCount((bottom - top) * std::max<long>(rowPixels, 0));
    if (bands == 1) {
        rows(top, bottom);
        return;
    }
    kit::BandWorkers workers(bands - 1);
    // As many bands as there are threads to make them.
    const int made = workers.Width();
    // Multiplying before dividing makes each band end where the next begins: 10 rows in 3 bands
    // are 0-3, 3-6 and 6-10.
    workers.Run(made, [&](int band) {
        rows(top + (bottom - top) * band / made, top + (bottom - top) * (band + 1) / made);
    });
}

// Writes a zero into each page so that the system backs the memory now, not during the first
// drawing. It overwrites what is there, so it suits only memory whose contents do not matter yet.
void TouchPages(void* bits, size_t bytes)
{
    constexpr size_t kPage = 4096;
    // Volatile keeps the compiler from dropping stores that nothing reads.
    auto* base = static_cast<volatile unsigned char*>(bits);
    const size_t pages = (bytes + kPage - 1) / kPage;
    // A page counts as a row of 1024 pixels, so the work is split from 1024 pages (4 MB) on.
    ForRowBands(0, static_cast<long>(pages), static_cast<long>(kPage / sizeof(uint32_t)), [&](long first, long last) {
        for (long page = first; page < last; ++page) base[static_cast<size_t>(page) * kPage] = 0;
    });
}

bool PixelCanvas::Create(int newWidth, int newHeight)
{
    Reset();
    if (newWidth <= 0 || newHeight <= 0) return false;
    const BITMAPINFO info = TopDown32(newWidth, newHeight);
    void* newBits = nullptr;
    kit::UniqueBitmap section(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &newBits, nullptr, 0));
    if (!section || newBits == nullptr) return false;
    return Select(std::move(section), static_cast<uint32_t*>(newBits), newWidth, newHeight);
}

bool PixelCanvas::Take(kit::UniqueBitmap source)
{
    Reset();
    DIBSECTION section{};
    // GetObject fills a whole DIBSECTION only for a DIB section; other bitmaps, and sections in
    // another format, are converted by copying.
    if (!source || ::GetObjectW(source.get(), sizeof(section), &section) != sizeof(DIBSECTION) ||
        section.dsBm.bmBits == nullptr || section.dsBmih.biBitCount != 32 || section.dsBmih.biCompression != BI_RGB)
        return CopyOf(source.get());
    if (!Select(std::move(source), static_cast<uint32_t*>(section.dsBm.bmBits), section.dsBm.bmWidth,
            section.dsBm.bmHeight))
        return false;
    // The section does not tell its row order (biHeight reads positive either way): the first pixel in
    // memory is changed for a moment and read back through GDI at (0, 0), which is it only top-down.
    const uint32_t kept = bits[0];
    // Inverting all 24 colour bits guarantees a value different from the kept one: 0x00102030
    // becomes 0x00EFDFCF. COLORREF has red in the low byte, so the comparison below reorders the
    // channels.
    const uint32_t probe = ~kept & 0x00FFFFFF;
    bits[0] = probe;
    const COLORREF seen = ::GetPixel(dc.get(), 0, 0);
    bits[0] = kept;
    if (seen == RGB(probe >> 16 & 0xFF, probe >> 8 & 0xFF, probe & 0xFF)) return true;
    // The bitmap moves to a local because CopyOf starts with Reset, which would release it, and it
    // leaves the DC because GetDIBits needs a bitmap that is not selected. Clearing `previous`
    // keeps Reset from selecting it a second time.
    kit::UniqueBitmap bottomUp = std::move(bitmap);
    ::SelectObject(dc.get(), previous);
    previous = nullptr;
    return CopyOf(bottomUp.get());
}

bool PixelCanvas::CopyOf(HBITMAP source)
{
    // `source` must not be this canvas's own bitmap, which goes here.
    Reset();
    BITMAP description{};
    if (source == nullptr || !::GetObjectW(source, sizeof(description), &description)) return false;
    if (!Create(description.bmWidth, description.bmHeight)) return false;
    BITMAPINFO info = TopDown32(width, height);
    kit::WindowDC screen(nullptr);
    // The top-down header makes GDI convert the format and row order straight into the section.
    // Fewer rows than asked for counts as failure.
    if (::GetDIBits(screen.get(), source, 0, static_cast<UINT>(height), bits, &info, DIB_RGB_COLORS) != height) {
        Reset();
        return false;
    }
    return true;
}

// Expects an empty canvas, as its callers call Reset first. `newBits` points into the bitmap's own
// memory and is valid only as long as the bitmap.
bool PixelCanvas::Select(kit::UniqueBitmap newBitmap, uint32_t* newBits, int newWidth, int newHeight)
{
    dc.reset(::CreateCompatibleDC(nullptr));
    if (!dc) return false;
    bitmap = std::move(newBitmap);
    previous = ::SelectObject(dc.get(), bitmap.get());
    bits = newBits;
    width = newWidth;
    height = newHeight;
    return true;
}

void PixelCanvas::Reset()
{
    // GDI does not delete a bitmap that is still selected, so the DC gets its old one back before
    // either is released.
    if (previous != nullptr) ::SelectObject(dc.get(), previous);
    previous = nullptr;
    dc.reset();
    bitmap.reset();
    bits = nullptr;
    width = height = 0;
}

void PixelCanvas::Swap(PixelCanvas& other) noexcept
{
    // Only handles and sizes change places, no pixels; `previous` has to go along with the DC it
    // came from.
    std::swap(dc, other.dc);
    std::swap(bitmap, other.bitmap);
    std::swap(previous, other.previous);
    std::swap(bits, other.bits);
    std::swap(width, other.width);
    std::swap(height, other.height);
}

void PixelCanvas::CopyFrom(const PixelCanvas& source, const RECT& area)
{
    RECT rc = area;
    // Clipped to both canvases: pixels the source does not have keep their old value, whereas
    // DimFrom blackens them.
    if (!bits || !source.bits || !Clip(rc, std::min(width, source.width), std::min(height, source.height))) return;
    const size_t bytes = static_cast<size_t>(rc.right - rc.left) * sizeof(uint32_t);
    for (LONG y = rc.top; y < rc.bottom; ++y) std::memcpy(Row(y) + rc.left, source.Row(y) + rc.left, bytes);
}

void PixelCanvas::DimFrom(const PixelCanvas& source, const RECT& area)
{
    RECT rc = area;
    if (!bits || !Clip(rc, width, height)) return;
    // The column where the source ends, held within the area: for columns 100 to 300 and a source
    // 250 wide, 150 pixels are dimmed and 50 turn black.
    const LONG reach = std::clamp<LONG>(source.bits ? source.width : 0, rc.left, rc.right);
    ForRowBands(rc.top, rc.bottom, rc.right - rc.left, [&](long first, long last) {
        for (LONG y = first; y < last; ++y) {
            uint32_t* row = Row(y);
            if (y >= source.height || !source.bits) {
                std::fill(row + rc.left, row + rc.right, 0u);
                continue;
            }
            DimPixels(source.Row(y) + rc.left, row + rc.left, static_cast<size_t>(reach - rc.left));
            std::fill(row + reach, row + rc.right, 0u);
        }
    });
}

void PixelCanvas::Place(const PixelCanvas& source, POINT at)
{
    RECT rc{at.x, at.y, at.x + source.width, at.y + source.height};
    // Clipping to the target is enough, since `rc` starts at the source's size. Placed at x = -10,
    // the copy begins at source column 10.
    if (!bits || !source.bits || !Clip(rc, width, height)) return;
    const size_t bytes = static_cast<size_t>(rc.right - rc.left) * sizeof(uint32_t);
    for (LONG y = rc.top; y < rc.bottom; ++y)
        std::memcpy(Row(y) + rc.left, source.Row(y - at.y) + (rc.left - at.x), bytes);
}

void PixelCanvas::Enlarge(const PixelCanvas& source, POINT from, int factor) { Enlarge(source, from, factor, Bounds()); }

void PixelCanvas::Enlarge(const PixelCanvas& source, POINT from, int factor, const RECT& area)
{
    RECT rc = area;
    if (!bits || factor < 1 || !Clip(rc, width, height)) return;
    const size_t rowBytes = static_cast<size_t>(rc.right - rc.left) * sizeof(uint32_t);
    for (LONG y = rc.top; y < rc.bottom; ++y) {
        uint32_t* const row = Row(y) + rc.left;
        uint32_t* const end = row + (rc.right - rc.left);
        // Each source row makes `factor` rows alike: the first is built, the others copied from it.
        if (y > rc.top && (y - area.top) % factor != 0) {
            std::memcpy(row, Row(y - 1) + rc.left, rowBytes);
            continue;
        }
        const LONG sy = from.y + (y - area.top) / factor;
        if (!source.bits || sy < 0 || sy >= source.height) {
            std::fill(row, end, 0u);
            continue;
        }
        const uint32_t* line = source.Row(sy);
        // Where the area starts left of the canvas, its first block shows in part.
        const LONG skipped = rc.left - area.left;
        LONG sx = from.x + skipped / factor;
        LONG repeat = factor - skipped % factor;
        for (uint32_t* out = row; out < end; ++sx, repeat = factor) {
            const uint32_t value = sx >= 0 && sx < source.width ? line[sx] : 0u;
            const LONG count = std::min<LONG>(repeat, static_cast<LONG>(end - out));
            out = std::fill_n(out, count, value);
        }
    }
}

void PixelCanvas::Fill(const RECT& area, uint32_t value)
{
    RECT rc = area;
    if (!bits || !Clip(rc, width, height)) return;
    for (LONG y = rc.top; y < rc.bottom; ++y) std::fill(Row(y) + rc.left, Row(y) + rc.right, value);
}

} // namespace capture
