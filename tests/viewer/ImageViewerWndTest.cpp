#include "res/resource.h"
#include "tests/app/ShownFrame.h"
#include "viewer/SmoothStretch.h"
#include "viewer/ViewerGeometry.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kGrey = test::Rgb(245, 245, 245);
using test::HeldKeys;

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
    Document* image = frame.CurrentDocument();
    ASSERT_NE(nullptr, image);
    for (int i = 0; i < 20; ++i) frame.ToolWnd().Button(3).SendMessage(BM_CLICK);
    test::PumpMessages(50);
    ASSERT_EQ(200, frame.ViewerWnd().ZoomPercent());
    EXPECT_EQ(2000, Viewer().ScaledSize().cx);
    EXPECT_TRUE(Viewer().IsPannable());

    // Grasp at (400, 200) and pull up-left: the pan position grows by the distance.
    Mouse(WM_LBUTTONDOWN, 400, 200, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 350, 180, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 300, 150, MK_LBUTTON);
    EXPECT_TRUE(Viewer().IsDragging());
    EXPECT_EQ(100, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(50, frame.ViewerWnd().ScrollPos().y);
    // While panning the plain stretch is used: every zoomed pixel is a copy of one source pixel.
    const test::Pixels buffer = BackBuffer();
    int wrong = 0;
    for (int y = 0; y < buffer.height; y += 3)
        for (int x = 0; x < buffer.width; x += 5) wrong += buffer.At(x, y) != test::PatternAt(50 + x / 2, 25 + y / 2);
    EXPECT_EQ(0, wrong);

    Mouse(WM_LBUTTONUP, 300, 150);
    EXPECT_FALSE(Viewer().IsDragging());
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(100, frame.ViewerWnd().ScrollPos().x);

    // Dragging far beyond the image stops at its edges.
    Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, -3000, -3000, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, -3000, -3000);
    const SIZE size = ViewerSize();
    EXPECT_EQ(2000 - size.cx, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(1400 - size.cy, frame.ViewerWnd().ScrollPos().y);
    Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 5000, 5000, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 5000, 5000);
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().y);
}

TEST_F(ImageViewer, ZoomingOutPullsThePanBackAndStopsAtFive)
{
    ShowImage(1000, 700);
    Mouse(WM_LBUTTONDOWN, 500, 250, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 0, 0, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 0, 0);
    const SIZE size = ViewerSize();
    EXPECT_EQ(1000 - size.cx, frame.ViewerWnd().ScrollPos().x);

    // The frame forwards its wheel messages to the viewer; only the word parameter counts.
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(1, 1));
    EXPECT_EQ(95, frame.ViewerWnd().ZoomPercent());
    EXPECT_EQ(950 - size.cx, frame.ViewerWnd().ScrollPos().x);
    for (int i = 0; i < 30; ++i) frame.ZoomOut();
    EXPECT_EQ(5, frame.ViewerWnd().ZoomPercent());
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().y);
    EXPECT_FALSE(Viewer().IsPannable());
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(10, frame.ViewerWnd().ZoomPercent());
}

TEST_F(ImageViewer, ANewImageStartsAtFullSizeFromItsCorner)
{
    ShowImage(1000, 700);
    frame.ZoomIn();
    frame.ZoomIn();
    Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 100, 100, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 100, 100);
    ASSERT_NE(0, frame.ViewerWnd().ScrollPos().x);

    ShowImage(900, 600);
    EXPECT_EQ(100, frame.ViewerWnd().ZoomPercent());
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().y);
    const test::Pixels buffer = BackBuffer();
    EXPECT_EQ(test::PatternAt(0, 0), buffer.At(0, 0));
    EXPECT_EQ(test::PatternAt(200, 100), buffer.At(200, 100));
}

