// The frame moved to a monitor of another scale: WM_DPICHANGED with the rectangle the system suggests.
#include "kit/Dpi.h"
#include "res/resource.h"
#include "tests/app/ShownFrame.h"

namespace {

using test::ShownFrame;

RECT RectIn(HWND parent, const kit::Window& child)
{
    RECT rc = child.WindowRect();
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

class FrameDpi : public ShownFrame {};

TEST_F(FrameDpi, TakesTheSuggestedRectangleAndLaysOutAndDrawsAtTheNewDpi)
{
    const struct {
        UINT dpi;
        int pictureStep; // resource step of the picture scale
    } cases[] = {{144, 2}, {192, 4}, {120, 1}, {96, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        const RECT suggested{60, 40, 60 + kit::ScaleForDpi(800, c.dpi), 40 + kit::ScaleForDpi(500, c.dpi)};
        frame.SendMessage(WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
        test::PumpMessages(100);

        const RECT window = frame.WindowRect();
        EXPECT_TRUE(::EqualRect(&window, &suggested));
        auto s = [&c](int value) { return kit::ScaleForDpi(value, c.dpi); };
        const RECT tool = RectIn(frame.Handle(), frame.ToolWnd());
        EXPECT_EQ(s(23), tool.top);
        EXPECT_EQ(s(60), tool.bottom - tool.top);
        const RECT close = RectIn(frame.Handle(), frame.CloseButton());
        EXPECT_EQ(s(29), close.right - close.left);
        EXPECT_EQ(suggested.right - suggested.left - s(4), close.right);

        // Buttons are placed at the new scale and show the pictures drawn for it, pixel for pixel.
        const kit::Window second = frame.ToolWnd().Button(1);
        const RECT secondRect = RectIn(frame.ToolWnd().Handle(), second);
        EXPECT_EQ(s(10 + 49), secondRect.left);
        EXPECT_EQ(s(48), secondRect.right - secondRect.left);
        EXPECT_EQ(0, test::WaitForPicture(frame.ToolWnd().Button(0).Handle(),
                         IDB_FULLSCREEN_NORMAL + c.pictureStep * IDB_SCALE_STEP));
        EXPECT_EQ(0, test::WaitForPicture(frame.CloseButton().Handle(), IDB_CLOSE_NORMAL + c.pictureStep * IDB_SCALE_STEP));

        // The taskbar's icon in the size the system asks for at the new DPI.
        ICONINFO info{};
        const auto icon = reinterpret_cast<HICON>(frame.SendMessage(WM_GETICON, ICON_BIG, 0));
        ASSERT_TRUE(icon != nullptr && ::GetIconInfo(icon, &info));
        const kit::UniqueBitmap colourCopy(info.hbmColor), maskCopy(info.hbmMask); // the icon's copies, ours
        BITMAP colour{};
        ::GetObjectW(info.hbmColor, sizeof(colour), &colour);
        EXPECT_EQ(kit::SystemMetricForDpi(SM_CXICON, c.dpi), colour.bmWidth);

        const RECT panel = RectIn(frame.Handle(), frame.FavoriteWnd());
        EXPECT_EQ(s(216), panel.bottom - panel.top);
        const RECT next = RectIn(frame.FavoriteWnd().Handle(), frame.FavoriteWnd().NextButton());
        EXPECT_EQ(s(20), next.right - next.left);
    }
}

} // namespace
