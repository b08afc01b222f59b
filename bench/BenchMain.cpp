// kestrava-bench: drives the real frame, overlay, viewer, database and panel in this process, on the
// real display, and prints one table of figures beside a memcpy baseline measured in the same run.
//
//   kestrava-bench [--quick] [--runs N] [--moves N] [--favorites N] [--data DIR] [--only NAME]... [--list]
#include "app/Program.h"
#include "bench/Scenario.h"
#include "app/Session.h"
#include "kit/Module.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bench {

FrameFixture::FrameFixture(const std::wstring& name, bool createWorkDir)
{
    // Must come before the session starts: WorkDir changes the current directory, and the
    // session's file is to lie there.
    if (createWorkDir) workDir = std::make_unique<WorkDir>(name);
    session = std::make_unique<app::Session>();
    session->Start();
    CKVFrameWnd& frame = session->Frame();
    frame.ShowWindow(SW_SHOWNORMAL);
    ::SetForegroundWindow(frame.Handle());
    // Showing and activating queue messages of their own. They are handled and painted here, so
    // that they do not fall into the first measurement.
    PumpPending();
    PaintAndSync(frame.Handle());
}

// Takes things down in the reverse order: window, leftover messages, session, then the folder.
FrameFixture::~FrameFixture()
{
    if (Handle() != nullptr && ::IsWindow(Handle())) ::DestroyWindow(Handle());
    // The top-level frame posts the quit message when it goes; the benchmark goes on.
    PumpPending();
    MSG quit;
    // A quit message still queued would end the next message loop that reads it.
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // The session's file lies in the work folder, which cannot be removed while the file is open: a
    // day's use leaves gigabytes there.
    session.reset();
    // Also returns to the previous directory. Does nothing when the fixture was made without a
    // folder.
    workDir.reset();
}

// Brings the frame back from minimized or maximized and returns after it has been painted, so a
// scenario can start from a settled picture.
void RestoreFrame(CKVFrameWnd& frame)
{
    frame.ShowWindow(SW_RESTORE);
    ::SetForegroundWindow(frame.Handle());
    PumpPending();
    PaintAndSync(frame.Handle());
}

namespace {

void ReportStarted()
{
    // The clock is read first, because counting the memory may walk the whole address space and
    // would add to the start-up time.
    const int64_t at = QpcNow();
    const MemoryUse memory = ProcessMemory();
    // One line of four numbers for the process that started this one: clock ticks, private bytes,
    // working set, and 1 where the private bytes were counted. The ticks are comparable between
    // processes, so the reader can subtract its own start reading.
    std::printf("%lld %llu %llu %d\n", static_cast<long long>(at), static_cast<unsigned long long>(memory.privateBytes),
        static_cast<unsigned long long>(memory.workingSet), memory.privateCounted ? 1 : 0);
    // Output to a pipe is buffered; without the flush the line would wait there through the
    // teardown that follows.
    std::fflush(stdout);
}

} // namespace

// Start-up as seen from inside the new process. Without a frame it reports at once, which gives
// the cost of the bare process. The result is 0 only when the frame was completely painted, or
// when no frame was asked for.
int RunStartupChild(bool withFrame)
{
    if (!withFrame) {
        ReportStarted();
        return 0;
    }
    kit::MessageLoop loop;
    kit::g_module.AddMessageLoop(&loop);
    int painted = 0;
    {
        // The inner scope destroys the session before the message loop is removed below.
        app::Session session;
        if (session.Start() != nullptr) {
            CKVFrameWnd& frame = session.Frame();
            frame.ShowWindow(SW_SHOWNORMAL);
            // The first picture: every message the start-up queued is handled and nothing is left to paint.
            for (int i = 0; i < 100 && !painted; ++i) {
                PumpPending();
                // PaintAndSync is false while an update region is left, so another round of
                // messages and painting follows, at most 100 in all.
                painted = PaintAndSync(frame.Handle()) ? 1 : 0;
            }
            // Reported before the window is destroyed, so the teardown is in neither the time nor
            // the memory.
            ReportStarted();
            ::DestroyWindow(frame.Handle());
        }
    }
    kit::g_module.RemoveMessageLoop();
    return painted ? 0 : 1;
}