TEST_F(ImageViewer, ResizingRendersAgainAndKeepsThePanInRange)
{
    ShowImage(1000, 350);
    Mouse(WM_LBUTTONDOWN, 500, 100, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 0, 0, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(1000 - ViewerSize().cx, frame.ViewerWnd().ScrollPos().x);

    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, 1100, 800, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages(50);
    // Now the image fits both ways: centred, the pan back at the origin.
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(0, frame.ViewerWnd().ScrollPos().y);
    const SIZE size = ViewerSize();
    const test::Pixels buffer = BackBuffer();
    EXPECT_EQ(size.cx, buffer.width);
    EXPECT_EQ(test::PatternAt(0, 0), buffer.At(size.cx / 2 - 500, size.cy / 2 - 175));
}

// The picture of one rendering made the long way: a new buffer filled with the background and the
// image stretched onto it, by GDI's plain stretch where fast, else by the smooth stretch from the
// bitmap's pixels. The viewer's shortcuts must give exactly this.
test::Pixels ReferencePicture(const CImageViewerWnd& view, const Document& image, bool fast)
{
    const HWND viewer = view.Handle();
    RECT rc{};
    ::GetClientRect(viewer, &rc);
    kit::WindowDC window(viewer);
    kit::MemoryCanvas buffer(window.get(), rc.right, rc.bottom);
    kit::UniqueBrush grey(::CreateSolidBrush(CImageViewerWnd::kBackground));
    ::FillRect(buffer.get(), &rc, grey.get());
    BITMAP bm{};
    ::GetObjectW(image.Bitmap(), sizeof(bm), &bm);
    const viewer::RenderPlan plan = viewer::PlanRender(
        SIZE{rc.right, rc.bottom}, SIZE{bm.bmWidth, bm.bmHeight}, view.ZoomPercent(), view.ScrollPos());
    const RECT& d = plan.destination;
    const bool oneToOne = viewer::IsOneToOne(plan);
    if (!fast && !oneToOne) {
        // The smooth stretch of what of the source lies in the bitmap, onto the destination.
        std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        ::GetDIBits(window.get(), image.Bitmap(), 0, bm.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
        const SIZE size{std::min(plan.sourceSize.cx, bm.bmWidth - plan.sourceOrigin.x),
            std::min(plan.sourceSize.cy, bm.bmHeight - plan.sourceOrigin.y)};
        kit::MemoryCanvas picture;
        picture.CreateTopDown32(window.get(), rc.right, rc.bottom);
        viewer::StretchSmooth(viewer::PixelView{picture.pixels(), rc.right, rc.bottom, rc.right}, d, pixels.data(),
            bm.bmWidth, plan.sourceOrigin, size);
        ::BitBlt(buffer.get(), d.left, d.top, d.right - d.left, d.bottom - d.top, picture.get(), d.left, d.top, SRCCOPY);
        return test::ReadDC(buffer.get(), rc);
    }
    kit::UniqueDC source(::CreateCompatibleDC(window.get()));
    {
        kit::SelectObjectGuard select(source.get(), image.Bitmap());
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
        Document* image = frame.CurrentDocument();
        frame.ViewerWnd().SetView(c.zoom, POINT{c.panX, c.panY});
        Viewer().Render(c.fast);
        const test::Pixels expected = ReferencePicture(Viewer(), *image, c.fast);
        EXPECT_EQ(0, test::CountDifferences(expected, BackBuffer()))
            << c.width << "x" << c.height << " at " << c.zoom << "%" << (c.fast ? " fast" : " quality");
    }
}

// Pumps messages until the smooth picture after the last step is made and painted.
void AwaitSmoothPicture(CImageViewerWnd& viewer)
{
    const DWORD start = ::GetTickCount();
    while (viewer.IsQualityPending() && ::GetTickCount() - start < 5000) test::PumpMessages(20);
    test::PumpMessages(20);
}

TEST_F(ImageViewer, ZoomStepsShowThePlainStretchAndTheSmoothPictureOnceTheyStop)
{
    ShowImage(1000, 700);
    Document* image = frame.CurrentDocument();
    for (int i = 0; i < 3; ++i) frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    ASSERT_EQ(85, frame.ViewerWnd().ZoomPercent());
    const test::Pixels plain = ReferencePicture(Viewer(), *image, true);
    const test::Pixels smooth = ReferencePicture(Viewer(), *image, false);
    ASSERT_NE(0, test::CountDifferences(plain, smooth)) << "the two pictures must differ for this check";

    EXPECT_TRUE(Viewer().IsQualityPending());
    EXPECT_EQ(0, test::CountDifferences(plain, BackBuffer()));
    AwaitSmoothPicture(Viewer());
    EXPECT_FALSE(Viewer().IsQualityPending());
    EXPECT_TRUE(Viewer().IsSmoothShown());
    EXPECT_EQ(0, test::CountDifferences(smooth, BackBuffer()));
    EXPECT_EQ(0, test::CountDifferences(smooth, test::ReadWindow(Viewer().Handle())));

    // The zoom buttons do as the wheel, also right after a wheel step; and the wheel step's smooth
    // picture does not come back later.
    // (The wheel step keeps the point at the centre, so the pan is no longer the one above.)
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    frame.ZoomOut();
    ASSERT_EQ(85, frame.ViewerWnd().ZoomPercent());
    EXPECT_TRUE(Viewer().IsQualityPending());
    EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer(), *image, true), BackBuffer()));
    AwaitSmoothPicture(Viewer());
    const test::Pixels resting = ReferencePicture(Viewer(), *image, false);
    EXPECT_EQ(0, test::CountDifferences(resting, BackBuffer()));
    test::PumpMessages(2 * CImageViewerWnd::kQualityDelayMs);
    EXPECT_EQ(0, test::CountDifferences(resting, BackBuffer()));
    EXPECT_EQ(0, test::CountDifferences(resting, test::ReadWindow(Viewer().Handle())));

    // A step during a pan leaves the smooth picture to the button's release.
    Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    test::PumpMessages(2 * CImageViewerWnd::kQualityDelayMs);
    EXPECT_FALSE(Viewer().IsQualityPending());
    EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer(), *image, true), BackBuffer()));
    Mouse(WM_LBUTTONUP, 300, 200);
    AwaitSmoothPicture(Viewer());
    EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer(), *image, false), BackBuffer()));
}

