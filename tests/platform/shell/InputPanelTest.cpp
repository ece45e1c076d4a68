// The input panel: its place above the soft-key band, the record that tells
// it, the announcements of its changes, the deferred lowering, SIPPREF and
// its keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "../dialogs/DialogFixture.h"
#include "platform/gdi.h"
#include "platform/shell.h"

namespace sippanel {

using dlgtest::DialogTest;
using wmtest::g_recorder;

// The cases move the input panel by shell calls, focus changes, taps and rotation, then compare
// its rectangles, its flags and the WM_SETTINGCHANGE codes that a listener window heard. Px scales
// lengths given at 96 dpi, so one set of expectations serves both screens. The recorder is shared:
// a test clears it, acts, pumps messages and only then reads Settings. Pumping also matters for
// the panel itself, because a lowering asked for with SIP_DOWN waits until the thread has no
// messages left.
struct PanelScreen {
    int width;
    int height;
    int dpi;
    int Px(int at96) const { return at96 * dpi / 96; }
};
// The second screen doubles both the size and the dpi of the first: Px(26) gives 26 and 52, Px(80)
// gives 80 and 160.
constexpr PanelScreen kPanelScreens[] = {{240, 320, 96}, {480, 640, 192}};

std::string Text(const RECT &r)
{
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

bool Same(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// cbSize must be set first, as a record of another size is refused. If the call fails, the test is
// marked as failed and the caller gets a record of zeros apart from the size.
SIPINFO ReadSip()
{
    SIPINFO sip{};
    sip.cbSize = sizeof sip;
    EXPECT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0));
    return sip;
}

class InputPanel : public DialogTest {
protected:
    // A top-level window recording what the process's windows hear.
    HWND Listener() { return Create(WS_POPUP | WS_VISIBLE, {0, 40, 100, 100}, nullptr, 0, 0, u"Listener"); }

    // The WM_SETTINGCHANGE codes the window heard since the last clear.
    static std::vector<WPARAM> Settings(HWND hwnd)
    {
        // Codes are kept in the order they arrived, so callers can check which announcement came
        // first.
        std::vector<WPARAM> codes;
        for (const wmtest::Event &e : g_recorder.Of({WM_SETTINGCHANGE}))
            if (e.hwnd == hwnd && e.lParam == 0)
                codes.push_back(e.wParam);
        return codes;
    }

    // A dialog with a text field (10), a read-only field (12), a button (11)
    // and a SIPPREF child; the text field has the focus.
    HWND FieldsDialog()
    {
        HWND dialog = ShowItems({Field(10, 0), dlgtest::Button(11, u"Go", 4, 40), Field(12, ES_READONLY)}, 120, 80);
        // A 5 by 5 child at -10, -10 lies wholly outside the dialog's client area, so it never
        // shows.
        CreateWindowExW(0, SIPPREF_CLASS, u"", WS_CHILD, -10, -10, 5, 5, dialog, HMENU(777), nullptr, nullptr);
        // The focus moves only once the SIPPREF child exists, and the pump after it lets the panel
        // answer before the caller looks.
        SetFocus(GetDlgItem(dialog, 10));
        Pump();
        return dialog;
    }

