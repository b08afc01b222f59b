/*
 * Replaces the pixels under redactions, either with one colour or with blocks of averaged colour.
 * BurnRedactions goes through the shapes in order, and BurnRedaction cuts each box to the image
 * before filling or pixelating it. For pixelation, one generator seeded from the shape first draws
 * the cuts in Layout and then the colour noise in Pixelate. The order of those draws is therefore
 * part of the result: one draw more or less shifts the ones after it. PixelationLayout repeats the
 * first stage alone and so reports the same blocks.
 */
#include "markup/Redaction.h"

#include "markup/Raster.h"

#include <algorithm>
#include <cmath>

namespace editor {

uint64_t RedactionRandom::Next()
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int RedactionRandom::Between(int low, int high)
{
    // Returns without drawing a number, so the generator does not advance in this case.
    if (high <= low) return low;
    const uint64_t span = static_cast<uint64_t>(high - low) + 1;
    // The top 32 bits scaled to the span: no division, and no bias worth the name for spans this small.
    return low + static_cast<int>(((Next() >> 32) * span) >> 32);
}

int BlockSizeOf(const Shape& redaction)
{
    // Measured on the whole box, before it is cut to the image, so a redaction hanging over the
    // border keeps its block size.
    const PixelRect box = RedactPixels(redaction);
    const int automatic = std::max(kMinBlockSize, static_cast<int>(std::lround(box.Height() * 0.75)));
    if (redaction.style.blockSize <= 0) return automatic;
    // A box 40 high gives 30 by itself: a choice of 20 still yields 30, and 50 yields 50 if the
    // limits allow it. The upper limit binds the choice, not the automatic size.
    return std::max(automatic, std::clamp(redaction.style.blockSize, kMinBlockSize, kMaxBlockSize));
}

namespace {

// A box wholly outside comes out with its edges crossed; callers test IsEmpty before using it.
PixelRect InsideImage(const Shape& redaction, int width, int height)
{
    const PixelRect box = RedactPixels(redaction);
    return PixelRect{std::max(0, box.left), std::max(0, box.top), std::min(width, box.right), std::min(height, box.bottom)};
}

// [start, end) cut into pieces of about `block`: each the block give or take a third of it (never
// below the smallest block), the first one starting anywhere in its length, so that the cuts fall
// nowhere a grid would put them. A sliver left at the end would be the mean of a few pixels' width:
// it joins the piece before it.
void Cut(int start, int end, int block, RedactionRandom& random, std::vector<int>& cuts)
{
    // A block of 30 gives pieces of 20 to 40.
    const int low = std::max(kMinBlockSize, block - block / 3), high = block + block / 3;
    cuts.clear();
    cuts.push_back(start);
    for (int at = start + random.Between(kMinBlockSize, high); at < end; at += random.Between(low, high)) cuts.push_back(at);
    // The size test keeps `start` in the list when the range itself is shorter than the smallest
    // block, so there are at least two cuts. Otherwise the last cut moves to the end: with 2
    // pixels left over, 0, 25, 58 becomes 0, 25, 60.
    if (cuts.size() > 1 && end - cuts.back() < kMinBlockSize) {
        cuts.back() = end;
    } else {
        cuts.push_back(end);
    }
}

// Draws the row cuts first, then the column cuts band by band from the top. Changing this order
// changes how existing seeds look.
std::vector<PixelationBand> Layout(const Shape& redaction, const PixelRect& box, RedactionRandom& random)
{
    std::vector<PixelationBand> bands;
    if (box.IsEmpty()) return bands;
    const int block = BlockSizeOf(redaction);
    std::vector<int> rows;
    Cut(box.top, box.bottom, block, random, rows);
    bands.resize(rows.size() - 1);
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        bands[i].top = rows[i];
        bands[i].bottom = rows[i + 1];
        Cut(box.left, box.right, block, random, bands[i].columns);
    }
    return bands;
}

uint32_t Channel(uint64_t sum, uint64_t count, int noise)
{
    // Rounds to nearest, so a sum of 100 over 8 pixels gives 13. `count` must not be zero; Cut's
    // pieces each have some length.
    const int mean = static_cast<int>((sum + count / 2) / count);
    return static_cast<uint32_t>(std::clamp(mean + noise, 0, 255));
}

void Pixelate(uint32_t* pixels, int stride, const PixelRect& box, const Shape& redaction)
{
    // The same generator goes on to the noise below, after the cuts have taken their numbers.
    RedactionRandom random(redaction.seed);
    const std::vector<PixelationBand> bands = Layout(redaction, box, random);
    std::vector<uint64_t> sums;
    std::vector<uint32_t> colours;
    for (const PixelationBand& band : bands) {
        const size_t blocks = band.columns.size() - 1;
        sums.assign(blocks * 3, 0);
        for (int y = band.top; y < band.bottom; ++y) {
            const uint32_t* line = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
            for (size_t k = 0; k < blocks; ++k) {
                // A row of one block fits 32 bits (at most a few thousand pixels of 255).
                uint32_t b = 0, g = 0, r = 0;
                for (int x = band.columns[k]; x < band.columns[k + 1]; ++x) {
                    const uint32_t p = line[x];
                    b += p & 0xFF;
                    g += (p >> 8) & 0xFF;
                    r += (p >> 16) & 0xFF;
                }
                sums[k * 3] += b;
                sums[k * 3 + 1] += g;
                sums[k * 3 + 2] += r;
            }
        }
        colours.resize(blocks);
        for (size_t k = 0; k < blocks; ++k) {
            const uint64_t count = static_cast<uint64_t>(band.bottom - band.top) * static_cast<uint64_t>(band.columns[k + 1] - band.columns[k]);
            // Separate statements fix the order of the draws as blue, green, red; as arguments of
            // one call their order would be unspecified.
            const uint32_t b = Channel(sums[k * 3], count, random.Between(-kPixelNoise, kPixelNoise));
            const uint32_t g = Channel(sums[k * 3 + 1], count, random.Between(-kPixelNoise, kPixelNoise));
            const uint32_t r = Channel(sums[k * 3 + 2], count, random.Between(-kPixelNoise, kPixelNoise));
            colours[k] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
        // Written only once the band's sums are complete. Bands do not overlap, so no band
        // averages colours that another one has written.
        for (int y = band.top; y < band.bottom; ++y) {
            uint32_t* line = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
            for (size_t k = 0; k < blocks; ++k) std::fill(line + band.columns[k], line + band.columns[k + 1], colours[k]);
        }
    }
}

} // namespace

std::vector<PixelationBand> PixelationLayout(const Shape& redaction, int width, int height)
{
    RedactionRandom random(redaction.seed);
    return Layout(redaction, InsideImage(redaction, width, height), random);
}

void BurnRedaction(uint32_t* pixels, int width, int height, int stride, const Shape& redaction)
{
    // Other kinds are passed over here, which lets BurnRedactions hand over every shape.
    if (redaction.kind != ShapeKind::Redact || pixels == nullptr) return;
    const PixelRect box = InsideImage(redaction, width, height);
    if (box.IsEmpty()) return;
    if (redaction.style.redact == RedactKind::Pixelate) {
        Pixelate(pixels, stride, box, redaction);
    } else {
        FillPixels(Canvas{pixels, width, height, stride}, box, redaction.style.color);
    }
}

void BurnRedactions(uint32_t* pixels, int width, int height, int stride, const EditState& state)
{
    for (const Shape& shape : state.shapes) BurnRedaction(pixels, width, height, stride, shape);
}

EditState WithoutRedactions(const EditState& state)
{
    EditState out = state;
    // remove_if keeps the order of what remains, and with it the z-order; the caller's state is
    // not touched.
    out.shapes.erase(std::remove_if(out.shapes.begin(), out.shapes.end(),
                         [](const Shape& shape) { return shape.kind == ShapeKind::Redact; }),
        out.shapes.end());
    return out;
}

} // namespace editor
