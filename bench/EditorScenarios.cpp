// Editor figures: flattening 1,000 mixed shapes onto a 3840 x 2160 image; one undo or redo step with
// 1,000 shapes on a 3840 x 2160 image until it is on the screen; and a drag step moving a shape with
// 200 shapes present on a maximized frame, beside the viewer's present alone in the same run (as the
// pan step), at the screen's size; and pixelating a redaction over the whole of a 3840 x 2160 image.
#include "bench/Scenario.h"

#include "editor/EditSession.h"
#include "editor/EditorView.h"
#include "editor/GdiTextMasks.h"
#include "markup/Redaction.h"
#include "markup/ShapeRender.h"

#include <random>
#include <stdexcept>

namespace bench {
namespace {

// The drag step's target is this factor times the median of the present alone, measured in the
// same run: a floor of 8.0 ms allows a step of 10.0 ms.
constexpr double kDragFloorFactor = 1.25;

// Arrows, boxes, ellipses, texts, pen strokes, lines, step numbers and highlighter strokes in turn, of
// the sizes marks have on a screenshot, spread over the image.
std::vector<editor::Shape> MixedShapes(int count, SIZE image, unsigned seed)
{
    // The generator starts from the caller's seed, so one build draws the same shapes on each run
    // and the figures stay comparable.
    std::mt19937 random(seed);
    // The largest size is below 300, so keeping left and top under the image's size less 320
    // leaves every box inside the image. The image must therefore be larger than 320 pixels each
    // way.
    std::uniform_real_distribution<double> x(0, image.cx - 320), y(0, image.cy - 320), size(40, 300);
    std::uniform_int_distribution<int> width(1, 8);
    std::vector<editor::Shape> shapes;
    for (int i = 0; i < count; ++i) {
        editor::Shape s;
        // Ids run from 1 to count, which is why EditorFrame sets the document's next id to count +
        // 1.
        s.id = static_cast<editor::ShapeId>(i + 1);
        s.style.color = editor::kPalette[i % 8];
        s.style.width = width(random);
        // The draws are made in the order of these declarations; changing their order changes
        // every shape that follows. Heights are scaled by 0.6, so boxes come out wider than high
        // on average.
        const double left = x(random), top = y(random), w = size(random), h = size(random) * 0.6;
        switch (i % 8) {
        case 0: s.kind = editor::ShapeKind::Arrow; s.points = {{left, top}, {left + w, top + h}}; break;
        case 1: s.kind = editor::ShapeKind::Rectangle; s.points = {{left, top}, {left + w, top + h}}; break;
        // Ellipses have i = 2, 10, 18 and so on, so every third one is filled, the first at i =
        // 18.
        case 2: s.kind = editor::ShapeKind::Ellipse; s.points = {{left, top}, {left + w, top + h}}; s.style.fill = i % 3 == 0; break;
        case 3:
            s.kind = editor::ShapeKind::Text;
            s.text = L"Note " + std::to_wstring(i);
            // With i = 3, 11, 19, 27, 35 the sizes are 21, 29, 37, 25 and 33, and then they
            // repeat. The box's height follows from the size in the next statement.
            s.style.textSize = 18 + i % 20;
            s.points = {{left, top}, {left + w, top + s.style.textSize * 1.4}};
            break;
        case 4:
        case 7: {
            s.kind = i % 8 == 4 ? editor::ShapeKind::Pen : editor::ShapeKind::Highlighter;
            // Thirty points cover the box's full width, since k / 29 runs from 0 to 1, and the
            // wave stays between a tenth and nine tenths of its height.
            for (int k = 0; k < 30; ++k) s.points.push_back({left + w * k / 29, top + h * (0.5 + 0.4 * std::sin(k * 0.7))});
            break;
        }
        case 5: s.kind = editor::ShapeKind::Line; s.points = {{left, top + h}, {left + w, top}}; break;
        // Step numbers count up without gaps: i = 6 gives 1, i = 14 gives 2. This kind has one
        // point, where the others have two or more.
        case 6: s.kind = editor::ShapeKind::StepNumber; s.points = {{left + 20, top + 20}}; s.number = i / 8 + 1; break;
        }
        shapes.push_back(std::move(s));
    }
    return shapes;
}

// Times editor::Flatten alone: the pattern, the shapes and the text masks are made once before the
// loop, and the result is freed after the sample has been taken.
std::vector<Row> RunFlatten(const Options& options)
{
    const SIZE image{3840, 2160};
    const int count = options.quick ? 100 : 1000;
    // The product is taken as size_t, as are the indexes below, so that the sizes do not depend on
    // the range of a 32-bit LONG.
    std::vector<uint32_t> pixels(static_cast<size_t>(image.cx) * image.cy);
    for (int yy = 0; yy < image.cy; ++yy)
        for (int xx = 0; xx < image.cx; ++xx) pixels[static_cast<size_t>(yy) * image.cx + xx] = BenchPattern(xx, yy);
    editor::EditState state;
    state.shapes = MixedShapes(count, image, 7);
    editor::GdiTextMasks text;
    Row row{Format("editor flatten %d mixed shapes", count), image, 150.0};
    for (int i = 0; i < options.runs; ++i) {
        const double start = NowMs();
        const editor::Flattened flat = editor::Flatten(pixels.data(), image.cx, image.cy, image.cx, state, &text);
        row.samples.push_back(NowMs() - start);
        if (flat.width != image.cx) throw std::runtime_error("the flattened image has another size");
    }
    row.notes = "arrows, boxes, ellipses, texts, pen and highlighter strokes, lines and step numbers; one thread";
    return {row};
}

// Times BurnRedactions over the same number of pixels cut up in two ways, so that the cost of many
// small blocks shows beside that of few large ones.
std::vector<Row> RunPixelate(const Options& options)
{
    const SIZE image{3840, 2160};
    std::vector<uint32_t> pattern(static_cast<size_t>(image.cx) * image.cy);
    for (int yy = 0; yy < image.cy; ++yy)
        for (int xx = 0; xx < image.cx; ++xx) pattern[static_cast<size_t>(yy) * image.cx + xx] = BenchPattern(xx, yy);
    // Builds a redaction over the image's full width of 3840 between two heights. The seed gives
    // both the shape's id and its own pixelation seed, so no two boxes of one state share either.
    const auto redaction = [](double top, double bottom, uint64_t seed) {
        editor::Shape shape;
        shape.id = static_cast<editor::ShapeId>(seed);
        shape.kind = editor::ShapeKind::Redact;
        shape.style.redact = editor::RedactKind::Pixelate;
        shape.points = {{0, top}, {3840, bottom}};
        shape.seed = 0x5EED0000ull + seed;
        return shape;
    };
    // One box over all of it (blocks of three quarters of its height), and the same area as 200 boxes
    // one line of small text high, whose blocks are the smallest there are: the most blocks, the
    // worst case.
    editor::EditState whole, lines;
    whole.shapes = {redaction(0, image.cy, 1)};
    // Dividing by 200.0 keeps the fractions: each box is 10.8 pixels high, the first from 0 to
    // 10.8 and the second from 10.8 to 21.6, so that they meet without gaps.
    for (int i = 0; i < 200; ++i) lines.shapes.push_back(redaction(image.cy * i / 200.0, image.cy * (i + 1) / 200.0, i + 1));
    std::vector<Row> rows;
    std::vector<uint32_t> pixels(pattern.size());
    for (const editor::EditState* state : {&whole, &lines}) {
        // The boxes of one state all have the same height, so the first one's block size serves
        // for the note on all of them.
        const int block = editor::BlockSizeOf(state->shapes[0]);
        Row row{state == &whole ? std::string("editor pixelate one box") : std::string("editor pixelate 200 line-high boxes"), image, 15.0};
        for (int i = 0; i < options.runs; ++i) {
            // BurnRedactions writes into the buffer it is given, so each run starts from a fresh
            // copy of the pattern. The copy is made before the clock starts.
            pixels = pattern;
            const double start = NowMs();
            editor::BurnRedactions(pixels.data(), image.cx, image.cy, image.cx, *state);
            row.samples.push_back(NowMs() - start);
        }
        if (pixels == pattern) throw std::runtime_error("nothing was pixelated");
        row.notes = Format("%s over the whole image, blocks of %d px give or take a third, means and noise; one thread",
            state == &whole ? "one redaction" : "200 redactions", block);
        rows.push_back(row);
    }
    return rows;
}

// A maximized frame in edit mode showing an image of `image` with `count` shapes on it.
struct EditorFrame {
    FrameFixture fixture;
    // Refers into the fixture, so it has to be declared after it: members are initialized in the
    // order of their declaration.
    CKVFrameWnd& frame;
    HWND viewer;