    // Field 10 sits at y 4 and any other id at y 60, which leaves room for the button at y 40
    // between them.
    static dlgtest::ItemDesc Field(WORD id, DWORD style)
    {
        return dlgtest::ItemDesc{DWORD(WS_VISIBLE | WS_BORDER | WS_TABSTOP | style),
                                 4,
                                 short(id == 10 ? 4 : 60),
                                 100,
                                 14,
                                 id,
                                 dlgtest::Field::Ord(dlgtest::kEdit),
                                 dlgtest::Field::Str(u""),
                                 {}};
    }
};

TEST_F(InputPanel, ThePanelLiesAboveTheSoftKeyBandAndNarrowsTheVisibleDesktop)
{
    for (const PanelScreen &screen : kPanelScreens) {
        plat::wm::SetScreen(plat::wm::Screen{screen.width, screen.height, screen.dpi});
        Pump();
        std::string what = std::to_string(screen.dpi) + " dpi";
        // At 96 dpi the band starts at 320 - 26 = 294 and the panel at 294 - 80 = 214; at 192 dpi
        // these are 588 and 428.
        int bandBottom = screen.height - screen.Px(26);
        RECT sipRect{0, bandBottom - screen.Px(80), screen.width, bandBottom};

        ASSERT_TRUE(SipShowIM(SIPF_OFF));
        SIPINFO down = ReadSip();
        EXPECT_EQ(down.fdwFlags, DWORD(SIPF_DOCKED)) << what;
        // The record tells the panel's place even while it is down. Only SIPF_ON and the visible
        // desktop change when it comes up.
        EXPECT_TRUE(Same(down.rcSipRect, sipRect)) << what << Text(down.rcSipRect);
        EXPECT_TRUE(Same(down.rcVisibleDesktop, (RECT{0, screen.Px(26), screen.width, bandBottom})))
            << what << Text(down.rcVisibleDesktop);

        ASSERT_TRUE(SipShowIM(SIPF_ON));
        Pump();
        SIPINFO up{};
        up.cbSize = sizeof up;
        ASSERT_TRUE(SipGetInfo(&up));
        EXPECT_EQ(up.fdwFlags, DWORD(SIPF_ON | SIPF_DOCKED)) << what;
        EXPECT_TRUE(Same(up.rcSipRect, sipRect)) << what;
        EXPECT_TRUE(Same(up.rcVisibleDesktop, (RECT{0, screen.Px(26), screen.width, sipRect.top})))
            << what << Text(up.rcVisibleDesktop);
        // The panel's face fills its rectangle on the screen, above any window.
        RECT inside{sipRect.left + 2, sipRect.top + 2, sipRect.right - 2, sipRect.bottom - 2};
        int area = (inside.right - inside.left) * (inside.bottom - inside.top);
        // Half the area is enough, since the keys drawn on the face take up some of it.
        EXPECT_GT(dlgtest::CountOnScreen(GetSysColor(COLOR_BTNFACE), inside), area / 2) << what;
        EXPECT_EQ(Auto_GetShellState().panelOn, true) << what;
    }
    plat::wm::SetScreen(plat::wm::Screen{240, 320, 96});
    Pump();
    AUTO_SHELL_STATE state = Auto_GetShellState();
    // Plain numbers, worked out without Px, so a mistake in the scaling helper cannot hide here.
    EXPECT_TRUE(Same(state.sipRect, (RECT{0, 214, 240, 294}))) << Text(state.sipRect);
    EXPECT_TRUE(Same(state.visibleDesktop, (RECT{0, 26, 240, 214}))) << Text(state.visibleDesktop);
}

TEST_F(InputPanel, TheRecordIsCheckedAndOnlyItsTwoActionsAreTaken)
{
    SIPINFO sip{};
    sip.cbSize = sizeof sip - 1;
    // 77 is a marker: a refused call must leave the record as it was.
    sip.fdwFlags = 77;
    EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0));
    EXPECT_FALSE(SipGetInfo(&sip));
    EXPECT_EQ(sip.fdwFlags, 77u);
    EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, nullptr, 0));
    sip.cbSize = sizeof sip;
    EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO + 1, 0, &sip, 0));
    EXPECT_EQ(sip.fdwFlags, 77u);

    sip.fdwFlags = SIPF_ON;
    EXPECT_TRUE(SHSipInfo(SPI_SETSIPINFO, 0, &sip, 0));
    EXPECT_TRUE(ReadSip().fdwFlags & SIPF_ON);
    // This way down takes effect at once: the next read sees it without a pump, unlike a lowering
    // by SIP_DOWN.
    sip.fdwFlags = SIPF_OFF;
    EXPECT_TRUE(SHSipInfo(SPI_SETSIPINFO, 0, &sip, 0));
    EXPECT_FALSE(ReadSip().fdwFlags & SIPF_ON);
}

