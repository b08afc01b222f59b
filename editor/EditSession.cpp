/*
 * Turns presses, keys and style choices into edits of the attached markup and notes which image
 * area they change. An edit runs from Begin, which copies the state, to Commit, which hands that
 * copy and the new state to the history as one step. A drag keeps the edit open from Press to
 * Release, and typing keeps it open from StartText or EditText to CommitText. A shape is touched
 * before and after it changes, so that both its old and its new place are redrawn. TakeChanged
 * then hands over the gathered area and clears it.
 */
#include "editor/EditSession.h"

#include "markup/Redaction.h"

#include <algorithm>
#include <cmath>

namespace editor {

bool ToolForKey(wchar_t letter, Tool& tool)
{
    // The comparison is exact, so the letter has to arrive in upper case; `tool` keeps its value
    // where nothing matches.
    for (int i = 0; i < kToolCount; ++i) {
        if (kToolKeys[i] == letter) {
            tool = static_cast<Tool>(i);
            return true;
        }
    }
    return false;
}

ShapeKind KindOf(Tool tool)
{
    switch (tool) {
    case Tool::Arrow: return ShapeKind::Arrow;
    case Tool::Line: return ShapeKind::Line;
    case Tool::Rectangle: return ShapeKind::Rectangle;
    case Tool::Ellipse: return ShapeKind::Ellipse;
    case Tool::Pen: return ShapeKind::Pen;
    case Tool::Highlighter: return ShapeKind::Highlighter;
    case Tool::Text: return ShapeKind::Text;
    case Tool::StepNumber: return ShapeKind::StepNumber;
    case Tool::Redact: return ShapeKind::Redact;
    case Tool::Select:
    case Tool::Crop: break;
    }
    // Select and Crop make no shape. Press handles both before it asks for a kind, so this value
    // is a mere fallback.
    return ShapeKind::Line;
}

EditSession::EditSession(TextMasks* text, SeedSource seeds) : text(text), seeds(std::move(seeds)) {}

uint64_t EditSession::NextSeed()
{
    if (seeds) return seeds();
    // The counter goes up with each call, so a session without a source gives the same seeds in
    // the same order each time it runs.
    RedactionRandom sequence(fixedSeeds++);
    return sequence.Next();
}

// The fields are reset directly, not through Select or CommitText: those would look up the old
// markup's ids in the one just attached.
void EditSession::Attach(Markup* next)
{
    markup = next != nullptr ? next : &own;
    inOperation = false;
    selected = 0;
    drag = Drag::None;
    editingText = 0;
    caret = 0;
    TouchAll();
}

void EditSession::SetImageSize(int width, int height)
{
    // Both sizes start at 0, and Move clamps the crop to them, so no crop can be dragged out
    // before this is called.
    imageWidth = width;
    imageHeight = height;
}

void EditSession::Begin()
{
    // A Begin inside an open operation keeps the earlier copy, so that the whole operation stays
    // one step.
    if (inOperation) return;
    before = markup->state;
    inOperation = true;
}

bool EditSession::Commit()
{
    if (!inOperation) return false;
    inOperation = false;
    return markup->history.Record(before, markup->state);
}

// Widens the changed area to hold the shape's bounds plus a margin. For a text of size 20 at
// tolerance 4 the margin is 10 + 24 = 34 image pixels on each side.
void EditSession::Touch(const Shape& shape)
{
    Bounds b = ShapeBounds(shape);
    // Room for the text's letters and the selection's handles.
    const double grow = (shape.kind == ShapeKind::Text ? shape.style.textSize * 0.5 : 0) + 6 * lastTolerance;
    b = Bounds{b.left - grow, b.top - grow, b.right + grow, b.bottom + grow};
    if (!anyChanged) {
        changed = b;
        anyChanged = true;
    } else {
        changed = Bounds{std::min(changed.left, b.left), std::min(changed.top, b.top), std::max(changed.right, b.right),
            std::max(changed.bottom, b.bottom)};
    }
}

void EditSession::TouchId(ShapeId id)
{
    if (const Shape* shape = FindShape(markup->state, id)) Touch(*shape);
}

void EditSession::TouchSelection() { TouchId(selected); }

// Where `everything` comes back true, `area` may still hold an older box, so the flag has to be
// read first.
bool EditSession::TakeChanged(Bounds& area, bool& everything)
{
    const bool any = anyChanged || everythingChanged;
    area = changed;
    everything = everythingChanged;
    anyChanged = false;
    everythingChanged = false;
    return any;
}

void EditSession::SetTool(Tool next)
{
    if (editingText != 0) CommitText();
    if (tool == Tool::Crop || next == Tool::Crop) TouchAll();
    tool = next;
}

// Runs the change on the style for new shapes, then on the selected shape. While that shape's text
// is being typed the operation is already open: a Commit here would end it early and split the
// typing into two steps.
void EditSession::ApplyStyle(const std::function<void(Style&)>& change)
{
    change(style);
    Shape* shape = FindShape(markup->state, selected);
    if (shape == nullptr) return;
    const bool typing = editingText == selected;
    if (!typing) Begin();
    TouchSelection();
    change(shape->style);
    if (shape->kind == ShapeKind::Text) Remeasure(*shape);
    TouchSelection();
    if (!typing) Commit();
}

void EditSession::SetColor(uint32_t color)
{
    // The top byte is dropped, so that 0xFF1E6FE0 is stored as 0x1E6FE0 and still equals its
    // palette entry.
    ApplyStyle([color](Style& s) { s.color = color & 0xFFFFFF; });
}

void EditSession::SetWidth(int width)
{
    const int w = std::clamp(width, kMinWidth, kMaxWidth);
    ApplyStyle([w](Style& s) { s.width = w; });
}

void EditSession::ChangeWidth(int by) { SetWidth(style.width + by); }

void EditSession::SetFill(bool fill)
{
    ApplyStyle([fill](Style& s) { s.fill = fill; });
}

void EditSession::SetTextSize(int size)
{
    const int t = std::clamp(size, kMinTextSize, kMaxTextSize);
    ApplyStyle([t](Style& s) { s.textSize = t; });
}

void EditSession::SetDoubleHead(bool doubleHead)
{
    ApplyStyle([doubleHead](Style& s) { s.doubleHead = doubleHead; });
}

void EditSession::SetRedactKind(RedactKind kind)
{
    ApplyStyle([kind](Style& s) { s.redact = kind; });
}

void EditSession::SetBlockSize(int size)
{
    const int block = size <= 0 ? 0 : std::clamp(size, kMinBlockSize, kMaxBlockSize);
    ApplyStyle([block](Style& s) { s.blockSize = block; });
}

// An id that is not in the markup clears the selection. The lookup comes after CommitText, which
// may have removed an empty text. Both the old and the new selection are touched, for their
// handles.
void EditSession::Select(ShapeId id)
{
    if (id == selected) return;
    if (editingText != 0 && editingText != id) CommitText();
    TouchSelection();
    selected = FindShape(markup->state, id) != nullptr ? id : 0;
    TouchSelection();
}

void EditSession::SelectNext(bool forward)
{
    if (markup->state.shapes.empty()) return;
    const int count = static_cast<int>(markup->state.shapes.size());
    const int at = IndexOf(markup->state, selected);
    int next = 0;
    if (at < 0) {
        next = forward ? 0 : count - 1;
    } else {
        // Adding count - 1 steps back without going negative: with three shapes, back from index 0
        // is (0 + 2) % 3 = 2.
        next = (at + (forward ? 1 : count - 1)) % count;
    }
    Select(markup->state.shapes[static_cast<size_t>(next)].id);
}

bool EditSession::DeleteSelected()
{
    // Refused during typing, when erasing the shape would leave `editingText` pointing at nothing.
    if (selected == 0 || editingText != 0) return false;
    const int at = IndexOf(markup->state, selected);
    if (at < 0) return false;
    Begin();
    TouchSelection();
    // The kind has to be read before the erase, after which `at` is the index of another shape or
    // past the end.
    const bool step = markup->state.shapes[static_cast<size_t>(at)].kind == ShapeKind::StepNumber;
    markup->state.shapes.erase(markup->state.shapes.begin() + at);
    selected = 0;
    // The numbers after it move down: part of the same step, so that undo brings them back too.
    if (step && RenumberSteps(markup->state)) {
        for (const Shape& shape : markup->state.shapes) {
            if (shape.kind == ShapeKind::StepNumber) Touch(shape);
        }
    }
    Commit();
    return true;
}

bool EditSession::Nudge(double dx, double dy)
{
    Shape* shape = FindShape(markup->state, selected);
    if (shape == nullptr || editingText != 0) return false;
    // Begin and Commit enclose a single move, so each nudge is handed to the history by itself.
    Begin();
    Touch(*shape);
    Translate(*shape, dx, dy);
    Touch(*shape);
    Commit();
    return true;
}

bool EditSession::Escape()
{
    if (editingText != 0) {
        CommitText();
        return true;
    }
    // A drag in progress is left alone and reported as not handled, since dropping the selection
    // would take away the shape that Move works on.
    if (drag != Drag::None) return false;
    if (selected != 0) {
        Select(0);
        return true;
    }
    return false;
}

// Stroked shapes snap by the current stroke width, redactions and crops to whole pixels. Pen,
// highlighter, text and step numbers get the point back unchanged.
Point EditSession::Snapped(Point p, Tool kind) const
{
    switch (kind) {
    case Tool::Arrow:
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::Ellipse: return SnapToStroke(p, style.width);
    case Tool::Redact:
    case Tool::Crop: return Point{std::round(p.x), std::round(p.y)};
    default: return p;
    }
}

Handle EditSession::HandleUnder(Point p, double tolerance) const
{
    if (tool == Tool::Crop) {
        Bounds box;
        return CropShown(box) ? HandleAtBox(box, p, tolerance) : Handle::None;
    }
    const Shape* shape = FindShape(markup->state, selected);
    return shape != nullptr ? HandleAt(*shape, p, tolerance) : Handle::None;
}

// Looks at the state alone, whatever the tool; HandleUnder and Press check for the crop tool
// themselves. `box` is not written when the answer is false.
bool EditSession::CropShown(Bounds& box) const
{
    if (!markup->state.cropped) return false;
    box = Bounds{double(markup->state.crop.left), double(markup->state.crop.top), double(markup->state.crop.right), double(markup->state.crop.bottom)};
    return true;
}

// Text being typed is settled first, then the crop, select and text tools each take their own
// branch and return. What is left are the drawing tools, which add a shape at once and let Move
// shape it.
void EditSession::Press(Point p, double tolerance, bool shift, bool doubleClick)
{
    lastTolerance = tolerance;
    pressAt = p;
    if (editingText != 0) {
        // A press inside the text being typed keeps typing; anywhere else commits it first.
        const Shape* typing = FindShape(markup->state, editingText);
        if (typing != nullptr && HitsShape(*typing, p, tolerance)) return;
        CommitText();
        if (tool == Tool::Text) return; // the click that ends a text does not start the next
    }
    if (tool == Tool::Crop) {
        Bounds box;
        const Handle handle = CropShown(box) ? HandleAtBox(box, p, tolerance) : Handle::None;
        // The state is copied before Move can write the crop, so that a whole crop drag is one
        // step. `cropDragged` stays false until a usable box has been made, which is how Release
        // tells a click from a drag.
        Begin();
        cropDragged = false;
        if (handle != Handle::None) {
            drag = Drag::CropResize;
            dragHandle = handle;
            cropOriginal = box;
        } else {
            drag = Drag::Crop;
        }
        return;
    }
    if (tool == Tool::Select) {
        const Shape* current = FindShape(markup->state, selected);
        // The handles of the selected shape are tried before any shape under the pointer, so a
        // handle can still be grabbed where another shape lies over it.
        const Handle handle = current != nullptr ? HandleAt(*current, p, tolerance) : Handle::None;
        if (handle != Handle::None) {
            Begin();
            drag = Drag::Resize;
            dragHandle = handle;
            dragOriginal = *current;
            return;
        }
        const ShapeId hit = ShapeAt(markup->state, p, tolerance);
        Select(hit);
        if (hit == 0) return;
        const Shape* shape = FindShape(markup->state, hit);
        if (doubleClick && shape->kind == ShapeKind::Text) {
            EditText(hit);
            return;
        }
        Begin();
        drag = Drag::Move;
        dragOriginal = *shape;
        return;
    }
    if (tool == Tool::Text) {
        const ShapeId hit = ShapeAt(markup->state, p, tolerance);
        const Shape* shape = FindShape(markup->state, hit);
        if (shape != nullptr && shape->kind == ShapeKind::Text) {
            Select(hit);
            EditText(hit);
            return;
        }
        StartText(p);
        return;
    }
    // A drawing tool: a new shape from the press.
    Begin();
    Shape shape;
    // `nextId` is outside the state that Begin copies, so undoing a shape does not free its id for
    // a later one.
    shape.id = markup->nextId++;
    shape.kind = KindOf(tool);
    shape.style = style;
    const Point at = Snapped(p, tool);
    switch (shape.kind) {
    case ShapeKind::StepNumber:
        shape.points = {p};
        shape.number = NextStepNumber(markup->state);
        break;
    case ShapeKind::Pen:
    case ShapeKind::Highlighter: shape.points = {p}; break;
    case ShapeKind::Redact:
        // A fresh seed for each redaction made, whatever its kind now: it may be pixelated later.
        shape.seed = NextSeed();
        shape.points = {at, at};
        break;
    // Both corners start at the same point; Release takes a shape whose corners are still equal
    // for a mere click.
    default: shape.points = {at, at}; break;
    }
    markup->state.shapes.push_back(shape);
    Select(shape.id);
    Touch(shape);
    dragOriginal = shape;
    // A step number has one point and no size to drag out, so the rest of the press moves it
    // instead.
    drag = shape.kind == ShapeKind::StepNumber ? Drag::Move : Drag::Create;
}

void EditSession::Move(Point p, bool shift)
{
    switch (drag) {
    case Drag::None: return;
    case Drag::Create: {
        Shape* shape = FindShape(markup->state, selected);
        if (shape == nullptr) return;
        Touch(*shape);
        if (shape->kind == ShapeKind::Pen || shape->kind == ShapeKind::Highlighter) {
            if (shape->points.back() != p) shape->points.push_back(p);
        } else {
            // Snapping comes before the shift constraint, which then works from the fixed first
            // point and has the last word on the end point.
            Point to = Snapped(p, tool);
            const Point from = shape->points[0];
            if (shift) {
                const bool line = shape->kind == ShapeKind::Arrow || shape->kind == ShapeKind::Line;
                to = line ? ConstrainAngle(from, to) : ConstrainSquare(from, to);
            }
            shape->points[1] = to;
        }
        Touch(*shape);
        return;
    }
    case Drag::Move: {
        Shape* shape = FindShape(markup->state, selected);
        if (shape == nullptr) return;
        // The offset is counted from the press and applied to a fresh copy of the original, so
        // rounding does not add up over many moves. An offset of (10.4, -3.6) moves the shape by
        // (10, -4), or with shift by (10, 0).
        double dx = p.x - pressAt.x, dy = p.y - pressAt.y;
        if (shift) {
            // Along one axis only.
            if (std::fabs(dx) > std::fabs(dy)) dy = 0; else dx = 0;
        }
        // Whole image pixels, so that a crisp shape stays crisp.
        dx = std::round(dx);
        dy = std::round(dy);
        Touch(*shape);
        *shape = dragOriginal;
        Translate(*shape, dx, dy);
        Touch(*shape);
        return;
    }
    case Drag::Resize: {
        Shape* shape = FindShape(markup->state, selected);
        if (shape == nullptr) return;
        Touch(*shape);
        // Redactions resize in whole pixels. Other kinds snap by the shape's own width, which can
        // differ from the current style's.
        const Tool kindTool = shape->kind == ShapeKind::Redact ? Tool::Redact : Tool::Line;
        Point to = shape->kind == ShapeKind::Redact ? Snapped(p, kindTool) : SnapToStroke(p, shape->style.width);
        *shape = DragHandle(dragOriginal, dragHandle, to, shift);
        Touch(*shape);
        return;
    }
    case Drag::Crop:
    case Drag::CropResize: {
        const Point at = Snapped(p, Tool::Crop);
        // The box is limited to the image: in one 800 pixels wide, a drag to x = 950 ends at 800.
        Bounds box = drag == Drag::Crop ? BoxOf(Snapped(pressAt, Tool::Crop), at) : DragBoxHandle(cropOriginal, dragHandle, at);
        box.left = std::clamp(box.left, 0.0, double(imageWidth));
        box.right = std::clamp(box.right, 0.0, double(imageWidth));
        box.top = std::clamp(box.top, 0.0, double(imageHeight));
        box.bottom = std::clamp(box.bottom, 0.0, double(imageHeight));
        // A box under one pixel in either direction is ignored and the last usable crop stays, so
        // the crop is never empty.
        if (box.right - box.left >= 1 && box.bottom - box.top >= 1) {
            markup->state.cropped = true;
            markup->state.crop = PixelRect{int(box.left), int(box.top), int(box.right), int(box.bottom)};
            cropDragged = true;
            TouchAll();
        }
        return;
    }
    }
}

void EditSession::Release(Point p, bool shift)
{
    // The release point is applied as a last move, so the result does not depend on a move having
    // arrived there first.
    Move(p, shift);
    const Drag ended = drag;
    drag = Drag::None;
    if (ended == Drag::None) return;
    if (ended == Drag::Create) {
        // A click without a drag makes no box or line: nothing to keep.
        Shape* shape = FindShape(markup->state, selected);
        if (shape != nullptr && shape->kind != ShapeKind::Pen && shape->kind != ShapeKind::Highlighter &&
            shape->points.size() >= 2 && shape->points[0] == shape->points[1]) {
            Touch(*shape);
            markup->state.shapes.erase(markup->state.shapes.begin() + IndexOf(markup->state, shape->id));
            selected = 0;
        }
    }
    if (ended == Drag::Crop && !cropDragged && markup->state.cropped) {
        // A click with the crop tool gives the whole image back.
        markup->state.cropped = false;
        TouchAll();
    }
    Commit();
}

// Keeps the first point as the top left corner and derives the second from the text. In the
// fallback, "ab" over "abcd" at size 20 gives 4 * 20 * 0.6 = 48 wide and 2 * 20 * 1.2 = 48 high,
// plus the padding. An empty text still gets one character's room.
void EditSession::Remeasure(Shape& shape)
{
    if (shape.points.empty()) return;
    if (shape.points.size() < 2) shape.points.push_back(shape.points[0]);
    if (text != nullptr) {
        shape.points[1] = MeasureTextBox(*text, shape);
    } else {
        // Without a text renderer (the native tests): a box from the character count.
        size_t longest = 0, lines = 1, run = 0;
        for (wchar_t c : shape.text) {
            if (c == L'\n') {
                ++lines;
                run = 0;
            } else {
                longest = std::max(longest, ++run);
            }
        }
        const double pad = TextPadding(shape.style.textSize);
        shape.points[1] = Point{shape.points[0].x + std::max<size_t>(longest, 1) * shape.style.textSize * 0.6 + 2 * pad,
            shape.points[0].y + lines * shape.style.textSize * 1.2 + 2 * pad};
    }
}

// Begin has no Commit here: the operation stays open until CommitText, so adding the text and
// typing it are one step.
void EditSession::StartText(Point at)
{
    Begin();
    Shape shape;
    shape.id = markup->nextId++;
    shape.kind = ShapeKind::Text;
    shape.style = style;
    shape.points = {Point{std::round(at.x), std::round(at.y)}};
    Remeasure(shape);
    markup->state.shapes.push_back(shape);
    Select(shape.id);
    Touch(shape);
    editingText = shape.id;
    caret = 0;
}

void EditSession::EditText(ShapeId id)
{
    Shape* shape = FindShape(markup->state, id);
    if (shape == nullptr || shape->kind != ShapeKind::Text) return;
    Begin();
    editingText = id;
    caret = shape->text.size();
    Touch(*shape);
}

// Enter is stored as '\n' whether it comes as '\r' or '\n'. Backspace at the start changes nothing
// but counts as used; other control characters are turned down.
bool EditSession::Type(wchar_t c)
{
    Shape* shape = FindShape(markup->state, editingText);
    if (shape == nullptr) return false;
    Touch(*shape);
    if (c == L'\b') {
        if (caret > 0) shape->text.erase(--caret, 1);
    } else if (c == L'\n' || c == L'\r') {
        shape->text.insert(caret++, 1, L'\n');
    } else if (c >= 0x20) {
        shape->text.insert(caret++, 1, c);
    } else {
        return false;
    }
    Remeasure(*shape);
    Touch(*shape);
    return true;
}

bool EditSession::CaretKey(int key)
{
    Shape* shape = FindShape(markup->state, editingText);
    if (shape == nullptr) return false;
    const std::wstring& t = shape->text;
    switch (key) {
    case 0: if (caret > 0) --caret; break;
    case 1: if (caret < t.size()) ++caret; break;
    // Home and End stop at line breaks, not at the ends of the text: in "ab\ncd" with the caret at
    // 4, Home goes to 3 and End to 5.
    case 2: while (caret > 0 && t[caret - 1] != L'\n') --caret; break;
    case 3: while (caret < t.size() && t[caret] != L'\n') ++caret; break;
    case 4:
        if (caret < t.size()) {
            Touch(*shape);
            shape->text.erase(caret, 1);
            Remeasure(*shape);
        }
        break;
    default: return false;
    }
    Touch(*shape);
    return true;
}

void EditSession::CommitText()
{
    const ShapeId id = editingText;
    if (id == 0) return;
    // Cleared before anything else, so that the session is out of typing by the time the step is
    // recorded. A new text left empty is erased, which brings the shapes back to what Begin
    // copied.
    editingText = 0;
    caret = 0;
    const int at = IndexOf(markup->state, id);
    if (at >= 0 && markup->state.shapes[static_cast<size_t>(at)].text.empty()) {
        Touch(markup->state.shapes[static_cast<size_t>(at)]);
        markup->state.shapes.erase(markup->state.shapes.begin() + at);
        if (selected == id) selected = 0;
    } else {
        TouchId(id);
    }
    Commit();
}

bool EditSession::Undo()
{
    if (editingText != 0) CommitText();
    // Typing has just been committed and so can be the step undone. A drag blocks undo, because
    // its operation is open and `dragOriginal` belongs to the present state.
    if (drag != Drag::None || !markup->history.CanUndo()) return false;
    // What the step changes is drawn again where it is now and where it goes back to.
    const EditStep& step = *markup->history.NextUndo();
    // Has to happen before the history moves, while NextUndo still names this step. One side of a
    // change may be absent, hence the two tests.
    for (const ShapeChange& change : step.changes) {
        if (change.after) Touch(*change.after);
        if (change.before) Touch(*change.before);
    }
    if (!(step.croppedBefore == step.croppedAfter && step.cropBefore == step.cropAfter)) TouchAll();
    markup->history.Undo(markup->state);
    if (FindShape(markup->state, selected) == nullptr) selected = 0;
    return true;
}

bool EditSession::Redo()
{
    if (editingText != 0) CommitText();
    if (drag != Drag::None || !markup->history.CanRedo()) return false;
    const EditStep& step = *markup->history.NextRedo();
    for (const ShapeChange& change : step.changes) {
        if (change.after) Touch(*change.after);
        if (change.before) Touch(*change.before);
    }
    if (!(step.croppedBefore == step.croppedAfter && step.cropBefore == step.cropAfter)) TouchAll();
    markup->history.Redo(markup->state);
    // The step may have taken the selected shape away, and a selection must not name a missing
    // shape.
    if (FindShape(markup->state, selected) == nullptr) selected = 0;
    return true;
}

// Typing counts as undoable before it is in the history, since Undo commits it first.
bool EditSession::CanUndo() const { return markup->history.CanUndo() || editingText != 0; }

bool EditSession::CanRedo() const { return markup->history.CanRedo() && editingText == 0; }

} // namespace editor
