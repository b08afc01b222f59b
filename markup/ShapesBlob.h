// The editor's shapes and crop as the favorites' file keeps them beside the original image: one blob
// of a versioned layout, written down in ShapesBlob.cpp beside its reader. The reader trusts nothing
// in the blob: any length, count or value out of its range makes it Damaged, never a crash or a huge
// allocation.
#pragma once

#include "markup/Shapes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace editor {

// The layout this build writes; it reads this one and the ones before it.
constexpr uint32_t kShapesFormat = 1;

enum class ShapesRead {
    Read,    // `state` holds what the blob holds
    Newer,   // made by a later build, in a layout this one does not know: `state` untouched
    Damaged, // not a whole blob of a layout this build knows: `state` untouched
};

// The blob of `state`: its shapes in z-order, with their ids, and its crop.
std::vector<uint8_t> WriteShapes(const EditState& state);
// Reads a blob WriteShapes made, of any format up to kShapesFormat.
ShapesRead ReadShapes(const uint8_t* bytes, size_t length, EditState& state);
// The format a blob says it has, 0 where it is too short to say.
uint32_t ShapesFormatOf(const uint8_t* bytes, size_t length);

// The redactions among `state`'s shapes.
int CountRedactions(const EditState& state);
// The id a new shape of `state` gets: one above the largest it holds (1 where it holds none), so that
// shapes read from a blob keep their ids and a new one never takes an old one's.
ShapeId NextFreeId(const EditState& state);

} // namespace editor
