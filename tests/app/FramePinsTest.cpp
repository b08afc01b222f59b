// Pins made by the real frame, and closing the frame to its notification icon.
#include "tests/app/ShownFrame.h"

#include "settings/AfterCapture.h"

#include <gtest/gtest.h>

using FramePins = test::ShownFrame;

TEST_F(FramePins, APinShowsACopyAtActualSizeCentredAndAllGoWithTheFrame)
{
    frame.PinToScreen();
    EXPECT_TRUE(frame.Pins().empty()) << "nothing to pin without an image";
    ShowImage(64, 48);
    const test::Pixels expected = test::ReadBitmap(frame.CurrentDocument()->Bitmap());
    frame.PinToScreen();
    frame.PinToScreen();
    ASSERT_EQ(2u, frame.Pins().size());
    const CPinWnd& pin = *frame.Pins()[0];
    const RECT rc = pin.WindowRect();
    EXPECT_EQ(64, rc.right - rc.left);
    EXPECT_EQ(48, rc.bottom - rc.top);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(frame.Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    EXPECT_EQ((monitor.rcWork.left + monitor.rcWork.right - 64) / 2, rc.left) << "centred for a capture without a region";
    EXPECT_TRUE((::GetWindowLongW(pin.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    EXPECT_EQ(nullptr, ::GetWindow(pin.Handle(), GW_OWNER)) << "no owner: it stays while the frame is minimised";

    // Its own copy: a new current image leaves the pin as it was.
    ShowImage(10, 10);
    EXPECT_EQ(expected.data, test::ReadBitmap(frame.Pins()[0]->Image()).data);

    // Escape closes one; the frame's end closes the other.
    ::SendMessageW(frame.Pins()[1]->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(1u, frame.Pins().size());
    HWND last = frame.Pins()[0]->Handle();
    frame.DestroyWindow();
    EXPECT_FALSE(::IsWindow(last));
}

TEST_F(FramePins, ClosingHidesTheFrameOnlyWithTheOptionAndTheIcon)
{
    settings::AfterCapture chosen = session.AfterCapture().Read();
    chosen.closeToTray = true;
    session.AfterCapture().Write(chosen);
    test::PumpMessages(); // the icon is added once the frame is up
    ASSERT_TRUE(frame.Tray().Shown()) << "Wine's own tray window takes the icon where there is no other";
    frame.SendMessage(WM_CLOSE);
    ASSERT_TRUE(::IsWindow(frame.Handle()));
    EXPECT_FALSE(::IsWindowVisible(frame.Handle())) << "hidden, its hotkeys' window kept";
    frame.ShowFromTray();
    EXPECT_TRUE(::IsWindowVisible(frame.Handle()));

    chosen.closeToTray = false;
    session.AfterCapture().Write(chosen);
    frame.SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(frame.Handle())) << "off: closing ends the frame";
}
