// The command buttons of the tool strip, one per row of the command table that has a button: its window
// class, tooltip and pictures come from the row, and each click runs the row's command, by the buttons'
// target (the main frame), or for the About button the About dialog.
#pragma once

#include "commands/CommandTable.h"
#include "kit/PictureButton.h"

#include <memory>
#include <vector>

// Whoever carries out the commands of the tool buttons, the shortcuts and the hotkeys.
class CommandTarget {
public:
    virtual void RunCommand(commands::CommandId id, commands::CommandSource source) = 0;
    // The menu of a capture button, asked for by a right click on `button` at `at` (screen coordinates).
    virtual void ShowButtonMenu(commands::CommandId, HWND, POINT) {}

protected:
    ~CommandTarget() = default;
};

// Runs a command: the About dialog here, needing no one, every other command by `target`.
void RunCommand(CommandTarget* target, commands::CommandId id, commands::CommandSource source);

// Test seam: while set, RunCommand reports the command here instead of running it, so tests can see
// which command a click or a key reaches without opening dialogs or starting programs.
using CommandInterceptor = void (*)(commands::CommandId id, commands::CommandSource source);
void SetCommandInterceptor(CommandInterceptor interceptor);

// What the tool strip needs of each of its buttons, whatever its window class.
class ToolButton {
public:
    virtual ~ToolButton() = default;
    virtual HWND CreateIn(HWND parent) = 0;
    virtual kit::Window Window() const = 0;
    virtual kit::PictureButton& Picture() = 0;
    virtual commands::CommandId Command() const = 0;
};

// The button of strip slot `kSlot`: a class of its own, registered under the row's class name.
template <size_t kSlot>
class CToolButton final : public kit::PictureButtonImpl<CToolButton<kSlot>>, public ToolButton {
public:
    static constexpr const commands::CommandRow& kRow = commands::ToolButtonRow(kSlot);
    static constexpr const wchar_t* kClassName = kRow.buttonClass;

    explicit CToolButton(CommandTarget* target);

    LRESULT OnClicked()
    {
        ::RunCommand(target, kRow.id, commands::CommandSource::Button);
        return 0;
    }

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        // The capture buttons' right click offers the delay; the system sends this on the release.
        if (msg == WM_CONTEXTMENU && target != nullptr && commands::IsCaptureCommand(kRow.id)) {
            POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            if (lp == -1) { // from the keyboard: under the button
                RECT rc{};
                ::GetWindowRect(this->hwnd, &rc);
                at = POINT{rc.left, rc.bottom};
            }
            target->ShowButtonMenu(kRow.id, this->hwnd, at);
            return kit::Handled(result);
        }
        return kit::PictureButtonImpl<CToolButton<kSlot>>::ProcessWindowMessage(window, msg, wp, lp, result);
    }

    HWND CreateIn(HWND parent) override { return this->Create(parent); }
    kit::Window Window() const override { return *this; }
    kit::PictureButton& Picture() override { return *this; }
    commands::CommandId Command() const override { return kRow.id; }

private:
    CommandTarget* target; // not owned
};

// One button per row with a button, in slot order, their clicks going to `target` (not owned).
std::vector<std::unique_ptr<ToolButton>> MakeToolButtons(CommandTarget* target);
