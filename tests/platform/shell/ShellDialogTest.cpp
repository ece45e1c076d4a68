// The navigation bar and full-screen dialogs: the bar comes with a process's
// first shell call, shows the active window's title and title-bar button,
// and the dialog set-up sizes dialogs to the bands of the screen.
#include <gtest/gtest.h>

#include <thread>

#include "../dialogs/DialogFixture.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/loader.h"
#include "platform/shell.h"

namespace shelldlg {

using dlgtest::DialogTest;
using dlgtest::g_seen;

// A screen size with its resolution. Px scales a length given for 96 dpi: 26 stays 26 at 96 dpi
// and becomes 52 at 192.
struct ScreenCase {
    int width;
    int height;
    int dpi;
    int Px(int at96) const { return at96 * dpi / 96; }
};
// The second screen doubles both the pixels and the resolution, so both show the same layout and
// one set of lengths serves for both.
constexpr ScreenCase kScreens[] = {{240, 320, 96}, {480, 640, 192}};

// RECT is a plain C structure without a comparison of its own.
bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT &r)
{
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// Adds screen changes and a look at received commands to the dialog fixture. The shell reacts
// through messages, so tests call Pump between an action and the check of its effect.
class ShellDialog : public DialogTest {
protected:
    void UseScreen(const ScreenCase &screen)
    {
        plat::wm::SetScreen(plat::wm::Screen{screen.width, screen.height, screen.dpi});
        // Lets the windows take in the new screen before anything is measured.
        Pump();
    }

    HWND ShowDialog() { return ShowItems({dlgtest::Static(5, u"Body", 4, 4, 60, 10)}, 120, 80); }

    // The WM_COMMAND messages a dialog (or a window of the recording class,
    // from its recorder) received, as (wParam, lParam).
    static std::vector<std::pair<WPARAM, LPARAM>> Commands(HWND window, wmtest::Recorder &seen = g_seen)
    {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        // The recorder holds messages of several windows in order of arrival. Filtering by window
        // keeps that order, so tests can compare whole sequences.
        for (const wmtest::Event &e : seen.Of({WM_COMMAND}))
            if (e.hwnd == window)
                out.emplace_back(e.wParam, e.lParam);
        return out;
    }
};

TEST_F(ShellDialog, TheNavigationBarComesWithTheFirstShellCallAndShowsTheActiveWindow)
{
    HWND dialog = ShowDialog();
    // A dialog on the screen does not bring the bar by itself; only the shell call below does.
    EXPECT_EQ(Auto_FindWindow(SHNAVBAR_CLASS, nullptr), nullptr);
    EXPECT_FALSE(Auto_GetShellState().navigationBar);

    ASSERT_TRUE(SHDoneButton(dialog, SHDB_SHOW));
    Pump();
    HWND bar = Auto_FindWindow(SHNAVBAR_CLASS, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetActiveWindow(), dialog) << "the bar never takes the activation";
    AUTO_SHELL_STATE state = Auto_GetShellState();
    EXPECT_TRUE(state.navigationBar);
    EXPECT_EQ(state.title, u"Test dialog");
    EXPECT_EQ(state.titleButton, IDOK);

    // A new title and another active window show at once.
    SetWindowTextW(dialog, u"Renamed");
    Pump();
    EXPECT_EQ(Auto_GetShellState().title, u"Renamed");
    // The new window becomes active as it is made. It never asked for a button, so the bar drops
    // the one of the dialog.
    HWND other = Create(WS_POPUP | WS_VISIBLE, {0, 40, 240, 200}, nullptr, 0, 0, u"Other");
    Pump();
    EXPECT_EQ(Auto_GetShellState().title, u"Other");
    EXPECT_EQ(Auto_GetShellState().titleButton, 0);
    // Has to go before the pixels are read, so that the dialog is the active window again.
    DestroyWindow(other);
    Pump();

    for (const ScreenCase &screen : kScreens) {
        UseScreen(screen);
        // The bar spans the full width and is 26 units high: 26 pixels on the first screen and 52
        // on the second.
        EXPECT_TRUE(SameRect(Auto_GetRect(bar), RECT{0, 0, screen.width, screen.Px(26)}))
            << screen.dpi << " " << Show(Auto_GetRect(bar));
        COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
        // The colour is sampled in the second row, in the last row of the bar and in the first row
        // below it, so a bar drawn too short or too tall fails.
        EXPECT_EQ(Auto_GetScreenPixel(1, 1), caption) << screen.dpi;
        EXPECT_EQ(Auto_GetScreenPixel(1, screen.Px(26) - 1), caption) << screen.dpi;
        EXPECT_NE(Auto_GetScreenPixel(1, screen.Px(26)), caption) << screen.dpi;
    }
}

// A window procedure that answers the text queries wrongly, as a framework
// dialog procedure does: the shell reads the stored title as another
// process would, and a renamed title shows.
LRESULT SilentTitleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Anyone who asks by message gets an empty title. WM_SETTEXT still goes to DefWindowProcW,
    // which stores the text.
    if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH)
        return 0;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(ShellDialog, TheNavigationBarShowsATitleTheWindowDoesNotAnswer)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = SilentTitleProc;
    wc.lpszClassName = u"SilentTitle";
    ASSERT_NE(RegisterClassW(&wc), 0);
    // Placed right below the bar and made without a title, so the first count of text pixels
    // starts from nothing.
    HWND window = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 26, 240, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SHDoneButton(window, SHDB_SHOW));
    Pump();
    ASSERT_EQ(GetActiveWindow(), window);
    HWND bar = Auto_FindWindow(SHNAVBAR_CLASS, nullptr);
    COLORREF text = GetSysColor(COLOR_CAPTIONTEXT);
    RECT title = Auto_GetRect(bar);
    title.right /= 2;  // away from the title-bar button
    // Without this zero, the count after the renaming could come from something other than the
    // title.
    EXPECT_EQ(dlgtest::CountOnScreen(text, title), 0) << "no title yet";

    SetWindowTextW(window, u"MMS");
    Pump();
    EXPECT_EQ(Auto_GetShellState().title, u"MMS");
    // The state alone could be right while nothing is painted, so the pixels are checked as well.
    EXPECT_GT(dlgtest::CountOnScreen(text, title), 0) << "the title drawn";
    DestroyWindow(window);
    UnregisterClassW(wc.lpszClassName, nullptr);
}