// A smooth picture in progress gives way to whatever comes next: a step, a press, a new image. What
// is shown afterwards is the picture of the last of them, never a mix with the abandoned one.
TEST_F(ImageViewer, ASmoothPictureInProgressIsCancelledByTheNextStepOrPress)
{
    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, 1400, 1000, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages(50);
    ShowImage(3000, 2000);
    Document* image = frame.CurrentDocument();
    struct Case {
        const char* name;
        int expectedZoom;
        bool smoothAfter; // whether a smooth picture is to come after the interruption
    };
    const Case cases[] = {{"wheel step", 85, true}, {"zoom button", 80, true}, {"press", 80, false},
        {"key step", 75, true}};
    frame.ZoomOut();
    AwaitSmoothPicture(Viewer());
    const HeldKeys ctrl(true, false);
    for (const Case& c : cases) {
        // The smooth picture of a first zoom step, begun by the timer and not yet taken as made: only
        // the timer's message is handed over, so that the helpers' message stays waiting.
        frame.ZoomOut();
        ASSERT_TRUE(Viewer().IsQualityPending());
        const DWORD start = ::GetTickCount();
        while (!Viewer().IsSmoothInProgress() && ::GetTickCount() - start < 5000) {
            MSG timer;
            if (::PeekMessageW(&timer, Viewer().Handle(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
                ::DispatchMessageW(&timer);
            } else {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_TIMER);
            }
        }
        ASSERT_TRUE(Viewer().IsSmoothInProgress()) << c.name;
        const std::string name = c.name;
        if (name == "wheel step") {
            frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        } else if (name == "zoom button") {
            frame.ToolWnd().Button(4).SendMessage(BM_CLICK);
        } else if (name == "press") {
            Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
        } else {
            MSG key{Viewer().Handle(), WM_KEYDOWN, VK_SUBTRACT, 0, 0, {}};
            ASSERT_TRUE(frame.PreTranslateMessage(&key));
        }
        EXPECT_FALSE(Viewer().IsSmoothInProgress()) << c.name;
        EXPECT_EQ(c.expectedZoom, frame.ViewerWnd().ZoomPercent()) << c.name;
        if (c.smoothAfter) {
            EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer(), *image, true), BackBuffer()))
                << c.name;
            AwaitSmoothPicture(Viewer());
            EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer(), *image, false), BackBuffer()))
                << c.name;
        } else {
            test::PumpMessages(2 * CImageViewerWnd::kQualityDelayMs);
            EXPECT_FALSE(Viewer().IsQualityPending()) << c.name;
            Mouse(WM_LBUTTONUP, 300, 200);
            AwaitSmoothPicture(Viewer());
            EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer(), *image, false), BackBuffer()))
                << c.name;
        }
        EXPECT_EQ(0, test::CountDifferences(BackBuffer(), test::ReadWindow(Viewer().Handle()))) << c.name;
        frame.ZoomIn();
        AwaitSmoothPicture(Viewer());
    }
}

