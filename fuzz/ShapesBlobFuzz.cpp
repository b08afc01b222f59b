// libFuzzer target for the shapes blob's reader: whatever the bytes, ReadShapes must not read outside
// them nor allocate beyond what they can hold; a blob it refuses leaves the state as it was, and one
// it reads is exactly what writing that state gives, so writing and reading it again is the same state.
#include "markup/ShapesBlob.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace editor;
    EditState sentinel;
    sentinel.cropped = true;
    sentinel.crop = PixelRect{1, 2, 3, 4};
    Shape shape;
    shape.id = 7;
    shape.points = {{1, 1}, {2, 2}};
    sentinel.shapes.push_back(shape);

    EditState state = sentinel;
    const ShapesRead result = ReadShapes(data, size, state);
    const uint32_t format = ShapesFormatOf(data, size);
    if ((result == ShapesRead::Newer) != (format > kShapesFormat)) std::abort();
    if (result != ShapesRead::Read) {
        if (state != sentinel || state.crop != sentinel.crop) std::abort();
        return 0;
    }
    if (format == 0 || format > kShapesFormat) std::abort();

    const std::vector<uint8_t> written = WriteShapes(state);
    // The layout has one way of writing each state, so the bytes that read are the bytes written.
    if (format == kShapesFormat && (written.size() != size || !std::equal(written.begin(), written.end(), data)))
        std::abort();
    EditState again;
    if (ReadShapes(written.data(), written.size(), again) != ShapesRead::Read || again != state ||
        again.cropped != state.cropped)
        std::abort();
    if (NextFreeId(state) == 0) std::abort();
    return 0;
}
