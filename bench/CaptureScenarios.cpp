// Capture figures: the snapshot itself, the full-screen capture command, opening the region overlay and
// dragging on it with the magnifier.
#include "bench/ReferenceOverlay.h"
#include "bench/Scenario.h"

#include <windowsx.h>

#include <algorithm>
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
        if (fixture.Frame().CurrentDocument() == nullptr) throw std::runtime_error("no current image");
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

// The CPU clocks of a move: this process's, the X server's and the Wine server's (the test environment
// names their process ids). The servers read as absent where /proc or the ids are not there.
struct Clocks {
    double process = 0;
    double xServer = -1;
    double wineServer = -1;
};

Clocks ReadClocks()
{
    static const std::string xServer = EnvironmentText("KV_XVFB_PID");
    static const std::string wineServer = EnvironmentText("KV_WINESERVER_PID");
    Clocks clocks;
    clocks.process = OwnCpuMs();
    clocks.xServer = LinuxProcessCpuMs(xServer);
    clocks.wineServer = LinuxProcessCpuMs(wineServer);
    return clocks;
}

// One drag's figures, per move.
struct DragCost {
    double wall = 0;
    double process = 0;
    double xServer = -1;
    double wineServer = -1;
    double total = 0; // process + X server + Wine server
    XImageCounts images; // over the whole drag
    int late = 0;
    int undelivered = 0; // moves the system did not queue, sent directly
    double worst = 0;
    std::vector<double> moveWalls; // each move's
};

// The WM_MOUSEMOVE that moving the cursor to `p` (client coordinates of the full-screen `overlay`)
// queues, dispatched as the message loop does, and then whatever else is queued, until the queue is
// empty: there the loop would wait, and that is where Wine puts the window's new pixels to the X server.
// False when the move did not come within 200 ms (it is then sent directly).
bool DeliverMove(HWND overlay, POINT p)
{
    const double deadline = NowMs() + 200;
    bool delivered = false;
    while (!delivered) {
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            delivered = msg.message == WM_MOUSEMOVE && msg.hwnd == overlay && GET_X_LPARAM(msg.lParam) == p.x &&
                        GET_Y_LPARAM(msg.lParam) == p.y;
            continue;
        }
        const double left = deadline - NowMs();
        if (left <= 0) break;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left) + 1, QS_ALLINPUT);
    }
    if (!delivered) ::SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PumpPending();
    return delivered;
}

// Drags across `overlay` as the user would: the cursor goes there, the overlay gets the move from its
// queue, and the move counts as done once its picture has reached the X server.
DragCost Drag(HWND overlay, const Options& options, SIZE screen)
{
    POINT p = DragPoint(0, screen);
    ::SetCursorPos(p.x, p.y);
    ::SendMessageW(overlay, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    ::SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PaintAndSync(overlay);

    const XImageCounts imagesBefore = ReadXImageCounts();
    const Clocks before = ReadClocks();
    DragCost cost;
    double wallSum = 0;
    for (int move = 1; move <= options.moves; ++move) {
        p = DragPoint(move, screen);
        ::SetCursorPos(p.x, p.y);
        const double start = NowMs();
        if (!DeliverMove(overlay, p)) ++cost.undelivered;
        if (!PaintAndSync(overlay)) throw std::runtime_error("overlay left unpainted after a move");
        const double spent = NowMs() - start;
        cost.moveWalls.push_back(spent);
        wallSum += spent;
        cost.worst = std::max(cost.worst, spent);
        // At 125 moves per second a move that is not on the screen within 8 ms meets the next one queued.
        if (spent > 8.0) ++cost.late;
    }
    const Clocks after = ReadClocks();
    const XImageCounts imagesAfter = ReadXImageCounts();
    const double moves = options.moves;
    cost.wall = wallSum / moves;
    cost.process = (after.process - before.process) / moves;
    if (before.xServer >= 0 && after.xServer >= 0) cost.xServer = (after.xServer - before.xServer) / moves;
    if (before.wineServer >= 0 && after.wineServer >= 0)
        cost.wineServer = (after.wineServer - before.wineServer) / moves;
    cost.total = cost.process + std::max(cost.xServer, 0.0) + std::max(cost.wineServer, 0.0);
    if (imagesBefore.available && imagesAfter.available) {
        cost.images.available = true;
        cost.images.requests = imagesAfter.requests - imagesBefore.requests;
        cost.images.pixels = imagesAfter.pixels - imagesBefore.pixels;
    }
    return cost;
}

// The rows of one program's drags: wall, the three CPU clocks and their total, per move.
struct DragRows {
    DragRows(const std::string& who, SIZE screen, double wallTarget)
        : wall(who + " drag: wall per move", screen, wallTarget), process(who + " drag: CPU per move", screen),
          xServer(who + " drag: X server/move", screen), wineServer(who + " drag: wineserver/move", screen),
          total(who + " drag: total per move", screen)
    {
    }

    void Add(const DragCost& cost)
    {
        wall.samples.push_back(cost.wall);
        process.samples.push_back(cost.process);
        if (cost.xServer >= 0) xServer.samples.push_back(cost.xServer);
        if (cost.wineServer >= 0) wineServer.samples.push_back(cost.wineServer);
        total.samples.push_back(cost.total);
        late += cost.late;
        undelivered += cost.undelivered;
        worst = std::max(worst, cost.worst);
        moveWalls.insert(moveWalls.end(), cost.moveWalls.begin(), cost.moveWalls.end());
        if (cost.images.available) {
            requests.push_back(static_cast<double>(cost.images.requests));
            pixels.push_back(static_cast<double>(cost.images.pixels));
        }
    }

    void Describe(const Options& options)
    {
        const int moves = options.moves * static_cast<int>(wall.samples.size());
        std::sort(moveWalls.begin(), moveWalls.end());
        const double p99 = moveWalls.empty() ? 0 : moveWalls[moveWalls.size() * 99 / 100];
        wall.notes = Format("%d moves per run; over 8 ms: %d of %d; 99%% within %.2f ms; slowest %.2f ms", options.moves,
            late, moves, p99, worst);
        if (undelivered > 0) wall.notes += Format("; %d moves not queued by the system, sent", undelivered);
        process.notes = "this process's CPU over the drag / moves (includes SetCursorPos and the sync)";
        xServer.notes = xServer.samples.empty() ? "n/a: no X server process id" : "Xvfb's CPU over the drag / moves";
        wineServer.notes =
            wineServer.samples.empty() ? "n/a: no Wine server process id" : "wineserver's CPU over the drag / moves";
        if (pixels.empty()) {
            total.notes = "process + X server + Wine server; images put to X: n/a (no counter)";
        } else {
            total.notes = Format("process + X server + Wine server; put to X per move: %.0f pixels in %.2f images",
                Summarize(pixels).median / options.moves, Summarize(requests).median / options.moves);
        }
    }

    Row wall;
    Row process;
    Row xServer;
    Row wineServer;
    Row total;
    std::vector<double> requests; // per run
    std::vector<double> pixels;   // per run
    int late = 0;
    int undelivered = 0;
    double worst = 0;
    std::vector<double> moveWalls;
};

// The floor under both: a full-screen popup that draws nothing on a move. Its drag is the cost of moving
// the cursor, delivering the move and the sync, which every overlay pays.
class EmptyPopup {
public:
    explicit EmptyPopup(const RECT& monitor)
    {
        static const ATOM registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
            wc.lpszClassName = L"KestravaBenchEmptyPopup";
            return ::RegisterClassW(&wc);
        }();
        (void)registered;
        window = ::CreateWindowExW(WS_EX_TOPMOST, L"KestravaBenchEmptyPopup", L"", WS_POPUP | WS_VISIBLE, monitor.left,
            monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top, nullptr, nullptr,
            ::GetModuleHandleW(nullptr), nullptr);
        ::SetForegroundWindow(window);
        PaintAndSync(window);
    }
    ~EmptyPopup() { ::DestroyWindow(window); }
    EmptyPopup(const EmptyPopup&) = delete;
    EmptyPopup& operator=(const EmptyPopup&) = delete;
    HWND Handle() const { return window; }

private:
    HWND window = nullptr;
};