// A held key's presses come faster than a large picture is drawn: the burst ends at its last zoom,
// with the smooth picture of that zoom on the window.
TEST_F(ImageViewer, ABurstOfZoomKeysEndsAtTheLastZoomWithTheSmoothPicturePainted)
{
    ::SetWindowPos(frame.Handle(), nullptr, 0, 0, 1400, 1000, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages(50);
    ShowImage(3000, 2000);
    Document* image = frame.CurrentDocument();
    const HeldKeys ctrl(true, false);
    for (int i = 0; i < 30; ++i) {
        ::PostMessageW(Viewer().Handle(), WM_KEYDOWN, VK_OEM_PLUS, i == 0 ? 1 : (LPARAM(1) << 30) | 1);
    }
    // The application's loop: the frame's filter sees each key first.
    const DWORD start = ::GetTickCount();
    MSG msg;
    while (::GetTickCount() - start < 5000 && (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) || Viewer().IsQualityPending())) {
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        if (msg.message == WM_QUIT || frame.PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    test::PumpMessages(20);
    EXPECT_EQ(250, frame.ViewerWnd().ZoomPercent());
    EXPECT_TRUE(Viewer().IsSmoothShown());
    const test::Pixels smooth = ReferencePicture(Viewer(), *image, false);
    EXPECT_EQ(0, test::CountDifferences(smooth, BackBuffer()));
    EXPECT_EQ(0, test::CountDifferences(smooth, test::ReadWindow(Viewer().Handle())));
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
    frame.ReplaceDocument(Document::CopyOf(plain.get()));
    Document* image = frame.CurrentDocument();
    frame.ZoomIn();
    Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 260, 190, MK_LBUTTON);
    ASSERT_EQ(40, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer(), *image, true), BackBuffer()));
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
        Document* image = frame.CurrentDocument();
        frame.ViewerWnd().SetView(c.zoom, frame.ViewerWnd().ScrollPos());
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
        const test::Pixels expected = ReferencePicture(Viewer(), *image, true);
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

// A layer that draws nothing, as a shapes layer without shapes.
class EmptyLayer : public viewer::ViewerLayer {
public:
    RECT Reach(const viewer::ViewTransform&) const override { return RECT{}; }
    void Draw(const viewer::LayerCanvas&, const viewer::ViewTransform&) override { ++draws; }
    int draws = 0;
};