TEST_F(InputPanel, EachRealChangeIsAnnouncedOnceAndANoOpNotAtAll)
{
    HWND listener = Listener();
    struct Step {
        const char *what;
        std::function<void()> act;
        size_t announced;
    };
    // Each step starts from the state the one before it left, so the order counts. The input
    // dialog request finds the panel down and raises it, which is why it is announced.
    const Step steps[] = {
        {"shown", [] { SipShowIM(SIPF_ON); }, 1},
        {"shown again", [] { SipShowIM(SIPF_ON); }, 0},
        {"asked up while up", [=] { SHSipPreference(listener, SIP_UP); }, 0},
        {"hidden", [] { SipShowIM(SIPF_OFF); }, 1},
        {"forced down while down", [=] { SHSipPreference(listener, SIP_FORCEDOWN); }, 0},
        {"asked for an input dialog", [=] { SHSipPreference(listener, SIP_INPUTDIALOG); }, 1},
        {"forced down", [=] { SHSipPreference(listener, SIP_FORCEDOWN); }, 1},
    };
    for (const Step &step : steps) {
        g_recorder.Clear();
        step.act();
        Pump();
        // Builds as many copies of the code as were expected; with 0 the vector is empty, so
        // silence is checked too.
        EXPECT_EQ(Settings(listener), std::vector<WPARAM>(step.announced, SPI_SETSIPINFO)) << step.what;
    }
    EXPECT_FALSE(SHSipPreference(HWND(uintptr_t(0x1234)), SIP_UP));
}

TEST_F(InputPanel, LoweringWaitsForTheThreadToRunDryAndARaiseBeforeThenWins)
{
    HWND listener = Listener();
    SipShowIM(SIPF_ON);
    Pump();
    g_recorder.Clear();

    // Down then up in one turn, as the focus moves between two fields.
    ASSERT_TRUE(SHSipPreference(listener, SIP_DOWN));
    EXPECT_TRUE(ReadSip().fdwFlags & SIPF_ON);
    ASSERT_TRUE(SHSipPreference(listener, SIP_UP));
    Pump();
    EXPECT_TRUE(ReadSip().fdwFlags & SIPF_ON);
    // The raise cancels the waiting request, so the listener hears nothing at all rather than a
    // down and an up.
    EXPECT_TRUE(Settings(listener).empty());

    // Down alone: still up until the thread has nothing left to do.
    PostMessageW(listener, WM_USER + 5, 0, 0);
    ASSERT_TRUE(SHSipPreference(listener, SIP_DOWN));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageW(&msg);
    EXPECT_TRUE(ReadSip().fdwFlags & SIPF_ON);
    Pump();
    EXPECT_FALSE(ReadSip().fdwFlags & SIPF_ON);
    EXPECT_EQ(Settings(listener), std::vector<WPARAM>{SPI_SETSIPINFO});

    // A thread that asks for the panel down and ends before it runs dry
    // holds back no later request.
    ASSERT_TRUE(SipShowIM(SIPF_ON));
    // The join makes sure the request was made and its thread is gone before this thread asks for
    // the same thing.
    std::thread([listener] { SHSipPreference(listener, SIP_DOWN); }).join();
    ASSERT_TRUE(SHSipPreference(listener, SIP_DOWN));
    Pump();
    EXPECT_FALSE(ReadSip().fdwFlags & SIPF_ON);
}

TEST_F(InputPanel, SipPrefRaisesThePanelForATextFieldAndLowersItForOtherControls)
{
    HWND dialog = FieldsDialog();
    EXPECT_TRUE(Auto_GetShellState().panelOn) << "the text field had the focus";
    struct Step {
        int focus;
        bool panel;
    };
    // The read-only field, 12, counts among the other controls. Returning to 10 raises the panel
    // again, so the step to 12 really tests a lowering.
    const Step steps[] = {{11, false}, {10, true}, {12, false}, {10, true}};
    for (const Step &step : steps) {
        SetFocus(GetDlgItem(dialog, step.focus));
        Pump();
        EXPECT_EQ(Auto_GetShellState().panelOn, step.panel) << step.focus;
    }
}

