// The capture overlay as a real window driven by real messages, over a snapshot with a known pattern.
#include "app/KVFrameWnd.h"
#include "capture/TemparyScreenWnd.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>

namespace {

uint32_t Pattern(int x, int y)
{
    return test::Rgb((x * 7) & 0xFF, (y * 3) & 0xFF, ((x / 64 + y / 64) & 1) ? 200 : 40);
}

uint32_t Dimmed(uint32_t c)
{
    auto channel = [&](int shift) { return static_cast<int>(((c >> shift) & 0xFF) * 200 / 255); };
    return test::Rgb(channel(16), channel(8), channel(0));
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) return false;
    return true;
}

using test::Same;

using test::ReadWindow;

// Puts the cursor at (x, y) and waits until the system reports it there: under Wine the X server's
// answer to the move can arrive later and must not move the cursor back in the middle of a step. With
// `deliver` false the mouse messages the move causes stay queued, so that no window sees more than the
// messages the test sends it.
void PlaceCursor(int x, int y, bool deliver = true)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        ::SetCursorPos(x, y);
        if (deliver) {
            test::PumpMessages(attempt == 0 ? 5 : 20);
        } else {
            ::MsgWaitForMultipleObjectsEx(0, nullptr, attempt == 0 ? 5 : 20, QS_ALLINPUT, 0);
        }
        POINT now{};
        ::GetCursorPos(&now);
        if (now.x == x && now.y == y) return;
    }
}

std::string FirstDifference(const test::Pixels& a, const test::Pixels& b)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) return " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// Wine takes the keyboard state from the X server, where no key is held in this process's tests: the
// state of Escape is given here instead (the end-to-end tests hold the real key).
class TestOverlay : public CTemparyScreenWnd {
public:
    using CTemparyScreenWnd::CTemparyScreenWnd;
    bool escapeDown = false;

protected:
    bool IsEscapeDown() const override { return escapeDown; }
};

void PressEscapeWith(TestOverlay& overlay, WPARAM key)
{
    overlay.escapeDown = true;
    ::SendMessageW(overlay.Handle(), WM_KEYDOWN, key, 0);
    overlay.escapeDown = false;
}

class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, frame.CreateFrame());
        frame.ShowWindow(SW_MINIMIZE);
        monitor = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    void TearDown() override
    {
        overlays.clear();
        if (frame.Handle()) frame.DestroyWindow();
        test::PumpMessages();
    }

    // An overlay over `rc` showing the pattern, as the capture commands open it.
    TestOverlay& Open(CaptureMode mode, RECT rc, bool incremental = true)
    {
        overlays.push_back(std::make_unique<TestOverlay>(frame.CaptureOverlayEvents()));
        TestOverlay& overlay = *overlays.back();
        overlay.mode = mode;
        overlay.SetIncrementalRepaint(incremental);
        EXPECT_NE(nullptr, overlay.CreateOver(rc));
        if (mode == CaptureMode::Window) overlay.CollectWindows();
        kit::UniqueBitmap snapshot = test::MakePattern(rc.right - rc.left, rc.bottom - rc.top, Pattern);
        overlay.SetScreenImage(snapshot.get());
        overlay.Redraw();
        overlay.ShowAndActivate();
        ::UpdateWindow(overlay.Handle());
        return overlay;
    }

    static void Move(CTemparyScreenWnd& overlay, int x, int y, UINT msg = WM_MOUSEMOVE, WPARAM wp = 0)
    {
        PlaceCursor(x, y); // the magnifier reads the cursor itself
        ::SendMessageW(overlay.Handle(), msg, wp, At(x, y));
    }

    static test::Pixels BackBuffer(const CTemparyScreenWnd& overlay)
    {
        RECT rc = overlay.ClientRect();
        return test::ReadDC(overlay.BackBuffer(), rc);
    }

    test::TempWorkDir workDir;
    CKVFrameWnd frame;
    RECT monitor{};
    std::vector<std::unique_ptr<TestOverlay>> overlays;
};

