#include "markup/ShapesBlob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The layout of the shapes blob.
//
// Every integer is little-endian; every double is an IEEE 754 binary64, its bits little-endian. Both
// are written and read byte by byte, never as a copy of a struct, so the bytes are the same whatever
// the host's byte order and padding.
//
// The limits named below (kMax...) are the constants at the top of the namespace; the style's ranges
// are those of markup/Shapes.h. Format 1 is the first; a later format lists here what it adds.
//
// Header (every format):
//   offset  size  field
//   0       4     magic: the bytes 'K' 'v' 'S' 'h'
//   4       4     u32 format: 1 for the layout below. A reader meets a format above its own and stops
//                 there (Newer): a later layout may change anything after these eight bytes.
//
// Format 1, from offset 8 (size, field):
//   1       u8 cropped: 0 or 1
//   16      where cropped only: i32 left, top, right, bottom, the kept part of the image in whole
//           pixels, 0 <= left < right <= kMaxCoordinate, likewise top and bottom
//   4       u32 shape count, then that many shapes in z-order, the bottom one first. Each (offset in
//           the shape, size, field):
//     0     4     u32 id: 1 .. 0xFFFFFFFE, no two the same (so that the next free id is one above the
//                 largest and never 0)
//     4     1     u8 kind: ShapeKind's order, Arrow 0 .. Redact 8
//     5     4     u32 colour: 0x00RRGGBB
//     9     2     u16 width: kMinWidth .. kMaxWidth
//     11    1     u8 fill: 0 or 1
//     12    1     u8 double head: 0 or 1
//     13    2     u16 text size: kMinTextSize .. kMaxTextSize
//     15    1     u8 redaction kind: RedactKind's order, Solid 0, Pixelate 1
//     16    2     u16 block size: 0 (the box's default) or kMinBlockSize .. kMaxBlockSize
//     18    4     i32 number: 1 .. kMaxStepNumber for a step number, 0 .. kMaxStepNumber for the others
//     22    8     u64 seed
//     30    4     u32 point count: Pen and Highlighter 1 .. kMaxStrokePoints, StepNumber 1, the others 2
//     34    16n   the points: f64 x, f64 y, each finite with |v| <= kMaxCoordinate
//     ..    4     u32 text length in UTF-16 code units: 0 .. kMaxTextUnits
//     ..    2m    the text's code units, lines separated by '\n' (10)
//   Nothing follows the last shape.
//
// Every style field is kept for every kind (a rectangle keeps its text size), so that a shape reads
// back exactly as it was written and restyling it later starts from the same values.
//
// The reader checks each count against the bytes left before it allocates anything, and builds the
// whole state apart before handing it over, so that a blob it refuses leaves the caller's state as it was.

namespace editor {

namespace {

constexpr uint8_t kMagic[4] = {'K', 'v', 'S', 'h'};
constexpr size_t kHeaderSize = 8;
// Far beyond any image the program can hold, near enough to keep sums of coordinates exact.
constexpr double kMaxCoordinate = 1e6;
constexpr uint32_t kMaxStrokePoints = 100000;
constexpr uint32_t kMaxTextUnits = 1u << 20;
constexpr int32_t kMaxStepNumber = 1000000;
constexpr uint32_t kLastKind = static_cast<uint32_t>(ShapeKind::Redact);
constexpr uint32_t kLastRedactKind = static_cast<uint32_t>(RedactKind::Pixelate);
// id, kind, colour, width, fill, double head, text size, redaction kind, block size, number, seed,
// point count, text length.
constexpr size_t kShapeFixedSize = 4 + 1 + 4 + 2 + 1 + 1 + 2 + 1 + 2 + 4 + 8 + 4 + 4;
constexpr size_t kPointSize = 16;

static_assert(std::numeric_limits<double>::is_iec559, "doubles are kept as IEEE 754 binary64");

class Writer {
public:
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) U8(v >> (8 * i));
    }
    void U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i) U8(static_cast<uint32_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F64(double v)
    {
        // The bits as an integer, then its bytes from the lowest: the same on either byte order.
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U64(bits);
    }
    std::vector<uint8_t> bytes;
};

