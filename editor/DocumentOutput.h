// What Copy, Save, MS Paint and Add to favorites hand on: the document flattened with its shapes and
// crop, at the image's own pixel size, whatever the view.
#pragma once

#include "document/Document.h"
#include "markup/ShapeRender.h"

#include <memory>

namespace editor {

// A new document of `document`'s pixels with its shapes drawn in, cut to its crop, made at the same
// time; the fourth byte of each pixel is the original's. Null where `document` has no pixels or the
// memory cannot be had.
std::unique_ptr<Document> FlattenDocument(const Document& document, TextMasks& text);

} // namespace editor
