/*
 * Builds edit steps by comparing two states and replays them in either direction. Difference
 * matches shapes by id and stores a copy of each side, and Apply later removes and reinserts those
 * copies by index. History keeps the steps in one vector, split by `done` into applied steps and
 * undone ones; Undo and Redo move that boundary by one. Replaying gives exact places only on the
 * state the step was made from or led to, so steps must be applied strictly in sequence.
 */
#include "markup/History.h"

#include <algorithm>
#include <unordered_map>

namespace editor {

bool EditStep::IsEmpty() const
{
    // The crop rectangles count only while both sides are cropped; a rectangle that differs while
    // cropping is off makes no step.
    return changes.empty() && croppedBefore == croppedAfter && (!croppedBefore || cropBefore == cropAfter);
}

namespace {

// The ids of the shapes present in both, in their order in `state`.
std::vector<ShapeId> CommonOrder(const EditState& state, const std::unordered_map<ShapeId, int>& other)
{
    std::vector<ShapeId> order;
    // Leaving out shapes that one side lacks keeps creation and deletion from looking like a
    // reorder: A, B, C against A, C, D compares as A, C on both sides.
    for (const Shape& shape : state.shapes) {
        if (other.count(shape.id) != 0) order.push_back(shape.id);
    }
    return order;
}

std::unordered_map<ShapeId, int> Indexes(const EditState& state)
{
    std::unordered_map<ShapeId, int> map;
    map.reserve(state.shapes.size() * 2);
    for (size_t i = 0; i < state.shapes.size(); ++i) map.emplace(state.shapes[i].id, static_cast<int>(i));
    return map;
}

// Removes the changed shapes, then puts in the ones the target side has, from the lowest place up:
// the shapes that did not change keep their order, so each lands exactly at its place.
void Apply(EditState& state, const EditStep& step, bool forward)
{
    std::vector<ShapeId> remove;
    for (const ShapeChange& change : step.changes) {
        // An index of -1 on the starting side means the shape is not in the state yet, so there is
        // nothing to remove.
        if ((forward ? change.indexBefore : change.indexAfter) >= 0) remove.push_back(change.id);
    }
    if (!remove.empty()) {
        std::sort(remove.begin(), remove.end());
        state.shapes.erase(std::remove_if(state.shapes.begin(), state.shapes.end(),
                               [&](const Shape& s) { return std::binary_search(remove.begin(), remove.end(), s.id); }),
            state.shapes.end());
    }
    std::vector<const ShapeChange*> insert;
    for (const ShapeChange& change : step.changes) {
        if ((forward ? change.indexAfter : change.indexBefore) >= 0) insert.push_back(&change);
    }
    // Ascending order matters: undoing the deletion of B and C from A, B, C, D puts B at 1 and
    // then C at 2. Inserting C first would give A, D, C and end as A, B, D, C.
    std::sort(insert.begin(), insert.end(), [forward](const ShapeChange* a, const ShapeChange* b) {
        return forward ? a->indexAfter < b->indexAfter : a->indexBefore < b->indexBefore;
    });
    for (const ShapeChange* change : insert) {
        const int index = forward ? change->indexAfter : change->indexBefore;
        // The optional holds a value here because Difference fills `before` and `after` exactly
        // where the matching index is not -1.
        const Shape& shape = forward ? *change->after : *change->before;
        // Limits the place to the end of the list, so that an index beyond it appends instead of
        // forming an invalid iterator.
        const size_t at = std::min(static_cast<size_t>(index), state.shapes.size());
        state.shapes.insert(state.shapes.begin() + static_cast<std::ptrdiff_t>(at), shape);
    }
    state.cropped = forward ? step.croppedAfter : step.croppedBefore;
    state.crop = forward ? step.cropAfter : step.cropBefore;
}

} // namespace

EditStep Difference(const EditState& before, const EditState& after)
{
    EditStep step;
    step.croppedBefore = before.cropped;
    step.croppedAfter = after.cropped;
    step.cropBefore = before.crop;
    step.cropAfter = after.crop;
    const auto beforeIndex = Indexes(before);
    const auto afterIndex = Indexes(after);
    // Where the shapes both sides have changed their order among themselves, every shape is recorded:
    // rare (a change of the z-order), and always exact.
    const bool reordered = CommonOrder(before, afterIndex) != CommonOrder(after, beforeIndex);
    // A shape that merely shifted gets no change: deleting A from A, B, C moves B from 1 to 0, and
    // replaying the deletion of A does the same.
    for (size_t i = 0; i < before.shapes.size(); ++i) {
        const Shape& shape = before.shapes[i];
        const auto there = afterIndex.find(shape.id);
        if (there == afterIndex.end()) {
            step.changes.push_back(ShapeChange{shape.id, static_cast<int>(i), -1, shape, std::nullopt});
        } else if (reordered || after.shapes[static_cast<size_t>(there->second)] != shape) {
            step.changes.push_back(
                ShapeChange{shape.id, static_cast<int>(i), there->second, shape, after.shapes[static_cast<size_t>(there->second)]});
        }
    }
    for (size_t i = 0; i < after.shapes.size(); ++i) {
        const Shape& shape = after.shapes[i];
        if (beforeIndex.count(shape.id) == 0) {
            step.changes.push_back(ShapeChange{shape.id, -1, static_cast<int>(i), std::nullopt, shape});
        }
    }
    return step;
}

void ApplyBackward(EditState& state, const EditStep& step) { Apply(state, step, false); }

void ApplyForward(EditState& state, const EditStep& step) { Apply(state, step, true); }

bool History::Record(const EditState& before, const EditState& after)
{
    EditStep step = Difference(before, after);
    if (step.IsEmpty()) return false;
    // Reached only for a real change, so an operation that changed nothing keeps the redo steps.
    // With five steps and two undone, `done` is 3: the last two go and the new step becomes the
    // fourth.
    steps.resize(done);
    steps.push_back(std::move(step));
    done = steps.size();
    return true;
}

namespace {

void ChangedIds(const EditStep& step, std::vector<ShapeId>* changed)
{
    if (changed == nullptr) return;
    changed->clear();
    for (const ShapeChange& change : step.changes) changed->push_back(change.id);
}

} // namespace

bool History::Undo(EditState& state, std::vector<ShapeId>* changed)
{
    if (!CanUndo()) return false;
    // After the decrement `done` is the index of the last applied step; Redo reads the same slot
    // before it increments.
    --done;
    ApplyBackward(state, steps[done]);
    ChangedIds(steps[done], changed);
    return true;
}

bool History::Redo(EditState& state, std::vector<ShapeId>* changed)
{
    if (!CanRedo()) return false;
    ApplyForward(state, steps[done]);
    ChangedIds(steps[done], changed);
    ++done;
    return true;
}

void History::Clear()
{
    steps.clear();
    done = 0;
}

} // namespace editor
