/*
 * Answers questions about commands by scanning kCommands or indexing it through Row, and keeps no
 * state of its own. Availability is judged from the CommandState the caller passes in. The lookups
 * turn a key, hotkey or menu item into a CommandId, writing `id` only when they return true;
 * whether that command may run now is a separate question for CanRunCommand.
 */
#include "commands/CommandTable.h"

namespace commands {

int ToolButtonSlot(CommandId id)
{
    int slot = 0;
    for (const CommandRow& row : kCommands) {
        // Skipped before the id is compared, so Undo, which has no button, gives -1, and slots
        // count as in ToolButtonRow.
        if (row.buttonClass == nullptr) continue;
        if (row.id == id) return slot;
        ++slot;
    }
    return -1;
}

bool IsCommandAvailable(CommandId id, const CommandState& state)
{
    switch (Row(id).needs) {
    case Needs::Nothing: return true;
    case Needs::Image: return state.hasImage;
    case Needs::UnsavedImage: return state.hasImage && state.imageHasPixels && !state.imageIsFavorite;
    case Needs::UnsavedImageOrShapes:
        return state.hasImage && state.imageHasPixels && (!state.imageIsFavorite || state.shapesChanged);
    case Needs::Redactions: return state.hasRedactions;
    case Needs::FileSaving: return state.savesFiles;
    case Needs::LastRegion: return state.hasLastRegion;
    case Needs::UndoStep: return state.hasImage && state.canUndo;
    case Needs::RedoStep: return state.hasImage && state.canRedo;
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return false;
}

const wchar_t* ToolTipFor(CommandId id, const CommandState& state)
{
    if (id == CommandId::AddToFavorites && state.imageIsFavorite && state.shapesChanged)
        return kSaveFavoriteChangesToolTip;
    return Row(id).toolTip;
}

bool CanRunCommand(CommandId id, const CommandState& state) { return !state.modalUp && IsCommandAvailable(id, state); }

bool CommandForKey(UINT virtualKey, bool ctrl, bool shift, bool alt, CommandId& id)
{
    // Key 0 must stop here: it would match the 0 that marks an unused entry in `keys`.
    if (!ctrl || alt || virtualKey == 0) return false;
    // A key given WithShift is taken with Shift only; the others with Shift or without, unless the same
    // key with Shift is another command's.
    if (shift) {
        // Shifted entries go first: Ctrl+Shift+R looks for 0x10052 and finds RepeatLastRegion,
        // while Ctrl+Shift+C finds nothing here and falls through to plain 'C'.
        for (const CommandRow& row : kCommands) {
            if (row.keys[0] == WithShift(virtualKey) || row.keys[1] == WithShift(virtualKey)) {
                id = row.id;
                return true;
            }
        }
    }
    for (const CommandRow& row : kCommands) {
        if (row.keys[0] == virtualKey || row.keys[1] == virtualKey) {
            id = row.id;
            return true;
        }
    }
    return false;
}

bool IsCaptureCommand(CommandId id)
{
    return id == CommandId::CaptureFullScreen || id == CommandId::CaptureWindow || id == CommandId::CaptureRegion ||
        id == CommandId::RepeatLastRegion;
}

bool CommandForHotkey(int hotkeyId, CommandId& id)
{
    for (const CommandRow& row : kCommands) {
        // Without the range test, -1 would match the first row that has no hotkey.
        if (row.hotkeyId >= 0 && row.hotkeyId == hotkeyId) {
            id = row.id;
            return true;
        }
    }
    return false;
}

bool CommandForListKey(UINT virtualKey, CommandId& id)
{
    for (const CommandRow& row : kCommands) {
        if (row.listKey != 0 && row.listKey == virtualKey) {
            id = row.id;
            return true;
        }
    }
    return false;
}

bool CommandForMenuItem(UINT itemId, CommandId& id)
{
    // Undoes MenuItemId: item 18 is row 17, OpenFavorite. Testing for 0 first keeps the
    // subtraction from wrapping.
    if (itemId == 0 || itemId > kCommandCount) return false;
    const CommandRow& row = kCommands[itemId - 1];
    if (row.menuText == nullptr) return false;
    id = row.id;
    return true;
}

} // namespace commands
