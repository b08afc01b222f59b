// Text for the editor's shapes, drawn by GDI with antialiased quality into a 32-bit scratch bitmap,
// white on black, whose green channel becomes the coverage mask. The face is the system's message font,
// so the editor's text follows the UI font. The fonts of the sizes in use are kept, and the last masks.
#pragma once

#include "markup/ShapeRender.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace editor {

class GdiTextMasks : public TextMasks {
public:
    GdiTextMasks();
    ~GdiTextMasks() override;
    GdiTextMasks(const GdiTextMasks&) = delete;
    GdiTextMasks& operator=(const GdiTextMasks&) = delete;

    Mask Render(const std::wstring& text, int height, bool bold) override;
    void Measure(const std::wstring& text, int height, bool bold, int& width, int& lineHeight, int& lines) override;

private:
    HFONT FontFor(int height, bool bold);
    // Makes the scratch bitmap at least this large.
    bool Reserve(int width, int height);

    Mask Draw(const std::wstring& text, int height, bool bold);

    std::wstring face;
    // The masks drawn last, by text, height and weight: a view's redraw asks for the same ones again.
    std::map<std::tuple<std::wstring, int, bool>, Mask> masks;
    std::map<std::pair<int, bool>, HFONT> fonts; // owned
    HDC dc = nullptr;                            // owned
    HBITMAP scratch = nullptr;                   // owned, selected into dc while it lives
    HGDIOBJ original = nullptr;                  // dc's own bitmap, put back before the scratch goes
    uint32_t* scratchPixels = nullptr;           // owned by scratch
    int scratchWidth = 0;
    int scratchHeight = 0;
};

} // namespace editor
