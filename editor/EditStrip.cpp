/*
 * Shows the editing commands as a strip of small child windows and turns their clicks into calls
 * on the session or the host. The constructor fixes the list of items, and an item's index in it
 * also identifies its button and its place. A button keeps just its hover and pressed state; for
 * its looks and its clicks it calls back into the strip, which reads the session afresh. So after
 * a change made elsewhere, ShowState has to run to enable, show and repaint the buttons. Place
 * alone decides the layout, and both HeightFor and OnSize use it.
 */
#include "editor/EditStrip.h"

#include "markup/Raster.h"
#include "markup/ShapeRender.h"
#include "kit/Dpi.h"
#include "kit/Handles.h"
#include "kit/LateBound.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr COLORREF kStripBackground = RGB(245, 245, 245);
constexpr COLORREF kHover = RGB(225, 237, 251);
constexpr COLORREF kChecked = RGB(198, 217, 241);
constexpr COLORREF kOutline = RGB(134, 170, 218);
// Colours for the canvas are 0xRRGGBB, while the COLORREF values above keep red in the lowest
// byte, so the two kinds cannot be swapped.
constexpr uint32_t kInk = 0x3B4A5E;
constexpr uint32_t kAccent = 0x1F74D4;
constexpr int kButton = 26; // at 96 DPI
constexpr int kGap = 8;

// In the order of Tool, as the constructor uses one index for the text and the tool.
const wchar_t* const kToolTexts[kToolCount] = {L"Select (V)", L"Arrow (A)", L"Line (L)", L"Rectangle (R)", L"Ellipse (O)",
    L"Pen (P)", L"Highlighter (H)", L"Text (T)", L"Step number (N)", L"Redact (X)", L"Crop (C)"};
// In the order of kPalette; an entry moved in one has to move in the other.
const wchar_t* const kColourTexts[8] = {L"Red", L"Orange", L"Yellow", L"Green", L"Blue", L"Purple", L"Black", L"White"};
// The block sizes a pixelation may be given beyond its box's own (0): coarser steps only, the finest
// still well above the smallest block.
constexpr int kBlockSteps[] = {0, 16, 24, 32, 48, 64, 96, 128, 192, 256};


std::wstring BlockText(int size) { return size <= 0 ? std::wstring(L"Auto") : std::to_wstring(size) + L" px"; }

} // namespace

bool CEditStripButton::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_PAINT: {
        kit::PaintDC paint(hwnd);
        strip.PaintButton(index, paint.get(), ClientRect(), hover, pressed);
        return kit::Handled(result);
    }
    // Reports the background as erased without drawing it: WM_PAINT covers the whole button from a
    // memory bitmap, and erasing first would flicker.
    case WM_ERASEBKGND: return kit::Handled(result, 1);
    case WM_MOUSEMOVE:
        // A request for WM_MOUSELEAVE is used up once it is delivered, so it is made again each
        // time the pointer enters. The flag keeps further moves from repeating it.
        if (!hover) {
            hover = true;
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
            ::TrackMouseEvent(&track);
            Invalidate(false);
        }
        return kit::Handled(result);
    case WM_MOUSELEAVE:
        hover = false;
        Invalidate(false);
        return kit::Handled(result);
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click; treating it as a press lets
    // fast clicks on Thicker count one by one.
    case WM_LBUTTONDBLCLK:
        pressed = true;
        ::SetCapture(hwnd);
        Invalidate(false);
        return kit::Handled(result);
    case WM_LBUTTONUP: {
        // Read before ReleaseCapture, which sends WM_CAPTURECHANGED to this window and clears
        // `pressed`.
        const bool was = pressed;
        pressed = false;
        ::ReleaseCapture();
        Invalidate(false);
        const POINT at = kit::PointFromLParam(lp);
        const RECT rc = ClientRect();
        // The capture brings the release here even from outside the button, and letting go there
        // cancels the click.
        if (was && ::PtInRect(&rc, at) && strip.IsEnabled(index)) strip.Click(index);
        return kit::Handled(result);
    }
    // When another window takes the capture the press is over, so a later button-up does not
    // click.
    case WM_CAPTURECHANGED:
        pressed = false;
        return kit::Handled(result);
    }
    return false;
}

