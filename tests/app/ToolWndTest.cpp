#include "app/FrameGeometry.h"
#include "res/resource.h"
#include "tests/app/ShownFrame.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The buffer starts empty, so a failed call yields an empty string, which matches no expected
// class name. Names beyond 63 characters would be cut.
std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = L"";
    ::GetClassNameW(window, name, 64);
    return name;
}

// The result is in slot order, so one comparison covers the whole strip and a wrong entry shows
// its slot.
std::vector<bool> EnabledStates(CKVToolWnd& tool)
{
    std::vector<bool> states;
    for (int i = 0; i < CKVToolWnd::kButtonCount; ++i) states.push_back(tool.Button(i).IsWindowEnabled() != FALSE);
    return states;
}

using ToolWindow = test::ShownFrame;

TEST_F(ToolWindow, HoldsItsButtonsInFixedSlots)
{
    CKVToolWnd& tool = frame.ToolWnd();
    EXPECT_EQ(L"KVToolWnd", ClassOf(tool.Handle()));
    EXPECT_EQ(static_cast<ULONG_PTR>(0x000B), ::GetClassLongPtrW(tool.Handle(), GCL_STYLE));
    const wchar_t* classes[] = {L"CCaptureFullScreenButton", L"CCaptureWindowButton", L"CCaptureRegionButton",
        L"CZoomInButton", L"CZoomOutButton", L"CMSPaintButton", L"CFavoriteButton", L"CCopyButton",
        L"CEnvironmentButton", L"CAboutButton", L"CSaveImageButton", L"CCaptureDelayButton", L"CRepeatRegionButton",
        L"CPinToScreenButton", L"CEditButton"};
    const wchar_t* tips[] = {L"Capture full screen", L"Capture a window or control", L"Capture a region",
        L"Zoom in (Ctrl+Plus)", L"Zoom out (Ctrl+Minus)", L"Open in Paint", L"Add to favorites (Ctrl+D)",
        L"Copy (Ctrl+C)", L"Settings", L"About Kestrava", L"Save as... (Ctrl+S)", L"Choose a delay before captures",
        L"Repeat last region (Ctrl+Shift+R)", L"Pin to screen", L"Edit (E)"};
    for (int i = 0; i < CKVToolWnd::kButtonCount; ++i) {
        const kit::Window button = tool.Button(i);
        ASSERT_TRUE(button.IsWindow()) << i;
        EXPECT_EQ(tool.Handle(), button.Parent());
        EXPECT_EQ(classes[i], ClassOf(button.Handle()));
        EXPECT_EQ(0, ::GetDlgCtrlID(button.Handle())) << i;
        RECT rc = button.WindowRect();
        ::MapWindowPoints(nullptr, tool.Handle(), reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_EQ(10 + 49 * i, rc.left) << i;
        EXPECT_EQ(5, rc.top) << i;
        EXPECT_EQ(48, rc.right - rc.left) << i;
        EXPECT_EQ(48, rc.bottom - rc.top) << i;
    }
    EXPECT_EQ(std::wstring(tips[6]), tool.Picture(6).ToolTipText());
    // Every tool's text as the tooltip control holds it, once the pointer has passed over the button:
    // the tooltip is made then.
    for (int i = 0; i < CKVToolWnd::kButtonCount; ++i) {
        HWND buttonWindow = tool.Button(i).Handle();
        ::SendMessageW(buttonWindow, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        ::SendMessageW(buttonWindow, WM_MOUSELEAVE, 0, 0);
        HWND tip = nullptr;
        for (HWND candidate = nullptr; (candidate = ::FindWindowExW(nullptr, candidate, TOOLTIPS_CLASSW, nullptr));) {
            TOOLINFOW info{};
            info.cbSize = TTTOOLINFOW_V2_SIZE;
            info.hwnd = buttonWindow;
            info.uId = reinterpret_cast<UINT_PTR>(buttonWindow);
            wchar_t text[80] = L"";
            info.lpszText = text;
            if (::SendMessageW(candidate, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) {
                ::SendMessageW(candidate, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
                EXPECT_STREQ(tips[i], text) << i;
                tip = candidate;
                break;
            }
        }
        EXPECT_NE(nullptr, tip) << i;
    }
}

TEST_F(ToolWindow, EnablesTheImageButtonsWithTheFirstImage)
{
    CKVToolWnd& tool = frame.ToolWnd();
    // The delay can always be chosen; the last region is repeated only once there is one.
    const std::vector<bool> atStart{
        true, true, true, false, false, false, false, false, true, true, false, true, false, false, false};
    EXPECT_EQ(atStart, EnabledStates(tool));

    ShowImage(64, 48);
    std::vector<bool> withImage(15, true);
    withImage[12] = false;
    EXPECT_EQ(withImage, EnabledStates(tool));

    // An image that is already a favorite cannot be added again; the rest stay enabled.
    frame.ReplaceDocument(test::FavoriteDocument(kit::UniqueBitmap(test::MakeImage(32, 32)).get(), 1));
    std::vector<bool> favorite = withImage;
    favorite[6] = false;
    EXPECT_EQ(favorite, EnabledStates(tool));
}

// The text of a tooltip of this thread that is shown now, once one is; empty when none comes.
std::wstring ShownTipText(DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < timeoutMs) {
        test::PumpMessages(20);
        for (HWND tip = nullptr; (tip = ::FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr));) {
            if (!::IsWindowVisible(tip)) continue;
            TOOLINFOW info{};
            info.cbSize = TTTOOLINFOW_V2_SIZE;
            if (!::SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info))) continue;
            wchar_t text[80] = L"";
            info.lpszText = text;
            ::SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
            return text;
        }
    }
    return {};
}

