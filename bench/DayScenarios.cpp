// A day's use in one process: many cycles of capturing the screen, adding the capture to the favorites
// through the name dialog and opening a favorite from the panel, with capture overlays opened in
// between (region and window, cancelled and finished). The GDI and USER objects are counted after the
// first cycle and after the last; memory is followed from the first cycle on, and what the favorites
// added hold by design (each one's preview square in the panel's image list) is told apart from the rest.
#include "bench/Scenario.h"
#include "res/resource.h"
#include "tests/ModalDriver.h"

#include <stdexcept>

#if __has_include("favorites/FavoriteCodec.h") && __has_include("capture/OverlayGeometry.h")
#include "favorites/FavoriteCodec.h"
#define KESTRAVA_BENCH_HAS_DAY 1
#endif

namespace bench {
namespace {

#ifdef KESTRAVA_BENCH_HAS_DAY

constexpr int kCycles = 500;
constexpr int kOverlays = 200;
constexpr int kQuickCycles = 6;
constexpr int kQuickOverlays = 4;
// The first cycles still fill what is kept for reuse (SQLite's page cache above all, which takes the
// pages of the first few saves); from this one on, a day's use should add only what it keeps by design.
constexpr int kSettledCycles = 5;

enum class OverlayUse { RegionFinished, RegionCancelled, WindowFinished, WindowCancelled };

// Escape is pressed and released on the X display with xdotool: under Wine the key state that
// GetAsyncKeyState reads follows the X keyboard, and keys a process sends itself with SendInput never
// show as held there. Wine starts the Linux program as it would a Windows one.
bool RunXdotool(const std::string& arguments)
{
    std::wstring command = L"xdotool ";
    for (char c : arguments) command += static_cast<wchar_t>(c);
    // Its complaints about the window manager's hints go nowhere (a Unix program gets a Unix file).
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    const kit::UniqueKernelHandle nowhere =
        kit::AdoptFile(::CreateFileW(L"Z:\\dev\\null", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = nowhere.get();
    startup.hStdError = nowhere.get();
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(L"Z:\\usr\\bin\\xdotool", &command[0], nullptr, nullptr, TRUE, 0, nullptr,
        nullptr, &startup, &process);
    if (!started) return false;
    const kit::UniqueKernelHandle child(process.hProcess);
    const kit::UniqueKernelHandle childThread(process.hThread);
    ::WaitForSingleObject(child.get(), 10000);
    return true;
}

void PumpFor(double ms)
{
    const double until = NowMs() + ms;
    while (NowMs() < until) {
        PumpPending();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Pumps until the key state of Escape is as asked, for a moment at most.
void WaitForEscape(bool down)
{
    for (int i = 0; i < 100 && ((::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0) != down; ++i) PumpFor(5);
}

// Pumps until the overlay window is gone, as the user's loop would; false if it stays.
bool WaitForOverlayClosed(HWND overlay)
{
    for (int i = 0; i < 500 && ::IsWindow(overlay); ++i) {
        PumpPending();
        if (::IsWindow(overlay)) ::Sleep(1);
    }
    return !::IsWindow(overlay);
}

// Another program's window on the desktop, for the window captures to click on: a click where nothing
// can be picked leaves the overlay open, as it should.
class OtherProgramWindow {
public:
    OtherProgramWindow()
    {
        static const ATOM registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = L"KestravaBenchOtherProgram";
            return ::RegisterClassW(&wc);
        }();
        (void)registered;
        window = ::CreateWindowExW(0, L"KestravaBenchOtherProgram", L"", WS_POPUP | WS_VISIBLE, 60, 40, 640, 460,
            nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        PaintAndSync(window);
    }
    ~OtherProgramWindow() { ::DestroyWindow(window); }
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

private:
    HWND window = nullptr;
};

// One overlay opening used as the user would: a drag or a click to finish it, Escape to cancel it.
void UseOverlay(CKVFrameWnd& frame, OverlayUse use)
{
    const bool region = use == OverlayUse::RegionFinished || use == OverlayUse::RegionCancelled;
    if (region) {
        frame.CaptureRegion();
    } else {
        frame.CaptureWindow();
    }
    CTemparyScreenWnd* overlay = frame.CaptureOverlay();
    if (overlay == nullptr || !::IsWindow(overlay->Handle())) throw std::runtime_error("no overlay window");
    const HWND window = overlay->Handle();
    PumpPending();
    PaintAndSync(window);
    const POINT from{120, 90};
    const POINT to{520, 390};
    ::SetCursorPos(from.x, from.y);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    switch (use) {
    case OverlayUse::RegionFinished:
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        ::SetCursorPos(to.x, to.y);
        ::SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        PaintAndSync(window);
        ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        break;
    case OverlayUse::WindowFinished:
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(from.x, from.y));
        break;
    case OverlayUse::RegionCancelled:
    case OverlayUse::WindowCancelled: {
        // Held on the X display, where the key state the overlay reads comes from. The overlay is given
        // the X keyboard first (the window manager does not always hand it over to a window that maps
        // while its owner is minimised, and Wine keeps the key state only from the window with it), and
        // its key-down message is handed to it here, as it does not arrive from xdotool in this process.
        const auto xWindow = reinterpret_cast<uintptr_t>(::GetPropW(window, L"__wine_x11_whole_window"));
        if (!RunXdotool(Format("windowactivate --sync %lu keydown Escape", static_cast<unsigned long>(xWindow))))
            throw std::runtime_error("xdotool does not start");
        WaitForEscape(true);
        ::SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
        break;
    }
    }
    const bool closed = WaitForOverlayClosed(window);
    if (use == OverlayUse::RegionCancelled || use == OverlayUse::WindowCancelled) {
        RunXdotool("keyup Escape");
        WaitForEscape(false);
    }
    if (!closed) throw std::runtime_error(Format("the overlay stayed open (use %d)", static_cast<int>(use)));
    RestoreFrame(frame);
}

// The capture of the cycle, added to the favorites under a name typed into the name dialog.
void CaptureAndAdd(CKVFrameWnd& frame, test::ModalDriver& answerer, int cycle)
{
    frame.CaptureFullScreen();
    PumpPending();
    PaintAndSync(frame.Handle());
    if (frame.CurrentDocument() == nullptr) throw std::runtime_error("no current image after the capture");
    answerer.Then(test::ModalDriver::TypeAndPress(L"day " + std::to_wstring(cycle), IDOK));
    frame.AddToFavorites();
    PumpPending();
    PaintAndSync(frame.Handle());
    if (!frame.CurrentDocument()->Favorite()) throw std::runtime_error("the capture was not added");
}

void OpenFavoriteAt(CKVFrameWnd& frame, int item)
{
    CFavoriteList& list = frame.FavoriteWnd().List();
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    list.SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
    PumpPending();
    list.OpenFavorite();
    PumpPending();
    PaintAndSync(frame.Handle());
    if (list.CurrentIndex() != item) throw std::runtime_error("the favorite did not open");
}

size_t BitmapBytes(HBITMAP bitmap)
{
    BITMAP description{};
    if (bitmap == nullptr || !::GetObjectW(bitmap, sizeof(description), &description)) return 0;
    return static_cast<size_t>(description.bmWidthBytes) * static_cast<size_t>(description.bmHeight);
}

// The bytes of the panel's preview image list: what the favorites in it hold by design.
size_t PreviewListBytes(HIMAGELIST list)
{
    IMAGEINFO info{};
    if (list == nullptr || !::ImageList_GetImageInfo(list, 0, &info)) return 0;
    return BitmapBytes(info.hbmImage) + BitmapBytes(info.hbmMask);
}

// Whether no count of `now` is above the same count of `then`: objects given back since are fine.
bool NoneAbove(const ObjectCounts& now, const ObjectCounts& then)
{
    if (now.systemGdi > then.systemGdi || now.systemUser > then.systemUser || now.windows > then.windows) return false;
    for (int kind = 0; kind < static_cast<int>(kit::HandleKind::Count); ++kind)
        if (now.held[kind] > then.held[kind]) return false;
    return true;
}

struct Standing {
    MemoryUse memory;
    ObjectCounts objects;
    int favorites = 0;
    size_t previewBytes = 0;
};

Standing TakeStanding(CKVFrameWnd& frame)
{
    PumpPending();
    const CFavoriteList& list = frame.FavoriteWnd().List();
    return Standing{ProcessMemory(), CountObjects(), list.ItemCount(), PreviewListBytes(list.Store().previews.get())};
}

std::vector<Row> RunDay(const Options& options)
{
    NoSnapshotWait noWait;
    // Made before the frame, so that the frame stays in front of it while not minimised.
    const OtherProgramWindow otherProgram;
    FrameFixture fixture(L"day");
    CKVFrameWnd& frame = fixture.Frame();
    test::ModalDriver answerer({}, INFINITE); // answers the whole day, however long it takes
    const int cycles = options.quick ? kQuickCycles : kCycles;
    const int overlays = options.quick ? kQuickOverlays : kOverlays;
    const SIZE screen = ScreenSize();

    Row cycleRow{"day's use: one cycle", screen};
    Row overlayRow{"day's use: one overlay opening", screen};
    Standing first;
    Standing settled;
    std::vector<std::string> progress;
    int overlaysDone = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // The openings spread over the cycles, the four uses in turn, each before its cycle's capture, so
        // that every standing is taken after a favorite was opened. The first cycle has one, so that the
        // overlay the frame keeps between openings is part of every standing.
        while (overlaysDone < overlays && overlaysDone * cycles <= cycle * overlays) {
            const double start = NowMs();
            UseOverlay(frame, static_cast<OverlayUse>(overlaysDone % 4));
            overlayRow.samples.push_back(NowMs() - start);
            ++overlaysDone;
        }
        const double start = NowMs();
        CaptureAndAdd(frame, answerer, cycle);
        // A favorite from all over the list, the one just added included.
        const int count = frame.FavoriteWnd().List().ItemCount();
        OpenFavoriteAt(frame, (cycle * 7) % count);
        cycleRow.samples.push_back(NowMs() - start);
        if (cycle + 1 == 1 || cycle + 1 == kSettledCycles || (cycle + 1) % 100 == 0) {
            const Standing now = TakeStanding(frame);
            if (cycle + 1 == 1) first = now;
            if (cycle + 1 == kSettledCycles) settled = now;
            progress.push_back(Format("after cycle %d: private %.1f MB, working set %.1f MB, the panel's previews %.1f MB",
                cycle + 1, now.memory.privateBytes / 1048576.0, now.memory.workingSet / 1048576.0,
                now.previewBytes / 1048576.0));
        }
    }
    const Standing last = TakeStanding(frame);
    if (!answerer.Seen().empty() && answerer.Seen().size() != static_cast<size_t>(cycles))
        throw std::runtime_error("a dialog other than the name dialog came up");

    // Memory from the settled standing on: what rises beyond the previews of the favorites added since
    // is what the day's use leaves behind.
    const int spanCycles = std::max(1, cycles - kSettledCycles);
    const double privateRise = (static_cast<double>(last.memory.privateBytes) - settled.memory.privateBytes) / 1048576.0;
    const double workingRise = (static_cast<double>(last.memory.workingSet) - settled.memory.workingSet) / 1048576.0;
    const double previewRise = (static_cast<double>(last.previewBytes) - settled.previewBytes) / 1048576.0;
    const bool objectsKept = NoneAbove(last.objects, first.objects);
    cycleRow.notes = Format("%d cycles: capture, add through the dialog, open; objects %s the first cycle's; "
                            "memory beyond the previews %+.1f KB per cycle",
        cycles, objectsKept ? "not above" : "ABOVE", std::max(privateRise, workingRise - previewRise) * 1024.0 / spanCycles);
    overlayRow.notes = Format("%d openings: region and window, finished and cancelled (Escape)", overlaysDone);
    cycleRow.details.push_back(DescribeCounts(first.objects, last.objects) + " (after the first cycle -> the last)");
    cycleRow.details.insert(cycleRow.details.end(), progress.begin(), progress.end());
    cycleRow.details.push_back(Format("from cycle %d to %d (%d favorites added): private %+.1f MB; working set %+.1f MB, "
                                      "of it the panel's previews %+.1f MB, the rest %+.1f MB",
        kSettledCycles, cycles, last.favorites - settled.favorites, privateRise, workingRise, previewRise,
        workingRise - previewRise));
    return {cycleRow, overlayRow};
}

#endif

} // namespace

void AddDayScenarios(std::vector<Scenario>& list)
{
#ifdef KESTRAVA_BENCH_HAS_DAY
    list.push_back({"day", "a day's use: 500 cycles of capture, add, open and 200 overlays; memory and objects", "",
        RunDay});
#else
    list.push_back({"day", "a day's use: 500 cycles of capture, add, open and 200 overlays; memory and objects",
        "the favorites panel or the capture overlay is not in this build", nullptr});
#endif
}

} // namespace bench
