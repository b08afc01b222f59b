// Redactions drawn as they hide what they cover: whole image pixels, no antialiasing, and for
// pixelation blocks whose edges and colours carry randomness from the shape's seed.
//
// A solid redaction makes every pixel of its box the style's colour. A pixelated one cuts its box into
// bands of rows, and each band into blocks of its own, every cut drawn at random (a block is the
// block size, give or take a third of it), so that no grid fitted to one band fits the next; a block
// shows the mean of the pixels it covers plus a little noise per channel. All of it comes from the
// shape's seed alone: the same redaction over the same pixels draws the same pixels, and what it draws
// depends on the pixels it covers only through the blocks' means.
#pragma once

#include "markup/Shapes.h"

#include <cstdint>
#include <vector>

namespace editor {

// Draws every redaction of `state` into the image's pixels (32-bit, top-down, `stride` pixels a row),
// in z-order, as every output shows them: a redaction reads the pixels as the redactions below it
// left them. The crop does not matter here.
void BurnRedactions(uint32_t* pixels, int width, int height, int stride, const EditState& state);
// `state` with its redactions taken out, the rest unchanged.
EditState WithoutRedactions(const EditState& state);

// Draws one redaction into the image's pixels, reading what they hold now.
void BurnRedaction(uint32_t* pixels, int width, int height, int stride, const Shape& redaction);

// Where the user chose none, a pixelated redaction's blocks are three quarters of its box's height, so
// that a line of text it covers becomes about one row of blocks; a choice makes them coarser only.
// Never finer than kMinBlockSize.
int BlockSizeOf(const Shape& redaction);
// How far each channel of a block's colour is moved at random from the block's mean, either way.
constexpr int kPixelNoise = 6;

// The small deterministic generator of a redaction's randomness (splitmix64): the same seed gives the
// same numbers everywhere.
class RedactionRandom {
public:
    explicit RedactionRandom(uint64_t seed) : state(seed) {}
    uint64_t Next();
    // Uniform in [low, high]; low where high < low.
    int Between(int low, int high);

private:
    uint64_t state;
};

// A band of a pixelated redaction: rows [top, bottom), cut at `columns` (the blocks' left edges, then
// the band's right edge).
struct PixelationBand {
    int top = 0;
    int bottom = 0;
    std::vector<int> columns;
};
// The blocks a pixelated redaction draws on an image of that size, top band first.
std::vector<PixelationBand> PixelationLayout(const Shape& redaction, int width, int height);

} // namespace editor
