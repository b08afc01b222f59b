#include "res/resource.h"
#include "tests/app/ShownFrame.h"
#include "viewer/ViewerGeometry.h"

namespace {

constexpr uint32_t kGrey = test::Rgb(245, 245, 245);

class ImageViewer : public test::ShownFrame {
protected:
    CImageViewerWnd& Viewer() { return frame.ViewerWnd(); }
    SIZE ViewerSize()
    {
        const RECT rc = Viewer().ClientRect();
        return SIZE{rc.right, rc.bottom};
    }
    test::Pixels BackBuffer()
    {
        const SIZE size = ViewerSize();
        return test::ReadDC(Viewer().BackBuffer(), RECT{0, 0, size.cx, size.cy});
    }
    void Mouse(UINT msg, int x, int y, WPARAM keys = 0)
    {
        Viewer().SendMessage(msg, keys, MAKELPARAM(x, y));
    }
};

TEST_F(ImageViewer, ShowsNothingButItsBackgroundBeforeTheFirstImage)
{
    EXPECT_EQ(nullptr, Viewer().BackBuffer());
    EXPECT_FALSE(Viewer().IsPannable());
    EXPECT_EQ(0u, ::GetClassLongW(Viewer().Handle(), GCL_STYLE));
    EXPECT_EQ(0u, Viewer().Style() & (WS_HSCROLL | WS_VSCROLL));
    ::RedrawWindow(Viewer().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const test::Pixels screen = test::ReadWindow(Viewer().Handle());
    EXPECT_EQ(kGrey, screen.At(0, 0));
    EXPECT_EQ(kGrey, screen.At(screen.width / 2, screen.height / 2));
    // Zooming without an image does nothing and does not fail.
    frame.ZoomIn();
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(nullptr, Viewer().BackBuffer());
}

TEST_F(ImageViewer, CentresASmallImageOnTheBackgroundAndOnTheScreen)
{
    ShowImage(100, 50);
    const SIZE size = ViewerSize();
    const int left = size.cx / 2 - 50, top = size.cy / 2 - 25;
    EXPECT_FALSE(Viewer().IsPannable());

    test::PumpMessages(100);
    const test::Pixels buffer = BackBuffer();
    const test::Pixels screen = test::ReadWindow(Viewer().Handle());
    for (const test::Pixels* pixels : {&buffer, &screen}) {
        int wrong = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) wrong += pixels->At(left + x, top + y) != test::PatternAt(x, y);
        EXPECT_EQ(0, wrong);
        EXPECT_EQ(kGrey, pixels->At(left - 1, top + 10));
        EXPECT_EQ(kGrey, pixels->At(left + 100, top + 10));
        EXPECT_EQ(kGrey, pixels->At(left + 10, top - 1));
        EXPECT_EQ(kGrey, pixels->At(left + 10, top + 50));
        EXPECT_EQ(kGrey, pixels->At(0, 0));
    }
}

TEST_F(ImageViewer, ZoomsAndPansToTheExpectedSourcePixels)
{
    ShowImage(1000, 700);
    ImageRecord* image = frame.CurrentImage();
    ASSERT_NE(nullptr, image);
    for (int i = 0; i < 20; ++i) frame.ToolWnd().Button(3).SendMessage(BM_CLICK);
    test::PumpMessages(50);
    ASSERT_EQ(200, image->zoomPercent);
    EXPECT_EQ(2000, Viewer().ScaledSize().cx);
    EXPECT_TRUE(Viewer().IsPannable());

    // Grasp at (400, 200) and pull up-left: the pan position grows by the distance.
    Mouse(WM_LBUTTONDOWN, 400, 200, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 350, 180, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 300, 150, MK_LBUTTON);
    EXPECT_TRUE(Viewer().IsDragging());
    EXPECT_EQ(100, image->scrollPos.x);
    EXPECT_EQ(50, image->scrollPos.y);
    // While panning the plain stretch is used: every zoomed pixel is a copy of one source pixel.
    const test::Pixels buffer = BackBuffer();
    int wrong = 0;
    for (int y = 0; y < buffer.height; y += 3)
        for (int x = 0; x < buffer.width; x += 5) wrong += buffer.At(x, y) != test::PatternAt(50 + x / 2, 25 + y / 2);
    EXPECT_EQ(0, wrong);

    Mouse(WM_LBUTTONUP, 300, 150);
    EXPECT_FALSE(Viewer().IsDragging());
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(100, image->scrollPos.x);

    // Dragging far beyond the image stops at its edges.
    Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, -3000, -3000, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, -3000, -3000);
    const SIZE size = ViewerSize();
    EXPECT_EQ(2000 - size.cx, image->scrollPos.x);
    EXPECT_EQ(1400 - size.cy, image->scrollPos.y);
    Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 5000, 5000, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 5000, 5000);
    EXPECT_EQ(0, image->scrollPos.x);
    EXPECT_EQ(0, image->scrollPos.y);
}

