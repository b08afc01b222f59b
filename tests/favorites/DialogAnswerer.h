// Answers the modal dialogs and message boxes that the code under test opens on this thread: a thread
// timer, which the modal loop dispatches, hands each new visible dialog to the next action in turn.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace test {

class DialogAnswerer {
public:
    using Action = std::function<void(HWND dialog)>;

    DialogAnswerer();
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // Queues an action for the next dialog that appears.
    void Then(Action action) { actions.push_back(std::move(action)); }
    // Every dialog seen so far, with the texts of its static controls run together.
    const std::vector<std::wstring>& Seen() const { return seen; }

    // Ready-made actions.
    static Action Press(int id);
    static Action TypeAndPress(const std::wstring& text, int id);

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Poll();

    UINT_PTR timer = 0;
    std::deque<Action> actions;
    std::vector<HWND> handled;
    std::vector<std::wstring> seen;
};

} // namespace test
