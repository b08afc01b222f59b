// Owning handle types: one movable, non-copyable template and a one-line alias per kind of handle, plus
// small guards for the releases that need two values (GetDC/ReleaseDC, BeginPaint/EndPaint), for
// SelectObject, for the clipboard's open/close and for any other undo at the end of a scope.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdint>
#include <utility>

namespace kit {

// How many handles of each kind the owning types below hold at this moment. A count that keeps
// rising over a long session is a leak of whatever owns them; the figure is also what the benchmark
// reports where the system does not count a process's GDI and USER objects (Wine answers 0).
enum class HandleKind { GdiObject, MemoryDC, Icon, Cursor, ImageList, WindowDC, Kernel, SqliteStatement, SqliteConnection, Count };

namespace detail {
inline std::atomic<long> g_liveHandles[static_cast<int>(HandleKind::Count)];
inline void CountHandle(HandleKind kind, long change)
{
    g_liveHandles[static_cast<int>(kind)].fetch_add(change, std::memory_order_relaxed);
}
} // namespace detail

inline long LiveHandles(HandleKind kind) { return detail::g_liveHandles[static_cast<int>(kind)].load(std::memory_order_relaxed); }

template <class Handle, class Traits>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle(handle)
    {
        if (handle != nullptr) detail::CountHandle(Traits::kKind, 1);
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    // Moves change who holds the handle, not how many are held.
    UniqueHandle(UniqueHandle&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle = other.handle;
            other.handle = nullptr;
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }

    // Gives the handle up without closing it, for when the system takes ownership.
    Handle release()
    {
        Handle result = handle;
        if (result != nullptr) detail::CountHandle(Traits::kKind, -1);
        handle = nullptr;
        return result;
    }

    void reset(Handle newHandle = nullptr)
    {
        if (handle == newHandle) return;
        if (handle != nullptr) {
            Traits::Close(handle);
            detail::CountHandle(Traits::kKind, -1);
        }
        if (newHandle != nullptr) detail::CountHandle(Traits::kKind, 1);
        handle = newHandle;
    }

private:
    Handle handle = nullptr;
};

struct GdiObjectTraits {
    static constexpr HandleKind kKind = HandleKind::GdiObject;
    static void Close(HGDIOBJ object) { ::DeleteObject(object); }
};
struct MemoryDCTraits {
    static constexpr HandleKind kKind = HandleKind::MemoryDC;
    static void Close(HDC dc) { ::DeleteDC(dc); }
};
struct IconTraits {
    static constexpr HandleKind kKind = HandleKind::Icon;
    static void Close(HICON icon) { ::DestroyIcon(icon); }
};
struct CursorTraits {
    static constexpr HandleKind kKind = HandleKind::Cursor;
    static void Close(HCURSOR cursor) { ::DestroyCursor(cursor); }
};
struct ImageListTraits {
    static constexpr HandleKind kKind = HandleKind::ImageList;
    static void Close(HIMAGELIST list) { ::ImageList_Destroy(list); }
};

// Threads, events, semaphores, processes and files: anything CloseHandle closes. A file that failed to
// open is INVALID_HANDLE_VALUE, not null; it is passed through AdoptFile so that no owner holds it.
struct KernelTraits {
    static constexpr HandleKind kKind = HandleKind::Kernel;
    static void Close(HANDLE handle) { ::CloseHandle(handle); }
};

using UniqueBitmap = UniqueHandle<HBITMAP, GdiObjectTraits>;
using UniquePen = UniqueHandle<HPEN, GdiObjectTraits>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiObjectTraits>;
using UniqueFont = UniqueHandle<HFONT, GdiObjectTraits>;
using UniqueRegion = UniqueHandle<HRGN, GdiObjectTraits>;
using UniqueDC = UniqueHandle<HDC, MemoryDCTraits>; // from CreateCompatibleDC or CreateDC
using UniqueIcon = UniqueHandle<HICON, IconTraits>;
using UniqueCursor = UniqueHandle<HCURSOR, CursorTraits>;
using UniqueImageList = UniqueHandle<HIMAGELIST, ImageListTraits>;
using UniqueKernelHandle = UniqueHandle<HANDLE, KernelTraits>;

inline UniqueKernelHandle AdoptFile(HANDLE file) { return UniqueKernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file); }

// Closes the handle now and says whether the system closed it cleanly: for a file written through, a
// failed close can be the first sign that the data did not reach the disk.
inline bool CloseNow(UniqueKernelHandle& handle)
{
    HANDLE closing = handle.release();
    return closing == nullptr || ::CloseHandle(closing) != FALSE;
}

// Runs an action when the scope is left, however it is left, unless dismissed first.
template <class Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit()
    {
        if (armed) action();
    }
    void Dismiss() { armed = false; }

private:
    Action action;
    bool armed = true;
};

// The clipboard, opened for `owner` and closed again when the scope is left. Programs that watch the
// clipboard open it for a moment whenever it changes, so opening may be tried a few times with a
// pause between tries. Whether it opened is what the object converts to.
class ClipboardScope {
public:
    explicit ClipboardScope(HWND owner, int tries = 1, DWORD pauseMs = 0)
    {
        for (int attempt = 0; attempt < tries && !opened; ++attempt) {
            if (attempt > 0) ::Sleep(pauseMs);
            opened = ::OpenClipboard(owner) != FALSE;
        }
    }
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;
    ~ClipboardScope()
    {
        if (opened) ::CloseClipboard();
    }
    explicit operator bool() const { return opened; }

private:
    bool opened = false;
};

