// Redactions hold what they promise: a solid one leaves exactly its colour on exactly the pixels its box
// touches; a pixelated one draws from its seed and the blocks' means alone, on blocks no fixed grid
// fits and never finer than the smallest block; the outputs show under each redaction what burning the
// redactions into the image gives, whatever other shapes lie below or above.
#include "markup/Redaction.h"
#include "markup/ShapeRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace {

using namespace editor;

std::vector<uint32_t> Noise(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t& p : pixels) p = 0xFF000000u | (random() & 0xFFFFFF);
    return pixels;
}

Shape Redaction(Point a, Point b, RedactKind kind, uint64_t seed = 1, int blockSize = 0)
{
    Shape shape;
    shape.id = 1;
    shape.kind = ShapeKind::Redact;
    shape.points = {a, b};
    shape.style.color = 0x123456;
    shape.style.redact = kind;
    shape.style.blockSize = blockSize;
    shape.seed = seed;
    return shape;
}

std::vector<uint32_t> Burnt(std::vector<uint32_t> pixels, int width, int height, const std::vector<Shape>& shapes)
{
    EditState state;
    state.shapes = shapes;
    BurnRedactions(pixels.data(), width, height, width, state);
    return pixels;
}

TEST(Redaction, SolidCoversExactlyTheTouchedPixelsWithExactlyItsColour)
{
    struct Case {
        const char* name;
        Point a, b;
        PixelRect covered;
    };
    const int width = 40, height = 30;
    const Case cases[] = {
        {"fractional corners", {3.6, 4.2}, {10.1, 8.9}, {3, 4, 11, 9}},
        {"drawn from the bottom right", {10.1, 8.9}, {3.6, 4.2}, {3, 4, 11, 9}},
        {"whole pixels", {5, 5}, {9, 7}, {5, 5, 9, 7}},
        {"a sliver of one pixel", {20.9, 2.1}, {21.05, 2.2}, {20, 2, 22, 3}},
        {"past the image's edges", {-4.5, 25.5}, {6.5, 44}, {0, 25, 7, 30}},
    };
    const std::vector<uint32_t> original = Noise(width, height, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shape shape = Redaction(c.a, c.b, RedactKind::Solid);
        EditState state;
        state.shapes = {shape};
        const std::vector<uint32_t> burnt = Burnt(original, width, height, state.shapes);
        const Flattened flat = Flatten(original.data(), width, height, width, state, nullptr);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                const bool inside = x >= c.covered.left && x < c.covered.right && y >= c.covered.top && y < c.covered.bottom;
                ASSERT_EQ(burnt[i], inside ? 0xFF123456u : original[i]) << x << "," << y;
                ASSERT_EQ(flat.pixels[i], burnt[i]) << x << "," << y;
            }
        }
    }
}

TEST(Redaction, BlockSizeIsThreeQuartersOfTheHeightAndOnlyEverCoarser)
{
    struct Case {
        double height;
        int chosen;
        int expected;
    };
    const Case cases[] = {
        {40, 0, 30},    // the box's own
        {6, 0, 8},      // never below the smallest block
        {40, 16, 30},   // a choice finer than the box's own is not taken
        {40, 64, 64},   // a coarser one is
        {20, 3, 15},    // nor one below the smallest
        {10, 2, 8},
        {40, 5000, 256}, // at most the largest
    };
    for (const Case& c : cases) {
        const Shape shape = Redaction({0, 0}, {50, c.height}, RedactKind::Pixelate, 1, c.chosen);
        EXPECT_EQ(BlockSizeOf(shape), c.expected) << c.height << " " << c.chosen;
    }
}

TEST(Redaction, PixelationBlocksTileTheBoxNeverFinerThanTheSmallestAndOnNoFixedGrid)
{
    struct Case {
        double height;
        int chosen;
    };
    // A line of small text, one of large text, and a coarser choice.
    const Case cases[] = {{12, 0}, {26.5, 0}, {40, 48}};
    const int width = 1000, height = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " chosen " << c.chosen);
        std::set<int> blockWidths, firstCuts;
        int twoBands = 0;
        for (uint64_t seed = 1; seed <= 24; ++seed) {
            const Shape shape = Redaction({13.5, 21.2}, {960.7, 21.2 + c.height}, RedactKind::Pixelate, seed * 0x9E3779B9ull, c.chosen);
            const PixelRect box = RedactPixels(shape);
            const int size = BlockSizeOf(shape);
            const std::vector<PixelationBand> bands = PixelationLayout(shape, width, height);
            ASSERT_FALSE(bands.empty());
            EXPECT_EQ(bands.front().top, box.top);
            EXPECT_EQ(bands.back().bottom, box.bottom);
            for (size_t i = 0; i < bands.size(); ++i) {
                const PixelationBand& band = bands[i];
                if (i > 0) {
                    EXPECT_EQ(band.top, bands[i - 1].bottom);
                }
                ASSERT_GE(band.bottom - band.top, kMinBlockSize);
                EXPECT_EQ(band.columns.front(), box.left);
                EXPECT_EQ(band.columns.back(), box.right);
                for (size_t k = 0; k + 1 < band.columns.size(); ++k) {
                    const int w = band.columns[k + 1] - band.columns[k];
                    ASSERT_GE(w, kMinBlockSize);
                    // The block give or take a third; the far edge's sliver joined to the block before it.
                    ASSERT_LE(w, size + size / 3 + kMinBlockSize);
                    blockWidths.insert(w);
                }
                firstCuts.insert(band.columns[1] - box.left);
            }
            // Each band is cut in its own places.
            for (size_t i = 0; i + 1 < bands.size(); ++i) EXPECT_NE(bands[i].columns, bands[i + 1].columns) << seed;
            twoBands += bands.size() > 1 ? 1 : 0;
        }
        // No grid: blocks of many widths, starting anywhere.
        EXPECT_GE(blockWidths.size(), 3u);
        EXPECT_GE(firstCuts.size(), 5u);
        if (c.height >= 2 * kMinBlockSize) {
            EXPECT_GT(twoBands, 0);
        }
    }
}