TEST_F(ImageViewer, ZoomingOutPullsThePanBackAndStopsAtFive)
{
    ShowImage(1000, 700);
    ImageRecord* image = frame.CurrentImage();
    Mouse(WM_LBUTTONDOWN, 500, 250, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 0, 0, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 0, 0);
    const SIZE size = ViewerSize();
    EXPECT_EQ(1000 - size.cx, image->scrollPos.x);

    // The frame forwards its wheel messages to the viewer; only the word parameter counts.
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(1, 1));
    EXPECT_EQ(95, image->zoomPercent);
    EXPECT_EQ(950 - size.cx, image->scrollPos.x);
    for (int i = 0; i < 30; ++i) frame.ZoomOut();
    EXPECT_EQ(5, image->zoomPercent);
    EXPECT_EQ(0, image->scrollPos.x);
    EXPECT_EQ(0, image->scrollPos.y);
    EXPECT_FALSE(Viewer().IsPannable());
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(10, image->zoomPercent);
}

TEST_F(ImageViewer, ANewImageStartsAtFullSizeFromItsCorner)
{
    ShowImage(1000, 700);
    frame.ZoomIn();
    frame.ZoomIn();
    Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 100, 100, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 100, 100);
    ASSERT_NE(0, frame.CurrentImage()->scrollPos.x);

    ShowImage(900, 600);
    ImageRecord* image = frame.CurrentImage();
    EXPECT_EQ(100, image->zoomPercent);
    EXPECT_EQ(0, image->scrollPos.x);
    EXPECT_EQ(0, image->scrollPos.y);
    const test::Pixels buffer = BackBuffer();
    EXPECT_EQ(test::PatternAt(0, 0), buffer.At(0, 0));
    EXPECT_EQ(test::PatternAt(200, 100), buffer.At(200, 100));
}

