#include "viewer/ImageExport.h"

#include "document/Document.h"

#include "kit/Handles.h"
#include "kit/Module.h"
#include "res/resource.h"

#include <string>
#include <utility>

namespace {

// Paint's window is looked for every 100 ms for at most about ten seconds; a Paint that never shows
// a window of its usual class gets nothing.
constexpr int kPaintWindowTries = 100;
constexpr DWORD kPaintWindowStepMs = 100;
// How long Paint may take after its window exists until it waits for input.
constexpr DWORD kPaintIdleTimeoutMs = 5000;
constexpr int kForegroundTries = 100;
constexpr DWORD kForegroundStepMs = 20;
// Programs that watch the clipboard open it for a moment whenever it changes or is asked for, so a copy
// made just then would be lost: the clipboard is asked for again for about a quarter of a second.
constexpr int kClipboardTries = 13;
constexpr DWORD kClipboardStepMs = 20;

kit::ClipboardScope OpenClipboardSoon(HWND owner) { return kit::ClipboardScope(owner, kClipboardTries, kClipboardStepMs); }

kit::UniqueBitmap CopyOfBitmap(HBITMAP bitmap)
{
    BITMAP description{};
    if (::GetObjectW(bitmap, sizeof(description), &description) == 0) return kit::UniqueBitmap();
    return kit::UniqueBitmap(static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
}

// Empties the open clipboard and hands it `copy` as CF_BITMAP; false when it is refused.
bool PlaceBitmap(kit::UniqueBitmap copy)
{
    ::EmptyClipboard();
    // The clipboard owns the copy once it accepts it; a refused copy stays ours and is destroyed.
    if (::SetClipboardData(CF_BITMAP, copy.get()) == nullptr) return false;
    copy.release();
    return true;
}

void SendKey(WORD virtualKey, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = flags;
    ::SendInput(1, &input, sizeof(input));
}

} // namespace

ClipboardCopy CopyBitmapToClipboard(HWND owner, HBITMAP bitmap)
{
    // Made before the clipboard is opened and emptied: a copy that cannot be made (a large image
    // without the memory for it) leaves the clipboard as it was, and holds it open no longer.
    kit::UniqueBitmap copy = CopyOfBitmap(bitmap);
    if (!copy) return ClipboardCopy::Failed;
    const kit::ClipboardScope clipboard = OpenClipboardSoon(owner);
    if (!clipboard) return ClipboardCopy::Busy;
    return PlaceBitmap(std::move(copy)) ? ClipboardCopy::Copied : ClipboardCopy::Failed;
}

ClipboardCopy CopyDocumentToClipboard(HWND owner, const Document& document)
{
    return CopyBitmapToClipboard(owner, document.Bitmap());
}

void ShowClipboardCopyNotice(HWND owner, ClipboardCopy result)
{
    if (result == ClipboardCopy::Copied) return;
    const std::wstring text = std::wstring(L"The image could not be copied.\n\n") +
        (result == ClipboardCopy::Busy
                ? L"Another program is using the clipboard, which still holds what it held before. Try again "
                  L"in a moment."
                : L"There is not enough memory for a copy of the image on the clipboard.");
    wchar_t title[256] = L"";
    ::LoadStringW(kit::g_module.ResourceInstance(), IDS_APP_TITLE, title, 256);
    ::MessageBoxW(owner, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

void SendBitmapToMSPaint(HWND owner, HBITMAP bitmap)
{
    // Paint gets the image by a paste: after a copy that did not happen it would get whatever the
    // clipboard held before, so it is not started then.
    const ClipboardCopy copied = CopyBitmapToClipboard(owner, bitmap);
    if (copied != ClipboardCopy::Copied) {
        ShowClipboardCopyNotice(owner, copied);
        return;
    }

    wchar_t systemDirectory[MAX_PATH] = L"";
    ::GetSystemDirectoryW(systemDirectory, MAX_PATH);
    // "<system directory>\\mspaint.exe"; joined directly, as %s in a wide format is narrow in C99 runtimes.
    const std::wstring path = std::wstring(systemDirectory) + L"\\" + L"mspaint.exe";

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
            &started)) {
        ::MessageBoxW(owner, L"Couldn't find mspaint program", L"", MB_OK);
        return;
    }
    const kit::UniqueKernelHandle process(started.hProcess);
    const kit::UniqueKernelHandle thread(started.hThread);

    HWND paint = nullptr;
    for (int attempt = 0; attempt < kPaintWindowTries && paint == nullptr; ++attempt) {
        ::Sleep(kPaintWindowStepMs);
        paint = ::FindWindowW(L"MsPaintApp", nullptr);
    }
    if (paint == nullptr) return;
    // The window may exist before Paint reads its input; the keys would be lost then. For a Paint
    // that ran before, this returns at once or times out harmlessly.
    ::WaitForInputIdle(process.get(), kPaintIdleTimeoutMs);

    if (!kit::ClipboardScope(owner)) return;
    if (!::SetForegroundWindow(paint)) return;

    // Activation completes asynchronously under some window systems; keys sent before it reach the
    // window that had the focus. Wait a bounded time for Paint to become the foreground window.
    for (int i = 0; i < kForegroundTries && ::GetForegroundWindow() != paint; ++i) ::Sleep(kForegroundStepMs);
    SendKey(VK_CONTROL, 0);
    SendKey('V', 0);
    SendKey('V', KEYEVENTF_KEYUP);
    SendKey(VK_CONTROL, KEYEVENTF_KEYUP);
}

void SendDocumentToMSPaint(HWND owner, const Document& document) { SendBitmapToMSPaint(owner, document.Bitmap()); }
