// The child window that shows the current image at its zoom, centred where it is smaller than the
// window. The image pass draws into a back buffer that only Render rebuilds; the present copies it to
// the window, in one BitBlt, except after a pan or zoom step, whose paint renders the back buffer and
// copies each band of it as soon as it is made. The layers are drawn over the picture at the present,
// in a copy of the rows they reach, so that the back buffer keeps the image pass alone.
//
// The mouse, and the keys the frame's shortcuts leave, go to the current tool in image pixels; the
// first tool pans by dragging where the image is larger than the window (viewer::PanTool).
//
// Steps (pan, wheel, keys, buttons) show the plain stretch at once. The smooth picture follows once
// they stop: the band helpers make it while the window goes on taking input, and any step, press or
// new rendering cancels a smooth picture in progress.
#pragma once

#include "kit/Handles.h"
#include "kit/WindowImpl.h"
#include "viewer/PanTool.h"
#include "viewer/PlainStretch.h"
#include "viewer/SmoothStretch.h"
#include "viewer/ViewTransform.h"
#include "viewer/ViewerGeometry.h"
#include "viewer/ViewerLayer.h"
#include "viewer/ViewerTool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Document;
namespace kit {
class BandWorkers;
}
namespace viewer {
struct RenderPlan;
}

class CImageViewerWnd : public kit::WindowImpl<CImageViewerWnd>, public viewer::ToolHost {
public:
    KIT_WINDOW_CLASS(CImageViewerWnd)

    static constexpr COLORREF kBackground = RGB(245, 245, 245);
    static constexpr COLORREF kEmptyTextColor = RGB(96, 104, 116);
    // Zoom steps render with the plain stretch; the smooth picture is begun once no step has come
    // for this long.
    static constexpr UINT_PTR kQualityTimer = 1;
    static constexpr UINT kQualityDelayMs = 150;
    // Posted by the helper that finishes a smooth picture; the word parameter tells which.
    static constexpr UINT kSmoothMadeMessage = WM_USER + 1;

    // What the viewer reports after showing an image and after every zoom step: the image's size and the
    // zoom it reached; `hasImage` false when there is no image to show.
    struct ZoomState {
        bool hasImage = false;
        SIZE imageSize{0, 0};
        int zoomPercent = 0;
    };
    using ZoomHandler = std::function<void(const ZoomState&)>;

    explicit CImageViewerWnd(ZoomHandler onZoom);
    ~CImageViewerWnd() override;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // Shows `shown` (not owned; null for none) from now on, at 100 percent from its top-left corner;
    // called whenever the current document is replaced, before the one it replaces goes.
    void ShowDocument(const Document* shown);
    // The pan of the view in zoomed pixels, as the last rendering clamped it.
    POINT ScrollPos() const { return view.scrollPos; }
    // Puts the view at this zoom and pan without rendering; the next rendering clamps the pan.
    void SetView(int zoomPercent, POINT scrollPos) { view = ViewState{scrollPos, zoomPercent}; }
    void ZoomIn();
    void ZoomOut();
    // Shown centred while there is no image: the first line as a heading, the others under it.
    void SetEmptyText(std::wstring text);
    // The keyboard's zoom: one step in or out, the whole image, or 100 percent, each keeping the image
    // point at the viewer's centre where it is.
    void ZoomInAtCentre();
    void ZoomOutAtCentre();
    void ZoomToFit();
    void ZoomToActualSize();
    // Rebuilds the back buffer at once; `fast` makes the plain stretch rather than the smooth picture.
    void Render(bool fast);

    // Draws `layer` (not owned) over the image from the next present on, above the layers added before.
    void AddLayer(viewer::ViewerLayer* layer);
    void RemoveLayer(viewer::ViewerLayer* layer);
    // Hands the mouse and the keys to `tool` (not owned) from now on; null for the pan tool. A drag in
    // progress ends first, as a release would end it.
    void SetTool(viewer::ViewerTool* tool);
    // Offers a key message of the frame's thread to the current tool, with the pointer where it is;
    // true where the tool took it. Only keys for the viewer's top-level window or its children.
    bool OfferKey(const MSG& msg);

