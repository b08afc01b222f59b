/*
 * Turns text into coverage masks. Render answers from its cache and, on a miss, has Draw measure
 * the text, grow the scratch bitmap, paint the lines and copy one colour channel out. Measure and
 * Draw split lines and pick fonts through the same helpers, so the mask's size follows from the
 * measured one. The calls share one device context, scratch bitmap and set of maps without a lock,
 * so they must not overlap.
 */
#include "editor/GdiTextMasks.h"

#include <algorithm>
#include <vector>

namespace editor {

namespace {

// Breaks at '\n' and drops '\r', so "a\r\nb" gives "a" and "b". The list starts with one line:
// empty text counts as one, and a trailing '\n' adds an empty last line.
std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
        if (c == L'\n') {
            lines.emplace_back();
        } else if (c != L'\r') {
            lines.back().push_back(c);
        }
    }
    return lines;
}

} // namespace

GdiTextMasks::GdiTextMasks()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) face = metrics.lfMessageFont.lfFaceName;
    if (face.empty()) face = L"Tahoma";
    dc = ::CreateCompatibleDC(nullptr);
}

GdiTextMasks::~GdiTextMasks()
{
    // GDI does not delete a bitmap or font that is still selected, so the context gets its own
    // bitmap back before the deletions.
    if (dc != nullptr && original != nullptr) ::SelectObject(dc, original);
    if (scratch != nullptr) ::DeleteObject(scratch);
    for (auto& font : fonts) ::DeleteObject(font.second);
    if (dc != nullptr) ::DeleteDC(dc);
}

HFONT GdiTextMasks::FontFor(int height, bool bold)
{
    const auto key = std::make_pair(height, bold);
    const auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    LOGFONTW font{};
    // A negative height asks for the character height without internal leading, so the tmHeight
    // that Measure reads can be larger than `height`.
    font.lfHeight = -height;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT made = ::CreateFontIndirectW(&font);
    fonts.emplace(key, made);
    return made;
}

bool GdiTextMasks::Reserve(int width, int height)
{
    if (dc == nullptr) return false;
    if (scratch != nullptr && scratchWidth >= width && scratchHeight >= height) return true;
    // Each side grows on its own and never shrinks: a 200 x 20 scratch asked for 50 x 40 becomes
    // 200 x 40.
    width = std::max(width, scratchWidth);
    height = std::max(height, scratchHeight);
    BITMAPINFO info{};
    // The negative height makes the rows top-down, so row y of the text is row y of scratchPixels.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP made = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (made == nullptr) return false;
    HGDIOBJ previous = ::SelectObject(dc, made);
    // Only the first selection hands back the context's own bitmap; later ones hand back the old
    // scratch, which can be deleted once it is deselected.
    if (original == nullptr) original = previous;
    if (scratch != nullptr) ::DeleteObject(scratch);
    scratch = made;
    scratchPixels = static_cast<uint32_t*>(bits);
    scratchWidth = width;
    scratchHeight = height;
    return true;
}

void GdiTextMasks::Measure(const std::wstring& text, int height, bool bold, int& width, int& lineHeight, int& lines)
{
    width = 0;
    // Without a device context the caller still gets the line count and this nominal height, with
    // a width of 0.
    lineHeight = height;
    const std::vector<std::wstring> split = SplitLines(text);
    lines = static_cast<int>(split.size());
    if (dc == nullptr) return;
    HGDIOBJ previous = ::SelectObject(dc, FontFor(height, bold));
    TEXTMETRICW metrics{};
    if (::GetTextMetricsW(dc, &metrics)) lineHeight = metrics.tmHeight;
    for (const std::wstring& line : split) {
        SIZE size{};
        if (!line.empty() && ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size)) {
            width = std::max(width, static_cast<int>(size.cx));
        }
    }
    ::SelectObject(dc, previous);
}

Mask GdiTextMasks::Render(const std::wstring& text, int height, bool bold)
{
    constexpr size_t kKeptMasks = 1024;
    auto key = std::make_tuple(text, height, bold);
    const auto found = masks.find(key);
    if (found != masks.end()) return found->second;
    // The cache is emptied whole at the limit, which bounds it without tracking which masks were
    // used last.
    if (masks.size() >= kKeptMasks) masks.clear();
    Mask mask = Draw(text, height, bold);
    masks.emplace(std::move(key), mask);
    return mask;
}

Mask GdiTextMasks::Draw(const std::wstring& text, int height, bool bold)
{
    Mask mask;
    int width = 0, lineHeight = 0, lines = 0;
    Measure(text, height, bold, width, lineHeight, lines);
    // Room for overhangs of italic-like glyphs on either side.
    const int margin = std::max(2, height / 4);
    // At height 20 the margin is 5, so text measured 60 wide gets a mask 70 wide; below height 12
    // the margin stays 2.
    mask.width = width + 2 * margin;
    mask.height = lineHeight * lines;
    // Text of line breaks alone has width 0 and gives an empty mask without its height, as does a
    // failed Reserve.
    if (width == 0 || mask.height <= 0 || !Reserve(mask.width, mask.height)) {
        mask = Mask{};
        return mask;
    }
    mask.coverage.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height), 0);
    RECT area{0, 0, mask.width, mask.height};
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    HGDIOBJ previous = ::SelectObject(dc, FontFor(height, bold));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const std::vector<std::wstring> split = SplitLines(text);
    for (size_t i = 0; i < split.size(); ++i) {
        if (split[i].empty()) continue;
        ::TextOutW(dc, margin, static_cast<int>(i) * lineHeight, split[i].c_str(), static_cast<int>(split[i].size()));
    }
    ::SelectObject(dc, previous);
    ::GdiFlush();
    // The scratch may be wider than the mask, so source rows step by scratchWidth and output rows
    // by mask.width.
    for (int y = 0; y < mask.height; ++y) {
        const uint32_t* row = scratchPixels + static_cast<size_t>(y) * static_cast<size_t>(scratchWidth);
        uint8_t* out = &mask.coverage[static_cast<size_t>(y) * static_cast<size_t>(mask.width)];
        for (int x = 0; x < mask.width; ++x) out[x] = static_cast<uint8_t>((row[x] >> 8) & 0xFF);
    }
    mask.originX = margin;
    return mask;
}

} // namespace editor