TEST_F(Overlay, ShowsTheSnapshotDimmedWithTheSelectionUndimmedInABlackFrame)
{
    CTemparyScreenWnd& overlay = Open(CaptureMode::Region, monitor);
    Move(overlay, 100, 80, WM_LBUTTONDOWN, MK_LBUTTON);
    Move(overlay, 600, 400, WM_MOUSEMOVE, MK_LBUTTON);
    const RECT selection{100, 80, 600, 400};
    ASSERT_TRUE(Same(selection, overlay.Selection()));

    const test::Pixels pixels = BackBuffer(overlay);
    const RECT lens = overlay.LensRect();
    const RECT line = capture::SizeLineRect(lens);
    int wrongOutside = 0, wrongInside = 0, wrongFrame = 0;
    for (int y = 0; y < pixels.height; y += 3)
        for (int x = 0; x < pixels.width; x += 3) {
            const POINT p{x, y};
            if (::PtInRect(&lens, p) || ::PtInRect(&line, p)) continue;
            const bool inside = ::PtInRect(&selection, p);
            const bool onFrame = inside && (x == 100 || x == 599 || y == 80 || y == 399);
            if (onFrame) continue;
            if (inside) wrongInside += pixels.At(x, y) != Pattern(x, y);
            else wrongOutside += !Near(pixels.At(x, y), Dimmed(Pattern(x, y)));
        }
    for (int x = 100; x < 600; ++x) wrongFrame += (pixels.At(x, 80) != 0) + (pixels.At(x, 399) != 0);
    for (int y = 80; y < 400; ++y) wrongFrame += (pixels.At(100, y) != 0) + (pixels.At(599, y) != 0);
    EXPECT_EQ(0, wrongOutside);
    EXPECT_EQ(0, wrongInside);
    EXPECT_EQ(0, wrongFrame);
    EXPECT_EQ(Pattern(101, 81), pixels.At(101, 81)); // just inside the frame
    EXPECT_TRUE(Near(Dimmed(Pattern(99, 79)), pixels.At(99, 79)));
}

TEST_F(Overlay, MagnifierShowsFourByFourBlocksAndTheSizeLine)
{
    CTemparyScreenWnd& overlay = Open(CaptureMode::Region, monitor);
    Move(overlay, 500, 300);
    const RECT lens = overlay.LensRect();
    ASSERT_EQ(530, lens.left);
    ASSERT_EQ(330, lens.top);
    const test::Pixels pixels = BackBuffer(overlay);
    // At 400 % the lens shows the 50 x 50 pixels from (475, 275).
    int wrong = 0;
    for (int j = 1; j < 199; ++j)
        for (int i = 1; i < 199; ++i) wrong += pixels.At(lens.left + i, lens.top + j) != Pattern(475 + i / 4, 275 + j / 4);
    EXPECT_EQ(0, wrong);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(0u, pixels.At(lens.left + i, lens.top));
        EXPECT_EQ(0u, pixels.At(lens.left, lens.top + i));
        EXPECT_EQ(0u, pixels.At(lens.right - 1, lens.top + i));
    }
    // The size line: text in RGB (10, 100, 200) on the dimmed snapshot.
    const RECT line = capture::SizeLineRect(lens);
    int text = 0, other = 0;
    for (int y = line.top; y < line.bottom; ++y)
        for (int x = line.left; x < line.right; ++x) {
            if (pixels.At(x, y) == test::Rgb(10, 100, 200)) ++text;
            // The centred text leaves both ends of the strip as they were.
            else if (x < line.left + 40 || x >= line.right - 40) other += !Near(pixels.At(x, y), Dimmed(Pattern(x, y)));
        }
    EXPECT_GT(text, 20);
    EXPECT_EQ(0, other);

    // Wheel steps: down to the floor of 50, up without a limit; the lens source follows.
    for (int i = 0; i < 9; ++i) ::SendMessageW(overlay.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), At(500, 300));
    EXPECT_EQ(50, overlay.MagnifierZoom());
    ::SendMessageW(overlay.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), At(500, 300));
    ::SendMessageW(overlay.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), At(500, 300));
    EXPECT_EQ(150, overlay.MagnifierZoom());
}