// The order here is the order on the strip, and Place finds the groups from neighbouring kinds, so
// moving an item can change the grouping. `value` is the tool or palette index and stays 0 for the
// other kinds.
CEditStrip::CEditStrip(EditSession& session, Host host) : session(session), host(std::move(host))
{
    // Undo and redo first, where a narrow frame never cuts them off.
    items.push_back({Item::Undo, 0, L"Undo (Ctrl+Z)"});
    items.push_back({Item::Redo, 0, L"Redo (Ctrl+Y)"});
    for (int i = 0; i < kToolCount; ++i) items.push_back({Item::ToolItem, i, kToolTexts[i]});
    for (int i = 0; i < 8; ++i) items.push_back({Item::Colour, i, kColourTexts[i]});
    items.push_back({Item::Custom, 0, L"Custom colour..."});
    items.push_back({Item::Thinner, 0, L"Thinner ([)"});
    items.push_back({Item::Width, 0, L"Stroke width"});
    items.push_back({Item::Thicker, 0, L"Thicker (])"});
    items.push_back({Item::Fill, 0, L"Fill"});
    items.push_back({Item::DoubleHead, 0, L"Double head"});
    items.push_back({Item::Smaller, 0, L"Smaller text"});
    items.push_back({Item::Larger, 0, L"Larger text"});
    items.push_back({Item::SolidRedact, 0, L"Cover with a solid box"});
    items.push_back({Item::Pixelate, 0, L"Pixelate with random blocks"});
    items.push_back({Item::Block, 0, L"Choose the block size"});
    items.push_back({Item::Apply, 0, L"Apply redactions to the stored original"});
    // The colour dialog shows these sixteen entries as its custom colours; white makes them look
    // empty at first.
    for (COLORREF& c : customColours) c = RGB(255, 255, 255);
}

CEditStrip::~CEditStrip()
{
    if (toolTip != nullptr) ::DestroyWindow(toolTip);
}

unsigned CEditStrip::Dpi() const { return kit::DpiForWindow(hwnd); }

bool CEditStrip::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE: OnCreate(); return kit::Handled(result);
    case WM_SIZE: OnSize(); return kit::Handled(result);
    case WM_PAINT: OnPaint(); return kit::Handled(result);
    case WM_ERASEBKGND: return kit::Handled(result, 1);
    }
    return false;
}

void CEditStrip::OnCreate()
{
    toolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
        0, hwnd, nullptr, nullptr, nullptr);
    // Buttons start with an empty rectangle and get their places from OnSize at the end. A button
    // is stored even if its window could not be made, so that indexes into `buttons` and `items`
    // keep matching.
    for (size_t i = 0; i < items.size(); ++i) {
        auto button = std::make_unique<CEditStripButton>(*this, static_cast<int>(i));
        const HWND made = button->Create(hwnd, RECT{}, items[i].text.c_str(), kit::kChildStyle, 0,
            static_cast<UINT>(1000 + i));
        if (toolTip != nullptr && made != nullptr) {
            TOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            // With these flags `uId` is the button's window handle, and the tooltip watches that
            // window's mouse messages itself, so nothing has to be passed on to it.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = hwnd;
            tool.uId = reinterpret_cast<UINT_PTR>(made);
            tool.lpszText = const_cast<wchar_t*>(items[i].text.c_str());
            ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        buttons.push_back(std::move(button));
    }
    OnSize();
}

