// One line of text centred across a rectangle at its top, drawn as DrawTextW(dc, text, -1, &rect,
// DT_CENTER | DT_VCENTER) draws it (without DT_SINGLELINE the vertical centring does nothing), for texts
// made of a few known characters. Their widths are measured once, so that each text costs one
// ExtTextOutW, which does the drawing, rather than DrawTextW's measuring of the font and the line
// besides: about a third less under Wine, on every mouse move of the overlay.
#pragma once

#include <windows.h>

#include <vector>

namespace capture {

class CenteredText {
public:
    // Measures `characters` in the font selected into `dc`. False, keeping nothing, when texts drawn this
    // way in that font come out otherwise than DrawTextW draws them.
    bool Learn(HDC dc, const wchar_t* characters);
    bool Empty() const { return widths.empty(); }

    // Draws `text` in `rect` of `dc`, which holds the font learnt, with the colours and background mode
    // DrawTextW would use. False, drawing nothing, for a character not learnt or a text wider than the
    // rectangle; DrawTextW is then the way.
    bool Draw(HDC dc, const wchar_t* text, const RECT& rect) const;

private:
    struct Width {
        wchar_t character;
        LONG width;
    };
    // The left end of `text` centred in `rect`; false where Draw declines.
    bool Place(const wchar_t* text, const RECT& rect, LONG& left) const;
    bool DrawsAsDrawTextDoes(HDC dc, const wchar_t* characters) const;

    std::vector<Width> widths;
};

} // namespace capture
