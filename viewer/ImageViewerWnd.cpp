#include "viewer/ImageViewerWnd.h"

#include "kit/BandWorkers.h"
#include "kit/Dpi.h"
#include "kit/Module.h"
#include "res/resource.h"
#include "document/Document.h"
#include "viewer/PlainStretch.h"
#include "viewer/ViewerGeometry.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>

namespace {

HCURSOR LoadHandCursor(int id)
{
    // Not shared, so that the viewer may destroy it.
    return static_cast<HCURSOR>(::LoadImageW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(id), IMAGE_CURSOR,
        32, 32, LR_DEFAULTCOLOR));
}

// Enough for the pan step of a large window; more cores gain little once memory is the limit.
constexpr int kStretchHelpers = 3;

// The part of the plan's source that lies inside the bitmap: where the rounding of the zoom lets the
// source reach a pixel past the edge, the smooth picture stretches what there is onto the destination.
bool SmoothSource(const viewer::RenderPlan& plan, SIZE bitmap, POINT& origin, SIZE& size)
{
    origin = POINT{std::max(0L, plan.sourceOrigin.x), std::max(0L, plan.sourceOrigin.y)};
    size = SIZE{std::min(plan.sourceSize.cx, bitmap.cx - origin.x), std::min(plan.sourceSize.cy, bitmap.cy - origin.y)};
    return size.cx > 0 && size.cy > 0 && plan.destination.right > plan.destination.left &&
        plan.destination.bottom > plan.destination.top;
}

} // namespace

CImageViewerWnd::CImageViewerWnd(ZoomHandler onZoom) : onZoom(std::move(onZoom)) {}

CImageViewerWnd::~CImageViewerWnd() = default;

bool CImageViewerWnd::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return kit::Handled(result);
    case WM_CREATE:
        OnCreate();
        return kit::Handled(result);
    case WM_SIZE:
        OnSize(static_cast<UINT>(wp));
        return kit::Handled(result);
    case WM_LBUTTONDOWN:
        OnLButtonDown(kit::PointFromLParam(lp), static_cast<UINT>(wp));
        return kit::Handled(result);
    case WM_LBUTTONUP:
        OnLButtonUp(kit::PointFromLParam(lp), static_cast<UINT>(wp));
        return kit::Handled(result);
    // The middle button drags like the left one; the tool tells them apart by MK_MBUTTON (the
    // editor's drawing tools pan with it).
    case WM_MBUTTONDOWN:
        if (!dragging) OnLButtonDown(kit::PointFromLParam(lp), static_cast<UINT>(wp));
        return kit::Handled(result);
    case WM_MBUTTONUP:
        OnLButtonUp(kit::PointFromLParam(lp), static_cast<UINT>(wp) | MK_MBUTTON);
        return kit::Handled(result);
    case WM_MOUSEMOVE:
        OnMouseMove(kit::PointFromLParam(lp), static_cast<UINT>(wp));
        return kit::Handled(result);
    case WM_MOUSEWHEEL:
        OnMouseWheel(wp, kit::PointFromLParam(lp));
        return kit::Handled(result);
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wp));
        return kit::Handled(result);
    case kSmoothMadeMessage:
        OnSmoothMade(wp);
        return kit::Handled(result);
    case WM_DESTROY:
        OnDestroy();
        return kit::Handled(result);
    case WM_ERASEBKGND:
        return kit::Handled(result, OnEraseBackground(reinterpret_cast<HDC>(wp)));
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // Where the viewer has the keyboard itself; the frame offers the keys it gets likewise.
        const MSG key{hwnd, msg, wp, lp, 0, {}};
        if (OfferKey(key)) return kit::Handled(result);
        break; // declines
    }
    case WM_SETCURSOR:
        if (OnSetCursor()) return kit::Handled(result, TRUE);
        break; // declines: the default handling follows
    }
    return false;
}

