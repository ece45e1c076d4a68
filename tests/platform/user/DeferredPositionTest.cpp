// Deferred positioning: moves gathered under a handle, applied together and
// in order when it ends, and the handle's life.

#include "WmFixture.h"

namespace wmtest {
namespace {

class DeferredPositions : public WmTest {};

TEST_F(DeferredPositions, MovesWaitForTheEndAndAreAppliedInOrder)
{
    HWND parent = Create(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    HWND first = Create(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, parent);
    HWND second = Create(WS_CHILD | WS_VISIBLE, {20, 0, 30, 10}, parent);
    Pump();
    g_recorder.Clear();

    // Announces one move, while three follow. Each DeferWindowPos returns the handle to use from
    // then on, so the result is stored back every time.
    HDWP positions = BeginDeferWindowPos(1);
    ASSERT_NE(positions, nullptr);
    // Growing past the count announced is allowed.
    positions = DeferWindowPos(positions, second, nullptr, 50, 60, 40, 30, SWP_NOZORDER);
    positions = DeferWindowPos(positions, first, nullptr, 5, 6, 7, 8, SWP_NOZORDER);
    positions = DeferWindowPos(positions, first, nullptr, 100, 110, 20, 20, SWP_NOZORDER);
    ASSERT_NE(positions, nullptr);
    // Nothing has moved and no message has gone out: the calls so far only collected.
    EXPECT_EQ(PlaceInParentOf(first), (RectCorners{0, 0, 10, 10}));
    EXPECT_TRUE(g_recorder.Of({WM_MOVE, WM_SIZE}).empty());

    ASSERT_TRUE(EndDeferWindowPos(positions));
    // The moves give position and size, the check gives corners: 50 + 40 = 90 and 60 + 30 = 90.
    EXPECT_EQ(PlaceInParentOf(second), (RectCorners{50, 60, 90, 90}));
    EXPECT_EQ(PlaceInParentOf(first), (RectCorners{100, 110, 120, 130}));
    // Two moves of the same window are not merged. first goes through (5, 6) on its way to (100,
    // 110), so there are three messages for two windows.
    std::vector<Event> moves = g_recorder.Of({WM_MOVE});
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], (Event{second, WM_MOVE, 0, MAKELPARAM(50, 60)}));
    EXPECT_EQ(moves[1], (Event{first, WM_MOVE, 0, MAKELPARAM(5, 6)}));
    EXPECT_EQ(moves[2], (Event{first, WM_MOVE, 0, MAKELPARAM(100, 110)}));
    // The handle went with the end.
    EXPECT_FALSE(EndDeferWindowPos(positions));
    EXPECT_EQ(DeferWindowPos(positions, first, nullptr, 0, 0, 1, 1, SWP_NOZORDER), nullptr);
}

TEST_F(DeferredPositions, TheFlagsOfEachMoveAreHonoured)
{
    HWND parent = Create(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    HWND top = Create(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, parent);
    HWND quiet = Create(WS_CHILD | WS_VISIBLE, {0, 20, 10, 30}, parent);
    HWND loud = Create(WS_CHILD | WS_VISIBLE, {0, 40, 10, 50}, parent);
    Pump();
    // The child created first heads the sibling order, so raising loud later makes a difference
    // that can be seen.
    ASSERT_EQ(GetWindow(parent, GW_CHILD), top);

    HDWP positions = BeginDeferWindowPos(3);
    // Names HWND_BOTTOM together with SWP_NOZORDER; the flag has to win, and top must not sink.
    positions = DeferWindowPos(positions, top, HWND_BOTTOM, 0, 0, 10, 10, SWP_NOZORDER);
    positions = DeferWindowPos(positions, quiet, nullptr, 0, 20, 40, 40, SWP_NOZORDER | SWP_NOREDRAW);
    positions = DeferWindowPos(positions, loud, HWND_TOP, 0, 40, 40, 40, 0);
    ASSERT_TRUE(EndDeferWindowPos(positions));

    // SWP_NOZORDER kept `top` where it was; the last move raised `loud`.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), loud);
    EXPECT_EQ(GetWindow(loud, GW_HWNDNEXT), top);
    // SWP_NOREDRAW left the grown window without anything to paint.
    RECT update;
    EXPECT_FALSE(GetUpdateRect(quiet, &update, FALSE));
    EXPECT_TRUE(GetUpdateRect(loud, &update, FALSE));
    // Growing from 10 by 10 to 40 by 40 uncovers a strip on the right and one below. Their
    // bounding rectangle is the whole client area, which is what GetUpdateRect reports.
    EXPECT_EQ(Corners(update), (RectCorners{0, 0, 40, 40}));  // both uncovered strips
}

TEST_F(DeferredPositions, BadHandlesFailAndABadWindowAbandonsTheSequence)
{
    HWND hwnd = Create(WS_POPUP, {0, 0, 10, 10});
    EXPECT_EQ(BeginDeferWindowPos(-1), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Null, a number that was never a handle, and a live handle of another kind: a window must not
    // pass for a set of positions.
    for (HDWP bad : {HDWP(nullptr), HDWP(uintptr_t(0x1234)), HDWP(hwnd)}) {
        EXPECT_FALSE(EndDeferWindowPos(bad));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_EQ(DeferWindowPos(bad, hwnd, nullptr, 1, 1, 1, 1, SWP_NOZORDER), nullptr);
    }

    HDWP positions = BeginDeferWindowPos(2);
    positions = DeferWindowPos(positions, hwnd, nullptr, 30, 30, 10, 10, SWP_NOZORDER);
    ASSERT_NE(positions, nullptr);
    // One bad window ends the whole sequence at once. The null result replaces the handle, and the
    // old one is kept in positions only to show that it no longer works.
    HDWP failed = DeferWindowPos(positions, HWND(uintptr_t(0xDEAD0)), nullptr, 0, 0, 1, 1, SWP_NOZORDER);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    // The moves gathered before are dropped with the handle.
    EXPECT_FALSE(EndDeferWindowPos(positions));
    // The move to (30, 30) was accepted earlier but never applied.
    EXPECT_EQ(PlaceInParentOf(hwnd), (RectCorners{0, 0, 10, 10}));

    // A window that goes between its move and the end fails alone.
    HWND gone = Create(WS_POPUP, {0, 0, 10, 10});
    positions = BeginDeferWindowPos(2);
    positions = DeferWindowPos(positions, gone, nullptr, 5, 5, 10, 10, SWP_NOZORDER);
    positions = DeferWindowPos(positions, hwnd, nullptr, 40, 40, 10, 10, SWP_NOZORDER);
    // Both moves were valid when they were gathered, so this failure can only be noticed at the
    // end.
    DestroyWindow(gone);
    // FALSE does not mean that nothing happened: the move after the failed one is still carried
    // out, and hwnd ends at 40 to 50 both ways.
    EXPECT_FALSE(EndDeferWindowPos(positions));
    EXPECT_EQ(PlaceInParentOf(hwnd), (RectCorners{40, 40, 50, 50}));
}

}  // namespace
}  // namespace wmtest
