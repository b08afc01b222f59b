// The coverage rasterizer against shapes whose exact coverage is known.
#include "markup/Raster.h"
#include "markup/ShapeRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using editor::Coverage;
using editor::PixelRect;
using editor::Point;

std::vector<Point> Box(double l, double t, double r, double b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// The coverage of the 8 x 8 pixels at the origin of one contour.
std::vector<float> CoverageOf(const std::vector<Point>& contour, PixelRect area = {0, 0, 8, 8})
{
    Coverage coverage;
    coverage.Begin(area);
    coverage.AddOriented(contour, false);
    return coverage.Take();
}

struct BoxCase {
    const char* name;
    double l, t, r, b;
};

TEST(CoverageRasterizer, BoxesGetTheirExactAreaInEveryPixel)
{
    const BoxCase cases[] = {
        {"whole pixels", 2, 1, 5, 4},
        {"half-pixel edges", 1.5, 2.5, 4.5, 6.5},
        {"quarter edges", 0.25, 0.75, 3.25, 1.5},
        {"inside one pixel", 3.2, 3.3, 3.7, 3.9},
        {"past the area's left and top", -3, -2, 2.5, 1.5},
        {"past the right and bottom", 6.5, 5.25, 12, 20},
        {"a thin sliver", 1, 2.4, 7, 2.6},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> got = CoverageOf(Box(c.l, c.t, c.r, c.b));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const double wx = std::max(0.0, std::min<double>(x + 1, c.r) - std::max<double>(x, c.l));
                const double wy = std::max(0.0, std::min<double>(y + 1, c.b) - std::max<double>(y, c.t));
                EXPECT_NEAR(got[y * 8 + x], wx * wy, 1e-5) << x << "," << y;
            }
        }
    }
}

TEST(CoverageRasterizer, SlantedEdgesAndTrianglesGetTheirArea)
{
    // The diagonal of the area halves each pixel it crosses.
    const std::vector<float> diagonal = CoverageOf({{0, 0}, {8, 0}, {8, 8}});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const float expected = x > y ? 1.0f : x == y ? 0.5f : 0.0f;
            EXPECT_NEAR(diagonal[y * 8 + x], expected, 1e-5) << x << "," << y;
        }
    }
    // A shallow edge across many columns in one row: the total is the triangle's area.
    const std::vector<float> shallow = CoverageOf({{0, 1}, {8, 1}, {8, 1.5}});
    double total = 0;
    for (float v : shallow) total += v;
    EXPECT_NEAR(total, 8 * 0.5 / 2, 1e-5);
}

TEST(CoverageRasterizer, HolesAndUnionsFollowTheOrientation)
{
    Coverage coverage;
    coverage.Begin({0, 0, 8, 8});
    coverage.AddOriented(Box(0, 0, 8, 8), false);
    coverage.AddOriented(Box(2, 2, 6, 6), true);
    coverage.AddOriented(Box(1, 1, 3, 3), false); // overlaps the frame and the hole: covered once
    const std::vector<float> got = coverage.Take();
    EXPECT_FLOAT_EQ(got[0 * 8 + 0], 1.0f);
    EXPECT_FLOAT_EQ(got[4 * 8 + 4], 0.0f); // the hole
    EXPECT_FLOAT_EQ(got[2 * 8 + 2], 1.0f); // the hole's corner, filled again by the third box
    EXPECT_FLOAT_EQ(got[1 * 8 + 1], 1.0f); // frame and third box overlap: still at most 1
    // Taken coverage leaves none behind for the next shape.
    coverage.Begin({0, 0, 8, 8});
    for (float v : coverage.Take()) EXPECT_EQ(v, 0.0f);
}

TEST(CoverageRasterizer, CircleCoverageTotalsPiRSquaredAndIsSymmetric)
{
    for (double r : {2.5, 7.0, 31.3, 120.0}) {
        SCOPED_TRACE(r);
        const int size = static_cast<int>(std::ceil(2 * r)) + 4;
        const double c = size / 2.0; // on a pixel corner: the four quadrants mirror exactly
        Coverage coverage;
        coverage.Begin({0, 0, size, size});
        std::vector<Point> circle;
        const int n = 720;
        for (int i = 0; i < n; ++i) {
            const double t = 2 * 3.14159265358979323846 * i / n;
            circle.push_back({c + r * std::cos(t), c + r * std::sin(t)});
        }
        coverage.AddOriented(circle, false);
        const std::vector<float> got = coverage.Take();
        double total = 0;
        for (float v : got) total += v;
        EXPECT_NEAR(total, 3.14159265358979323846 * r * r, 0.005 * 3.14159265358979323846 * r * r);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float v = got[y * size + x];
                ASSERT_NEAR(v, got[y * size + (size - 1 - x)], 2e-4) << x << "," << y;
                ASSERT_NEAR(v, got[(size - 1 - y) * size + x], 2e-4) << x << "," << y;
                ASSERT_NEAR(v, got[x * size + y], 2e-4) << x << "," << y;
            }
        }
    }
}

TEST(CoverageRasterizer, SourceOverIsExactAtTheEnds)
{
    EXPECT_EQ(editor::BlendPixel(0xFF102030u, 0xABCDEF, 0), 0xFF102030u);
    EXPECT_EQ(editor::BlendPixel(0xFF102030u, 0xABCDEF, 255), 0xFFABCDEFu);
    // Half of white over black, rounded; the alpha of an opaque pixel stays opaque.
    EXPECT_EQ(editor::BlendPixel(0xFF000000u, 0xFFFFFF, 128), 0xFF808080u);
    // Over a transparent pixel the result is premultiplied: colour times alpha, alpha as given.
    EXPECT_EQ(editor::BlendPixel(0x00000000u, 0xFFFFFF, 64), 0x40404040u);
}

