// The benchmark's measuring tools: clocks, samples and their summary, the memcpy baseline, process
// memory, painting until the screen shows the result, and a private working directory.
#pragma once

#include "kit/Handles.h"
#include "tests/SharedSupport.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Options {
    int runs = 7;           // samples per figure
    bool quick = false;     // few samples and small workloads: checks that every scenario runs
    int moves = 500;        // mouse moves per overlay drag
    int favorites = 1000;   // favorites in the database of the start-up and add figures
    std::wstring dataDir;   // where the large database fixture is kept between runs
    std::wstring exePath;   // this program, for the scenarios that start it again as a child
};

// Wall clock in milliseconds, from QueryPerformanceCounter.
double NowMs();
int64_t QpcNow();
double QpcToMs(int64_t ticks);
// User + kernel time of the whole process, in milliseconds.
double ProcessCpuMs();
// CPU time (user + system, all threads) of the Linux process `pid`, read from /proc
// through Wine's Z: drive: the run time the scheduler counts per thread in nanoseconds where the kernel
// keeps it (schedstat), else the clock ticks of stat. Negative when there is no such process or no
// /proc (not under Wine).
double LinuxProcessCpuMs(const std::string& pid);
// This process's CPU time as LinuxProcessCpuMs counts it, where bench.sh named its Linux process id
// (KV_BENCH_PID), else ProcessCpuMs.
double OwnCpuMs();
// The value of an environment variable, empty when it is not set.
std::string EnvironmentText(const char* name);

// The images put to the X server by any client, as the counter beside the benchmark sees them
// (bench/linux/XImageCounter.c; its file is named by KV_XCOUNT_FILE).
struct XImageCounts {
    bool available = false;
    uint64_t requests = 0; // PutImage and ShmPutImage requests
    uint64_t pixels = 0;   // width x height of the parts they put
};
// Waits until the counter has seen every request the server dispatched so far (its figures stand still
// for a moment), then reads them.
XImageCounts ReadXImageCounts();

// Private bytes of the process (PROCESS_MEMORY_COUNTERS_EX::PrivateUsage), and its working set. Wine
// fills PrivateUsage from the process's swap use, so there it reads 0; the committed private regions
// of the address space are added up instead.
struct MemoryUse {
    size_t privateBytes = 0;
    size_t workingSet = 0;
    bool privateCounted = false; // privateBytes added up from the address space (the counter read 0)
};
MemoryUse ProcessMemory();
// "private 12.3 MB", with the working set beside it where the private bytes were counted.
std::string DescribeMemory(const MemoryUse& use);

// The GDI and USER objects of the process: as the system counts them (GetGuiResources, which reads 0
// where the system does not count them, as under Wine), the windows of this thread counted one by one,
// and the handles the kit's owning types hold, by kind.
struct ObjectCounts {
    DWORD systemGdi = 0;
    DWORD systemUser = 0;
    int windows = 0;
    long held[static_cast<int>(kit::HandleKind::Count)] = {};
};
ObjectCounts CountObjects();
// "GDI 12 -> 12, USER 30 -> 30, windows 41 -> 41, held: GDI objects 20 -> 20, ...".
std::string DescribeCounts(const ObjectCounts& before, const ObjectCounts& after);

struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
};
Summary Summarize(std::vector<double> samples);

// One line of the table.
struct Row {
    // `targetMs` 0: the figure is only reported.
    Row(std::string figure, SIZE frame, double targetMs = 0);

    std::string figure;
    SIZE frame{0, 0};          // the frame the memcpy baseline copies (W x H x 4 bytes)
    std::vector<double> samples; // milliseconds
    std::string target;         // e.g. "<= 1.0"; empty when the figure is only reported
    double targetMs = 0;        // 0: no target
    std::string notes;          // extra measures (CPU, memory, late moves)
    std::vector<std::string> details; // longer findings, printed under the table
};

// The median time of copying one frame of `size` with memcpy, measured now (cached per size).
Summary MemcpyBaseline(SIZE size, int runs);

SIZE ScreenSize();

// Paints the window and its children now, then reads one pixel of it back from the display, so that
// what was drawn has reached the X server. False when an update region is left.
bool PaintAndSync(HWND window);
// Dispatches whatever is queued, without waiting.
void PumpPending();
// Dispatches whatever arrives for `ms` milliseconds.
void Settle(DWORD ms);

// A fresh directory made the working directory for the object's lifetime.
class WorkDir {
public:
    explicit WorkDir(const std::wstring& name);
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::wstring& Path() const { return path; }

private:
    std::wstring path;
    std::wstring previous;
};
using test::RemoveTree;

// The benchmark's images: a pattern that differs from pixel to pixel (for test::MakePattern).
uint32_t BenchPattern(int x, int y);

std::string Format(const char* format, ...);

} // namespace bench
