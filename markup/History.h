// The edit history: a list of steps over the document's values. A step holds the shapes it changed as
// they were before and after (with their places in the z-order) and the crop before and after, so that
// undo and redo are assignments; it holds no pixels. The steps are made by comparing the state before
// an operation with the state after it, so every operation (a drag, a typed text, a delete with the
// renumbering it causes) is one step however many changes it made on the way. No depth limit.
#pragma once

#include "markup/Shapes.h"

#include <optional>
#include <vector>

namespace editor {

struct ShapeChange {
    ShapeId id = 0;
    int indexBefore = -1; // -1: not there before (created)
    int indexAfter = -1;  // -1: not there after (deleted)
    std::optional<Shape> before;
    std::optional<Shape> after;
};

struct EditStep {
    std::vector<ShapeChange> changes; // in order of indexBefore, then of indexAfter
    bool croppedBefore = false;
    bool croppedAfter = false;
    PixelRect cropBefore;
    PixelRect cropAfter;
    bool IsEmpty() const;
};

// The step that turns `before` into `after`; empty where they are the same.
EditStep Difference(const EditState& before, const EditState& after);
// Applies the step backward (to its before) or forward. The state must be the step's after (or before).
void ApplyBackward(EditState& state, const EditStep& step);
void ApplyForward(EditState& state, const EditStep& step);

class History {
public:
    // Records the step from `before` to `after`, dropping the steps that were undone; false where the
    // two are the same and nothing was recorded.
    bool Record(const EditState& before, const EditState& after);
    bool CanUndo() const { return done > 0; }
    bool CanRedo() const { return done < steps.size(); }
    // Undoes or redoes one step on `state`; false where there is none. `changed` (where given) gets the
    // ids of the shapes the step touched.
    bool Undo(EditState& state, std::vector<ShapeId>* changed = nullptr);
    bool Redo(EditState& state, std::vector<ShapeId>* changed = nullptr);
    // The step the next Undo or Redo applies; null where none.
    const EditStep* NextUndo() const { return done > 0 ? &steps[done - 1] : nullptr; }
    const EditStep* NextRedo() const { return done < steps.size() ? &steps[done] : nullptr; }
    size_t StepCount() const { return steps.size(); }
    size_t DoneCount() const { return done; }
    void Clear();

private:
    std::vector<EditStep> steps;
    size_t done = 0; // steps[0, done) are applied
};

} // namespace editor