TEST_F(ImageViewer, ResizingRendersAgainAndKeepsThePanInRange)
{
    ShowImage(1000, 350);
    ImageRecord* image = frame.CurrentImage();
    Mouse(WM_LBUTTONDOWN, 500, 100, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 0, 0, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(1000 - ViewerSize().cx, image->scrollPos.x);

    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, 1100, 800, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages(50);
    // Now the image fits both ways: centred, the pan back at the origin.
    EXPECT_EQ(0, image->scrollPos.x);
    EXPECT_EQ(0, image->scrollPos.y);
    const SIZE size = ViewerSize();
    const test::Pixels buffer = BackBuffer();
    EXPECT_EQ(size.cx, buffer.width);
    EXPECT_EQ(test::PatternAt(0, 0), buffer.At(size.cx / 2 - 500, size.cy / 2 - 175));
}

// The picture of one rendering made the long way: a new buffer filled with the background and the
// image stretched onto it, in the halftone mode unless fast. The viewer's shortcuts must give exactly this.
test::Pixels ReferencePicture(HWND viewer, const ImageRecord& image, bool fast)
{
    RECT rc{};
    ::GetClientRect(viewer, &rc);
    kit::WindowDC window(viewer);
    kit::MemoryCanvas buffer(window.get(), rc.right, rc.bottom);
    kit::UniqueBrush grey(::CreateSolidBrush(CImageViewerWnd::kBackground));
    ::FillRect(buffer.get(), &rc, grey.get());
    BITMAP bm{};
    ::GetObjectW(image.bitmap.get(), sizeof(bm), &bm);
    const viewer::RenderPlan plan = viewer::PlanRender(
        SIZE{rc.right, rc.bottom}, SIZE{bm.bmWidth, bm.bmHeight}, image.zoomPercent, image.scrollPos);
    kit::UniqueDC source(::CreateCompatibleDC(window.get()));
    {
        kit::SelectObjectGuard select(source.get(), image.bitmap.get());
        if (!fast) {
            ::SetStretchBltMode(buffer.get(), HALFTONE);
            ::SetBrushOrgEx(buffer.get(), 0, 0, nullptr);
        }
        const RECT& d = plan.destination;
        ::StretchBlt(buffer.get(), d.left, d.top, d.right - d.left, d.bottom - d.top, source.get(),
            plan.sourceOrigin.x, plan.sourceOrigin.y, plan.sourceSize.cx, plan.sourceSize.cy, SRCCOPY);
    }
    return test::ReadDC(buffer.get(), rc);
}

TEST_F(ImageViewer, EveryRenderingGivesThePictureOfANewBufferAndAStretch)
{
    struct Case {
        int width, height, zoom, panX, panY;
        bool fast;
    };
    // One viewer for the whole table, so that each rendering reuses the buffer and the stretching
    // mode the one before left behind.
    const Case cases[] = {
        {1000, 700, 100, 50, 30, false}, // 100 percent, panned: a plain copy
        {1000, 700, 100, 120, 10, true},
        {1000, 700, 105, 40, 20, false}, // enlarged
        {1000, 700, 105, 40, 20, true},
        {1000, 700, 100, 0, 0, true},    // the plain mode again after halftone
        {1000, 700, 90, 30, 0, false},   // reduced, pannable across only
        {1000, 700, 45, 0, 0, true},     // reduced, centred both ways
        {1000, 700, 45, 0, 0, false},
        {100, 50, 100, 0, 0, false},     // smaller than the window: centred on the background
        {300, 900, 150, 0, 500, false},  // taller than wide
        {300, 900, 100, 0, 9999, true},  // panned beyond the end: pulled back
    };
    int previousWidth = 0, previousHeight = 0;
    for (const Case& c : cases) {
        if (c.width != previousWidth || c.height != previousHeight) ShowImage(c.width, c.height);
        previousWidth = c.width;
        previousHeight = c.height;
        ImageRecord* image = frame.CurrentImage();
        image->zoomPercent = c.zoom;
        image->scrollPos = POINT{c.panX, c.panY};
        Viewer().Render(c.fast);
        const test::Pixels expected = ReferencePicture(Viewer().Handle(), *image, c.fast);
        EXPECT_EQ(0, test::CountDifferences(expected, BackBuffer()))
            << c.width << "x" << c.height << " at " << c.zoom << "%" << (c.fast ? " fast" : " quality");
    }
}

TEST_F(ImageViewer, WheelStepsShowThePlainStretchAndTheHalftonePictureOnceTheyStop)
{
    ShowImage(1000, 700);
    ImageRecord* image = frame.CurrentImage();
    for (int i = 0; i < 3; ++i) frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    ASSERT_EQ(85, image->zoomPercent);
    const test::Pixels plain = ReferencePicture(Viewer().Handle(), *image, true);
    const test::Pixels halftone = ReferencePicture(Viewer().Handle(), *image, false);
    ASSERT_NE(0, test::CountDifferences(plain, halftone)) << "the two modes must differ for this check";

    EXPECT_TRUE(Viewer().IsQualityPending());
    EXPECT_EQ(0, test::CountDifferences(plain, BackBuffer()));
    const DWORD start = ::GetTickCount();
    while (Viewer().IsQualityPending() && ::GetTickCount() - start < 5000) test::PumpMessages(20);
    EXPECT_FALSE(Viewer().IsQualityPending());
    EXPECT_EQ(0, test::CountDifferences(halftone, BackBuffer()));
    test::PumpMessages(50);
    EXPECT_EQ(0, test::CountDifferences(halftone, test::ReadWindow(Viewer().Handle())));

    // The zoom buttons render the resting picture at once, and a wheel step just before does not
    // bring the plain stretch back later.
    // (The wheel step keeps the point at the centre, so the pan is no longer the one above.)
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    frame.ZoomOut();
    EXPECT_FALSE(Viewer().IsQualityPending());
    const test::Pixels resting = ReferencePicture(Viewer().Handle(), *image, false);
    EXPECT_EQ(0, test::CountDifferences(resting, BackBuffer()));
    test::PumpMessages(2 * CImageViewerWnd::kQualityDelayMs);
    EXPECT_EQ(0, test::CountDifferences(resting, BackBuffer()));

    // A step during a pan leaves the halftone picture to the button's release.
    Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    test::PumpMessages(2 * CImageViewerWnd::kQualityDelayMs);
    EXPECT_FALSE(Viewer().IsQualityPending());
    EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer().Handle(), *image, true), BackBuffer()));
    Mouse(WM_LBUTTONUP, 300, 200);
    EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer().Handle(), *image, false), BackBuffer()));
}

TEST_F(ImageViewer, PanStepsOfANewImageOfTheSameSizeShowItsOwnPixels)
{
    // The pan steps stretch from a copy of the record's pixels; a new image must not find the old ones.
    ShowImage(1000, 700);
    frame.ZoomIn();
    Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 250, 170, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 250, 170);

    kit::UniqueBitmap plain(test::MakeImage(1000, 700, false, test::Rgb(10, 200, 30)));
    frame.SetCurrentImage(plain.get(), false);
    ImageRecord* image = frame.CurrentImage();
    frame.ZoomIn();
    Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 260, 190, MK_LBUTTON);
    ASSERT_EQ(40, image->scrollPos.x);
    EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer().Handle(), *image, true), BackBuffer()));
    EXPECT_EQ(test::Rgb(10, 200, 30), BackBuffer().At(5, 5));
    Mouse(WM_LBUTTONUP, 260, 190);
}