SIZE CImageViewerWnd::ClientSize() const
{
    const RECT rc = ClientRect();
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CImageViewerWnd::ShowDocument(const Document* shown)
{
    document = shown;
    // Each document is first shown whole at 100 percent, from its top-left corner.
    view = ViewState{};
    sourceCurrent = false;
    // A new document may lie where the old one did: the kept zoom point belongs to the old one.
    zoomAnchor = ZoomAnchor{};
    CancelQualityTimer();
    Render(false);
    ReportZoom();
    Invalidate(false);
}

void CImageViewerWnd::ReportZoom()
{
    if (!onZoom) return;
    BITMAP description{};
    if (document == nullptr || !document->HasPixels() || !::GetObjectW(document->Bitmap(), sizeof(description), &description)) {
        onZoom(ZoomState{});
        return;
    }
    onZoom(ZoomState{true, SIZE{description.bmWidth, description.bmHeight}, view.zoomPercent});
}

POINT CImageViewerWnd::ClientCentre() const
{
    const SIZE client = ClientSize();
    return POINT{client.cx / 2, client.cy / 2};
}

bool CImageViewerWnd::KeyPressWaiting()
{
    // Looking also takes in the input the system holds for this thread, as a held key's repeats.
    MSG next{};
    return ::PeekMessageW(&next, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) != FALSE;
}

void CImageViewerWnd::ZoomInAtCentre()
{
    if (document == nullptr) return;
    ZoomAround(viewer::ZoomedIn(view.zoomPercent), ClientCentre(), KeyPressWaiting());
}

void CImageViewerWnd::ZoomOutAtCentre()
{
    if (document == nullptr || view.zoomPercent <= viewer::kMinimumZoom) return;
    ZoomAround(viewer::ZoomedOut(view.zoomPercent), ClientCentre(), KeyPressWaiting());
}

void CImageViewerWnd::ZoomToFit()
{
    BITMAP description{};
    if (document == nullptr || !document->HasPixels() || !::GetObjectW(document->Bitmap(), sizeof(description), &description)) return;
    ZoomAround(viewer::FitZoom(ClientSize(), SIZE{description.bmWidth, description.bmHeight}), ClientCentre(),
        KeyPressWaiting());
}

void CImageViewerWnd::ZoomToActualSize()
{
    if (document == nullptr) return;
    ZoomAround(100, ClientCentre(), KeyPressWaiting());
}

void CImageViewerWnd::ZoomAround(int zoomPercent, POINT anchor, bool merge)
{
    BITMAP description{};
    if (document->HasPixels() && ::GetObjectW(document->Bitmap(), sizeof(description), &description)) {
        const SIZE client = ClientSize();
        const SIZE bitmap{description.bmWidth, description.bmHeight};
        ZoomAnchor& last = zoomAnchor;
        const bool same = last.document == document && last.client.x == anchor.x && last.client.y == anchor.y &&
            last.scrollPos.x == view.scrollPos.x && last.scrollPos.y == view.scrollPos.y &&
            last.zoomPercent == view.zoomPercent;
        const viewer::ImagePoint point =
            same ? last.point : viewer::ImagePointAt(client, bitmap, view.zoomPercent, view.scrollPos, anchor);
        view.scrollPos = viewer::ScrollPosPlacing(client, bitmap, zoomPercent, point, anchor);
        // The pan as the rendering clamps it, which is what the next step will find.
        const viewer::RenderPlan plan = viewer::PlanRender(client, bitmap, zoomPercent, view.scrollPos);
        last = ZoomAnchor{document, anchor, plan.scrollPos, zoomPercent, point};
    }
    ZoomTo(zoomPercent, merge);
}

void CImageViewerWnd::ZoomIn()
{
    if (document == nullptr) return;
    ZoomTo(viewer::ZoomedIn(view.zoomPercent));
}

void CImageViewerWnd::ZoomOut()
{
    if (document == nullptr || view.zoomPercent <= viewer::kMinimumZoom) return;
    ZoomTo(viewer::ZoomedOut(view.zoomPercent));
}

void CImageViewerWnd::ZoomTo(int zoomPercent, bool merge)
{
    view.zoomPercent = zoomPercent;
    ReportZoom();
    // Every step shows the plain stretch, which keeps up with a held key or a turning wheel; the
    // timer begins the smooth picture once the steps stop. A step whose next one already waits shows
    // nothing, so that steps that come faster than they are drawn do not pile up.
    if (merge) {
        CancelSmoothPicture();
        smoothShown = false;
    } else {
        RenderFastAndPaint();
    }
    qualityPending = true;
    ::SetTimer(hwnd, kQualityTimer, kQualityDelayMs, nullptr);
}

void CImageViewerWnd::CancelQualityTimer()
{
    if (!qualityPending) return;
    qualityPending = false;
    ::KillTimer(hwnd, kQualityTimer);
}

void CImageViewerWnd::OnTimer(UINT_PTR id)
{
    if (id != kQualityTimer) return;
    CancelQualityTimer();
    // A pan in progress ends with its own smooth picture on release.
    if (document == nullptr || dragging) return;
    StartSmoothPicture();
}

bool CImageViewerWnd::CurrentPlan(viewer::RenderPlan& plan, BITMAP& description) const
{
    if (document == nullptr || !document->HasPixels() || !::GetObjectW(document->Bitmap(), sizeof(description), &description)) {
        return false;
    }
    plan = viewer::PlanRender(ClientSize(), SIZE{description.bmWidth, description.bmHeight}, view.zoomPercent,
        view.scrollPos);
    return true;
}

bool CImageViewerWnd::IsSmoothShown() const
{
    viewer::RenderPlan plan;
    BITMAP description{};
    return smoothShown && !smoothStretch.Running() && CurrentPlan(plan, description) && SamePlan(plan, smoothPlan);
}

void CImageViewerWnd::CancelSmoothPicture()
{
    if (!smoothStretch.Running()) return;
    smoothStretch.Cancel();
    ++smoothGeneration; // a message the last band posted meanwhile is for the cancelled picture
}

void CImageViewerWnd::StartSmoothPicture()
{
    viewer::RenderPlan plan;
    BITMAP description{};
    if (document == nullptr || !CurrentPlan(plan, description)) return;
    // Shown already, or on its way.
    if ((smoothShown || smoothStretch.Running()) && SamePlan(plan, smoothPlan)) return;
    CancelSmoothPicture(); // nothing may read the source pixels or write the back buffer meanwhile
    const SIZE client = ClientSize();
    const SIZE bitmap{description.bmWidth, description.bmHeight};
    POINT origin{};
    SIZE size{};
    // Made at once where it costs no more than the plain stretch (a copy), where GDI must stretch,
    // and where no helper can make it meanwhile.
    if (viewer::IsOneToOne(plan) || !SmoothSource(plan, bitmap, origin, size) || !backBuffer ||
        backBufferSize.cx != client.cx || backBufferSize.cy != client.cy || !PrepareSourcePixels(description) ||
        StretchWorkers().Width() < 2) {
        Render(false);
        Invalidate(false);
        return;
    }
    // The smooth picture replaces the image's pixels only: the background around them must be this
    // plan's already, as the plain stretch of the same plan leaves it.
    if (!renderedPlanValid || !SamePlan(plan, renderedPlan)) {
        Render(true);
        Invalidate(false);
    }
    shownStretch.Finish(nullptr);
    ::GdiFlush(); // GDI's writes to the back buffer come before the helpers'
    smoothPlan = plan;
    smoothShown = false;
    const HWND window = hwnd;
    const WPARAM generation = ++smoothGeneration;
    smoothStretch.Start(BackBufferView(), plan.destination, sourcePixels, description.bmWidth, origin, size,
        &StretchWorkers(), [window, generation] { ::PostMessageW(window, kSmoothMadeMessage, generation, 0); });
}

void CImageViewerWnd::OnSmoothMade(WPARAM generation)
{
    if (generation != smoothGeneration || !smoothStretch.Running()) return;
    smoothStretch.Finish(); // every band is made: this only closes the piece
    smoothShown = true;
    Invalidate(false);
}

bool CImageViewerWnd::IsPannable() const { return viewer::IsPannable(document != nullptr, scaledSize, ClientSize()); }

void CImageViewerWnd::Render(bool fast)
{
    // The smooth picture made now is the one the timer was to begin.
    if (!fast) CancelQualityTimer();
    RenderAndShow(fast, nullptr);
}

bool CImageViewerWnd::RenderAndShow(bool fast, HDC window)
{
    CancelSmoothPicture();
    smoothShown = false;
    renderedPlanValid = false;
    const SIZE client = ClientSize();
    // A stretch begun before the paint goes on only for the same picture in the same back buffer;
    // any other is finished before anything else writes the back buffer or replaces it.
    if (shownStretch.Running() && !(fast && document != nullptr && backBuffer && backBufferSize.cx == client.cx &&
                                      backBufferSize.cy == client.cy)) {
        shownStretch.Finish(nullptr);
    }
    if (document == nullptr) return false;

    // Contexts and bitmaps are made compatible with the window: with the paint's context where
    // painting, which spares getting one more.
    std::optional<kit::WindowDC> ownDC;
    if (window == nullptr) ownDC.emplace(hwnd);
    const HDC windowDC = window != nullptr ? window : ownDC->get();
    // A back buffer of the right size is kept: every pixel of it is drawn again below, so the picture
    // is the one a new buffer would get, without allocating and clearing megabytes per pan step.
    if (!backBuffer || backBufferSize.cx != client.cx || backBufferSize.cy != client.cy) {
        CreateBackBuffer(windowDC, client);
    }
    if (!backBuffer) return false;

    BITMAP description{};
    const bool hasBitmap = document->HasPixels() && ::GetObjectW(document->Bitmap(), sizeof(description), &description);
    viewer::RenderPlan plan;
    if (hasBitmap) {
        plan = viewer::PlanRender(
            client, SIZE{description.bmWidth, description.bmHeight}, view.zoomPercent, view.scrollPos);
    }
    if (shownStretch.Running() && !(hasBitmap && SamePlan(plan, shownPlan))) shownStretch.Finish(nullptr);
    const RECT& dst = plan.destination;
    const SIZE bitmapSize{description.bmWidth, description.bmHeight};
    const bool sourceInside = hasBitmap && viewer::SourceInsideBitmap(plan, bitmapSize);
    // The image overwrites every pixel of the destination where its source lies inside the bitmap:
    // only the background around it is filled then.
    if (!(sourceInside && viewer::CoversClient(plan, client))) {
        kit::UniqueBrush background(::CreateSolidBrush(kBackground));
        if (sourceInside) {
            const RECT around[] = {{0, 0, client.cx, dst.top}, {0, dst.bottom, client.cx, client.cy},
                {0, dst.top, dst.left, dst.bottom}, {dst.right, dst.top, client.cx, dst.bottom}};
            for (const RECT& strip : around) {
                if (strip.right > strip.left && strip.bottom > strip.top) ::FillRect(backBuffer.get(), &strip, background.get());
            }
        } else {
            const RECT whole{0, 0, client.cx, client.cy};
            ::FillRect(backBuffer.get(), &whole, background.get());
        }
    }
    if (!hasBitmap) return false;

    scaledSize = plan.scaled;
    view.scrollPos = plan.scrollPos;
    renderedPlan = plan;
    renderedPlanValid = true;
    if (fast && sourceInside && !viewer::IsOneToOne(plan) && StretchPlainInMemory(plan, description, window)) {
        return window != nullptr;
    }
    shownStretch.Finish(nullptr); // GDI draws the picture: nothing else may write the back buffer meanwhile
    // The copy of 100 percent is the resting picture too.
    smoothPlan = plan;
    smoothShown = !fast || viewer::IsOneToOne(plan);
    if (!fast && !viewer::IsOneToOne(plan) && StretchSmoothInMemory(plan, description)) return false;

    kit::UniqueDC source(::CreateCompatibleDC(windowDC));
    kit::SelectObjectGuard selectSource(source.get(), document->Bitmap());

    // The plain stretch (the context's own mode) is what panning wants; where the smooth picture
    // cannot be made in memory, GDI's halftone mode stands in for it.
    ::SetStretchBltMode(backBuffer.get(), fast ? defaultStretchMode : HALFTONE);
    ::SetBrushOrgEx(backBuffer.get(), 0, 0, nullptr);
    if (sourceInside && viewer::IsOneToOne(plan)) {
        // Nothing to stretch (100 percent): a copy gives the same pixels in either mode.
        ::BitBlt(backBuffer.get(), dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, source.get(),
            plan.sourceOrigin.x, plan.sourceOrigin.y, SRCCOPY);
        return false;
    }
    ::StretchBlt(backBuffer.get(), dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, source.get(),
        plan.sourceOrigin.x, plan.sourceOrigin.y, plan.sourceSize.cx, plan.sourceSize.cy, SRCCOPY);
    return false;
}

void CImageViewerWnd::RenderFastAndPaint()
{
    // Rendered while painting, at once, so that the window shows each band of the picture while the
    // next ones are still being made. The plain stretch starts first, on the helpers: the round trips
    // to the Wine server that invalidating and getting the paint's context cost go to stretching.
    StartShownStretch();
    fastRenderPending = true;
    Invalidate(false);
    ::UpdateWindow(hwnd);
    if (fastRenderPending) {
        // Nothing was painted (the window is hidden): the back buffer still takes the step.
        fastRenderPending = false;
        Render(true);
    }
    shownStretch.Finish(nullptr); // where no rendering took it over
}

bool CImageViewerWnd::SamePlan(const viewer::RenderPlan& a, const viewer::RenderPlan& b)
{
    return ::EqualRect(&a.destination, &b.destination) && a.sourceOrigin.x == b.sourceOrigin.x &&
        a.sourceOrigin.y == b.sourceOrigin.y && a.sourceSize.cx == b.sourceSize.cx && a.sourceSize.cy == b.sourceSize.cy;
}

void CImageViewerWnd::StartShownStretch()
{
    CancelSmoothPicture(); // the step writes the back buffer and wants the helpers
    smoothShown = false;
    // Only where the paint will stretch in memory into the back buffer it finds: the conditions of
    // RenderAndShow and StretchPlainInMemory.
    const SIZE client = ClientSize();
    if (document == nullptr || !document->HasPixels() || !backBuffer || backBufferSize.cx != client.cx ||
        backBufferSize.cy != client.cy || defaultStretchMode != BLACKONWHITE) {
        return;
    }
    BITMAP description{};
    if (!::GetObjectW(document->Bitmap(), sizeof(description), &description)) return;
    const SIZE bitmapSize{description.bmWidth, description.bmHeight};
    const viewer::RenderPlan plan = viewer::PlanRender(client, bitmapSize, view.zoomPercent, view.scrollPos);
    if (!viewer::SourceInsideBitmap(plan, bitmapSize) || viewer::IsOneToOne(plan) || !PrepareSourcePixels(description)) {
        return;
    }
    // What GDI may still have to write to the back buffer is written before the helpers start.
    ::GdiFlush();
    StartStretch(plan, description);
}

void CImageViewerWnd::StartStretch(const viewer::RenderPlan& plan, const BITMAP& description)
{
    shownPlan = plan;
    shownStretch.Start(BackBufferView(), plan.destination, sourcePixels, description.bmWidth, plan.sourceOrigin,
        plan.sourceSize, &StretchWorkers());
}

viewer::PixelView CImageViewerWnd::BackBufferView() const
{
    return viewer::PixelView{backBuffer.pixels(), backBufferSize.cx, backBufferSize.cy, backBufferSize.cx};
}

void CImageViewerWnd::CreateBackBuffer(HDC windowDC, SIZE client)
{
    backBuffer.CreateLike(windowDC, client.cx, client.cy);
    backBufferSize = client;
    if (backBuffer) defaultStretchMode = ::GetStretchBltMode(backBuffer.get());
}

bool CImageViewerWnd::PrepareSourcePixels(const BITMAP& description)
{
    if (sourceCurrent) return true;
    // Only a 32-bit back buffer is written in memory; GDI stretches into any other.
    if (backBuffer.pixels() == nullptr || description.bmBitsPixel != 32 || description.bmPlanes != 1) return false;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), description.bmWidth, -description.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0,
        0};
    // The copy of an earlier document of the same size takes the new pixels: memory already in use is
    // written several times faster than fresh pages.
    if (!sourceCopy || sourceCopySize.cx != description.bmWidth || sourceCopySize.cy != description.bmHeight) {
        sourceCopy.reset();
        sourcePixels = nullptr;
        void* bits = nullptr;
        sourceCopy.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!sourceCopy) return false;
        sourcePixels = static_cast<uint32_t*>(bits);
        sourceCopySize = SIZE{description.bmWidth, description.bmHeight};
    }
    kit::WindowDC screen(nullptr);
    // The bytes the stretch reads from the bitmap itself, all four of each pixel.
    sourceCurrent = ::GetDIBits(screen.get(), document->Bitmap(), 0, static_cast<UINT>(description.bmHeight),
                        sourcePixels, &info, DIB_RGB_COLORS) == description.bmHeight;
    return sourceCurrent;
}

