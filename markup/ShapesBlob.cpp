#include "markup/ShapesBlob.h"

namespace editor {

// Placeholder until the layout is written.
std::vector<uint8_t> WriteShapes(const EditState&) { return {}; }

ShapesRead ReadShapes(const uint8_t*, size_t, EditState&) { return ShapesRead::Damaged; }

uint32_t ShapesFormatOf(const uint8_t*, size_t) { return 0; }

int CountRedactions(const EditState& state)
{
    int count = 0;
    for (const Shape& shape : state.shapes) count += shape.kind == ShapeKind::Redact ? 1 : 0;
    return count;
}

} // namespace editor
