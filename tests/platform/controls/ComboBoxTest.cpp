// COMBOBOX with its dropped list: the field's height and text, the order a
// sort switched off leaves, choosing and cancelling, keys, where the list
// drops, and how it all looks.
#include <filesystem>

#include "ListControls.h"
#include "platform/src/automation/PrivateMessages.h"

using namespace dlgtest;
using namespace wmtest;
using namespace listtest;

namespace {

// Exercises a combo box, with a plain list box below it in the same dialog, through messages,
// taps, drags and keys. ComboBoxes::ShowCombo builds the dialog and leaves the combo box in
// m_combo, Fill adds its rows, and the tests then compare the selection, the text, the
// notifications and the pixels on screen. Told reads the notifications gathered since the record
// was last cleared, so a test with several stages clears g_seen between them. DroppedList finds
// the open list from outside, as a check on what the combo box says of itself.
const COLORREF kListGreen = RGB(0, 255, 0);

// WS_VSCROLL is asked of the combo box but belongs to its dropped list; the closed field ends up
// without it.
ItemDesc Combo(WORD id, short y, DWORD style = 0)
{
    return ComboItem(id, y, WS_VSCROLL | style);
}

ItemDesc List(WORD id, short y)
{
    return ListBoxItem(id, y, 40, WS_BORDER | WS_VSCROLL | LBS_NOTIFY);
}

// Rows go in through CB_ADDSTRING, so under CBS_SORT they land in sorted order, not in the order
// given here.
void Fill(HWND combo, std::initializer_list<const char16_t *> texts)
{
    for (const char16_t *text : texts)
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(text));
}

// The index must exist. The extra character is room for the terminator, and the second call's
// count trims it off again; CB_ERR, -1, would become an enormous size there.
std::u16string ItemText(HWND combo, int index)
{
    std::u16string text(size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0)) + 1, u'\0');
    text.resize(size_t(SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(text.data()))));
    return text;
}

// What the parent heard from the combo box, focus changes left out.
std::vector<WORD> Told(HWND combo)
{
    // Focus codes depend on how a test reached the control, so they would blur the exact sequences
    // compared below.
    std::vector<WORD> codes = NotificationsOf(combo);
    std::erase_if(codes, [](WORD code) { return code == CBN_SETFOCUS || code == CBN_KILLFOCUS; });
    return codes;
}