    // Puts the shapes straight into the document's markup before edit mode is switched on, then
    // paints the frame and the viewer once, so that the first timed step does not pay for the
    // first paint.
    EditorFrame(const wchar_t* name, SIZE image, int count) : fixture(name), frame(fixture.Frame())
    {
        frame.ShowWindow(SW_SHOWMAXIMIZED);
        PumpPending();
        kit::UniqueBitmap bitmap = test::MakePattern(image.cx, image.cy, BenchPattern);
        frame.ReplaceDocument(Document::CopyOf(bitmap.get()));
        frame.CurrentDocument()->Markup().state.shapes = MixedShapes(count, image, 11);
        frame.CurrentDocument()->Markup().nextId = static_cast<editor::ShapeId>(count + 1);
        frame.ToggleEdit();
        // The shapes did not come through the edit session, so the view is told here that what it
        // may have drawn is out of date.
        frame.EditorView().Invalidate();
        PumpPending();
        viewer = frame.ViewerWnd().Handle();
        PaintAndSync(frame.Handle());
        PaintAndSync(viewer);
    }
    // Turns a point of the image into the viewer's client coordinates under the present view, cut
    // to whole pixels. The result holds only until the view changes.
    POINT ClientOf(editor::Point p) const
    {
        const editor::Point c = editor::EditorView::PlacementOf(frame.ViewerWnd().View()).Apply(p);
        return POINT{static_cast<LONG>(c.x), static_cast<LONG>(c.y)};
    }
    // Repaints the whole client area with nothing changed, which gives the part of a step that any
    // change on the screen has to pay.
    double PresentAlone() const
    {
        const double start = NowMs();
        ::InvalidateRect(viewer, nullptr, FALSE);
        PaintAndSync(viewer);
        return NowMs() - start;
    }
};

// Each run undoes and redoes the same step, so it ends in the state it began with and every sample
// measures the same change.
std::vector<Row> RunUndo(const Options& options)
{
    const SIZE image{3840, 2160};
    const int count = options.quick ? 100 : 1000;
    EditorFrame editor(L"editor-undo", image, count);
    editor::EditSession& session = editor.frame.EditSession();
    // One step to go back and forth over: a shape in view moved by a nudge.
    editor::Shape& target = editor.frame.CurrentDocument()->Markup().state.shapes[0];
    target.points = {{200, 200}, {420, 330}};
    editor.frame.EditorView().Invalidate();
    PaintAndSync(editor.viewer);
    session.Select(target.id);
    session.Nudge(40, 25);
    editor.frame.EditorView().Refresh();
    // Painting here keeps the cost of the nudge itself out of the first undo sample.
    PaintAndSync(editor.viewer);
    Row undo{Format("editor undo step, %d shapes", count), image, 16.0};
    Row redo{Format("editor redo step, %d shapes", count), image, 16.0};
    for (int i = 0; i < options.runs; ++i) {
        double start = NowMs();
        editor.frame.Undo();
        PaintAndSync(editor.viewer);
        undo.samples.push_back(NowMs() - start);
        start = NowMs();
        editor.frame.Redo();
        PaintAndSync(editor.viewer);
        redo.samples.push_back(NowMs() - start);
    }
    // After the last redo the step has to be there to undo again; otherwise the loop was timing
    // calls that changed nothing.
    if (!session.CanUndo()) throw std::runtime_error("the step was lost");
    RECT client{};
    ::GetClientRect(editor.viewer, &client);
    undo.notes = Format("a moved arrow back to its place and painted, maximized %ldx%ld viewer", client.right, client.bottom);
    redo.notes = "the same step again";
    return {undo, redo};
}

// Drives the viewer with real mouse messages and takes a present alone after each step, so that
// both figures come from the same moments of the same run.
std::vector<Row> RunDrag(const Options& options)
{
    const SIZE image = ScreenSize();
    const int count = options.quick ? 50 : 200;
    EditorFrame editor(L"editor-drag", image, count);
    editor::EditSession& session = editor.frame.EditSession();
    session.SetTool(editor::Tool::Select);
    // The shape dragged: a filled box on top, in view.
    editor::Shape box;
    // Takes the next id, count + 1, and moves the counter on, so that no later shape gets the same
    // one.
    box.id = editor.frame.CurrentDocument()->Markup().nextId++;
    box.kind = editor::ShapeKind::Rectangle;
    box.style.fill = true;
    box.points = {{300, 300}, {520, 440}};
    editor.frame.CurrentDocument()->Markup().state.shapes.push_back(box);
    editor.frame.EditorView().Invalidate();
    PaintAndSync(editor.viewer);
    // The middle of the box from (300, 300) to (520, 440), in client coordinates, as the mouse
    // messages need them.
    const POINT grip = editor.ClientOf({410, 370});

    // Has no target yet: it depends on the floor, which is known only after the loop.
    Row step{Format("editor drag step, %d shapes", count), image};
    Row floor{"viewer present alone, shapes layer (floor)", image};
    for (int i = 0; i < options.runs; ++i) {
        ::SendMessageW(editor.viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grip.x, grip.y));
        // What the press changes is painted before the first move is timed.
        PaintAndSync(editor.viewer);
        floor.samples.push_back(editor.PresentAlone());
        for (int k = 1; k <= 3; ++k) {
            // The pointer goes to (12, 7) from the grip, back, and out again, so every message is
            // a real move. The drag ends away from its start, where the button is released, which
            // leaves a step for Undo.
            const POINT to{grip.x + (k % 2 ? 12 : 0), grip.y + (k % 2 ? 7 : 0)};
            const double start = NowMs();
            ::SendMessageW(editor.viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
            PaintAndSync(editor.viewer);
            step.samples.push_back(NowMs() - start);
            floor.samples.push_back(editor.PresentAlone());
        }
        ::SendMessageW(editor.viewer, WM_LBUTTONUP, 0, MAKELPARAM(grip.x + 12, grip.y + 7));
        PaintAndSync(editor.viewer);
        // Back where it was, for the next drag.
        editor.frame.Undo();
        PaintAndSync(editor.viewer);
    }
    const double floorMs = Summarize(floor.samples).median;
    // A floor of zero gives the ratio 0 instead of a division by zero.
    const double ratio = floorMs > 0 ? Summarize(step.samples).median / floorMs : 0.0;
    // With a floor of 6.0 ms the target is 7.5 ms, printed as "<= 7.5".
    step.targetMs = kDragFloorFactor * floorMs;
    step.target = Format("<= %.1f", step.targetMs);
    step.notes = Format("moving a box with the select tool; %.2f x the present alone, target %.2f x", ratio, kDragFloorFactor);
    RECT client{};
    ::GetClientRect(editor.viewer, &client);
    floor.notes = Format("repaint of the whole %ldx%ld viewer with the shapes over the picture", client.right, client.bottom);
    return {step, floor};
}

} // namespace

// The descriptions give the full counts. A quick run uses 100 shapes for flattening and undo and
// 50 for the drag, and the row names carry the number really used.
void AddEditorScenarios(std::vector<Scenario>& list)
{
    list.push_back({"editor-flatten", "flattening 1,000 mixed shapes onto 3840 x 2160", "", RunFlatten});
    list.push_back({"editor-undo", "one undo and one redo step with 1,000 shapes on 3840 x 2160 until painted", "", RunUndo});
    list.push_back({"editor-pixelate", "pixelating 3840 x 2160: one redaction over it all, and 200 line-high ones with the smallest blocks", "", RunPixelate});
    list.push_back({"editor-drag", "a drag step moving a shape with 200 shapes present, beside the present alone", "", RunDrag});
}

} // namespace bench
