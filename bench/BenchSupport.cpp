/*
 * Takes the benchmark's measurements (time, CPU, memory, objects, images sent to the X server) and
 * does the message pumping and painting that bring the program to rest between them. Where the
 * system's own counter is missing or reads 0, as under Wine, a figure is built another way: from
 * /proc through drive Z:, or by walking the address space. Times are kept as samples in
 * milliseconds, which Summarize reduces to median and range and MemcpyBaseline puts beside a plain
 * copy. Some results are kept in function statics for the life of the process: the clock
 * frequency, the Linux process id, the baselines and the display context.
 */
#include "bench/BenchSupport.h"

#include "kit/Handles.h"

#include <psapi.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace bench {

int64_t QpcNow()
{
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double QpcToMs(int64_t ticks)
{
    // The frequency is fixed while the system runs, so it is asked for once. At 10,000,000 ticks a
    // second, 25,000 ticks are 2.5 ms.
    static const double frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(ticks) * 1000.0 / frequency;
}

double NowMs() { return QpcToMs(QpcNow()); }

double ProcessCpuMs()
{
    FILETIME creation{}, exit{}, kernel{}, user{};
    ::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user);
    auto ticks = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0; // 100 ns units
}

namespace {

// The whole of a small file that does not know its size, as the files under /proc.
bool ReadSmallFile(const std::wstring& path, std::string& text)
{
    // Sharing for writing lets the file be opened while another process holds it open to write, as
    // a live counter does.
    kit::UniqueKernelHandle file = kit::AdoptFile(::CreateFileW(path.c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    text.clear();
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
    // True also for a file that is empty; callers check the length they need.
    return true;
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

} // namespace

std::string EnvironmentText(const char* name)
{
    char buffer[512];
    const DWORD length = ::GetEnvironmentVariableA(name, buffer, sizeof(buffer));
    // When the buffer is too small the call returns the size it needs, so a value of 512
    // characters or more is treated as not set.
    return length > 0 && length < sizeof(buffer) ? std::string(buffer, length) : std::string();
}

// Adds up the threads' schedstat figures, and turns to the coarser stat of the whole process only
// if not one of them could be read.
double LinuxProcessCpuMs(const std::string& pid)
{
    if (pid.empty()) return -1;
    const std::wstring process = L"Z:\\proc\\" + Widen(pid);
    // The first number of each thread's schedstat is its run time in nanoseconds.
    double nanoseconds = 0;
    bool counted = false;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((process + L"\\task\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.cFileName[0] == L'.') continue;
            std::string text;
            // A thread can end between the listing and the read; it is left out of the sum.
            if (!ReadSmallFile(process + L"\\task\\" + found.cFileName + L"\\schedstat", text) || text.empty()) continue;
            nanoseconds += std::strtod(text.c_str(), nullptr);
            counted = true;
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    if (counted) return nanoseconds / 1e6;
    // stat: utime and stime are the 14th and 15th fields, after the name in parentheses, in ticks of 10 ms.
    std::string stat;
    if (!ReadSmallFile(process + L"\\stat", stat)) return -1;
    // The name may itself hold spaces and parentheses, so the fields are counted from the last
    // closing one.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    const char* at = stat.c_str() + close + 1;
    char* end = nullptr;
    double ticks = 0;
    // Starts at field 3, the state letter, which is stepped over by hand. Fields 4 to 13 are
    // parsed only to move on. With 120 and 30 in fields 14 and 15 the sum is 150 ticks, or 1500
    // ms.
    for (int field = 3; field <= 15; ++field) {
        const double value = std::strtod(at, &end);
        // No number could be read: the line is shorter than expected.
        if (end == at && field > 3) return -1;
        if (field == 3) {
            // The state, a letter.
            while (*at == ' ') ++at;
            ++at;
            continue;
        }
        if (field >= 14) ticks += value;
        at = end;
    }
    return ticks * 10.0;
}

double OwnCpuMs()
{
    // Worked out at the first call and kept, so a later change of KV_BENCH_PID has no effect.
    static const std::string pid = [] {
        const std::string named = EnvironmentText("KV_BENCH_PID");
        std::string comm;
        // Only when that process is this program: a process id from an older run names another.
        if (named.empty() || !ReadSmallFile(L"Z:\\proc\\" + Widen(named) + L"\\comm", comm)) return std::string();
        // Only the beginning is compared: the kernel cuts the name to 15 characters and the file
        // ends in a newline.
        return comm.rfind("kestrava-bench", 0) == 0 ? named : std::string();
    }();
    const double fromProc = pid.empty() ? -1 : LinuxProcessCpuMs(pid);
    return fromProc >= 0 ? fromProc : ProcessCpuMs();
}

namespace {

bool ReadCountsOnce(const std::wstring& path, uint64_t (&values)[4])
{
    std::string text;
    // The file must hold at least the four 64-bit values, 32 bytes; anything shorter counts as
    // unreadable.
    if (!ReadSmallFile(path, text) || text.size() < sizeof(values)) return false;
    std::memcpy(values, text.data(), sizeof(values));
    return true;
}

} // namespace

// Polls the counter file until its first value is even and the same in three successive
// comparisons, or 100 tries are used up. `available` stays false when no file is named or a read
// fails.
XImageCounts ReadXImageCounts()
{
    XImageCounts counts;
    const std::string file = EnvironmentText("KV_XCOUNT_FILE");
    if (file.empty()) return counts;
    const std::wstring path = Widen(file);
    uint64_t last[4] = {};
    int steady = 0;
    // The counter hears of a request once the server has dispatched it; the GetPixel of PaintAndSync has
    // waited for that, so the figures settle within a few milliseconds.
    for (int attempt = 0; attempt < 100 && steady < 3; ++attempt) {
        uint64_t now[4] = {};
        if (!ReadCountsOnce(path, now)) return counts;
        // The first value serves as the change marker. An odd one never counts as steady, and any
        // change starts the count of three again.
        if (now[0] % 2 == 0 && now[0] == last[0]) {
            ++steady;
        } else {
            steady = 0;
        }
        std::memcpy(last, now, sizeof(now));
        ::Sleep(10);
    }
    counts.available = true;
    counts.requests = last[1];
    counts.pixels = last[2];
    return counts;
}

namespace {

// Private bytes as Windows counts them: the committed pages of the process's address space that are
// its own (not images or mapped files), added up region by region. Wine does not fill in the
// counter, but it keeps the regions as Windows does.
size_t CommittedPrivateBytes()
{
    size_t total = 0;
    const uint8_t* at = nullptr;
    MEMORY_BASIC_INFORMATION region{};
    // VirtualQuery returns 0 past the end of the address space, which ends the walk.
    while (::VirtualQuery(at, &region, sizeof(region)) == sizeof(region)) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const uint8_t* next = static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize;
        // Guards against an endless loop should the address wrap around or not advance.
        if (next <= at) break;
        at = next;
    }
    return total;
}

} // namespace

MemoryUse ProcessMemory()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
        sizeof(counters));
    MemoryUse use{counters.PrivateUsage, counters.WorkingSetSize};
    if (use.privateBytes == 0) {
        use.privateBytes = CommittedPrivateBytes();
        // Stays false if the walk found nothing either; DescribeMemory then prints the private
        // bytes as not available.
        use.privateCounted = use.privateBytes != 0;
    }
    return use;
}

std::string DescribeMemory(const MemoryUse& use)
{
    if (use.privateCounted)
        return Format("private %.1f MB (committed, counted), working set %.1f MB", use.privateBytes / 1048576.0,
            use.workingSet / 1048576.0);
    if (use.privateBytes != 0) return Format("private %.1f MB", use.privateBytes / 1048576.0);
    return Format("working set %.1f MB (private n/a)", use.workingSet / 1048576.0);
}

namespace {

BOOL CALLBACK CountChild(HWND, LPARAM lp)
{
    ++*reinterpret_cast<int*>(lp);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM lp)
{
    // EnumChildWindows visits the children's children as well, so CountChild only counts and does
    // not descend itself.
    ++*reinterpret_cast<int*>(lp);
    ::EnumChildWindows(window, &CountChild, lp);
    return TRUE;
}

// Indexed by kit::HandleKind, so the names must stand in the order of the enumeration. The
// assertion below checks their number, not their order.
constexpr const char* kHandleKindNames[] = {"GDI objects", "memory DCs", "icons", "cursors", "image lists", "window DCs",
    "kernel handles", "SQLite statements", "SQLite connections"};
static_assert(sizeof(kHandleKindNames) / sizeof(kHandleKindNames[0]) == static_cast<size_t>(kit::HandleKind::Count),
    "a name for every kind of handle");

} // namespace

ObjectCounts CountObjects()
{
    ObjectCounts counts;
    counts.systemGdi = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    counts.systemUser = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    // Every window of the process belongs to this thread.
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountTopLevel, reinterpret_cast<LPARAM>(&counts.windows));
    for (int kind = 0; kind < static_cast<int>(kit::HandleKind::Count); ++kind)
        counts.held[kind] = kit::LiveHandles(static_cast<kit::HandleKind>(kind));
    return counts;
}

std::string DescribeCounts(const ObjectCounts& before, const ObjectCounts& after)
{
    std::string text;
    // Only when all four figures are 0 is the system taken not to count; a single zero is printed
    // as a real value.
    if (before.systemGdi != 0 || after.systemGdi != 0 || before.systemUser != 0 || after.systemUser != 0) {
        text = Format("GDI %lu -> %lu, USER %lu -> %lu, ", before.systemGdi, after.systemGdi, before.systemUser,
            after.systemUser);
    } else {
        text = "GDI and USER n/a (the system counts 0), ";
    }
    text += Format("windows %d -> %d; held by the kit:", before.windows, after.windows);
    for (int kind = 0; kind < static_cast<int>(kit::HandleKind::Count); ++kind)
        text += Format(" %s %ld -> %ld%s", kHandleKindNames[kind], before.held[kind], after.held[kind],
            kind + 1 < static_cast<int>(kit::HandleKind::Count) ? "," : "");
    return text;
}

// Takes a copy because it sorts. An even number of samples gives the mean of the middle two: 4, 1,
// 3, 2 gives 2.5. No samples give zeros.
Summary Summarize(std::vector<double> samples)
{
    Summary s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.min = samples.front();
    s.max = samples.back();
    return s;
}

// %g drops trailing zeros, so a target of 16.0 is shown as "<= 16".
Row::Row(std::string figure, SIZE frame, double targetMs)
    : figure(std::move(figure)), frame(frame), target(targetMs > 0 ? Format("<= %g", targetMs) : ""),
      targetMs(targetMs)
{
}

// The result is kept per size, so `runs` counts only at the first call for that size.
Summary MemcpyBaseline(SIZE size, int runs)
{
    static std::map<std::pair<LONG, LONG>, Summary> measured;
    const auto key = std::make_pair(size.cx, size.cy);
    if (auto found = measured.find(key); found != measured.end()) return found->second;

    // Widened before multiplying, so that the product is not formed in 32 bits. A 3840x2160 frame
    // is 33,177,600 bytes.
    const size_t bytes = static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * 4;
    // Both buffers are written once first, so that the copies measure copying, not page faults.
    std::unique_ptr<unsigned char[]> source(new unsigned char[bytes]);
    std::unique_ptr<unsigned char[]> target(new unsigned char[bytes]);
    for (size_t i = 0; i < bytes; ++i) source[i] = static_cast<unsigned char>(i * 31);
    std::memset(target.get(), 0, bytes);
    std::vector<double> samples;
    volatile unsigned char sink = 0;
    // At least five copies, also in quick mode with its two runs.
    for (int i = 0; i < std::max(runs, 5); ++i) {
        const double start = NowMs();
        std::memcpy(target.get(), source.get(), bytes);
        samples.push_back(NowMs() - start);
        // Reading the target into a volatile keeps the compiler from dropping a copy whose result
        // nobody uses.
        sink = sink + target[static_cast<size_t>(i) % bytes];
    }
    return measured[key] = Summarize(samples);
}

SIZE ScreenSize() { return SIZE{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

// A quit message is removed like any other and ends nothing here, so a caller is not told of it.
void PumpPending()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void Settle(DWORD ms)
{
    const double end = NowMs() + ms;
    for (double now = NowMs(); now < end; now = NowMs()) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now) + 1, QS_ALLINPUT);
        PumpPending();
    }
}

