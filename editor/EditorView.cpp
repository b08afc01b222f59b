/*
 * Turns mouse and keyboard input into calls on the edit session and paints the session's shapes
 * over the picture. Two caches carry the drawing: a copy of the image with the redactions burnt
 * in, and a client-sized premultiplied overlay that holds the shapes at one placement. After input
 * changes the session, Refresh redraws the touched part of the overlay and tells the host, whose
 * later Draw blends it onto the screen and adds handles, crop shading and caret on top. SetImage,
 * Attach and Invalidate mark caches stale, and the next Draw or Refresh brings them up to date.
 */
#include "editor/EditorView.h"

#include "markup/Redaction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace editor {

namespace {

constexpr uint32_t kAccent = 0x1F74D4;   // the selection's outline and the handles' border
constexpr uint32_t kHandleFill = 0xFFFFFF;

// Rectangles that don't overlap give one whose right lies left of its left, or whose bottom lies
// above its top. Loops over it run zero times, and Refresh tests for it with IsEmpty.
PixelRect Intersect(const PixelRect& a, const PixelRect& b)
{
    return PixelRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

PixelRect FromRect(const RECT& r) { return PixelRect{int(r.left), int(r.top), int(r.right), int(r.bottom)}; }

RECT ToRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A one-pixel outline of `r`, within `clip`.
void Outline(const Canvas& canvas, const PixelRect& clip, const PixelRect& r, uint32_t color)
{
    // Right and bottom are exclusive, so the last row is bottom - 1 and the last column right - 1.
    // Each side is clipped on its own, so a box partly outside the clip keeps its true edges
    // instead of gaining one along the clip.
    FillPixels(canvas, Intersect(PixelRect{r.left, r.top, r.right, r.top + 1}, clip), color);
    FillPixels(canvas, Intersect(PixelRect{r.left, r.bottom - 1, r.right, r.bottom}, clip), color);
    FillPixels(canvas, Intersect(PixelRect{r.left, r.top, r.left + 1, r.bottom}, clip), color);
    FillPixels(canvas, Intersect(PixelRect{r.right - 1, r.top, r.right, r.bottom}, clip), color);
}

// Exact comparison is enough: an unchanged view yields the same numbers again, and the slightest
// difference only costs a rebuild.
bool SamePlacement(const Placement& a, const Placement& b)
{
    return a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.offsetX == b.offsetX && a.offsetY == b.offsetY;
}

} // namespace

EditorView::EditorView(EditSession& session, TextMasks& text, std::function<void()> onChange)
    : session(session), text(text), onChange(std::move(onChange))
{
}

// A gesture begun under the former host is dropped. The redacted copy is kept, as it depends on
// the image and the shapes and not on the host. `next` may be null; Refresh then only marks the
// overlay stale.
void EditorView::Attach(viewer::ToolHost* next)
{
    host = next;
    panning = false;
    editing = false;
    overlayValid = false;
}

void EditorView::Invalidate()
{
    overlayValid = false;
    redactedValid = false;
    if (host != nullptr) host->LayersChanged();
}

// The pixels are not copied: they must stay readable until the next SetImage, because
// UpdateRedacted reads them again whenever a redaction changes. The stride counts pixels, not
// bytes. The host is not told here.
void EditorView::SetImage(const uint32_t* pixels, int width, int height, int stride)
{
    image = pixels;
    imageWidth = pixels != nullptr ? width : 0;
    imageHeight = pixels != nullptr ? height : 0;
    imageStride = stride;
    redactedValid = false;
    overlayValid = false;
}

// Brings the redacted copy in line with the session's redactions. Returns true, with `area` in
// image coordinates, when the shown result may differ; on false `area` is left as it was.
bool EditorView::UpdateRedacted(Bounds& area)
{
    std::vector<Shape> current;
    for (const Shape& shape : session.State().shapes) {
        if (shape.kind == ShapeKind::Redact) current.push_back(shape);
    }
    // The order counts in this comparison too, since redactions that swap places can burn
    // differently.
    if (redactedValid && current == burnt) return false;
    // Clipped to the image, so that restoring a box reaching past an edge stays within both
    // buffers.
    const auto box = [this](const Shape& shape) {
        const PixelRect p = RedactPixels(shape);
        return PixelRect{std::max(0, p.left), std::max(0, p.top), std::min(imageWidth, p.right), std::min(imageHeight, p.bottom)};
    };
    const size_t size = static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight);
    const auto restore = [this](const PixelRect& r) {
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* from = image + static_cast<size_t>(y) * static_cast<size_t>(imageStride);
            // The copy is packed while the image's rows may be padded: with a width of 100 and a
            // stride of 128, row 2 is read from 256 and written at 200.
            std::copy(from + r.left, from + r.right, redacted.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * imageWidth + r.left));
        }
    };
    // Without an image the copy is empty, which RedrawOverlay passes on as a null source.
    if (image == nullptr) {
        redacted.clear();
    } else if (!redactedValid || redacted.size() != size) {
        redacted.resize(size);
        restore(PixelRect{0, 0, imageWidth, imageHeight});
    } else {
        // Only the boxes of the redactions burnt before differ from the image.
        for (const Shape& shape : burnt) {
            const PixelRect r = box(shape);
            if (!r.IsEmpty()) restore(r);
        }
    }
    bool any = false;
    // The first bounds are taken as they are; joining them with the default `area` could stretch
    // the result to wherever that lies.
    const auto add = [&](const Shape& shape) {
        const Bounds b = ShapeBounds(shape);
        area = any ? Bounds{std::min(area.left, b.left), std::min(area.top, b.top), std::max(area.right, b.right), std::max(area.bottom, b.bottom)} : b;
        any = true;
    };
    // A redaction reads those below it: one that changed may change every one above it.
    for (const Shape& shape : burnt) add(shape);
    // The old boxes count as well as the new ones: a redaction that moved has to vanish from where
    // it was.
    for (const Shape& shape : current) add(shape);
    if (image != nullptr) {
        // Burnt in list order, each on top of the result of those before it, which is why the old
        // boxes had to be restored first.
        for (const Shape& shape : current) BurnRedaction(redacted.data(), imageWidth, imageHeight, imageWidth, shape);
    }
    burnt = std::move(current);
    redactedValid = true;
    return any;
}

