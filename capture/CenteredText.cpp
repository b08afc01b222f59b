/*
 * Centres short texts by adding up character widths measured beforehand, and proves by trial that
 * the result matches DrawTextW. Learn fills the width table and keeps it only if
 * DrawsAsDrawTextDoes finds no differing pixel. Draw asks Place for the left edge and declines
 * when Place does, so the caller needs DrawTextW as a fallback. The widths hold for the font that
 * was selected during Learn; after a font change Learn has to run again.
 */
#include "capture/CenteredText.h"

#include "capture/PixelCanvas.h"
#include "kit/Handles.h"

#include <cwchar>
#include <string>

namespace capture {

namespace {

// A background that every smoothed edge blends with visibly: each pixel differs from its neighbours.
void FillPattern(PixelCanvas& canvas)
{
    // The pattern depends on x and y alone, so two canvases of one size start out identical.
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            canvas.Row(y)[x] = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u << 7);
}

} // namespace

bool CenteredText::Learn(HDC dc, const wchar_t* characters)
{
    widths.clear();
    std::vector<Width> measured;
    for (const wchar_t* at = characters; *at != L'\0'; ++at) {
        SIZE size{};
        if (!::GetTextExtentPoint32W(dc, at, 1, &size)) return false;
        measured.push_back(Width{*at, size.cx});
    }
    // The trial goes through Draw, which reads widths, so they must be set before it runs. A
    // failed trial clears them again, and Draw then declines every text.
    widths = std::move(measured);
    if (!DrawsAsDrawTextDoes(dc, characters)) {
        widths.clear();
        return false;
    }
    return true;
}

bool CenteredText::Place(const wchar_t* text, const RECT& rect, LONG& left) const
{
    if (widths.empty()) return false;
    LONG width = 0;
    for (const wchar_t* at = text; *at != L'\0'; ++at) {
        const Width* found = nullptr;
        for (const Width& known : widths)
            if (known.character == *at) found = &known;
        if (found == nullptr) return false;
        // Adding single widths is right only where neighbours do not shift each other, as kerning
        // would; the trial in Learn checks that.
        width += found->width;
    }
    // Where the halving would round a negative number, the text would not fit anyway.
    if (width > rect.right - rect.left || rect.left + rect.right - width < 0) return false;
    // For a rectangle from 3 to 203 and a text 51 wide this is (206 - 51) / 2 = 77, the odd pixel
    // going to the right.
    left = (rect.left + rect.right - width) / 2;
    return true;
}

bool CenteredText::Draw(HDC dc, const wchar_t* text, const RECT& rect) const
{
    LONG left = 0;
    if (!Place(text, rect, left)) return false;
    ::ExtTextOutW(dc, static_cast<int>(left), static_cast<int>(rect.top), ETO_CLIPPED, &rect, text,
        static_cast<UINT>(std::wcslen(text)), nullptr);
    return true;
}

bool CenteredText::DrawsAsDrawTextDoes(HDC dc, const wchar_t* characters) const
{
    const std::wstring all(characters);
    // The reversed text makes the characters meet in the opposite order, and the shorter one has
    // another width and so another rounding.
    const std::wstring samples[] = {all, std::wstring(all.rbegin(), all.rend()), all.substr(0, all.size() / 2 + 1)};
    // Left edges and widths even and odd, and rectangles that the canvas cuts at each side it can.
    const RECT places[] = {{3, 5, 203, 25}, {10, 6, 209, 27}, {120, 30, 320, 50}, {0, -9, 200, 11}, {57, 0, 256, 20}};
    PixelCanvas drawn;
    PixelCanvas stamped;
    if (!drawn.Create(256, 44) || !stamped.Create(256, 44)) return false;
    // The caller's font is only borrowed: the guards put the canvases' former fonts back before
    // the canvases go.
    const HGDIOBJ font = ::GetCurrentObject(dc, OBJ_FONT);
    const kit::SelectObjectGuard drawnFont(drawn.get(), font);
    const kit::SelectObjectGuard stampedFont(stamped.get(), font);
    for (const HDC target : {drawn.get(), stamped.get()}) {
        ::SetBkMode(target, TRANSPARENT);
        ::SetTextColor(target, RGB(10, 100, 200));
    }
    int compared = 0;
    for (const std::wstring& sample : samples) {
        for (const RECT& place : places) {
            // Both are refilled for each trial, so that no earlier text shows through.
            FillPattern(drawn);
            FillPattern(stamped);
            if (!Draw(stamped.get(), sample.c_str(), place)) continue; // left to DrawTextW
            ++compared;
            RECT rc = place;
            ::DrawTextW(drawn.get(), sample.c_str(), -1, &rc, DT_CENTER | DT_VCENTER);
            ::GdiFlush();
            // The whole canvas is compared, not just the rectangle, so a pixel drawn outside it
            // counts as a difference too.
            for (int y = 0; y < drawn.Height(); ++y)
                for (int x = 0; x < drawn.Width(); ++x)
                    if (drawn.Row(y)[x] != stamped.Row(y)[x]) return false;
        }
    }
    // A font so wide that nothing fits proves nothing.
    return compared >= 3;
}

} // namespace capture