// At 96 DPI undo takes x 6 to 32 and redo 34 to 60, which leaves x at 62. The eleven tools need 11
// * 28 = 308, so they stay in the first row if 62 + 8 + 308 = 378 fits the width, and then begin
// at 70.
std::vector<RECT> CEditStrip::Place(int clientWidth, unsigned dpi) const
{
    // The groups (undo and redo, the tools, the colours, the width, fill and heads, the text size) in
    // one row, or where the frame is too narrow, in as many rows as they need, a group never split.
    const int size = kit::ScaleForDpi(kButton, dpi);
    const int gap = kit::ScaleForDpi(kGap, dpi);
    const int step = kit::ScaleForDpi(2, dpi);
    const int margin = kit::ScaleForDpi(6, dpi);
    const int rowHeight = kit::ScaleForDpi(kButton + 8, dpi);
    // With a button size of 26, Width gets 39, Block 65 and a colour 19 pixels.
    const auto widthOf = [size](Item::Kind kind) {
        return kind == Item::Width ? size * 3 / 2 : kind == Item::Block ? size * 5 / 2 : kind == Item::Colour ? size * 3 / 4 : size;
    };
    // A group begins where one of these kinds follows a different kind. Kinds not named here stay
    // with the group before them: Custom with the colours, Width and Thicker with Thinner.
    const auto startsGroup = [this](size_t i) {
        const Item::Kind kind = items[i].kind;
        return i > 0 && items[i - 1].kind != kind &&
            (kind == Item::ToolItem || kind == Item::Colour || kind == Item::Thinner || kind == Item::Fill || kind == Item::Smaller ||
                kind == Item::SolidRedact || kind == Item::Apply);
    };
    // The rectangles start zeroed, so an item skipped below keeps an empty place: HeightFor counts
    // it as row 0, and OnSize gives its button no size.
    std::vector<RECT> places(items.size());
    int x = margin, row = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // Apply is there only for a favorite it can be applied to: a strip that needs no second row
        // for it elsewhere.
        if (items[i].kind == Item::Apply && !IsEnabled(static_cast<int>(i))) continue;
        if (startsGroup(i)) {
            size_t end = i + 1;
            while (end < items.size() && !startsGroup(end)) ++end;
            int groupWidth = 0;
            for (size_t k = i; k < end; ++k) groupWidth += widthOf(items[k].kind) + step;
            // A group goes to a new row only if something already stands in this one. A group
            // wider than the frame is thus cut off at the edge and leaves no empty row above it.
            if (x + gap + groupWidth > clientWidth && x > margin) {
                x = margin;
                ++row;
            } else {
                x += gap;
            }
        }
        const int width = widthOf(items[i].kind);
        const int top = row * rowHeight + (rowHeight - size) / 2;
        places[i] = RECT{x, top, x + width, top + size};
        x += width + step;
    }
    return places;
}

// Gets each item's row back from its top: with rows of 34 pixels a top of 38 is row 1, so there
// are two rows and the height is 68. The result can also change when Apply becomes available, as
// Place leaves it out otherwise.
int CEditStrip::HeightFor(unsigned dpi, int width) const
{
    const std::vector<RECT> places = Place(width, dpi);
    const int rowHeight = kit::ScaleForDpi(kButton + 8, dpi);
    int rows = 1;
    for (const RECT& place : places) rows = std::max(rows, static_cast<int>(place.top / rowHeight) + 1);
    return rows * rowHeight;
}

void CEditStrip::OnSize()
{
    const std::vector<RECT> places = Place(ClientRect().right, Dpi());
    for (size_t i = 0; i < buttons.size() && i < places.size(); ++i) {
        const RECT& r = places[i];
        buttons[i]->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, true);
    }
}

void CEditStrip::OnPaint()
{
    kit::PaintDC paint(hwnd);
    const RECT rc = ClientRect();
    kit::UniqueBrush background(::CreateSolidBrush(kStripBackground));
    ::FillRect(paint.get(), &rc, background.get());
    // FillRect leaves out the bottom edge of its rectangle, so this is exactly one line of pixels
    // along the strip's lower side.
    RECT line{rc.left, rc.bottom - 1, rc.right, rc.bottom};
    kit::UniqueBrush edge(::CreateSolidBrush(RGB(214, 215, 222)));
    ::FillRect(paint.get(), &line, edge.get());
}

