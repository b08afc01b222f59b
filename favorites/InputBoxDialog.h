// The small modal dialog that asks for a favorite's name.
#pragma once

#include "kit/SimpleDialog.h"
#include "res/resource.h"

#include <string>

class CInputBoxDialog : public kit::SimpleDialog<IDD_INPUTBOX> {
public:
    static constexpr const wchar_t* kHint = L"Input favorite name here";
    static constexpr int kNameCapacity = 512; // characters, the terminator included

    // For a new favorite: the field opens focused with the hint, all of it selected, so that typing
    // replaces it and Enter keeps it; a click into the field, or entering it again, while it still holds
    // the untouched hint empties it.
    CInputBoxDialog() = default;
    // For renaming: the field starts with the current name, all of it selected and focused, so that
    // typing replaces it and Enter keeps it; entering the field again does not wipe it.
    explicit CInputBoxDialog(std::wstring current) : initial(std::move(current)), renaming(true) {}

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // What the edit field held when the dialog ended with OK; empty otherwise.
    std::wstring name;

private:
    void TakeHintAway();

    std::wstring initial;
    bool renaming = false;
    kit::Window edit;
    bool showsHint = false;  // the field still holds the hint, neither entered nor typed over
    bool givingFocus = false; // the dialog itself is putting the focus into the field
};
