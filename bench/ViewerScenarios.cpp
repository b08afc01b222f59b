// Viewer figures: one wheel zoom step (at the centre and at a pointer off the centre) and one pan step
// on a maximized frame showing a 3840 x 2160 image, the floor the pan step stands on (a paint that only
// shows the finished back buffer), both also with an empty layer and with a layer that draws a shape,
// the smooth picture once the pan ends, and a held zoom key's 30 steps until the smooth picture of the
// last is on the screen; and saving an image to a PNG file.
#include "bench/Scenario.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "viewer/ImageFile.h"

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
constexpr int kKeySteps = 30;
constexpr double kKeyRepeatMs = 33; // a held key's repeats, about 30 a second
constexpr double kKeyStepsSettledMs = 300;

// A layer that draws nothing, as an editor's shapes layer before the first shape.
class EmptyLayer : public viewer::ViewerLayer {
public:
    RECT Reach(const viewer::ViewTransform&) const override { return RECT{}; }
    void Draw(const viewer::LayerCanvas&, const viewer::ViewTransform&) override {}
};

// A layer with one filled rectangle over a fifth of the image each way, drawn with GDI.
class ShapeLayer : public viewer::ViewerLayer {
public:
    RECT Reach(const viewer::ViewTransform& view) const override { return view.ClientPixelsOf(kShape); }
    void Draw(const viewer::LayerCanvas& canvas, const viewer::ViewTransform& view) override
    {
        const RECT pixels = view.ClientPixelsOf(kShape);
        ::FillRect(canvas.dc, &pixels, brush.get());
    }

private:
    static constexpr RECT kShape{200, 100, 200 + kImage.cx / 5, 100 + kImage.cy / 5};
    kit::UniqueBrush brush{::CreateSolidBrush(RGB(220, 40, 40))};
};

// Holds Ctrl down in this thread's key state, as the frame's shortcuts read it, while the object lives.
class HeldControl {
public:
    HeldControl()
    {
        ::GetKeyboardState(saved);
        BYTE state[256];
        ::GetKeyboardState(state);
        state[VK_CONTROL] = 0x80;
        ::SetKeyboardState(state);
    }
    ~HeldControl() { ::SetKeyboardState(saved); }
    HeldControl(const HeldControl&) = delete;
    HeldControl& operator=(const HeldControl&) = delete;

private:
    BYTE saved[256];
};

// The application's message loop, for `ms` or until `done` (where given) holds: the frame's filter
// sees every message first, as the keys' shortcuts need.
void RunLoop(CKVFrameWnd& frame, double ms, const std::function<bool()>& done = nullptr)
{
    const double end = NowMs() + ms;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT || frame.PreTranslateMessage(&msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        const double now = NowMs();
        if ((done && done()) || now >= end) return;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::max(1.0, end - now)), QS_ALLINPUT);
    }
}