// Reads from a span, failing (and staying failed) on any read past its end.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t length) : at(bytes), left(length) {}

    bool Has(size_t n) const { return ok && left >= n; }
    size_t Left() const { return left; }
    bool Ok() const { return ok; }

    uint32_t U8() { return static_cast<uint32_t>(Take(1)); }
    uint32_t U16() { return static_cast<uint32_t>(Take(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
    uint64_t U64() { return Take(8); }
    int32_t I32()
    {
        const uint32_t v = U32();
        // Two's complement without relying on the conversion's implementation-defined result.
        return v <= 0x7FFFFFFFu ? static_cast<int32_t>(v) : -static_cast<int32_t>(~v) - 1;
    }
    double F64()
    {
        const uint64_t bits = U64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    uint64_t Take(size_t n)
    {
        if (!Has(n)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
        at += n;
        left -= n;
        return v;
    }

    const uint8_t* at; // not owned
    size_t left;
    bool ok = true;
};

bool InRange(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

bool IsCoordinate(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

// The points a kind must have: exactly `low` where low == high.
void PointCountFor(ShapeKind kind, uint32_t& low, uint32_t& high)
{
    switch (kind) {
    case ShapeKind::Pen:
    case ShapeKind::Highlighter:
        low = 1;
        high = kMaxStrokePoints;
        return;
    case ShapeKind::StepNumber: low = high = 1; return;
    default: low = high = 2; return;
    }
}

// The text as UTF-16 code units. Where wchar_t is wider than 16 bits, a character above U+FFFF becomes
// its surrogate pair.
std::vector<uint16_t> Utf16Of(const std::wstring& text)
{
    std::vector<uint16_t> units;
    units.reserve(text.size());
    for (wchar_t c : text) {
        const uint32_t v = static_cast<uint32_t>(c);
        if (v <= 0xFFFF) {
            units.push_back(static_cast<uint16_t>(v));
        } else if (v <= 0x10FFFF) {
            units.push_back(static_cast<uint16_t>(0xD800 + ((v - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
        } else {
            units.push_back(0xFFFD);
        }
    }
    return units;
}

bool ReadShape(Reader& in, Shape& shape)
{
    shape.id = in.U32();
    const uint32_t kind = in.U8();
    shape.style.color = in.U32();
    const uint32_t width = in.U16();
    const uint32_t fill = in.U8();
    const uint32_t doubleHead = in.U8();
    const uint32_t textSize = in.U16();
    const uint32_t redact = in.U8();
    const uint32_t blockSize = in.U16();
    shape.number = in.I32();
    shape.seed = in.U64();
    const uint32_t pointCount = in.U32();
    if (!in.Ok()) return false;

    if (shape.id == 0 || shape.id == std::numeric_limits<ShapeId>::max()) return false;
    if (kind > kLastKind || redact > kLastRedactKind) return false;
    if (shape.style.color > 0xFFFFFF || fill > 1 || doubleHead > 1) return false;
    if (!InRange(width, kMinWidth, kMaxWidth) || !InRange(textSize, kMinTextSize, kMaxTextSize)) return false;
    if (blockSize != 0 && !InRange(blockSize, kMinBlockSize, kMaxBlockSize)) return false;
    shape.kind = static_cast<ShapeKind>(kind);
    if (!InRange(shape.number, shape.kind == ShapeKind::StepNumber ? 1 : 0, kMaxStepNumber)) return false;
    uint32_t low = 0, high = 0;
    PointCountFor(shape.kind, low, high);
    if (pointCount < low || pointCount > high) return false;
    shape.style.width = static_cast<int>(width);
    shape.style.fill = fill == 1;
    shape.style.doubleHead = doubleHead == 1;
    shape.style.textSize = static_cast<int>(textSize);
    shape.style.redact = static_cast<RedactKind>(redact);
    shape.style.blockSize = static_cast<int>(blockSize);

    // The points and the text length's four bytes must be there before the points are allocated.
    if (!in.Has(size_t{pointCount} * kPointSize + 4)) return false;
    shape.points.resize(pointCount);
    for (Point& p : shape.points) {
        p.x = in.F64();
        p.y = in.F64();
        if (!IsCoordinate(p.x) || !IsCoordinate(p.y)) return false;
    }
    const uint32_t textUnits = in.U32();
    if (textUnits > kMaxTextUnits || !in.Has(size_t{textUnits} * 2)) return false;
    shape.text.resize(textUnits);
    for (wchar_t& c : shape.text) c = static_cast<wchar_t>(in.U16());
    return in.Ok();
}

ShapesRead ReadFormat1(Reader& in, EditState& state)
{
    const uint32_t cropped = in.U8();
    if (!in.Ok() || cropped > 1) return ShapesRead::Damaged;
    state.cropped = cropped == 1;
    if (state.cropped) {
        PixelRect& c = state.crop;
        c.left = in.I32();
        c.top = in.I32();
        c.right = in.I32();
        c.bottom = in.I32();
        if (!in.Ok() || c.left < 0 || c.top < 0 || c.right > kMaxCoordinate || c.bottom > kMaxCoordinate ||
            c.IsEmpty())
            return ShapesRead::Damaged;
    }
    const uint32_t count = in.U32();
    // Each shape takes at least its fixed part and one point: a count the bytes left cannot hold is a lie.
    if (!in.Ok() || count > in.Left() / (kShapeFixedSize + kPointSize)) return ShapesRead::Damaged;
    state.shapes.resize(count);
    for (Shape& shape : state.shapes) {
        if (!ReadShape(in, shape)) return ShapesRead::Damaged;
    }
    if (in.Left() != 0) return ShapesRead::Damaged;

    std::vector<ShapeId> ids;
    ids.reserve(count);
    for (const Shape& shape : state.shapes) ids.push_back(shape.id);
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return ShapesRead::Damaged;
    return ShapesRead::Read;
}

} // namespace

std::vector<uint8_t> WriteShapes(const EditState& state)
{
    Writer out;
    for (uint8_t b : kMagic) out.U8(b);
    out.U32(kShapesFormat);
    out.U8(state.cropped ? 1 : 0);
    if (state.cropped) {
        out.I32(state.crop.left);
        out.I32(state.crop.top);
        out.I32(state.crop.right);
        out.I32(state.crop.bottom);
    }
    out.U32(static_cast<uint32_t>(state.shapes.size()));
    for (const Shape& shape : state.shapes) {
        out.U32(shape.id);
        out.U8(static_cast<uint32_t>(shape.kind));
        out.U32(shape.style.color);
        out.U16(static_cast<uint32_t>(shape.style.width));
        out.U8(shape.style.fill ? 1 : 0);
        out.U8(shape.style.doubleHead ? 1 : 0);
        out.U16(static_cast<uint32_t>(shape.style.textSize));
        out.U8(static_cast<uint32_t>(shape.style.redact));
        out.U16(static_cast<uint32_t>(shape.style.blockSize));
        out.I32(shape.number);
        out.U64(shape.seed);
        out.U32(static_cast<uint32_t>(shape.points.size()));
        for (const Point& p : shape.points) {
            out.F64(p.x);
            out.F64(p.y);
        }
        const std::vector<uint16_t> units = Utf16Of(shape.text);
        out.U32(static_cast<uint32_t>(units.size()));
        for (uint16_t u : units) out.U16(u);
    }
    return std::move(out.bytes);
}

ShapesRead ReadShapes(const uint8_t* bytes, size_t length, EditState& state)
{
    const uint32_t format = ShapesFormatOf(bytes, length);
    if (format == 0) return ShapesRead::Damaged;
    if (format > kShapesFormat) return ShapesRead::Newer;
    Reader in(bytes + kHeaderSize, length - kHeaderSize);
    EditState read;
    // Format 1 is the only one so far; a later one adds its case here and keeps this one's.
    const ShapesRead result = ReadFormat1(in, read);
    if (result == ShapesRead::Read) state = std::move(read);
    return result;
}

uint32_t ShapesFormatOf(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr || length < kHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return 0;
    Reader in(bytes + sizeof kMagic, 4);
    return in.U32();
}

int CountRedactions(const EditState& state)
{
    int count = 0;
    for (const Shape& shape : state.shapes) count += shape.kind == ShapeKind::Redact ? 1 : 0;
    return count;
}

ShapeId NextFreeId(const EditState& state)
{
    ShapeId largest = 0;
    for (const Shape& shape : state.shapes) largest = std::max(largest, shape.id);
    return largest + 1;
}

} // namespace editor
