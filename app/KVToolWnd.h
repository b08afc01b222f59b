// The strip of command buttons under the title band, always in the same places, with the current
// image's size and zoom at its right end.
#pragma once

#include "controls/ToolButtons.h"
#include "kit/WindowImpl.h"

#include <memory>
#include <string>
#include <vector>

class CKVToolWnd : public kit::WindowImpl<CKVToolWnd> {
public:
    KIT_WINDOW_CLASS(KVToolWnd)

    static constexpr int kButtonCount = static_cast<int>(commands::kToolButtonCount);
    // The readout's text colour: the ink of the button pictures.
    static constexpr COLORREF kReadoutColor = RGB(59, 74, 94);
    // A note's colour: a calm green, apart from the readout's ink.
    static constexpr COLORREF kNoteColor = RGB(32, 120, 64);

    // The buttons' commands go to `target` (not owned).
    explicit CKVToolWnd(CommandTarget* target);

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // Each button enabled where the state gives its command what it needs.
    void ShowCommandStates(const commands::CommandState& state);

    // The size and zoom shown at the right end; cleared, nothing is shown.
    void SetReadout(SIZE imageSize, int zoomPercent);
    void ClearReadout();
    const std::wstring& ReadoutText() const { return readout; }
    // A short note in the readout's place, for kNoteMs; then the readout again.
    static constexpr UINT_PTR kNoteTimer = 0x4E54;
    static constexpr UINT kNoteMs = 4000;
    void ShowNote(std::wstring text);
    const std::wstring& NoteText() const { return note; }
    // Where the readout is drawn, in client coordinates: right of the last button.
    RECT ReadoutRect() const;
    // "1920 x 1080  105 %".
    static std::wstring FormatReadout(SIZE imageSize, int zoomPercent);

    // Button `index` (0 is leftmost), for the layout and the tests.
    kit::Window Button(int index) const;
    // The button of `id`; no window for a command without one.
    kit::Window ButtonOf(commands::CommandId id) const { return Button(commands::ToolButtonSlot(id)); }
    kit::PictureButton& Picture(int index) { return buttons[static_cast<size_t>(index)]->Picture(); }

private:
    LRESULT OnEraseBackground(HDC dc);
    LRESULT OnCreate();
    void OnSize();
    void DrawReadout(HDC dc);
    void InvalidateReadout();
    void OnNoteTimer();

    std::vector<std::unique_ptr<ToolButton>> buttons; // in slot order
    std::wstring readout;
    std::wstring note; // shown instead of the readout while not empty
    int readoutZoom = 0; // the zoom part of the readout, for a strip too narrow for the whole text
};
