// The shapes blob: what is written reads back exactly, and whatever else is handed to the reader is
// refused without touching the state it was given.
#include "markup/ShapesBlob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using namespace editor;

// Fills in only the id, kind and points. Style, text, number and seed keep the defaults of Shape
// until a test sets them.
Shape Make(ShapeId id, ShapeKind kind, std::vector<Point> points)
{
    Shape s;
    s.id = id;
    s.kind = kind;
    s.points = std::move(points);
    return s;
}

// One shape of every kind, each with a style of its own and the fields its kind uses.
EditState EveryKind()
{
    // The ids run 4, 2, then 7 to 14, so neither order nor gaps may matter to the blob.
    // NextFreeIdIsAboveEveryIdHeld counts on the highest id being 14 and on exactly two Redact
    // shapes, so a shape added here may change its numbers.
    EditState state;
    // 1e6 here and -1e6 in the next line must still be accepted, while ValuesOutOfRangeAreDamaged
    // has 1e6 + 1 refused.
    Shape arrow = Make(4, ShapeKind::Arrow, {{10.5, 20.5}, {-30.25, 1e6}});
    arrow.style.doubleHead = true;
    arrow.style.width = kMaxWidth;
    state.shapes.push_back(arrow);
    state.shapes.push_back(Make(2, ShapeKind::Line, {{0, 0}, {-1e6, 0.1}}));
    Shape rect = Make(7, ShapeKind::Rectangle, {{1, 2}, {3, 4}});
    rect.style.fill = true;
    // The highest colour, all 24 bits set; the ellipse below has the lowest, 0.
    rect.style.color = 0xFFFFFF;
    rect.style.width = kMinWidth;
    state.shapes.push_back(rect);
    Shape ellipse = Make(8, ShapeKind::Ellipse, {{5, 6}, {7.75, 8.125}});
    ellipse.style.color = 0;
    state.shapes.push_back(ellipse);
    Shape pen = Make(9, ShapeKind::Pen, {});
    // Most of these values have no exact short form, so they come back equal only if the full
    // binary64 is kept and nothing is rounded on the way.
    for (int i = 0; i < 50; ++i) pen.points.push_back({i * 0.3, std::sin(i) * 40});
    state.shapes.push_back(pen);
    // A freehand stroke may be a single point; only a stroke with none is refused.
    state.shapes.push_back(Make(10, ShapeKind::Highlighter, {{3, 3}}));
    Shape text = Make(11, ShapeKind::Text, {{100, 100}, {240, 160}});
    // Mixes newlines, characters beyond ASCII and two above U+FFFF, which take a surrogate pair
    // each in the 16-bit wchar_t of Windows.
    text.text = L"Line one\nzwei \u00FC\u20AC\n\U0001F600\U00010348 end";
    text.style.textSize = kMaxTextSize;
    text.style.fill = true;
    state.shapes.push_back(text);
    Shape step = Make(12, ShapeKind::StepNumber, {{50, 60}});
    // 1 is the least number a step may have: 0 is refused for this kind.
    step.number = 1;
    step.style.textSize = kMinTextSize;
    state.shapes.push_back(step);
    Shape solid = Make(13, ShapeKind::Redact, {{0, 0}, {64, 32}});
    state.shapes.push_back(solid);
    Shape pixelate = Make(14, ShapeKind::Redact, {{10, 10}, {300, 90}});
    pixelate.style.redact = RedactKind::Pixelate;
    pixelate.style.blockSize = kMaxBlockSize;
    // The top bit is set and both halves differ, so a seed cut to 32 bits or with its halves
    // swapped would not compare equal.
    pixelate.seed = 0xF00DFACE12345678ull;
    state.shapes.push_back(pixelate);
    return state;
}

// A state the reader is handed to fill; a refused blob must leave it exactly so.
EditState Sentinel()
{
    // Holds a shape, a text and a crop, so a reader that clears the state first, or fills part of
    // it before finding the damage, no longer leaves it equal to a fresh Sentinel(). The crop is
    // on because the comparison of EditState leaves its value out when it is off.
    EditState state;
    Shape s = Make(99, ShapeKind::Line, {{1, 1}, {2, 2}});
    s.text = L"keep";
    state.shapes.push_back(s);
    state.cropped = true;
    state.crop = PixelRect{1, 2, 3, 4};
    return state;
}