// The visible top-level "ComboLBox" of this thread, found without asking the
// combo box.
HWND DroppedList(HWND)
{
    HWND found = nullptr;
    // The callback goes on through the remaining windows after a match and writes through lParam,
    // so found stays null when no list is showing.
    EnumWindows(
        [](HWND hwnd, LPARAM lParam) {
            if (Auto_GetClass(hwnd) == u"ComboLBox" && IsWindowVisible(hwnd))
                *reinterpret_cast<HWND *>(lParam) = hwnd;
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

// ShowCombo must run before m_combo is used. The combo box has id 1 and the list box id 2, and the
// tests rely on both numbers.
class ComboBoxes : public DialogTest {
protected:
    HWND ShowCombo(DWORD style = 0)
    {
        HWND dlg = ShowItems({Combo(1, 4, style), List(2, 40)}, 130, 100);
        m_combo = GetDlgItem(dlg, 1);
        return dlg;
    }

    HWND m_combo = nullptr;
};

// Sorted adds, the sort taken away, then a label inserted first.
TEST_F(ComboBoxes, ASortSwitchedOffKeepsTheRowsAndOrdersNothingAfter)
{
    ShowCombo(CBS_SORT);
    Fill(m_combo, {u"Outbox", u"Drafts", u"inbox", u"Sent"});
    // Clears the one style bit and keeps the rest. The rows already sorted stay where they are;
    // only later adds are affected.
    SetWindowLongW(m_combo, GWL_STYLE, GetWindowLongW(m_combo, GWL_STYLE) & ~CBS_SORT);
    EXPECT_EQ(SendMessageW(m_combo, CB_INSERTSTRING, 0, LPARAM(u"All folders")), 0);
    EXPECT_EQ(SendMessageW(m_combo, CB_SETCURSEL, 0, 0), 0);
    // Five rows are there already, so 5 means the end. A sort still at work would have put Archive
    // near the top.
    EXPECT_EQ(SendMessageW(m_combo, CB_ADDSTRING, 0, LPARAM(u"Archive")), 5);
    // The four sorted rows show that case is ignored: inbox stands between Drafts and Outbox.
    const std::u16string expected[] = {u"All folders", u"Drafts", u"inbox", u"Outbox", u"Sent", u"Archive"};
    ASSERT_EQ(SendMessageW(m_combo, CB_GETCOUNT, 0, 0), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ItemText(m_combo, i), expected[i]) << i;
    EXPECT_EQ(Auto_GetText(m_combo), u"All folders");
    EXPECT_TRUE(Told(m_combo).empty());
}

TEST_F(ComboBoxes, WindowTextIsTheSelectedItem)
{
    ShowCombo();
    Fill(m_combo, {u"First", u"Second"});
    // Filled beforehand, so that the first case, with nothing selected, proves that an empty
    // string is really written.
    WCHAR buffer[16] = u"stale";
    // The size counts the terminator: 4 characters hold "Sec" and its null, and 1 holds the null
    // alone, so nothing is reported as copied.
    const struct {
        int selection;
        WPARAM size;
        LRESULT copied;
        std::u16string text;
    } cases[] = {
        {-1, 16, 0, u""}, {1, 16, 6, u"Second"}, {1, 4, 3, u"Sec"}, {0, 1, 0, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(&c - cases);
        SendMessageW(m_combo, CB_SETCURSEL, WPARAM(c.selection), 0);
        EXPECT_EQ(SendMessageW(m_combo, WM_GETTEXT, c.size, LPARAM(buffer)), c.copied);
        EXPECT_EQ(std::u16string(buffer), c.text);
        // The length is that of the whole item whatever the buffer held: 6 for "Second" even where
        // only 3 characters were copied.
        EXPECT_EQ(GetWindowTextLengthW(m_combo), c.selection < 0 ? 0 : int(ItemText(m_combo, c.selection).size()));
    }
    // With no room even for a terminator the call reports 0.
    EXPECT_EQ(SendMessageW(m_combo, WM_GETTEXT, 0, LPARAM(buffer)), 0);
}

TEST_F(ComboBoxes, AChoiceInTheDroppedListIsToldInOrder)
{
    ShowCombo();
    Fill(m_combo, {u"Zero", u"One", u"Two", u"Three"});
    SendMessageW(m_combo, CB_SETCURSEL, 1, 0);
    // Starts at -2 because -1 is a real answer, CB_ERR for no selection.
    int seenInSelChange = -2;
    g_handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        // Asks for the selection during the notification itself: a parent that reacts to
        // CBN_SELCHANGE must already find the new row, not row 1.
        if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE)
            seenInSelChange = int(SendMessageW(m_combo, CB_GETCURSEL, 0, 0));
        return msg == WM_INITDIALOG || msg == WM_COMMAND;
    };
    EXPECT_TRUE(Told(m_combo).empty());

    ASSERT_TRUE(Auto_ComboChoose(m_combo, 3));
    EXPECT_EQ(Told(m_combo), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(seenInSelChange, 3);
    EXPECT_EQ(SendMessageW(m_combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Auto_GetText(m_combo), u"Three");
    EXPECT_FALSE(SendMessageW(m_combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(DroppedList(m_combo), nullptr);
    // The open list holds the mouse capture; closing must give it back, or later taps would still
    // go to the list.
    EXPECT_EQ(GetCapture(), nullptr);

    // The row already chosen: no change to tell.
    g_seen.Clear();
    ASSERT_TRUE(Auto_ComboChoose(m_combo, 3));
    EXPECT_EQ(Told(m_combo), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
    // Row 4 is one past the last. The choice fails, and the list must not be left hanging open.
    EXPECT_FALSE(Auto_ComboChoose(m_combo, 4));
    EXPECT_FALSE(SendMessageW(m_combo, CB_GETDROPPEDSTATE, 0, 0));

    // The dialog goes while its list is open: the list goes with it.
    SendMessageW(m_combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND dropped = DroppedList(m_combo);
    ASSERT_NE(dropped, nullptr);
    DestroyWindow(GetParent(m_combo));
    // The list is a top-level window, not a child of the dialog, so it does not vanish as the
    // dialog's children do; the combo box has to take it along.
    EXPECT_FALSE(IsWindow(dropped));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxes, ATapOutsideClosesWithoutAChoice)
{
    HWND dlg = ShowCombo();
    Fill(m_combo, {u"Zero", u"One", u"Two", u"Three"});
    SendMessageW(m_combo, CB_SETCURSEL, 1, 0);
    ASSERT_TRUE(Auto_Click(m_combo));
    // The combo box's own answer, compared below with the window found by enumeration.
    HWND dropped = HWND(SendMessageW(m_combo, plat::automation::WM_AUTO_DROPPEDLIST, 0, 0));
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped, DroppedList(m_combo));
    EXPECT_TRUE(SendMessageW(m_combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetActiveWindow(), dlg) << "the list takes no activation";
    EXPECT_EQ(GetFocus(), m_combo);

    // The pen drags the highlight to a row and lets go beside the list.
    std::vector<AUTO_LIST_ITEM> rows = Auto_ListGetItems(dropped);
    ASSERT_EQ(rows.size(), 4u);
    RECT beside = Auto_GetRect(dropped);
    // The pen goes down on row 2 and comes up 4 pixels to the right of the list. Letting go
    // outside after starting inside neither chooses a row nor closes the list.
    Auto_Drag(Centre(rows[2].screen), POINT{beside.right + 4, rows[3].screen.top + 2}, 3);
    EXPECT_TRUE(SendMessageW(m_combo, CB_GETDROPPEDSTATE, 0, 0));

    RECT list = Auto_GetRect(GetDlgItem(dlg, 2));
    Auto_ClickAt(POINT{list.right - 3, list.bottom - 3});
    // No CBN_SELCHANGE: the highlight the drag moved was never made the selection.
    EXPECT_EQ(Told(m_combo), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(m_combo, CB_GETCURSEL, 0, 0), 1) << "the selection the list opened on";
    EXPECT_EQ(DroppedList(m_combo), nullptr);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 2), LB_GETCURSEL, 0, 0), LB_ERR) << "the tap went no further";

    // CB_SHOWDROPDOWN opens and closes it the same way; opening it again
    // while it is open tells nothing.
    g_seen.Clear();
    EXPECT_TRUE(SendMessageW(m_combo, CB_SHOWDROPDOWN, TRUE, 0));
    EXPECT_TRUE(SendMessageW(m_combo, CB_SHOWDROPDOWN, TRUE, 0));
    EXPECT_NE(DroppedList(m_combo), nullptr);
    EXPECT_TRUE(SendMessageW(m_combo, CB_SHOWDROPDOWN, FALSE, 0));
    EXPECT_EQ(Told(m_combo), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(DroppedList(m_combo), nullptr);
}

TEST_F(ComboBoxes, KeysMoveTheSelectionOfTheClosedFieldAndChooseInTheList)
{
    ShowCombo();
    Fill(m_combo, {u"Zero", u"One", u"Two"});
    SetFocus(m_combo);
    // Starts with nothing selected, so the first Down gives row 0. Right moves like Down, and Down
    // on the last row changes nothing and therefore tells nothing.
    const struct {
        UINT vk;
        int selection;
        std::vector<WORD> told;
    } closed[] = {
        {VK_DOWN, 0, {CBN_SELCHANGE}}, {VK_DOWN, 1, {CBN_SELCHANGE}}, {VK_RIGHT, 2, {CBN_SELCHANGE}},
        {VK_DOWN, 2, {}},              {VK_UP, 1, {CBN_SELCHANGE}},   {VK_HOME, 0, {CBN_SELCHANGE}},
    };
    for (const auto &key : closed) {
        SCOPED_TRACE(&key - closed);
        g_seen.Clear();
        Auto_KeyPress(key.vk);
        Pump();
        EXPECT_EQ(SendMessageW(m_combo, CB_GETCURSEL, 0, 0), key.selection);
        EXPECT_EQ(Told(m_combo), key.told);
    }

    // Open, the highlight moves untold, Enter takes it.
    g_seen.Clear();
    Auto_KeyPress(VK_F4);
    Pump();
    EXPECT_TRUE(SendMessageW(m_combo, CB_GETDROPPEDSTATE, 0, 0));
    // The closed keys ended on row 0, so two steps bring the highlight to row 2.
    Auto_KeyPress(VK_DOWN);
    Auto_KeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ(Told(m_combo), (std::vector<WORD>{CBN_DROPDOWN}));
    Auto_KeyPress(VK_RETURN);
    Pump();
    EXPECT_EQ(Told(m_combo), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(m_combo, CB_GETCURSEL, 0, 0), 2);
    // Closed, the field asks only for the arrows and leaves Enter and Escape to the dialog.
    EXPECT_EQ(SendMessageW(m_combo, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);

    // Escape puts the highlight back; the list asked for it meanwhile.
    g_seen.Clear();
    Auto_KeyPress(VK_F4);
    Auto_KeyPress(VK_UP);
    Pump();
    // Open, it asks for all keys; otherwise the dialog manager would take Enter and Escape as its
    // default button and cancel.
    EXPECT_EQ(SendMessageW(m_combo, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTALLKEYS);
    Auto_KeyPress(VK_ESCAPE);
    Pump();
    EXPECT_EQ(Told(m_combo), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    // Up had moved the highlight to row 1, but Escape leaves the selection on row 2.
    EXPECT_EQ(SendMessageW(m_combo, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboBoxes, TheFieldIsTheFontsHeightAndTheListDropsWhereThereIsRoom)
{
    HWND dlg = ShowCombo();
    Fill(m_combo, {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L"});
    RECT field = Auto_GetRect(m_combo);
    HDC screen = GetDC(nullptr);
    // Eight pixels at 96 dpi, rounded to the nearest for the screen: 12 at 144 dpi.
    int eight = (8 * GetDeviceCaps(screen, LOGPIXELSY) + 48) / 96;
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(field.bottom - field.top, FontHeight(m_combo) + eight);
    EXPECT_FALSE(GetWindowLongW(m_combo, GWL_STYLE) & WS_VSCROLL) << "the bar is the list's";

    // The template's height, field included, bounds the list below.
    RECT asked{0, 0, 0, 70};
    // Turns the template's height from dialog units into pixels, the measure of the window
    // rectangles it is compared with.
    MapDialogRect(dlg, &asked);
    SendMessageW(m_combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND dropped = DroppedList(m_combo);
    ASSERT_NE(dropped, nullptr);
    RECT below = Auto_GetRect(dropped);
    EXPECT_EQ(below.top, field.bottom);
    EXPECT_LE(below.bottom, field.top + asked.bottom);
    // The list shows whole rows only, so it may stop short of the limit, but by less than one row
    // and its 2 pixels of border.
    EXPECT_GT(below.bottom, field.top + asked.bottom - int(SendMessageW(dropped, LB_GETITEMHEIGHT, 0, 0)) - 2);
    EXPECT_TRUE(GetWindowLongW(dropped, GWL_STYLE) & WS_VSCROLL) << "twelve rows overflow";
    // The list holds the pen, yet its own scroll bar still scrolls it.
    plat::wm::ScrollBarParts parts{};
    ASSERT_TRUE(plat::wm::GetScrollBarParts(dropped, SB_VERT, &parts));
    Auto_ClickAt(Centre(parts.lineDown));
    EXPECT_EQ(SendMessageW(dropped, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_TRUE(SendMessageW(m_combo, CB_GETDROPPEDSTATE, 0, 0));
    ASSERT_TRUE(Auto_ListTapItem(dropped, 11));
    EXPECT_EQ(SendMessageW(m_combo, CB_GETCURSEL, 0, 0), 11);

    // Moved near the screen's foot, it drops above the field.
    RECT dialog = Auto_GetRect(dlg);
    int foot = GetSystemMetrics(SM_CYSCREEN);
    // Puts the field's bottom 4 pixels above the screen's foot. With a foot of 320, a dialog top
    // of 50 and a field bottom of 80, the dialog moves to 286 and the field ends at 316.
    SetWindowPos(dlg, nullptr, dialog.left, foot - (field.bottom - dialog.top) - 4, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    field = Auto_GetRect(m_combo);
    // Makes sure the room below really is too small for the list; without that, the check for
    // dropping above would prove nothing.
    ASSERT_LT(foot - field.bottom, below.bottom - below.top);
    SendMessageW(m_combo, CB_SHOWDROPDOWN, TRUE, 0);
    RECT above = Auto_GetRect(DroppedList(m_combo));
    EXPECT_EQ(above.bottom, field.top);
    EXPECT_EQ(above.bottom - above.top, below.bottom - below.top);
    SendMessageW(m_combo, CB_SHOWDROPDOWN, FALSE, 0);

    // MoveWindow's height is the list's again, field included; the field
    // keeps its own.
    int row = int(SendMessageW(dropped, LB_GETITEMHEIGHT, 0, 0));
    int fieldHeight = field.bottom - field.top;
    // The half row extra must be dropped: with rows of 16, 42 pixels are left below the field and
    // the list takes 34, two rows and its border.
    MoveWindow(m_combo, 10, 10, 120, fieldHeight + 2 * row + 2 + row / 2, TRUE);
    EXPECT_EQ(Auto_GetRect(m_combo).bottom - Auto_GetRect(m_combo).top, fieldHeight);
    SendMessageW(m_combo, CB_SHOWDROPDOWN, TRUE, 0);
    RECT two = Auto_GetRect(DroppedList(m_combo));
    EXPECT_EQ(two.bottom - two.top, 2 * row + 2);
}

// One dialog with both lists, the combo box open: a picture to look at, and
// the colours checked where they must be.
TEST_F(ComboBoxes, ListsPaintTheirRowsSelectionAndParentsBackground)
{
    HBRUSH green = CreateSolidBrush(kListGreen);
    // Only the list box with id 2 gets the green brush; the combo box's dropped list keeps the
    // default background.
    g_handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
        if (msg == WM_CTLCOLORLISTBOX && GetDlgCtrlID(HWND(lParam)) == 2)
            return reinterpret_cast<INT_PTR>(green);
        return msg == WM_INITDIALOG || msg == WM_COMMAND;
    };
    HWND dlg = ShowCombo();
    HWND list = GetDlgItem(dlg, 2);
    for (const char16_t *text : {u"Inbox", u"Outbox", u"Sent"})
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(text));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    Fill(m_combo, {u"Small", u"Medium", u"Large"});
    SendMessageW(m_combo, CB_SETCURSEL, 0, 0);
    Pump();

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    std::vector<AUTO_LIST_ITEM> rows = Auto_ListGetItems(list);
    ASSERT_EQ(rows.size(), 3u);
    RECT selected = rows[1].screen;
    // More than two full lines' worth of pixels, so the selection is a filled bar and not just an
    // outline.
    EXPECT_GT(CountOnScreen(highlight, selected), (selected.right - selected.left) * 2);
    EXPECT_EQ(CountOnScreen(highlight, rows[0].screen), 0);
    EXPECT_GT(CountOnScreen(GetSysColor(COLOR_HIGHLIGHTTEXT), selected), 4) << "the selected text";
    EXPECT_GT(CountOnScreen(GetSysColor(COLOR_WINDOWTEXT), rows[2].screen), 4) << "a row's text";
    RECT client = ClientOnScreen(list);
    RECT empty{client.left, rows[2].screen.bottom, client.right, client.bottom};
    // There must be bare space under the last row, or the count below would compare zero with
    // zero.
    ASSERT_LT(empty.top, empty.bottom);
    // Every pixel of that space has the parent's colour, which rules out gaps at the edges as well
    // as a wrong brush.
    EXPECT_EQ(CountOnScreen(kListGreen, empty), (empty.right - empty.left) * (empty.bottom - empty.top));

    // The tap opens the list and also gives the field the focus that the last check needs.
    ASSERT_TRUE(Auto_Click(m_combo));
    HWND dropped = DroppedList(m_combo);
    ASSERT_NE(dropped, nullptr);
    std::vector<AUTO_LIST_ITEM> choices = Auto_ListGetItems(dropped);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_GT(CountOnScreen(highlight, choices[0].screen), 10) << "the open list over the dialog";
    EXPECT_GT(CountOnScreen(GetSysColor(COLOR_WINDOWTEXT), choices[2].screen), 4);
    auto shot = std::filesystem::path(::testing::TempDir()) / "list-controls.png";
    EXPECT_TRUE(Auto_SaveScreenshot(shot.string().c_str()));
    EXPECT_TRUE(std::filesystem::exists(shot));

    SendMessageW(m_combo, CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    // The row's old place on screen is looked at again: whatever lay under the list must have been
    // repainted.
    EXPECT_EQ(CountOnScreen(highlight, choices[0].screen), 0) << "gone with the list";
    RECT field = Auto_GetRect(m_combo);
    // A strip 16 pixels wide at the left of the field, set in from the edges to keep clear of the
    // frame.
    RECT middle{field.left + 4, field.top + 3, field.left + 20, field.bottom - 3};
    ASSERT_EQ(GetFocus(), m_combo);
    EXPECT_GT(CountOnScreen(highlight, middle), (middle.right - middle.left) * 2) << "a focused field shows selected";
    // The brush must outlive the dialog, whose list box may still ask for it when painting.
    DestroyWindow(dlg);
    DeleteObject(green);
}

}  // namespace