TEST(Redaction, PixelationDrawsFromTheSeedAndTheBlockMeansAlone)
{
    const int width = 200, height = 120;
    const std::vector<uint32_t> original = Noise(width, height, 9);
    const Shape shape = Redaction({10.3, 15.8}, {185.2, 104.4}, RedactKind::Pixelate, 0x1234567890ull, 16);
    const std::vector<uint32_t> first = Burnt(original, width, height, {shape});

    // The same redaction over the same pixels: the same pixels, every time.
    EXPECT_EQ(Burnt(original, width, height, {shape}), first);
    // Another seed: other pixels.
    Shape other = shape;
    other.seed = 0x1234567891ull;
    const std::vector<uint32_t> second = Burnt(original, width, height, {other});
    int differing = 0;
    for (size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i] ? 1 : 0;
    EXPECT_GT(differing, 88 * 175 / 2);

    // Each block is one colour within the noise of the mean of what it covers.
    const std::vector<PixelationBand> bands = PixelationLayout(shape, width, height);
    std::vector<uint32_t> shuffled = original;
    for (const PixelationBand& band : bands) {
        for (size_t k = 0; k + 1 < band.columns.size(); ++k) {
            const int left = band.columns[k], right = band.columns[k + 1];
            long sum[3] = {0, 0, 0};
            std::vector<uint32_t> covered;
            for (int y = band.top; y < band.bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    const uint32_t p = original[static_cast<size_t>(y) * width + x];
                    covered.push_back(p);
                    for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            }
            const uint32_t colour = first[static_cast<size_t>(band.top) * width + left];
            for (int c = 0; c < 3; ++c) {
                const long mean = (sum[c] + static_cast<long>(covered.size()) / 2) / static_cast<long>(covered.size());
                EXPECT_LE(std::abs(static_cast<long>((colour >> (8 * c)) & 0xFF) - mean), kPixelNoise);
            }
            // The same pixels in another order: the same means.
            std::reverse(covered.begin(), covered.end());
            size_t n = 0;
            for (int y = band.top; y < band.bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    ASSERT_EQ(first[static_cast<size_t>(y) * width + x], colour);
                    shuffled[static_cast<size_t>(y) * width + x] = covered[n++];
                }
            }
        }
    }
    ASSERT_NE(shuffled, original);
    // Another original with the same block means: exactly the same output, nothing else leaks.
    EXPECT_EQ(Burnt(shuffled, width, height, {shape}), first);
}

TEST(Redaction, OutputsShowUnderEachRedactionWhatBurningThemIn)
{
    const int width = 160, height = 120;
    const std::vector<uint32_t> original = Noise(width, height, 21);
    EditState state;
    const auto add = [&](Shape shape) {
        shape.id = static_cast<ShapeId>(state.shapes.size() + 1);
        state.shapes.push_back(shape);
        return shape;
    };
    Shape below;
    below.kind = ShapeKind::Rectangle;
    below.style.fill = true;
    below.points = {{20, 20}, {90, 70}};
    add(below);
    Shape highlighter;
    highlighter.kind = ShapeKind::Highlighter;
    highlighter.points = {{10, 50}, {150, 55}};
    add(highlighter);
    add(Redaction({30.4, 25.7}, {120.2, 80.9}, RedactKind::Pixelate, 77));
    // A solid one over part of the pixelation, and a pixelated one over both: each reads what the ones
    // below it left.
    add(Redaction({100.5, 60.5}, {140.5, 100.5}, RedactKind::Solid));
    add(Redaction({110, 70}, {150, 110}, RedactKind::Pixelate, 78, 24));
    Shape above;
    above.kind = ShapeKind::Arrow;
    above.style.width = 5;
    above.points = {{60, 95}, {90, 72}};
    add(above);
    state.cropped = true;
    state.crop = PixelRect{7, 5, 155, 118};

    const std::vector<uint32_t> burnt = Burnt(original, width, height, state.shapes);
    const Flattened flat = Flatten(original.data(), width, height, width, state, nullptr);
    ASSERT_EQ(flat.width, 148);
    const PixelRect covered = ShapePixels(above, Placement{});
    int compared = 0, arrowShown = 0;
    for (const Shape& shape : state.shapes) {
        if (shape.kind != ShapeKind::Redact) continue;
        const PixelRect box = RedactPixels(shape);
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const uint32_t out = flat.pixels[static_cast<size_t>(y - 5) * flat.width + (x - 7)];
                const uint32_t expected = burnt[static_cast<size_t>(y) * width + x];
                if (x >= covered.left && x < covered.right && y >= covered.top && y < covered.bottom) {
                    arrowShown += out != expected ? 1 : 0;
                    continue;
                }
                ASSERT_EQ(out, expected) << x << "," << y;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 4000);
    EXPECT_GT(arrowShown, 50); // the arrow above the redactions is drawn over them
    // Outside the redactions the shapes below are there as usual.
    EXPECT_NE(flat.pixels[static_cast<size_t>(22 - 5) * flat.width + (22 - 7)], original[22 * width + 22] | 0xFF000000u);
}

} // namespace