// The shell's windows belong to the thread of the first shell call; when that
// thread ends they go with it, and the next call brings them back.
TEST_F(ShellDialog, TheShellComesBackAfterTheThreadThatMadeItEnds)
{
    // The first shell call is made on a thread that has ended once join returns, so the check
    // below finds the bar already gone.
    std::thread([] { SipShowIM(SIPF_ON); }).join();
    EXPECT_EQ(Auto_FindWindow(SHNAVBAR_CLASS, nullptr), nullptr);

    HWND dialog = ShowDialog();
    ASSERT_TRUE(SHDoneButton(dialog, SHDB_SHOW));
    Pump();
    EXPECT_NE(Auto_FindWindow(SHNAVBAR_CLASS, nullptr), nullptr);
    AUTO_SHELL_STATE state = Auto_GetShellState();
    EXPECT_TRUE(state.navigationBar);
    EXPECT_EQ(state.title, u"Test dialog");
    // The panel was turned on by the thread that ended, so its state must be kept apart from the
    // windows that went with the thread.
    ASSERT_TRUE(state.panelOn) << "the panel stays up with the process";
    EXPECT_GT(dlgtest::CountOnScreen(GetSysColor(COLOR_BTNSHADOW), state.sipRect), 0) << "its keys show again";
    // Since the panel outlasts the windows, it is put down here for whatever runs next.
    SipShowIM(SIPF_OFF);
}

