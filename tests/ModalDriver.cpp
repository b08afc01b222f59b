#include "tests/ModalDriver.h"

namespace test {

namespace {

ModalDriver* activeDriver = nullptr;

BOOL CALLBACK CollectDialog(HWND window, LPARAM lp)
{
    wchar_t name[16] = L"";
    ::GetClassNameW(window, name, 16);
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
    if (!all.empty()) all += L"|";
    all += text;
    return TRUE;
}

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
        std::vector<wchar_t> buffer(text.size() + 1);
        ::SendMessageW(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
        items.emplace_back(buffer.data());
    }
    return items;
}

void PressEscape(HWND dialog)
{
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
    timer = ::SetTimer(nullptr, 0, 50, &ModalDriver::OnTimer);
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
        if (!steps[current](dialog) && next == current + 1) next = current;
        return;
    }
    unexpected.push_back(DialogTexts(dialog));
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

} // namespace test
