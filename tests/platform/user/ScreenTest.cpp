// The screen and geometry: TESSALY_SCREEN, rotation, system metrics and DPI,
// client areas derived from the style, point mapping, moving and sizing, and
// the system cursors.

#include <cstdlib>

#include "WmFixture.h"
#include "platform/automation.h"
#include "support/TestDevice.h"

namespace wmtest {
namespace {

using plat::wm::Screen;

// Checks the simulated screen and the window geometry worked out from it. The screen is state
// shared by the whole process: SetScreen, Rotate and their Auto_ counterparts change it, and
// system metrics, the reported orientation and the client areas follow. The fixture tests count on
// starting with an upright screen of 240 by 320 at 96 DPI, and on Create giving windows of 100 by
// 80 unless told otherwise. Messages caused by a change are read from g_recorder, which is cleared
// first to drop those from creation. The parser and environment tests do without the fixture, and
// the latter starts a second process because the variable is read at start.
class ScreenAndGeometry : public WmTest {};

TEST(ScreenDesc, ParsesSizeAndOptionalDpi)
{
    struct Case {
        const char *text;
        bool ok;
        int width, height, dpi;
    };
    // The size may stand alone, and then the DPI is 96. A missing part, trailing text, zero, a
    // minus sign, a capital X, a huge width or a DPI of 10 is refused.
    const Case cases[] = {
        {"240x320", true, 240, 320, 96},   {"480x640@192", true, 480, 640, 192}, {"320x240@131", true, 320, 240, 131},
        {"", false, 0, 0, 0},              {"240x", false, 0, 0, 0},             {"240x320@", false, 0, 0, 0},
        {"240x320@96x", false, 0, 0, 0},   {"0x320", false, 0, 0, 0},            {"-240x320", false, 0, 0, 0},
        {"99999999x1", false, 0, 0, 0},    {"240X320", false, 0, 0, 0},          {"240x320@10", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Starts from values no case parses to, so the width of 1 checked after a refusal shows
        // that the output was left alone.
        Screen s{1, 2, 3};
        EXPECT_EQ(plat::wm::ParseScreenDesc(c.text, &s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s.width, c.width) << c.text;
            EXPECT_EQ(s.height, c.height) << c.text;
            EXPECT_EQ(s.dpi, c.dpi) << c.text;
        } else {
            EXPECT_EQ(s.width, 1) << c.text;
        }
    }
    Screen untouched{1, 2, 3};
    EXPECT_FALSE(plat::wm::ParseScreenDesc(nullptr, &untouched));
}

// Run by the next test in a child process with TESSALY_SCREEN set.
TEST(ScreenFromEnvironment, ChildSeesTheScreenItWasStartedWith)
{
    const char *desc = getenv("TESSALY_SCREEN");
    // In an ordinary run the variable is not set and there is nothing to compare, so the test
    // skips itself.
    if (!desc)
        GTEST_SKIP() << "runs inside ScreenFromEnvironment.IsReadAtProcessStart";
    Screen s = plat::wm::GetScreen();
    // These numbers must match the description set by the next test. The scroll bar shows that the
    // DPI is applied as well: 13 * 192 / 96 = 26.
    EXPECT_EQ(s.width, 480);
    EXPECT_EQ(s.height, 640);
    EXPECT_EQ(s.dpi, 192);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 26);
}

TEST(ScreenFromEnvironment, IsReadAtProcessStart)
{
    TestDevice device;
    // Set before the tool starts so that the child inherits it, and removed straight afterwards so
    // that later tests and their children do not.
    setenv("TESSALY_SCREEN", "480x640@192", 1);
    std::string out;
    int status = RunTool(device.Root(),
                         "test_platform --gtest_filter=ScreenFromEnvironment.ChildSeesTheScreenItWasStartedWith",
                         &out);
    unsetenv("TESSALY_SCREEN");
    EXPECT_EQ(status, 0) << out;
    // An exit status of 0 is not enough, because a skipped test or a filter that matches nothing
    // also exits with 0. The output must show that one test really passed.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

TEST_F(ScreenAndGeometry, MetricsComeFromTheTableScaledByTheDpi)
{
    struct Case {
        int dpi;
        int index;
        int want;
    };
    // Fractions go up, not to the nearest: at 131 DPI the caption is 24 * 131 / 96 = 32.75, so 33,
    // and the menu is 26 * 131 / 96 = 35.48, so 36. An unknown index gives 0.
    const Case cases[] = {
        {96, SM_CXVSCROLL, 13},  {96, SM_CXBORDER, 1},   {96, SM_CYCAPTION, 24}, {96, SM_CYMENU, 26},
        {96, SM_CXICON, 32},     {96, SM_CXSMICON, 16},  {192, SM_CXVSCROLL, 26}, {192, SM_CXBORDER, 2},
        {192, SM_CYCAPTION, 48}, {131, SM_CYCAPTION, 33}, {131, SM_CXVSCROLL, 18}, {131, SM_CYMENU, 36},
        {96, 9999, 0},
    };
    for (const Case &c : cases) {
        plat::wm::SetScreen(Screen{240, 320, c.dpi});
        EXPECT_EQ(GetSystemMetrics(c.index), c.want) << c.dpi << " " << c.index;
    }
    plat::wm::SetScreen(Screen{480, 640, 192});
    // The screen's own size is in pixels already and is not scaled by the DPI.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 192);
    ReleaseDC(nullptr, screen);
}

TEST_F(ScreenAndGeometry, RotationSwapsTheScreenAndTellsEveryTopLevelWindow)
{
    // One hidden and one visible top-level window: both must be told, while the child of b must
    // hear nothing.
    HWND a = Create(WS_POPUP);
    HWND b = Create(WS_POPUP | WS_VISIBLE);
    HWND child = Create(WS_CHILD, {0, 0, 5, 5}, b);
    g_recorder.Clear();
    plat::wm::Rotate();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 240);
    std::vector<Event> told = g_recorder.Of({WM_SETTINGCHANGE});
    ASSERT_EQ(told.size(), 2u);
    for (const Event &e : told) {
        EXPECT_TRUE(e.hwnd == a || e.hwnd == b);
        EXPECT_EQ(e.wParam, WPARAM(SETTINGCHANGE_RESET));
        EXPECT_EQ(e.lParam, 0);
    }
    EXPECT_TRUE(g_recorder.Messages(child).empty());
    // Setting the screen it already has tells nobody (the first setting
    // stands it upright again).
    plat::wm::SetScreen(Screen{320, 240, 96});
    g_recorder.Clear();
    plat::wm::SetScreen(Screen{320, 240, 96});
    EXPECT_TRUE(g_recorder.Of({WM_SETTINGCHANGE}).empty());
}

// The orientation CDS_TEST reports, or the answer when it is refused.
struct OrientationAnswer {
    LONG result;
    DWORD orientation;
};

// Asks for the current orientation without changing it. The defaults form the one request that is
// answered; the parameters let a test spoil one part at a time.
OrientationAnswer AskOrientation(DWORD fields = DM_DISPLAYORIENTATION, DWORD flags = CDS_TEST,
                                 WORD size = sizeof(DEVMODEW))
{
    DEVMODEW mode{};
    mode.dmSize = size;
    mode.dmFields = fields;
    // A marker that is no orientation. If it is still there after the call, the request wrote no
    // answer.
    mode.dmDisplayOrientation = 0xBAD;
    LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, flags, nullptr);
    return OrientationAnswer{result, mode.dmDisplayOrientation};
}

TEST_F(ScreenAndGeometry, TheDisplayOrientationTurnsWithEachRotationAndResetsWithTheScreen)
{
    EXPECT_EQ(AskOrientation().orientation, DWORD(DMDO_DEFAULT));
    // Four turns come back to the default and the fifth shows that the cycle starts again. It also
    // leaves the screen turned for the check after the loop.
    const DWORD turns[] = {DMDO_90, DMDO_180, DMDO_270, DMDO_DEFAULT, DMDO_90};
    for (DWORD expected : turns) {
        int width = GetSystemMetrics(SM_CXSCREEN);
        Auto_Rotate();
        // Each turn makes the old width the new height, which holds whichever way the screen stood
        // before.
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), width);
        OrientationAnswer answer = AskOrientation();
        EXPECT_EQ(answer.result, DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(answer.orientation, expected);
    }
    // A new screen stands upright, and setting it tells the windows even
    // when only the orientation changed.
    HWND hwnd = Create(WS_POPUP);
    g_recorder.Clear();
    // Passes the size and DPI the screen already has, so the orientation, DMDO_90 at this point,
    // is the only thing that can differ.
    Auto_SetScreen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 96);
    EXPECT_EQ(AskOrientation().orientation, DWORD(DMDO_DEFAULT));
    EXPECT_EQ(g_recorder.Of({WM_SETTINGCHANGE}), (std::vector<Event>{{hwnd, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0}}));
}