namespace {

void PrintTable(const std::vector<Row>& rows, const std::vector<std::string>& pending, const Options& options)
{
    const SIZE screen = ScreenSize();
    std::printf("Kestrava benchmark: screen %ldx%ld, %d runs per figure%s; times in ms, median [min-max]\n",
        screen.cx, screen.cy, options.runs, options.quick ? " (quick mode: the figures mean nothing)" : "");
    std::printf("baseline: memcpy of one frame of W x H x 4 bytes, measured in this run; ratio = figure / baseline\n\n");
    std::printf("%-32s %-9s %-9s %9s %-19s %9s %8s %-8s %-6s %s\n", "figure", "screen", "frame", "median",
        "[min-max]", "memcpy", "ratio", "target", "", "notes");
    for (const Row& row : rows) {
        const Summary s = Summarize(row.samples);
        // Measured at the first row of each frame size and taken from the cache afterwards, so the
        // copying happens after all scenarios have run.
        const Summary base = MemcpyBaseline(row.frame, options.runs);
        // Made into one string first, so that the column width applies to the whole range and not
        // to its numbers.
        const std::string range = Format("[%.2f-%.2f]", s.min, s.max);
        const std::string frameText = Format("%ldx%ld", row.frame.cx, row.frame.cy);
        const std::string screenText = Format("%ldx%ld", screen.cx, screen.cy);
        // Rows without a target get no verdict; a median equal to the target counts as met.
        const char* verdict = row.targetMs <= 0 ? "" : (s.median <= row.targetMs ? "met" : "MISSED");
        std::printf("%-32s %-9s %-9s %9.2f %-19s %9.3f %8.1f %-8s %-6s %s\n", row.figure.c_str(),
            screenText.c_str(), frameText.c_str(), s.median, range.c_str(), base.median,
            base.median > 0 ? s.median / base.median : 0.0, row.target.c_str(), verdict, row.notes.c_str());
    }
    for (const std::string& line : pending) std::printf("%-32s pending: not in this build yet\n", line.c_str());
    for (const Row& row : rows) {
        if (row.details.empty()) continue;
        std::printf("\n%s:\n", row.figure.c_str());
        for (const std::string& line : row.details) std::printf("    %s\n", line.c_str());
    }
    std::fflush(stdout);
}

std::wstring Widen(const char* text)
{
    std::wstring wide;
    // Each byte becomes one wide character of the same value. The step through unsigned char keeps
    // 0xE9 at 0x00E9 instead of sign-extending it to 0xFFE9.
    for (const char* c = text; *c; ++c) wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return wide;
}

int Usage()
{
    std::fprintf(stderr,
        "usage: kestrava-bench [--quick] [--runs N] [--moves N] [--favorites N] [--data DIR] [--only NAME]... "
        "[--list]\n");
    return 2;
}

} // namespace
} // namespace bench

// Runs either as the child that reports its own start-up or as the benchmark itself. Exit codes: 0
// when every scenario that ran gave a figure, 1 when one gave none or the child's frame was not
// painted, 2 for a wrong command line.
int main(int argc, char** argv)
{
    using namespace bench;
    // As the program starts: the start-up child measures this too.
    app::StartProgram(::GetModuleHandleW(nullptr));

    Options options;
    bool list = false;
    bool child = false;
    bool childFrame = true;
    bool runsGiven = false;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch below and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--quick") {
            options.quick = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--startup-child") {
            // The two child switches are left out of the usage text: they are for a program that
            // starts this one and reads the line ReportStarted prints.
            child = true;
        } else if (arg == "--process-child") {
            child = true;
            childFrame = false;
        } else if (arg == "--runs" && hasValue) {
            options.runs = std::atoi(argv[++i]);
            runsGiven = true;
        } else if (arg == "--moves" && hasValue) {
            options.moves = std::atoi(argv[++i]);
        } else if (arg == "--favorites" && hasValue) {
            options.favorites = std::atoi(argv[++i]);
        } else if (arg == "--data" && hasValue) {
            options.dataDir = Widen(argv[++i]);
        } else if (arg == "--only" && hasValue) {
            only.push_back(argv[++i]);
        } else {
            return Usage();
        }
    }
    // Applied after all arguments are read, so the position of --quick does not matter. An
    // explicit --runs wins, but moves and favorites are replaced: "--quick --runs 5 --moves 100"
    // gives 5 runs and 20 moves.
    if (options.quick) {
        if (!runsGiven) options.runs = 2;
        options.moves = 20;
        options.favorites = 20;
    }
    // atoi gives 0 for text that is not a number, so "--runs abc" is turned away here too.
    if (options.runs < 1) return Usage();
    wchar_t exe[MAX_PATH] = L"";
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    options.exePath = exe;

    int result = 0;
    if (child) {
        result = RunStartupChild(childFrame);
    } else {
        std::vector<Scenario> scenarios;
        AddCaptureScenarios(scenarios);
        AddViewerScenarios(scenarios);
        AddFavoriteScenarios(scenarios);
        AddDayScenarios(scenarios);
        AddEditorScenarios(scenarios);

        kit::MessageLoop loop;
        kit::g_module.AddMessageLoop(&loop);
        std::vector<Row> rows;
        std::vector<std::string> pending;
        for (const Scenario& scenario : scenarios) {
            if (!only.empty() && std::find(only.begin(), only.end(), scenario.name) == only.end()) continue;
            if (list) {
                // The joined string is a temporary that lives until the end of this statement, so
                // its c_str() is still valid while printf reads it.
                std::printf("%-22s %s%s\n", scenario.name.c_str(), scenario.description.c_str(),
                    scenario.pending.empty() ? "" : (" [pending: " + scenario.pending + "]").c_str());
                continue;
            }
            // A pending scenario is listed under the table and does not change the exit code.
            if (!scenario.pending.empty()) {
                pending.push_back(scenario.name + " (" + scenario.pending + ")");
                continue;
            }
            // Progress and failures go to stderr, which leaves stdout to the table.
            std::fprintf(stderr, "kestrava-bench: %s\n", scenario.name.c_str());
            std::vector<Row> produced;
            // An exception costs only this scenario: `produced` stays empty, the exit code becomes
            // 1 and the next scenario runs.
            try {
                produced = scenario.run(options);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "kestrava-bench: %s failed: %s\n", scenario.name.c_str(), e.what());
            }
            if (produced.empty()) {
                std::fprintf(stderr, "kestrava-bench: %s produced no figure\n", scenario.name.c_str());
                result = 1;
            }
            rows.insert(rows.end(), produced.begin(), produced.end());
        }
        if (!list) PrintTable(rows, pending, options);
        kit::g_module.RemoveMessageLoop();
    }

    app::EndProgram();
    return result;
}
