/*
 * Checks the command table through its lookups: which commands a state lets run, what the tool
 * strip holds, and which command a key, hotkey, list key or menu item stands for. Small builders
 * make a CommandState, and Runnable and Available flatten the table's answers into a string, so a
 * whole state is compared with one expected row. The lookups by key, hotkey and menu item return
 * whether they matched and hand the command back in an out parameter. Expected strings and strip
 * depend on the order of the commands, so moving or adding one changes them too.
 */
#include "commands/CommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using commands::CommandId;
using commands::CommandState;

// The arguments are positional, so a state that needs a late one spells out those before it:
// State(true, true, false, false, true, false, true, false) is a new capture with an edit to undo.
// With savesFiles false, just the favorite menu's save-as mark drops to 0; the strip's save mark
// stays 1.
CommandState State(bool hasImage, bool pixels, bool favorite, bool modal = false, bool savesFiles = true,
    bool lastRegion = false, bool canUndo = false, bool canRedo = false)
{
    // shapesChanged and hasRedactions are not set here: the expected marks count on CommandState
    // starting with both false, and Changed and Redacted turn them on.
    CommandState state;
    state.hasLastRegion = lastRegion;
    state.canUndo = canUndo;
    state.canRedo = canRedo;
    state.hasImage = hasImage;
    state.imageHasPixels = pixels;
    state.imageIsFavorite = favorite;
    state.modalUp = modal;
    state.savesFiles = savesFiles;
    return state;
}

CommandState Changed(CommandState state)
{
    state.shapesChanged = true;
    return state;
}

CommandState Redacted(CommandState state)
{
    state.hasRedactions = true;
    return state;
}

// One character per command, in id order: '1' where it may run, '0' where not.
std::string Runnable(const CommandState& state)
{
    // The result has one character per row of kCommands. The expected literals are 15 + 2 + 5 + 2
    // + 1 = 25 characters once their adjacent pieces are joined, so an extra row in the table
    // fails every case until each gets its mark.
    std::string marks;
    for (const commands::CommandRow& row : commands::kCommands) marks += commands::CanRunCommand(row.id, state) ? '1' : '0';
    return marks;
}

std::string Available(const CommandState& state)
{
    std::string marks;
    for (const commands::CommandRow& row : commands::kCommands)
        marks += commands::IsCommandAvailable(row.id, state) ? '1' : '0';
    return marks;
}