// Measures the view instead of asking for its scale: if image point 1024 lands 512 client pixels
// from the origin, the scale is 0.5. Width and height are measured separately.
Placement EditorView::PlacementOf(const viewer::ViewTransform& view)
{
    const viewer::ImagePoint origin = view.ToClient(viewer::ImagePoint{0, 0});
    const viewer::ImagePoint corner = view.ToClient(viewer::ImagePoint{1024, 1024});
    return Placement{(corner.x - origin.x) / 1024, (corner.y - origin.y) / 1024, origin.x, origin.y};
}

// How far a press may miss, in image pixels, so that it stays the same on screen at any usual
// zoom: at 144 dpi and scale 0.5 it is 4 * 1.5 / 0.5 = 12. The floor of 0.01 keeps a tiny scale
// from dividing by zero.
double EditorView::Tolerance() const
{
    const double scale = host != nullptr ? PlacementOf(host->View()).Scale() : 1.0;
    return 4.0 * dpi / 96.0 / std::max(scale, 0.01);
}

// The client pixels that a change within these image bounds may touch. The margin is 10 pixels at
// 96 dpi and 14 at 144, which leaves room for the handles drawn around a shape's edge. Taking the
// minimum and maximum keeps the result upright even if the placement mirrors an axis.
PixelRect EditorView::ClientArea(const Bounds& image, const Placement& place) const
{
    const Point a = place.Apply(Point{image.left, image.top});
    const Point b = place.Apply(Point{image.right, image.bottom});
    const int grow = 2 + static_cast<int>(8 * dpi / 96);
    return PixelRect{static_cast<int>(std::floor(std::min(a.x, b.x))) - grow, static_cast<int>(std::floor(std::min(a.y, b.y))) - grow,
        static_cast<int>(std::ceil(std::max(a.x, b.x))) + grow, static_cast<int>(std::ceil(std::max(a.y, b.y))) + grow};
}

// For finished steps: repaints, then tells the owner. A drag in progress calls Refresh alone, so
// the owner hears of it at the press and the release.
void EditorView::Changed()
{
    Refresh();
    if (onChange) onChange();
}