kit::BandWorkers& CImageViewerWnd::StretchWorkers()
{
    if (!stretchWorkers) {
        stretchWorkers = std::make_unique<kit::BandWorkers>(std::max(0, std::min(kit::UsableCores() - 1, kStretchHelpers)));
    }
    return *stretchWorkers;
}

bool CImageViewerWnd::StretchSmoothInMemory(const viewer::RenderPlan& plan, const BITMAP& description)
{
    POINT origin{};
    SIZE size{};
    if (!SmoothSource(plan, SIZE{description.bmWidth, description.bmHeight}, origin, size) ||
        !PrepareSourcePixels(description)) {
        return false;
    }
    ::GdiFlush(); // the background may just have been filled by GDI
    viewer::StretchSmooth(BackBufferView(), plan.destination, sourcePixels, description.bmWidth, origin, size,
        &StretchWorkers());
    return true;
}

bool CImageViewerWnd::StretchPlainInMemory(const viewer::RenderPlan& plan, const BITMAP& description, HDC window)
{
    // The stretch gives GDI's bytes only in the mode a new context starts with.
    if (defaultStretchMode != BLACKONWHITE || !PrepareSourcePixels(description)) return false;
    // The background may just have been filled by GDI.
    ::GdiFlush();
    if (window == nullptr) {
        if (shownStretch.Running()) {
            shownStretch.Finish(nullptr);
        } else {
            viewer::StretchPlain(BackBufferView(), plan.destination, sourcePixels, description.bmWidth, plan.sourceOrigin,
                plan.sourceSize, &StretchWorkers());
        }
        return true;
    }
    // Each band of rows goes to the window as soon as it is made, across the whole width and, at the
    // top and the bottom, with the background strips above and below the image.
    const int width = backBufferSize.cx;
    const int height = backBufferSize.cy;
    const int last = plan.destination.bottom;
    int shown = 0;
    // The layers are drawn into each band as it goes to the window, rather than over the whole after
    // the last band: the window never shows the image without them, and the copy of the bands still
    // follows the stretch instead of waiting for all of it.
    const RECT reach = LayersReach();
    // Begun by RenderFastAndPaint for this plan, or begun now.
    if (!shownStretch.Running()) StartStretch(plan, description);
    shownStretch.Finish([&](int, int bottom) {
        if (bottom == last) bottom = height;
        PresentRows(window, width, shown, bottom, reach);
        shown = bottom;
    });
    return true;
}

