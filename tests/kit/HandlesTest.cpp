#include "kit/Handles.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

long Held(kit::HandleKind kind) { return kit::LiveHandles(kind); }

// The counts find leaks over a long session only if every way a handle changes hands is counted once:
// taken, moved either way, replaced, given up to the system and closed.
TEST(LiveHandles, CountEachHandleOnceWhateverHandsItPassesThrough)
{
    const long gdi = Held(kit::HandleKind::GdiObject);
    {
        kit::UniqueBrush first(::CreateSolidBrush(RGB(1, 2, 3)));
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject));
        kit::UniqueBrush second(std::move(first));
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject)) << "moved into a new owner";
        first = std::move(second);
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject)) << "moved back by assignment";
        second.reset(::CreateSolidBrush(RGB(4, 5, 6)));
        first = std::move(second);
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject)) << "the brush moved over is closed";
        first.reset(::CreateSolidBrush(RGB(7, 8, 9)));
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject)) << "replaced by reset";
        HBRUSH givenAway = first.release();
        EXPECT_EQ(gdi, Held(kit::HandleKind::GdiObject)) << "given up";
        ::DeleteObject(givenAway);
        kit::UniqueBrush kept(::CreateSolidBrush(RGB(1, 1, 1)));
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject));
    }
    EXPECT_EQ(gdi, Held(kit::HandleKind::GdiObject)) << "closed with its owner";

    const long dcs = Held(kit::HandleKind::MemoryDC);
    const long windowDCs = Held(kit::HandleKind::WindowDC);
    {
        kit::WindowDC screen(nullptr);
        EXPECT_EQ(windowDCs + 1, Held(kit::HandleKind::WindowDC));
        kit::MemoryCanvas canvas(screen.get(), 8, 8);
        EXPECT_EQ(dcs + 1, Held(kit::HandleKind::MemoryDC));
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject)) << "the canvas's bitmap";
        canvas.CreateTopDown32(screen.get(), 8, 8);
        EXPECT_EQ(dcs + 1, Held(kit::HandleKind::MemoryDC)) << "made again in place";
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject));
    }
    EXPECT_EQ(dcs, Held(kit::HandleKind::MemoryDC));
    EXPECT_EQ(windowDCs, Held(kit::HandleKind::WindowDC));
    EXPECT_EQ(gdi, Held(kit::HandleKind::GdiObject));
}

} // namespace