void CEditStrip::ShowState()
{
    bool placesChanged = false;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (items[i].kind == Item::Apply) {
            const bool offered = IsEnabled(static_cast<int>(i));
            // Reads the button's own style bit, because IsWindowVisible would also say no while a
            // parent is hidden.
            const bool shown = (::GetWindowLongW(buttons[i]->Handle(), GWL_STYLE) & WS_VISIBLE) != 0;
            if (shown != offered) {
                buttons[i]->ShowWindow(offered ? SW_SHOWNA : SW_HIDE);
                placesChanged = true;
            }
        }
        // Width is a label. Its window stays enabled and it is drawn in normal ink, but IsEnabled
        // says false for it, so a click on it does nothing.
        const bool enabled = IsEnabled(static_cast<int>(i)) || items[i].kind == Item::Width;
        if ((buttons[i]->IsWindowEnabled() != FALSE) != enabled) buttons[i]->EnableWindow(enabled);
        buttons[i]->Invalidate(false);
    }
    // Places are worked out again after the loop, since Apply takes room only while it is offered.
    if (placesChanged && hwnd != nullptr) OnSize();
}

// A host callback that was not set counts as not available, so its button is disabled. Block needs
// the redaction options and the pixelate kind as well.
bool CEditStrip::IsEnabled(int index) const
{
    const Item& item = items[static_cast<size_t>(index)];
    if (item.kind == Item::Undo) return host.canUndoRedo && host.canUndoRedo(false);
    if (item.kind == Item::Redo) return host.canUndoRedo && host.canUndoRedo(true);
    if (item.kind == Item::Apply) return host.canApplyRedactions && host.canApplyRedactions();
    if (item.kind == Item::SolidRedact || item.kind == Item::Pixelate || item.kind == Item::Block) {
        if (!RedactionOptionsShown()) return false;
        const editor::Style& style = session.CurrentStyle();
        // Goes by the current style, not by the selected redaction's own kind.
        return item.kind != Item::Block || style.redact == RedactKind::Pixelate;
    }
    return item.kind != Item::Width;
}

bool CEditStrip::RedactionOptionsShown() const
{
    // While the tool makes a redaction or one is selected.
    const Shape* selected = FindShape(session.State(), session.Selected());
    // FindShape gives null where nothing is selected, so the tool alone decides then.
    return session.CurrentTool() == Tool::Redact || (selected != nullptr && selected->kind == ShapeKind::Redact);
}

void CEditStrip::Click(int index)
{
    const Item& item = items[static_cast<size_t>(index)];
    const editor::Style& style = session.CurrentStyle();
    switch (item.kind) {
    case Item::ToolItem: session.SetTool(static_cast<Tool>(item.value)); break;
    case Item::Colour: session.SetColor(kPalette[item.value]); break;
    case Item::Custom: PickCustomColour(); break;
    case Item::Thinner: session.ChangeWidth(-1); break;
    case Item::Width: break;
    case Item::Thicker: session.ChangeWidth(1); break;
    case Item::Fill: session.SetFill(!style.fill); break;
    case Item::DoubleHead: session.SetDoubleHead(!style.doubleHead); break;
    // The step is 4 above 24 and 2 up to it, and Larger switches at the same size, so the two undo
    // each other: 24 to 28 and back, 22 to 24 and back.
    case Item::Smaller: session.SetTextSize(style.textSize - (style.textSize > 24 ? 4 : 2)); break;
    case Item::Larger: session.SetTextSize(style.textSize + (style.textSize >= 24 ? 4 : 2)); break;
    case Item::Undo:
    case Item::Redo:
        if (host.undoRedo) host.undoRedo(item.kind == Item::Redo);
        break;
    case Item::SolidRedact: session.SetRedactKind(RedactKind::Solid); break;
    case Item::Pixelate: session.SetRedactKind(RedactKind::Pixelate); break;
    case Item::Block: PickBlockSize(index); break;
    case Item::Apply:
        // The document may be replaced by then: nothing of this item is used after it.
        if (host.applyRedactions) host.applyRedactions();
        break;
    }
    // Called after every kind of item, even one that changed nothing, such as a cancelled colour
    // dialog.
    if (host.changed) host.changed();
    ShowState();
}

