// Copying the current image to the clipboard and handing it to MS Paint (our stand-in program).
#include "app/KVFrameWnd.h"

#include "tests/ModalDriver.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Paints 4x4 blocks whose colour follows from their position and the seed, so images of different
// seeds differ in their pixels. With seed 10 the block at x = 4, y = 8 is RGB(30, 24, 10); the
// masks wrap larger values, so at x = 52 red is 270 & 0xFF = 14.
kit::UniqueBitmap MakeImage(int width, int height, int seed)
{
    kit::WindowDC screen(nullptr);
    kit::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
    kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
    kit::SelectObjectGuard select(dc.get(), bitmap.get());
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4) {
            // At a width of 123 the last block runs from 120 to 124; GDI clips what lies beyond
            // the bitmap.
            RECT rc{x, y, x + 4, y + 4};
            kit::UniqueBrush brush(::CreateSolidBrush(RGB((x * 5 + seed) & 0xFF, (y * 3) & 0xFF, seed & 0xFF)));
            ::FillRect(dc.get(), &rc, brush.get());
        }
    return bitmap;
}

// The clipboard's bitmap as pixels, or an empty picture.
test::Pixels ClipboardPixels()
{
    test::Pixels pixels;
    const kit::ClipboardScope clipboard(nullptr);
    if (!clipboard) return pixels;
    // The handle belongs to the clipboard: it is read while the clipboard is still open and is not
    // deleted here.
    if (HBITMAP bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP))) pixels = test::ReadBitmap(bitmap);
    return pixels;
}

// Another program holding the clipboard open (a thread of ours, to the clipboard the same) until it is
// destroyed.
class ClipboardHolder {
public:
    // The thread opens the clipboard under a window of its own and keeps it until told to stop.
    // The constructor returns only once the attempt has been decided, so Holds() gives a settled
    // answer from the start.
    ClipboardHolder()
        : thread([this] {
              HWND window =
                  ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
              {
                  // The inner block closes the clipboard before the window it was opened for is
                  // destroyed. Both happen on this thread, as a window can be destroyed only by
                  // the thread that created it.
                  const kit::ClipboardScope clipboard(window);
                  state = clipboard ? 1 : -1;
                  while (state == 1) ::Sleep(10);
              }
              ::DestroyWindow(window);
          })
    {
        while (state == 0) ::Sleep(10);
    }
    ~ClipboardHolder()
    {
        // Ends the holding loop. If the clipboard could not be opened the loop never ran, but the
        // thread must still be joined.
        state = 2;
        thread.join();
    }
    bool Holds() const { return state == 1; }

private:
    // 0: not tried yet, 1: holding, -1: could not open, 2: told to let go. Members are initialised
    // in the order of their declaration, so this must stay above the thread, which uses it as soon
    // as it starts.
    std::atomic<int> state{0};
    std::thread thread;
};

class ExportCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, frame.CreateFrame());
        test::PumpMessages(50);
    }
    void TearDown() override
    {
        if (frame.Handle()) frame.DestroyWindow();
        test::PumpMessages();
    }
    void Show(const kit::UniqueBitmap& image) { frame.ReplaceDocument(Document::CopyOf(image.get())); }

    // Declared before the frame, so it is set up first and goes away last.
    test::TempWorkDir workDir;
    CKVFrameWnd frame;
};

// The frame is zoomed in twice before the first copy, yet 123 x 77 pixels must arrive: the copy is
// of the image, not of the view. The second image differs in both dimensions and in seed, so
// anything left of the first would show.
TEST_F(ExportCommands, CopyPutsTheFullImageOnTheClipboardAndReplacesIt)
{
    frame.CopyToClipboard(); // no image yet: nothing happens
    const kit::UniqueBitmap first = MakeImage(123, 77, 10);
    Show(first);
    frame.ZoomIn();
    frame.ZoomIn();
    frame.CopyToClipboard();
    const test::Pixels copied = ClipboardPixels();
    EXPECT_EQ(frame.Handle(), ::GetClipboardOwner());
    EXPECT_EQ(123, copied.width);
    EXPECT_EQ(77, copied.height);
    EXPECT_TRUE(copied.data == test::ReadBitmap(first.get()).data);

    const kit::UniqueBitmap second = MakeImage(40, 300, 99);
    Show(second);
    frame.CopyToClipboard();
    const test::Pixels replaced = ClipboardPixels();
    EXPECT_EQ(40, replaced.width);
    EXPECT_EQ(300, replaced.height);
    EXPECT_TRUE(replaced.data == test::ReadBitmap(second.get()).data);
}

