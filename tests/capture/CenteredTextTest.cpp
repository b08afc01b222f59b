// Lines drawn from measured widths against DrawTextW drawing them on the same canvas, pixel for pixel.
#include "capture/CenteredText.h"
#include "capture/PixelCanvas.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

using capture::CenteredText;
using capture::PixelCanvas;

// Has no 'x', so the one text below that contains it uses a character that was never learned; the
// other texts keep to this set.
constexpr wchar_t kSizeLineCharacters[] = L" 0123456789*(%)";

// Repaints the whole canvas, which also wipes the previous line. A null font keeps the one already
// selected: the canvas's own font in the first round, and the font under test whenever the loop
// repaints.
void Prepare(PixelCanvas& canvas, HFONT font)
{
    // The colour depends on the place, so a shifted or overwritten background shows up. The sum
    // stays below 2^24 on an 800 x 300 canvas (799 * 5 + 299 * 811 = 246484), so the top byte
    // starts as 0x3F everywhere.
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) canvas.Row(y)[x] = 0x3F000000u | static_cast<uint32_t>(x * 5 + y * 811);
    if (font != nullptr) ::SelectObject(canvas.get(), font);
    ::SetBkMode(canvas.get(), TRANSPARENT);
    ::SetTextColor(canvas.get(), RGB(10, 100, 200));
}

kit::UniqueFont MakeFont(const wchar_t* face, int height, BYTE quality)
{
    LOGFONTW font{};
    // Negative asks GDI for a character height rather than a cell height.
    font.lfHeight = -height;
    font.lfQuality = quality;
    // The copy stops one short of the zeroed array's end, so the name stays terminated.
    std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return kit::UniqueFont(::CreateFontIndirectW(&font));
}

// In every font, smoothed or not, a line drawn from the measured widths is DrawTextW's: the size lines the
// overlay draws, at even and odd places, cut by the canvas's edges. Where Draw declines, it draws nothing.
TEST(CenteredText, LinesAreTheOnesDrawTextDraws)
{
    const kit::UniqueFont fonts[] = {kit::UniqueFont(), MakeFont(L"Tahoma", 17, NONANTIALIASED_QUALITY),
        MakeFont(L"Tahoma", 25, ANTIALIASED_QUALITY), MakeFont(L"Tahoma", 13, CLEARTYPE_QUALITY)};
    const wchar_t* texts[] = {L" 0 * 0 (400%)", L" 1919 * 1079 (50%)", L" 7 * 13 (12350%)", L" 86420 * 97531 (100%)",
        L" 12 x 34 (400%)"};
    // All are 200 x 20. The first lies wholly below the canvas, where nothing may change; the last
    // four cross its left, bottom and right, right, and top edges.
    const RECT places[] = {{530, 335, 730, 355}, {0, 0, 200, 20}, {1, 7, 201, 27}, {-40, 10, 160, 30},
        {650, 290, 850, 310}, {700, 5, 900, 25}, {300, -12, 500, 8}};
    int font = 0;
    for (const kit::UniqueFont& selected : fonts) {
        PixelCanvas drawn, stamped;
        ASSERT_TRUE(drawn.Create(800, 300));
        ASSERT_TRUE(stamped.Create(800, 300));
        Prepare(drawn, selected.get());
        Prepare(stamped, selected.get());
        CenteredText line;
        // Must follow Prepare, which selects the font to be measured.
        ASSERT_TRUE(line.Learn(drawn.get(), kSizeLineCharacters)) << "font " << font;
        for (const wchar_t* text : texts) {
            for (const RECT& place : places) {
                Prepare(drawn, nullptr);
                Prepare(stamped, nullptr);
                RECT measured = place;
                ::DrawTextW(drawn.get(), text, -1, &measured, DT_CENTER | DT_VCENTER | DT_CALCRECT);
                const bool fits = measured.right - measured.left <= place.right - place.left;
                const bool known = std::wcschr(text, L'x') == nullptr;
                if (line.Draw(stamped.get(), text, place)) {
                    RECT rc = place;
                    ::DrawTextW(drawn.get(), text, -1, &rc, DT_CENTER | DT_VCENTER);
                } else {
                    // Declining is accepted only for a line that is too wide, has an unlearned
                    // character or starts left of the canvas.
                    EXPECT_FALSE(fits && known && place.left >= 0) << "font " << font << " declined a line it can draw";
                }
                ::GdiFlush();
                // The rows are read directly, so GDI's batched drawing had to be flushed first.
                for (int y = 0; y < drawn.Height(); ++y)
                    for (int x = 0; x < drawn.Width(); ++x)
                        ASSERT_EQ(drawn.Row(y)[x], stamped.Row(y)[x]) << "font " << font << ", text of "
                                                                      << std::wcslen(text) << " characters at "
                                                                      << place.left << "," << place.top << ": pixel "
                                                                      << x << "," << y;
            }
        }
        ++font;
    }
}

} // namespace