ShapesRead Read(const std::vector<uint8_t>& blob, EditState& state)
{
    return ReadShapes(blob.data(), blob.size(), state);
}

// A named state, built only when its case runs. The round trip and the range test both loop over
// these: the first expects the state back, the second expects a refusal.
struct StateCase {
    const char* name;
    std::function<EditState()> make;
};

// Each state is written, read into a state that already holds something, compared, and written
// again to compare the bytes.
TEST(ShapesBlob, EveryStateReadsBackExactly)
{
    const StateCase cases[] = {
        {"empty", [] { return EditState{}; }},
        {"every kind", EveryKind},
        {"every kind, cropped",
            [] {
                EditState s = EveryKind();
                s.cropped = true;
                s.crop = PixelRect{0, 5, 1920, 1080};
                return s;
            }},
        {"only a crop",
            [] {
                EditState s;
                s.cropped = true;
                s.crop = PixelRect{3, 4, 5, 6};
                return s;
            }},
        {"pixelation with the least block, the box's default, and seeds at the ends",
            [] {
                EditState s;
                // Id 1 gets the least block and seed 0, id 2 block 0 and the largest seed, id 3
                // block 0 and seed 1. Block 0 lies below kMinBlockSize and is accepted all the
                // same, whereas kMinBlockSize - 1 is refused.
                for (ShapeId id : {1u, 2u, 3u}) {
                    Shape r = Make(id, ShapeKind::Redact, {{0, 0}, {id * 20.0, 40}});
                    r.style.redact = RedactKind::Pixelate;
                    r.style.blockSize = id == 1 ? kMinBlockSize : 0;
                    r.seed = id == 1 ? 0 : id == 2 ? std::numeric_limits<uint64_t>::max() : 1;
                    s.shapes.push_back(r);
                }
                return s;
            }},
        {"texts: empty, only newlines, a lone surrogate, NUL inside",
            [] {
                EditState s;
                // The lone surrogate is built from its number because a universal character name
                // may not denote one. The last text gives its length, 3, since a string made from
                // the bare literal would end at the NUL and hold only "a".
                const std::wstring texts[] = {L"", L"\n\n\n", std::wstring(1, wchar_t(0xD800)) + L"x",
                    std::wstring(L"a\0b", 3)};
                ShapeId id = 1;
                for (const std::wstring& t : texts) {
                    Shape text = Make(id++, ShapeKind::Text, {{0, 0}, {10, 10}});
                    text.text = t;
                    s.shapes.push_back(text);
                }
                return s;
            }},
        {"large ids out of order, negative zero",
            [] {
                EditState s;
                // 0xFFFFFFFE is the largest id accepted, as 0xFFFFFFFF is refused. Since -0.0 ==
                // 0.0, comparing doubles does not show a lost sign; comparing the bytes written
                // again does.
                s.shapes.push_back(Make(0xFFFFFFFEu, ShapeKind::Line, {{-0.0, 0}, {1, 1}}));
                s.shapes.push_back(Make(1, ShapeKind::Line, {{2, 2}, {3, 3}}));
                return s;
            }},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EditState written = c.make();
        const std::vector<uint8_t> blob = WriteShapes(written);
        EXPECT_EQ(ShapesFormatOf(blob.data(), blob.size()), kShapesFormat);
        // Starting from a filled state shows that a successful read replaces what was there: for
        // the empty case the old shape and crop must both go.
        EditState read = Sentinel();
        ASSERT_EQ(Read(blob, read), ShapesRead::Read);
        EXPECT_EQ(read, written);
        // The crop's value too where it is off, which EditState's comparison leaves out.
        EXPECT_EQ(read.cropped, written.cropped);
        EXPECT_EQ(WriteShapes(read), blob);
    }
}

