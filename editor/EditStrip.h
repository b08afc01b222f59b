// The editing tools' strip, shown over the viewer in edit mode: the tools (each with its one-letter
// key in its tooltip), the palette and a custom colour, the stroke width, fill, the arrow's second head,
// the text size, the redaction's kind and block size, and undo and redo. Each button is a small window whose text is its tooltip's, so
// that it can be found by its command; the pictures are drawn by the editor's own rasterizer.
#pragma once

#include "editor/EditSession.h"
#include "editor/GdiTextMasks.h"
#include "kit/WindowImpl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace editor {

class CEditStrip;

class CEditStripButton : public kit::WindowImpl<CEditStripButton> {
public:
    KIT_WINDOW_CLASS(CEditStripButton)
    CEditStripButton(CEditStrip& strip, int index) : strip(strip), index(index) {}
    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    CEditStrip& strip;
    int index;
    bool hover = false;
    bool pressed = false;
};

class CEditStrip : public kit::WindowImpl<CEditStrip> {
public:
    KIT_WINDOW_CLASS(CEditStrip)

    // What the strip's buttons ask for beyond the session: undo and redo (by the command table's
    // commands), and a word that the style or the tool changed.
    struct Host {
        std::function<void(bool redo)> undoRedo;
        std::function<void()> changed;
        std::function<bool(bool redo)> canUndoRedo;
        // Burning the redactions into the stored original of the favorite edited, and whether it can be.
        std::function<void()> applyRedactions;
        std::function<bool()> canApplyRedactions;
    };
    CEditStrip(EditSession& session, Host host);
    ~CEditStrip() override;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // The strip's height at `dpi` for a width: one row of buttons, more where the width needs them.
    int HeightFor(unsigned dpi, int width) const;
    // The buttons follow the session (current tool, colour, width...) and the history; Apply is shown
    // only while it can be applied, which may change HeightFor.
    void ShowState();

    // For the buttons.
    void PaintButton(int index, HDC dc, const RECT& rc, bool hover, bool pressed);
    void Click(int index);
    bool IsEnabled(int index) const;
    bool RedactionOptionsShown() const;

private:
    struct Item {
        enum Kind {
            ToolItem, Colour, Custom, Thinner, Width, Thicker, Fill, DoubleHead, Smaller, Larger, Undo, Redo,
            SolidRedact, Pixelate, Block, Apply
        } kind;
        int value; // the tool or the palette's colour
        std::wstring text;
    };
    // Where each button goes in a client `clientWidth` wide.
    std::vector<RECT> Place(int clientWidth, unsigned dpi) const;
    void OnCreate();
    void OnSize();
    void OnPaint();
    unsigned Dpi() const;
    void PickCustomColour();
    void PickBlockSize(int index);
    void DrawPicture(const Item& item, uint32_t* pixels, int size, bool enabled);

    EditSession& session;
    Host host;
    std::vector<Item> items;
    std::vector<std::unique_ptr<CEditStripButton>> buttons;
    HWND toolTip = nullptr; // owned
    GdiTextMasks letters;
    COLORREF customColours[16]{};
};

} // namespace editor