    // What the tools may ask (viewer::ToolHost).
    bool HasImage() const override;
    bool IsPannable() const override;
    int ZoomPercent() const override;
    viewer::ViewTransform View() const override;
    void PrepareSteps() override;
    void PanBy(POINT delta) override;
    void ZoomAt(int zoomPercent, POINT anchor) override;
    void ShowFrameCursor() override;
    void LayersChanged() override;
    void LayersChangedIn(const RECT& area) override;

    // The wheel handling, also for wheel messages that arrive at other windows of the frame. `screenPoint`
    // is the pointer as the wheel message gives it: the step keeps the image point under it in place
    // where it lies over the viewer, else the one at the centre.
    void OnMouseWheel(WPARAM wp, POINT screenPoint);

    HDC BackBuffer() const { return backBuffer.get(); }
    SIZE ScaledSize() const { return scaledSize; }
    bool IsDragging() const { return dragging != 0; }
    // Whether the smooth picture is still to come after steps, or is being made.
    bool IsQualityPending() const { return qualityPending || smoothStretch.Running(); }
    // Whether the back buffer holds the finished smooth picture of the current zoom and pan.
    bool IsSmoothShown() const;
    // Whether the helpers are making a smooth picture.
    bool IsSmoothInProgress() const { return smoothStretch.Running(); }

private:
    void OnPaint();
    void DrawEmptyText(HDC dc);
    void OnCreate();
    void OnSize(UINT sizeType);
    void OnLButtonDown(POINT pt, UINT keys);
    void OnLButtonUp(POINT pt, UINT keys);
    void OnMouseMove(POINT pt, UINT keys);
    bool OnSetCursor();
    // The pointer at `client` as a tool gets it.
    viewer::ToolInput InputAt(POINT client, UINT keys) const;
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnSmoothMade(WPARAM generation);
    // One zoom step to `zoomPercent`: the plain stretch now, the smooth picture once the steps stop.
    // Where `merge`, the step shows no picture of its own, as the next one is already waiting.
    void ZoomTo(int zoomPercent, bool merge = false);
    // The same, with the pan moved so that the image point under `anchor` (client coordinates) stays.
    void ZoomAround(int zoomPercent, POINT anchor, bool merge = false);
    // Whether another key press waits in the queue, so that a held key's steps merge.
    static bool KeyPressWaiting();
    // Begins the smooth picture of the current zoom and pan on the helpers, unless the back buffer
    // holds it; makes it at once where the helpers cannot.
    void StartSmoothPicture();
    // Stops a smooth picture in progress, which leaves the back buffer partly written.
    void CancelSmoothPicture();
    // The current plan, false where there is no bitmap to show.
    bool CurrentPlan(viewer::RenderPlan& plan, BITMAP& description) const;
    POINT ClientCentre() const;
    // Reports the image's size and zoom.
    void ReportZoom();
    void CancelQualityTimer();
    LRESULT OnEraseBackground(HDC dc);
    SIZE ClientSize() const;
    // The back buffer at the client size: a DIB section where the window's pixels are 32-bit, so
    // that the plain stretch can write it directly; a compatible bitmap otherwise.
    void CreateBackBuffer(HDC windowDC, SIZE client);
    // Makes the 32-bit copy of the document's pixels that the plain stretch reads, unless it exists;
    // false where the bitmap or the back buffer is of another depth (GDI stretches those).
    bool PrepareSourcePixels(const BITMAP& description);
    // Render(true) done by painting the window at once, which shows the parts of the picture as they
    // are made.
    void RenderFastAndPaint();
    // Render, and where `window` is given, also copies each part of the back buffer to it as soon as
    // that part is made; true if all of it has been copied so, false if the caller is to copy it.
    bool RenderAndShow(bool fast, HDC window);
    // The smooth picture of `plan` made at once in memory; false where GDI must stretch.
    bool StretchSmoothInMemory(const viewer::RenderPlan& plan, const BITMAP& description);
    // The plain stretch of `plan` done in memory, where it gives GDI's bytes; false where GDI must do it.
    // Copies the back buffer to `window` band by band, where given.
    bool StretchPlainInMemory(const viewer::RenderPlan& plan, const BITMAP& description, HDC window);
    // The threads for the bands of large plain stretches, started with the first use.
    kit::BandWorkers& StretchWorkers();
    // Starts the plain stretch of a pan or wheel step before its paint, where the paint will make it in
    // memory; the paint finishes it and shows its bands.
    void StartShownStretch();
    // Starts the plain stretch of `plan` into the back buffer on the helpers, as `shownStretch`.
    void StartStretch(const viewer::RenderPlan& plan, const BITMAP& description);
    // The back buffer's pixels, for the plain stretch to write.
    viewer::PixelView BackBufferView() const;
    // The client pixels the layers may draw on over the picture in the back buffer; empty where none
    // draws anything.
    RECT LayersReach() const;
    // Copies rows [top, bottom) of the picture, `width` pixels wide, to `window`: the back buffer, and
    // where `reach` (LayersReach) meets the rows, a copy of them with the layers drawn over it.
    // `left` > 0 or `width` short of the client: only those columns of the rows (a layer's small change).
    void PresentRows(HDC window, int width, int top, int bottom, const RECT& reach, int left = 0);
    // The layers drawn over the rows of `area` of the compose buffer, which holds a copy of the
    // back buffer there.
    void DrawLayers(const RECT& area);
    static bool SamePlan(const viewer::RenderPlan& a, const viewer::RenderPlan& b);