TEST_F(InputPanel, AScreenChangeWithThePanelUpIsAnnouncedAfterTheResetCode)
{
    HWND listener = Listener();
    SipShowIM(SIPF_OFF);
    Pump();
    g_recorder.Clear();
    Auto_Rotate();
    Pump();
    EXPECT_EQ(Settings(listener), std::vector<WPARAM>{SETTINGCHANGE_RESET}) << "no panel, no panel news";
    HWND bar = Auto_FindWindow(SHNAVBAR_CLASS, nullptr);
    EXPECT_TRUE(Same(Auto_GetRect(bar), (RECT{0, 0, 320, 26}))) << Text(Auto_GetRect(bar));

    Auto_SetInputPanel(TRUE);
    EXPECT_TRUE(Auto_GetShellState().panelOn);
    // The turned screen is 240 high: 240 - 26 = 214 is the panel's bottom and 214 - 80 = 134 its
    // top.
    EXPECT_TRUE(Same(Auto_GetShellState().sipRect, (RECT{0, 134, 320, 214})));
    g_recorder.Clear();
    Auto_Rotate();
    Pump();
    EXPECT_EQ(Settings(listener), (std::vector<WPARAM>{SETTINGCHANGE_RESET, SPI_SETSIPINFO}));
    AUTO_SHELL_STATE state = Auto_GetShellState();
    EXPECT_TRUE(Same(state.sipRect, (RECT{0, 214, 240, 294}))) << Text(state.sipRect);
    EXPECT_TRUE(Same(Auto_GetRect(bar), (RECT{0, 0, 240, 26}))) << Text(Auto_GetRect(bar));
}

TEST_F(InputPanel, AKeyTypesIntoTheFocusedFieldWithKeysThatSuitIt)
{
    for (const PanelScreen &screen : kPanelScreens) {
        plat::wm::SetScreen(plat::wm::Screen{screen.width, screen.height, screen.dpi});
        HWND dialog = FieldsDialog();
        HWND field = GetDlgItem(dialog, 10);
        RECT sip = Auto_GetShellState().sipRect;
        // The keys lie in four equal rows. At 96 dpi the panel spans 214 to 294, so a row is 20
        // high and the middle of the bottom one is at 214 + 60 + 10 = 284.
        int row = (sip.bottom - sip.top) / 4;
        // The middle of the bottom row: a letter for text, 0 for a number.
        POINT bottomMiddle{sip.right / 2, sip.top + row * 3 + row / 2};
        POINT firstKey{sip.left + 3, sip.top + row / 2};
        Auto_ClickAt(bottomMiddle);
        Auto_ClickAt(firstKey);
        // The bottom middle key typed the v and the top left key the 1.
        EXPECT_EQ(Auto_GetText(field), u"v1") << screen.dpi;
        EXPECT_EQ(GetFocus(), field) << "the panel never takes the focus";

        const char16_t phone[] = u"phone";
        // The same spot on the bottom row must now type 0, and its right end #, so the keys follow
        // the field's input context.
        ASSERT_EQ(SHSetInputContext(field, SHIC_FEATURE_CLASS, phone), S_OK);
        // Removes the v1, so the next comparison sees only what the phone keys typed.
        SetWindowTextW(field, u"");
        Auto_ClickAt(bottomMiddle);
        Auto_ClickAt(POINT{sip.right - 3, sip.top + row * 3 + row / 2});
        EXPECT_EQ(Auto_GetText(field), u"0#") << screen.dpi;

        // The picture is taken in one round only, and the test checks no more than that saving it
        // succeeds.
        if (screen.dpi == 96) {
            SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
            SHInitDialog(&info);
            Pump();
            auto shot = std::filesystem::path(::testing::TempDir()) / "shell-frame.png";
            EXPECT_TRUE(Auto_SaveScreenshot(shot.string().c_str()));
        }
        DestroyWindow(dialog);
        Pump();
    }
}

}  // namespace sippanel
