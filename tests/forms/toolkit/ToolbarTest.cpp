// The player toolbar as its owners use it: the bars of each mode with
// their buttons, images and time bar at both DPIs, the tooltips, the time
// texts and the filled part of the bar by pixels, when the bar repaints, a
// tap on a toolbar text, and a screenshot of a player bar.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FormsUiFixtures.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/Toolbar.h"
#include "resources/tessaly_res.h"

namespace toolbar_tests {

// The ink of the drawn images of the player strip.
constexpr COLORREF kStripInk = RGB(24, 40, 96);

// One WM_COMMAND as the parent got it. Both parameters stay unsplit, so a test can take the
// command from the low word of wParam or compare lParam with a packed point.
struct Heard {
    WPARAM wParam;
    LPARAM lParam;
};

// A free window procedure has no fixture to write to, so the messages land here, in order of
// arrival and for whichever parent exists. SetUp and TearDown empty the list; a test that counts
// commands after earlier activity has to clear it again itself.
std::vector<Heard> g_commands;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND)
        g_commands.push_back({wParam, lParam});
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

constexpr LPCWSTR kParentClass = u"ToolbarTestParent";

// A time bar that counts its paints.
class CountingBar : public CToolbarProgressBar {
public:
    // The count rises once per call and the base class still does the real painting, so the bar
    // looks and answers as it would without the counter.
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override
    {
        ++paints;
        return CToolbarProgressBar::OnDraw(dc, ps);
    }
    int paints = 0;
};