void EditorView::Refresh()
{
    Bounds area;
    bool everything = false;
    bool changed = session.TakeChanged(area, everything);
    Bounds redactions;
    if (UpdateRedacted(redactions)) {
        // The redactions' area can exceed the session's: moving a lower redaction may alter those
        // above it, which the session did not change.
        area = changed ? Bounds{std::min(area.left, redactions.left), std::min(area.top, redactions.top),
                             std::max(area.right, redactions.right), std::max(area.bottom, redactions.bottom)}
                       : redactions;
        changed = true;
    }
    if (!changed) return;
    // Nobody to repaint for; the stale mark makes the next Draw rebuild the overlay.
    if (host == nullptr) {
        overlayValid = false;
        return;
    }
    // Left to Draw, which knows the view and the size to rebuild for.
    if (everything || !overlayValid) {
        overlayValid = false;
        host->LayersChanged();
        return;
    }
    // Uses the placement the overlay was drawn with, not the host's current view. If the view has
    // moved since, Draw notices the difference and rebuilds it all.
    const PixelRect client = Intersect(ClientArea(area, overlayPlace), PixelRect{0, 0, overlayWidth, overlayHeight});
    if (client.IsEmpty()) return;
    // The overlay is redrawn before the host is told, because Draw blends a valid overlay as it
    // stands.
    RedrawOverlay(client);
    host->LayersChangedIn(ToRect(client));
}

void EditorView::Rebuild(const Placement& place, int width, int height)
{
    overlayPlace = place;
    // The buffer is replaced only for a new size; at the same size RedrawOverlay clears the old
    // pixels itself.
    if (width != overlayWidth || height != overlayHeight) {
        overlay.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        overlayWidth = width;
        overlayHeight = height;
    }
    overlayValid = true;
    RedrawOverlay(PixelRect{0, 0, width, height});
}

// `area` must lie within the overlay, as the clearing loop does not clip it. Both callers see to
// that.
void EditorView::RedrawOverlay(const PixelRect& area)
{
    Bounds ignored;
    UpdateRedacted(ignored); // the area shown again covers what changed
    // Taken after the update, which may resize the copy and so move its data.
    const RedactedImage source{redacted.empty() ? nullptr : redacted.data(), imageWidth, imageHeight, imageWidth};
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* line = &overlay[static_cast<size_t>(y) * static_cast<size_t>(overlayWidth)];
        std::fill(line + area.left, line + area.right, 0u);
    }
    const Canvas canvas{overlay.data(), overlayWidth, overlayHeight, overlayWidth};
    // The shapes overlapping the area must be blended again from transparent pixels, or soft edges
    // would build up with each redraw. List order puts later shapes on top.
    for (const Shape& shape : session.State().shapes) DrawShape(canvas, area, shape, overlayPlace, coverage, &text, &source);
}

// Empty when there is nothing to add to the picture: no shapes, no crop and no selection.
// Otherwise the whole picture, since the crop's shading can cover any of it.
RECT EditorView::Reach(const viewer::ViewTransform& view) const
{
    const EditState& state = session.State();
    if (view.IsEmpty() || (state.shapes.empty() && !state.cropped && session.Selected() == 0)) return RECT{};
    return view.Destination();
}