void CImageViewerWnd::SetEmptyText(std::wstring text)
{
    if (text == emptyText) return;
    emptyText = std::move(text);
    if (hwnd != nullptr && document == nullptr) Invalidate(true);
}

void CImageViewerWnd::DrawEmptyText(HDC dc)
{
    const RECT client = ClientRect();
    kit::UniqueBrush background(::CreateSolidBrush(kBackground));
    ::FillRect(dc, &client, background.get());
    if (emptyText.empty()) return;
    const UINT dpi = kit::DpiForWindow(hwnd);
    const size_t lineEnd = emptyText.find(L'\n');
    const std::wstring heading = emptyText.substr(0, lineEnd);
    const std::wstring body = lineEnd == std::wstring::npos ? std::wstring() : emptyText.substr(lineEnd + 1);
    kit::UniqueFont headingFont(::CreateFontW(kit::ScaleForDpi(24, dpi), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0,
        OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, L"Arial"));
    kit::UniqueFont bodyFont(::CreateFontW(kit::ScaleForDpi(17, dpi), 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, 0,
        OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, L"Arial"));
    // Measured first, so that the block stands in the middle; lines too long for a narrow viewer wrap.
    const int margin = kit::ScaleForDpi(16, dpi);
    const int gap = kit::ScaleForDpi(10, dpi);
    const UINT flags = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    RECT headingRect{margin, 0, client.right - margin, 0};
    RECT bodyRect = headingRect;
    {
        kit::SelectObjectGuard selectFont(dc, headingFont.get());
        ::DrawTextW(dc, heading.c_str(), -1, &headingRect, flags | DT_CALCRECT);
    }
    {
        kit::SelectObjectGuard selectFont(dc, bodyFont.get());
        ::DrawTextW(dc, body.c_str(), -1, &bodyRect, flags | DT_CALCRECT);
    }
    const int headingHeight = headingRect.bottom - headingRect.top;
    const int bodyHeight = bodyRect.bottom - bodyRect.top;
    int top = (client.bottom - headingHeight - gap - bodyHeight) / 2;
    if (top < margin) top = margin;
    const int previousMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColor = ::SetTextColor(dc, kEmptyTextColor);
    {
        kit::SelectObjectGuard selectFont(dc, headingFont.get());
        RECT rc{margin, top, client.right - margin, top + headingHeight};
        ::DrawTextW(dc, heading.c_str(), -1, &rc, flags);
    }
    {
        kit::SelectObjectGuard selectFont(dc, bodyFont.get());
        RECT rc{margin, top + headingHeight + gap, client.right - margin, top + headingHeight + gap + bodyHeight};
        ::DrawTextW(dc, body.c_str(), -1, &rc, flags);
    }
    ::SetTextColor(dc, previousColor);
    ::SetBkMode(dc, previousMode);
}