void CEditStrip::PickCustomColour()
{
    using ChooseColourFunction = BOOL(WINAPI*)(CHOOSECOLORW*);
    // Looked up when the button is clicked; if the function cannot be had, the click leaves the
    // colour as it is.
    const auto choose = kit::SystemFunction<ChooseColourFunction>(L"comdlg32.dll", "ChooseColorW");
    if (choose == nullptr) return;
    const uint32_t current = session.CurrentStyle().color;
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof(dialog);
    // The top-level window is the owner, so that the whole frame is blocked while the dialog is
    // open, not just the strip.
    dialog.hwndOwner = ::GetAncestor(hwnd, GA_ROOT);
    // Swaps the byte order for the dialog: 0x1E6FE0 becomes RGB(0x1E, 0x6F, 0xE0), which as a
    // number is 0xE06F1E. The last line swaps it back.
    dialog.rgbResult = RGB((current >> 16) & 0xFF, (current >> 8) & 0xFF, current & 0xFF);
    // The dialog writes the user's custom colours back into this member, so they are there again
    // the next time it opens.
    dialog.lpCustColors = customColours;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!choose(&dialog)) return;
    const COLORREF c = dialog.rgbResult;
    session.SetColor((uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c));
}

void CEditStrip::PickBlockSize(int index)
{
    // A menu of the sizes under the button, the current one checked: the box's own or coarser.
    const HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) return;
    const int current = session.CurrentStyle().blockSize;
    // Command ids are the size plus one, because TrackPopupMenu returns 0 for a menu closed
    // without a choice. Auto is 1 and gives size 0, while 48 is 49 and gives 48.
    for (int step : kBlockSteps) {
        const std::wstring text = step == 0 ? std::wstring(L"Auto: three quarters of the box's height") : L"At least " + BlockText(step);
        ::AppendMenuW(menu, MF_STRING | (step == current ? MF_CHECKED : 0), static_cast<UINT_PTR>(1 + step), text.c_str());
    }
    RECT place{};
    ::GetWindowRect(buttons[static_cast<size_t>(index)]->Handle(), &place);
    const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, place.left, place.bottom, 0, hwnd, nullptr);
    ::DestroyMenu(menu);
    if (chosen > 0) session.SetBlockSize(chosen - 1);
}