// A pan step paints the window itself, band by band, before it returns: the window and the back
// buffer then show the picture a new buffer and GDI's stretch give, background strips included.
TEST_F(ImageViewer, APanStepShowsItsPictureOnTheWindowAtOnce)
{
    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, 1200, 1000, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages(50);
    struct Case {
        int width, height, zoom;
        bool hidden;
    };
    const Case cases[] = {
        {1300, 900, 105, false}, // enlarged, covering the viewer
        {3000, 2400, 45, false}, // reduced, covering the viewer
        {2400, 200, 95, false},  // pannable across only: strips above and below
        {300, 2400, 95, false},  // pannable down only: strips left and right
        {1300, 900, 105, true},  // nothing to paint: the back buffer still takes the step
    };
    for (const Case& c : cases) {
        ShowImage(c.width, c.height);
        ImageRecord* image = frame.CurrentImage();
        image->zoomPercent = c.zoom;
        Viewer().Render(false);
        if (c.hidden) frame.ShowWindow(SW_HIDE);
        Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
        {
            // Something else on the window, so that any pixel the step leaves out shows.
            kit::WindowDC window(Viewer().Handle());
            const RECT all = Viewer().ClientRect();
            kit::UniqueBrush red(::CreateSolidBrush(RGB(255, 0, 0)));
            ::FillRect(window.get(), &all, red.get());
        }
        Mouse(WM_MOUSEMOVE, 270, 150, MK_LBUTTON);
        const test::Pixels expected = ReferencePicture(Viewer().Handle(), *image, true);
        EXPECT_EQ(0, test::CountDifferences(expected, BackBuffer())) << c.width << "x" << c.height << " at " << c.zoom;
        if (!c.hidden) {
            EXPECT_EQ(0, test::CountDifferences(expected, test::ReadWindow(Viewer().Handle())))
                << c.width << "x" << c.height << " at " << c.zoom;
        }
        Mouse(WM_LBUTTONUP, 270, 150);
        if (c.hidden) frame.ShowWindow(SW_SHOW);
    }
}

// The closed hand shows on every step of a drag, also where something else chose another cursor in
// between: the frame through WM_SETCURSOR, or a wheel step, which shows the hover cursor.
TEST_F(ImageViewer, EveryStepOfADragShowsTheClosedHand)
{
    ShowImage(1000, 700);
    for (int i = 0; i < 20; ++i) frame.ToolWnd().Button(3).SendMessage(BM_CLICK);
    test::PumpMessages(50);
    ASSERT_TRUE(Viewer().IsPannable());
    Mouse(WM_MOUSEMOVE, 400, 200);
    const HCURSOR openHand = ::GetCursor();
    Mouse(WM_LBUTTONDOWN, 400, 200, MK_LBUTTON);
    const HCURSOR closedHand = ::GetCursor();
    ASSERT_NE(openHand, closedHand);
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, closedHand);

    Mouse(WM_MOUSEMOVE, 390, 195, MK_LBUTTON);
    EXPECT_EQ(closedHand, ::GetCursor());
    Viewer().SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(Viewer().Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    ASSERT_EQ(arrow, ::GetCursor()) << "the frame chooses the arrow";
    Mouse(WM_MOUSEMOVE, 380, 190, MK_LBUTTON);
    EXPECT_EQ(closedHand, ::GetCursor()) << "after WM_SETCURSOR";
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(0, 0));
    ASSERT_EQ(openHand, ::GetCursor()) << "a wheel step shows the hover cursor";
    Mouse(WM_MOUSEMOVE, 370, 185, MK_LBUTTON);
    EXPECT_EQ(closedHand, ::GetCursor()) << "after a wheel step";
    Mouse(WM_LBUTTONUP, 370, 185);
    Mouse(WM_MOUSEMOVE, 360, 180);
    EXPECT_EQ(openHand, ::GetCursor()) << "hovering after the drag";
}

TEST(HandCursors, AreThirtyTwoSquareMonochromeWithTheHotSpotAtTheFingers)
{
    for (int id : {IDC_HAND_OPEN, IDC_HAND_CLOSED}) {
        HCURSOR cursor = static_cast<HCURSOR>(::LoadImageW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(id),
            IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
        ASSERT_NE(nullptr, cursor) << id;
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(cursor, &info));
        const kit::UniqueBitmap colour(info.hbmColor), maskCopy(info.hbmMask); // the cursor's copies, ours
        EXPECT_EQ(16u, info.xHotspot) << id;
        EXPECT_EQ(3u, info.yHotspot) << id;
        BITMAP mask{};
        ::GetObjectW(info.hbmMask, sizeof(mask), &mask);
        EXPECT_EQ(32, mask.bmWidth);
        EXPECT_EQ(nullptr, info.hbmColor) << id; // one bit per pixel: AND and XOR masks only
        EXPECT_EQ(64, mask.bmHeight);
        ::DestroyCursor(cursor);
    }
}

} // namespace