std::vector<Row> RunViewer(const Options& options)
{
    FrameFixture fixture(L"viewer");
    CKVFrameWnd& frame = fixture.Frame();
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    PumpPending();
    {
        kit::UniqueBitmap image = test::MakePattern(kImage.cx, kImage.cy, BenchPattern);
        frame.ReplaceDocument(Document::CopyOf(image.get()));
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
    // One wheel step with the pointer at `screenPoint`, painted until it is on the screen.
    auto wheel = [&](short delta, POINT screenPoint) {
        ::SendMessageW(viewer, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
            MAKELPARAM(screenPoint.x, screenPoint.y));
        PaintAndSync(viewer);
    };
    // In and out by turns, so that every step works on about the same zoom.
    auto timeSteps = [&](Row& row, POINT screenPoint) {
        ::SetCursorPos(screenPoint.x, screenPoint.y);
        for (int i = 0; i < options.runs; ++i) {
            const double start = NowMs();
            wheel((i % 2 == 0) ? WHEEL_DELTA : -WHEEL_DELTA, screenPoint);
            row.samples.push_back(NowMs() - start);
        }
    };

    Row zoom{"viewer wheel zoom step", kImage, 50};
    timeSteps(zoom, screenCentre);
    zoom.notes = Format("viewer %ldx%ld, zoom %d%% after the steps", client.right, client.bottom,
        frame.ViewerWnd().ZoomPercent());

    const int zoomAfterSteps = frame.ViewerWnd().ZoomPercent();
    // The same steps with the pointer a third of the way in, so that each moves the pan to keep the
    // image point under it.
    POINT pointer{client.right / 4, client.bottom / 3};
    ::ClientToScreen(viewer, &pointer);
    Row atPointer{"viewer wheel zoom at pointer", kImage, 50};
    timeSteps(atPointer, pointer);
    const POINT panAfter = frame.ViewerWnd().ScrollPos();
    atPointer.notes = Format("pointer at a quarter and a third of the viewer; pan %ld,%ld after the steps", panAfter.x,
        panAfter.y);
    ::SetCursorPos(screenCentre.x, screenCentre.y);
    // Back to the zoom of the first row and the pan at the corner, as the pan figures were always
    // measured (the halftone picture's time depends on the zoom).
    for (int guard = 0; guard < 4 && frame.ViewerWnd().ZoomPercent() != zoomAfterSteps; ++guard)
        wheel(frame.ViewerWnd().ZoomPercent() < zoomAfterSteps ? WHEEL_DELTA : -WHEEL_DELTA, screenCentre);
    frame.ViewerWnd().SetView(frame.ViewerWnd().ZoomPercent(), POINT{0, 0});
    frame.ViewerWnd().Render(false);
    PaintAndSync(viewer);

    Row pan{"viewer pan step (drag move)", kImage};
    // What the pan step stands on: a paint that only copies the finished back buffer, of the same size,
    // to the window and on to the display. Measured beside each step, as both go at the memory speed of
    // the moment.
    Row floor{"viewer present alone (floor)", kImage};
    Row emptyPan{"viewer pan step, empty layer", kImage};
    Row emptyFloor{"viewer present alone, empty layer", kImage};
    Row shapePan{"viewer pan step, shape layer", kImage};
    Row shapeFloor{"viewer present alone, shape layer", kImage};
    Row* panRow = &pan;
    Row* floorRow = &floor;
    auto presentAlone = [&] {
        const double start = NowMs();
        ::InvalidateRect(viewer, nullptr, FALSE);
        PaintAndSync(viewer);
        floorRow->samples.push_back(NowMs() - start);
    };
    // The smooth picture made by the helpers after the release, until it is on the screen.
    Row release{"viewer pan end (quality)", kImage, client.right > 2000 ? 150.0 : 40.0};
    CImageViewerWnd& viewerWnd = frame.ViewerWnd();
    auto awaitSmooth = [&] {
        RunLoop(frame, 5000, [&] { return !viewerWnd.IsQualityPending(); });
        PaintAndSync(viewer);
    };
    // Drag `i` of a run: a press, the steps (timed where `timed`, each beside a present alone) and the
    // release, which begins the smooth picture; returns the time of the release.
    auto drag = [&](int i, bool timed) {
        ::SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
        PaintAndSync(viewer);
        if (timed) presentAlone();
        // Back and forth, so that the pan position never reaches an edge; a few steps per drag, as the
        // machine's memory speed varies from one moment to the next.
        const int dx = (i % 2 == 0) ? 12 : -12;
        const int dy = (i % 2 == 0) ? 7 : -7;
        for (int step = 1; step <= kPanStepsPerDrag; ++step) {
            const POINT to{centre.x + (step % 2 ? dx : 0), centre.y + (step % 2 ? dy : 0)};
            const double start = NowMs();
            ::SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
            PaintAndSync(viewer);
            if (!timed) continue;
            panRow->samples.push_back(NowMs() - start);
            presentAlone();
        }
        const double releaseStart = NowMs();
        ::SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(centre.x + dx, centre.y + dy));
        PaintAndSync(viewer);
        return releaseStart;
    };
    // The pan steps as they were always measured, one drag after the other without the message loop in
    // between: each press sets aside the smooth picture the release before began.
    // And the same with a layer that draws nothing and with one that draws a shape at every present,
    // drag by drag in turns, so that all three meet the same memory speed.
    {
        EmptyLayer empty;
        ShapeLayer shape;
        const struct {
            viewer::ViewerLayer* layer;
            Row* step;
            Row* present;
        } variants[] = {{nullptr, &pan, &floor}, {&empty, &emptyPan, &emptyFloor}, {&shape, &shapePan, &shapeFloor}};
        for (int i = 0; i < options.runs; ++i) {
            for (const auto& variant : variants) {
                if (variant.layer != nullptr) viewerWnd.AddLayer(variant.layer);
                PaintAndSync(viewer);
                panRow = variant.step;
                floorRow = variant.present;
                drag(i, true);
                if (variant.layer != nullptr) viewerWnd.RemoveLayer(variant.layer);
            }
        }
        PaintAndSync(viewer);
        panRow = &pan;
        floorRow = &floor;
    }
    // The smooth picture after the release, with the loop running until it is on the screen.
    for (int i = 0; i < options.runs; ++i) {
        const double releaseStart = drag(i, false);
        awaitSmooth();
        release.samples.push_back(NowMs() - releaseStart);
        if (!viewerWnd.IsSmoothShown()) throw std::runtime_error("the pan's end shows no smooth picture");
    }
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
    awaitSmooth();
    // The release's own work without the window: the smooth stretch of the whole back buffer, made at
    // once on the helpers and the caller. Beside the figure it tells a slower machine from slower code.
    std::vector<double> smoothMs;
    for (int i = 0; i < options.runs; ++i) {
        const double start = NowMs();
        frame.ViewerWnd().Render(false);
        ::GdiFlush();
        smoothMs.push_back(NowMs() - start);
    }
    const double smooth = Summarize(smoothMs).median;
    release.notes = Format("button release to the smooth picture on the screen, zoom %d%%; the smooth stretch alone "
                           "%.1f (%.1f ns per pixel)",
        frame.ViewerWnd().ZoomPercent(), smooth, smooth * 1e6 / (static_cast<double>(client.right) * client.bottom));

    // A held Ctrl+Plus: 30 steps at the key's repeat pace from 100 percent, each seen by the frame's
    // filter as the application's loop hands it over; timed from the last press until the smooth
    // picture of the last zoom is on the screen. Then the same 30 presses all waiting at once, as when
    // the window was busy while the key repeated.
    Row held{"viewer 30 key zoom steps, settled", kImage, kKeyStepsSettledMs};
    Row queued{"viewer 30 queued key steps, settled", kImage, kKeyStepsSettledMs};
    int reached = 0;
    {
        const HeldControl control;
        auto press = [&](bool repeated) {
            ::PostMessageW(viewer, WM_KEYDOWN, VK_OEM_PLUS, repeated ? (LPARAM(1) << 30) | 1 : 1);
        };
        auto settled = [&] { return !viewerWnd.IsQualityPending() && viewerWnd.IsSmoothShown(); };
        auto backToFullSize = [&] {
            frame.ViewerWnd().ZoomToActualSize();
            frame.ViewerWnd().SetView(frame.ViewerWnd().ZoomPercent(), POINT{0, 0});
            frame.ViewerWnd().Render(false);
            PaintAndSync(viewer);
            RunLoop(frame, 5000, settled);
        };
        for (int i = 0; i < options.runs; ++i) {
            backToFullSize();
            double lastPress = 0;
            for (int step = 0; step < kKeySteps; ++step) {
                press(step > 0);
                lastPress = NowMs();
                RunLoop(frame, step + 1 < kKeySteps ? kKeyRepeatMs : 0);
            }
            RunLoop(frame, 5000, settled);
            PaintAndSync(viewer);
            held.samples.push_back(NowMs() - lastPress);
            reached = frame.ViewerWnd().ZoomPercent();
            if (!settled()) throw std::runtime_error("the key steps end without the smooth picture");

            backToFullSize();
            for (int step = 0; step < kKeySteps; ++step) press(step > 0);
            const double start = NowMs();
            RunLoop(frame, 5000, settled);
            PaintAndSync(viewer);
            queued.samples.push_back(NowMs() - start);
            if (frame.ViewerWnd().ZoomPercent() != reached) throw std::runtime_error("queued key steps were lost");
        }
    }
    held.notes = Format("Ctrl+Plus %d times, %.0f ms apart, 100%% to %d%%: last press to the smooth picture on the "
                        "screen (%u ms of it the wait for more steps)",
        kKeySteps, kKeyRepeatMs, reached, CImageViewerWnd::kQualityDelayMs);
    queued.notes = Format("the same %d presses waiting at once: the first handled to the smooth picture on the screen",
        kKeySteps);
    // Each pan row against the present alone measured beside it; the shape's only reported.
    auto panAgainstFloor = [&](Row& step, const Row& stepFloor, bool target) {
        const double floorMs = Summarize(stepFloor.samples).median;
        const double ratio = floorMs > 0 ? Summarize(step.samples).median / floorMs : 0.0;
        if (target) {
            step.targetMs = kPanFloorFactor * floorMs;
            step.target = Format("<= %.2f", step.targetMs);
            step.notes = Format("%d per drag; %.2f x the present alone, target %.2f x", kPanStepsPerDrag, ratio,
                kPanFloorFactor);
        } else {
            step.notes = Format("%d per drag; %.2f x the present alone with the shape", kPanStepsPerDrag, ratio);
        }
    };
    panAgainstFloor(pan, floor, true);
    pan.notes += Format("; the stretch alone %.2f", Summarize(stretchMs).median);
    panAgainstFloor(emptyPan, emptyFloor, true);
    panAgainstFloor(shapePan, shapeFloor, false);
    floor.notes = Format("repaint of the finished %ldx%ld back buffer, one after each pan step", client.right, client.bottom);
    emptyFloor.notes = "the same with a layer that draws nothing";
    shapeFloor.notes = Format("the same with a filled rectangle of %ldx%ld image pixels drawn over it", kImage.cx / 5,
        kImage.cy / 5);
    return {zoom, atPointer, pan, floor, emptyPan, emptyFloor, shapePan, shapeFloor, release, held, queued};
}