std::vector<Row> RunOverlayDrag(const Options& options)
{
    NoSnapshotWait noWait;
    FrameFixture fixture(L"overlay-drag");
    const SIZE screen = ScreenSize();
    DragRows kestrava("overlay", screen, IsLarge(screen) ? 2.0 : 1.0);
    kestrava.process.targetMs = kestrava.wall.targetMs;
    kestrava.process.target = kestrava.wall.target;
    DragRows reference("reference", screen, 0);
    DragRows floor("floor", screen, 0);
    // The two take turns, so that a busy moment of the machine falls on both alike.
    for (int run = 0; run < options.runs; ++run) {
        RestoreFrame(fixture.Frame());
        HWND overlay = OpenRegionOverlay(fixture.Frame());
        kestrava.Add(Drag(overlay, options, screen));
        CloseOverlay(fixture.Frame(), overlay);

        RestoreFrame(fixture.Frame());
        ScreenSnapshot snapshot = TakeScreenSnapshot(fixture.Handle());
        snapshot.DeselectBitmap();
        ReferenceOverlay minimal;
        HWND window = minimal.Open(snapshot.bitmap.get(), snapshot.monitor);
        PaintAndSync(window);
        reference.Add(Drag(window, options, screen));
        ::ReleaseCapture();
        minimal.Close();

        const RECT monitor{0, 0, screen.cx, screen.cy};
        EmptyPopup empty(monitor);
        floor.Add(Drag(empty.Handle(), options, screen));
        ::ReleaseCapture();
    }
    RestoreFrame(fixture.Frame());
    kestrava.Describe(options);
    reference.Describe(options);
    floor.Describe(options);
    // Kestrava's whole cost of a move, its own and the servers', is held to the reference's.
    const double referenceTotal = Summarize(reference.total.samples).median;
    kestrava.total.targetMs = referenceTotal;
    kestrava.total.target = Format("<= %.3g", referenceTotal);
    const double kestravaTotal = Summarize(kestrava.total.samples).median;
    kestrava.total.details.push_back(Format("total per move %.3f ms = %.2fx the reference's %.3f ms", kestravaTotal,
        referenceTotal > 0 ? kestravaTotal / referenceTotal : 0.0, referenceTotal));
    const double floorTotal = Summarize(floor.total.samples).median;
    kestrava.total.details.push_back(Format("above the floor (a popup that draws nothing, %.3f ms): %.3f ms against the "
                                            "reference's %.3f ms",
        floorTotal, kestravaTotal - floorTotal, referenceTotal - floorTotal));
    return {kestrava.wall, kestrava.process, kestrava.xServer, kestrava.wineServer, kestrava.total, reference.wall,
        reference.process, reference.xServer, reference.wineServer, reference.total, floor.wall, floor.process, floor.xServer,
        floor.wineServer, floor.total};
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
