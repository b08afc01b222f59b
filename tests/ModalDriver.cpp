/*
 * Answers modal dialogs from a thread timer while the calling code is blocked in their loops. Each
 * tick finds the foremost dialog and gives it to the current step; once the steps run out, it
 * records and closes what else appears. Steps queued by Then share the noticed and answered lists
 * with Tick, so that a dialog is recorded and answered once even if it stays open over several
 * ticks.
 */
#include "tests/ModalDriver.h"

#include "res/resource.h"

#include <algorithm>

namespace test {

namespace {

// The timer callback gets no object pointer and finds the driver here, so only one driver can be
// active at a time.
ModalDriver* activeDriver = nullptr;

BOOL CALLBACK CollectDialog(HWND window, LPARAM lp)
{
    wchar_t name[16] = L"";
    ::GetClassNameW(window, name, 16);
    // A modal dialog disables its owner, so the enabled test skips an outer dialog in favour of
    // the one nested in it.
    if (::IsWindowVisible(window) && ::IsWindowEnabled(window) && std::wstring(name) == L"#32770") {
        *reinterpret_cast<HWND*>(lp) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectText(HWND child, LPARAM lp)
{
    wchar_t text[256] = L"";
    ::GetWindowTextW(child, text, 256);
    auto& all = *reinterpret_cast<std::wstring*>(lp);
    // Empty texts count once something has been collected: "A", "" and "B" give "A||B", while a
    // leading empty text leaves no separator.
    if (!all.empty()) all += L"|";
    all += text;
    return TRUE;
}

BOOL CALLBACK CollectStaticTexts(HWND child, LPARAM lp)
{
    wchar_t name[16] = L"";
    ::GetClassNameW(child, name, 16);
    if (std::wstring(name) == L"Static") {
        wchar_t text[2048] = L"";
        ::GetWindowTextW(child, text, 2048);
        *reinterpret_cast<std::wstring*>(lp) += text;
    }
    return TRUE;
}

// Ticks come often enough that answering a dialog adds little to a benchmark cycle that opens one.
constexpr UINT kTickMs = 30;

} // namespace

HWND ForemostDialog()
{
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring DialogTexts(HWND dialog)
{
    std::wstring all;
    ::EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&all));
    return all;
}

std::vector<std::wstring> ListBoxItems(HWND listBox)
{
    std::vector<std::wstring> items;
    const LRESULT count = ::SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring text(static_cast<size_t>(::SendMessageW(listBox, LB_GETTEXTLEN, i, 0)), L'\0');
        // LB_GETTEXTLEN does not count the terminating null that LB_GETTEXT writes.
        std::vector<wchar_t> buffer(text.size() + 1);
        ::SendMessageW(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
        items.emplace_back(buffer.data());
    }
    return items;
}

void PressEscape(HWND dialog)
{
    // The posted keys wait for the message loop, whereas the two sent messages are handled before
    // this function returns.
    HWND target = ::GetWindow(dialog, GW_CHILD);
    ::PostMessageW(target ? target : dialog, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::PostMessageW(target ? target : dialog, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ::SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void ClickButton(HWND dialog, int id) { ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

ModalDriver::ModalDriver(std::vector<Step> steps, DWORD timeoutMs)
    : steps(std::move(steps)), start(::GetTickCount()), timeoutMs(timeoutMs)
{
    activeDriver = this;
    // A timer without a window is dispatched by whichever message loop runs on this thread,
    // including a dialog's own. The system picks the id, which KillTimer needs later.
    timer = ::SetTimer(nullptr, 0, kTickMs, &ModalDriver::OnTimer);
}

ModalDriver::~ModalDriver()
{
    ::KillTimer(nullptr, timer);
    activeDriver = nullptr;
}

void CALLBACK ModalDriver::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (activeDriver) activeDriver->Tick();
}

void ModalDriver::Tick()
{
    HWND dialog = ForemostDialog();
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 is 0x200, or
    // 512 ms. No difference can exceed INFINITE, so that value never times out.
    if (::GetTickCount() - start > timeoutMs) {
        timedOut = true;
        if (dialog) ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return;
    }
    if (dialog == nullptr) return;
    if (next < steps.size()) {
        // A step that opens a nested modal loop is re-entered from it: advance first, so the nested
        // ticks go on with the following steps.
        const size_t current = next++;
        // An unfinished step is retried on the next tick unless nested ticks have moved on. With
        // current 2, next goes back from 3 to 2, but stays at 4 if a nested tick finished step 3.
        if (!steps[current](dialog) && next == current + 1) next = current;
        return;
    }
    if (Answered(dialog)) return;
    // Recorded once, but IDOK is sent again on each tick until the dialog goes away.
    if (Notice(dialog)) unexpected.push_back(DialogTexts(dialog));
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

bool ModalDriver::Notice(HWND dialog)
{
    if (std::find(noticed.begin(), noticed.end(), dialog) != noticed.end()) return false;
    noticed.push_back(dialog);
    std::wstring texts;
    ::EnumChildWindows(dialog, &CollectStaticTexts, reinterpret_cast<LPARAM>(&texts));
    seen.push_back(texts);
    return true;
}

bool ModalDriver::Answered(HWND dialog) const
{
    return std::find(answered.begin(), answered.end(), dialog) != answered.end();
}

void ModalDriver::Then(Answer answer)
{
    steps.push_back([this, answer = std::move(answer)](HWND dialog) {
        if (Answered(dialog) || !Notice(dialog)) return false;
        // Marked before the answer runs, because the answer may open a nested dialog whose ticks
        // come back here before it returns.
        answered.push_back(dialog);
        answer(dialog);
        return true;
    });
}

ModalDriver::Answer ModalDriver::Press(int id)
{
    // Sent rather than posted, so the dialog's handler has finished when the answer returns.
    return [id](HWND dialog) {
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    };
}

ModalDriver::Answer ModalDriver::TypeAndPress(const std::wstring& text, int id)
{
    return [text, id](HWND dialog) {
        ::SetWindowTextW(::GetDlgItem(dialog, IDC_FAVORITE_NAME), text.c_str());
        Press(id)(dialog);
    };
}

} // namespace test
