// The dial dialog as a person uses it: the number selected to be put right,
// Call and the Talk key placing the call with what the edit holds, a number
// the phone refuses, the input panel shortening the dialog with a scroll bar
// that comes and goes, the thumb dragged in whole lines, the turned screen
// laid out at the next activation, and both screens as they look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkDialogFixture.h"
#include "forms/read/DialDlg.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/automation.h"
#include "platform/comms.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"
#include "support/LaunchJournal.h"

namespace dial_dlg_test {

using form_dialogs::WindowRectOf;
using link_dialogs::Look;
using link_dialogs::ScrollOf;

// The numbers of the outgoing calls in the call log, newest first.
std::vector<std::u16string> OutgoingCalls()
{
    std::vector<std::u16string> numbers;
    HANDLE log = nullptr;
    if (PhoneOpenCallLog(&log) != S_OK)
        return {u"<no log>"};
    for (;;) {
        CALLLOGENTRY entry{};
        entry.cbSize = sizeof(entry);
        if (PhoneGetCallLogEntry(log, &entry) != S_OK)
            break;
        if (entry.iom == IOM_OUTGOING)
            numbers.push_back(entry.pszNumber ? entry.pszNumber : u"");
        for (LPWSTR text : {entry.pszNumber, entry.pszName, entry.pszNameType, entry.pszNote})
            LocalFree(text);
    }
    PhoneCloseCallLog(log);
    return numbers;
}

RECT ClientPlace(HWND dialog, int id)
{
    return Ui_GetDlgItemClientRect(dialog, id);
}

using DialDlg = LinkDialogTest;

TEST_F(DialDlg, TheCallTakesTheEditsTextAsItStandsNotTheNumberGiven)
{
    std::u16string title, shown;
    DWORD selection = 0;
    bool focused = false;
    std::vector<AUTO_SOFTKEY> keys;
    Steps({[&](const AUTO_MODAL &modal) {
        title = modal.caption;
        HWND edit = GetDlgItem(modal.hwnd, IDC_DIAL_NUMBER);
        shown = Auto_GetText(edit);
        selection = DWORD(SendMessageW(edit, EM_GETSEL, 0, 0));
        focused = GetFocus() == edit;
        keys = Auto_GetSoftKeys(modal.hwnd);
        // The whole number is selected: typing replaces it.
        Auto_TypeText(u"+4723456789");
        Auto_RunUntilIdle();
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_DIAL_CALL));
        return Wait();
    }});
    EXPECT_EQ(CDialDlg::Show(Form(), CString(u"+4411122233")), 1);
    EXPECT_EQ(Ended(), IDOK);
    EXPECT_EQ(title, S(Res_LoadUiString(IDS_DIAL_CAPTION)));
    EXPECT_EQ(shown, u"+4411122233");
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 11) << "all of it selected";
    EXPECT_TRUE(focused);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].command, IDM_DIAL_CALL);
    EXPECT_EQ(keys[0].text, u"Call");
    EXPECT_EQ(keys[1].command, IDM_DIAL_CANCEL);
    EXPECT_EQ(OutgoingCalls(), std::vector<std::u16string>{u"+4723456789"});
    EXPECT_EQ(FormEvents().size(), 2u) << "told the form it opened and went";

    // Cancel places no call.
    Steps({[&](const AUTO_MODAL &modal) {
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_DIAL_CANCEL));
        return Wait();
    }});
    EXPECT_EQ(CDialDlg::Show(Form(), CString(u"+4411122233")), 1);
    EXPECT_EQ(Ended(), IDCANCEL);
    EXPECT_EQ(OutgoingCalls().size(), 1u);
}

// The Talk key calls what the edit holds when the caller gave a number; with
// none given it does nothing, and Call on the empty edit opens the dialer
// alone.
TEST_F(DialDlg, TheTalkKeyCallsOnlyWhenANumberWasGiven)
{
    Steps({[&](const AUTO_MODAL &) {
        Auto_TypeText(u"555");
        Auto_RunUntilIdle();
        Auto_KeyPress(VK_TTALK);
        return Wait();
    }});
    CDialDlg::Show(Form(), CString(u"+4411122233"));
    EXPECT_EQ(Ended(), IDOK);
    EXPECT_EQ(OutgoingCalls(), std::vector<std::u16string>{u"555"});

    bool openAfterTalk = false;
    Steps({
        [&](const AUTO_MODAL &) {
            Auto_KeyPress(VK_TTALK);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            openAfterTalk = IsWindowVisible(modal.hwnd) != FALSE;
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_DIAL_CALL));
            return Wait();
        },
    });
    const size_t launchesBefore = LaunchesOf("phone").size();
    CDialDlg::Show(Form(), CString());
    EXPECT_TRUE(openAfterTalk) << "the Talk key did nothing";
    EXPECT_EQ(Ended(), IDOK);
    EXPECT_EQ(OutgoingCalls().size(), 1u) << "no call logged";
    const std::vector<TEST_LAUNCH> launches = LaunchesOf("phone");
    ASSERT_EQ(launches.size(), launchesBefore + 1) << "Call alone reached the phone";
    EXPECT_EQ(launches.back().args, "") << "the dialer without a number";
}

