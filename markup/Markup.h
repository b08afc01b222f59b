// What a document holds of the editor: its shapes and crop, their history, and the next shape id. It
// belongs to the document, so that replacing the document replaces them.
#pragma once

#include "markup/History.h"
#include "markup/Shapes.h"

#include <utility>

namespace editor {

struct Markup {
    EditState state;
    History history;
    ShapeId nextId = 1;
    // The shapes and crop as the document's favorite stores them (none for a document that is no
    // favorite, or a favorite stored without shapes): what saving the favorite's changes compares with.
    EditState stored;
    // The favorite's stored shapes could not be taken (a layout of a newer build, or a failed read):
    // they are not in `state`, and nothing may overwrite them from here.
    bool storedUnknown = false;
    // Whether the output differs from the pixels alone.
    bool Changes() const { return !state.shapes.empty() || state.cropped; }
    // Whether the shapes differ from the favorite's stored ones, and may be saved over them.
    bool ChangedFromStored() const { return !storedUnknown && state != stored; }
    // Takes `read` as the shapes of a document just opened: live, with no history, and stored so.
    void Open(EditState read)
    {
        state = std::move(read);
        stored = state;
        storedUnknown = false;
        history.Clear();
        nextId = 1;
        for (const Shape& shape : state.shapes) nextId = shape.id >= nextId ? shape.id + 1 : nextId;
    }
};

} // namespace editor