// A layer that fills a rectangle of image pixels with one colour, through the view transform.
class RectangleLayer : public viewer::ViewerLayer {
public:
    RectangleLayer(RECT imagePixels, COLORREF colour) : imagePixels(imagePixels), brush(::CreateSolidBrush(colour)) {}
    RECT Reach(const viewer::ViewTransform& view) const override { return view.ClientPixelsOf(imagePixels); }
    void Draw(const viewer::LayerCanvas& canvas, const viewer::ViewTransform& view) override
    {
        // All of it, whatever the clip: the viewer's clip keeps it to the part asked for.
        const RECT pixels = view.ClientPixelsOf(imagePixels);
        ::FillRect(canvas.dc, &pixels, brush.get());
    }

private:
    RECT imagePixels;
    kit::UniqueBrush brush;
};

// The viewer's pixels with no layer and with a layer that draws nothing are the ones it showed before
// layers existed: those of a new buffer and the stretch, on the back buffer and on the window, after a
// rendering, a pan step's banded present and the smooth picture.
TEST_F(ImageViewer, AnEmptyLayerLeavesEveryPictureAsItWas)
{
    struct Case {
        int zoom, panX, panY;
    };
    const Case cases[] = {{100, 50, 30}, {105, 40, 20}, {250, 333, 123}, {85, 30, 0}, {45, 0, 0}};
    ShowImage(1000, 700);
    Document* image = frame.CurrentDocument();
    EmptyLayer empty;
    for (bool layered : {false, true}) {
        if (layered) Viewer().AddLayer(&empty);
        for (const Case& c : cases) {
            const std::string name = std::to_string(c.zoom) + "%" + (layered ? " with an empty layer" : "");
            for (bool fast : {true, false}) {
                frame.ViewerWnd().SetView(c.zoom, POINT{c.panX, c.panY});
                Viewer().Render(fast);
                ::RedrawWindow(Viewer().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                const test::Pixels expected = ReferencePicture(Viewer(), *image, fast);
                EXPECT_EQ(0, test::CountDifferences(expected, BackBuffer())) << name << (fast ? " plain" : " smooth");
                EXPECT_EQ(0, test::CountDifferences(expected, test::ReadWindow(Viewer().Handle())))
                    << name << (fast ? " plain" : " smooth");
            }
            // A pan step, shown band by band, and the smooth picture that follows its release.
            Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
            Mouse(WM_MOUSEMOVE, 290, 195, MK_LBUTTON);
            EXPECT_EQ(0, test::CountDifferences(ReferencePicture(Viewer(), *image, true),
                             test::ReadWindow(Viewer().Handle())))
                << name << " pan step";
            Mouse(WM_LBUTTONUP, 290, 195);
            AwaitSmoothPicture(Viewer());
            const test::Pixels smooth = ReferencePicture(Viewer(), *image, false);
            EXPECT_EQ(0, test::CountDifferences(smooth, BackBuffer())) << name << " after the pan";
            EXPECT_EQ(0, test::CountDifferences(smooth, test::ReadWindow(Viewer().Handle()))) << name << " after the pan";
        }
    }
    EXPECT_EQ(0, empty.draws);
    Viewer().RemoveLayer(&empty);
}

// A layer's rectangle of image pixels lands on the very client pixels at which the picture shows those
// image pixels, at every zoom and pan, through a rendering, a pan step and the smooth picture; the
// rest of the window is the picture without the layer, and the back buffer keeps the picture alone.
TEST_F(ImageViewer, ALayerDrawsOverTheImagePixelsItNames)
{
    constexpr RECT kMarked{137, 121, 161, 140};
    constexpr uint32_t kMark = test::Rgb(250, 0, 200);    // not a colour of the pattern, whose blue is 30
    constexpr uint32_t kLayer = test::Rgb(0, 0, 255);
    {
        kit::UniqueBitmap marked(test::MakeImage(1000, 700));
        kit::WindowDC screen(nullptr);
        kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
        {
            kit::SelectObjectGuard select(dc.get(), marked.get());
            kit::UniqueBrush brush(::CreateSolidBrush(RGB(250, 0, 200)));
            ::FillRect(dc.get(), &kMarked, brush.get());
        }
        frame.ReplaceDocument(Document::CopyOf(marked.get()));
        test::PumpMessages(50);
    }
    Document* image = frame.CurrentDocument();
    RectangleLayer layer(kMarked, RGB(0, 0, 255));
    Viewer().AddLayer(&layer);
    // Where the picture shows the marked pixels, without the layer: every pixel of the mark's colour.
    auto checkWindow = [&](const test::Pixels& picture, const std::string& name) {
        const test::Pixels shown = test::ReadWindow(Viewer().Handle());
        ASSERT_EQ(picture.width, shown.width);
        int marks = 0, misplaced = 0, changed = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const bool mark = picture.At(x, y) == kMark;
                marks += mark;
                if (mark != (shown.At(x, y) == kLayer)) ++misplaced;
                if (!mark && shown.At(x, y) != picture.At(x, y)) ++changed;
            }
        }
        EXPECT_LT(0, marks) << name;
        EXPECT_EQ(0, misplaced) << name;
        EXPECT_EQ(0, changed) << name;
    };
    struct Case {
        int zoom, panX, panY;
    };
    const Case cases[] = {{100, 0, 0}, {100, 120, 100}, {105, 40, 20}, {150, 99, 77}, {200, 201, 173}, {250, 345, 290},
        {333, 401, 377}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.zoom) + "% at " + std::to_string(c.panX) + "," + std::to_string(c.panY);
        frame.ViewerWnd().SetView(c.zoom, POINT{c.panX, c.panY});
        Viewer().Render(true);
        ::RedrawWindow(Viewer().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const test::Pixels plain = ReferencePicture(Viewer(), *image, true);
        EXPECT_EQ(0, test::CountDifferences(plain, BackBuffer())) << name;
        checkWindow(plain, name);

        Mouse(WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, 297, 195, MK_LBUTTON);
        checkWindow(ReferencePicture(Viewer(), *image, true), name + ", pan step");
        Mouse(WM_LBUTTONUP, 297, 195);
        // The smooth picture blends the mark's edges: the layer lies where the plain picture's mark does.
        AwaitSmoothPicture(Viewer());
        const test::Pixels smooth = ReferencePicture(Viewer(), *image, false);
        const test::Pixels shown = test::ReadWindow(Viewer().Handle());
        const test::Pixels plainHere = ReferencePicture(Viewer(), *image, true);
        int misplaced = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const bool mark = plainHere.At(x, y) == kMark;
                misplaced += mark ? shown.At(x, y) != kLayer : shown.At(x, y) != smooth.At(x, y);
            }
        }
        EXPECT_EQ(0, misplaced) << name << ", smooth";
        EXPECT_EQ(0, test::CountDifferences(smooth, BackBuffer())) << name << ", smooth";
    }
    Viewer().RemoveLayer(&layer);
    test::PumpMessages(20);
    EXPECT_EQ(0, test::CountDifferences(BackBuffer(), test::ReadWindow(Viewer().Handle())));
}

