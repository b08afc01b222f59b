// The editor's model: the history's sequences, step renumbering, hit testing and handles, arrowheads.
#include "markup/History.h"
#include "markup/HitTest.h"
#include "markup/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace editor;

Shape Make(ShapeId id, ShapeKind kind, std::vector<Point> points, int width = 3)
{
    Shape s;
    s.id = id;
    s.kind = kind;
    s.points = std::move(points);
    s.style.width = width;
    return s;
}

// A random operation on the state, as the editor makes them: create, move, restyle, delete (with the
// renumbering it causes), reorder, crop.
void RandomOperation(EditState& state, ShapeId& nextId, std::mt19937& random)
{
    std::uniform_int_distribution<int> kind(0, 6);
    std::uniform_real_distribution<double> coordinate(0, 500);
    const int what = state.shapes.empty() ? 0 : kind(random);
    const size_t pick = state.shapes.empty() ? 0 : random() % state.shapes.size();
    switch (what) {
    case 0:
    case 1: {
        Shape s = Make(nextId++, random() % 3 == 0 ? ShapeKind::StepNumber : ShapeKind::Rectangle,
            {{coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)}});
        s.number = NextStepNumber(state);
        state.shapes.insert(state.shapes.begin() + static_cast<std::ptrdiff_t>(random() % (state.shapes.size() + 1)), s);
        break;
    }
    case 2: Translate(state.shapes[pick], 3, -7); break;
    case 3: state.shapes[pick].style.color ^= 0x00FF00; break;
    case 4:
        state.shapes.erase(state.shapes.begin() + static_cast<std::ptrdiff_t>(pick));
        RenumberSteps(state);
        break;
    case 5: std::swap(state.shapes.front(), state.shapes.back()); break;
    case 6:
        state.cropped = !state.cropped;
        state.crop = PixelRect{1, 2, 300, 200 + static_cast<int>(random() % 50)};
        break;
    }
}

TEST(EditHistory, UndoAllGivesTheFirstStateAndRedoAllTheLast)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        EditState state;
        ShapeId nextId = 1;
        History history;
        std::vector<EditState> states{state};
        for (int i = 0; i < 60; ++i) {
            const EditState before = state;
            RandomOperation(state, nextId, random);
            if (history.Record(before, state)) states.push_back(state);
        }
        EXPECT_EQ(history.StepCount(), states.size() - 1);
        // Each undo gives the state before its step, in turn.
        for (size_t i = states.size() - 1; i > 0; --i) {
            ASSERT_TRUE(history.Undo(state));
            ASSERT_EQ(state, states[i - 1]) << "after undoing step " << i;
        }
        EXPECT_FALSE(history.Undo(state));
        for (size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(history.Redo(state));
            ASSERT_EQ(state, states[i]) << "after redoing step " << i;
        }
        EXPECT_FALSE(history.Redo(state));
    }
}

TEST(EditHistory, AStepAfterAnUndoDropsTheStepsUndone)
{
    EditState state;
    History history;
    EditState a = state;
    a.shapes.push_back(Make(1, ShapeKind::Line, {{0, 0}, {5, 5}}));
    history.Record(state, a);
    EditState b = a;
    b.shapes.push_back(Make(2, ShapeKind::Line, {{1, 0}, {5, 5}}));
    history.Record(a, b);
    state = b;
    history.Undo(state);
    EXPECT_EQ(state, a);
    EditState c = a;
    Translate(c.shapes[0], 10, 0);
    EXPECT_TRUE(history.Record(a, c));
    state = c;
    EXPECT_FALSE(history.CanRedo());
    history.Undo(state);
    EXPECT_EQ(state, a);
    // Nothing changed is no step.
    EXPECT_FALSE(history.Record(a, a));
}