void CImageViewerWnd::OnPaint()
{
    kit::PaintDC paint(hwnd);
    if (document == nullptr) {
        DrawEmptyText(paint.get());
        return;
    }
    if (fastRenderPending) {
        fastRenderPending = false;
        if (RenderAndShow(true, paint.get())) return;
    }
    if (!backBuffer) return;
    const SIZE client = ClientSize();
    // Only the rows of the area to paint: a layer's change of a small area costs that area.
    const RECT& area = paint.info().rcPaint;
    RECT reach = LayersReach();
    if (!::IntersectRect(&reach, &reach, &area)) reach = RECT{};
    const int top = std::max(0L, area.top), bottom = std::min(static_cast<LONG>(client.cy), area.bottom);
    const int left = std::max(0L, area.left), right = std::min(static_cast<LONG>(client.cx), area.right);
    if (bottom > top && right > left) PresentRows(paint.get(), right - left, top, bottom, reach, left);
}

void CImageViewerWnd::OnCreate()
{
    // The bars are hidden at once and never shown: the viewer pans by dragging.
    ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(Style() | WS_HSCROLL | WS_VSCROLL));
    ::ShowScrollBar(hwnd, SB_BOTH, FALSE);
    // Neither repainted as a whole on resizes nor sent double-clicks.
    ::SetClassLongW(hwnd, GCL_STYLE, 0);
    panTool.SetCursors(kit::UniqueCursor(LoadHandCursor(IDC_HAND_OPEN)), kit::UniqueCursor(LoadHandCursor(IDC_HAND_CLOSED)));
}

