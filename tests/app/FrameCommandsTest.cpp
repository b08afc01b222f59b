#include "tests/app/ShownFrame.h"

#include "viewer/ViewerGeometry.h"

#include <vector>

namespace {

using FrameCommands = test::ShownFrame;
using test::HeldKeys;

// WM_HOTKEY carries the hotkey's id in wParam. The modifiers and key that Windows would put into
// lParam are left at zero.
MSG Hotkey(HWND frame, WPARAM id)
{
    MSG msg{};
    msg.hwnd = frame;
    msg.message = WM_HOTKEY;
    msg.wParam = id;
    return msg;
}

TEST_F(FrameCommands, TheFilterIgnoresUnknownHotkeysAndLetsEveryMessageThrough)
{
    for (WPARAM id : {WPARAM{3}, WPARAM{7}, WPARAM{0xBFFF}}) {
        MSG msg = Hotkey(frame.Handle(), id);
        EXPECT_FALSE(frame.PreTranslateMessage(&msg)) << id;
    }
    MSG other{frame.Handle(), WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_FALSE(frame.PreTranslateMessage(&other));
    test::PumpMessages(50);
    EXPECT_EQ(nullptr, frame.CurrentDocument());
}

TEST_F(FrameCommands, TheFullScreenHotkeyCapturesInsideTheFilter)
{
    MSG msg = Hotkey(frame.Handle(), 0);
    EXPECT_FALSE(frame.PreTranslateMessage(&msg)); // still dispatched afterwards
    Document* image = frame.CurrentDocument();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), test::ReadBitmap(image->Bitmap()).width);
    EXPECT_TRUE(frame.ToolWnd().Button(3).IsWindowEnabled());
    EXPECT_TRUE(frame.ToolWnd().ButtonOf(commands::CommandId::AddToFavorites).IsWindowEnabled());
}

using commands::CommandId;
using commands::CommandSource;
std::vector<CommandId> g_ran;

MSG Key(HWND window, UINT key, bool repeated = false, UINT message = WM_KEYDOWN)
{
    // Bit 30 of lParam says that the key was down already, which is how Windows marks the repeats
    // of a held key.
    return MSG{window, message, key, repeated ? LPARAM(1) << 30 : 0, 0, {}};
}

TEST_F(FrameCommands, ShortcutsRunTheirButtonsCommandsOnlyWhereTheButtonIsEnabled)
{
    SetCommandInterceptor([](CommandId command, CommandSource source) {
        EXPECT_EQ(CommandSource::Key, source);
        g_ran.push_back(command);
    });
    HWND viewer = frame.ViewerWnd().Handle();
    HWND list = frame.FavoriteWnd().List().Handle();
    {
        const HeldKeys ctrl(true, false);
        // Before the first image the keys are the frame's, but their buttons are disabled.
        for (UINT key : {UINT('C'), UINT('S'), UINT('D'), UINT(VK_ADD), UINT('0')}) {
            MSG msg = Key(frame.Handle(), key);
            EXPECT_TRUE(frame.PreTranslateMessage(&msg)) << key;
        }
        EXPECT_TRUE(g_ran.empty());

        ShowImage(64, 48);
        // Whichever of the frame's windows has the focus, and as system keys where none has it.
        MSG copy = Key(viewer, 'C'), save = Key(list, 'S'), favorite = Key(frame.Handle(), 'D', false, WM_SYSKEYDOWN);
        MSG held = Key(frame.Handle(), 'C', true);
        for (MSG* msg : {&copy, &save, &favorite, &held}) EXPECT_TRUE(frame.PreTranslateMessage(msg));
        EXPECT_EQ((std::vector<CommandId>{CommandId::CopyToClipboard, CommandId::SaveImage, CommandId::AddToFavorites}),
            g_ran);

        // An image that is a favorite already cannot be added again by key either.
        g_ran.clear();
        frame.ReplaceDocument(test::FavoriteDocument(kit::UniqueBitmap(test::MakeImage(32, 32)).get(), 1));
        MSG again = Key(frame.Handle(), 'D');
        EXPECT_TRUE(frame.PreTranslateMessage(&again));
        EXPECT_TRUE(g_ran.empty());

        // Keys for other windows, and the keys that are no shortcut, pass.
        MSG elsewhere = Key(::GetDesktopWindow(), 'C');
        MSG plain = Key(frame.Handle(), 'A');
        EXPECT_FALSE(frame.PreTranslateMessage(&elsewhere));
        EXPECT_FALSE(frame.PreTranslateMessage(&plain));
    }
    {
        const HeldKeys none(false, false);
        MSG msg = Key(frame.Handle(), 'C');
        EXPECT_FALSE(frame.PreTranslateMessage(&msg));
    }
    {
        const HeldKeys ctrlAlt(true, true);
        MSG msg = Key(frame.Handle(), 'C');
        EXPECT_FALSE(frame.PreTranslateMessage(&msg));
    }
    EXPECT_TRUE(g_ran.empty());
    SetCommandInterceptor(nullptr);
}