// In "111111011111011" the seventh mark, favorite, is 0 because the image is already stored, and
// the thirteenth, repeat last region, is 0 because no region was captured. The favorite mark is 1
// only for an image with pixels that is either no favorite yet or one whose shapes changed. The
// favorite's menu marks are 1 even before the first image, so they do not depend on hasImage.
TEST(CommandTable, WhatMayRunFollowsTheImageItsFavoriteStateAndModalDialogs)
{
    // Columns: full screen, window, region, zoom in, zoom out, MS Paint, favorite, copy, environment,
    // about, save, delay, repeat last region, pin, edit | fit, actual size | open, copy, save as, rename,
    // delete (a favorite's menu) | undo, redo | apply redactions.
    const struct {
        const char* what;
        CommandState state;
        const char* runnable;
    } cases[] = {
        {"before the first image", State(false, false, false), "111000001101000" "00" "11111" "00" "0"},
        {"a new capture", State(true, true, false), "111111111111011" "11" "11111" "00" "0"},
        {"a favorite opened or added", State(true, true, true), "111111011111011" "11" "11111" "00" "0"},
        {"a favorite stored without pixels", State(true, false, true), "111111011111011" "11" "11111" "00" "0"},
        {"an image without pixels", State(true, false, false), "111111011111011" "11" "11111" "00" "0"},
        {"no one to save files with", State(true, true, false, false, false), "111111111111011" "11" "11011" "00" "0"},
        {"a region captured before", State(false, false, false, false, true, true), "111000001101100" "00" "11111" "00" "0"},
        {"edits to undo", State(true, true, false, false, true, false, true, false), "111111111111011" "11" "11111" "10" "0"},
        {"an undone edit to redo", State(true, true, false, false, true, false, false, true),
            "111111111111011" "11" "11111" "01" "0"},
        {"a modal dialog over edits", State(true, true, false, true, true, true, true, true),
            "000000000000000" "00" "00000" "00" "0"},
        {"a modal dialog at start-up", State(false, false, false, true, true, true), "000000000000000" "00" "00000" "00" "0"},
        {"a favorite whose shapes differ from the stored ones", Changed(State(true, true, true)),
            "111111111111011" "11" "11111" "00" "0"},
        {"... without pixels: nothing to store them on", Changed(State(true, false, true)),
            "111111011111011" "11" "11111" "00" "0"},
        {"a favorite with redactions", Redacted(State(true, true, true)), "111111011111011" "11" "11111" "00" "1"},
        {"... under a modal dialog", Redacted(State(true, true, true, true)), "000000000000000" "00" "00000" "00" "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.runnable, Runnable(c.state)) << c.what;
        // A dialog changes what may run, never what the buttons show.
        CommandState withoutDialog = c.state;
        withoutDialog.modalUp = false;
        EXPECT_EQ(Available(withoutDialog), Available(c.state)) << c.what;
        // Without a dialog the two answers must agree, or a button would look enabled and do
        // nothing, or the reverse. With a dialog Runnable is all 0 while Available can still hold
        // 1s.
        if (!c.state.modalUp) {
            EXPECT_EQ(Runnable(c.state), Available(c.state)) << c.what;
        }
    }
}

// The text follows the state and not just the command: changed shapes swap the tip of the favorite
// button, while Copy keeps its own in the same state. An unchanged favorite keeps the add text,
// though the command may not run then.
TEST(CommandTable, TheFavoriteButtonSaysWhenItSavesAFavoritesChangedShapes)
{
    EXPECT_STREQ(L"Add to favorites (Ctrl+D)", commands::ToolTipFor(CommandId::AddToFavorites, State(true, true, false)));
    EXPECT_STREQ(L"Add to favorites (Ctrl+D)", commands::ToolTipFor(CommandId::AddToFavorites, State(true, true, true)));
    EXPECT_STREQ(L"Save changes to favorite (Ctrl+D)",
        commands::ToolTipFor(CommandId::AddToFavorites, Changed(State(true, true, true))));
    EXPECT_STREQ(L"Copy (Ctrl+C)", commands::ToolTipFor(CommandId::CopyToClipboard, Changed(State(true, true, true))));
}

TEST(CommandTable, TheToolStripHoldsItsButtonsInTheirPlaces)
{
    const struct {
        CommandId id;
        const wchar_t* className;
        const wchar_t* toolTip;
        int normal;
        // 0 means that the row has no disabled picture. The five commands with 0 (three captures,
        // About and the delay) are marked 1 in every state above without a dialog, so their
        // buttons need no disabled look; a command that can become unavailable does.
        int disabled;
    } strip[] = {
        {CommandId::CaptureFullScreen, L"CCaptureFullScreenButton", L"Capture full screen", IDB_FULLSCREEN_NORMAL, 0},
        {CommandId::CaptureWindow, L"CCaptureWindowButton", L"Capture a window or control", IDB_WINDOW_NORMAL, 0},
        {CommandId::CaptureRegion, L"CCaptureRegionButton", L"Capture a region", IDB_REGION_NORMAL, 0},
        {CommandId::ZoomIn, L"CZoomInButton", L"Zoom in (Ctrl+Plus)", IDB_ZOOMIN_NORMAL, IDB_ZOOMIN_DISABLED},
        {CommandId::ZoomOut, L"CZoomOutButton", L"Zoom out (Ctrl+Minus)", IDB_ZOOMOUT_NORMAL, IDB_ZOOMOUT_DISABLED},
        {CommandId::SendToMSPaint, L"CMSPaintButton", L"Open in Paint", IDB_MSPAINT_NORMAL,
            IDB_MSPAINT_DISABLED},
        {CommandId::AddToFavorites, L"CFavoriteButton", L"Add to favorites (Ctrl+D)", IDB_FAVORITE_NORMAL, IDB_FAVORITE_DISABLED},
        {CommandId::CopyToClipboard, L"CCopyButton", L"Copy (Ctrl+C)", IDB_COPY_NORMAL,
            IDB_COPY_DISABLED},
        {CommandId::ShowEnvironmentDialog, L"CEnvironmentButton", L"Settings", IDB_ENVIRONMENT_NORMAL,
            IDB_ENVIRONMENT_DISABLED},
        {CommandId::ShowAboutDialog, L"CAboutButton", L"About Kestrava", IDB_ABOUT_NORMAL, 0},
        {CommandId::SaveImage, L"CSaveImageButton", L"Save as... (Ctrl+S)", IDB_SAVE_NORMAL,
            IDB_SAVE_DISABLED},
        {CommandId::CaptureDelay, L"CCaptureDelayButton", L"Choose a delay before captures", IDB_DELAY_NORMAL, 0},
        {CommandId::RepeatLastRegion, L"CRepeatRegionButton", L"Repeat last region (Ctrl+Shift+R)",
            IDB_REPEAT_NORMAL, IDB_REPEAT_DISABLED},
        {CommandId::PinToScreen, L"CPinToScreenButton", L"Pin to screen", IDB_PIN_NORMAL, IDB_PIN_DISABLED},
        {CommandId::ToggleEdit, L"CEditButton", L"Edit (E)", IDB_EDIT_NORMAL, IDB_EDIT_DISABLED},
    };
    // Stops the test on a mismatch, as the loop uses one slot number for both tables and could
    // otherwise ask ToolButtonRow for a slot that does not exist.
    ASSERT_EQ(std::size(strip), commands::kToolButtonCount);
    for (size_t slot = 0; slot < std::size(strip); ++slot) {
        const commands::CommandRow& row = commands::ToolButtonRow(slot);
        EXPECT_EQ(strip[slot].id, row.id) << slot;
        EXPECT_EQ(static_cast<int>(slot), commands::ToolButtonSlot(row.id)) << slot;
        EXPECT_STREQ(strip[slot].className, row.buttonClass) << slot;
        EXPECT_STREQ(strip[slot].toolTip, row.toolTip) << slot;
        EXPECT_EQ(strip[slot].normal, row.pictures[0]) << slot;
        EXPECT_NE(0, row.pictures[1]) << slot; // pushed
        EXPECT_NE(0, row.pictures[2]) << slot; // hover
        EXPECT_EQ(strip[slot].disabled, row.pictures[3]) << slot;
    }
    for (CommandId id : {CommandId::ZoomToFit, CommandId::OpenFavorite, CommandId::DeleteFavorite})
        EXPECT_EQ(-1, commands::ToolButtonSlot(id));
}

TEST(CommandTable, ShortcutsAreCtrlWithoutAltAndNamedOnce)
{
    const struct {
        UINT key;
        bool ctrl, alt;
        bool found;
        CommandId id;
        // Stands last with a default so that rows without Shift can leave it out. The order here
        // is ctrl, alt, shift, while CommandForKey takes ctrl, shift, alt.
        bool shift = false;
    } keys[] = {
        {'C', true, false, true, CommandId::CopyToClipboard},
        {'S', true, false, true, CommandId::SaveImage},
        {'D', true, false, true, CommandId::AddToFavorites},
        {VK_OEM_PLUS, true, false, true, CommandId::ZoomIn},
        {VK_ADD, true, false, true, CommandId::ZoomIn},
        {VK_OEM_MINUS, true, false, true, CommandId::ZoomOut},
        {VK_SUBTRACT, true, false, true, CommandId::ZoomOut},
        {'0', true, false, true, CommandId::ZoomToFit},
        {VK_NUMPAD0, true, false, true, CommandId::ZoomToFit},
        {'1', true, false, true, CommandId::ZoomToActualSize},
        {'Z', true, false, true, CommandId::Undo},
        {'Y', true, false, true, CommandId::Redo},
        {VK_NUMPAD1, true, false, true, CommandId::ZoomToActualSize},
        {'C', false, false, false, {}},
        {'C', true, true, false, {}},
        {'A', true, false, false, {}},
        {VK_RETURN, true, false, false, {}}, // the list's own key, not the frame's
        {0, true, false, false, {}},
        // Ctrl+Shift+R repeats the last region; Ctrl+R alone is nothing, and Shift leaves the others as
        // they are.
        {'R', true, false, true, CommandId::RepeatLastRegion, true},
        {'R', true, false, false, {}},
        {'R', true, true, false, {}, true},
        {'C', true, false, true, CommandId::CopyToClipboard, true},
        {VK_OEM_PLUS, true, false, true, CommandId::ZoomIn, true},
    };
    for (const auto& k : keys) {
        CommandId id{};
        // Ends the test at the first wrong answer, so id is compared only after a successful
        // lookup. Shift is printed with the key because 'R' is listed both with and without it.
        ASSERT_EQ(k.found, commands::CommandForKey(k.key, k.ctrl, k.shift, k.alt, id)) << k.key << " " << k.shift;
        if (k.found) {
            EXPECT_EQ(k.id, id) << k.key;
        }
    }
    // Only the zoom steps repeat with a held key; copies, saves and favorites run once.
    for (CommandId id : {CommandId::ZoomIn, CommandId::ZoomOut}) EXPECT_TRUE(commands::Row(id).keyRepeats);
    for (CommandId id : {CommandId::CopyToClipboard, CommandId::SaveImage, CommandId::AddToFavorites})
        EXPECT_FALSE(commands::Row(id).keyRepeats);

    // No key, hotkey or list key stands for two commands.
    std::set<UINT> shortcutKeys, listKeys;
    std::set<int> hotkeys;
    for (const commands::CommandRow& row : commands::kCommands) {
        // A row has room for several keys, such as VK_OEM_PLUS and VK_ADD for zooming in, and 0
        // marks an unused place. Without the skip, a second 0 would count as a duplicate, since
        // insert().second is false for a value already in the set.
        for (UINT key : row.keys) {
            if (key != 0) {
                EXPECT_TRUE(shortcutKeys.insert(key).second) << key;
            }
        }
        if (row.listKey != 0) {
            EXPECT_TRUE(listKeys.insert(row.listKey).second) << row.listKey;
        }
        // 0 is a real hotkey id, that of the full-screen capture, so a row without a hotkey is
        // marked by a negative number and not by 0 as with the keys.
        if (row.hotkeyId >= 0) {
            EXPECT_TRUE(hotkeys.insert(row.hotkeyId).second) << row.hotkeyId;
        }
    }
}

TEST(CommandTable, HotkeysStartTheCapturesAndNothingElse)
{
    const std::pair<int, CommandId> hotkeys[] = {
        {0, CommandId::CaptureFullScreen}, {1, CommandId::CaptureWindow}, {2, CommandId::CaptureRegion},
        {3, CommandId::RepeatLastRegion}};
    for (const auto& [hotkey, expected] : hotkeys) {
        CommandId id{};
        ASSERT_TRUE(commands::CommandForHotkey(hotkey, id)) << hotkey;
        EXPECT_EQ(expected, id) << hotkey;
    }
    // The probes lie on both sides of the valid ids 0 to 3. Rows without a hotkey hold a negative
    // id, which a lookup by plain comparison could match for -1.
    for (int other : {-1, 4, 7, 0xBFFF}) {
        CommandId id{};
        EXPECT_FALSE(commands::CommandForHotkey(other, id)) << other;
    }
}

// menuText decides what is in the menu, and the order of those rows in kCommands is the order of
// the items. Each command goes through MenuItemId and back through CommandForMenuItem, which must
// return the same one.
TEST(CommandTable, AFavoritesMenuListsItsSixCommandsInOrderWithTheListsKeys)
{
    std::vector<std::wstring> texts;
    for (const commands::CommandRow& row : commands::kCommands) {
        if (row.menuText == nullptr) continue;
        texts.push_back(row.menuText);
        CommandId id{};
        ASSERT_TRUE(commands::CommandForMenuItem(commands::MenuItemId(row.id), id));
        EXPECT_EQ(row.id, id);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"&Open", L"&Copy", L"Save &as...", L"&Rename...", L"&Delete...",
                  L"Apply r&edactions to the stored original..."}),
        texts);
    // Nothing chosen, an id past the table, and a command that is no menu item.
    for (UINT item : {0u, static_cast<UINT>(commands::kCommandCount + 1), commands::MenuItemId(CommandId::SaveImage)}) {
        // MenuItemId gives a number for SaveImage too, so CommandForMenuItem has to look at the
        // row itself and not only at the range of the id.
        CommandId id{};
        EXPECT_FALSE(commands::CommandForMenuItem(item, id)) << item;
    }
    const std::pair<UINT, CommandId> keys[] = {
        {VK_RETURN, CommandId::OpenFavorite}, {VK_F2, CommandId::RenameFavorite}, {VK_DELETE, CommandId::DeleteFavorite}};
    // VK_RETURN opens a favorite here, while CommandForKey finds nothing for Ctrl with the same
    // key, so the two lookups do not both claim it.
    for (const auto& [key, expected] : keys) {
        CommandId id{};
        ASSERT_TRUE(commands::CommandForListKey(key, id)) << key;
        EXPECT_EQ(expected, id);
    }
    CommandId id{};
    EXPECT_FALSE(commands::CommandForListKey('C', id));
}

} // namespace