TEST_F(ShellDialog, TheDoneButtonShowsOkCancelOrNothingAndItsTapCommandsTheWindow)
{
    HWND dialog = ShowDialog();
    struct Case {
        DWORD state;
        BOOL result;
        int button;
    };
    // The order matters: 0x3 is refused and must leave the cancel button of the case before it,
    // which a fresh dialog could not show.
    const Case cases[] = {
        {SHDB_SHOW, TRUE, IDOK},   {SHDB_HIDE, TRUE, 0},       {SHDB_SHOWCANCEL, TRUE, IDCANCEL},
        {0x3, FALSE, IDCANCEL},    {SHDB_SHOW, TRUE, IDOK},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SHDoneButton(dialog, c.state), c.result) << c.state;
        Pump();
        EXPECT_EQ(Auto_GetShellState().titleButton, c.button) << c.state;
    }
    // A handle that belongs to no window is refused.
    EXPECT_FALSE(SHDoneButton(HWND(uintptr_t(0x1234)), SHDB_SHOW));

    g_seen.Clear();
    ASSERT_TRUE(Auto_PressTitleButton());
    // The button changes before the queue is pumped, yet the first command must still be IDOK: a
    // tap counts for the button shown when it was made.
    SHDoneButton(dialog, SHDB_SHOWCANCEL);
    Pump();
    ASSERT_TRUE(Auto_PressTitleButton());
    SHDoneButton(dialog, SHDB_HIDE);
    Pump();
    // With the button hidden there is nothing to tap, and the list below accordingly holds two
    // commands and not three.
    EXPECT_FALSE(Auto_PressTitleButton());
    using Command = std::pair<WPARAM, LPARAM>;
    // The commands look like clicks of dialog buttons, with BN_CLICKED in the high word, but
    // lParam is 0 as no control window sent them.
    EXPECT_EQ(Commands(dialog), (std::vector<Command>{{MAKEWPARAM(IDOK, BN_CLICKED), 0},
                                                      {MAKEWPARAM(IDCANCEL, BN_CLICKED), 0}}));
}

// A window asks for the ok button by its extended style alone, as the
// slide-show player, an owned top-level window, does: its owner keeps none.
TEST_F(ShellDialog, AnActiveWindowWithTheOkCaptionStyleHasTheOkButtonAndItsTap)
{
    HWND owner = Create(WS_POPUP | WS_VISIBLE, {0, 26, 240, 294}, nullptr, 0, 0, u"Owner");
    // Brings up the bar without asking for a button, so a button seen later can only come from the
    // extended style.
    ASSERT_TRUE(SHFullScreen(owner, SHFS_SHOWTASKBAR));
    HWND player = Create(WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, {0, 26, 240, 200}, owner, WS_EX_CAPTIONOKBTN, 0,
                         u"Player");
    HWND plain = Create(WS_POPUP | WS_VISIBLE, {0, 26, 240, 200}, owner, 0, 0, u"Plain");
    ASSERT_EQ(GetWindow(player, GW_OWNER), owner);
    struct Step {
        HWND active;
        LPCWSTR title;
        int button;
    };
    // Going from the player to windows without the style and back shows that the button follows
    // the activation and is not used up by a change.
    const Step steps[] = {{player, u"Player", IDOK}, {plain, u"Plain", 0}, {owner, u"Owner", 0}, {player, u"Player", IDOK}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        Auto_Activate(steps[i].active);
        Pump();
        AUTO_SHELL_STATE state = Auto_GetShellState();
        EXPECT_EQ(state.title, std::u16string(steps[i].title)) << i;
        EXPECT_EQ(state.titleButton, steps[i].button) << i;
    }

    // These windows report to the general recorder and not to g_seen, hence the second argument of
    // Commands below.
    wmtest::g_recorder.Clear();
    ASSERT_TRUE(Auto_PressTitleButton());
    Pump();
    using Command = std::pair<WPARAM, LPARAM>;
    EXPECT_EQ(Commands(player, wmtest::g_recorder), (std::vector<Command>{{MAKEWPARAM(IDOK, BN_CLICKED), 0}}));
    // Ownership does not pass the command on: the active player alone gets it.
    EXPECT_TRUE(Commands(owner, wmtest::g_recorder).empty());
    Auto_Activate(plain);
    Pump();
    EXPECT_FALSE(Auto_PressTitleButton()) << "a window without the style has no button to press";
    EXPECT_TRUE(Commands(plain, wmtest::g_recorder).empty());

    // Hiding the button takes the style away too.
    Auto_Activate(player);
    ASSERT_TRUE(SHDoneButton(player, SHDB_HIDE));
    Pump();
    EXPECT_EQ(Auto_GetShellState().titleButton, 0);
    // The style has to go with the button, or the next activation of the player would bring the
    // button back.
    EXPECT_EQ(Auto_GetExStyle(player) & WS_EX_CAPTIONOKBTN, 0u);
}