// A window's client-area DC (GetDC), or the whole window's (GetWindowDC), released with ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND window, bool wholeWindow = false)
        : window(window), dc(wholeWindow ? ::GetWindowDC(window) : ::GetDC(window))
    {
        if (dc != nullptr) detail::CountHandle(HandleKind::WindowDC, 1);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC()
    {
        if (dc == nullptr) return;
        ::ReleaseDC(window, dc);
        detail::CountHandle(HandleKind::WindowDC, -1);
    }
    HDC get() const { return dc; }

private:
    HWND window; // not owned
    HDC dc;
};

class PaintDC {
public:
    explicit PaintDC(HWND window) : window(window) { dc = ::BeginPaint(window, &paint); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    ~PaintDC() { ::EndPaint(window, &paint); }
    HDC get() const { return dc; }
    const PAINTSTRUCT& info() const { return paint; }

private:
    HWND window; // not owned
    PAINTSTRUCT paint{};
    HDC dc = nullptr;
};

// Selects an object into a DC and puts the previous one back when it goes out of scope.
class SelectObjectGuard {
public:
    SelectObjectGuard(HDC dc, HGDIOBJ object) : dc(dc), previous(object ? ::SelectObject(dc, object) : nullptr) {}
    SelectObjectGuard(const SelectObjectGuard&) = delete;
    SelectObjectGuard& operator=(const SelectObjectGuard&) = delete;
    ~SelectObjectGuard()
    {
        if (previous != nullptr) ::SelectObject(dc, previous);
    }

private:
    HDC dc; // not owned
    HGDIOBJ previous;
};

namespace detail {
// Whether the display's pixels are 32-bit: 1 or 0 once asked, -1 until then.
inline std::atomic<int> g_display32{-1};
} // namespace detail

// A context whose pixels are 32-bit: a 32-bit DIB section then holds exactly the pixels a bitmap
// compatible with it would, and is made and drawn in without going through the display driver.
// For the display's contexts (window, screen and memory contexts alike) the answer is kept: Wine
// reads the display mode anew for every BITSPIXEL query, which costs about half a millisecond, more
// than drawing a picture button. It changes only with the display mode (ForgetDisplayFormat).
inline bool Is32BitDevice(HDC dc)
{
    const bool display = ::GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
    if (display) {
        const int known = detail::g_display32.load(std::memory_order_relaxed);
        if (known >= 0) return known != 0;
    }
    const bool is32 = ::GetDeviceCaps(dc, BITSPIXEL) == 32 && ::GetDeviceCaps(dc, PLANES) == 1;
    if (display) detail::g_display32.store(is32 ? 1 : 0, std::memory_order_relaxed);
    return is32;
}
// The display mode changed (WM_DISPLAYCHANGE): the next Is32BitDevice asks again.
inline void ForgetDisplayFormat() { detail::g_display32.store(-1, std::memory_order_relaxed); }

// A memory DC with a bitmap selected into it; the bitmap is deselected before either is deleted.
class MemoryCanvas {
public:
    MemoryCanvas() = default;
    MemoryCanvas(HDC compatibleWith, int width, int height) { Create(compatibleWith, width, height); }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    ~MemoryCanvas() { Reset(); }

    void Create(HDC compatibleWith, int width, int height)
    {
        Reset();
        dc.reset(::CreateCompatibleDC(compatibleWith));
        bitmap.reset(::CreateCompatibleBitmap(compatibleWith, width, height));
        if (dc && bitmap) previous = ::SelectObject(dc.get(), bitmap.get());
    }
    // With a 32-bit top-down DIB section instead, whose pixels may also be written directly (after
    // GdiFlush, once GDI has drawn into it).
    void CreateTopDown32(HDC compatibleWith, int width, int height)
    {
        Reset();
        dc.reset(::CreateCompatibleDC(compatibleWith));
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap.reset(::CreateDIBSection(compatibleWith, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (dc && bitmap) {
            previous = ::SelectObject(dc.get(), bitmap.get());
            pixelBits = static_cast<uint32_t*>(bits);
        }
    }
    // A top-down 32-bit section on a 32-bit context, a compatible bitmap on any other.
    void CreateLike(HDC compatibleWith, int width, int height)
    {
        if (Is32BitDevice(compatibleWith)) {
            CreateTopDown32(compatibleWith, width, height);
        } else {
            Create(compatibleWith, width, height);
        }
    }
    void Reset()
    {
        if (previous != nullptr) ::SelectObject(dc.get(), previous);
        previous = nullptr;
        pixelBits = nullptr;
        bitmap.reset();
        dc.reset();
    }
    HDC get() const { return dc.get(); }
    HBITMAP bitmapHandle() const { return bitmap.get(); }
    // The DIB section's pixels, rows top first; null for a compatible bitmap.
    uint32_t* pixels() const { return pixelBits; }
    explicit operator bool() const { return dc && bitmap; }

private:
    UniqueDC dc;
    UniqueBitmap bitmap;
    HGDIOBJ previous = nullptr;
    uint32_t* pixelBits = nullptr; // owned by the bitmap
};

} // namespace kit