// The round trip would still pass if writer and reader changed the layout together, making blobs
// already stored unreadable. Here the bytes themselves are pinned.
TEST(ShapesBlob, TheLayoutIsLittleEndianAsWrittenDown)
{
    EditState state;
    Shape s = Make(0x01020304, ShapeKind::Redact, {{1.0, -2.0}, {3, 4}});
    s.style.color = 0x00A1B2C3;
    s.style.redact = RedactKind::Pixelate;
    s.style.blockSize = kMaxBlockSize; // 0x100
    s.seed = 0x1122334455667788ull;
    state.shapes.push_back(s);
    state.cropped = true;
    state.crop = PixelRect{1, 2, 0x10203, 4};
    const std::vector<uint8_t> b = WriteShapes(state);
    // Header, crop flag, crop, shape count, the fixed 38 bytes of a shape and two points of 16
    // bytes: 99 in all. It is an ASSERT because the comparisons below read at fixed offsets and
    // would run past a shorter blob.
    ASSERT_EQ(b.size(), 8u + 1 + 16 + 4 + 38 + 2 * 16);
    const uint8_t head[] = {'K', 'v', 'S', 'h', 1, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(b.data(), head, sizeof head), 0);
    // The crop starts at 9 with four bytes a side, so its third value, 0x10203, starts at 17 and
    // reads 03 02 01.
    EXPECT_EQ(b[17], 0x03);
    EXPECT_EQ(b[18], 0x02);
    EXPECT_EQ(b[19], 0x01);
    const size_t shape = 8 + 1 + 16 + 4;
    // In order: id (4 bytes), kind (1), colour (4), width (2), fill (1), double head (1), text
    // size (2), redaction kind (1), block size (2), number (4), seed (8), point count (4). That
    // makes 34; the text length after the points is the other 4 of the 38. Width 3 and text size
    // 24 are the defaults Make leaves.
    const uint8_t fixed[] = {4, 3, 2, 1, 8, 0xC3, 0xB2, 0xA1, 0, 3, 0, 0, 0, 24, 0, 1, 0x00, 0x01, 0, 0, 0, 0,
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b.data() + shape, fixed, sizeof fixed), 0);
    // 1.0 and -2.0 as binary64, lowest byte first.
    const uint8_t points[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0};
    EXPECT_EQ(std::memcmp(b.data() + shape + sizeof fixed, points, sizeof points), 0);
    EditState read;
    EXPECT_EQ(Read(b, read), ShapesRead::Read);
}

// Cuts each blob at every length from 0 to one byte short of whole, so the cut falls inside every
// field in turn. The cropped state adds cuts within the crop, and the empty one ends right after
// its shape count.
TEST(ShapesBlob, EveryTruncationIsDamaged)
{
    EditState cropped = EveryKind();
    cropped.cropped = true;
    cropped.crop = PixelRect{0, 0, 10, 10};
    for (const EditState& state : {EveryKind(), cropped, EditState{}}) {
        const std::vector<uint8_t> blob = WriteShapes(state);
        for (size_t length = 0; length < blob.size(); ++length) {
            EditState read = Sentinel();
            ASSERT_EQ(ReadShapes(blob.data(), length, read), ShapesRead::Damaged) << length;
            ASSERT_EQ(read, Sentinel()) << length;
        }
    }
}

