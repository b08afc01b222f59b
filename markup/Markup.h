// What a document holds of the editor: its shapes and crop, their history, and the next shape id. It
// belongs to the document, so that replacing the document replaces them.
#pragma once

#include "markup/History.h"
#include "markup/Shapes.h"

namespace editor {

struct Markup {
    EditState state;
    History history;
    ShapeId nextId = 1;
    // Whether the output differs from the pixels alone.
    bool Changes() const { return !state.shapes.empty() || state.cropped; }
};

} // namespace editor