// Draws an item's picture over the background already in `pixels`, a square of `size` by `size`.
// It uses DrawShape, the same as for markup. The one shape `s` serves all the draws of a picture,
// so a style set for one stays in force for the next until it is changed.
void CEditStrip::DrawPicture(const Item& item, uint32_t* pixels, int size, bool enabled)
{
    const Canvas canvas{pixels, size, size, size};
    const PixelRect clip{0, 0, size, size};
    const double k = size / 24.0; // the pictures are drawn on a 24-unit grid
    const Placement place{k, k, 0, 0};
    Coverage coverage;
    const uint32_t ink = enabled ? kInk : 0xBCC1C8;
    Shape s;
    s.id = 1;
    s.style.color = ink;
    s.style.width = 2;
    const auto draw = [&](ShapeKind kind, std::vector<Point> points) {
        s.kind = kind;
        s.points = std::move(points);
        DrawShape(canvas, clip, s, place, coverage, &letters);
    };
    switch (item.kind) {
    case Item::ToolItem:
        switch (static_cast<Tool>(item.value)) {
        case Tool::Select: {
            coverage.Begin(clip);
            const std::vector<Point> pointer = {{7, 4}, {7, 19}, {10.5, 15.5}, {13, 21}, {15.5, 20}, {13, 14.5}, {18, 14.5}};
            std::vector<Point> placed;
            // Coverage takes points in pixels, so they are scaled here by hand; DrawShape is given
            // the placement and the grid points instead.
            for (const Point& p : pointer) placed.push_back(place.Apply(p));
            coverage.AddOriented(placed, false);
            coverage.Fill(canvas, Paint{ink, 255});
            break;
        }
        case Tool::Arrow: s.style.width = 2; draw(ShapeKind::Arrow, {{4, 20}, {20, 4}}); break;
        case Tool::Line: draw(ShapeKind::Line, {{5, 19}, {19, 5}}); break;
        case Tool::Rectangle: draw(ShapeKind::Rectangle, {{4, 6}, {20, 18}}); break;
        case Tool::Ellipse: draw(ShapeKind::Ellipse, {{3.5, 6}, {20.5, 18}}); break;
        case Tool::Pen: draw(ShapeKind::Pen, {{4, 17}, {7, 9}, {10, 7}, {12, 12}, {14, 16}, {17, 14}, {20, 6}}); break;
        case Tool::Highlighter:
            s.style.color = enabled ? 0xF5D800 : 0xE0E0E0;
            s.style.width = 2;
            draw(ShapeKind::Highlighter, {{5, 14}, {19, 10}});
            s.style.color = ink;
            s.style.width = 1;
            draw(ShapeKind::Line, {{5.5, 16.5}, {18.5, 16.5}});
            break;
        case Tool::Text:
            s.style.textSize = 17;
            s.text = L"T";
            draw(ShapeKind::Text, {{5, 0}, {19, 24}});
            break;
        case Tool::StepNumber:
            s.style.textSize = 11;
            s.number = 1;
            s.style.color = enabled ? kAccent : 0xC5CAD1;
            draw(ShapeKind::StepNumber, {{12, 12}});
            break;
        case Tool::Redact: draw(ShapeKind::Redact, {{4, 8}, {20, 16}}); break;
        case Tool::Crop:
            draw(ShapeKind::Pen, {{7, 3}, {7, 17}, {21, 17}});
            draw(ShapeKind::Pen, {{3, 7}, {17, 7}, {17, 21}});
            break;
        }
        break;
    case Item::Colour:
    case Item::Custom: {
        const uint32_t colour = item.kind == Item::Colour ? kPalette[item.value] : session.CurrentStyle().color;
        s.style.color = 0x8A97A8;
        s.style.width = 1;
        s.style.fill = true;
        // A grey square under a slightly smaller one in the colour leaves a thin border, without
        // which white would hardly show on the light strip.
        draw(ShapeKind::Rectangle, {{4.5, 4.5}, {19.5, 19.5}});
        s.style.color = colour;
        draw(ShapeKind::Rectangle, {{5.5, 5.5}, {18.5, 18.5}});
        if (item.kind == Item::Custom) {
            s.style.color = TextBackground(colour);
            s.style.textSize = 9;
            s.text = L"...";
            // Switched off again, as the squares before it left the fill on in the shared style.
            s.style.fill = false;
            draw(ShapeKind::Text, {{5, 4}, {19, 18}});
        }
        break;
    }
    case Item::Thinner:
    case Item::Thicker:
        s.style.width = item.kind == Item::Thinner ? 1 : 5;
        draw(ShapeKind::Line, {{5, 12}, {19, 12}});
        break;
    // This item and Block show text, which PaintButton draws without coming here.
    case Item::Width:
        break;
    case Item::Fill:
        s.style.fill = true;
        s.style.color = enabled ? kAccent : 0xC5CAD1;
        draw(ShapeKind::Ellipse, {{4, 5}, {20, 19}});
        break;
    case Item::DoubleHead:
        s.style.doubleHead = true;
        draw(ShapeKind::Arrow, {{2, 12}, {22, 12}});
        break;
    case Item::Smaller:
    case Item::Larger:
        s.style.textSize = item.kind == Item::Smaller ? 10 : 16;
        s.text = L"A";
        draw(ShapeKind::Text, {{item.kind == Item::Smaller ? 6.0 : 4.0, item.kind == Item::Smaller ? 5.0 : 1.0}, {20, 20}});
        break;
    case Item::SolidRedact: draw(ShapeKind::Redact, {{4, 7}, {20, 17}}); break;
    case Item::Pixelate: {
        // Blocks of greys, as a pixelation looks.
        const int cells = 3;
        const double from = 4, side = 16.0 / cells;
        static const uint32_t greys[] = {0x5B6A7E, 0xA9B3C0, 0x3B4A5E, 0x8A97A8, 0xC9D0D8, 0x6F7D90};
        for (int row = 0; row < cells; ++row) {
            for (int column = 0; column < cells; ++column) {
                // Neighbouring cells work out their common edge the same way, so rounding leaves
                // no gap or overlap. At size 26 the edges 4, 9.33, 14.67 and 20 land on pixels 4,
                // 10, 16 and 22.
                const Point a = place.Apply(Point{from + column * side, from + row * side});
                const Point b = place.Apply(Point{from + (column + 1) * side, from + (row + 1) * side});
                // The indexes run 0 2 4, then 5 1 3, then 4 0 2, so no two cells side by side or
                // one above the other share a grey. Disabled, two light greys alternate like a
                // chessboard.
                const uint32_t grey = enabled ? greys[(row * 5 + column * 2) % 6] : 0xD5D9DE - 0x080808 * ((row + column) % 2);
                FillPixels(canvas, PixelRect{int(std::lround(a.x)), int(std::lround(a.y)), int(std::lround(b.x)), int(std::lround(b.y))}, grey);
            }
        }
        break;
    }
    case Item::Apply:
        // A solid box pressed down into the picture's surface.
        s.style.fill = true;
        s.style.width = 1;
        draw(ShapeKind::Rectangle, {{6, 4}, {18, 13}});
        s.style.fill = false;
        s.style.width = 2;
        draw(ShapeKind::Line, {{3, 20}, {21, 20}});
        draw(ShapeKind::Line, {{12, 14}, {12, 18}});
        break;
    case Item::Block:
        break;
    case Item::Undo:
    case Item::Redo: {
        // A half circle over the top and a head at its end, pointing down: back (left) or again (right).
        const bool redo = item.kind == Item::Redo;
        const auto mirror = [redo](Point p) { return redo ? Point{24 - p.x, p.y} : p; };
        std::vector<Point> arc;
        // The angle runs over half a turn: for undo from (19, 15) over the top at (12.5, 8.5) to
        // (6, 15), right where the head is centred. Redo mirrors x about 12, so its end is at x =
        // 18.
        for (int i = 0; i <= 16; ++i) {
            const double t = 3.14159265358979 * i / 16.0;
            arc.push_back(mirror(Point{12.5 + 6.5 * std::cos(t), 15 - 6.5 * std::sin(t)}));
        }
        s.style.color = enabled ? kAccent : 0xC5CAD1;
        s.style.width = 2;
        draw(ShapeKind::Pen, arc);
        coverage.Begin(clip);
        std::vector<Point> head = {mirror(Point{2, 13}), mirror(Point{10, 13}), mirror(Point{6, 19})};
        for (Point& p : head) p = place.Apply(p);
        coverage.AddOriented(head, false);
        coverage.Fill(canvas, Paint{s.style.color, 255});
        break;
    }
    }
}