void CImageViewerWnd::OnSize(UINT sizeType)
{
    if (sizeType == SIZE_MINIMIZED) return;
    // The plain stretch at once, the smooth picture on the helpers: a resize may be one of many.
    Render(true);
    Invalidate(false);
    if (!dragging) StartSmoothPicture();
}

viewer::ToolInput CImageViewerWnd::InputAt(POINT client, UINT keys) const
{
    const viewer::ViewTransform view = View();
    return viewer::ToolInput{view.ImageAt(client), view.ImagePixelAt(client), client, keys};
}

void CImageViewerWnd::OnLButtonDown(POINT pt, UINT keys)
{
    // A press may begin a pan: its steps want the helpers at once.
    CancelSmoothPicture();
    lastMousePos = pt;
    dragging = 1;
    ::SetCapture(hwnd);
    tool->OnPress(*this, InputAt(pt, keys));
}

void CImageViewerWnd::OnLButtonUp(POINT pt, UINT keys)
{
    if (dragging) {
        dragging = 0;
        tool->OnRelease(*this, InputAt(pt, keys));
    }
    lastMousePos = pt;
    ::ReleaseCapture();
    // A pan is a change of the picture: its end shows the smooth picture, also after a plain click.
    StartSmoothPicture();
}

void CImageViewerWnd::OnMouseMove(POINT pt, UINT keys)
{
    lastMousePos = pt;
    tool->OnMove(*this, InputAt(pt, keys), dragging != 0);
}