void EditorView::Draw(const viewer::LayerCanvas& target, const viewer::ViewTransform& view)
{
    if (target.pixels.pixels == nullptr) return; // only 32-bit screens are drawn on in memory
    const Placement place = PlacementOf(view);
    const int width = target.pixels.width, height = target.pixels.height;
    // A zoom, a scroll or a resize makes the overlay useless, as it holds client pixels and not
    // image pixels.
    if (!overlayValid || !SamePlacement(place, overlayPlace) || width != overlayWidth || height != overlayHeight) {
        Bounds ignored;
        bool all = false;
        session.TakeChanged(ignored, all); // all of it is drawn now
        Rebuild(place, width, height);
    }
    const Canvas canvas{target.pixels.pixels, width, height, target.pixels.stride};
    const PixelRect clip = Intersect(FromRect(target.clip), PixelRect{0, 0, width, height});
    // The overlay over the picture, premultiplied source over.
    const auto div255 = [](unsigned x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
    // div255 divides by 255 with rounding and without a division: 255 * 255 = 65025 gives 65407 >>
    // 8 = 255.
    for (int y = clip.top; y < clip.bottom; ++y) {
        const uint32_t* from = &overlay[static_cast<size_t>(y) * static_cast<size_t>(overlayWidth)];
        uint32_t* to = canvas.pixels + static_cast<size_t>(y) * static_cast<size_t>(canvas.stride);
        for (int x = clip.left; x < clip.right; ++x) {
            const uint32_t o = from[x];
            const unsigned a = o >> 24;
            if (a == 0) continue;
            if (a == 255) {
                to[x] = o;
                continue;
            }
            const uint32_t d = to[x];
            const unsigned keep = 255 - a;
            // The overlay's colour already holds its alpha, so only the picture's share is scaled.
            // With alpha 128, an overlay byte of 128 and a picture byte of 200: 200 * 127 / 255
            // rounds to 100, and the sum is 228. The sums are capped below so that none spills
            // into the next channel.
            const unsigned b = (o & 0xFF) + div255((d & 0xFF) * keep);
            const unsigned g = ((o >> 8) & 0xFF) + div255(((d >> 8) & 0xFF) * keep);
            const unsigned r = ((o >> 16) & 0xFF) + div255(((d >> 16) & 0xFF) * keep);
            to[x] = 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
        }
    }
    // Drawn into the target and not into the overlay, so a moved caret or selection leaves no
    // trace there.
    DrawDecorations(canvas, clip, place);
}

void EditorView::DrawDecorations(const Canvas& canvas, const PixelRect& clip, const Placement& place)
{
    const EditState& state = session.State();
    // Half a handle's side, in screen pixels whatever the zoom: 3 at 96 dpi gives a box 7 wide, 5
    // at 144 dpi gives one 11 wide. The extra pixel in the box keeps it centred on its point.
    const int handle = std::max(3, static_cast<int>(std::lround(3.0 * dpi / 96)));
    const auto drawHandle = [&](Point at) {
        const Point c = place.Apply(at);
        const int x = static_cast<int>(std::floor(c.x)), y = static_cast<int>(std::floor(c.y));
        const PixelRect box{x - handle, y - handle, x + handle + 1, y + handle + 1};
        FillPixels(canvas, Intersect(box, clip), kHandleFill);
        Outline(canvas, clip, box, kAccent);
    };
    if (state.cropped) {
        // Outside the crop the picture is dimmed: it is kept, but the output leaves it out.
        const Point a = place.Apply(Point{double(state.crop.left), double(state.crop.top)});
        const Point b = place.Apply(Point{double(state.crop.right), double(state.crop.bottom)});
        const PixelRect crop{static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
            static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y))};
        for (int y = clip.top; y < clip.bottom; ++y) {
            uint32_t* line = canvas.pixels + static_cast<size_t>(y) * static_cast<size_t>(canvas.stride);
            const bool rowInside = y >= crop.top && y < crop.bottom;
            for (int x = clip.left; x < clip.right; ++x) {
                if (rowInside && x >= crop.left && x < crop.right) continue;
                // Halves the three channels in one shift; the mask removes the bit each channel
                // drops into the one below. 200, 100, 50 becomes 100, 50, 25.
                line[x] = 0xFF000000u | ((line[x] >> 1) & 0x7F7F7F);
            }
        }
        // One pixel outside the crop, so that the outline hides none of the picture that is kept.
        Outline(canvas, clip, PixelRect{crop.left - 1, crop.top - 1, crop.right + 1, crop.bottom + 1}, 0xFFFFFF);
        if (session.CurrentTool() == Tool::Crop) {
            Bounds box;
            session.CropShown(box);
            for (const HandlePoint& h : BoxHandles(box)) drawHandle(h.at);
        }
    }
    const Shape* selected = FindShape(state, session.Selected());
    if (selected != nullptr) {
        const std::vector<HandlePoint> handles = HandlesOf(*selected);
        // A shape without handles needs the outline to show that it is selected. A text being
        // typed gets it in place of its handles, which would lie over the letters.
        if (handles.empty() || session.EditingText() == selected->id) {
            const Bounds b = ShapeBounds(*selected);
            PixelRect r = ClientArea(b, place);
            // Takes back all but 2 pixels of ClientArea's margin: at 96 dpi 10 - 8, at 144 dpi 14
            // - 12.
            const int inset = 2 + static_cast<int>(8 * dpi / 96) - 2;
            r = PixelRect{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
            Outline(canvas, clip, r, kAccent);
        }
        if (session.EditingText() != selected->id) {
            for (const HandlePoint& h : handles) drawHandle(h.at);
        }
    }
    const Shape* typing = FindShape(state, session.EditingText());
    if (typing != nullptr && !typing->points.empty()) {
        // The caret: after the text before it on its line, as the letters are drawn at this zoom.
        const size_t caret = std::min(session.Caret(), typing->text.size());
        // Searching from caret - 1 skips a line break right at the caret, which ends the caret's
        // own line. In "ab\ncd", caret 4 finds the break at 2, so the line starts at 3 and "c" is
        // measured; caret 2 finds none and stays on the first line. Caret 0 is handled apart, as
        // there is nothing before it.
        const size_t lineStart = typing->text.rfind(L'\n', caret == 0 ? std::wstring::npos : caret - 1);
        const size_t from = caret == 0 ? 0 : (lineStart == std::wstring::npos ? 0 : lineStart + 1);
        int line = 0;
        for (size_t i = 0; i < from; ++i) line += typing->text[i] == L'\n' ? 1 : 0;
        const double scale = place.Scale();
        // Text is measured at its size on screen, not measured at full size and scaled, so the
        // caret keeps to the letters. At least 1, for very small zooms.
        const int height = std::max(1, static_cast<int>(std::lround(typing->style.textSize * scale)));
        int before = 0, lineHeight = height, lines = 1;
        const std::wstring head = typing->text.substr(from, caret - from);
        // At a line's start there is nothing to measure, so an "x" supplies the line height and
        // its width is thrown away.
        if (!head.empty()) text.Measure(head, height, false, before, lineHeight, lines);
        else text.Measure(L"x", height, false, before, lineHeight, lines), before = 0;
        const double pad = TextPadding(typing->style.textSize) * scale;
        const Point origin = place.Apply(typing->points[0]);
        const int x = static_cast<int>(std::lround(origin.x + pad)) + before;
        const int y = static_cast<int>(std::lround(origin.y + pad)) + line * lineHeight;
        // Whole multiples of 96 dpi: 1 pixel at 96 and at 144, 2 at 192.
        const int thickness = std::max(1, static_cast<int>(dpi / 96));
        FillPixels(canvas, Intersect(PixelRect{x, y, x + thickness, y + lineHeight}, clip), typing->style.color);
    }
}