TEST_F(ScreenAndGeometry, EveryOtherDisplayRequestIsABadModeAndChangesNothing)
{
    // Turns the screen first, so that a refused request that reset it would be noticed at the end
    // by a width other than 320 or an orientation other than DMDO_90.
    Auto_Rotate();
    const OrientationAnswer refused[] = {
        AskOrientation(DM_DISPLAYORIENTATION, 0),                      // a change, not a test
        AskOrientation(DM_DISPLAYORIENTATION, CDS_UPDATEREGISTRY),     // the same, kept
        AskOrientation(DM_DISPLAYQUERYORIENTATION),                    // which turns are offered
        AskOrientation(DM_DISPLAYORIENTATION, CDS_TEST, WORD(sizeof(DEVMODEW) - 4)),
    };
    for (const OrientationAnswer &answer : refused) {
        EXPECT_EQ(answer.result, DISP_CHANGE_BADMODE);
        EXPECT_EQ(answer.orientation, 0xBADu);
    }
    // A null mode is how Win32 programs ask to go back to the default settings; it is refused too.
    EXPECT_EQ(ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(AskOrientation().orientation, DWORD(DMDO_90));
}

TEST_F(ScreenAndGeometry, TheClientAreaFollowsTheCurrentStyle)
{
    const int border = GetSystemMetrics(SM_CXBORDER);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int vscroll = GetSystemMetrics(SM_CXVSCROLL);
    const int hscroll = GetSystemMetrics(SM_CYHSCROLL);
    struct Case {
        DWORD style;
        int width, height;
    };
    // WS_CAPTION contains WS_BORDER and WS_DLGFRAME, so it costs the border on each side and the
    // caption height: at 96 DPI, 100 - 2 = 98 by 80 - 2 - 24 = 54. WS_DLGFRAME alone costs
    // nothing, and a scroll bar takes its thickness from one side only.
    const Case cases[] = {
        {WS_POPUP, 100, 80},
        {WS_POPUP | WS_BORDER, 100 - 2 * border, 80 - 2 * border},
        {WS_POPUP | WS_CAPTION, 100 - 2 * border, 80 - 2 * border - caption},
        {WS_POPUP | WS_DLGFRAME, 100, 80},
        {WS_POPUP | WS_VSCROLL, 100 - vscroll, 80},
        {WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 100 - 2 * border - vscroll, 80 - 2 * border - hscroll},
    };
    for (const Case &c : cases) {
        HWND w = Create(c.style);
        RECT r;
        ASSERT_TRUE(GetClientRect(w, &r));
        // A client rectangle starts at 0, 0, so right and bottom are the width and height.
        EXPECT_EQ(r.right, c.width) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.height) << std::hex << c.style;
    }
    HWND w = Create(WS_POPUP);
    // Only the style bit is changed, with no SetWindowPos after it. The next GetClientRect must
    // already leave room for the scroll bar.
    SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) | WS_VSCROLL);
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 100 - vscroll);
}