// Paints into a memory bitmap and copies it to the window in one go, so that half-drawn states are
// not seen. The background comes from GDI, the picture from the canvas code on a copy of the
// pixels.
void CEditStrip::PaintButton(int index, HDC dc, const RECT& rc, bool hover, bool pressed)
{
    const Item& item = items[static_cast<size_t>(index)];
    const editor::Style& style = session.CurrentStyle();
    // The palette is read only once the kind is known to be a colour, as `value` means something
    // else for a tool. The two redaction kinds show as checked only while their options are
    // available.
    const bool checked = (item.kind == Item::ToolItem && static_cast<int>(session.CurrentTool()) == item.value) ||
        (item.kind == Item::Colour && style.color == kPalette[item.value]) || (item.kind == Item::Fill && style.fill) ||
        (item.kind == Item::DoubleHead && style.doubleHead) ||
        (item.kind == Item::SolidRedact && style.redact == RedactKind::Solid && IsEnabled(index)) ||
        (item.kind == Item::Pixelate && style.redact == RedactKind::Pixelate && IsEnabled(index));
    const bool enabled = IsEnabled(index) || item.kind == Item::Width;
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    // A button without a place, such as an Apply not offered, has no size and nothing to paint.
    if (width <= 0 || height <= 0) return;
    kit::MemoryCanvas canvas;
    canvas.CreateTopDown32(dc, width, height);
    if (!canvas || canvas.pixels() == nullptr) return;
    const COLORREF back = pressed && enabled ? kChecked : checked ? kChecked : hover && enabled ? kHover : kStripBackground;
    kit::UniqueBrush brush(::CreateSolidBrush(back));
    RECT all{0, 0, width, height};
    ::FillRect(canvas.get(), &all, brush.get());
    if (checked || (hover && enabled)) {
        kit::UniqueBrush frame(::CreateSolidBrush(kOutline));
        ::FrameRect(canvas.get(), &all, frame.get());
    }
    ::GdiFlush();
    // The flush above has to come before the pixels are read directly, since GDI may still hold
    // back the fills. The smaller side gives the square: a colour button of 19 by 26 gets a
    // 19-pixel picture, 3 pixels down.
    const int size = std::min(width, height);
    if (item.kind == Item::Width || item.kind == Item::Block) {
        const bool blocks = item.kind == Item::Block;
        // The block size chosen, "Auto" for the box's own; a small arrow says a click shows the choices.
        const std::wstring text = blocks ? BlockText(style.blockSize) : std::to_wstring(style.width) + L" px";
        if (blocks) {
            const int arrow = kit::ScaleForDpi(4, Dpi());
            const int cx = width - kit::ScaleForDpi(9, Dpi()), cy = height / 2 + arrow / 2;
            const COLORREF ink = enabled ? RGB(59, 74, 94) : RGB(188, 193, 200);
            // Each row is two pixels narrower than the one above, so the triangle points down: for
            // a height of 4 the widths are 8, 6, 4 and 2.
            for (int row = 0; row < arrow; ++row) {
                RECT line{cx - (arrow - row), cy - arrow + row, cx + (arrow - row), cy - arrow + row + 1};
                kit::UniqueBrush inkBrush(::CreateSolidBrush(ink));
                ::FillRect(canvas.get(), &line, inkBrush.get());
            }
            // Takes the arrow's room off the right side, so that the text is centred in what is
            // left.
            all.right -= kit::ScaleForDpi(12, Dpi());
        }
        ::SetBkMode(canvas.get(), TRANSPARENT);
        ::SetTextColor(canvas.get(), !blocks || enabled ? RGB(59, 74, 94) : RGB(170, 176, 184));
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        // A negative height asks for the size of the characters without the spacing above them;
        // the typeface stays the system's message font.
        metrics.lfMessageFont.lfHeight = -kit::ScaleForDpi(12, Dpi());
        kit::UniqueFont font(::CreateFontIndirectW(&metrics.lfMessageFont));
        // Declared after the font and so destroyed before it: the font is out of the device
        // context when it is deleted.
        kit::SelectObjectGuard select(canvas.get(), font.get());
        ::DrawTextW(canvas.get(), text.c_str(), -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        std::vector<uint32_t> picture(static_cast<size_t>(size) * static_cast<size_t>(size));
        uint32_t* row0 = canvas.pixels();
        const int x0 = (width - size) / 2, y0 = (height - size) / 2;
        for (int y = 0; y < size; ++y) {
            // GDI does not keep a meaningful fourth byte, so it is set to opaque before the canvas
            // code draws over these pixels.
            for (int x = 0; x < size; ++x) picture[static_cast<size_t>(y * size + x)] = row0[(y + y0) * width + x + x0] | 0xFF000000u;
        }
        DrawPicture(item, picture.data(), size, enabled);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) row0[(y + y0) * width + x + x0] = picture[static_cast<size_t>(y * size + x)];
        }
    }
    ::BitBlt(dc, rc.left, rc.top, width, height, canvas.get(), 0, 0, SRCCOPY);
}

} // namespace editor