TEST_F(Overlay, RegionCaptureCutsTheFrozenSnapshotAndRestoresTheFrame)
{
    struct Drag {
        POINT from, to;
    };
    for (const Drag drag : {Drag{{700, 500}, {420, 260}}, Drag{{420, 260}, {700, 500}}}) {
        CTemparyScreenWnd& overlay = Open(CaptureMode::Region, monitor);
        Move(overlay, drag.from.x, drag.from.y, WM_LBUTTONDOWN, MK_LBUTTON);
        Move(overlay, (drag.from.x + drag.to.x) / 2, drag.to.y, WM_MOUSEMOVE, MK_LBUTTON);
        Move(overlay, drag.to.x, drag.to.y, WM_MOUSEMOVE, MK_LBUTTON);
        test::PumpMessages(150); // lets the help tip come up: it must not reach the image either
        Move(overlay, drag.to.x, drag.to.y, WM_LBUTTONUP);
        EXPECT_FALSE(::IsWindow(overlay.Handle()));
        EXPECT_FALSE(::IsIconic(frame.Handle()));

        ASSERT_NE(nullptr, frame.CurrentDocument());
        const test::Pixels image = test::ReadBitmap(frame.CurrentDocument()->Bitmap());
        ASSERT_EQ(280, image.width);
        ASSERT_EQ(240, image.height);
        int wrong = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) wrong += image.At(x, y) != Pattern(420 + x, 260 + y);
        EXPECT_EQ(0, wrong); // no dimming, frame, lens or tip
        frame.ShowWindow(SW_MINIMIZE);
    }
}

TEST_F(Overlay, AClickWithoutADragClosesAndKeepsThePreviousImage)
{
    CTemparyScreenWnd& overlay = Open(CaptureMode::Region, monitor);
    Move(overlay, 300, 300, WM_LBUTTONDOWN, MK_LBUTTON);
    Move(overlay, 300, 300, WM_LBUTTONUP);
    EXPECT_FALSE(::IsWindow(overlay.Handle()));
    EXPECT_EQ(nullptr, frame.CurrentDocument());
    EXPECT_FALSE(::IsIconic(frame.Handle()));
}

TEST_F(Overlay, EscapeDuringADragCancelsItAndTheNextEscapeCloses)
{
    TestOverlay& overlay = Open(CaptureMode::Region, monitor);
    Move(overlay, 200, 200, WM_LBUTTONDOWN, MK_LBUTTON);
    Move(overlay, 400, 350, WM_MOUSEMOVE, MK_LBUTTON);
    PressEscapeWith(overlay, 'A'); // any key while Escape is held acts as Escape
    ASSERT_TRUE(::IsWindow(overlay.Handle()));
    EXPECT_FALSE(overlay.IsDragging());
    EXPECT_TRUE(overlay.IsEscapePressed());
    EXPECT_TRUE(capture::IsSelectionEmpty(overlay.Selection()));
    EXPECT_EQ(nullptr, ::GetCapture());
    // The selection has gone from the picture.
    EXPECT_TRUE(Near(Dimmed(Pattern(300, 250)), BackBuffer(overlay).At(300, 250)));

    // The release of the cancelled drag is swallowed.
    Move(overlay, 420, 360, WM_LBUTTONUP);
    ASSERT_TRUE(::IsWindow(overlay.Handle()));
    EXPECT_FALSE(overlay.IsEscapePressed());
    EXPECT_EQ(nullptr, frame.CurrentDocument());
    EXPECT_TRUE(::IsIconic(frame.Handle()));

    // A cancelled second drag swallows its release as well.
    Move(overlay, 100, 100, WM_LBUTTONDOWN, MK_LBUTTON);
    Move(overlay, 150, 160, WM_MOUSEMOVE, MK_LBUTTON);
    PressEscapeWith(overlay, VK_ESCAPE);
    Move(overlay, 150, 160, WM_LBUTTONUP);
    ASSERT_TRUE(::IsWindow(overlay.Handle()));

    PressEscapeWith(overlay, VK_ESCAPE);
    EXPECT_FALSE(::IsWindow(overlay.Handle()));
    EXPECT_EQ(nullptr, frame.CurrentDocument());
    EXPECT_FALSE(::IsIconic(frame.Handle()));
}

