// The editor's state and what the user does to it, with no window types: the document's shapes and
// crop with their history, the selection, the current tool and style, the drag in progress and the
// text being typed. The view (editor/EditorView.h) turns mouse and keys into these calls in image
// coordinates and redraws what each call reports as changed.
#pragma once

#include "markup/History.h"
#include "markup/Markup.h"
#include "markup/HitTest.h"
#include "markup/ShapeRender.h"
#include "markup/Shapes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace editor {

enum class Tool : uint8_t { Select, Arrow, Line, Rectangle, Ellipse, Pen, Highlighter, Text, StepNumber, Redact, Crop };
constexpr int kToolCount = 11;

// The one-letter key of each tool, in the order of Tool.
constexpr wchar_t kToolKeys[kToolCount] = {L'V', L'A', L'L', L'R', L'O', L'P', L'H', L'T', L'N', L'X', L'C'};
// The tool of a letter; false for a letter that is none.
bool ToolForKey(wchar_t letter, Tool& tool);
ShapeKind KindOf(Tool tool);

// The eight colours of the palette.
constexpr uint32_t kPalette[8] = {0xE02020, 0xF08C00, 0xF5D800, 0x20A040, 0x1E6FE0, 0x8A2BE2, 0x000000, 0xFFFFFF};

class EditSession {
public:
    // Where a new redaction's seed comes from.
    using SeedSource = std::function<uint64_t()>;
    // `text` (not owned, may be null) measures text boxes. `seeds` gives each new redaction its seed:
    // the application's are the system's cryptographic source (editor/SystemRandom.h); without one
    // (tests, the replays) they are a fixed sequence.
    explicit EditSession(TextMasks* text = nullptr, SeedSource seeds = nullptr);

    const EditState& State() const { return markup->state; }
    const History& Changes() const { return markup->history; }
    // Edits `markup` (the current document's; not owned) from now on, null for a markup of the
    // session's own; the selection, the drag and the typing of the one before end.
    void Attach(Markup* markup);
    // The document's pixels' size, for the crop's limits.
    void SetImageSize(int width, int height);

    Tool CurrentTool() const { return tool; }
    void SetTool(Tool next);
    const Style& CurrentStyle() const { return style; }
    // Each of these sets the style for new shapes and, as one step, for the selected shape.
    void SetColor(uint32_t color);
    void SetWidth(int width);
    void ChangeWidth(int by);
    void SetFill(bool fill);
    void SetTextSize(int size);
    void SetDoubleHead(bool doubleHead);
    void SetRedactKind(RedactKind kind);
    // 0 for the box's own block size; else kMinBlockSize..kMaxBlockSize.
    void SetBlockSize(int size);

    ShapeId Selected() const { return selected; }
    void Select(ShapeId id);
    // Tab and Shift+Tab: the next or previous shape in the z-order, round the end.
    void SelectNext(bool forward);
    bool DeleteSelected();
    bool Nudge(double dx, double dy);
    // Escape: ends text editing, else drops the selection; false where there was neither.
    bool Escape();

    // The pointer, in image coordinates; `tolerance` is how near a stroke or a handle counts, `shift`
    // the constraint, `doubleClick` a second press in the system's double-click time.
    void Press(Point p, double tolerance, bool shift, bool doubleClick);
    void Move(Point p, bool shift);
    void Release(Point p, bool shift);
    bool Dragging() const { return drag != Drag::None; }
    // What would be done by a press at `p` with the select tool: for the cursor.
    Handle HandleUnder(Point p, double tolerance) const;
    bool ShapeUnder(Point p, double tolerance) const { return ShapeAt(markup->state, p, tolerance) != 0; }

    // Text being typed: the shape, the caret's place in its text.
    ShapeId EditingText() const { return editingText; }
    size_t Caret() const { return caret; }
    // A character typed (Enter as '\n', Backspace as '\b'), and the caret keys; true where used.
    bool Type(wchar_t c);
    bool CaretKey(int key); // 0 left, 1 right, 2 home, 3 end, 4 delete
    // Ends text editing: an empty text is removed; the typing is one step.
    void CommitText();

    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;

    // The image area changed since the last call (shapes, selection and crop), and whether it is all
    // of it; cleared by the call.
    bool TakeChanged(Bounds& area, bool& everything);
    // The crop box while it is dragged or shown by the crop tool; false where none is shown.
    bool CropShown(Bounds& box) const;

private:
    enum class Drag { None, Create, Move, Resize, Crop, CropResize };
    void Begin();
    bool Commit();
    void Touch(const Shape& shape);
    void TouchId(ShapeId id);
    void TouchAll() { everythingChanged = true; }
    void TouchSelection();
    void ApplyStyle(const std::function<void(Style&)>& change);
    Point Snapped(Point p, Tool kind) const;
    void StartText(Point at);
    void EditText(ShapeId id);
    void Remeasure(Shape& shape);
    uint64_t NextSeed();

    TextMasks* text; // not owned
    SeedSource seeds;
    uint64_t fixedSeeds = 0; // the next of the fixed sequence, without `seeds`
    Markup own;
    Markup* markup = &own; // not owned, unless it is `own`
    EditState before; // the state at the start of the operation in progress
    bool inOperation = false;
    Style style;
    Tool tool = Tool::Arrow;
    ShapeId selected = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    double lastTolerance = 1;

    Drag drag = Drag::None;
    Point pressAt;
    Shape dragOriginal; // the shape as it was at the press
    Handle dragHandle = Handle::None;
    Bounds cropOriginal;
    bool cropDragged = false;

    ShapeId editingText = 0;
    size_t caret = 0;

    Bounds changed;
    bool anyChanged = false;
    bool everythingChanged = false;
};

} // namespace editor