TEST(EditHistory, AMoveOfOneShapeAmongManyHoldsOnlyThatShape)
{
    EditState before;
    for (ShapeId id = 1; id <= 1000; ++id) before.shapes.push_back(Make(id, ShapeKind::Rectangle, {{0, 0}, {double(id), 9}}));
    EditState after = before;
    Translate(after.shapes[500], 4, 4);
    const EditStep step = Difference(before, after);
    ASSERT_EQ(step.changes.size(), 1u);
    EXPECT_EQ(step.changes[0].id, 501u);
    // A delete at the bottom of the z-order moves every index but records only the one shape.
    EditState deleted = before;
    deleted.shapes.erase(deleted.shapes.begin());
    EXPECT_EQ(Difference(before, deleted).changes.size(), 1u);
}

TEST(StepNumbers, RenumberedInTheOrderPlacedWhenOneGoes)
{
    EditState state;
    for (ShapeId id = 1; id <= 4; ++id) {
        Shape s = Make(id, ShapeKind::StepNumber, {{double(id * 10), 10}});
        s.number = NextStepNumber(state);
        // Placed in the z-order out of order: the numbers still follow the order placed.
        state.shapes.insert(id % 2 ? state.shapes.begin() : state.shapes.end(), s);
    }
    state.shapes.push_back(Make(9, ShapeKind::Line, {{0, 0}, {1, 1}}));
    EXPECT_FALSE(RenumberSteps(state));
    state.shapes.erase(state.shapes.begin() + IndexOf(state, 2));
    EXPECT_TRUE(RenumberSteps(state));
    EXPECT_EQ(FindShape(state, 1)->number, 1);
    EXPECT_EQ(FindShape(state, 3)->number, 2);
    EXPECT_EQ(FindShape(state, 4)->number, 3);
    EXPECT_EQ(NextStepNumber(state), 4);
}

