// Capture figures: the snapshot itself, the full-screen capture command, opening the region overlay and
// dragging on it with the magnifier.
#include "bench/Scenario.h"

#include <stdexcept>
#include <utility>

#if __has_include("capture/OverlayGeometry.h")
#define KESTRAVA_BENCH_HAS_OVERLAY 1
#endif

namespace bench {
namespace {

bool IsLarge(SIZE screen) { return screen.cx * screen.cy > 1920 * 1080; }

std::vector<Row> RunSnapshot(const Options& options)
{
    NoSnapshotWait noWait;
    FrameFixture fixture(L"snapshot");
    Row row{"snapshot (TakeScreenSnapshot)", ScreenSize()};
    for (int i = 0; i < options.runs; ++i) {
        RestoreFrame(fixture.Frame());
        const double start = NowMs();
        ScreenSnapshot snapshot = TakeScreenSnapshot(fixture.Handle());
        row.samples.push_back(NowMs() - start);
        if (!snapshot.bitmap) throw std::runtime_error("no snapshot bitmap");
    }
    RestoreFrame(fixture.Frame());
    return {row};
}

// When each step of the capture in progress ended, from the command's own hook.
double g_stepEnds[4] = {};

void RecordCaptureStep(CaptureStep step) { g_stepEnds[static_cast<int>(step)] = NowMs(); }

struct StepHook {
    StepHook() { g_captureStepHook = &RecordCaptureStep; }
    ~StepHook() { g_captureStepHook = nullptr; }
};

// The least a minimise and restore can cost here: a top-level window of the frame's styles, place and size
// that erases nothing and paints its whole client with one fill. What it spends is the window manager's
// and Wine's (under Wine the restore makes the window's surface anew, so every pixel is painted again).
class PlainFrame {
public:
    explicit PlainFrame(const RECT& place)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PlainFrame::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"KestravaBenchPlainFrame";
        ::RegisterClassW(&wc);
        hwnd = ::CreateWindowExW(CKVFrameWnd::kExStyle, wc.lpszClassName, L"plain", CKVFrameWnd::kStyle & ~WS_VISIBLE,
            place.left, place.top, place.right - place.left, place.bottom - place.top, nullptr, nullptr, wc.hInstance,
            nullptr);
    }
    ~PlainFrame()
    {
        ::DestroyWindow(hwnd);
        PumpPending();
    }
    PlainFrame(const PlainFrame&) = delete;
    PlainFrame& operator=(const PlainFrame&) = delete;
    HWND Handle() const { return hwnd; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
    {
        switch (msg) {
        case WM_NCCALCSIZE:
            return 0; // all client, as the frame
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(window, &ps);
            RECT rc{};
            ::GetClientRect(window, &rc);
            ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
            ::EndPaint(window, &ps);
            return 0;
        }
        }
        return ::DefWindowProcW(window, msg, wp, lp);
    }
    HWND hwnd = nullptr;
};

// Long enough for the window manager to have answered everything a show or a restore asked of it.
constexpr DWORD kSettleMs = 150;

std::vector<Row> RunCaptureFullScreen(const Options& options)
{
    NoSnapshotWait noWait;
    StepHook hook;
    FrameFixture fixture(L"fullscreen");
    const SIZE screen = ScreenSize();
    Row whole{"full-screen capture to painted", screen};
    Row rest{"full-screen capture less copy", screen, IsLarge(screen) ? 80.0 : 40.0};
    Row minimise{"  minimise", screen};
    Row copy{"  snapshot (copy of the monitor)", screen};
    Row image{"  new current image", screen};
    Row restore{"  restore", screen};
    Row paint{"  first paint", screen};
    Row plainWhole{"plain window: minimise to paint", screen};
    Row plainMinimise{"  minimise", screen};
    Row plainRestore{"  restore", screen};
    Row plainPaint{"  first paint (one fill)", screen};
    // One capture as the user starts it: long after the window manager has done with the frame.
    auto capture = [&](bool maximized) {
        if (maximized) {
            fixture.Frame().ShowWindow(SW_SHOWMAXIMIZED);
            ::SetForegroundWindow(fixture.Handle());
            PumpPending();
            PaintAndSync(fixture.Handle());
        } else {
            RestoreFrame(fixture.Frame());
        }
        Settle(kSettleMs);
        const double start = NowMs();
        fixture.Frame().CaptureFullScreen();
        PumpPending();
        PaintAndSync(fixture.Handle());
        const double end = NowMs();
        if (fixture.Frame().CurrentImage() == nullptr) throw std::runtime_error("no current image");
        if (fixture.Frame().IsMaximizedState() != maximized) throw std::runtime_error(maximized ? "the maximized frame came back restored" : "the frame came back maximized");
        return std::make_pair(start, end);
    };
    for (int i = 0; i < options.runs; ++i) {
        const auto [start, end] = capture(false);
        const double* at = g_stepEnds;
        whole.samples.push_back(end - start);
        minimise.samples.push_back(at[0] - start);
        copy.samples.push_back(at[1] - at[0]);
        image.samples.push_back(at[2] - at[1]);
        restore.samples.push_back(at[3] - at[2]);
        paint.samples.push_back(end - at[3]);
        rest.samples.push_back(end - start - (at[1] - at[0]));
    }
    Row maximizedRest{"maximized frame: less copy", screen};
    for (int i = 0; i < options.runs; ++i) {
        const auto [start, end] = capture(true);
        maximizedRest.samples.push_back(end - start - (g_stepEnds[1] - g_stepEnds[0]));
    }
    RECT maximizedRect{};
    ::GetWindowRect(fixture.Handle(), &maximizedRect);
    maximizedRest.notes = Format("the same for a maximized frame, %ldx%ld; comes back maximized",
        maximizedRect.right - maximizedRect.left, maximizedRect.bottom - maximizedRect.top);
    fixture.Frame().ShowWindow(SW_RESTORE);
    RestoreFrame(fixture.Frame());

    // The frame's own drawing: every window of it painted again, with nothing minimised (Wine keeps the
    // window surface), beside the same for the plain window below.
    Row frameRepaint{"frame repaint, not minimised", screen};
    Row plainRepaint{"plain window repaint", screen};
    for (int i = 0; i < options.runs; ++i) {
        Settle(50);
        const double t0 = NowMs();
        ::RedrawWindow(fixture.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        PumpPending();
        PaintAndSync(fixture.Handle());
        frameRepaint.samples.push_back(NowMs() - t0);
    }
    // The same steps, less the copy and the image, on the plain window in the frame's place, with the
    // frame out of the way as during its own capture.
    RECT frameRect{};
    ::GetWindowRect(fixture.Handle(), &frameRect);
    const bool maximized = fixture.Frame().IsMaximizedState();
    fixture.Frame().ShowWindow(SW_MINIMIZE);
    {
        PlainFrame plain(frameRect);
        for (int i = 0; i < options.runs; ++i) {
            ::ShowWindow(plain.Handle(), SW_SHOWNORMAL);
            ::SetForegroundWindow(plain.Handle());
            PumpPending();
            PaintAndSync(plain.Handle());
            Settle(kSettleMs);
            const double start = NowMs();
            ::ShowWindow(plain.Handle(), SW_MINIMIZE);
            const double minimised = NowMs();
            ::ShowWindow(plain.Handle(), SW_RESTORE);
            const double restored = NowMs();
            PumpPending();
            PaintAndSync(plain.Handle());
            const double end = NowMs();
            plainWhole.samples.push_back(end - start);
            plainMinimise.samples.push_back(minimised - start);
            plainRestore.samples.push_back(restored - minimised);
            plainPaint.samples.push_back(end - restored);
        }
        for (int i = 0; i < options.runs; ++i) {
            Settle(50);
            const double t0 = NowMs();
            ::RedrawWindow(plain.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            PumpPending();
            PaintAndSync(plain.Handle());
            plainRepaint.samples.push_back(NowMs() - t0);
        }
    }
    RestoreFrame(fixture.Frame());
    whole.notes = Format("frame %ldx%ld%s, restored after each capture", frameRect.right - frameRect.left,
        frameRect.bottom - frameRect.top, maximized ? " maximized" : "");
    rest.notes = "command to painted viewer less the copy of the monitor, run by run";
    plainWhole.notes = "the window manager's and Wine's share: the frame's styles, place and size, one fill";
    frameRepaint.notes = "all its windows erased and painted, until on the screen";
    return {whole, rest, minimise, copy, image, restore, paint, maximizedRest, plainWhole, plainMinimise, plainRestore, plainPaint,
        frameRepaint, plainRepaint};
}

#ifdef KESTRAVA_BENCH_HAS_OVERLAY

HWND OpenRegionOverlay(CKVFrameWnd& frame)
{
    frame.CaptureRegion();
    CTemparyScreenWnd* overlay = frame.CaptureOverlay();
    if (overlay == nullptr || !::IsWindow(overlay->Handle())) throw std::runtime_error("no overlay window");
    PaintAndSync(overlay->Handle());
    return overlay->Handle();
}

void CloseOverlay(CKVFrameWnd& frame, HWND overlay)
{
    ::ReleaseCapture();
    if (::IsWindow(overlay)) ::DestroyWindow(overlay);
    RestoreFrame(frame);
}

std::vector<Row> RunOverlayOpen(const Options& options)
{
    NoSnapshotWait noWait;
    FrameFixture fixture(L"overlay-open");
    const SIZE screen = ScreenSize();
    Row row{"overlay open to first paint", screen, IsLarge(screen) ? 250.0 : 100.0};
    MemoryUse memory;
    for (int i = 0; i < options.runs; ++i) {
        RestoreFrame(fixture.Frame());
        const double start = NowMs();
        HWND overlay = OpenRegionOverlay(fixture.Frame());
        row.samples.push_back(NowMs() - start);
        memory = ProcessMemory();
        CloseOverlay(fixture.Frame(), overlay);
    }
    row.notes = DescribeMemory(memory) + " while open";
    return {row};
}

// A drag back and forth across most of the monitor, so that the selection grows and shrinks and the lens
// flips sides near the edges.
POINT DragPoint(int move, SIZE screen)
{
    const int spanX = screen.cx - 40;
    const int spanY = screen.cy - 40;
    auto bounce = [](int value, int span) {
        const int period = 2 * span;
        const int at = value % period;
        return at < span ? at : period - at;
    };
    return POINT{20 + bounce(100 + move * 7, spanX), 20 + bounce(80 + move * 4, spanY)};
}

std::vector<Row> RunOverlayDrag(const Options& options)
{
    NoSnapshotWait noWait;
    FrameFixture fixture(L"overlay-drag");
    const SIZE screen = ScreenSize();
    const double target = IsLarge(screen) ? 2.0 : 1.0;
    Row wall{"overlay drag: wall per move", screen, target};
    Row cpu{"overlay drag: CPU per move", screen, target};
    // At 125 moves per second a move that is not on the screen within 8 ms meets the next one queued.
    int late = 0;
    int total = 0;
    double worst = 0;
    for (int run = 0; run < options.runs; ++run) {
        RestoreFrame(fixture.Frame());
        HWND overlay = OpenRegionOverlay(fixture.Frame());
        POINT p = DragPoint(0, screen);
        ::SetCursorPos(p.x, p.y);
        ::SendMessageW(overlay, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        ::SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        PaintAndSync(overlay);

        double wallSum = 0;
        const double cpuStart = ProcessCpuMs();
        for (int move = 1; move <= options.moves; ++move) {
            p = DragPoint(move, screen);
            ::SetCursorPos(p.x, p.y);
            const double start = NowMs();
            ::SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
            if (!PaintAndSync(overlay)) throw std::runtime_error("overlay left unpainted after a move");
            const double spent = NowMs() - start;
            wallSum += spent;
            worst = std::max(worst, spent);
            if (spent > 8.0) ++late;
            ++total;
        }
        cpu.samples.push_back((ProcessCpuMs() - cpuStart) / options.moves);
        wall.samples.push_back(wallSum / options.moves);
        CloseOverlay(fixture.Frame(), overlay);
    }
    wall.notes = Format("%d moves per run; over 8 ms: %d of %d; slowest %.2f ms", options.moves, late, total, worst);
    cpu.notes = "process CPU over the drag / moves (includes SetCursorPos)";
    return {wall, cpu};
}

#endif

} // namespace

void AddCaptureScenarios(std::vector<Scenario>& list)
{
    list.push_back({"snapshot", "TakeScreenSnapshot of the monitor, without the 100 ms wait", "", RunSnapshot});
    list.push_back({"capture-full", "CaptureFullScreen until the frame shows the capture, without the wait", "",
        RunCaptureFullScreen});
#ifdef KESTRAVA_BENCH_HAS_OVERLAY
    list.push_back({"overlay-open", "CaptureRegion until the overlay's first picture is on the screen", "",
        RunOverlayOpen});
    list.push_back({"overlay-drag", "per mouse move while dragging a region with the magnifier", "",
        RunOverlayDrag});
#else
    list.push_back({"overlay-open", "CaptureRegion until the overlay's first picture is on the screen",
        "the capture overlay (CTemparyScreenWnd) is not in this build", nullptr});
    list.push_back({"overlay-drag", "per mouse move while dragging a region with the magnifier",
        "the capture overlay (CTemparyScreenWnd) is not in this build", nullptr});
#endif
}

} // namespace bench