TEST_F(ScreenAndGeometry, PointsMapThroughEachClientOrigin)
{
    const int b = GetSystemMetrics(SM_CXBORDER);
    HWND top = Create(WS_POPUP | WS_BORDER | WS_VISIBLE, {10, 20, 210, 220});
    HWND child = Create(WS_CHILD | WS_VISIBLE | WS_BORDER, {5, 6, 55, 56}, top);
    POINT p{0, 0};
    ASSERT_TRUE(ClientToScreen(child, &p));
    // Each window adds its position and its border. With a border of 1 the child's client origin
    // is at 10 + 1 + 5 + 1 = 17 across and 20 + 1 + 6 + 1 = 28 down.
    EXPECT_EQ(p.x, 10 + b + 5 + b);
    EXPECT_EQ(p.y, 20 + b + 6 + b);
    ASSERT_TRUE(ScreenToClient(top, &p));
    EXPECT_EQ(p.x, 5 + b);
    EXPECT_EQ(p.y, 6 + b);
    POINT pts[2] = {{1, 2}, {3, 4}};
    // The return value packs the shift applied to the points, x in the low word and y in the high
    // word. Each half is signed, hence the casts to short. The second point moves from 3 to 3 + 5
    // + 1 = 9.
    int delta = MapWindowPoints(child, top, pts, 2);
    EXPECT_EQ(short(LOWORD(delta)), 5 + b);
    EXPECT_EQ(short(HIWORD(delta)), 6 + b);
    EXPECT_EQ(pts[1].x, 3 + 5 + b);
    RECT r;
    GetWindowRect(child, &r);
    // The window rectangle includes the child's own border, so b is counted once here, for the
    // parent, and not twice as for the client origin.
    EXPECT_EQ(r.left, 10 + b + 5);
    EXPECT_EQ(r.right, 10 + b + 55);
    EXPECT_EQ(WindowFromPoint(POINT{r.left + 1, r.top + 1}), child);
    // Inside top, which spans 10 to 210 and 20 to 220, but clear of the child. A point outside
    // both windows gives null, not a desktop window.
    EXPECT_EQ(WindowFromPoint(POINT{12, 200}), top);
    EXPECT_EQ(WindowFromPoint(POINT{500, 500}), nullptr);
    // Takes client coordinates of top. A point inside it that misses the child gives top itself,
    // and one outside gives null.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{100, 100}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{-50, 0}), nullptr);
}