TEST(HitTesting, StrokesBoxesAndTheTopmostShape)
{
    EditState state;
    state.shapes.push_back(Make(1, ShapeKind::Rectangle, {{10, 10}, {50, 40}}, 4));
    state.shapes.push_back(Make(2, ShapeKind::Line, {{0, 0}, {100, 100}}, 2));
    Shape filled = Make(3, ShapeKind::Ellipse, {{60, 0}, {100, 20}});
    filled.style.fill = true;
    state.shapes.push_back(filled);
    state.shapes.push_back(Make(4, ShapeKind::Text, {{200, 200}, {260, 230}}));
    const struct {
        Point at;
        ShapeId expected;
    } cases[] = {
        {{10, 25}, 1},   // on the box's left side
        {{30, 25}, 0},   // inside the box, not filled: nothing
        {{31, 31}, 2},   // on the line, which lies above the box
        {{20, 20}, 2},   // where the line crosses the box: the one on top
        {{80, 10}, 3},   // inside the filled ellipse
        {{61, 1}, 0},    // the ellipse's box corner, outside the ellipse
        {{230, 215}, 4}, // inside the text's box
        {{300, 300}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ShapeAt(state, c.at, 1.0), c.expected) << c.at.x << "," << c.at.y;
}

TEST(HitTesting, HandlesAndTheirDrags)
{
    const Shape line = Make(1, ShapeKind::Arrow, {{10, 10}, {60, 20}});
    EXPECT_EQ(HandleAt(line, {11, 9}, 3), Handle::Start);
    EXPECT_EQ(HandleAt(line, {59, 22}, 3), Handle::End);
    EXPECT_EQ(HandleAt(line, {35, 15}, 3), Handle::None);
    // Shift keeps the line at 45 degree steps from the other end.
    const Shape flat = DragHandle(line, Handle::End, {80, 14}, true);
    EXPECT_DOUBLE_EQ(flat.points[1].y, 10);
    const Shape diagonal = DragHandle(line, Handle::End, {50, 47}, true);
    EXPECT_DOUBLE_EQ(diagonal.points[1].x - 10, diagonal.points[1].y - 10);

    const Shape box = Make(2, ShapeKind::Rectangle, {{10, 10}, {50, 30}});
    EXPECT_EQ(HandleAt(box, {50, 20}, 2), Handle::Right);
    EXPECT_EQ(HandleAt(box, {30, 9}, 2), Handle::Top);
    const Shape wider = DragHandle(box, Handle::Right, {70, 99}, false);
    EXPECT_EQ(BoxOf(wider.points[0], wider.points[1]).right, 70);
    EXPECT_EQ(BoxOf(wider.points[0], wider.points[1]).bottom, 30); // a side handle moves one side
    // Past the opposite side the box turns over instead of going negative; Shift keeps it square.
    const Bounds over = BoxOf(DragHandle(box, Handle::Left, {60, 0}, false).points[0],
        DragHandle(box, Handle::Left, {60, 0}, false).points[1]);
    EXPECT_EQ(over.left, 50);
    EXPECT_EQ(over.right, 60);
    const Shape square = DragHandle(box, Handle::BottomRight, {30, 70}, true);
    const Bounds s = BoxOf(square.points[0], square.points[1]);
    EXPECT_EQ(s.right - s.left, s.bottom - s.top);
    EXPECT_EQ(s.left, 10);
    EXPECT_EQ(s.top, 10);
    // Strokes and step numbers have no handles: they only move.
    EXPECT_TRUE(HandlesOf(Make(3, ShapeKind::Pen, {{0, 0}, {5, 5}})).empty());
}

TEST(ArrowHeads, SizedFromTheStrokeAcrossEveryWidth)
{
    double lastLength = 0;
    for (int width = kMinWidth; width <= kMaxWidth; ++width) {
        SCOPED_TRACE(width);
        const ArrowHeadSize size = ArrowHeadFor(width);
        // Grows with the width, always clearly wider than the shaft, never a thin cone.
        EXPECT_GT(size.length, lastLength);
        lastLength = size.length;
        EXPECT_GE(size.halfWidth, width * 0.5 + 2.5);
        EXPECT_GT(size.halfWidth / size.length, 0.35);
        EXPECT_LT(size.halfWidth / size.length, 0.6);
        EXPECT_GT(size.notch, 0);

        // On a long arrow pointing anywhere: the tip at the end, the wings mirrored about the shaft,
        // the shaft's end inside the head where the head is wider than the shaft.
        for (double angle : {0.0, 0.7, 2.0, -2.5}) {
            const Point tail{500, 500};
            const Point tip{500 + 400 * std::cos(angle), 500 + 400 * std::sin(angle)};
            const ArrowHead head = MakeArrowHead(tail, tip, width);
            EXPECT_EQ(head.points[0], tip);
            const double ux = std::cos(angle), uy = std::sin(angle);
            const auto across = [&](Point p) { return -(p.x - tip.x) * uy + (p.y - tip.y) * ux; };
            const auto along = [&](Point p) { return (p.x - tip.x) * ux + (p.y - tip.y) * uy; };
            EXPECT_NEAR(across(head.points[1]), -across(head.points[3]), 1e-9);
            EXPECT_NEAR(along(head.points[1]), along(head.points[3]), 1e-9);
            EXPECT_NEAR(across(head.points[2]), 0, 1e-9);
            EXPECT_NEAR(std::fabs(across(head.points[1])), size.halfWidth, 1e-9);
            const double shaftEnd = -along(head.shaftEnd);
            EXPECT_GT(shaftEnd, 0);
            EXPECT_LT(shaftEnd, size.length - size.notch + 1e-9);
            EXPECT_GE(size.halfWidth * shaftEnd / size.length, width / 2.0 - 1e-9);
        }
        // A short arrow's head takes at most half of it.
        const ArrowHead shortHead = MakeArrowHead({0, 0}, {10, 0}, width);
        EXPECT_GE(shortHead.points[1].x, 5 - 1e-9);
    }
}

} // namespace
