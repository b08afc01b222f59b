// Viewer figures: one wheel zoom step and one pan step on a maximized frame showing a 3840 x 2160 image,
// the floor the pan step stands on (a paint that only shows the finished back buffer), and the quality
// picture once the pan ends.
#include "bench/Scenario.h"

#include <stdexcept>

#if __has_include("viewer/ViewerGeometry.h")
#define KESTRAVA_BENCH_HAS_VIEWER 1
#endif

namespace bench {
namespace {

#ifdef KESTRAVA_BENCH_HAS_VIEWER

constexpr SIZE kImage{3840, 2160};
// A pan step may take this much longer than showing a finished picture of the same size.
constexpr double kPanFloorFactor = 1.25;
constexpr int kPanStepsPerDrag = 3; // odd: each drag ends away from where it started

std::vector<Row> RunViewer(const Options& options)
{
    FrameFixture fixture(L"viewer");
    CKVFrameWnd& frame = fixture.Frame();
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    PumpPending();
    {
        kit::UniqueBitmap image(MakePatternBitmap(kImage.cx, kImage.cy));
        frame.SetCurrentImage(image.get(), false);
    }
    PumpPending();
    PaintAndSync(frame.Handle());
    HWND viewer = frame.ViewerWnd().Handle();
    if (!frame.ViewerWnd().IsPannable()) throw std::runtime_error("the 3840 x 2160 image is not pannable");

    RECT client{};
    ::GetClientRect(viewer, &client);
    POINT centre{client.right / 2, client.bottom / 2};
    POINT screenCentre = centre;
    ::ClientToScreen(viewer, &screenCentre);
    ::SetCursorPos(screenCentre.x, screenCentre.y);

    Row zoom{"viewer wheel zoom step", kImage, 50};
    for (int i = 0; i < options.runs; ++i) {
        // In and out by turns, so that every step works on about the same zoom.
        const short delta = (i % 2 == 0) ? WHEEL_DELTA : -WHEEL_DELTA;
        const double start = NowMs();
        ::SendMessageW(viewer, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
            MAKELPARAM(screenCentre.x, screenCentre.y));
        PaintAndSync(viewer);
        zoom.samples.push_back(NowMs() - start);
    }
    zoom.notes = Format("viewer %ldx%ld, zoom %d%% after the steps", client.right, client.bottom,
        frame.CurrentImage()->zoomPercent);

    Row pan{"viewer pan step (drag move)", kImage};
    // What the pan step stands on: a paint that only copies the finished back buffer, of the same size,
    // to the window and on to the display. Measured beside each step, as both go at the memory speed of
    // the moment.
    Row floor{"viewer present alone (floor)", kImage};
    auto presentAlone = [&] {
        const double start = NowMs();
        ::InvalidateRect(viewer, nullptr, FALSE);
        PaintAndSync(viewer);
        floor.samples.push_back(NowMs() - start);
    };
    Row release{"viewer pan end (quality)", kImage};
    for (int i = 0; i < options.runs; ++i) {
        ::SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
        PaintAndSync(viewer);
        presentAlone();
        // Back and forth, so that the pan position never reaches an edge; a few steps per drag, as the
        // machine's memory speed varies from one moment to the next.
        const int dx = (i % 2 == 0) ? 12 : -12;
        const int dy = (i % 2 == 0) ? 7 : -7;
        for (int step = 1; step <= kPanStepsPerDrag; ++step) {
            const POINT to{centre.x + (step % 2 ? dx : 0), centre.y + (step % 2 ? dy : 0)};
            const double start = NowMs();
            ::SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
            PaintAndSync(viewer);
            pan.samples.push_back(NowMs() - start);
            presentAlone();
        }
        const double releaseStart = NowMs();
        ::SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(centre.x + dx, centre.y + dy));
        PaintAndSync(viewer);
        release.samples.push_back(NowMs() - releaseStart);
    }
    release.notes = "button release: the halftone picture";
    // The pan step's own work without the window: the plain stretch of the whole back buffer.
    std::vector<double> stretchMs;
    ::SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    for (int i = 0; i < options.runs; ++i) {
        const double start = NowMs();
        frame.ViewerWnd().Render(true);
        ::GdiFlush();
        stretchMs.push_back(NowMs() - start);
    }
    ::SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
    PaintAndSync(viewer);
    const double floorMs = Summarize(floor.samples).median;
    pan.targetMs = kPanFloorFactor * floorMs;
    pan.target = Format("<= %.2f", pan.targetMs);
    pan.notes = Format("%d per drag; %.2f x the present alone, target %.2f x; the stretch alone %.2f",
        kPanStepsPerDrag, floorMs > 0 ? Summarize(pan.samples).median / floorMs : 0.0, kPanFloorFactor,
        Summarize(stretchMs).median);
    floor.notes = Format("repaint of the finished %ldx%ld back buffer, one after each pan step", client.right, client.bottom);
    return {zoom, pan, floor, release};
}

#endif

} // namespace

void AddViewerScenarios(std::vector<Scenario>& list)
{
#ifdef KESTRAVA_BENCH_HAS_VIEWER
    list.push_back({"viewer", "wheel zoom step and pan step, maximized frame, 3840 x 2160 image", "", RunViewer});
#else
    list.push_back({"viewer", "wheel zoom step and pan step, maximized frame, 3840 x 2160 image",
        "the image viewer's zoom and pan are not in this build", nullptr});
#endif
}

} // namespace bench