// Paints only what is already invalid: nothing is invalidated here, so a window without a pending
// update is not drawn again.
bool PaintAndSync(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    // A one-pixel read from the display waits until the X server has everything drawn before it.
    RECT rc{};
    ::GetWindowRect(window, &rc);
    // Created once and kept for the life of the process, so later calls do not pay for a new
    // context.
    static HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    ::GetPixel(display, rc.left, rc.top);
    return ::GetUpdateRect(window, nullptr, FALSE) == FALSE;
}

WorkDir::WorkDir(const std::wstring& name)
{
    wchar_t current[MAX_PATH] = L"";
    ::GetCurrentDirectoryW(MAX_PATH, current);
    previous = current;
    wchar_t temp[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, temp);
    // The process id keeps runs at the same time apart.
    path = std::wstring(temp) + L"kestrava-bench-" + name + L"-" + std::to_wstring(::GetCurrentProcessId());
    // Ids are reused, so a folder left by an earlier process may have this very name.
    RemoveTree(path);
    ::CreateDirectoryW(path.c_str(), nullptr);
    ::SetCurrentDirectoryW(path.c_str());
}

WorkDir::~WorkDir()
{
    ::SetCurrentDirectoryW(previous.c_str());
    // Must follow the change of directory: Windows does not remove a folder that is a process's
    // current directory.
    RemoveTree(path);
}

// One colour channel each from x, y and x ^ y, modulo 256. For x = 10, y = 3 they are 70, 15 and
// 27, giving 0x00460F1B.
uint32_t BenchPattern(int x, int y)
{
    return (static_cast<uint32_t>(x * 7) & 0xFF) << 16 | (static_cast<uint32_t>(y * 5) & 0xFF) << 8 |
        (static_cast<uint32_t>((x ^ y) * 3) & 0xFF);
}

std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Longer results are cut to 511 characters, so long texts are put together from several calls,
    // as DescribeCounts does.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

} // namespace bench