TEST_F(ToolWindow, ADisabledButtonStillSaysWhatItWillDo)
{
    CKVToolWnd& tool = frame.ToolWnd();
    ::SetCursorPos(10, 10);
    test::PumpMessages(100);
    // Before the first image, with no tooltip made yet: the pointer comes straight onto a disabled button.
    for (commands::CommandId id : {commands::CommandId::ZoomIn, commands::CommandId::SaveImage}) {
        ASSERT_FALSE(tool.ButtonOf(id).IsWindowEnabled());
        const POINT centre = CentreOf(tool.ButtonOf(id));
        ::SetCursorPos(centre.x, centre.y);
        EXPECT_EQ(std::wstring(commands::Row(id).toolTip), ShownTipText(3000));
        ::SetCursorPos(centre.x, 400);
        test::PumpMessages(200);
    }
    // Enabled, the same button's tip is its own.
    ShowImage(64, 48);
    const POINT centre = CentreOf(tool.ButtonOf(commands::CommandId::ZoomIn));
    ::SetCursorPos(centre.x, centre.y);
    EXPECT_EQ(L"Zoom in (Ctrl+Plus)", ShownTipText(3000));
    ::SetCursorPos(10, 10);
    test::PumpMessages(100);
}

TEST_F(ToolWindow, ShowsEachStatesPicture)
{
    CKVToolWnd& tool = frame.ToolWnd();
    ::SetCursorPos(10, 10);
    // With the pointer parked away from the strip, no button should be showing its hover picture
    // when the comparisons start.
    test::PumpMessages(100);
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(7).Handle(), IDB_COPY_DISABLED));
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(0).Handle(), IDB_FULLSCREEN_NORMAL));
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(10).Handle(), IDB_SAVE_DISABLED));

    ShowImage(64, 48);
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(7).Handle(), IDB_COPY_NORMAL));
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(10).Handle(), IDB_SAVE_NORMAL));

    // A real hover: the pointer moves onto the button, then away again. A tooltip may come up over
    // the lower half, so only the upper half is compared while hovering.
    const POINT centre = CentreOf(tool.Button(7));
    ::SetCursorPos(centre.x, centre.y);
    // 24 rows are the upper half of a 48 pixel button.
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(7).Handle(), IDB_COPY_HOVER, 24));
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(6).Handle(), IDB_FAVORITE_NORMAL)); // the neighbour stays
    ::SetCursorPos(10, 10);
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(7).Handle(), IDB_COPY_NORMAL));

    // BM_SETSTATE gives the pushed look without a click, so the picture holds still while it is
    // compared; the FALSE below has to release it again.
    tool.Button(4).SendMessage(BM_SETSTATE, TRUE);
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(4).Handle(), IDB_ZOOMOUT_PUSHED));
    tool.Button(4).SendMessage(BM_SETSTATE, FALSE);
    EXPECT_EQ(0, test::WaitForPicture(tool.Button(4).Handle(), IDB_ZOOMOUT_NORMAL));
}

using commands::CommandId;
using commands::CommandSource;
std::vector<std::pair<CommandId, CommandSource>> g_commands;

TEST_F(ToolWindow, EachClickRunsOnlyItsOwnCommand)
{
    ShowImage(64, 48); // so that every button can be clicked
    SetCommandInterceptor([](CommandId command, CommandSource source) { g_commands.emplace_back(command, source); });
    const CommandId expected[] = {CommandId::CaptureFullScreen, CommandId::CaptureWindow, CommandId::CaptureRegion,
        CommandId::ZoomIn, CommandId::ZoomOut, CommandId::SendToMSPaint, CommandId::AddToFavorites,
        CommandId::CopyToClipboard, CommandId::ShowEnvironmentDialog, CommandId::ShowAboutDialog, CommandId::SaveImage,
        CommandId::CaptureDelay, CommandId::RepeatLastRegion, CommandId::PinToScreen, CommandId::ToggleEdit};
    for (int i = 0; i < CKVToolWnd::kButtonCount; ++i) {
        g_commands.clear();
        // Disabled until a region was captured: the click is the system's to drop.
        if (!frame.ToolWnd().Button(i).IsWindowEnabled()) frame.ToolWnd().Button(i).EnableWindow(TRUE);
        frame.ToolWnd().Button(i).SendMessage(BM_CLICK);
        test::PumpMessages();
        ASSERT_EQ(1u, g_commands.size()) << i;
        EXPECT_EQ(expected[i], g_commands[0].first) << i;
        EXPECT_EQ(CommandSource::Button, g_commands[0].second) << i;
    }
    SetCommandInterceptor(nullptr);
}