TEST_F(ScreenAndGeometry, MovingAndSizingSendSizeThenMove)
{
    HWND w = Create(WS_POPUP);
    g_recorder.Clear();
    // Changes both size and position, so both messages come, size first. The two calls after it
    // each hold one of them back, and the zeros passed for the part held back must be ignored.
    MoveWindow(w, 7, 8, 60, 50, TRUE);
    SetWindowPos(w, nullptr, 9, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(w, nullptr, 0, 0, 61, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::vector<Event> expected = {{w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(60, 50)},
                                   {w, WM_MOVE, 0, MAKELPARAM(7, 8)},
                                   {w, WM_MOVE, 0, MAKELPARAM(9, 9)},
                                   {w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(61, 50)}};
    EXPECT_EQ(g_recorder.Of({WM_SIZE, WM_MOVE}), expected);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 9);
    // The last position plus the last width: 9 + 61 = 70.
    EXPECT_EQ(r.right, 70);
}

TEST_F(ScreenAndGeometry, TopmostWindowsStayAboveTheRest)
{
    HWND topmost = Create(WS_POPUP, {0, 0, 10, 10}, nullptr, WS_EX_TOPMOST);
    HWND later = Create(WS_POPUP);
    EXPECT_EQ(GetWindow(later, GW_HWNDFIRST), topmost);
    // Raising an ordinary window takes it only to the top of the ordinary ones, below the topmost
    // window.
    SetWindowPos(later, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(later, GW_HWNDFIRST), topmost);
    // Takes away the topmost style, as the last check confirms, but leaves the window above the
    // other ordinary ones. The next call is therefore needed to bring later to the front.
    SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(later, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(topmost, GW_HWNDFIRST), later);
    EXPECT_FALSE(GetWindowLongW(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(ScreenAndGeometry, SystemCursorsLoadAndSwap)
{
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    // Loading the same system cursor again gives the same handle, so handles can be compared to
    // tell cursors apart.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(12345)), nullptr);
    HCURSOR before = SetCursor(wait);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(SetCursor(before), wait);
    // A bad handle must leave the current cursor in place. Null can also mean that there was no
    // cursor before, so the last error is checked as well.
    EXPECT_EQ(SetCursor(HCURSOR(uintptr_t(0x1234))), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_CURSOR_HANDLE));
    EXPECT_EQ(GetCursor(), before);
}

}  // namespace
}  // namespace wmtest