#endif

// Encoding and writing a PNG of the benchmark's pattern, through the temporary file and the move into
// place. The file's size is in the notes: how well a picture compresses changes the time.
std::vector<Row> RunSave(const Options& options)
{
    WorkDir dir(L"save");
    std::vector<Row> rows;
    for (SIZE size : {SIZE{1920, 1080}, SIZE{3840, 2160}}) {
        kit::UniqueBitmap image = test::MakePattern(size.cx, size.cy, BenchPattern);
        Row row{Format("PNG save %ldx%ld", size.cx, size.cy), size, size.cx > 1920 ? 500.0 : 150.0};
        const std::wstring path = dir.Path() + L"\\saved.png";
        for (int i = 0; i < options.runs; ++i) {
            const double start = NowMs();
            const viewer::ImageFileResult result = viewer::WriteImageFile(image.get(), path, viewer::ImageFileType::Png);
            row.samples.push_back(NowMs() - start);
            if (!result.ok()) throw std::runtime_error("the PNG could not be written");
        }
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes);
        row.notes = Format("WriteImageFile (read pixels, encode, temporary file, move into place); %lu bytes",
            static_cast<unsigned long>(attributes.nFileSizeLow));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

void AddViewerScenarios(std::vector<Scenario>& list)
{
#ifdef KESTRAVA_BENCH_HAS_VIEWER
    list.push_back({"viewer", "wheel zoom step and pan step, maximized frame, 3840 x 2160 image", "", RunViewer});
#else
    list.push_back({"viewer", "wheel zoom step and pan step, maximized frame, 3840 x 2160 image",
        "the image viewer's zoom and pan are not in this build", nullptr});
#endif
    list.push_back({"save", "PNG save of 1920 x 1080 and of 3840 x 2160", "", RunSave});
}

} // namespace bench