TEST_F(ToolWindow, ClicksReachTheFramesRealOperations)
{
    SetCommandInterceptor(nullptr);
    CKVToolWnd& tool = frame.ToolWnd();
    // Disabled buttons do nothing.
    tool.Button(3).SendMessage(BM_CLICK);
    EXPECT_EQ(nullptr, frame.CurrentDocument());

    tool.Button(0).SendMessage(BM_CLICK);
    test::PumpMessages(100);
    Document* image = frame.CurrentDocument();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), test::ReadBitmap(image->Bitmap()).width);
    EXPECT_TRUE(tool.Button(3).IsWindowEnabled());

    tool.Button(3).SendMessage(BM_CLICK);
    tool.Button(3).SendMessage(BM_CLICK);
    EXPECT_EQ(110, frame.ViewerWnd().ZoomPercent());
    tool.Button(4).SendMessage(BM_CLICK);
    EXPECT_EQ(105, frame.ViewerWnd().ZoomPercent());
    // Quick clicks are clicks too, not double-clicks that get lost.
    const POINT centre = CentreOf(tool.Button(3));
    POINT client = centre;
    ::ScreenToClient(tool.Button(3).Handle(), &client);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    tool.Button(3).SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tool.Button(3).SendMessage(WM_LBUTTONUP, 0, at);
    tool.Button(3).SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    tool.Button(3).SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(115, frame.ViewerWnd().ZoomPercent());
}

// How many pixels of `rc` (client coordinates of the window) are not the strip's grey.
int InkedPixels(HWND window, const RECT& rc)
{
    // The window is read once, so all pixels come from the same moment. Right and bottom are
    // exclusive, and softened text edges count as ink too.
    const test::Pixels shown = test::ReadWindow(window);
    int inked = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) inked += shown.At(x, y) != test::Rgb(245, 245, 245);
    return inked;
}

TEST_F(ToolWindow, ShowsTheImagesSizeAndZoomAtItsRightEnd)
{
    EXPECT_EQ(L"1920 x 1080  105 %", CKVToolWnd::FormatReadout(SIZE{1920, 1080}, 105));
    // Wide enough for the whole readout beside the buttons.
    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, 1100, 600, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages(50);
    CKVToolWnd& tool = frame.ToolWnd();
    const RECT readout = tool.ReadoutRect();
    const int lastButtonRight = 10 + 49 * (CKVToolWnd::kButtonCount - 1) + 48;
    EXPECT_EQ(lastButtonRight + 12, readout.left);
    EXPECT_EQ(tool.ClientRect().right - 10, readout.right);
    // Between the last button and the readout, and right of it, the strip stays plain.
    const RECT gap{lastButtonRight, 1, readout.left, 59};
    const RECT margin{readout.right, 1, tool.ClientRect().right - 1, 59};
    EXPECT_TRUE(tool.ReadoutText().empty());
    EXPECT_EQ(0, InkedPixels(tool.Handle(), readout));

    ShowImage(64, 48);
    EXPECT_EQ(L"64 x 48  100 %", tool.ReadoutText());
    test::PumpMessages(50);
    const int inked = InkedPixels(tool.Handle(), readout);
    EXPECT_GT(inked, 100);
    EXPECT_EQ(0, InkedPixels(tool.Handle(), gap));
    EXPECT_EQ(0, InkedPixels(tool.Handle(), margin));

    // Every way of zooming updates it: the buttons, the wheel, the keys.
    frame.ZoomIn();
    EXPECT_EQ(L"64 x 48  105 %", tool.ReadoutText());
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(L"64 x 48  110 %", tool.ReadoutText());
    frame.ViewerWnd().ZoomToActualSize();
    EXPECT_EQ(L"64 x 48  100 %", tool.ReadoutText());
    test::PumpMessages(50);
    EXPECT_EQ(inked, InkedPixels(tool.Handle(), readout)); // drawn again, not over the old text

    // A narrow frame shows the zoom alone rather than a number cut off (as narrow as the smallest frame
    // was with the first eleven buttons), and at the smallest width, where the buttons fill the strip,
    // nothing.
    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, 640 + 49 * (CKVToolWnd::kButtonCount - 11), 480,
        SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages(100);
    const RECT narrow = tool.ReadoutRect();
    const int narrowInk = InkedPixels(tool.Handle(), narrow);
    EXPECT_GT(narrowInk, 20);
    EXPECT_LT(narrowInk, inked);
    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, frame::kMinTrackWidth, 480, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages(100);
    const RECT none = tool.ReadoutRect();
    EXPECT_TRUE(::IsRectEmpty(&none));

    // The title stays the application's name.
    wchar_t title[64] = L"";
    ::GetWindowTextW(frame.Handle(), title, 64);
    EXPECT_STREQ(L"Kestrava", title);
}

} // namespace