// A RECT is handed over as two points, its left-top and right-bottom corners, hence the count of
// 2; a null target window means the screen. The rectangle comes in by value, so the caller's copy
// stays in client coordinates.
RECT ToScreen(HWND hwnd, RECT r)
{
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// Right and bottom are exclusive, so an empty rectangle counts 0. The rectangle has to lie within
// the capture, because the index y * width + x is formed without a range check.
int CountColour(const AUTO_SCREEN_IMAGE &screen, const RECT &r, COLORREF colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += screen.pixels[size_t(y * screen.width + x)] == colour;
    return n;
}

// The screen's pixels of a rectangle, rows top first.
std::vector<COLORREF> Pixels(const AUTO_SCREEN_IMAGE &screen, const RECT &r)
{
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(screen.pixels[size_t(y * screen.width + x)]);
    return out;
}

// A text as the time bar should show it: in the theme's time font,
// right-aligned and centred up and down in a rectangle of that size.
std::vector<COLORREF> ExpectedTime(CResModule &resources, const std::u16string &text, SIZE size,
                                   COLORREF background)
{
    toolkit_fixtures::DrawTarget target(size.cx, size.cy);
    RECT all{0, 0, size.cx, size.cy};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(target.Dc(), &all, brush);
    DeleteObject(brush);
    // These arguments have to give the very font the time bar draws with: the result is compared
    // pixel by pixel, so one differing glyph edge fails the test.
    HFONT font = resources.CreateFont(FONT_KIND_DEFAULT, FALSE, 12, FALSE);
    HGDIOBJ old = SelectObject(target.Dc(), font);
    // In a device context's default opaque mode, text also fills the cells behind its glyphs.
    // Without this colour those cells would differ from the brush fill around them.
    SetBkColor(target.Dc(), background);
    SetTextColor(target.Dc(), GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(target.Dc(), text.c_str(), -1, &all, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // The earlier font goes back in before the delete, since a GDI object must not be deleted
    // while a device context has it selected.
    SelectObject(target.Dc(), old);
    DeleteObject(font);
    std::vector<COLORREF> out;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            // The target keeps red in bits 16 to 23, while a COLORREF keeps it in the lowest byte.
            // A red pixel 0xFF0000 thus becomes RGB(255, 0, 0), which is 0x0000FF. Left
            // unconverted, colours with differing red and blue would never match the captured
            // screen.
            uint32_t rgb = target.At(x, y);
            out.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        }
    return out;
}

struct PlayerButtonSeen {
    int command;
    int image;
    bool separator;
};

// The expected buttons, indexed by mode without a check, so mode must be 0, 1 or 2. Mode 2 is mode
// 0 with 40820 put in after the separator. The table is static, so the returned reference stays
// valid. Plain numbers are used instead of the resource names, so renumbering a command in the
// header makes the test fail.
const std::vector<PlayerButtonSeen> &PlayerButtonsOf(int mode)
{
    static const std::vector<PlayerButtonSeen> modes[] = {
        {{40740, 35, false}, {40739, 34, false}, {0, 0, true}, {40500, 51, false}, {40502, 46, false}},
        {{40500, 51, false}, {40502, 46, false}},
        {{40740, 35, false}, {40739, 34, false}, {0, 0, true}, {40820, 44, false}, {40500, 51, false},
         {40502, 46, false}},
    };
    return modes[mode];
}

}  // namespace toolbar_tests

using namespace toolbar_tests;

// Holds one parent window and one toolbar at a time. Buttons and Tips go through m_toolbar without
// a null check, so a test has to assert that the toolbar was made before it calls them.
class PlayerToolbar : public FormsResourcesTest {
protected:
    void SetUp() override
    {
        FormsResourcesTest::SetUp();
        g_commands.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = toolbar_tests::ParentProc;
        wc.lpszClassName = kParentClass;
        wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        RegisterClassW(&wc);
    }
    void TearDown() override
    {
        // The order counts: first the toolbar with its window, then the parent, then the class.
        // Windows refuses to unregister a class while a window of it still exists, and the next
        // SetUp registers the same name again.
        m_toolbar.reset();
        if (m_parent)
            DestroyWindow(m_parent);
        UnregisterClassW(kParentClass, nullptr);
        g_commands.clear();
        FormsResourcesTest::TearDown();
    }

    // A full-screen window that hears the commands.
    HWND MakeParent()
    {
        // A test may ask for several parents in turn. Destroying the old one also destroys its
        // child windows, among them the bar of a toolbar that m_toolbar still holds.
        if (m_parent)
            DestroyWindow(m_parent);
        // A popup without a border at 0, 0 makes the parent's client coordinates equal to screen
        // coordinates. The size is read at this moment, so UseScreen has to be called before the
        // parent is made.
        m_parent = CreateWindowExW(0, kParentClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                   GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(m_parent, nullptr);
        return m_parent;
    }

    CToolbarProgressBar *MakePlayerBar(int mode)
    {
        CToolbarProgressBar *progress = nullptr;
        // MakeParent runs first, as an argument, and reset deletes the old toolbar object last. By
        // then that object's window has already gone with the old parent. Pointers from an earlier
        // call must not be used after this line.
        m_toolbar.reset(Toolbar_CreatePlayerBar(MakeParent(), m_resources.GetResourceLibrary(), &progress, mode));
        EXPECT_NE(m_toolbar, nullptr);
        EXPECT_NE(progress, nullptr);
        return progress;
    }

    AUTO_SCREEN_IMAGE Screen()
    {
        // Pending paints have to be done before the capture, or it would show the state before the
        // last change. UpdateWindow paints the parent at once, and running until idle gives the
        // child windows their turn.
        UpdateWindow(m_parent);
        Auto_RunUntilIdle();
        AUTO_SCREEN_IMAGE image;
        EXPECT_TRUE(Auto_CaptureProcessScreen(m_parent, &image));
        return image;
    }

    // Asks the live control and returns a snapshot. After a change such as SetButtonInfo it has to
    // be called again, as an earlier vector keeps the old values.
    std::vector<AUTO_TOOLBAR_BUTTON> Buttons() const { return Auto_ToolbarGetButtons(m_toolbar->m_hToolbar); }

    // The tooltips of the buttons that are no separators.
    std::vector<std::u16string> Tips() const
    {
        // Leaving out the separators makes the list line up with the string ids of a mode: mode 0
        // has five buttons, one of them a separator, and gives four tips.
        std::vector<std::u16string> tips;
        for (const AUTO_TOOLBAR_BUTTON &b : Buttons())
            if (!(b.style & TBSTYLE_SEP))
                tips.push_back(b.tooltip);
        return tips;
    }

    HWND m_parent = nullptr;
    std::unique_ptr<CToolbar> m_toolbar;
};

TEST_F(PlayerToolbar, PlayerBarsOfEachModeHaveTheirButtonsImagesAndTimeBarAtBothDpis)
{
    struct Size {
        int width, height, dpi, k;
    } screens[] = {{240, 320, 96, 1}, {480, 640, 192, 2}};
    // The left edge of the time bar for modes 0, 1 and 2 at 96 dpi, multiplied by k below: mode 2
    // starts at 122, or at 244 on the 192 dpi screen. The extra button of mode 2 accounts for 122
    // - 98 = 24.
    const int progressX[] = {98, 48, 122};
    for (const Size &s : screens) {
        UseScreen(s.width, s.height, s.dpi);
        for (int mode = 0; mode <= 2; ++mode) {
            SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " mode " << mode);
            CToolbarProgressBar *progress = MakePlayerBar(mode);
            ASSERT_TRUE(m_toolbar && progress);
            HWND bar = m_toolbar->m_hToolbar;
            EXPECT_EQ(GetDlgCtrlID(bar), IDC_PLAYER_TOOLBAR);
            EXPECT_EQ(Auto_GetStyle(bar), 0x50000108u);
            EXPECT_EQ(m_toolbar->m_pProgressBar, progress);

            // Along the bottom, 2 pixels (scaled) above it, at full width.
            RECT place = Auto_GetRect(bar);
            EXPECT_EQ(place.left, 0);
            EXPECT_EQ(place.right, s.width);
            // The bottom of a RECT is exclusive: on the 320 high screen it is 318, leaving rows
            // 318 and 319 free, and on the 640 high screen it is 636.
            EXPECT_EQ(place.bottom, s.height - 2 * s.k);
            EXPECT_EQ(m_toolbar->GetHeight(), place.bottom - place.top);

            AUTO_SCREEN_IMAGE screen = Screen();
            auto buttons = Buttons();
            const auto &expected = PlayerButtonsOf(mode);
            ASSERT_EQ(buttons.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(buttons[i].command, expected[i].command);
                EXPECT_EQ(buttons[i].image, expected[i].image);
                EXPECT_EQ(buttons[i].style, expected[i].separator ? TBSTYLE_SEP : TBSTYLE_BUTTON);
                EXPECT_EQ(buttons[i].state, TBSTATE_ENABLED);
                // The strip's drawn images show, a separator nothing.
                int ink = CountColour(screen, buttons[i].screen, kStripInk);
                // The limit grows with the area of the image, so it takes k twice: more than 12
                // pixels of ink at 96 dpi, more than 48 at 192.
                if (expected[i].separator)
                    EXPECT_EQ(ink, 0);
                else
                    EXPECT_GT(ink, 12 * s.k * s.k);
            }
            // The play image is a triangle: its ink is wider on the left.
            RECT play = buttons[buttons.size() - 2].screen;
            int middle = (play.top + play.bottom) / 2;
            int cx = (play.left + play.right) / 2;
            EXPECT_GT(CountColour(screen, RECT{play.left, play.top, cx, play.bottom}, kStripInk),
                      CountColour(screen, RECT{cx, play.top, play.right, play.bottom}, kStripInk));
            EXPECT_EQ(screen.pixels[size_t(middle * screen.width + cx)], kStripInk);

            // The time bar fills the toolbar right of the buttons.
            EXPECT_EQ(Auto_GetClass(progress->m_hWnd), TOOLBAR_PROGRESSBAR_CLASS);
            EXPECT_EQ(::GetParent(progress->m_hWnd), bar);
            RECT bounds = Auto_GetRect(progress->m_hWnd);
            EXPECT_EQ(bounds.left, progressX[mode] * s.k);
            EXPECT_EQ(bounds.right, s.width);
            EXPECT_EQ(bounds.top, place.top);
            EXPECT_EQ(bounds.bottom - bounds.top, m_toolbar->GetHeight());
            EXPECT_GE(bounds.left, buttons.back().screen.right);
        }
    }
}

TEST_F(PlayerToolbar, OtherModesAndMissingPartsLeaveNoBarBehind)
{
    HWND parent = MakeParent();
    HINSTANCE art = m_resources.GetResourceLibrary();
    for (int mode : {3, -1}) {
        // A pointer value that is no object and is never followed. It shows that a refused call
        // still writes null to the out pointer, so an owner is not left with what the variable
        // held before.
        auto *stale = reinterpret_cast<CToolbarProgressBar *>(1);
        EXPECT_EQ(Toolbar_CreatePlayerBar(parent, art, &stale, mode), nullptr) << mode;
        EXPECT_EQ(stale, nullptr);
    }
    // A module without the strip, and no parent.
    EXPECT_EQ(Toolbar_CreatePlayerBar(parent, GetModuleHandleW(nullptr), nullptr, 0), nullptr);
    EXPECT_EQ(Toolbar_CreatePlayerBar(nullptr, art, nullptr, 0), nullptr);
    // None of the refused calls may leave a toolbar window in the parent, where nobody would hold
    // an object to delete it.
    EXPECT_EQ(Auto_FindChild(parent, -1, TOOLBARCLASSNAMEW, nullptr), nullptr);

    // Without an out pointer there is no time bar.
    m_toolbar.reset(Toolbar_CreatePlayerBar(parent, art, nullptr, 1));
    ASSERT_NE(m_toolbar, nullptr);
    EXPECT_EQ(m_toolbar->m_pProgressBar, nullptr);
    EXPECT_EQ(Auto_FindChild(m_toolbar->m_hToolbar, -1, TOOLBAR_PROGRESSBAR_CLASS, nullptr), nullptr);

    // Deleting the toolbar takes its window and its children's with it.
    HWND bar = m_toolbar->m_hToolbar;
    CToolbarStaticText *text = m_toolbar->AddStaticText(50, 60);
    CToolbarProgressBar *progress = m_toolbar->AddProgressBar(120, 100);
    ASSERT_TRUE(text && progress);
    EXPECT_EQ(m_toolbar->m_pProgressBar, progress);
    EXPECT_EQ(m_toolbar->m_children.m_nCount, 2);
    // The handles are copied while the objects still exist. After the reset, text and progress
    // point to deleted children and their m_hWnd can no longer be read.
    HWND children[] = {text->m_hWnd, progress->m_hWnd};
    m_toolbar.reset();
    EXPECT_FALSE(IsWindow(bar));
    for (HWND child : children)
        EXPECT_FALSE(IsWindow(child));

    // A toolbar without a window does nothing.
    CToolbar none;
    LPCWSTR tip = u"tip";
    CString strings[5];
    LPCWSTR texts[5] = {};
    EXPECT_FALSE(none.Create(nullptr, IDC_PLAYER_TOOLBAR, 2, art, IDB_PLAYER_STRIP, nullptr, 0, 0x50000108, 0, 0,
                             16, 16));
    EXPECT_FALSE(none.SetToolTips(&tip, 1));
    EXPECT_FALSE(none.CheckButton(IDM_PLAYER_PLAY, TRUE));
    EXPECT_FALSE(none.IsButtonChecked(IDM_PLAYER_PLAY));
    EXPECT_FALSE(none.SetButtonInfo(IDM_PLAYER_PLAY, TBIF_IMAGE, 0, 45, 0, 0, 0, 0, nullptr, 0));
    EXPECT_EQ(none.GetHeight(), 0);
    EXPECT_FALSE(none.SetPlayerToolTips(strings, texts, TRUE, 1));
    EXPECT_EQ(none.AddProgressBar(0, 100), nullptr);
    EXPECT_EQ(none.AddStaticText(0, 100), nullptr);
}

TEST_F(PlayerToolbar, TooltipsFollowTheModeAndThePlayFlagThroughBothArgumentOrders)
{
    // The play flag changes one string, 40510 when set and 40511 when not; the other tips depend
    // on the mode alone. The list has no entry for the separator, so its length is the number of
    // real buttons.
    struct Case {
        int mode;
        BOOL playTip;
        std::vector<UINT> ids;
    } cases[] = {
        {0, TRUE, {40313, 40314, 40510, 40518}},
        {0, FALSE, {40313, 40314, 40511, 40518}},
        {1, TRUE, {40510, 40518}},
        {1, FALSE, {40511, 40518}},
        {2, TRUE, {40313, 40314, 40692, 40510, 40518}},
        {2, FALSE, {40313, 40314, 40692, 40511, 40518}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " play " << c.playTip);
        MakePlayerBar(c.mode);
        ASSERT_NE(m_toolbar, nullptr);
        // The caller supplies both arrays. The five slots are what mode 2 fills, and the strings
        // have to live as long as the texts, which point into them.
        CString strings[5];
        LPCWSTR texts[5] = {};
        ASSERT_TRUE(m_toolbar->SetPlayerToolTips(strings, texts, c.playTip, c.mode));
        std::vector<std::u16string> expected;
        for (UINT id : c.ids) {
            expected.push_back(static_cast<LPCWSTR>(Res_LoadUiString(id)));
            // Without this check a string missing from the resources would compare equal to a
            // button that has no tooltip, and the test would pass on nothing.
            EXPECT_FALSE(expected.back().empty()) << id;
        }
        EXPECT_EQ(Tips(), expected);
        // Two pointers are compared here, not two texts: each entry must be the buffer of the
        // CString at the same index, not a copy of it.
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(texts[i], static_cast<LPCWSTR>(strings[i])) << i;
    }

    // The owners' own texts, in either order; a mode without a table and
    // missing texts change nothing.
    MakePlayerBar(1);
    LPCWSTR playing[] = {u"Pause it", u"Stop it"};
    ASSERT_TRUE(m_toolbar->SetToolTips(playing, 2));
    EXPECT_EQ(Tips(), (std::vector<std::u16string>{u"Pause it", u"Stop it"}));
    LPCWSTR stopped[] = {u"Play it", u"Stop now"};
    ASSERT_TRUE(m_toolbar->SetToolTips(2, stopped));
    EXPECT_EQ(Tips(), (std::vector<std::u16string>{u"Play it", u"Stop now"}));
    CString strings[5];
    LPCWSTR texts[5] = {};
    // Three refusals in a row: an unknown mode, null texts and a count of zero. The tips read
    // afterwards must still be those of the last accepted call.
    EXPECT_FALSE(m_toolbar->SetPlayerToolTips(strings, texts, TRUE, 3));
    EXPECT_FALSE(m_toolbar->SetToolTips(nullptr, 2));
    EXPECT_FALSE(m_toolbar->SetToolTips(0, stopped));
    EXPECT_EQ(Tips(), (std::vector<std::u16string>{u"Play it", u"Stop now"}));
}

TEST_F(PlayerToolbar, ButtonsSwapToPauseCheckAndClickWhileTheFocusStaysWithTheParent)
{
    CToolbarProgressBar *progress = MakePlayerBar(0);
    ASSERT_TRUE(m_toolbar && progress);
    HWND bar = m_toolbar->m_hToolbar;

    ASSERT_TRUE(Auto_ToolbarTap(bar, IDM_PLAYER_PLAY));
    ASSERT_EQ(g_commands.size(), 1u);
    // The high word of a command's wParam can carry a notification code, so the low word alone is
    // compared with the id.
    EXPECT_EQ(LOWORD(g_commands[0].wParam), IDM_PLAYER_PLAY);

    // While playing: pause (command 40501, image 45), and back.
    ASSERT_TRUE(m_toolbar->SetButtonInfo(IDM_PLAYER_PLAY, TBIF_COMMAND | TBIF_IMAGE, IDM_PLAYER_PAUSE,
                                         PLAYER_IMAGE_PAUSE, 0, 0, 0, 0, nullptr, 0));
    auto buttons = Buttons();
    // Index 3 because mode 0 has two buttons and a separator before play.
    EXPECT_EQ(buttons[3].command, IDM_PLAYER_PAUSE);
    EXPECT_EQ(buttons[3].image, PLAYER_IMAGE_PAUSE);
    EXPECT_EQ(buttons[3].state, TBSTATE_ENABLED);
    AUTO_SCREEN_IMAGE screen = Screen();
    RECT pause = buttons[3].screen;
    int middle = (pause.top + pause.bottom) / 2;
    int cx = (pause.left + pause.right) / 2;
    // Two bars with the face between them.
    EXPECT_EQ(screen.pixels[size_t(middle * screen.width + cx)], GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(screen.pixels[size_t(middle * screen.width + cx - 3)], kStripInk);
    EXPECT_EQ(screen.pixels[size_t(middle * screen.width + cx + 3)], kStripInk);
    // The swap replaced the command id as well, so no button answers to the play id any more. The
    // way back has to address the button by its current id, pause.
    EXPECT_FALSE(m_toolbar->SetButtonInfo(IDM_PLAYER_PLAY, TBIF_IMAGE, 0, 51, 0, 0, 0, 0, nullptr, 0));
    ASSERT_TRUE(m_toolbar->SetButtonInfo(IDM_PLAYER_PAUSE, TBIF_COMMAND | TBIF_IMAGE, IDM_PLAYER_PLAY,
                                         PLAYER_IMAGE_PLAY, 0, 0, 0, 0, nullptr, 0));
    EXPECT_EQ(Buttons()[3].image, PLAYER_IMAGE_PLAY);

    EXPECT_TRUE(m_toolbar->CheckButton(IDM_PLAYER_STOP, TRUE));
    EXPECT_TRUE(m_toolbar->IsButtonChecked(IDM_PLAYER_STOP));
    EXPECT_TRUE(m_toolbar->CheckButton(IDM_PLAYER_STOP, FALSE));
    EXPECT_FALSE(m_toolbar->IsButtonChecked(IDM_PLAYER_STOP));
    EXPECT_FALSE(m_toolbar->CheckButton(4711, TRUE));

    // The bar never keeps the focus: its parent gets the keys, not the
    // window that had them before.
    HWND other = CreateWindowExW(0, kParentClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, m_parent, nullptr,
                                 nullptr, nullptr);
    SetFocus(other);
    ASSERT_EQ(GetFocus(), other);
    SetFocus(bar);
    EXPECT_EQ(GetFocus(), m_parent);
}

TEST_F(PlayerToolbar, TimeTextsShowElapsedAndTotalRounded)
{
    CToolbarProgressBar *progress = MakePlayerBar(1);
    ASSERT_TRUE(m_toolbar && progress);
    // The elapsed time is cut to whole seconds and the total is rounded: 800 gives 00:00, 1500
    // gives 00:02. From the end on, elapsed takes the total's text. A total of 400 still reads
    // 00:01, so a short clip is not shown as empty. A total of 6005000 is 6005 seconds, or 100
    // minutes and 5 seconds, and reads 00:05. A nonzero single replaces both times: 2600 gives
    // 00:03.
    struct Case {
        const char *what;
        int position, total;
        UINT style;
        int single;
        std::u16string first, second;
    } cases[] = {
        {"position cut, total rounded", 800, 1500, 1, 0, u"00:00", u"00:02"},
        {"at the end both read the same", 1500, 1500, 1, 0, u"00:02", u"00:02"},
        {"beyond the end", 2100, 1500, 1, 0, u"00:02", u"00:02"},
        {"under a second", 100, 400, 1, 0, u"00:00", u"00:01"},
        {"minutes", 61999, 125400, 1, 0, u"01:01", u"02:05"},
        {"minutes modulo 100", 3000, (100 * 60 + 5) * 1000, 1, 0, u"00:03", u"00:05"},
        {"one line", 800, 1500, 2, 0, u"00:00", u""},
        {"a single time", 800, 1500, 1, 2600, u"00:03", u""},
        {"a single time under a second", 800, 1500, 1, 300, u"00:01", u""},
        {"back to elapsed and total", 800, 1500, 1, 0, u"00:00", u"00:02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        progress->SetStyle(c.style);
        progress->SetTimeTextMode(c.single);
        progress->SetPosition(c.position, c.total);
        // Several neighbouring cases use the same pair 800 and 1500, for which SetPosition alone
        // asks for no repaint. The explicit call makes each case draw its own style and mode.
        progress->InvalidateRect(nullptr, FALSE);
        AUTO_SCREEN_IMAGE screen = Screen();
        // Read after the style is set, because style 2 stretches the first rectangle over the full
        // height. Comparing whole rectangles also catches remains of the previous case's text.
        RECT first = progress->m_rcTime1;
        RECT second = progress->m_rcTime2;
        EXPECT_EQ(Pixels(screen, ToScreen(progress->m_hWnd, first)),
                  ExpectedTime(m_resources, c.first, SIZE{first.right - first.left, first.bottom - first.top},
                               progress->m_bkColor));
        if (c.style == 2) {
            // One line over the whole height.
            RECT client{};
            ::GetClientRect(progress->m_hWnd, &client);
            EXPECT_EQ(first.bottom - first.top, client.bottom);
        }
        if (c.second.empty())
            continue;
        EXPECT_EQ(Pixels(screen, ToScreen(progress->m_hWnd, second)),
                  ExpectedTime(m_resources, c.second, SIZE{second.right - second.left, second.bottom - second.top},
                               progress->m_bkColor));
    }
}

TEST_F(PlayerToolbar, TheBarRepaintsOnlyForANewPairWhileEnabled)
{
    MakePlayerBar(1);
    ASSERT_NE(m_toolbar, nullptr);
    // Built by hand because the factory makes a plain bar that cannot count. As a local it is
    // destroyed when the test body ends, before TearDown deletes the toolbar it sits in.
    auto bar = std::make_unique<CountingBar>();
    ASSERT_TRUE(bar->Create(TOOLBAR_PROGRESSBAR_CLASS, u"", WS_CHILD | WS_VISIBLE, 48, 0, 192,
                            m_toolbar->GetHeight(), nullptr, m_toolbar->m_hToolbar, nullptr,
                            static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    // UpdateWindow paints at once if anything is invalid and does nothing otherwise, so the
    // counter can be read right after it without running a message loop.
    bar->UpdateWindow();
    ASSERT_EQ(bar->paints, 1);
    // The steps run in order on one bar and build on each other. The disabled bar refuses 700 and
    // keeps 500, so the same pair counts as new once the bar is enabled and then paints.
    struct Step {
        const char *what;
        int position, total;
        BOOL enabled;
        BOOL result;
        bool repaints;
        int shownPosition;
    } steps[] = {
        {"a first pair", 500, 1000, TRUE, TRUE, true, 500},
        {"(-1, -1)", -1, -1, TRUE, FALSE, false, 500},
        {"the same pair", 500, 1000, TRUE, TRUE, false, 500},
        {"a disabled bar", 700, 1000, FALSE, FALSE, false, 500},
        {"enabled again", 700, 1000, TRUE, TRUE, true, 700},
        {"a new total", 700, 2000, TRUE, TRUE, true, 700},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        EnableWindow(bar->m_hWnd, s.enabled);
        // A repaint that EnableWindow might cause is done before the count is taken, so that the
        // difference below belongs to SetPosition alone.
        bar->UpdateWindow();
        int before = bar->paints;
        EXPECT_EQ(bar->SetPosition(s.position, s.total), s.result);
        bar->UpdateWindow();
        EXPECT_EQ(bar->paints - before, s.repaints ? 1 : 0);
        EXPECT_EQ(bar->m_position, s.shownPosition);
    }
    // Going back is noted until the next paint.
    EXPECT_TRUE(bar->SetPosition(100, 2000));
    EXPECT_TRUE(bar->m_eraseBar);
    bar->UpdateWindow();
    EXPECT_FALSE(bar->m_eraseBar);
}

TEST_F(PlayerToolbar, TheFilledPartFollowsPositionOverTotalInPixels)
{
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        UseScreen(240 * k, 320 * k, 96 * k);
        CToolbarProgressBar *progress = MakePlayerBar(0);
        ASSERT_TRUE(m_toolbar && progress);
        RECT bar = progress->m_rcBar;
        // One less than the width, since the fill starts one pixel in from the left. A bar from
        // 100 to 200 has a span of 99, and a full one covers columns 101 to 199.
        int span = bar.right - bar.left - 1;
        ASSERT_GT(span, 50);
        COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        // The expected widths are cut, not rounded: with a span of 100, 999 of 1000 fills 100 *
        // 999 / 1000 = 99, so the bar is not full before the end. A single time changes the text
        // but not the fill, and a total of 0 gives an empty bar. The cases share one bar, so 1000
        // of 4000 also proves that the earlier, longer fill is erased.
        struct Case {
            int position, total;
            int single;  // the time text mode
            int filled;  // of the span
        } cases[] = {
            {0, 1000, 0, 0},
            {250, 1000, 0, span / 4},
            {999, 1000, 0, span * 999 / 1000},
            {1000, 1000, 0, span},
            {5000, 1000, 0, span},  // never past the bar
            {6000, 1000, 4000, span},
            {60 * 60 * 1000, 3 * 60 * 60 * 1000, 0, span / 3},  // long clips do not overflow
            {1000, 4000, 0, span / 4},                          // back again
            {500, 0, 0, 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.position << "/" << c.total);
            progress->SetTimeTextMode(c.single);
            progress->SetPosition(c.position, c.total);
            AUTO_SCREEN_IMAGE screen = Screen();
            RECT onScreen = ToScreen(progress->m_hWnd, bar);
            // One row at half height, reaching a pixel past the right edge, so that highlight
            // spilling onto the frame would be counted and break the sum.
            RECT row{onScreen.left, (onScreen.top + onScreen.bottom) / 2, onScreen.right + 1,
                     (onScreen.top + onScreen.bottom) / 2 + 1};
            EXPECT_EQ(CountColour(screen, row, highlight), c.filled);
            // The whole area must hold the filled width times the height, which shows that the
            // fill runs from top to bottom and not just along the middle row.
            EXPECT_EQ(CountColour(screen, RECT{onScreen.left, onScreen.top, onScreen.right, onScreen.bottom},
                                  highlight),
                      c.filled * (bar.bottom - bar.top));
            if (c.filled > 0) {
                // From the bar's left + 1, the frame around it.
                EXPECT_EQ(screen.pixels[size_t(row.top * screen.width + onScreen.left)], RGB(255, 255, 255));
                EXPECT_EQ(screen.pixels[size_t(row.top * screen.width + onScreen.left + 1)], highlight);
            }
            EXPECT_EQ(screen.pixels[size_t(row.top * screen.width + onScreen.left - 1)],
                      GetSysColor(COLOR_ACTIVEBORDER));
            EXPECT_EQ(screen.pixels[size_t(row.top * screen.width + onScreen.right)], GetSysColor(COLOR_ACTIVEBORDER));
        }
    }
}

TEST_F(PlayerToolbar, ATapOnAToolbarTextTellsTheParentWhere)
{
    // The null out pointer leaves out the time bar, so the text has the space right of the two
    // buttons to itself.
    m_toolbar.reset(Toolbar_CreatePlayerBar(MakeParent(), m_resources.GetResourceLibrary(), nullptr, 1));
    ASSERT_NE(m_toolbar, nullptr);
    CToolbarStaticText *text = m_toolbar->AddStaticText(60, 70);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Auto_GetClass(text->m_hWnd), TOOLBAR_STATICTEXT_CLASS);
    EXPECT_EQ(m_toolbar->m_pProgressBar, nullptr);
    RECT place = Auto_GetRect(text->m_hWnd);
    EXPECT_EQ(place.right - place.left, 70);
    EXPECT_EQ(place.bottom - place.top, m_toolbar->GetHeight());

    // Blank on the face until it has a text; a null text keeps it.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    int area = (place.right - place.left) * (place.bottom - place.top);
    EXPECT_EQ(CountColour(Screen(), place, face), area);
    text->SetText(u"3/12", DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Counts every pixel that is not the face colour, whatever shades the glyph edges have. The
    // same number after the null call means that neither the text nor its alignment was changed.
    int inked = area - CountColour(Screen(), place, face);
    EXPECT_GT(inked, 10);
    text->SetText(nullptr, 0);
    EXPECT_EQ(area - CountColour(Screen(), place, face), inked);
    EXPECT_EQ(std::u16string(text->m_text), u"3/12");

    g_commands.clear();
    // The expected lParam is this point in screen coordinates. One relative to the text window
    // would be 7, 5 and fail, as the text starts 60 pixels into the toolbar.
    POINT tap{place.left + 7, place.top + 5};
    Auto_ClickAt(tap);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].wParam, WPARAM(IDM_TOOLBAR_TEXT_TAPPED));
    EXPECT_EQ(g_commands[0].lParam, MAKELPARAM(tap.x, tap.y));
}

TEST_F(PlayerToolbar, ScreenshotsOfAPlayerBarWithItsTimeBar)
{
    std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    struct Shot {
        int width, height, k;
        const char *name;
    } shots[] = {{240, 320, 1, "player_bar_240x320.png"},
                 {320, 240, 1, "player_bar_320x240.png"},
                 {480, 640, 2, "player_bar_480x640.png"}};
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.name);
        UseScreen(shot.width, shot.height, 96 * shot.k);
        CToolbarProgressBar *progress = MakePlayerBar(2);
        ASSERT_TRUE(m_toolbar && progress);
        progress->SetPosition(45000, 90000);
        std::string png = folder + "/" + shot.name;
        // The returned image is dropped; the call is needed because it finishes the painting
        // before the picture is saved.
        Screen();
        ASSERT_TRUE(Auto_SaveScreenshot(png.c_str()));
        // Reads the saved file back with ImageMagick's identify, so the format and size come from
        // the file itself. The first screen must give "PNG 240x320".
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(shot.width) + "x" + std::to_string(shot.height));
        // The highlight runs from the bar's left + 1 to its middle.
        RECT bar = ToScreen(progress->m_hWnd, progress->m_rcBar);
        int y = (bar.top + bar.bottom) / 2;
        // The position is half of the total, so half of the span is filled, rounded down. With a
        // width of 81 that is 40 pixels, left + 1 to left + 40, and left + 41 is the first white
        // one.
        int half = (bar.right - bar.left - 1) / 2;
        COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        EXPECT_EQ(Auto_GetScreenPixel(bar.left + 1, y), highlight);
        EXPECT_EQ(Auto_GetScreenPixel(bar.left + half, y), highlight);
        EXPECT_EQ(Auto_GetScreenPixel(bar.left + half + 1, y), RGB(255, 255, 255));
        // The bar ends a fixed distance before the screen's right edge, scaled with the dpi: 240 -
        // 40 = 200, 320 - 40 = 280 and 480 - 80 = 400.
        EXPECT_EQ(bar.right, shot.width - (35 + 5) * shot.k);
    }
}
