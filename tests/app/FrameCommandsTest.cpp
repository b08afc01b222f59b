#include "tests/app/ShownFrame.h"

namespace {

using FrameCommands = test::ShownFrame;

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
    EXPECT_EQ(nullptr, frame.CurrentImage());
}

TEST_F(FrameCommands, TheFullScreenHotkeyCapturesInsideTheFilter)
{
    MSG msg = Hotkey(frame.Handle(), 0);
    EXPECT_FALSE(frame.PreTranslateMessage(&msg)); // still dispatched afterwards
    ImageRecord* image = frame.CurrentImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), test::ReadBitmap(image->bitmap.get()).width);
    EXPECT_TRUE(frame.ToolWnd().Button(3).IsWindowEnabled());
    EXPECT_TRUE(frame.ToolWnd().FavoriteButton().IsWindowEnabled());
}

} // namespace