TEST_F(ExportCommands, CopyWhileAnotherProgramHoldsTheClipboardSaysSoAndKeepsItsContents)
{
    const kit::UniqueBitmap first = MakeImage(30, 20, 1), second = MakeImage(60, 50, 2);
    Show(first);
    {
        test::ModalDriver driver;
        frame.CopyToClipboard();
        EXPECT_TRUE(driver.unexpected.empty()) << "a copy that worked says nothing";
    }

    // On the heap so that it can let go in the middle of the test: ClipboardPixels() has to open
    // the clipboard itself and would return an empty picture while it is held.
    auto holder = std::make_unique<ClipboardHolder>();
    ASSERT_TRUE(holder->Holds());
    Show(second);
    std::wstring notice;
    HWND owner = nullptr;
    {
        // Runs while CopyToClipboard() is still inside its message box. The text and the owner are
        // taken before the click, because the box is gone afterwards.
        test::ModalDriver driver({[&](HWND box) {
            notice = test::DialogTexts(box);
            owner = ::GetWindow(box, GW_OWNER);
            test::ClickButton(box, IDOK);
            return true;
        }});
        frame.CopyToClipboard();
        EXPECT_TRUE(driver.AllStepsDone()) << "the failed copy is told";
    }
    holder.reset();
    EXPECT_NE(std::wstring::npos, notice.find(L"The image could not be copied.")) << testing::PrintToString(notice);
    EXPECT_NE(std::wstring::npos, notice.find(L"Another program is using the clipboard")) << testing::PrintToString(notice);
    EXPECT_EQ(frame.Handle(), owner);
    EXPECT_EQ(30, ClipboardPixels().width) << "the earlier copy stays";

    test::ModalDriver driver;
    frame.CopyToClipboard();
    EXPECT_TRUE(driver.unexpected.empty());
    EXPECT_EQ(60, ClipboardPixels().width) << "and copying works again after";
}

TEST_F(ExportCommands, CopyWaitsOutAProgramThatHasTheClipboardOpenForAMoment)
{
    // Clipboard viewers and Wine's own clipboard bridge open the clipboard for a moment whenever it
    // changes or is read; a copy made in that moment must not be lost.
    const kit::UniqueBitmap image = MakeImage(40, 30, 3);
    Show(image);
    std::atomic<int> state{0};
    // Lets go after 100 ms by itself and not on a signal, since the test's own thread is busy
    // inside CopyToClipboard() by then. The copy succeeds only if it outlasts that time.
    std::thread reader([&] {
        HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        {
            const kit::ClipboardScope clipboard(window);
            state = clipboard ? 1 : -1;
            ::Sleep(100);
        }
        ::DestroyWindow(window);
    });
    while (state == 0) ::Sleep(5);
    ASSERT_EQ(1, state.load());
    frame.CopyToClipboard();
    // After the join the clipboard is certain to be closed again, so reading it below cannot
    // collide with this thread.
    reader.join();
    EXPECT_EQ(40, ClipboardPixels().width);
}

// Puts our stand-in where the system's MS Paint would be, and takes it away again.
class PaintStandIn {
public:
    // Moves an existing program aside under another name. Where there is none the move fails and
    // changes nothing, and so does the move back in the destructor.
    PaintStandIn()
    {
        wchar_t directory[MAX_PATH] = L"";
        ::GetSystemDirectoryW(directory, MAX_PATH);
        target = std::wstring(directory) + L"\\mspaint.exe";
        saved = target + L".kvtest-saved";
        ::MoveFileW(target.c_str(), saved.c_str());
    }
    ~PaintStandIn()
    {
        if (HWND paint = ::FindWindowW(L"MsPaintApp", nullptr)) ::PostMessageW(paint, WM_CLOSE, 0, 0);
        // Waits up to 50 x 100 ms for the window to go, because the file of a running program
        // cannot be deleted.
        for (int i = 0; i < 50 && ::FindWindowW(L"MsPaintApp", nullptr); ++i) ::Sleep(100);
        ::DeleteFileW(target.c_str());
        ::MoveFileW(saved.c_str(), target.c_str());
    }
    bool Install() const
    {
        wchar_t self[MAX_PATH] = L"";
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring source = self;
        // Keeps the directory with its last separator: C:\\t\\tests.exe becomes
        // C:\\t\\MsPaintStandIn.exe.
        source = source.substr(0, source.find_last_of(L"\\/") + 1) + L"MsPaintStandIn.exe";
        return ::CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
    }

private:
    std::wstring target, saved;
};