// States the editor never makes: written as they are, each must be refused on reading.
TEST(ShapesBlob, ValuesOutOfRangeAreDamaged)
{
    // Makes a state of one valid shape and applies a single change, so the changed value alone can
    // be the reason for the refusal. Pen and StepNumber start with one point, the other kinds with
    // two, and a step gets number 1 because 0 would be refused by itself.
    auto one = [](std::function<void(Shape&)> change, ShapeKind kind = ShapeKind::Rectangle) {
        // Captured by value, because the returned function runs in the loop below, long after this
        // call's parameters are gone.
        return [change, kind] {
            EditState s;
            s.shapes.push_back(Make(1, kind,
                kind == ShapeKind::StepNumber || kind == ShapeKind::Pen ? std::vector<Point>{{1, 1}}
                                                                         : std::vector<Point>{{1, 1}, {5, 5}}));
            if (kind == ShapeKind::StepNumber) s.shapes[0].number = 1;
            change(s.shapes[0]);
            return s;
        };
    };
    // NaN compares false with every bound, so a check that only asks whether a value is too small
    // or too large lets it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Most changes are made to a rectangle, so text size, block size, redaction kind and number
    // are checked even on a kind that has no use for them. The stroke of 100001 points is written
    // out in full: its count is refused, not a lack of bytes.
    const StateCase cases[] = {
        {"id 0", one([](Shape& s) { s.id = 0; })},
        {"the largest id, which leaves no next one", one([](Shape& s) { s.id = 0xFFFFFFFFu; })},
        {"two shapes of one id",
            [] {
                EditState s;
                s.shapes.push_back(Make(3, ShapeKind::Line, {{0, 0}, {1, 1}}));
                // The repeated id is first and last with another between, so comparing neighbours
                // alone would not find it.
                s.shapes.push_back(Make(5, ShapeKind::Line, {{0, 0}, {1, 1}}));
                s.shapes.push_back(Make(3, ShapeKind::Line, {{0, 0}, {1, 1}}));
                return s;
            }},
        {"an unknown kind", one([](Shape& s) { s.kind = static_cast<ShapeKind>(9); })},
        {"an unknown redaction kind", one([](Shape& s) { s.style.redact = static_cast<RedactKind>(2); })},
        {"a colour beyond 24 bits", one([](Shape& s) { s.style.color = 0x01000000; })},
        {"width below", one([](Shape& s) { s.style.width = kMinWidth - 1; })},
        {"width above", one([](Shape& s) { s.style.width = kMaxWidth + 1; })},
        {"text size below", one([](Shape& s) { s.style.textSize = kMinTextSize - 1; })},
        {"text size above", one([](Shape& s) { s.style.textSize = kMaxTextSize + 1; })},
        {"a block finer than the least", one([](Shape& s) { s.style.blockSize = kMinBlockSize - 1; })},
        {"a block above the largest", one([](Shape& s) { s.style.blockSize = kMaxBlockSize + 1; })},
        {"a negative number", one([](Shape& s) { s.number = -1; })},
        {"a step numbered 0", one([](Shape& s) { s.number = 0; }, ShapeKind::StepNumber)},
        {"a step with two points", one([](Shape& s) { s.points.push_back({2, 2}); }, ShapeKind::StepNumber)},
        {"a rectangle with one point", one([](Shape& s) { s.points.pop_back(); })},
        {"a redaction with three points",
            one([](Shape& s) { s.points.push_back({2, 2}); }, ShapeKind::Redact)},
        {"a stroke with no point", one([](Shape& s) { s.points.clear(); }, ShapeKind::Pen)},
        {"a stroke of absurd length",
            one([](Shape& s) { s.points.assign(100001, Point{1, 1}); }, ShapeKind::Pen)},
        {"NaN", one([nan](Shape& s) { s.points[1].x = nan; })},
        {"infinity", one([inf](Shape& s) { s.points[0].y = inf; })},
        {"minus infinity", one([inf](Shape& s) { s.points[1].y = -inf; })},
        {"a coordinate too far", one([](Shape& s) { s.points[0].x = 1e6 + 1; })},
        {"an empty crop",
            [] {
                EditState s;
                s.cropped = true;
                // Left and right are both 5, so the crop is 4 high but has no width.
                s.crop = PixelRect{5, 5, 5, 9};
                return s;
            }},
        {"a crop left of the image",
            [] {
                EditState s;
                s.cropped = true;
                s.crop = PixelRect{-1, 0, 5, 9};
                return s;
            }},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> blob = WriteShapes(c.make());
        EditState read = Sentinel();
        EXPECT_EQ(Read(blob, read), ShapesRead::Damaged);
        EXPECT_EQ(read, Sentinel());
    }
}

