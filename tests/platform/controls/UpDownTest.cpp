// The up-down control beside an EDIT buddy: what a tap tells the parent and
// in which order, refusals and the parent's own position, the ends of the
// range, the buddy's text and arrow keys, and where the control puts itself.
#include <string>

#include "../dialogs/DialogFixture.h"
#include "platform/commctrl.h"
#include "platform/loader.h"

using namespace dlgtest;

namespace {

// Apart from the module test at the end of the plain tests, the tests here build a dialog with an
// EDIT, create an up-down control on it, and compare position, buddy text and notifications with
// what is expected. Show installs a dialog handler that turns the step offer, the buddy's update
// and the scroll message into strings in one shared log, so a single vector comparison checks both
// content and order. It has to run before the window handles or Pos are used. Tests that loop over
// cases destroy their dialog at the end of each round. The placement tests build their own
// dialogs, because they must measure the buddy before the control exists.
constexpr WORD kEditId = 10;
constexpr int kSpinId = 11;

// Digits and the minus sign are ASCII, so widening char by char gives valid UTF-16: -5 becomes
// u"-5".
std::u16string Num(int n)
{
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// The dialog tells its parent's side of every step, in order.
class UpDowns : public DialogTest {
protected:
    // What the parent does with UDN_DELTAPOS; its answer refuses when not 0.
    std::function<LRESULT(HWND dlg, const NMUPDOWN &)> m_onDelta;
    // Holds only what came after Show, which empties it as its last step.
    std::vector<std::u16string> m_log;
    HWND m_dlg = nullptr;
    HWND m_edit = nullptr;
    HWND m_spin = nullptr;

    // The range is given upper end first, as CreateUpDownControl takes it. An upper below lower is
    // allowed and reverses the direction of a step. m_onDelta is left as it was.
    void Show(DWORD style, int upper = 100, int lower = 0, int pos = 40)
    {
        g_handler = [this](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
            if (msg == WM_NOTIFY && reinterpret_cast<NMHDR *>(lParam)->code == UDN_DELTAPOS) {
                const auto &nm = *reinterpret_cast<NMUPDOWN *>(lParam);
                // The handler reads m_spin when a message arrives, not when it is installed, so it
                // can be set up before the control exists.
                EXPECT_EQ(nm.hdr.hwndFrom, m_spin);
                EXPECT_EQ(nm.hdr.idFrom, UINT_PTR(kSpinId));
                // Logged before m_onDelta runs, so whatever the callback itself causes appears
                // after the offer.
                m_log.push_back(u"delta " + Num(nm.iPos) + u" " + Num(nm.iDelta));
                // A dialog procedure returns only whether it handled a message; the answer the
                // sender sees goes through DWLP_MSGRESULT. The 0 is written explicitly so that no
                // earlier refusal lingers there.
                SetWindowLongPtrW(dlg, DWLP_MSGRESULT, m_onDelta ? m_onDelta(dlg, nm) : 0);
                return TRUE;
            }
            if (msg == WM_COMMAND && HIWORD(wParam) == EN_UPDATE)
                m_log.push_back(u"update " + Auto_GetText(HWND(lParam)));
            // The position travels in the 16-bit high word. The cast to short brings back its
            // sign: 0xFFFB is logged as -5, not 65531.
            if ((msg == WM_VSCROLL || msg == WM_HSCROLL) && HWND(lParam) == m_spin) {
                EXPECT_EQ(LOWORD(wParam), SB_THUMBPOSITION);
                m_log.push_back((msg == WM_VSCROLL ? u"vscroll " : u"hscroll ") + Num(short(HIWORD(wParam))));
            }
            return msg == WM_INITDIALOG;
        };
        m_dlg = ShowItems({ItemDesc{WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 6, 40, 14, kEditId,
                                    Field::Ord(kEdit), Field::Str(u""), {}}},
                          120, 60);
        m_edit = GetDlgItem(m_dlg, kEditId);
        RECT r = PlaceInParent(m_edit);
        // Starts one pixel inside the buddy's right edge, so the borders overlap. Without an
        // alignment style this rectangle is the test's own choice.
        m_spin = CreateUpDownControl(WS_CHILD | WS_VISIBLE | style, r.right - 1, r.top, 15, r.bottom - r.top, m_dlg,
                                     kSpinId, wmtest::kInstance, m_edit, upper, lower, pos);
        ASSERT_NE(m_spin, nullptr);
        Pump();
        // Creation may already have written the start position into the buddy; dropping those
        // entries lets each test compare the whole log.
        m_log.clear();
    }

    // With UDS_SETBUDDYINT the position is read back through the buddy's text when that is a
    // number in range, so this checks more than the control's own counter.
    int Pos() const { return int(SendMessageW(m_spin, UDM_GETPOS32, 0, 0)); }
};

// The offer carries the old position and the step, not the result: 40 and 1. Only after the parent
// lets it pass does the buddy show 41, and the scroll message with 41 comes last.
TEST_F(UpDowns, AnUpTapOffersTheStepThenMovesShowsAndScrolls)
{
    Show(UDS_SETBUDDYINT);
    EXPECT_EQ(Auto_GetText(m_edit), u"40");

    ASSERT_TRUE(Auto_UpDownTap(m_spin, true));
    EXPECT_EQ(Pos(), 41);
    EXPECT_EQ(m_log, (std::vector<std::u16string>{u"delta 40 1", u"update 41", u"vscroll 41"}));

    m_log.clear();
    ASSERT_TRUE(Auto_UpDownTap(m_spin, false));
    EXPECT_EQ(m_log, (std::vector<std::u16string>{u"delta 41 -1", u"update 40", u"vscroll 40"}));
    // The edit is no up-down control, so the tap helper reports failure instead of tapping.
    EXPECT_FALSE(Auto_UpDownTap(m_edit, true));
}

TEST_F(UpDowns, ARefusedStepChangesNothing)
{
    Show(UDS_SETBUDDYINT);
    m_onDelta = [](HWND, const NMUPDOWN &) -> LRESULT { return 1; };
    Auto_UpDownTap(m_spin, true);
    EXPECT_EQ(Pos(), 40);
    EXPECT_EQ(Auto_GetText(m_edit), u"40");
    // The log ends with the offer: a refusal suppresses both the buddy's update and the scroll
    // message.
    EXPECT_EQ(m_log, (std::vector<std::u16string>{u"delta 40 1"}));
}

// A parent that moves to a multiple of 5 itself while it is asked: its
// position stands instead of the step.
TEST_F(UpDowns, APositionTheParentSetsWhileAskedStandsInsteadOfTheStep)
{
    // From 37, up gives (7 + 1) * 5 = 40 and down gives 7 * 5 - 5 = 30. From 100 up it asks for
    // 105 and from 0 down for -5, both of which the control clamps to the range.
    auto fiveStep = [](HWND, const NMUPDOWN &nm) -> LRESULT {
        int target = nm.iPos % 5 == 0 ? nm.iPos + 5 * nm.iDelta
                                      : (nm.iDelta > 0 ? (nm.iPos / 5 + 1) * 5 : (nm.iPos / 5) * 5 - 5);
        SendMessageW(nm.hdr.hwndFrom, UDM_SETPOS, 0, MAKELPARAM(target, 0));
        // Zero lets the step go ahead, so the control itself must notice that its position was
        // moved. Adding the step on top would turn 40 into 41.
        return 0;
    };
    struct Case {
        int from;
        bool up;
        int to;
    } cases[] = {{37, false, 30}, {37, true, 40}, {40, false, 35}, {100, true, 100}, {0, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        Show(UDS_SETBUDDYINT, 100, 0, c.from);
        m_onDelta = fiveStep;
        Auto_UpDownTap(m_spin, c.up);
        EXPECT_EQ(Pos(), c.to);
        EXPECT_EQ(Auto_GetText(m_edit), Num(c.to));
        // Only the last entry is compared, since the parent's own UDM_SETPOS can add an update in
        // between. At the ends the scroll message comes even though the position did not change.
        EXPECT_EQ(m_log.back(), u"vscroll " + Num(c.to));
        // Show does not reset the callback, so it is removed before the next dialog is built.
        m_onDelta = nullptr;
        DestroyWindow(m_dlg);
    }
}

TEST_F(UpDowns, StepsStopAtTheEndsOrWrapAround)
{
    // Up means towards upper, whichever end is larger. With upper 0 and lower 100, up from 40
    // gives 39, and at 0 a wrapping control goes on to 100. The last case also sends a negative
    // position through the 16-bit scroll message.
    struct Case {
        DWORD style;
        int upper, lower, from;
        bool up;
        int to;
    } cases[] = {
        {0, 100, 0, 100, true, 100},          {0, 100, 0, 0, false, 0},
        {UDS_WRAP, 100, 0, 100, true, 0},     {UDS_WRAP, 100, 0, 0, false, 100},
        {0, 0, 100, 40, true, 39},            {UDS_WRAP, 0, 100, 0, true, 100},  // upper below lower
        {0, -5, 5, -5, true, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.upper << ".." << c.lower << " from " << c.from);
        Show(c.style, c.upper, c.lower, c.from);
        Auto_UpDownTap(m_spin, c.up);
        EXPECT_EQ(Pos(), c.to);
        // A step stopped at an end still reports the unchanged position.
        EXPECT_EQ(m_log.back(), u"vscroll " + Num(c.to));
        DestroyWindow(m_dlg);
    }
}

TEST_F(UpDowns, AHorizontalControlStepsUpOnItsRightHalf)
{
    Show(UDS_HORZ);
    Auto_UpDownTap(m_spin, true);
    Auto_UpDownTap(m_spin, false);
    Auto_UpDownTap(m_spin, false);
    EXPECT_EQ(Pos(), 39);
    // No update entries appear, because without UDS_SETBUDDYINT the buddy's text is left alone.
    // The scroll message is WM_HSCROLL here.
    EXPECT_EQ(m_log, (std::vector<std::u16string>{u"delta 40 1", u"hscroll 41", u"delta 41 -1", u"hscroll 40",
                                                  u"delta 40 -1", u"hscroll 39"}));
}

TEST_F(UpDowns, RangePositionAndBuddyMessages)
{
    Show(UDS_SETBUDDYINT);
    // The low word is the upper end and the high word the lower.
    EXPECT_EQ(SendMessageW(m_spin, UDM_GETRANGE, 0, 0), MAKELONG(100, 0));
    // Returns the previous position, 40. Setting a position by message updates the buddy but
    // neither asks the parent nor scrolls, as the log below shows.
    EXPECT_EQ(SendMessageW(m_spin, UDM_SETPOS, 0, MAKELPARAM(70, 0)), 40);
    EXPECT_EQ(Auto_GetText(m_edit), u"70");
    EXPECT_EQ(m_log, (std::vector<std::u16string>{u"update 70"}));
    EXPECT_EQ(SendMessageW(m_spin, UDM_SETPOS, 0, MAKELPARAM(250, 0)), 70);  // clamped
    // A high word of 0 means the position was read successfully.
    EXPECT_EQ(SendMessageW(m_spin, UDM_GETPOS, 0, 0), MAKELONG(100, 0));

    // Here the lower end comes first, in wParam, unlike in CreateUpDownControl. These ends do not
    // fit in 16 bits, so the 32-bit messages are needed.
    SendMessageW(m_spin, UDM_SETRANGE32, WPARAM(-100000), LPARAM(100000));
    int lower = 0, upper = 0;
    SendMessageW(m_spin, UDM_GETRANGE32, WPARAM(&lower), LPARAM(&upper));
    EXPECT_EQ(lower, -100000);
    EXPECT_EQ(upper, 100000);
    EXPECT_EQ(SendMessageW(m_spin, UDM_SETPOS32, 0, LPARAM(-70000)), 100);
    EXPECT_EQ(Auto_GetText(m_edit), u"-70000");

    // What the user typed into the buddy is the position when it is a
    // number in the range; otherwise the position stays and says so.
    SetWindowTextW(m_edit, u"1234");
    // Starts TRUE so that the FALSE below proves the control wrote it.
    BOOL failed = TRUE;
    EXPECT_EQ(SendMessageW(m_spin, UDM_GETPOS32, 0, LPARAM(&failed)), 1234);
    EXPECT_FALSE(failed);
    // The whole text must be a number. Taking the leading 12 would be wrong, so the last good
    // position, 1234, comes back with the failure flag.
    SetWindowTextW(m_edit, u"12a");
    EXPECT_EQ(SendMessageW(m_spin, UDM_GETPOS32, 0, LPARAM(&failed)), 1234);
    EXPECT_TRUE(failed);

    EXPECT_EQ(HWND(SendMessageW(m_spin, UDM_GETBUDDY, 0, 0)), m_edit);
    // Returns the buddy it replaces; a null one detaches the control.
    EXPECT_EQ(HWND(SendMessageW(m_spin, UDM_SETBUDDY, 0, 0)), m_edit);
    EXPECT_EQ(HWND(SendMessageW(m_spin, UDM_GETBUDDY, 0, 0)), nullptr);
}

TEST_F(UpDowns, WithoutSetBuddyIntTheBuddyKeepsItsText)
{
    Show(0);
    SetWindowTextW(m_edit, u"hello");
    Auto_UpDownTap(m_spin, true);
    EXPECT_EQ(Auto_GetText(m_edit), u"hello");
    // The position advances on its own count, though the text is not a number.
    EXPECT_EQ(Pos(), 41);
}

TEST_F(UpDowns, ArrowKeysOnTheBuddyStepUntilTheControlGoes)
{
    Show(UDS_SETBUDDYINT | UDS_ARROWKEYS);
    SetFocus(m_edit);
    Auto_KeyPress(VK_UP);
    Auto_KeyPress(VK_UP);
    Auto_KeyPress(VK_DOWN);
    // 40, 41, 42, then back to 41.
    EXPECT_EQ(Pos(), 41);
    EXPECT_EQ(m_log.front(), u"delta 40 1");
    EXPECT_EQ(Auto_GetText(m_edit), u"41");

    // The keys go to the edit, so the control has to stop listening there when it is destroyed.
    DestroyWindow(m_spin);
    m_log.clear();
    Auto_KeyPress(VK_UP);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(Auto_GetText(m_edit), u"41");
}

TEST_F(UpDowns, ADisabledControlIgnoresTaps)
{
    Show(UDS_SETBUDDYINT);
    EnableWindow(m_spin, FALSE);
    Auto_UpDownTap(m_spin, true);
    EXPECT_EQ(Pos(), 40);
    // Not even the offer reaches the parent.
    EXPECT_TRUE(m_log.empty());
}

TEST_F(UpDowns, CreatedByNameThroughTheCommonControlsModule)
{
    HMODULE module = LoadLibraryW(u"commctrl.dll");
    ASSERT_NE(module, nullptr);
    // Both routes must lead to the same function; the casts make the two pointer types comparable.
    EXPECT_EQ(reinterpret_cast<void *>(GetProcAddressA(module, "CreateUpDownControl")),
              reinterpret_cast<void *>(&CreateUpDownControl));
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_DATE_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&init));
    FreeLibrary(module);
}

// Placing by the buddy, at both screen densities: the control takes the
// buddy's height and the buddy gives up the control's width.
class UpDownPlaces : public UpDowns, public testing::WithParamInterface<int> {};

TEST_P(UpDownPlaces, AlignedControlsSitAgainstTheirBuddy)
{
    // Set before the dialog is made, so that the dialog is laid out at this density.
    Auto_SetScreen(240, 320, GetParam());
    // 15 pixels at 96 dpi, 30 at 192.
    const int width = 15 * GetParam() / 96;
    struct Case {
        DWORD style;
        bool right;
    } cases[] = {{UDS_ALIGNRIGHT, true}, {UDS_ALIGNLEFT, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        m_dlg = ShowItems({ItemDesc{WS_VISIBLE | WS_BORDER, 6, 6, 40, 14, kEditId, Field::Ord(kEdit), {}, {}}},
                          120, 60);
        m_edit = GetDlgItem(m_dlg, kEditId);
        RECT before = PlaceInParent(m_edit);
        // The position 0, 0 and the height 5 are to be overridden by the alignment; only the width
        // is kept.
        m_spin = CreateUpDownControl(WS_CHILD | WS_VISIBLE | c.style, 0, 0, width, 5, m_dlg, kSpinId,
                                     wmtest::kInstance, m_edit, 100, 0, 0);
        RECT spin = PlaceInParent(m_spin);
        RECT edit = PlaceInParent(m_edit);
        EXPECT_EQ(spin.right - spin.left, width);
        EXPECT_EQ(spin.top, before.top);
        EXPECT_EQ(spin.bottom, before.bottom);
        EXPECT_EQ(edit.right - edit.left, before.right - before.left - width);
        // The control takes over the buddy's outer edge on its side, while the buddy's opposite
        // edge stays where it was.
        EXPECT_EQ(c.right ? spin.right : spin.left, c.right ? before.right : before.left);
        EXPECT_EQ(c.right ? edit.left : edit.right, c.right ? before.left : before.right);
        DestroyWindow(m_dlg);
    }
}

TEST_P(UpDownPlaces, AnAutoBuddyIsTheWindowMadeJustBefore)
{
    Auto_SetScreen(240, 320, GetParam());
    m_dlg = ShowItems({ItemDesc{WS_VISIBLE | WS_BORDER, 6, 6, 40, 14, kEditId, Field::Ord(kEdit), {}, {}},
                       ItemDesc{WS_VISIBLE | WS_BORDER, 6, 26, 40, 14, kEditId + 1, Field::Ord(kEdit), {}, {}}},
                      120, 60);
    // Fetched before the control is created, because kSpinId is 11 too and the id would then name
    // two windows.
    HWND second = GetDlgItem(m_dlg, kEditId + 1);
    RECT before = PlaceInParent(second);
    m_spin = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 0, 10,
                                 10, m_dlg, kSpinId, wmtest::kInstance, nullptr, 9, 0, 7);
    EXPECT_EQ(HWND(SendMessageW(m_spin, UDM_GETBUDDY, 0, 0)), second);
    EXPECT_EQ(Auto_GetText(second), u"7");
    EXPECT_EQ(PlaceInParent(m_spin).right, before.right);
}

INSTANTIATE_TEST_SUITE_P(Dpi, UpDownPlaces, testing::Values(96, 192));

}  // namespace
