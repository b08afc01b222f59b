#include "markup/Redaction.h"

#include "markup/Raster.h"

#include <algorithm>

namespace editor {

void BurnRedactions(uint32_t* pixels, int width, int height, int stride, const EditState& state)
{
    const Canvas canvas{pixels, width, height, stride};
    for (const Shape& shape : state.shapes) {
        if (shape.kind != ShapeKind::Redact) continue;
        const PixelRect box = RedactPixels(shape);
        const PixelRect inside{std::max(0, box.left), std::max(0, box.top), std::min(width, box.right),
            std::min(height, box.bottom)};
        if (!inside.IsEmpty()) FillPixels(canvas, inside, shape.style.color); // pixelation still to come
    }
}

EditState WithoutRedactions(const EditState& state)
{
    EditState out = state;
    out.shapes.erase(std::remove_if(out.shapes.begin(), out.shapes.end(),
                         [](const Shape& shape) { return shape.kind == ShapeKind::Redact; }),
        out.shapes.end());
    return out;
}

} // namespace editor