bool CImageViewerWnd::OnSetCursor() { return tool->OnSetCursor(*this); }

void CImageViewerWnd::OnMouseWheel(WPARAM wp, POINT screenPoint)
{
    POINT anchor = screenPoint;
    ::ScreenToClient(hwnd, &anchor);
    const RECT client = ClientRect();
    if (!::PtInRect(&client, anchor)) anchor = ClientCentre();
    tool->OnWheel(*this, InputAt(anchor, GET_KEYSTATE_WPARAM(wp)), GET_WHEEL_DELTA_WPARAM(wp));
}

bool CImageViewerWnd::OfferKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_SYSKEYDOWN &&
        msg.message != WM_SYSKEYUP) {
        return false;
    }
    const HWND root = ::GetAncestor(hwnd, GA_ROOT);
    if (hwnd == nullptr || (msg.hwnd != root && !::IsChild(root, msg.hwnd))) return false;
    POINT pointer{};
    ::GetCursorPos(&pointer);
    ::ScreenToClient(hwnd, &pointer);
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    return tool->OnKey(*this, InputAt(pointer, 0), static_cast<UINT>(msg.wParam), down);
}

void CImageViewerWnd::SetTool(viewer::ViewerTool* next)
{
    if (next == nullptr) next = &panTool;
    if (next == tool) return;
    if (dragging) {
        dragging = 0;
        tool->OnRelease(*this, InputAt(lastMousePos, 0));
        ::ReleaseCapture();
    }
    tool = next;
}

void CImageViewerWnd::AddLayer(viewer::ViewerLayer* layer)
{
    if (layer == nullptr || std::find(layers.begin(), layers.end(), layer) != layers.end()) return;
    layers.push_back(layer);
    LayersChanged();
}

void CImageViewerWnd::RemoveLayer(viewer::ViewerLayer* layer)
{
    const auto found = std::find(layers.begin(), layers.end(), layer);
    if (found == layers.end()) return;
    layers.erase(found);
    LayersChanged();
}

void CImageViewerWnd::LayersChanged()
{
    // The back buffer holds the image pass alone: the paint draws the layers over it as they are now.
    if (hwnd != nullptr) Invalidate(false);
}

void CImageViewerWnd::LayersChangedIn(const RECT& area)
{
    if (hwnd != nullptr && !::IsRectEmpty(&area)) ::InvalidateRect(hwnd, &area, FALSE);
}

bool CImageViewerWnd::HasImage() const { return document != nullptr; }

int CImageViewerWnd::ZoomPercent() const { return document != nullptr ? view.zoomPercent : 0; }

viewer::ViewTransform CImageViewerWnd::View() const
{
    return renderedPlanValid ? viewer::ViewTransform(renderedPlan) : viewer::ViewTransform();
}

void CImageViewerWnd::PrepareSteps()
{
    // The pixels the pan steps stretch from, copied now rather than at the first step; and the
    // helpers that stretch them woken now, so that they are polling when the first step comes.
    BITMAP description{};
    if (document == nullptr || !document->HasPixels() || !::GetObjectW(document->Bitmap(), sizeof(description), &description) ||
        !PrepareSourcePixels(description)) {
        return;
    }
    const viewer::RenderPlan plan = viewer::PlanRender(
        ClientSize(), SIZE{description.bmWidth, description.bmHeight}, view.zoomPercent, view.scrollPos);
    if (!viewer::IsOneToOne(plan)) StretchWorkers().WakeAll();
}

