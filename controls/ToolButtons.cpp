/*
 * Builds the strip's buttons from the command table and routes commands to whoever carries them
 * out. MakeToolButtons creates one CToolButton per slot, and a click comes back through
 * RunCommand, which tries the interceptor, then the About dialog, then the target.
 */
#include "controls/ToolButtons.h"

#include "controls/AboutDialog.h"
#include "controls/ButtonPictures.h"

#include <utility>

using commands::CommandId;

namespace {

CommandInterceptor g_interceptor = nullptr;

// The row's pictures in state order, and which of them stands for each state: a button without a
// disabled picture shows its normal one.
void SetUpToolButton(kit::PictureButton& button, const commands::CommandRow& row)
{
    std::vector<int> bitmaps;
    for (int picture : row.pictures) {
        if (picture != 0) bitmaps.push_back(picture);
    }
    // These index the packed list, not the row: with no disabled bitmap the list ends at 2, so
    // that state falls back to 0.
    const kit::ButtonImages images{0, 1, 2, row.pictures[3] != 0 ? 3 : 0};
    controls::SetUpPictureButton(button, row.toolTip, controls::kToolButtonSize, std::move(bitmaps), images);
}

template <size_t... kSlots>
std::vector<std::unique_ptr<ToolButton>> MakeButtons(CommandTarget* target, std::index_sequence<kSlots...>)
{
    // The comma fold below runs left to right, so a button's index in the vector is its slot.
    std::vector<std::unique_ptr<ToolButton>> buttons;
    (buttons.push_back(std::make_unique<CToolButton<kSlots>>(target)), ...);
    return buttons;
}

} // namespace

template <size_t kSlot>
CToolButton<kSlot>::CToolButton(CommandTarget* target) : target(target)
{
    SetUpToolButton(*this, kRow);
}

void SetCommandInterceptor(CommandInterceptor interceptor) { g_interceptor = interceptor; }

void RunCommand(CommandTarget* target, CommandId id, commands::CommandSource source)
{
    // Comes before the target's null test, so commands are reported even without a target.
    if (g_interceptor != nullptr) {
        g_interceptor(id, source);
        return;
    }
    if (id == CommandId::ShowAboutDialog) {
        ShowAboutDialog(::GetActiveWindow());
        return;
    }
    if (target != nullptr) target->RunCommand(id, source);
}

std::vector<std::unique_ptr<ToolButton>> MakeToolButtons(CommandTarget* target)
{
    return MakeButtons(target, std::make_index_sequence<commands::kToolButtonCount>());
}