TEST_F(FrameCommands, NothingRunsFromTheFilterWhileAModalDialogHoldsTheFrame)
{
    ShowImage(64, 48);
    Document* image = frame.CurrentDocument();
    SetCommandInterceptor([](CommandId command, CommandSource) { g_ran.push_back(command); });
    // What a modal dialog owned by the frame does to it.
    frame.EnableWindow(false);
    {
        const HeldKeys ctrl(true, false);
        for (UINT key : {UINT('C'), UINT('S'), UINT('D'), UINT(VK_ADD)}) {
            MSG msg = Key(frame.Handle(), key);
            EXPECT_TRUE(frame.PreTranslateMessage(&msg)) << key; // still the frame's keys
        }
    }
    MSG hotkey = Hotkey(frame.Handle(), 0);
    EXPECT_FALSE(frame.PreTranslateMessage(&hotkey));
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(image, frame.CurrentDocument());
    // The buttons keep their pictures: the system keeps the clicks away from the whole frame.
    EXPECT_TRUE(frame.ToolWnd().ButtonOf(CommandId::CopyToClipboard).IsWindowEnabled());

    frame.EnableWindow(true);
    {
        const HeldKeys ctrl(true, false);
        MSG msg = Key(frame.Handle(), 'C');
        EXPECT_TRUE(frame.PreTranslateMessage(&msg));
    }
    EXPECT_EQ((std::vector<CommandId>{CommandId::CopyToClipboard}), g_ran);
    g_ran.clear();
    SetCommandInterceptor(nullptr);
}

TEST_F(FrameCommands, ZoomKeysKeepTheCentreFitTheImageAndShowItAtFullSize)
{
    ShowImage(1000, 700);
    const RECT client = frame.ViewerWnd().ClientRect();
    const SIZE size{client.right, client.bottom};
    const HeldKeys ctrl(true, false);
    auto press = [&](UINT key, bool repeated = false) {
        MSG msg = Key(frame.ViewerWnd().Handle(), key, repeated);
        EXPECT_TRUE(frame.PreTranslateMessage(&msg)) << key;
    };
    // The image point at the viewer's centre, in bitmap pixels.
    auto centrePoint = [&]() {
        const viewer::RenderPlan plan = viewer::PlanRender(size, SIZE{1000, 700}, frame.ViewerWnd().ZoomPercent(), frame.ViewerWnd().ScrollPos());
        const double s = viewer::ZoomFactor(frame.ViewerWnd().ZoomPercent());
        return POINT{static_cast<LONG>((size.cx / 2 - plan.destination.left + plan.scrollPos.x) / s + 0.5),
            static_cast<LONG>((size.cy / 2 - plan.destination.top + plan.scrollPos.y) / s + 0.5)};
    };
    const POINT start = centrePoint();
    const struct {
        UINT key;
        bool repeated;
        int zoom;
    } steps[] = {{VK_OEM_PLUS, false, 105}, {VK_ADD, true, 110}, {VK_ADD, true, 115}, {VK_OEM_MINUS, false, 110},
        {VK_SUBTRACT, true, 105}};
    for (const auto& step : steps) {
        press(step.key, step.repeated);
        EXPECT_EQ(step.zoom, frame.ViewerWnd().ZoomPercent());
        const POINT now = centrePoint();
        EXPECT_LE(std::abs(now.x - start.x), 1) << step.zoom;
        EXPECT_LE(std::abs(now.y - start.y), 1) << step.zoom;
    }
    press('0');
    EXPECT_EQ(viewer::FitZoom(size, SIZE{1000, 700}), frame.ViewerWnd().ZoomPercent());
    EXPECT_FALSE(frame.ViewerWnd().IsPannable());
    press(VK_NUMPAD1);
    EXPECT_EQ(100, frame.ViewerWnd().ZoomPercent());
    press(VK_NUMPAD0);
    EXPECT_EQ(viewer::FitZoom(size, SIZE{1000, 700}), frame.ViewerWnd().ZoomPercent());
    press('1');
    EXPECT_EQ(100, frame.ViewerWnd().ZoomPercent());
}

TEST_F(FrameCommands, TheWheelKeepsThePointUnderThePointerUpToTheZoomLimits)
{
    ShowImage(1000, 700);
    const RECT client = frame.ViewerWnd().ClientRect();
    const SIZE size{client.right, client.bottom};
    POINT pointer{size.cx / 3, size.cy / 4};
    POINT screen = pointer;
    ::ClientToScreen(frame.ViewerWnd().Handle(), &screen);
    auto pointAt = [&](POINT p) {
        const viewer::RenderPlan plan = viewer::PlanRender(size, SIZE{1000, 700}, frame.ViewerWnd().ZoomPercent(), frame.ViewerWnd().ScrollPos());
        const double s = viewer::ZoomFactor(frame.ViewerWnd().ZoomPercent());
        return std::pair<double, double>((p.x - plan.destination.left + plan.scrollPos.x) / s,
            (p.y - plan.destination.top + plan.scrollPos.y) / s);
    };
    // Into a pannable zoom first, so that the point can stay in both directions.
    for (int i = 0; i < 6; ++i) frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    const auto start = pointAt(pointer);
    int steps = 0;
    for (int delta : {WHEEL_DELTA, -WHEEL_DELTA}) {
        for (int i = 0; i < 8; ++i) {
            frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(screen.x, screen.y));
            const auto now = pointAt(pointer);
            const double s = viewer::ZoomFactor(frame.ViewerWnd().ZoomPercent());
            EXPECT_LE(std::abs(now.first - start.first) * s, 1.0) << frame.ViewerWnd().ZoomPercent();
            EXPECT_LE(std::abs(now.second - start.second) * s, 1.0) << frame.ViewerWnd().ZoomPercent();
            ++steps;
        }
    }
    EXPECT_EQ(16, steps);
    // At the smallest zoom a further step out changes nothing.
    for (int i = 0; i < 40; ++i)
        frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(viewer::kMinimumZoom, frame.ViewerWnd().ZoomPercent());
    const POINT at5 = frame.ViewerWnd().ScrollPos();
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(at5.x, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(at5.y, frame.ViewerWnd().ScrollPos().y);
}

} // namespace
