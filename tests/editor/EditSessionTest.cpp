// The editor's operations as the user makes them: each a single step of the history.
#include "editor/EditSession.h"
#include "editor/SystemRandom.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using namespace editor;

void DragWith(EditSession& session, Tool tool, Point from, Point to, bool shift = false)
{
    session.SetTool(tool);
    session.Press(from, 1, shift, false);
    for (int i = 1; i <= 5; ++i) {
        session.Move(Point{from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5}, shift);
    }
    session.Release(to, shift);
}

TEST(EditSession, EveryOperationIsOneStepAndUndoesExactly)
{
    EditSession session;
    session.SetImageSize(400, 300);
    std::vector<EditState> states{session.State()};
    const auto step = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(session.Changes().StepCount(), states.size()) << what;
        states.push_back(session.State());
    };
    DragWith(session, Tool::Arrow, {10, 10}, {100, 60});
    step("arrow");
    DragWith(session, Tool::Rectangle, {150, 20}, {250, 90}, true);
    step("square box");
    for (Point at : {Point{20, 200}, Point{60, 200}, Point{100, 200}}) {
        session.SetTool(Tool::StepNumber);
        session.Press(at, 1, false, false);
        session.Release(at, false);
        step("step number");
    }
    session.SetTool(Tool::Text);
    session.Press({200, 150}, 1, false, false);
    for (wchar_t c : std::wstring(L"Hello 1")) session.Type(c);
    session.Type(L'\n');
    session.Type(L'x');
    session.Type(L'\b');
    EXPECT_TRUE(session.Escape());
    step("typing");
    // A drag of the box with the select tool, over many moves.
    session.SetTool(Tool::Select);
    DragWith(session, Tool::Select, {150, 50}, {170, 80});
    step("move");
    session.SetColor(kPalette[4]);
    step("restyle");
    // Deleting the first step number renumbers the others, in the same step.
    session.Select(FindShape(session.State(), 3) != nullptr ? 3 : 0);
    ASSERT_EQ(FindShape(session.State(), 3)->number, 1);
    EXPECT_TRUE(session.DeleteSelected());
    EXPECT_EQ(FindShape(session.State(), 4)->number, 1);
    EXPECT_EQ(FindShape(session.State(), 5)->number, 2);
    step("delete");
    DragWith(session, Tool::Crop, {5, 5}, {300, 250});
    step("crop");

    // The shapes as drawn: the square is square, the text is the typed one.
    const Shape* square = FindShape(session.State(), 2);
    ASSERT_NE(square, nullptr);
    const Bounds b = BoxOf(square->points[0], square->points[1]);
    EXPECT_EQ(b.right - b.left, b.bottom - b.top);
    EXPECT_EQ(FindShape(session.State(), 6)->text, L"Hello 1\n");
    EXPECT_TRUE(session.State().cropped);

    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(session.Undo());
        ASSERT_EQ(session.State(), states[i - 1]) << "undo to " << i - 1;
    }
    EXPECT_FALSE(session.Undo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(session.Redo());
        ASSERT_EQ(session.State(), states[i]) << "redo to " << i;
    }
}

TEST(EditSession, ClicksWithoutADragAndEmptyTextsLeaveNothing)
{
    EditSession session;
    session.SetImageSize(100, 100);
    DragWith(session, Tool::Rectangle, {10, 10}, {10.2, 10.1});
    session.SetTool(Tool::Text);
    session.Press({50, 50}, 1, false, false);
    session.Escape();
    EXPECT_TRUE(session.State().shapes.empty());
    EXPECT_EQ(session.Changes().StepCount(), 0u);
    EXPECT_FALSE(session.CanUndo());
}

TEST(EditSession, NudgeTabAndDoubleClickToEditAgain)
{
    EditSession session;
    session.SetImageSize(300, 300);
    DragWith(session, Tool::Line, {10, 10}, {50, 10});
    DragWith(session, Tool::Ellipse, {100, 100}, {150, 140});
    session.SetTool(Tool::Text);
    session.Press({200, 200}, 1, false, false);
    session.Type(L'A');
    session.Escape();
    session.SetTool(Tool::Select);
    session.Select(0);
    session.SelectNext(true);
    EXPECT_EQ(session.Selected(), 1u);
    session.SelectNext(false);
    EXPECT_EQ(session.Selected(), 3u);
    session.Select(1);
    const Point start = session.State().shapes[0].points[0];
    session.Nudge(10, 0);
    session.Nudge(0, -1);
    EXPECT_EQ(session.State().shapes[0].points[0], (Point{start.x + 10, start.y - 1}));
    // A double-click on the text types into it again, at its end.
    const Point inText{205, 205};
    session.Press(inText, 1, false, false);
    session.Release(inText, false);
    session.Press(inText, 1, false, true);
    EXPECT_EQ(session.EditingText(), 3u);
    session.Type(L'B');
    session.Press({5, 290}, 1, false, false); // a click elsewhere commits
    session.Release({5, 290}, false);
    EXPECT_EQ(session.EditingText(), 0u);
    EXPECT_EQ(FindShape(session.State(), 3)->text, L"AB");
    session.Undo();
    EXPECT_EQ(FindShape(session.State(), 3)->text, L"A");
}

