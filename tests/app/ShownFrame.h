// A real main frame, shown at a known place in its own working directory, with helpers to hand it
// images and to read what its windows show.
#pragma once

#include "app/KVFrameWnd.h"
#include "kit/Module.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace test {

// Pixel colour of the test images: distinct for every pixel of images up to 256 x 256, and slowly
// varying everywhere.
inline uint32_t PatternAt(int x, int y) { return Rgb(x & 0xFF, y & 0xFF, ((x >> 8) * 40 + (y >> 8) * 80 + 30) & 0xFF); }

// A screen-compatible bitmap painted with PatternAt, or with one colour.
inline HBITMAP MakeImage(int width, int height, bool pattern = true, uint32_t colour = 0)
{
    std::vector<uint32_t> bits(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bits[static_cast<size_t>(y) * width + x] = pattern ? PatternAt(x, y) : colour;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    kit::WindowDC screen(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen.get(), width, height);
    ::SetDIBits(screen.get(), bitmap, 0, height, bits.data(), &info, DIB_RGB_COLORS);
    return bitmap;
}

// The pixels of a bitmap resource of the executable.
inline Pixels ReadBitmapResource(int id)
{
    const kit::UniqueBitmap bitmap(::LoadBitmapW(kit::g_module.ResourceInstance(), MAKEINTRESOURCEW(id)));
    return ReadBitmap(bitmap.get());
}

// How many pixels differ.
inline int CountDifferences(const Pixels& a, const Pixels& b)
{
    if (a.width != b.width || a.height != b.height) return -1;
    int different = 0;
    for (size_t i = 0; i < a.data.size(); ++i) different += a.data[i] != b.data[i];
    return different;
}

// Pixels of the top `rows` rows (all rows for -1) that differ between the window on the screen and a
// bitmap resource, once they match or `milliseconds` have passed: hover and leave arrive through the
// system's mouse tracking, which takes its time.
inline int WaitForPicture(HWND window, int bitmapId, int rows = -1, DWORD milliseconds = 2000)
{
    const Pixels expected = ReadBitmapResource(bitmapId);
    const DWORD start = ::GetTickCount();
    for (;;) {
        const Pixels shown = ReadWindow(window);
        int different = -1;
        if (shown.width == expected.width && shown.height == expected.height) {
            different = 0;
            const int last = rows < 0 ? expected.height : rows;
            for (int y = 0; y < last; ++y)
                for (int x = 0; x < expected.width; ++x) different += shown.At(x, y) != expected.At(x, y);
        }
        if (different == 0 || ::GetTickCount() - start > milliseconds) return different;
        PumpMessages(20);
    }
}

// Holds Ctrl (and Alt) down in this thread's key state, as GetKeyState sees it, while the object lives.
class HeldKeys {
public:
    HeldKeys(bool ctrl, bool alt)
    {
        ::GetKeyboardState(saved);
        BYTE state[256];
        ::GetKeyboardState(state);
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        state[VK_MENU] = alt ? 0x80 : 0;
        ::SetKeyboardState(state);
    }
    ~HeldKeys() { ::SetKeyboardState(saved); }

private:
    BYTE saved[256];
};

class ShownFrame : public ::testing::Test {
protected:
    static constexpr int kLeft = 100, kTop = 80, kWidth = 800, kHeight = 600;

    void SetUp() override
    {
        ASSERT_NE(nullptr, frame.CreateFrame());
        ::SetWindowPos(frame.Handle(), HWND_TOP, kLeft, kTop, kWidth, kHeight, 0);
        frame.ShowWindow(SW_SHOW);
        ::SetForegroundWindow(frame.Handle());
        ::UpdateWindow(frame.Handle());
        PumpMessages(200);
    }
    void TearDown() override
    {
        if (frame.Handle()) frame.DestroyWindow();
        PumpMessages();
    }

    void ShowImage(int width, int height)
    {
        frame.ReplaceDocument(Document::CopyOf(kit::UniqueBitmap(MakeImage(width, height)).get()));
        PumpMessages(50);
    }

    // The centre of a child window, in screen coordinates.
    static POINT CentreOf(const kit::Window& window)
    {
        const RECT rc = window.WindowRect();
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    TempWorkDir workDir;
    CKVFrameWnd frame;
};

// A document of a copy of `bitmap`, as one opened from favorite `id` is.
inline std::unique_ptr<Document> FavoriteDocument(HBITMAP bitmap, FavoriteId id)
{
    std::unique_ptr<Document> document = Document::CopyOf(bitmap);
    document->SetFavorite(id);
    return document;
}

} // namespace test