    kit::MemoryCanvas backBuffer;
    SIZE backBufferSize{0, 0};
    int defaultStretchMode = 0; // of the back buffer's context when it was made
    // The current document's pixels, copied at the press that starts its first pan or at its first
    // plain stretch, whichever comes first.
    kit::UniqueBitmap sourceCopy;
    uint32_t* sourcePixels = nullptr; // owned by sourceCopy
    SIZE sourceCopySize{0, 0};
    bool sourceCurrent = false; // whether sourceCopy holds the current document's pixels
    std::unique_ptr<kit::BandWorkers> stretchWorkers; // made by StretchWorkers()
    // The plain stretch begun by StartShownStretch for `shownPlan`, finished by the rendering that
    // follows. Declared after the buffers and the workers it uses, so that it ends before them.
    viewer::ShownStretch shownStretch;
    viewer::RenderPlan shownPlan;
    // The smooth picture begun by StartSmoothPicture for `smoothPlan`, which ends before the buffers
    // and the workers it uses. `smoothShown`: the back buffer holds the whole of it.
    viewer::SmoothStretch smoothStretch;
    viewer::RenderPlan smoothPlan;
    bool smoothShown = false;
    WPARAM smoothGeneration = 0; // of the picture in progress
    // What the last rendering drew into the back buffer, background included.
    viewer::RenderPlan renderedPlan;
    bool renderedPlanValid = false;
    // The picture with the layers over it, in the rows they reach, made at each present where any
    // layer draws; of the back buffer's size and kind.
    kit::MemoryCanvas composeBuffer;
    SIZE composeBufferSize{0, 0};
    std::vector<viewer::ViewerLayer*> layers; // not owned; drawn in this order
    viewer::PanTool panTool;
    viewer::ViewerTool* tool = &panTool; // not owned
    ZoomHandler onZoom;
    const Document* document = nullptr; // the document shown, not owned
    // The view of it: the zoom, and the pan in zoomed pixels.
    struct ViewState {
        POINT scrollPos{0, 0};
        int zoomPercent = 100;
    } view;
    std::wstring emptyText;
    SIZE scaledSize{0, 0};
    POINT lastMousePos{0, 0}; // of the last press, move or release
    BOOL dragging = 0;        // between a press and its release
    bool qualityPending = false;
    // The plain stretch of a pan or wheel step is to be rendered by the next paint.
    bool fastRenderPending = false;
    // The image point the last zoom step kept in place, and where. The next step at the same place
    // keeps this point rather than one worked out again from the rounded pan, so that the rounding of
    // many steps does not add up; a pan or another document in between makes it stale.
    struct ZoomAnchor {
        const Document* document = nullptr; // not owned; only compared
        POINT client{};
        POINT scrollPos{};
        int zoomPercent = 0;
        viewer::ImagePoint point;
    } zoomAnchor;
};
