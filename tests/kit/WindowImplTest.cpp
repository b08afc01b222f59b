#include "kit/MessageMap.h"
#include "kit/WindowImpl.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr UINT kProbe = WM_APP + 1;

// A button that reports its own reflected click.
class ReportingButton : public kit::WindowImpl<ReportingButton> {
public:
    KIT_WINDOW_CLASS(ReportingButton)
    static kit::WindowClassInfo GetWndClassInfo()
    {
        kit::WindowClassInfo info{kClassName};
        info.superclass = L"BUTTON";
        return info;
    }
    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == kit::kReflectedCommand && HIWORD(wp) == BN_CLICKED) {
            ++clicks;
            result = 0;
            return true;
        }
        return false;
    }
    int clicks = 0;
};

// The map: kProbe is declined by the first entry and handled by the chained part; WM_APP + 2 is
// declined everywhere and reaches the default procedure.
class MapWindow : public kit::WindowImpl<MapWindow> {
public:
    KIT_WINDOW_CLASS(MapWindow)
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        switch (msg) {
        case WM_CREATE:
            log.push_back("create");
            first.Create(hwnd, RECT{0, 0, 50, 20}, L"1");
            second.Create(hwnd, RECT{60, 0, 110, 20}, L"2");
            result = 0;
            return true;
        case kProbe:
            log.push_back("declined");
            break;
        }
        if (ChainedMap(msg, result)) return true;
        return kit::ReflectNotifications(msg, wp, lp, result);
    }
    bool ChainedMap(UINT msg, LRESULT& result)
    {
        if (msg == kProbe) {
            log.push_back("chained");
            result = 42;
            return true;
        }
        return false;
    }
    std::vector<std::string> log;
    ReportingButton first;
    ReportingButton second;
};

TEST(WindowImpl, RegistersTheClassUnderTheCppName)
{
    MapWindow window;
    ASSERT_NE(nullptr, window.Create(nullptr, RECT{0, 0, 200, 100}, L"map", WS_POPUP));
    wchar_t name[64] = L"";
    ::GetClassNameW(window.Handle(), name, 64);
    EXPECT_STREQ(L"MapWindow", name);
    ::GetClassNameW(window.first.Handle(), name, 64);
    EXPECT_STREQ(L"ReportingButton", name);
    EXPECT_EQ((std::vector<std::string>{"create"}), window.log);
    window.DestroyWindow();
    EXPECT_EQ(nullptr, window.Handle());
}

TEST(WindowImpl, DecliningHandlerLetsLaterEntriesAnswer)
{
    MapWindow window;
    window.Create(nullptr, RECT{0, 0, 200, 100}, L"map", WS_POPUP);
    EXPECT_EQ(42, window.SendMessage(kProbe));
    EXPECT_EQ((std::vector<std::string>{"create", "declined", "chained"}), window.log);
    // Declined by every entry: the default procedure answers.
    EXPECT_EQ(0, window.SendMessage(WM_APP + 2));
    window.DestroyWindow();
}

TEST(WindowImpl, ClickIsReflectedToTheButtonThatSentIt)
{
    MapWindow window;
    window.Create(nullptr, RECT{0, 0, 200, 100}, L"map", WS_POPUP | WS_VISIBLE);
    // Both buttons have control id 0: only the window handle tells them apart.
    window.second.SendMessage(BM_CLICK);
    test::PumpMessages();
    EXPECT_EQ(0, window.first.clicks);
    EXPECT_EQ(1, window.second.clicks);
    window.first.SendMessage(BM_CLICK);
    test::PumpMessages();
    EXPECT_EQ(1, window.first.clicks);
    window.DestroyWindow();
}

// A handler that throws: the exception must stop in the window procedure, since nothing may unwind
// through the system's frames, and the window must go on answering afterwards.
class ThrowingWindow : public kit::WindowImpl<ThrowingWindow> {
public:
    KIT_WINDOW_CLASS(ThrowingWindow)
    static constexpr UINT kThrow = WM_APP + 3;
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) override
    {
        if (msg == kThrow) {
            ++thrown;
            result = 7; // set before the throw: must not be what the caller gets
            throw std::runtime_error("handler failed");
        }
        if (msg == kProbe) {
            result = 42;
            return true;
        }
        return false;
    }
    int thrown = 0;
};

TEST(WindowImpl, ExceptionFromAHandlerStopsInTheWindowProcedure)
{
    ThrowingWindow window;
    ASSERT_NE(nullptr, window.Create(nullptr, RECT{0, 0, 200, 100}, L"throwing", WS_POPUP));
    // Sent, and posted so that it arrives through the message loop's DispatchMessage.
    EXPECT_EQ(0, window.SendMessage(ThrowingWindow::kThrow));
    ASSERT_TRUE(::PostMessageW(window.Handle(), ThrowingWindow::kThrow, 0, 0));
    test::PumpMessages();
    EXPECT_EQ(2, window.thrown);
    EXPECT_EQ(42, window.SendMessage(kProbe)) << "the window still answers after a handler threw";
    window.DestroyWindow();
    EXPECT_EQ(nullptr, window.Handle());
}

// Mouse positions left of or above the primary monitor arrive as negative 16-bit halves.
TEST(MessageMap, PointsFromLParamKeepTheirSign)
{
    const struct {
        int x, y;
    } cases[] = {{0, 0}, {12, 34}, {-5, -7}, {-32768, 32767}};
    for (const auto& c : cases) {
        const POINT point = kit::PointFromLParam(MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        EXPECT_EQ(c.x, point.x);
        EXPECT_EQ(c.y, point.y);
    }
}

} // namespace
