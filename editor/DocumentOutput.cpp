/*
 * Renders a document with its markup into a new document: the drawn colours come from the
 * flattened buffer, the fourth byte of each pixel from the source.
 */
#include "editor/DocumentOutput.h"

namespace editor {

std::unique_ptr<Document> FlattenDocument(const Document& document, TextMasks& text)
{
    if (!document.HasPixels()) return nullptr;
    const SIZE size = document.Size();
    const EditState& state = document.Markup().state;
    const Flattened flat = Flatten(document.Pixels(), size.cx, size.cy, size.cx, state, &text);
    std::unique_ptr<Document> output = Document::Adopt(MakeDocumentPixels(SIZE{flat.width, flat.height}));
    if (!output || !output->HasPixels()) return nullptr;
    const PixelRect visible = VisibleArea(state, size.cx, size.cy);
    uint32_t* to = output->Pixels();
    for (int y = 0; y < flat.height; ++y) {
        // Output rows begin at the visible area's corner: if that is (10, 5), output pixel (0, 0)
        // takes its fourth byte from source pixel (10, 5).
        const uint32_t* original = document.Pixels() + static_cast<size_t>(y + visible.top) * size.cx + visible.left;
        const uint32_t* drawn = &flat.pixels[static_cast<size_t>(y) * flat.width];
        uint32_t* row = to + static_cast<size_t>(y) * flat.width;
        for (int x = 0; x < flat.width; ++x) row[x] = (drawn[x] & 0xFFFFFFu) | (original[x] & 0xFF000000u);
    }
    output->SetMadeAt(document.MadeAt());
    return output;
}

} // namespace editor
