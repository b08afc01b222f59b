// The countdown before a delayed capture: a small topmost window near the corner of the monitor that
// shows the seconds left. It never takes the keyboard (a menu the user opens meanwhile stays open), and
// it is gone from the screen before it reports the end, so that it is never in the capture. Escape
// cancels it through a global hotkey held only while it runs.
#pragma once

#include "kit/WindowImpl.h"

#include <functional>
#include <vector>

struct CountdownEvents {
    // The time is up and the window is off the screen: take the snapshot now.
    std::function<void()> finished;
    // Escape was pressed, or Cancel called: nothing is captured.
    std::function<void()> cancelled;
};

class CCountdownWnd : public kit::WindowImpl<CCountdownWnd> {
public:
    KIT_WINDOW_CLASS(KVCountdownWnd)
    static kit::WindowClassInfo GetWndClassInfo()
    {
        kit::WindowClassInfo info{kClassName};
        info.background = 0; // the whole window is painted
        return info;
    }

    static constexpr UINT_PTR kTickTimer = 1;
    // The Escape hotkey's id: far from the ids of the capture hotkeys.
    static constexpr int kEscapeHotkeyId = 0xB0E5;
    // The window's size and its distance from the work area's corner at 96 DPI.
    static constexpr SIZE kSize{112, 64};
    static constexpr int kMargin = 16;

    explicit CCountdownWnd(CountdownEvents events);
    ~CCountdownWnd() override;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // Starts a countdown of `seconds` at the bottom right of `workArea` (screen coordinates), scaled for
    // `dpi`; one still running is replaced.
    void Start(int seconds, const RECT& workArea, UINT dpi);
    // Stops a running countdown without reporting anything.
    void Stop();
    bool Running() const { return running; }
    int SecondsLeft() const { return secondsLeft; }
    // Whether Escape is held for this countdown now (the hotkey was registered).
    bool HoldsEscape() const { return escapeHeld; }

    // Where the countdown stands for a work area and DPI: its bottom-right corner.
    static RECT PlaceIn(const RECT& workArea, UINT dpi);
    // Draws the picture for `secondsLeft` into `dc` over `size`.
    static void Paint(HDC dc, SIZE size, int secondsLeft, UINT dpi);

    // How long the window may take to leave the screen before the capture goes on anyway.
    static DWORD g_goneTimeoutMs;

private:
    void OnTimer();
    void OnPaint();
    void Finish(bool cancelled);
    // Hides the window and waits until the screen no longer shows its picture where it stood and the
    // area has settled (whatever lay below has repainted itself), or g_goneTimeoutMs has passed.
    void HideAndWaitGone();
    std::vector<DWORD> ReadScreen(const RECT& area) const;

    CountdownEvents events;
    bool running = false;
    bool escapeHeld = false;
    int secondsLeft = 0;
    UINT dpi = 96;
    RECT placed{};
};
