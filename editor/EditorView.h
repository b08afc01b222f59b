// The editor in the viewer: a layer that shows the shapes, the selection, the caret and the crop over
// the picture, and the tool that turns the viewer's mouse and keys into the session's operations.
//
// The shapes are kept drawn in an overlay of the viewer's client size (premultiplied, transparent where
// there is no shape) for the view's zoom and pan: a change redraws the overlay only where the shapes it
// touched lie, and shows only that part of the window again, so that a drag or an undo costs about the
// area it changes, whatever the number of shapes. A new zoom or pan draws the overlay anew.
//
// Redactions show what the outputs hold: the picture with the redactions burnt in is kept in image
// pixels, made again only when a redaction changes, and each redaction shows its box of it through the
// view's placement, nearest pixel, so that a zoom or a pan never pixelates anew.
#pragma once

#include "editor/EditSession.h"
#include "markup/ShapeRender.h"
#include "viewer/ViewerLayer.h"
#include "viewer/ViewerTool.h"

#include <functional>
#include <vector>

namespace editor {

class EditorView : public viewer::ViewerLayer, public viewer::ViewerTool {
public:
    // `session` and `text` are not owned; `onChange` (where given) is told after every operation, for
    // the buttons that follow the state.
    EditorView(EditSession& session, TextMasks& text, std::function<void()> onChange = nullptr);

    // The viewer the layer and the tool work in (not owned); null while edit mode is off.
    void Attach(viewer::ToolHost* host);
    // Shows what the session reports as changed: the overlay is redrawn there and the area shown again.
    void Refresh();
    // The next present draws the overlay anew (a new document, a new DPI, pixels changed).
    void Invalidate();
    // The document's pixels the redactions read (not owned; null for none), 32-bit, top-down; kept
    // until the next call, so they must stay until then.
    void SetImage(const uint32_t* pixels, int width, int height, int stride);
    // How near a stroke or a handle counts, in client pixels at 96 DPI; scaled by the DPI given.
    void SetDpi(unsigned dpi) { this->dpi = dpi; }

    // viewer::ViewerLayer
    RECT Reach(const viewer::ViewTransform& view) const override;
    void Draw(const viewer::LayerCanvas& canvas, const viewer::ViewTransform& view) override;

    // viewer::ViewerTool
    void OnPress(viewer::ToolHost& host, const viewer::ToolInput& input) override;
    void OnMove(viewer::ToolHost& host, const viewer::ToolInput& input, bool pressed) override;
    void OnRelease(viewer::ToolHost& host, const viewer::ToolInput& input) override;
    bool OnKey(viewer::ToolHost& host, const viewer::ToolInput& input, UINT virtualKey, bool down) override;
    bool OnSetCursor(viewer::ToolHost& host) override;

    // A character typed while a text is being edited (WM_CHAR); true where it was used.
    bool OnChar(wchar_t c);

    // The placement of image coordinates on the client for `view`.
    static Placement PlacementOf(const viewer::ViewTransform& view);

private:
    double Tolerance() const;
    void Changed();
    void Rebuild(const Placement& place, int width, int height);
    void RedrawOverlay(const PixelRect& area);
    void DrawDecorations(const Canvas& canvas, const PixelRect& clip, const Placement& place);
    PixelRect ClientArea(const Bounds& image, const Placement& place) const;
    void ShowCursor(Point at);
    // Burns the redactions into `redacted` again where they changed; true with the image area that
    // changed where they did.
    bool UpdateRedacted(Bounds& area);

    EditSession& session;
    TextMasks& text;
    std::function<void()> onChange;
    viewer::ToolHost* host = nullptr; // not owned
    unsigned dpi = 96;

    std::vector<uint32_t> overlay;
    int overlayWidth = 0;
    int overlayHeight = 0;
    Placement overlayPlace;
    bool overlayValid = false;
    Coverage coverage;

    const uint32_t* image = nullptr; // not owned
    int imageWidth = 0;
    int imageHeight = 0;
    int imageStride = 0;
    std::vector<uint32_t> redacted; // the image with `burnt` burnt in, imageWidth pixels a row
    std::vector<Shape> burnt;        // the redactions in `redacted`, in z-order
    bool redactedValid = false;

    // A drag that pans (middle button, or Space held at the press) rather than edits.
    bool panning = false;
    POINT lastClient{};
    bool editing = false; // between a press that edits and its release
    DWORD lastPressTime = 0;
    POINT lastPressAt{};
};

} // namespace editor