TEST_F(ShellDialog, AModalDialogListsItsTitleButtonWhileTheBarShowsIt)
{
    std::vector<BYTE> bytes = dlgtest::BuildTemplate(dlgtest::DialogDesc{});
    for (bool barHidden : {false, true}) {
        // `barHidden` is captured by value, because the handler is stored in a global and must not
        // depend on the loop variable.
        dlgtest::g_handler = [barHidden](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
            if (msg == WM_INITDIALOG) {
                // The button is asked for in both turns. Whether the bar is shown is then the only
                // difference, and it decides if the button is listed.
                SHDoneButton(hwnd, SHDB_SHOW);
                SHFullScreen(hwnd, barHidden ? SHFS_HIDETASKBAR : SHFS_SHOWTASKBAR);
                return TRUE;
            }
            if (msg == WM_COMMAND) {
                // Ends the dialog with the id of the command, so the result of Run tells which
                // button was pressed.
                EndDialog(hwnd, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        };
        std::vector<AUTO_BUTTON> seen;
        // Drops the responders of the turn before, whose recorder refers to that turn's `seen`.
        Auto_ClearResponders();
        // Records the buttons and passes, so the modal goes on to the next responder, which does
        // the pressing.
        Auto_AddResponder([&seen](const AUTO_MODAL &modal) {
            seen = modal.buttons;
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        Auto_AddResponder(Auto_PressButton(IDOK));
        if (barHidden) {
            // Nobody can tap a button that is not on the screen.
            EXPECT_EQ(Run(bytes), IDCANCEL);
            EXPECT_TRUE(seen.empty());
            continue;
        }
        EXPECT_EQ(Run(bytes), IDOK);
        // The template has no button of its own, so the single entry is the title button, listed
        // with the label "ok".
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, IDOK);
        EXPECT_EQ(seen[0].label, u"ok");
    }
}

TEST_F(ShellDialog, TheDialogSetUpSizesToTheBandsTheFlagsName)
{
    // The values index `expected` below, so both must keep the same order.
    enum Band { Unchanged, AboveMenu, AbovePanel, ToBottom };
    struct Case {
        const char *what;
        DWORD mask;
        DWORD flags;
        bool panelBefore;
        Band band;
        int button;
        bool panelAfter;
    };
    // Each flag is tried alone and some with the panel up and down. SHIDIF_SIZEDLG gives way to a
    // raised panel and SHIDIF_SIZEDLGFULLSCREEN does not. 0x8C sizes, sets cancel and lowers the
    // panel in one call; with a mask of 0 the flags have no effect at all.
    const Case cases[] = {
        {"full screen", SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN, false, AboveMenu, 0, false},
        {"full screen, panel up", SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN, true, AboveMenu, 0, true},
        {"size, panel up", SHIDIM_FLAGS, SHIDIF_SIZEDLG, true, AbovePanel, 0, true},
        {"size, panel down", SHIDIM_FLAGS, SHIDIF_SIZEDLG, false, AboveMenu, 0, false},
        {"no menu bar", SHIDIM_FLAGS, SHIDIF_FULLSCREENNOMENUBAR, false, ToBottom, 0, false},
        {"panel down", SHIDIM_FLAGS, SHIDIF_SIPDOWN, true, Unchanged, 0, false},
        {"done", SHIDIM_FLAGS, SHIDIF_DONEBUTTON, false, Unchanged, IDOK, false},
        {"cancel", SHIDIM_FLAGS, SHIDIF_CANCELBUTTON, false, Unchanged, IDCANCEL, false},
        {"140", SHIDIM_FLAGS, 0x8C, true, AboveMenu, IDCANCEL, false},
        {"mask 0", 0, 0x8D, true, Unchanged, 0, true},
    };
    for (const ScreenCase &screen : kScreens) {
        UseScreen(screen);
        int top = screen.Px(26);
        // The panel is 80 units high and stands on the menu bar: its top is 320 - 26 - 80 = 214 on
        // the first screen and 640 - 52 - 160 = 428 on the second.
        int panelTop = screen.height - screen.Px(26) - screen.Px(80);
        for (const Case &c : cases) {
            std::string what = std::string(c.what) + " at " + std::to_string(screen.dpi);
            HWND dialog = ShowDialog();
            // Set in each case, as the panel keeps the state the case before left it in.
            SipShowIM(c.panelBefore ? SIPF_ON : SIPF_OFF);
            // Taken after the panel was set, so a difference later comes from SHInitDialog and not
            // from the panel.
            RECT before = Auto_GetRect(dialog);
            SHINITDLGINFO info{c.mask, dialog, c.flags};
            ASSERT_TRUE(SHInitDialog(&info)) << what;
            Pump();
            // On the first screen the three sized bands start at 26 and end at 294, 214 and 320.
            const RECT expected[] = {before, {0, top, screen.width, screen.height - screen.Px(26)},
                                     {0, top, screen.width, panelTop}, {0, top, screen.width, screen.height}};
            RECT now = Auto_GetRect(dialog);
            EXPECT_TRUE(SameRect(now, expected[c.band])) << what << " " << Show(now);
            DWORD frame = Auto_GetStyle(dialog) & (WS_CAPTION | WS_BORDER | WS_DLGFRAME);
            // A dialog that was sized loses its caption and border, since the bar shows the title;
            // the others keep theirs. WS_CAPTION already contains the two border bits of the mask.
            EXPECT_EQ(frame, c.band == Unchanged ? DWORD(WS_CAPTION) : 0u) << what;
            AUTO_SHELL_STATE state = Auto_GetShellState();
            EXPECT_EQ(state.titleButton, c.button) << what;
            EXPECT_EQ(state.panelOn, c.panelAfter) << what;
            // Each case needs a new dialog, because size, frame and button stay changed on the old
            // one.
            DestroyWindow(dialog);
            Pump();
        }
    }
    SHINITDLGINFO noWindow{SHIDIM_FLAGS, HWND(uintptr_t(0x1234)), SHIDIF_SIZEDLGFULLSCREEN};
    EXPECT_FALSE(SHInitDialog(&noWindow));
    EXPECT_FALSE(SHInitDialog(nullptr));
}

TEST_F(ShellDialog, AnEmptyMenuIsAnEmptyBarAlongTheBottom)
{
    for (const ScreenCase &screen : kScreens) {
        UseScreen(screen);
        HWND dialog = ShowDialog();
        // A dialog has no menu bar until it asks for one, so the bar found below was made by
        // SHInitDialog.
        EXPECT_EQ(SHFindMenuBar(dialog), nullptr);
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_EMPTYMENU};
        ASSERT_TRUE(SHInitDialog(&info));
        Pump();
        HWND bar = SHFindMenuBar(dialog);
        ASSERT_NE(bar, nullptr) << screen.dpi;
        EXPECT_EQ(Auto_GetClass(bar), std::u16string(SHMENUBAR_CLASS));
        EXPECT_TRUE(IsWindowVisible(bar));
        // The bar answers toolbar messages and exists with no buttons, which is different from
        // having no bar.
        EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 0);
        EXPECT_TRUE(Auto_GetSoftKeys(dialog).empty());
        RECT r = Auto_GetRect(bar);
        // The bar takes the last 26 units: rows 294 to 320 on the first screen and 588 to 640 on
        // the second.
        EXPECT_TRUE(SameRect(r, RECT{0, screen.height - screen.Px(26), screen.width, screen.height}))
            << screen.dpi << " " << Show(r);
        EXPECT_EQ(Auto_GetRect(dialog).bottom, r.top) << "the dialog ends where the bar begins";
        DestroyWindow(dialog);
        // The dialog owns the bar, so the bar goes with it and needs no clean-up of its own.
        EXPECT_FALSE(IsWindow(bar));
    }
}

TEST_F(ShellDialog, FullScreenStateFollowsTheActiveWindow)
{
    HWND dialog = ShowDialog();
    HWND other = Create(WS_POPUP | WS_VISIBLE, {0, 40, 240, 200}, nullptr, 0, 0, u"Other");
    // The window made last is active, so the dialog has to be activated before the first step
    // changes the bar.
    Auto_Activate(dialog);
    struct Step {
        const char *what;
        std::function<void()> act;
        bool bar;
        bool sipButtonHidden;
    };
    // Each step goes on from the state the one before left. `other` never calls SHFullScreen and
    // so shows the full bar, while the dialog gets its own setting back on each return: the state
    // is kept for each window.
    const Step steps[] = {
        {"hide the task bar", [&] { SHFullScreen(dialog, SHFS_HIDETASKBAR); }, false, false},
        {"another window active", [&] { Auto_Activate(other); }, true, false},
        {"back again", [&] { Auto_Activate(dialog); }, false, false},
        {"show the task bar", [&] { SHFullScreen(dialog, SHFS_SHOWTASKBAR); }, true, false},
        {"hide the panel button", [&] { SHFullScreen(dialog, SHFS_HIDESIPBUTTON); }, true, true},
        {"another window active", [&] { Auto_Activate(other); }, true, false},
        {"back again", [&] { Auto_Activate(dialog); }, true, true},
        {"show the panel button", [&] { SHFullScreen(dialog, SHFS_SHOWSIPBUTTON); }, true, false},
    };
    for (const Step &step : steps) {
        step.act();
        Pump();
        AUTO_SHELL_STATE state = Auto_GetShellState();
        EXPECT_EQ(state.navigationBar, step.bar) << step.what;
        EXPECT_EQ(state.sipButtonHidden, step.sipButtonHidden) << step.what;
        // The pixel lies inside the bar, so it has the caption colour exactly when the bar is
        // drawn. This ties the reported state to what is on the screen.
        EXPECT_EQ(COLORREF(Auto_GetScreenPixel(1, 1)) == GetSysColor(COLOR_ACTIVECAPTION), step.bar) << step.what;
    }
    EXPECT_FALSE(SHFullScreen(HWND(uintptr_t(0x1234)), SHFS_HIDETASKBAR));
}

// Comparing addresses proves that the module hands out the same functions that the other tests
// call directly.
TEST_F(ShellDialog, TheShellServesTheCallsByOrdinal)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    auto at = [shell](int ordinal) { return GetProcAddressW(shell, MAKEINTRESOURCEW(ordinal)); };
    EXPECT_EQ(ProcAs<PFN_SHSipInfo>(at(SHELL_ORDINAL_SIPINFO)), &SHSipInfo);
    EXPECT_EQ(ProcAs<PFN_SHSipPreference>(at(SHELL_ORDINAL_SIPPREFERENCE)), &SHSipPreference);
    EXPECT_EQ(ProcAs<PFN_SHInitDialog>(at(SHELL_ORDINAL_INITDIALOG)), &SHInitDialog);
    EXPECT_EQ(ProcAs<PFN_SHFullScreen>(at(SHELL_ORDINAL_FULLSCREEN)), &SHFullScreen);
    EXPECT_EQ(ProcAs<PFN_SHDoneButton>(at(SHELL_ORDINAL_DONEBUTTON)), &SHDoneButton);
    HMODULE core = LoadLibraryW(u"coredll.dll");
    ASSERT_NE(core, nullptr);
    // The panel calls are looked up by name in coredll.dll, not by ordinal in the shell module.
    EXPECT_EQ(ProcAs<BOOL (*)(SIPINFO *)>(GetProcAddressW(core, u"SipGetInfo")), &SipGetInfo);
    EXPECT_EQ(ProcAs<BOOL (*)(DWORD)>(GetProcAddressW(core, u"SipShowIM")), &SipShowIM);
}

}  // namespace shelldlg
