// Drives modal dialogs and message boxes from inside their own modal loop: a thread timer calls the
// steps with the thread's foremost dialog while the code under test (or the benchmark) blocks in
// DoModal or MessageBox.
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
    // An answer is a step that acts on one dialog it has not seen before, once.
    using Answer = std::function<void(HWND dialog)>;

    // After `timeoutMs` (INFINITE: never) every dialog is closed with IDOK and TimedOut() is true.
    explicit ModalDriver(std::vector<Step> steps = {}, DWORD timeoutMs = 15000);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Queues an answer for the next dialog that appears: a step that waits for a dialog not seen before.
    void Then(Answer answer);
    // Ready-made answers: the button `id` pressed, or the name typed and then the button pressed.
    static Answer Press(int id);
    static Answer TypeAndPress(const std::wstring& text, int id);

    bool AllStepsDone() const { return next == steps.size(); }
    bool TimedOut() const { return timedOut; }
    std::vector<std::wstring> unexpected; // the first text of each unexpected dialog
    // Every dialog answered or unexpected so far, with the texts of its static controls run together.
    const std::vector<std::wstring>& Seen() const { return seen; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Tick();
    // Records a dialog seen for the first time; false for one seen before.
    bool Notice(HWND dialog);
    bool Answered(HWND dialog) const;

    std::vector<Step> steps;
    size_t next = 0;
    DWORD start;
    DWORD timeoutMs;
    bool timedOut = false;
    UINT_PTR timer = 0;
    std::vector<HWND> noticed;
    std::vector<HWND> answered; // left alone from then on, while their loops end
    std::vector<std::wstring> seen;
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