TEST(EditSession, EachRedactionGetsAFreshSeedAndItsKindIsAStep)
{
    uint64_t next = 1000;
    EditSession session(nullptr, [&next] { return next += 7; });
    session.SetImageSize(300, 200);
    DragWith(session, Tool::Redact, {10, 10}, {60, 40});
    DragWith(session, Tool::Redact, {10, 10}, {60, 40});
    ASSERT_EQ(session.State().shapes.size(), 2u);
    EXPECT_EQ(session.State().shapes[0].seed, 1007u);
    EXPECT_EQ(session.State().shapes[1].seed, 1014u);
    EXPECT_EQ(session.State().shapes[1].style.redact, RedactKind::Solid); // the default
    // The kind and block of the selected redaction: one step each, undone exactly, the seed kept.
    const EditState drawn = session.State();
    session.SetRedactKind(RedactKind::Pixelate);
    session.SetBlockSize(48);
    EXPECT_EQ(session.State().shapes[1].style.redact, RedactKind::Pixelate);
    EXPECT_EQ(session.State().shapes[1].style.blockSize, 48);
    EXPECT_EQ(session.Changes().StepCount(), 4u);
    ASSERT_TRUE(session.Undo());
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.State(), drawn);
    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(session.State().shapes[1].seed, 1014u);
    // A block never finer than the smallest nor coarser than the largest; 0 is the box's own.
    for (const auto& [asked, kept] : {std::pair{3, kMinBlockSize}, std::pair{9999, kMaxBlockSize}, std::pair{0, 0}, std::pair{-5, 0}}) {
        session.SetBlockSize(asked);
        EXPECT_EQ(session.CurrentStyle().blockSize, kept) << asked;
    }
    // Redone after an undo, a redaction keeps its seed; drawn again, it gets a new one.
    session.Undo();
    DragWith(session, Tool::Redact, {100, 100}, {150, 130});
    EXPECT_EQ(session.State().shapes.back().seed, 1021u);
    // Without a source the seeds still differ from one redaction to the next.
    EditSession plain;
    plain.SetImageSize(300, 200);
    DragWith(plain, Tool::Redact, {10, 10}, {60, 40});
    DragWith(plain, Tool::Redact, {10, 10}, {60, 40});
    EXPECT_NE(plain.State().shapes[0].seed, plain.State().shapes[1].seed);
}

TEST(SystemRandom, TheCryptographicSourceAnswersWithSeedsThatDiffer)
{
    std::set<uint64_t> seeds;
    for (int i = 0; i < 16; ++i) {
        uint64_t seed = 0;
        ASSERT_TRUE(CryptographicSeed(seed));
        seeds.insert(seed);
        seeds.insert(SystemSeed());
    }
    EXPECT_EQ(seeds.size(), 32u);
}

} // namespace

namespace {

// Shapes as a favorite's file gives them back: ids with gaps, the largest not the last.
EditState StoredShapes()
{
    EditState stored;
    for (ShapeId id : {7u, 3u}) {
        Shape box;
        box.id = id;
        box.kind = ShapeKind::Rectangle;
        box.points = {{10.0 * id, 10}, {10.0 * id + 40, 50}};
        stored.shapes.push_back(box);
    }
    return stored;
}

} // namespace

TEST(EditSession, StoredShapesOpenLiveWithFreshIdsAndUndoBackToTheStoredState)
{
    Markup markup;
    markup.history.Record(EditState(), StoredShapes()); // a history of the document before: gone with the opening
    markup.Open(StoredShapes());
    EXPECT_EQ(StoredShapes(), markup.state);
    EXPECT_FALSE(markup.history.CanUndo());
    EXPECT_FALSE(markup.ChangedFromStored());

    EditSession session;
    session.Attach(&markup);
    session.SetImageSize(400, 300);
    // A shape drawn now takes an id none of the stored ones has, so that the history keeps them apart.
    DragWith(session, Tool::Arrow, {200, 200}, {300, 250});
    ASSERT_EQ(3u, markup.state.shapes.size());
    EXPECT_EQ(8u, markup.state.shapes.back().id);
    EXPECT_TRUE(markup.ChangedFromStored());
    // Moving a stored shape is a change too; undoing every step gives the stored state back exactly.
    DragWith(session, Tool::Select, {30, 10}, {60, 40});
    EXPECT_NE(StoredShapes().shapes[1], *FindShape(markup.state, 3));
    while (session.Undo()) {
    }
    EXPECT_EQ(StoredShapes(), markup.state);
    EXPECT_FALSE(markup.ChangedFromStored());

    // Shapes the file holds but this build could not read are never saved over, whatever is drawn.
    Markup unread;
    unread.storedUnknown = true;
    session.Attach(&unread);
    DragWith(session, Tool::Rectangle, {10, 10}, {90, 90});
    EXPECT_TRUE(unread.Changes());
    EXPECT_FALSE(unread.ChangedFromStored());
}