void CImageViewerWnd::PanBy(POINT delta)
{
    if (document == nullptr) return;
    view.scrollPos.x += delta.x;
    view.scrollPos.y += delta.y;
    RenderFastAndPaint();
}

void CImageViewerWnd::ZoomAt(int zoomPercent, POINT anchor)
{
    if (document == nullptr) return;
    ZoomAround(zoomPercent, anchor);
}

void CImageViewerWnd::ShowFrameCursor() { ::SendMessageW(Parent(), WM_SETCURSOR, 0, 0); }

RECT CImageViewerWnd::LayersReach() const
{
    RECT reach{};
    if (layers.empty() || !renderedPlanValid) return reach;
    const viewer::ViewTransform view(renderedPlan);
    for (const viewer::ViewerLayer* layer : layers) {
        const RECT one = layer->Reach(view);
        ::UnionRect(&reach, &reach, &one);
    }
    const RECT client{0, 0, backBufferSize.cx, backBufferSize.cy};
    if (!::IntersectRect(&reach, &reach, &client)) return RECT{};
    return reach;
}

void CImageViewerWnd::PresentRows(HDC window, int width, int top, int bottom, const RECT& reach, int left)
{
    RECT composed{};
    const RECT rows{left, top, left + width, bottom};
    if (::IntersectRect(&composed, &rows, &reach) && (!composeBuffer || composeBufferSize.cx != backBufferSize.cx ||
                                                         composeBufferSize.cy != backBufferSize.cy)) {
        composeBuffer.CreateLike(window, backBufferSize.cx, backBufferSize.cy);
        composeBufferSize = composeBuffer ? backBufferSize : SIZE{0, 0};
    }
    if (::IsRectEmpty(&composed) || !composeBuffer) {
        ::BitBlt(window, left, top, width, bottom - top, backBuffer.get(), left, top, SRCCOPY);
        return;
    }
    // The rows above and below the layers straight from the back buffer; the rows between through a
    // copy, as wide as the rows asked for, so that each part reaches the window in one piece.
    if (composed.top > top) ::BitBlt(window, left, top, width, composed.top - top, backBuffer.get(), left, top, SRCCOPY);
    const int height = composed.bottom - composed.top;
    ::BitBlt(composeBuffer.get(), left, composed.top, width, height, backBuffer.get(), left, composed.top, SRCCOPY);
    DrawLayers(composed);
    ::BitBlt(window, left, composed.top, width, height, composeBuffer.get(), left, composed.top, SRCCOPY);
    if (bottom > composed.bottom) {
        ::BitBlt(window, left, composed.bottom, width, bottom - composed.bottom, backBuffer.get(), left, composed.bottom,
            SRCCOPY);
    }
}

void CImageViewerWnd::DrawLayers(const RECT& area)
{
    const viewer::ViewTransform view(renderedPlan);
    const HDC dc = composeBuffer.get();
    viewer::LayerCanvas canvas{dc,
        viewer::PixelView{composeBuffer.pixels(), composeBufferSize.cx, composeBufferSize.cy, composeBufferSize.cx}, area};
    ::GdiFlush(); // the copy of the picture comes before a layer's own writes
    for (viewer::ViewerLayer* layer : layers) {
        const RECT reach = layer->Reach(view);
        RECT part{};
        if (!::IntersectRect(&part, &reach, &area)) continue;
        canvas.clip = part;
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, part.left, part.top, part.right, part.bottom);
        layer->Draw(canvas, view);
        ::GdiFlush(); // a layer's GDI drawing comes before the next one's own writes
        ::RestoreDC(dc, saved);
    }
}

void CImageViewerWnd::OnDestroy()
{
    CancelQualityTimer();
    CancelSmoothPicture();
    shownStretch.Finish(nullptr);
    stretchWorkers.reset();
    panTool.SetCursors(kit::UniqueCursor(), kit::UniqueCursor());
}

LRESULT CImageViewerWnd::OnEraseBackground(HDC dc)
{
    const RECT rc = ClientRect();
    // The paint that follows copies the back buffer over every pixel: filling them first would only
    // write the window twice (the whole of it after the frame comes back from minimised).
    if (backBuffer && backBufferSize.cx == rc.right - rc.left && backBufferSize.cy == rc.bottom - rc.top) return 1;
    kit::UniqueBrush background(::CreateSolidBrush(kBackground));
    ::FillRect(dc, &rc, background.get());
    return 1;
}