// Overwrites four bytes in place, lowest first as the blob stores them: 2 becomes 2, 0, 0, 0. The
// blob must already reach at + 4.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes no writer makes: counts that claim more than the blob holds, flags that are not 0 or 1, a
// wrong header, bytes after the end.
TEST(ShapesBlob, HostileBytesAreDamaged)
{
    EditState state;
    Shape text = Make(1, ShapeKind::Text, {{1, 1}, {9, 9}});
    text.text = L"hi";
    state.shapes.push_back(text);
    const std::vector<uint8_t> good = WriteShapes(state);
    {
        // The unchanged blob must read, or the refusals below would prove nothing about the
        // changes.
        EditState read;
        ASSERT_EQ(Read(good, read), ShapesRead::Read);
    }
    // Uncropped: the shape count at 9, the shape at 13.
    const size_t count = 9, shape = 13, fill = shape + 11, doubleHead = shape + 12, points = shape + 30;
    // Past the point count and two points, at 79. These offsets hold only for an uncropped blob
    // whose first shape has two points, and must move with the layout.
    const size_t textLength = points + 4 + 2 * 16;
    struct ByteCase {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    // A count too high makes the reader run out of bytes; one too low leaves bytes over, which are
    // refused as well. The largest point count times 16 bytes a point does not fit in 32 bits, so
    // a size computed there would wrap.
    const ByteCase cases[] = {
        {"a wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'k'; }},
        {"format 0", [](std::vector<uint8_t>& b) { PutU32(b, 4, 0); }},
        {"crop flag 2", [](std::vector<uint8_t>& b) { b[8] = 2; }},
        {"a crop flag with no crop", [](std::vector<uint8_t>& b) { b[8] = 1; }},
        {"the largest shape count", [=](std::vector<uint8_t>& b) { PutU32(b, count, 0xFFFFFFFF); }},
        {"one shape more than there is", [=](std::vector<uint8_t>& b) { PutU32(b, count, 2); }},
        {"no shape where there is one", [=](std::vector<uint8_t>& b) { PutU32(b, count, 0); }},
        {"fill 2", [=](std::vector<uint8_t>& b) { b[fill] = 2; }},
        {"double head 255", [=](std::vector<uint8_t>& b) { b[doubleHead] = 255; }},
        {"the largest point count", [=](std::vector<uint8_t>& b) { PutU32(b, points, 0xFFFFFFFF); }},
        {"the largest text length", [=](std::vector<uint8_t>& b) { PutU32(b, textLength, 0xFFFFFFFF); }},
        {"a text length past the end", [=](std::vector<uint8_t>& b) { PutU32(b, textLength, 3); }},
        {"a text length short of the end", [=](std::vector<uint8_t>& b) { PutU32(b, textLength, 1); }},
        {"a byte after the end", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"a second blob after the end", [good](std::vector<uint8_t>& b) { b.insert(b.end(), good.begin(), good.end()); }},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so the changes do not add up.
        std::vector<uint8_t> blob = good;
        c.change(blob);
        EditState read = Sentinel();
        EXPECT_EQ(Read(blob, read), ShapesRead::Damaged);
        EXPECT_EQ(read, Sentinel());
    }
    EditState read = Sentinel();
    EXPECT_EQ(ReadShapes(nullptr, 0, read), ShapesRead::Damaged);
    EXPECT_EQ(read, Sentinel());
}

// The format is judged from the eight header bytes alone, before anything after them, so a blob of
// a later format is told apart from a damaged one even when its body makes no sense here.
TEST(ShapesBlob, ALaterFormatIsNewerWhateverFollowsItsHeader)
{
    std::vector<uint8_t> blob = WriteShapes(EveryKind());
    for (uint32_t format : {kShapesFormat + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE(format);
        PutU32(blob, 4, format);
        // Bytes this build would refuse, and only the header.
        blob[8] = 7;
        for (size_t length : {blob.size(), size_t{8}}) {
            EXPECT_EQ(ShapesFormatOf(blob.data(), length), format);
            EditState read = Sentinel();
            EXPECT_EQ(ReadShapes(blob.data(), length, read), ShapesRead::Newer);
            EXPECT_EQ(read, Sentinel());
        }
    }
    // One byte short of the header gives 0, the answer for no format. Below, a magic with one
    // letter in the wrong case gives the same, though the format field still holds 0xFFFFFFFF.
    EXPECT_EQ(ShapesFormatOf(blob.data(), 7), 0u);
    blob[3] = 'H';
    EXPECT_EQ(ShapesFormatOf(blob.data(), blob.size()), 0u);
}

TEST(ShapesBlob, NextFreeIdIsAboveEveryIdHeld)
{
    EXPECT_EQ(NextFreeId(EditState{}), 1u);
    // One above the highest id, 14, and not the first gap, which would be 1.
    EXPECT_EQ(NextFreeId(EveryKind()), 15u);
    EXPECT_EQ(CountRedactions(EveryKind()), 2);
}

} // namespace
