// Redactions drawn as they hide what they cover: whole image pixels, no antialiasing, and for
// pixelation blocks whose edges and colours carry randomness from the shape's seed.
#pragma once

#include "markup/Shapes.h"

#include <cstdint>

namespace editor {

// Draws every redaction of `state` into the image's pixels (32-bit, top-down, `stride` pixels a row),
// in z-order, as every output shows them: a redaction reads the pixels as the redactions below it
// left them. The crop does not matter here.
void BurnRedactions(uint32_t* pixels, int width, int height, int stride, const EditState& state);
// `state` with its redactions taken out, the rest unchanged.
EditState WithoutRedactions(const EditState& state);

} // namespace editor