std::string WaitForPaste(DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps around to 0.
    while (::GetTickCount() - start < timeoutMs) {
        if (FILE* file = std::fopen("mspaint-paste.txt", "rb")) {
            char line[64] = "";
            std::fgets(line, sizeof line, file);
            std::fclose(file);
            return line;
        }
        // Pumping instead of sleeping keeps the frame's window answering while the other program
        // works.
        test::PumpMessages(100);
    }
    return "";
}

TEST_F(ExportCommands, SendToMSPaintPastesTheImageIntoPaint)
{
    PaintStandIn paint;
    ASSERT_TRUE(paint.Install());
    const kit::UniqueBitmap image = MakeImage(123, 77, 5);
    Show(image);
    frame.ZoomOut();
    test::ModalDriver noDialogs;
    frame.SendToMSPaint();
    EXPECT_EQ("123 77", WaitForPaste(10000));
    EXPECT_TRUE(noDialogs.unexpected.empty()) << (noDialogs.unexpected.empty() ? L"" : noDialogs.unexpected[0]);
    EXPECT_EQ(123, ClipboardPixels().width) << "the clipboard keeps the copy";
}

TEST_F(ExportCommands, PaintIsNotStartedWhenTheCopyCouldNotBeMade)
{
    PaintStandIn paint;
    ASSERT_TRUE(paint.Install());
    const kit::UniqueBitmap earlier = MakeImage(30, 20, 1), image = MakeImage(60, 50, 2);
    Show(earlier);
    frame.CopyToClipboard();
    Show(image);
    std::wstring notice;
    {
        // Confined to this block, so the clipboard is free again when it is read at the end.
        const ClipboardHolder holder;
        ASSERT_TRUE(holder.Holds());
        test::ModalDriver driver({[&](HWND box) {
            notice = test::DialogTexts(box);
            test::ClickButton(box, IDOK);
            return true;
        }});
        frame.SendToMSPaint();
        EXPECT_TRUE(driver.AllStepsDone());
    }
    EXPECT_NE(std::wstring::npos, notice.find(L"Another program is using the clipboard")) << testing::PrintToString(notice);
    // Paint is started and waited for within the call: had it been, its window or its paste would be there.
    EXPECT_EQ(nullptr, ::FindWindowW(L"MsPaintApp", nullptr)) << "Paint would have pasted the earlier copy";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(L"mspaint-paste.txt"));
    EXPECT_EQ(30, ClipboardPixels().width) << "the clipboard keeps what it held";
}

TEST_F(ExportCommands, WithoutPaintAMessageBoxSaysSo)
{
    PaintStandIn paint; // moves away whatever is there, installs nothing
    const kit::UniqueBitmap image = MakeImage(20, 10, 5);
    std::wstring caption, texts;
    // In place before the first call already, so a box shown without an image would fill the texts
    // and fail the check after it.
    test::ModalDriver driver({[&](HWND box) {
        wchar_t text[64] = L"?";
        ::GetWindowTextW(box, text, 64);
        caption = text;
        texts = test::DialogTexts(box);
        ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    }});
    frame.SendToMSPaint(); // no image: nothing, no message
    EXPECT_TRUE(caption.empty() && texts.empty());
    Show(image);
    frame.SendToMSPaint();
    EXPECT_TRUE(driver.AllStepsDone());
    EXPECT_EQ(L"", caption);
    EXPECT_NE(std::wstring::npos, texts.find(L"Couldn't find mspaint program")) << texts;
    // Paint was not found, yet the image is there: the copy does not depend on Paint.
    EXPECT_EQ(20, ClipboardPixels().width) << "the clipboard keeps the copy";
}

} // namespace