// A tool that keeps what it is told.
class RecordingTool : public viewer::ViewerTool {
public:
    struct Event {
        std::string what;
        viewer::ToolInput input;
        int value = 0; // the wheel's delta, the key
    };
    void OnPress(viewer::ToolHost&, const viewer::ToolInput& input) override { events.push_back({"press", input}); }
    void OnMove(viewer::ToolHost&, const viewer::ToolInput& input, bool pressed) override
    {
        events.push_back({pressed ? "drag" : "move", input});
    }
    void OnRelease(viewer::ToolHost&, const viewer::ToolInput& input) override { events.push_back({"release", input}); }
    void OnWheel(viewer::ToolHost&, const viewer::ToolInput& input, int delta) override
    {
        events.push_back({"wheel", input, delta});
    }
    bool OnKey(viewer::ToolHost&, const viewer::ToolInput& input, UINT key, bool down) override
    {
        events.push_back({down ? "key down" : "key up", input, static_cast<int>(key)});
        return down && key == 'A';
    }
    std::vector<Event> events;
};

// The current tool gets the mouse and the keys the frame's shortcuts leave, with the pointer in the
// image pixels the picture shows under it; while it is current the viewer neither pans nor zooms.
TEST_F(ImageViewer, TheCurrentToolGetsThePointerInImagePixels)
{
    ShowImage(1000, 700);
    frame.ViewerWnd().SetView(200, POINT{101, 51});
    Viewer().Render(true);
    RecordingTool tool;
    Viewer().SetTool(&tool);
    const test::Pixels picture = BackBuffer();
    // The image pixel under a client pixel, as the plain picture of the pattern shows it.
    auto expectShown = [&](const viewer::ToolInput& input, POINT client, const std::string& name) {
        EXPECT_EQ(client.x, input.client.x) << name;
        EXPECT_EQ(client.y, input.client.y) << name;
        const int x = input.pixel.x, y = input.pixel.y;
        EXPECT_TRUE(input.image.x >= x && input.image.x <= x + 1 && input.image.y >= y && input.image.y <= y + 1) << name;
        EXPECT_EQ(picture.At(client.x, client.y), test::PatternAt(x, y)) << name << ": image " << x << "," << y;
        // 200 percent from the pan position's source pixel: two client pixels to an image pixel.
        EXPECT_EQ(50 + client.x / 2, x) << name;
        EXPECT_EQ(25 + client.y / 2, y) << name;
    };
    Mouse(WM_MOUSEMOVE, 17, 9);
    Mouse(WM_LBUTTONDOWN, 400, 200, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 301, 151, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 300, 150);
    frame.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), MAKELPARAM(-30000, -30000)); // off the viewer
    ::SetCursorPos(Viewer().WindowRect().left + 123, Viewer().WindowRect().top + 45);
    MSG key{frame.Handle(), WM_KEYDOWN, 'A', 1, 0, {}};
    EXPECT_TRUE(frame.PreTranslateMessage(&key));
    key = MSG{frame.Handle(), WM_KEYUP, 'A', 1, 0, {}};
    EXPECT_FALSE(frame.PreTranslateMessage(&key)); // the tool leaves it

    const SIZE size = ViewerSize();
    const struct {
        const char* what;
        POINT client;
        int value;
    } expected[] = {{"move", {17, 9}, 0}, {"press", {400, 200}, 0}, {"drag", {301, 151}, 0}, {"release", {300, 150}, 0},
        {"wheel", {size.cx / 2, size.cy / 2}, WHEEL_DELTA}, {"key down", {123, 45}, 'A'}, {"key up", {123, 45}, 'A'}};
    ASSERT_EQ(std::size(expected), tool.events.size());
    for (size_t i = 0; i < tool.events.size(); ++i) {
        const RecordingTool::Event& event = tool.events[i];
        EXPECT_EQ(expected[i].what, event.what);
        EXPECT_EQ(expected[i].value, event.value) << event.what;
        expectShown(event.input, expected[i].client, event.what);
    }
    EXPECT_EQ(static_cast<UINT>(MK_LBUTTON), tool.events[1].input.keys);
    // Neither the drag nor the wheel moved the picture: panning is the pan tool's.
    EXPECT_EQ(200, frame.ViewerWnd().ZoomPercent());
    EXPECT_EQ(101, frame.ViewerWnd().ScrollPos().x);
    EXPECT_FALSE(Viewer().IsDragging());

    // Back to the pan tool: the same drag pans.
    Viewer().SetTool(nullptr);
    Mouse(WM_LBUTTONDOWN, 400, 200, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 380, 190, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 380, 190);
    EXPECT_EQ(121, frame.ViewerWnd().ScrollPos().x);
    EXPECT_EQ(61, frame.ViewerWnd().ScrollPos().y);
    EXPECT_EQ(std::size(expected), tool.events.size());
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