void EditorView::OnPress(viewer::ToolHost& on, const viewer::ToolInput& input)
{
    host = &on;
    // The middle button, or any press with the space bar held, moves the picture instead of
    // editing, whichever tool is chosen.
    if ((input.keys & MK_MBUTTON) != 0 || ::GetKeyState(VK_SPACE) < 0) {
        panning = true;
        lastClient = input.client;
        if (on.IsPannable()) on.PrepareSteps();
        return;
    }
    // Ignores a press made without the left button, such as the right one; `editing` stays false,
    // so the matching release does nothing either. Empty key flags are let through.
    if ((input.keys & MK_LBUTTON) == 0 && input.keys != 0) return;
    // The keyboard comes to the canvas (the viewer, which has the mouse now): the keys typed into a
    // text must not reach a button that had the focus.
    if (const HWND canvas = ::GetCapture()) ::SetFocus(canvas);
    const DWORD now = ::GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps around. The system's
    // distances are full widths, hence half of them to either side of the first press.
    const bool doubleClick = lastPressTime != 0 && now - lastPressTime <= ::GetDoubleClickTime() &&
        std::abs(input.client.x - lastPressAt.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(input.client.y - lastPressAt.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // Cleared after a double click, so that a quick third press counts as a first one and not as
    // another double.
    lastPressTime = doubleClick ? 0 : now;
    lastPressAt = input.client;
    editing = true;
    session.Press(Point{input.image.x, input.image.y}, Tolerance(), (input.keys & MK_SHIFT) != 0, doubleClick);
    Changed();
}

void EditorView::OnMove(viewer::ToolHost& on, const viewer::ToolInput& input, bool pressed)
{
    host = &on;
    if (panning) {
        if (!pressed) return;
        // Last minus current: dragging 10 pixels to the right gives -10. Taken from the previous
        // move, not from the press.
        const POINT delta{lastClient.x - input.client.x, lastClient.y - input.client.y};
        lastClient = input.client;
        if (on.IsPannable()) on.PanBy(delta);
        return;
    }
    // Without a gesture of its own the move only updates the cursor, for what lies under the
    // pointer.
    if (!pressed || !editing) {
        ShowCursor(Point{input.image.x, input.image.y});
        return;
    }
    session.Move(Point{input.image.x, input.image.y}, (input.keys & MK_SHIFT) != 0);
    Refresh();
}

void EditorView::OnRelease(viewer::ToolHost& on, const viewer::ToolInput& input)
{
    host = &on;
    if (panning) {
        panning = false;
        return;
    }
    // A release whose press was not passed to the session must not reach it.
    if (!editing) return;
    editing = false;
    session.Release(Point{input.image.x, input.image.y}, (input.keys & MK_SHIFT) != 0);
    Changed();
}

// Returns whether the key was used up. Changes are reported even where the answer is false.
bool EditorView::OnKey(viewer::ToolHost& on, const viewer::ToolInput&, UINT key, bool down)
{
    host = &on;
    if (!down) return false;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    if (session.EditingText() != 0) {
        // The caret's keys; the characters come as WM_CHAR (OnChar), so the rest is left to TranslateMessage.
        int caretKey = -1;
        // Anything not listed goes back unused, tool letters included, so that it can arrive as a
        // character and be typed.
        switch (key) {
        case VK_ESCAPE: session.Escape(); Changed(); return true;
        case VK_LEFT: caretKey = 0; break;
        case VK_RIGHT: caretKey = 1; break;
        case VK_HOME: caretKey = 2; break;
        case VK_END: caretKey = 3; break;
        case VK_DELETE: caretKey = 4; break;
        default: return false;
        }
        session.CaretKey(caretKey);
        Changed();
        return true;
    }
    // Combinations with Ctrl or Alt are left for others to handle; otherwise Ctrl with a tool's
    // letter would switch tools.
    if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
    Tool tool{};
    // Virtual key codes for letters equal the capital letters, so the code can be looked up as a
    // character.
    if (key >= 'A' && key <= 'Z' && ToolForKey(static_cast<wchar_t>(key), tool)) {
        session.SetTool(tool);
        Changed();
        return true;
    }
    const double step = shift ? 10 : 1;
    // Stays true for keys that take effect regardless. Deleting, nudging and Escape report for
    // themselves whether they did anything, so an arrow key with nothing to move is still free for
    // another use.
    bool used = true;
    switch (key) {
    case VK_OEM_4: session.ChangeWidth(-1); break; // [
    case VK_OEM_6: session.ChangeWidth(1); break;  // ]
    case VK_DELETE:
    case VK_BACK: used = session.DeleteSelected(); break;
    case VK_LEFT: used = session.Nudge(-step, 0); break;
    case VK_RIGHT: used = session.Nudge(step, 0); break;
    case VK_UP: used = session.Nudge(0, -step); break;
    case VK_DOWN: used = session.Nudge(0, step); break;
    case VK_TAB: session.SelectNext(!shift); break;
    case VK_ESCAPE: used = session.Escape(); break;
    default: return false;
    }
    Changed();
    return used;
}

bool EditorView::OnChar(wchar_t c)
{
    if (session.EditingText() == 0) return false;
    // Enter arrives as a carriage return, while the text's lines are split at line feeds.
    if (c == L'\r') c = L'\n';
    // Other control characters, such as Tab, are dropped, yet they still count as used while a
    // text is being edited.
    if (c == L'\n' || c == L'\b' || c >= 0x20) session.Type(c);
    Changed();
    return true;
}

void EditorView::ShowCursor(Point at)
{
    const wchar_t* cursor = IDC_CROSS;
    switch (session.CurrentTool()) {
    case Tool::Select:
        // The handles are asked first; a shape under the pointer gives the same cursor, as
        // pressing either one can start a drag.
        cursor = session.HandleUnder(at, Tolerance()) != Handle::None ? IDC_SIZEALL
            : session.ShapeUnder(at, Tolerance())                    ? IDC_SIZEALL
                                                                     : IDC_ARROW;
        break;
    case Tool::Text: cursor = IDC_IBEAM; break;
    case Tool::Crop: cursor = session.HandleUnder(at, Tolerance()) != Handle::None ? IDC_SIZEALL : IDC_CROSS; break;
    default: break;
    }
    ::SetCursor(::LoadCursorW(nullptr, cursor));
}

// Works from the pointer's present position, since no input is passed in. False means that no
// cursor was set: there is no image, or the view is empty.
bool EditorView::OnSetCursor(viewer::ToolHost& on)
{
    if (!on.HasImage()) return false;
    POINT pointer{};
    ::GetCursorPos(&pointer);
    const HWND under = ::WindowFromPoint(pointer);
    ::ScreenToClient(under, &pointer);
    const viewer::ViewTransform view = on.View();
    if (view.IsEmpty()) return false;
    const viewer::ImagePoint image = view.ImageAt(pointer);
    ShowCursor(Point{image.x, image.y});
    return true;
}

} // namespace editor