// Shapes drawn through the renderer, on whole and half pixels.
class Drawn : public ::testing::Test {
protected:
    std::vector<uint32_t> pixels = std::vector<uint32_t>(32 * 32, 0xFF000000u);
    editor::Canvas Canvas() { return editor::Canvas{pixels.data(), 32, 32, 32}; }
    void Draw(const editor::Shape& shape)
    {
        editor::Coverage coverage;
        editor::DrawShape(Canvas(), {0, 0, 32, 32}, shape, editor::Placement{}, coverage, nullptr);
    }
    uint32_t At(int x, int y) const { return pixels[y * 32 + x]; }
};

editor::Shape MakeShape(editor::ShapeKind kind, std::vector<Point> points, int width, uint32_t color = 0xFFFFFF)
{
    editor::Shape shape;
    shape.id = 1;
    shape.kind = kind;
    shape.points = std::move(points);
    shape.style.width = width;
    shape.style.color = color;
    return shape;
}

TEST_F(Drawn, OddWidthLinesOnPixelCentresCoverWholeRows)
{
    // A 1-px horizontal line through pixel centres: one row fully white, the rows beside untouched.
    Draw(MakeShape(editor::ShapeKind::Line, {{4.5, 10.5}, {20.5, 10.5}}, 1));
    for (int x = 4; x <= 20; ++x) {
        EXPECT_EQ(At(x, 10), 0xFFFFFFFFu) << x;
        EXPECT_EQ(At(x, 9), 0xFF000000u) << x;
        EXPECT_EQ(At(x, 11), 0xFF000000u) << x;
    }
    EXPECT_EQ(At(3, 10), 0xFF000000u);
    EXPECT_EQ(At(21, 10), 0xFF000000u);
    // A 3-px vertical one likewise covers three whole columns; snapping puts any point there.
    const Point a = editor::SnapToStroke({25.9, 2.2}, 3), b = editor::SnapToStroke({25.1, 12.7}, 3);
    Draw(MakeShape(editor::ShapeKind::Line, {a, b}, 3));
    for (int y = 2; y <= 12; ++y) {
        for (int x = 24; x <= 26; ++x) EXPECT_EQ(At(x, y), 0xFFFFFFFFu) << x << "," << y;
        EXPECT_EQ(At(23, y), 0xFF000000u);
        EXPECT_EQ(At(27, y), 0xFF000000u);
    }
}

TEST_F(Drawn, EvenWidthRectangleOnPixelCornersIsCrisp)
{
    const Point a = editor::SnapToStroke({4.2, 4.4}, 2), b = editor::SnapToStroke({19.6, 15.9}, 2);
    Draw(MakeShape(editor::ShapeKind::Rectangle, {a, b}, 2));
    for (uint32_t v : pixels) EXPECT_TRUE(v == 0xFF000000u || v == 0xFFFFFFFFu) << std::hex << v;
    EXPECT_EQ(At(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(At(4, 10), 0xFFFFFFFFu);
    EXPECT_EQ(At(5, 10), 0xFF000000u);
    EXPECT_EQ(At(2, 10), 0xFF000000u);
}

TEST_F(Drawn, RedactionCoversWholePixelsWithTheExactColour)
{
    Draw(MakeShape(editor::ShapeKind::Redact, {{3.6, 4.2}, {10.1, 8.9}}, 1, 0x123456));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 3 && x < 11 && y >= 4 && y < 9;
            EXPECT_EQ(At(x, y), inside ? 0xFF123456u : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(Drawn, HighlighterIsTranslucentAndEvenAcrossItsJoins)
{
    Draw(MakeShape(editor::ShapeKind::Highlighter, {{4, 16}, {10, 16}, {16, 16.2}, {26, 16}}, 2, 0xFFFFFF));
    // The stroke's middle: the same translucent grey at a join and between joins.
    const uint32_t middle = At(13, 16);
    EXPECT_EQ(At(10, 16), middle);
    EXPECT_EQ(At(16, 16), middle);
    EXPECT_EQ(middle, editor::BlendPixel(0xFF000000u, 0xFFFFFF, editor::kHighlighterAlpha));
}

TEST_F(Drawn, TheSameShapesGiveTheSameBytes)
{
    const std::vector<editor::Shape> shapes = {
        MakeShape(editor::ShapeKind::Ellipse, {{3.3, 4.1}, {28.7, 20.2}}, 3, 0x20C040),
        MakeShape(editor::ShapeKind::Arrow, {{2, 30}, {29.5, 3.25}}, 4, 0xE02020),
        MakeShape(editor::ShapeKind::Pen, {{1, 1}, {8, 12}, {15, 3}, {30, 25}}, 5, 0x2040E0),
    };
    for (const auto& s : shapes) Draw(s);
    const std::vector<uint32_t> first = pixels;
    pixels.assign(pixels.size(), 0xFF000000u);
    for (const auto& s : shapes) Draw(s);
    EXPECT_EQ(pixels, first);
    // Antialiased: the ellipse's edge has many levels, not two.
    std::vector<bool> levels(256, false);
    for (uint32_t v : first) levels[(v >> 8) & 0xFF] = true;
    int count = 0;
    for (bool l : levels) count += l ? 1 : 0;
    EXPECT_GT(count, 20);
}

} // namespace
