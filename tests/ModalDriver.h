// Drives modal dialogs and message boxes from inside their own modal loop: a thread timer calls the
// steps with the thread's foremost dialog while the code under test blocks in DoModal or MessageBox.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

class ModalDriver {
public:
    // A step gets the foremost enabled dialog of this thread and returns true once it is done; the
    // next tick then goes to the next step. A dialog that shows after the last step is recorded in
    // `unexpected` and closed with IDOK, so a test never hangs on a dialog it did not expect.
    using Step = std::function<bool(HWND dialog)>;

    explicit ModalDriver(std::vector<Step> steps = {}, DWORD timeoutMs = 15000);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool AllStepsDone() const { return next == steps.size(); }
    bool TimedOut() const { return timedOut; }
    std::vector<std::wstring> unexpected; // the first text of each unexpected dialog

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Tick();

    std::vector<Step> steps;
    size_t next = 0;
    DWORD start;
    DWORD timeoutMs;
    bool timedOut = false;
    UINT_PTR timer = 0;
};

// The foremost visible, enabled dialog (class "#32770") of this thread, or null.
HWND ForemostDialog();
// Every window text of the dialog's children joined by '|', in child order.
std::wstring DialogTexts(HWND dialog);
// The items of a list box, in shown order.
std::vector<std::wstring> ListBoxItems(HWND listBox);
// What Escape does in a dialog: the key as the modal loop sees it, and the command it becomes.
void PressEscape(HWND dialog);
// Posted, so the click runs in the dialog's own loop after the step returns.
void ClickButton(HWND dialog, int id);

} // namespace test
