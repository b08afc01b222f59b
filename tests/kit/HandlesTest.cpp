/*
 * Checks the owners of GDI, device context, kernel and SQLite handles, the clipboard scope and the
 * scope guard: what they hold must be let go when they end, or earlier on request. The handle
 * tests take the live count of a kind first and compare later counts with that starting value, so
 * they do not depend on its being zero. Inner blocks end the owners' lives at a chosen point, and
 * the checks after the block see the result. For kernel handles and the clipboard the system is
 * asked as well, so that a correct count cannot hide a handle left open.
 */
#include "kit/Handles.h"
#include "db/SqliteHandles.h"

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
        // Two brushes are alive here, one in each owner, so the count is briefly gdi + 2. The move
        // assignment must close the one first held to get back to gdi + 1.
        second.reset(::CreateSolidBrush(RGB(4, 5, 6)));
        first = std::move(second);
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject)) << "the brush moved over is closed";
        first.reset(::CreateSolidBrush(RGB(7, 8, 9)));
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject)) << "replaced by reset";
        // release hands the brush over without closing it: the count drops while the brush still
        // exists, and the caller has to delete it.
        HBRUSH givenAway = first.release();
        EXPECT_EQ(gdi, Held(kit::HandleKind::GdiObject)) << "given up";
        ::DeleteObject(givenAway);
        // Both earlier owners are empty by now, so this brush alone tests that a destructor closes
        // and counts.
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
        // The canvas already has a DC and a bitmap; if either were kept when it is made again, its
        // count would be one too high.
        canvas.CreateTopDown32(screen.get(), 8, 8);
        EXPECT_EQ(dcs + 1, Held(kit::HandleKind::MemoryDC)) << "made again in place";
        EXPECT_EQ(gdi + 1, Held(kit::HandleKind::GdiObject));
    }
    EXPECT_EQ(dcs, Held(kit::HandleKind::MemoryDC));
    EXPECT_EQ(windowDCs, Held(kit::HandleKind::WindowDC));
    EXPECT_EQ(gdi, Held(kit::HandleKind::GdiObject));
}

// Asks the system, not the owner. Handle values are reused, so the answer for a closed handle
// means something only while no new handle has been opened since.
bool IsOpenHandle(HANDLE handle)
{
    DWORD flags = 0;
    return ::GetHandleInformation(handle, &flags) != FALSE;
}

TEST(KernelHandles, ClosedByTheirOwnerOrOnRequestAndCounted)
{
    const long kernel = Held(kit::HandleKind::Kernel);
    // A plain copy of the value that outlives the owner, used only to ask about the handle
    // afterwards.
    HANDLE raw = nullptr;
    {
        kit::UniqueKernelHandle event(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        raw = event.get();
        ASSERT_TRUE(IsOpenHandle(raw));
        EXPECT_EQ(kernel + 1, Held(kit::HandleKind::Kernel));
    }
    EXPECT_FALSE(IsOpenHandle(raw)) << "closed with its owner";
    EXPECT_EQ(kernel, Held(kit::HandleKind::Kernel));

    // A file that did not open is INVALID_HANDLE_VALUE: no owner may hold it and close it later.
    EXPECT_FALSE(kit::AdoptFile(INVALID_HANDLE_VALUE));
    EXPECT_EQ(kernel, Held(kit::HandleKind::Kernel));

    kit::UniqueKernelHandle semaphore(::CreateSemaphoreW(nullptr, 0, 1, nullptr));
    raw = semaphore.get();
    // CloseNow reports whether closing worked and empties the owner, so the destructor has nothing
    // left to close. Calling it on an empty owner counts as success.
    EXPECT_TRUE(kit::CloseNow(semaphore));
    EXPECT_FALSE(semaphore);
    EXPECT_FALSE(IsOpenHandle(raw));
    EXPECT_EQ(kernel, Held(kit::HandleKind::Kernel));
    EXPECT_TRUE(kit::CloseNow(semaphore)) << "nothing left to close";
}

TEST(ScopeExit, RunsOnEveryWayOutUnlessDismissed)
{
    int runs = 0;
    {
        kit::ScopeExit guard([&] { ++runs; });
    }
    EXPECT_EQ(1, runs);
    // Unwinding destroys the guard before the handler is entered, so the second run has happened
    // by the time the exception is caught.
    try {
        kit::ScopeExit guard([&] { ++runs; });
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(2, runs) << "left by an exception";
    {
        kit::ScopeExit guard([&] { ++runs; });
        guard.Dismiss();
    }
    EXPECT_EQ(2, runs);
}

TEST(ClipboardScope, HoldsTheClipboardForTheScopeOnly)
{
    // A real window is needed: with a clipboard opened for a null window, GetOpenClipboardWindow
    // returns null too, and open could not be told from closed.
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    {
        const kit::ClipboardScope clipboard(owner);
        ASSERT_TRUE(clipboard);
        EXPECT_EQ(owner, ::GetOpenClipboardWindow());
    }
    EXPECT_EQ(nullptr, ::GetOpenClipboardWindow()) << "closed when the scope is left";
    ::DestroyWindow(owner);
}

// A connection closed while a statement of it is still open must not stay open for good, nor may the
// statement be left pointing at freed memory: the last one to go closes the connection.
TEST(SqliteHandles, ConnectionAndStatementMayGoInEitherOrder)
{
    const long statements = Held(kit::HandleKind::SqliteStatement);
    const long connections = Held(kit::HandleKind::SqliteConnection);
    for (bool connectionFirst : {false, true}) {
        sqlite3* opened = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &opened));
        db::UniqueConnection connection(opened);
        sqlite3_stmt* prepared = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(opened, "SELECT 1;", -1, &prepared, nullptr));
        db::UniqueStatement statement(prepared);
        // Stepped to its row but not to the end, so the statement is still active when the
        // connection is let go.
        EXPECT_EQ(SQLITE_ROW, sqlite3_step(statement.get()));
        EXPECT_EQ(statements + 1, Held(kit::HandleKind::SqliteStatement));
        EXPECT_EQ(connections + 1, Held(kit::HandleKind::SqliteConnection));
        if (connectionFirst) connection.reset();
        // Must succeed in both orders; when the connection went first, the statement still needs
        // it to be valid here.
        EXPECT_EQ(SQLITE_OK, db::FinalizeNow(statement));
        // Does nothing on the pass where the connection was already reset.
        connection.reset();
        EXPECT_EQ(statements, Held(kit::HandleKind::SqliteStatement));
        EXPECT_EQ(connections, Held(kit::HandleKind::SqliteConnection));
    }
}

} // namespace
