/*
 * Finds the visible dialogs of the current thread on every tick of a 30 ms timer and hands each
 * one not met before to the oldest queued action, or cancels it when the queue is empty. The timer
 * callback receives no object, so it reaches the instance through a file-level pointer that the
 * constructor sets and the destructor clears; one instance at a time can be served.
 */
#include "tests/favorites/DialogAnswerer.h"

#include "res/resource.h"

#include <algorithm>

namespace test {

namespace {

DialogAnswerer* activeDriver = nullptr;

struct Search {
    std::vector<HWND> dialogs;
};

BOOL CALLBACK CollectDialogs(HWND window, LPARAM lp)
{
    wchar_t name[16] = L"";
    ::GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && ::IsWindowVisible(window))
        reinterpret_cast<Search*>(lp)->dialogs.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectTexts(HWND child, LPARAM lp)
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

} // namespace

DialogAnswerer::DialogAnswerer()
{
    activeDriver = this;
    timer = ::SetTimer(nullptr, 0, 30, &DialogAnswerer::OnTimer);
}

DialogAnswerer::~DialogAnswerer()
{
    ::KillTimer(nullptr, timer);
    activeDriver = nullptr;
}

void CALLBACK DialogAnswerer::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (activeDriver != nullptr) activeDriver->Poll();
}

void DialogAnswerer::Poll()
{
    Search search;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectDialogs, reinterpret_cast<LPARAM>(&search));
    for (HWND dialog : search.dialogs) {
        if (std::find(handled.begin(), handled.end(), dialog) != handled.end()) continue;
        // Noted before the action runs: an action that opens another modal loop lets the timer
        // call Poll again, and this dialog must not be answered twice.
        handled.push_back(dialog);
        std::wstring texts;
        ::EnumChildWindows(dialog, &CollectTexts, reinterpret_cast<LPARAM>(&texts));
        seen.push_back(texts);
        if (actions.empty()) {
            ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); // nothing expected: get out of the loop
            continue;
        }
        Action action = std::move(actions.front());
        // Taken off the queue before the call, so that a nested Poll starts with the following
        // action.
        actions.pop_front();
        action(dialog);
    }
}

DialogAnswerer::Action DialogAnswerer::Press(int id)
{
    return [id](HWND dialog) {
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    };
}

DialogAnswerer::Action DialogAnswerer::TypeAndPress(const std::wstring& text, int id)
{
    return [text, id](HWND dialog) {
        ::SetWindowTextW(::GetDlgItem(dialog, IDC_FAVORITE_NAME), text.c_str());
        Press(id)(dialog);
    };
}

} // namespace test