// A number the phone refuses (longer than it takes) is said, the dialog
// stays with the number selected to be put right, and the corrected one is
// called.
TEST_F(DialDlg, ANumberThePhoneRefusesIsSaidAndTheDialogStaysWithIt)
{
    const std::u16string tooLong(300, u'7');
    std::u16string kept;
    DWORD selection = 0;
    bool focused = false;
    KeepBoxes();
    Steps({
        [&](const AUTO_MODAL &modal) {
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_DIAL_CALL));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            HWND edit = GetDlgItem(modal.hwnd, IDC_DIAL_NUMBER);
            kept = Auto_GetText(edit);
            selection = DWORD(SendMessageW(edit, EM_GETSEL, 0, 0));
            focused = GetFocus() == edit;
            Auto_TypeText(u"+4798765432");
            Auto_RunUntilIdle();
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_DIAL_CALL));
            return Wait();
        },
    });
    EXPECT_EQ(CDialDlg::Show(Form(), CString(tooLong.c_str())), 1);
    EXPECT_EQ(m_boxes, std::vector<std::u16string>{u"The call could not be placed"});
    EXPECT_EQ(kept, tooLong);
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), tooLong.size());
    EXPECT_TRUE(focused);
    EXPECT_EQ(OutgoingCalls(), std::vector<std::u16string>{u"+4798765432"});
    EXPECT_EQ(Ended(), IDOK);
}

// The input panel shortens the dialog; a scroll bar comes when the hint no
// longer fits, and reaches just what is hidden.
TEST_F(DialDlg, TheInputPanelShortensTheDialogAndAScrollBarComesWhenTheHintNoLongerFits)
{
    ExpectInputPanelFit(
        IDC_DIAL_HINT, [&] { CDialDlg::Show(Form(), CString(u"+4411122233")); },
        [](const Look &look) {
            const int hidden = look.place.bottom - look.client.bottom;
            EXPECT_EQ(hidden > 0, look.bar);
            if (look.bar) {
                EXPECT_EQ(look.scroll.nMin, 0);
                EXPECT_EQ(look.scroll.nMax, hidden) << "just what is hidden";
            }
        });
}

// The thumb dragged down the bar moves the controls in whole lines of 10
// scaled pixels while it moves, and to where it is let go.
TEST_F(DialDlg, DraggingTheThumbMovesTheControlsInScaledLines)
{
    static std::vector<std::pair<WPARAM, int>> s_seen;  // the request and how far the number moved
    static WNDPROC s_dialogProc = nullptr;
    static HWND s_dialog = nullptr;
    static int s_top = 0;
    const struct {
        int width, height, dpi, line;
    } screens[] = {{320, 240, 96, 10}, {640, 480, 192, 20}};
    for (const auto &screen : screens) {
        SCOPED_TRACE(screen.dpi);
        SetScreen(screen.width, screen.height, screen.dpi);
        s_seen.clear();
        SCROLLINFO range{};
        Steps({
            [&](const AUTO_MODAL &) {
                Auto_SetInputPanel(TRUE);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                range = ScrollOf(modal.hwnd);
                s_dialog = modal.hwnd;
                s_top = ClientPlace(modal.hwnd, IDC_DIAL_NUMBER).top;
                // What each scroll request did, seen after the dialog took it.
                s_dialogProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(modal.hwnd, GWLP_WNDPROC));
                SetWindowLongPtrW(modal.hwnd, GWLP_WNDPROC,
                                  LONG_PTR(+[](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                      const LRESULT result = CallWindowProcW(s_dialogProc, hwnd, msg, wParam, lParam);
                                      if (msg == WM_VSCROLL)
                                          s_seen.emplace_back(
                                              wParam, s_top - ClientPlace(s_dialog, IDC_DIAL_NUMBER).top);
                                      return result;
                                  }));
                // The thumb at the top of the bar, under the up arrow, is
                // dragged all the way down in small steps.
                const RECT window = WindowRectOf(modal.hwnd);
                const POINT from{window.right - GetSystemMetrics(SM_CXVSCROLL) / 2,
                                 window.top + GetSystemMetrics(SM_CYVSCROLL) + 2};
                Auto_Drag(from, POINT{from.x, window.bottom}, 12);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                SetWindowLongPtrW(modal.hwnd, GWLP_WNDPROC, LONG_PTR(s_dialogProc));
                Auto_SetInputPanel(FALSE);
                return Press(IDCANCEL);
            },
        });
        CDialDlg::Show(Form(), CString(u"+4411122233"));
        ASSERT_GT(range.nMax, 2 * screen.line) << "room to drag in";
        int tracked = 0;
        for (const auto &[request, moved] : s_seen) {
            if (LOWORD(request) != SB_THUMBTRACK)
                continue;
            ++tracked;
            EXPECT_EQ(moved, HIWORD(request) / screen.line * screen.line) << HIWORD(request);
        }
        EXPECT_GE(tracked, 3);
        ASSERT_GE(s_seen.size(), 2u);
        const auto &dropped = s_seen[s_seen.size() - 2];
        EXPECT_EQ(LOWORD(dropped.first), SB_THUMBPOSITION);
        EXPECT_EQ(HIWORD(dropped.first), range.nMax) << "dragged to the bottom";
        EXPECT_EQ(dropped.second, range.nMax) << "let go, it stays where the thumb is";
    }
}

// A turned screen is laid out again when the dialog is next active.
TEST_F(DialDlg, ATurnedScreenIsLaidOutAgainAtTheNextActivation)
{
    ExpectTurnLaidOutAtNextActivation(IDC_DIAL_NUMBER, [&] { CDialDlg::Show(Form(), CString(u"+4411122233")); });
}

TEST_F(DialDlg, ScreenshotsOfBothScreens)
{
    ExpectScreenshots("dial", [&] { CDialDlg::Show(Form(), CString(u"+4411122233")); });
}

}  // namespace dial_dlg_test