// The partial repaint must give exactly the picture of a full composition, on screen and in the buffer.
// What the X server shows of `rc`: the display's pixels, read back from it. Before reading, the thread
// looks at its queue and finds nothing, as the message loop does between two moves; under Wine that is
// when the window's last pixels go up (the filter matches no message, so the queued mouse messages stay).
test::Pixels ReadScreen(HWND window, const RECT& rc)
{
    MSG msg;
    ::PeekMessageW(&msg, window, WM_APP + 0x3FFE, WM_APP + 0x3FFE, PM_NOREMOVE);
    kit::UniqueDC display(::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    return test::ReadDC(display.get(), rc);
}

TEST_F(Overlay, PartialRepaintMatchesAFullComposeOverAScriptedDrag)
{
    TestOverlay& full = Open(CaptureMode::Region, monitor, false);
    TestOverlay& partial = Open(CaptureMode::Region, monitor, true); // on top: its pixels are on screen
    auto both = [&](UINT msg, WPARAM wp, int x, int y) {
        PlaceCursor(x, y, false);
        ::SendMessageW(full.Handle(), msg, wp, At(x, y));
        ::SendMessageW(partial.Handle(), msg, wp, At(x, y));
    };
    auto wheel = [&](int delta) {
        ::SendMessageW(full.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
        ::SendMessageW(partial.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
    };
    const int w = monitor.right, h = monitor.bottom;
    struct Step {
        UINT msg;
        int x, y;
        int wheel;
    };
    std::vector<Step> script = {{WM_MOUSEMOVE, 300, 300, 0}, {WM_MOUSEMOVE, 310, 305, 0},
        {WM_LBUTTONDOWN, 320, 310, 0}};
    // Outward, back over the start corner, along the far edges where the lens flips, and to the corners.
    const POINT path[] = {{340, 330}, {400, 420}, {700, 650}, {650, 600}, {321, 311}, {320, 310}, {200, 150},
        {10, 5}, {0, 0}, {w - 150, 200}, {w - 1, h - 1}, {w - 230, h - 190}, {500, h - 150}, {330, 330}};
    for (const POINT p : path) script.push_back({WM_MOUSEMOVE, static_cast<int>(p.x), static_cast<int>(p.y), 0});
    // Escape in the middle of a drag patches the picture outside Compose; then a second drag.
    script.push_back({WM_KEYDOWN, 0, 0, 0});
    script.push_back({WM_MOUSEMOVE, 340, 350, 0});
    script.push_back({WM_LBUTTONUP, 340, 350, 0});
    script.push_back({WM_LBUTTONDOWN, 800, 600, 0});
    script.push_back({WM_MOUSEMOVE, 820, 640, 0});
    script.push_back({WM_MOUSEMOVE, 700, 500, 0});
    script.push_back({WM_KEYDOWN, 0, 0, 0});
    script.push_back({WM_MOUSEMOVE, 710, 510, 0});
    script.push_back({0, 0, 0, WHEEL_DELTA});
    script.push_back({WM_MOUSEMOVE, 900, 500, 0});
    script.push_back({0, 0, 0, -WHEEL_DELTA});
    script.push_back({0, 0, 0, -WHEEL_DELTA});
    script.push_back({WM_MOUSEMOVE, 905, 520, 0});

    // Both overlays read the cursor themselves. Should the system move it between the two (a late answer
    // of the X server), the step is repeated as a mouse move at the intended point, so that both draw the
    // same state again; the comparison is about equal states giving equal pictures.
    POINT intended{0, 0};
    auto settle = [&] {
        for (int attempt = 0; attempt < 5; ++attempt) {
            POINT now{};
            ::GetCursorPos(&now);
            if (now.x == intended.x && now.y == intended.y) return;
            both(WM_MOUSEMOVE, MK_LBUTTON, intended.x, intended.y);
        }
    };
    int step = 0;
    for (const Step& s : script) {
        if (!s.wheel && s.msg != WM_KEYDOWN) intended = POINT{s.x, s.y};
        if (s.wheel) {
            wheel(s.wheel);
        } else if (s.msg == WM_KEYDOWN) {
            PressEscapeWith(full, VK_ESCAPE);
            PressEscapeWith(partial, VK_ESCAPE);
        } else {
            both(s.msg, s.msg == WM_MOUSEMOVE ? MK_LBUTTON : 0, s.x, s.y);
        }
        settle();
        ASSERT_TRUE(::IsWindow(partial.Handle()));
        ::UpdateWindow(partial.Handle());
        const test::Pixels expected = BackBuffer(full);
        const test::Pixels buffer = BackBuffer(partial);
        ASSERT_TRUE(expected.data == buffer.data) << "back buffer differs after step " << step << FirstDifference(expected, buffer);
        if (step % 4 == 3 || step + 1 == static_cast<int>(script.size())) {
            const test::Pixels shown = ReadWindow(partial.Handle());
            ASSERT_TRUE(expected.data == shown.data) << "window differs after step " << step << FirstDifference(expected, shown);
            // And the screen: every changed part reached the X server, none left behind by the way the
            // parts are sent. The help tip, when it shows, stands on top of the picture.
            if (partial.HelpTip() == nullptr || !::IsWindowVisible(partial.HelpTip())) {
                const test::Pixels screen = ReadScreen(partial.Handle(), monitor);
                ASSERT_TRUE(expected.data == screen.data) << "screen differs after step " << step
                                                          << FirstDifference(expected, screen);
            }
        }
        ++step;
    }
}

// The picture drawn the way the overlay used to draw it, all with GDI on screen-compatible bitmaps: the
// snapshot AlphaBlended onto a new bitmap, the selection copied over it with a Rectangle frame, the lens
// stretched into a new bitmap and framed, the size line on the dimmed snapshot.
test::Pixels GdiPicture(SIZE size, const RECT& selection, POINT cursor, int zoom)
{
    kit::UniqueBitmap snapshot = test::MakePattern(size.cx, size.cy, Pattern);
    kit::WindowDC screenDC(nullptr);
    const HDC screen = screenDC.get();
    auto canvas = [&](int w, int h) { return std::make_unique<kit::MemoryCanvas>(screen, w, h); };
    auto source = std::make_unique<kit::MemoryCanvas>();
    source->Create(screen, 1, 1);
    HGDIOBJ previous = ::SelectObject(source->get(), snapshot.get());
    auto dimmed = canvas(size.cx, size.cy);
    auto back = canvas(size.cx, size.cy);
    auto lens = canvas(capture::kLensSize.cx, capture::kLensSize.cy);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, 0};
    ::AlphaBlend(dimmed->get(), 0, 0, size.cx, size.cy, source->get(), 0, 0, size.cx, size.cy, blend);
    ::BitBlt(back->get(), 0, 0, size.cx, size.cy, dimmed->get(), 0, 0, SRCCOPY);
    if (!capture::IsSelectionEmpty(selection)) {
        ::BitBlt(back->get(), selection.left, selection.top, selection.right - selection.left,
            selection.bottom - selection.top, source->get(), selection.left, selection.top, SRCCOPY);
        HGDIOBJ brush = ::SelectObject(back->get(), ::GetStockObject(NULL_BRUSH));
        ::Rectangle(back->get(), selection.left, selection.top, selection.right, selection.bottom);
        ::SelectObject(back->get(), brush);
    }
    const RECT lensRect = capture::PlaceLens(cursor, capture::kLensSize, size);
    const RECT from = capture::SourceSquare(cursor, zoom);
    ::StretchBlt(lens->get(), 0, 0, 200, 200, source->get(), from.left, from.top, from.right - from.left,
        from.bottom - from.top, SRCCOPY);
    HGDIOBJ brush = ::SelectObject(lens->get(), ::GetStockObject(NULL_BRUSH));
    ::Rectangle(lens->get(), 0, 0, 200, 200);
    ::SelectObject(lens->get(), brush);
    ::BitBlt(back->get(), lensRect.left, lensRect.top, 200, 200, lens->get(), 0, 0, SRCCOPY);
    wchar_t line[64] = L"";
    std::swprintf(line, 64, L" %d * %d (%d%%)", static_cast<int>(selection.right - selection.left),
        static_cast<int>(selection.bottom - selection.top), zoom);
    RECT text = capture::SizeLineRect(lensRect);
    ::BitBlt(back->get(), text.left, text.top, text.right - text.left, text.bottom - text.top, dimmed->get(), text.left,
        text.top, SRCCOPY);
    ::SetBkMode(back->get(), TRANSPARENT);
    ::SetTextColor(back->get(), RGB(10, 100, 200));
    ::DrawTextW(back->get(), line, -1, &text, DT_CENTER | DT_VCENTER);
    ::SelectObject(source->get(), previous);
    return test::ReadDC(back->get(), RECT{0, 0, size.cx, size.cy});
}

// The pictures of the pixel loops are those of the GDI calls they replaced, in the middle of the screen
// and where the lens flips or enlarges pixels from beyond the snapshot, at whole and broken zooms.
TEST_F(Overlay, PictureIsTheOneTheGdiDrawingGave)
{
    const int w = monitor.right, h = monitor.bottom;
    struct Case {
        POINT start, end;
        int wheel; // steps, positive zooms in
    };
    const Case cases[] = {{{100, 80}, {600, 400}, 0}, {{300, 300}, {4, 3}, 0}, {{200, 200}, {w - 3, h - 2}, -7},
        {{500, 500}, {500, 500}, 1}, {{40, h - 60}, {w - 250, 10}, 3}, {{20, 20}, {21, 21}, 0},
        {{300, 300}, {700, 520}, 8}, {{600, 300}, {5, 6}, -4}, {{600, 300}, {w - 9, h - 4}, 2}, {{10, 10}, {9, 9}, -6}};
    for (const Case& c : cases) {
        TestOverlay& overlay = Open(CaptureMode::Region, monitor);
        Move(overlay, c.start.x, c.start.y, WM_LBUTTONDOWN, MK_LBUTTON);
        Move(overlay, (c.start.x + c.end.x) / 2, (c.start.y + c.end.y) / 2, WM_MOUSEMOVE, MK_LBUTTON);
        Move(overlay, c.end.x, c.end.y, WM_MOUSEMOVE, MK_LBUTTON);
        for (int i = 0; i < std::abs(c.wheel); ++i)
            ::SendMessageW(overlay.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, c.wheel > 0 ? WHEEL_DELTA : -WHEEL_DELTA), 0);
        ::UpdateWindow(overlay.Handle());
        POINT cursor{};
        ::GetCursorPos(&cursor);
        const test::Pixels expected =
            GdiPicture(SIZE{w, h}, overlay.Selection(), cursor, overlay.MagnifierZoom());
        const test::Pixels buffer = BackBuffer(overlay);
        ASSERT_TRUE(expected.data == buffer.data) << "case " << c.end.x << "," << c.end.y << FirstDifference(expected, buffer);
        const test::Pixels shown = ReadWindow(overlay.Handle());
        ASSERT_TRUE(expected.data == shown.data) << "case " << c.end.x << "," << c.end.y << FirstDifference(expected, shown);
        overlays.clear();
    }
}

TEST_F(Overlay, ArrowKeysMoveTheCursorOnePixelFromTheMonitorOrigin)
{
    // An overlay away from the desktop origin stands for a monitor whose top-left corner is not (0, 0).
    const RECT rc{100, 50, 900, 650};
    CTemparyScreenWnd& overlay = Open(CaptureMode::Region, rc);
    PlaceCursor(400, 300);
    const struct {
        UINT key;
        int dx, dy;
    } cases[] = {{VK_RIGHT, 1, 0}, {VK_DOWN, 0, 1}, {VK_LEFT, -1, 0}, {VK_UP, 0, -1}, {'A', 0, 0}};
    for (const auto& c : cases) {
        POINT before{};
        ::GetCursorPos(&before);
        ::SendMessageW(overlay.Handle(), WM_KEYDOWN, c.key, 0);
        POINT after{};
        for (int i = 0; i < 20; ++i) { // the move is the system's to finish
            test::PumpMessages(10);
            ::GetCursorPos(&after);
            if (after.x == before.x + c.dx && after.y == before.y + c.dy) break;
        }
        EXPECT_EQ(before.x + c.dx, after.x) << c.key;
        EXPECT_EQ(before.y + c.dy, after.y) << c.key;
    }
    // The tip stands beside the cursor in screen coordinates, and the lens in client coordinates.
    test::PumpMessages(250);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT tip{};
    ::GetWindowRect(overlay.HelpTip(), &tip);
    EXPECT_TRUE(::IsWindowVisible(overlay.HelpTip()));
    EXPECT_NEAR(cursor.x + 10, tip.left, 2);
    EXPECT_NEAR(cursor.y - 20, tip.top, 2);
    EXPECT_EQ(cursor.x - rc.left + 30, overlay.LensRect().left);
    wchar_t text[256] = L"";
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = overlay.Handle();
    info.lpszText = text;
    ::SendMessageW(overlay.HelpTip(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(L"1. To move your mouse cursor, Press Arrow key\r\n2. To zoom in and out, Use Mouse wheel\r\n3. To "
                 L"cancel capturing or close window, Press 'ESC' key",
        text);
}

TEST_F(Overlay, WindowModePicksTheControlUnderTheMouseAndCapturesItsFullRectangle)
{
    HWND dialog = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_BORDER, 300, 200, 400,
        300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    HWND button = ::CreateWindowExW(0, L"BUTTON", L"Press", WS_CHILD | WS_VISIBLE, 40, 30, 120, 40, dialog, nullptr,
        ::GetModuleHandleW(nullptr), nullptr);
    test::PumpMessages(50);
    RECT buttonRect{};
    ::GetWindowRect(button, &buttonRect);

    const RECT rc{100, 50, 1100, 850}; // away from the origin: rectangles are translated
    CTemparyScreenWnd& overlay = Open(CaptureMode::Window, rc);
    for (const auto& item : overlay.Windows()) EXPECT_NE(overlay.Handle(), item->window);

    const POINT inButton{buttonRect.left + 5 - rc.left, buttonRect.top + 5 - rc.top};
    Move(overlay, inButton.x, inButton.y, WM_LBUTTONDOWN, MK_LBUTTON); // ignored in Window mode
    EXPECT_FALSE(overlay.IsDragging());
    Move(overlay, inButton.x, inButton.y, WM_MOUSEMOVE, MK_LBUTTON);
    const RECT expected{buttonRect.left - rc.left, buttonRect.top - rc.top, buttonRect.right - rc.left,
        buttonRect.bottom - rc.top};
    EXPECT_TRUE(Same(expected, overlay.Selection()));
    EXPECT_EQ(0u, BackBuffer(overlay).At(expected.left, expected.top)); // its frame
    // Off every listed window nothing is highlighted, and a release there captures nothing.
    Move(overlay, -5, -5);
    EXPECT_TRUE(capture::IsSelectionEmpty(overlay.Selection()));
    EXPECT_NE(0u, BackBuffer(overlay).At(expected.left, expected.top));
    ::SendMessageW(overlay.Handle(), WM_LBUTTONUP, 0, At(-5, -5));
    EXPECT_TRUE(::IsWindow(overlay.Handle()));
    EXPECT_EQ(nullptr, frame.CurrentDocument());

    // The release takes what is under it, even without a move there first.
    ::SendMessageW(overlay.Handle(), WM_LBUTTONUP, 0, At(inButton.x, inButton.y));
    EXPECT_FALSE(::IsWindow(overlay.Handle()));
    ASSERT_NE(nullptr, frame.CurrentDocument());
    const test::Pixels image = test::ReadBitmap(frame.CurrentDocument()->Bitmap());
    ASSERT_EQ(buttonRect.right - buttonRect.left, image.width);
    ASSERT_EQ(buttonRect.bottom - buttonRect.top, image.height);
    EXPECT_EQ(Pattern(expected.left, expected.top), image.At(0, 0));
    EXPECT_EQ(Pattern(expected.right - 1, expected.bottom - 1), image.At(image.width - 1, image.height - 1));
    ::DestroyWindow(dialog);
}

TEST_F(Overlay, WindowPartlyOffTheMonitorIsCapturedAsFarAsItIsOnIt)
{
    const RECT rc{0, 0, 400, 300};
    CTemparyScreenWnd& overlay = Open(CaptureMode::Window, rc);
    HWND wide = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 350, 250, 100, 80, nullptr,
        nullptr, ::GetModuleHandleW(nullptr), nullptr);
    WindowList& list = const_cast<WindowList&>(overlay.Windows());
    list.insert(list.begin(), std::make_unique<WindowItem>(WindowItem{wide, RECT{350, 250, 450, 330}}));
    Move(overlay, 360, 260);
    Move(overlay, 360, 260, WM_LBUTTONUP);
    ASSERT_NE(nullptr, frame.CurrentDocument());
    const test::Pixels image = test::ReadBitmap(frame.CurrentDocument()->Bitmap());
    ASSERT_EQ(50, image.width);
    ASSERT_EQ(50, image.height);
    EXPECT_EQ(Pattern(350, 250), image.At(0, 0));
    EXPECT_EQ(Pattern(399, 299), image.At(49, 49));
    ::DestroyWindow(wide);
}

TEST_F(Overlay, ASecondCaptureClosesTheOpenOverlayAndKeepsTheFrameMinimised)
{
    frame.ShowWindow(SW_RESTORE);
    frame.CaptureRegion();
    CTemparyScreenWnd* first = frame.CaptureOverlay();
    ASSERT_NE(nullptr, first);
    HWND firstWindow = first->Handle();
    ASSERT_TRUE(::IsWindow(firstWindow));
    EXPECT_TRUE(::IsIconic(frame.Handle()));

    frame.CaptureWindow();
    EXPECT_FALSE(::IsWindow(firstWindow));
    CTemparyScreenWnd* second = frame.CaptureOverlay();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(CaptureMode::Window, second->mode);
    EXPECT_TRUE(::IsWindow(second->Handle()));
    EXPECT_TRUE(::IsIconic(frame.Handle()));
    EXPECT_FALSE(second->Windows().empty());
    RECT shown = second->WindowRect();
    EXPECT_TRUE(::EqualRect(&shown, &monitor));
    EXPECT_EQ(::GetForegroundWindow(), second->Handle());

    ::DestroyWindow(second->Handle()); // as Escape does; closing restores the frame
    EXPECT_FALSE(::IsWindow(second->Handle()));
    EXPECT_FALSE(::IsIconic(frame.Handle()));
}

// The tip comes up where PlaceHelpTip puts it, not where the control would move it to keep it on the
// screen, and a press on it reaches the overlay.
TEST_F(Overlay, HelpTipStandsBesideTheRestingCursorAndPassesPressesOn)
{
    CTemparyScreenWnd& overlay = Open(CaptureMode::Region, monitor);
    const POINT rest{monitor.right - 120, 400};
    Move(overlay, rest.x, rest.y);
    test::PumpMessages(250);
    HWND tip = overlay.HelpTip();
    ASSERT_NE(nullptr, tip);
    ASSERT_TRUE(::IsWindowVisible(tip));
    RECT shown{};
    ::GetWindowRect(tip, &shown);
    const SIZE size{shown.right - shown.left, shown.bottom - shown.top};
    const POINT expected = capture::PlaceHelpTip(size, rest, monitor);
    EXPECT_EQ(expected.x, shown.left);
    EXPECT_EQ(expected.y, shown.top);
    EXPECT_FALSE(::PtInRect(&shown, rest));

    const POINT onTip{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    EXPECT_EQ(HTTRANSPARENT, ::SendMessageW(tip, WM_NCHITTEST, 0, MAKELPARAM(onTip.x, onTip.y)));
}

TEST_F(Overlay, OpensWithTheKeyboardAndClosesWithTheFrame)
{
    frame.ShowWindow(SW_RESTORE);
    frame.CaptureRegion();
    HWND overlay = frame.CaptureOverlay()->Handle();
    ASSERT_TRUE(::IsWindowVisible(overlay));
    EXPECT_EQ(overlay, ::GetForegroundWindow());
    EXPECT_EQ(overlay, ::GetFocus());

    // Closing the frame while the overlay is up takes the overlay with it.
    frame.DestroyWindow();
    EXPECT_FALSE(::IsWindow(overlay));
}

TEST_F(Overlay, WithoutASnapshotShowsAPlainSurface)
{
    overlays.push_back(std::make_unique<TestOverlay>(frame.CaptureOverlayEvents()));
    TestOverlay& overlay = *overlays.back();
    const RECT rc{100, 100, 400, 300};
    ASSERT_NE(nullptr, overlay.CreateOver(rc));
    overlay.Redraw();
    overlay.ShowAndActivate();
    ::UpdateWindow(overlay.Handle());
    const test::Pixels shown = ReadWindow(overlay.Handle());
    const uint32_t plain = test::Rgb(GetRValue(::GetSysColor(COLOR_WINDOW)), GetGValue(::GetSysColor(COLOR_WINDOW)),
        GetBValue(::GetSysColor(COLOR_WINDOW)));
    int other = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) other += shown.At(x, y) != plain;
    EXPECT_EQ(0, other);

    PressEscapeWith(overlay, VK_ESCAPE); // still closes
    EXPECT_FALSE(::IsWindow(overlay.Handle()));
}

} // namespace
