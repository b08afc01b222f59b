// Every command of Kestrava in one table: what it is called, where it is offered (a tool-strip button
// with its pictures and tooltip, a Ctrl shortcut, a global hotkey, an item of a favorite's context
// menu) and when it can run, worked out from a snapshot of the state. The tool strip, the keyboard
// shortcuts, the hotkey dispatch and the favorites' menu all read it; none of them keeps its own list,
// and nothing asks a window whether a command may run.
//
// A new command is one row here and its handler where its kind of command is carried out (the frame's
// RunCommand, or the favorites list's for a favorite's menu item).
#pragma once

#include "res/resource.h"

#include <windows.h>

#include <cstddef>

namespace commands {

// Row order: the tool-strip buttons first, in their places from the left, then the rest.
enum class CommandId {
    CaptureFullScreen,
    CaptureWindow,
    CaptureRegion,
    ZoomIn,
    ZoomOut,
    SendToMSPaint,
    AddToFavorites,
    CopyToClipboard,
    ShowEnvironmentDialog,
    ShowAboutDialog,
    SaveImage,
    CaptureDelay,
    RepeatLastRegion,
    PinToScreen,
    ToggleEdit,
    ZoomToFit,
    ZoomToActualSize,
    OpenFavorite,
    CopyFavorite,
    SaveFavoriteAs,
    RenameFavorite,
    DeleteFavorite,
    Undo,
    Redo,
    ApplyRedactions,
};

// What a command needs of the state to run.
enum class Needs {
    Nothing,
    Image,         // a current image, even an empty one (a favorite stored without pixels)
    UnsavedImage,  // a current image with pixels that is not a favorite yet
    // ... or one that is, whose shapes differ from the favorite's stored ones
    UnsavedImageOrShapes,
    Redactions,    // a favorite with redactions not yet burnt into its stored image
    FileSaving,    // someone to save images as files
    LastRegion,    // a region captured before, in this run or an earlier one
    UndoStep,      // an edit of the current image to undo
    RedoStep,      // an undone edit to redo
};

// A snapshot of what the commands depend on.
struct CommandState {
    bool hasImage = false;        // there is a current image
    bool imageHasPixels = false;  // ... and it holds pixels
    bool imageIsFavorite = false; // ... and it is a favorite already (opened from one, or added)
    bool modalUp = false;         // a modal dialog or message box owns the frame
    bool savesFiles = false;      // the favorites' "Save as" has someone to save with
    bool hasLastRegion = false;   // a region was captured, and its rectangle is known
    bool canUndo = false;         // the editor has a step to undo
    bool canRedo = false;         // ... and one to redo
    bool shapesChanged = false;   // the current image is a favorite whose shapes differ from the stored ones
    bool hasRedactions = false;   // the favorite the command is for has redactions not yet applied
};

// A shortcut key that needs Shift as well as Ctrl; the other keys take Shift or not.
inline constexpr UINT kWithShift = 0x10000;
constexpr UINT WithShift(UINT virtualKey) { return virtualKey | kWithShift; }

// Where a command was started from: a few commands act slightly differently by key (the zoom keys keep
// the centre, the zoom buttons the scroll position).
enum class CommandSource { Button, Key, Hotkey, Menu };

struct CommandRow {
    CommandId id;
    Needs needs;
    // The tool-strip button; no button without a class name. The pictures are the bitmaps for
    // normal, pushed, hover and disabled, 0 where the button has none (the normal one is shown then).
    const wchar_t* buttonClass;
    const wchar_t* toolTip;
    int pictures[4];
    // The keys that stand for it with Ctrl held and Alt not (Shift does not matter: on many layouts
    // the plus needs it, unless the key is given WithShift); 0 for none. Whether a held key repeats the command.
    UINT keys[2];
    bool keyRepeats;
    // The global hotkey's id (hotkeyid: 0..2 are tbl_hotkey's rows, 3 is kept in the settings); -1 for none.
    int hotkeyId;
    // The item of a favorite's context menu, and the list's own key for it (no modifiers); null and 0
    // for none.
    const wchar_t* menuText;
    UINT listKey;
};

inline constexpr CommandRow kCommands[] = {
    {CommandId::CaptureFullScreen, Needs::Nothing, L"CCaptureFullScreenButton", L"Capture full screen",
        {IDB_FULLSCREEN_NORMAL, IDB_FULLSCREEN_PUSHED, IDB_FULLSCREEN_HOVER, 0}, {0, 0}, false, 0, nullptr, 0},
    {CommandId::CaptureWindow, Needs::Nothing, L"CCaptureWindowButton", L"Capture a window or control",
        {IDB_WINDOW_NORMAL, IDB_WINDOW_PUSHED, IDB_WINDOW_HOVER, 0}, {0, 0}, false, 1, nullptr, 0},
    {CommandId::CaptureRegion, Needs::Nothing, L"CCaptureRegionButton", L"Capture a region",
        {IDB_REGION_NORMAL, IDB_REGION_PUSHED, IDB_REGION_HOVER, 0}, {0, 0}, false, 2, nullptr, 0},
    {CommandId::ZoomIn, Needs::Image, L"CZoomInButton", L"Zoom in (Ctrl+Plus)",
        {IDB_ZOOMIN_NORMAL, IDB_ZOOMIN_PUSHED, IDB_ZOOMIN_HOVER, IDB_ZOOMIN_DISABLED}, {VK_OEM_PLUS, VK_ADD}, true,
        -1, nullptr, 0},
    {CommandId::ZoomOut, Needs::Image, L"CZoomOutButton", L"Zoom out (Ctrl+Minus)",
        {IDB_ZOOMOUT_NORMAL, IDB_ZOOMOUT_PUSHED, IDB_ZOOMOUT_HOVER, IDB_ZOOMOUT_DISABLED}, {VK_OEM_MINUS, VK_SUBTRACT},
        true, -1, nullptr, 0},
    {CommandId::SendToMSPaint, Needs::Image, L"CMSPaintButton", L"Open in Paint",
        {IDB_MSPAINT_NORMAL, IDB_MSPAINT_PUSHED, IDB_MSPAINT_HOVER, IDB_MSPAINT_DISABLED}, {0, 0}, false, -1, nullptr,
        0},
    {CommandId::AddToFavorites, Needs::UnsavedImageOrShapes, L"CFavoriteButton", L"Add to favorites (Ctrl+D)",
        {IDB_FAVORITE_NORMAL, IDB_FAVORITE_PUSHED, IDB_FAVORITE_HOVER, IDB_FAVORITE_DISABLED}, {'D', 0}, false, -1,
        nullptr, 0},
    {CommandId::CopyToClipboard, Needs::Image, L"CCopyButton", L"Copy (Ctrl+C)",
        {IDB_COPY_NORMAL, IDB_COPY_PUSHED, IDB_COPY_HOVER, IDB_COPY_DISABLED}, {'C', 0}, false, -1, nullptr, 0},
    {CommandId::ShowEnvironmentDialog, Needs::Nothing, L"CEnvironmentButton", L"Settings",
        {IDB_ENVIRONMENT_NORMAL, IDB_ENVIRONMENT_PUSHED, IDB_ENVIRONMENT_HOVER, IDB_ENVIRONMENT_DISABLED}, {0, 0},
        false, -1, nullptr, 0},
    {CommandId::ShowAboutDialog, Needs::Nothing, L"CAboutButton", L"About Kestrava",
        {IDB_ABOUT_NORMAL, IDB_ABOUT_PUSHED, IDB_ABOUT_HOVER, 0}, {0, 0}, false, -1, nullptr, 0},
    {CommandId::SaveImage, Needs::Image, L"CSaveImageButton", L"Save as... (Ctrl+S)",
        {IDB_SAVE_NORMAL, IDB_SAVE_PUSHED, IDB_SAVE_HOVER, IDB_SAVE_DISABLED}, {'S', 0}, false, -1, nullptr, 0},
    {CommandId::CaptureDelay, Needs::Nothing, L"CCaptureDelayButton", L"Choose a delay before captures",
        {IDB_DELAY_NORMAL, IDB_DELAY_PUSHED, IDB_DELAY_HOVER, 0}, {0, 0}, false, -1, nullptr, 0},
    {CommandId::RepeatLastRegion, Needs::LastRegion, L"CRepeatRegionButton", L"Repeat last region (Ctrl+Shift+R)",
        {IDB_REPEAT_NORMAL, IDB_REPEAT_PUSHED, IDB_REPEAT_HOVER, IDB_REPEAT_DISABLED}, {WithShift('R'), 0}, false, 3,
        nullptr, 0},
    {CommandId::PinToScreen, Needs::Image, L"CPinToScreenButton", L"Pin to screen",
        {IDB_PIN_NORMAL, IDB_PIN_PUSHED, IDB_PIN_HOVER, IDB_PIN_DISABLED}, {0, 0}, false, -1, nullptr, 0},
    {CommandId::ToggleEdit, Needs::Image, L"CEditButton", L"Edit (E)",
        {IDB_EDIT_NORMAL, IDB_EDIT_PUSHED, IDB_EDIT_HOVER, IDB_EDIT_DISABLED}, {0, 0}, false, -1, nullptr, 0},
    {CommandId::ZoomToFit, Needs::Image, nullptr, nullptr, {0, 0, 0, 0}, {'0', VK_NUMPAD0}, true, -1, nullptr, 0},
    {CommandId::ZoomToActualSize, Needs::Image, nullptr, nullptr, {0, 0, 0, 0}, {'1', VK_NUMPAD1}, true, -1, nullptr,
        0},
    {CommandId::OpenFavorite, Needs::Nothing, nullptr, nullptr, {0, 0, 0, 0}, {0, 0}, false, -1, L"&Open", VK_RETURN},
    {CommandId::CopyFavorite, Needs::Nothing, nullptr, nullptr, {0, 0, 0, 0}, {0, 0}, false, -1, L"&Copy", 0},
    {CommandId::SaveFavoriteAs, Needs::FileSaving, nullptr, nullptr, {0, 0, 0, 0}, {0, 0}, false, -1, L"Save &as...",
        0},
    {CommandId::RenameFavorite, Needs::Nothing, nullptr, nullptr, {0, 0, 0, 0}, {0, 0}, false, -1, L"&Rename...",
        VK_F2},
    {CommandId::DeleteFavorite, Needs::Nothing, nullptr, nullptr, {0, 0, 0, 0}, {0, 0}, false, -1, L"&Delete...",
        VK_DELETE},
    // Ctrl+Shift+Z is Redo too: the frame turns it into Redo before the table is asked.
    {CommandId::Undo, Needs::UndoStep, nullptr, L"Undo (Ctrl+Z)", {0, 0, 0, 0}, {'Z', 0}, true, -1, nullptr, 0},
    {CommandId::Redo, Needs::RedoStep, nullptr, L"Redo (Ctrl+Y)", {0, 0, 0, 0}, {'Y', 0}, true, -1, nullptr, 0},
    {CommandId::ApplyRedactions, Needs::Redactions, nullptr, L"Apply redactions to the stored original", {0, 0, 0, 0},
        {0, 0}, false, -1, L"Apply r&edactions to the stored original...", 0},
};

inline constexpr size_t kCommandCount = sizeof(kCommands) / sizeof(kCommands[0]);

constexpr bool RowsInIdOrder()
{
    for (size_t i = 0; i < kCommandCount; ++i) {
        if (static_cast<size_t>(kCommands[i].id) != i) return false;
    }
    return true;
}
static_assert(RowsInIdOrder(), "one row per command, in the order of the ids");

// The row of `id`.
constexpr const CommandRow& Row(CommandId id) { return kCommands[static_cast<size_t>(id)]; }

// The tool-strip buttons, left to right: the rows with a button class.
constexpr size_t ToolButtonCount()
{
    size_t count = 0;
    for (const CommandRow& row : kCommands) count += row.buttonClass != nullptr ? 1 : 0;
    return count;
}
inline constexpr size_t kToolButtonCount = ToolButtonCount();

// The row of tool-strip button `slot` (0 is leftmost).
constexpr const CommandRow& ToolButtonRow(size_t slot)
{
    for (const CommandRow& row : kCommands) {
        if (row.buttonClass == nullptr) continue;
        if (slot == 0) return row;
        --slot;
    }
    return kCommands[0];
}

// The slot of `id`'s button; -1 when it has none.
int ToolButtonSlot(CommandId id);

// What the command's buttons and menu items show: whether the state gives it what it needs.
bool IsCommandAvailable(CommandId id, const CommandState& state);
// The tooltip of the command's button as the state makes it: the favorite button saves an opened
// favorite's changed shapes, and says so.
const wchar_t* ToolTipFor(CommandId id, const CommandState& state);
inline constexpr wchar_t kSaveFavoriteChangesToolTip[] = L"Save changes to favorite (Ctrl+D)";
// Whether the command may run now: available, and no modal dialog up. The tool strip shows the
// availability alone: while a dialog is up the system keeps the clicks from the whole frame, and the
// buttons keep their pictures.
bool CanRunCommand(CommandId id, const CommandState& state);

// The command whose shortcut `virtualKey` is with these modifiers; false for any other key.
bool CommandForKey(UINT virtualKey, bool ctrl, bool shift, bool alt, CommandId& id);
// The same for a key pressed without Shift.
inline bool CommandForKey(UINT virtualKey, bool ctrl, bool alt, CommandId& id)
{
    return CommandForKey(virtualKey, ctrl, false, alt, id);
}
// Whether the command is one of the captures, which wait for the delay the user chose.
bool IsCaptureCommand(CommandId id);
// The command of global hotkey `hotkeyId`; false for an id that is none of them.
bool CommandForHotkey(int hotkeyId, CommandId& id);
// The favorite's menu command of a key pressed in the favorites list; false for any other key.
bool CommandForListKey(UINT virtualKey, CommandId& id);

// Menu item ids: the command id plus one, since 0 is "nothing chosen".
constexpr UINT MenuItemId(CommandId id) { return static_cast<UINT>(id) + 1; }
bool CommandForMenuItem(UINT itemId, CommandId& id);

} // namespace commands
