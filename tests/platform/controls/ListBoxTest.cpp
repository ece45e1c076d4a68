// LISTBOX and the rows a combo box keeps: insertion order, item data, the
// error answers, what the parent hears, keys and the scroll bar.
#include <string>

#include "ListControls.h"

using namespace dlgtest;
using namespace wmtest;
using namespace listtest;

namespace {

// Every list box made here is visible and a tab stop, at x 6 and 100 wide; `style` is added to
// that.
ItemDesc List(WORD id, short y, short cy, DWORD style)
{
    return ListBoxItem(id, y, cy, style);
}

// The same operations in a list box's and a combo box's messages.
struct Messages {
    const char *name;
    // The two tables below fill these fields by position, so a message added or moved here has to
    // be added or moved in both of them.
    UINT add, insert, remove, setSel, getSel, getText, getTextLen, count, getData, setData, find, findExact, select;
};

constexpr Messages kListMessages{"list box", LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_SETCURSEL,
                                 LB_GETCURSEL, LB_GETTEXT, LB_GETTEXTLEN, LB_GETCOUNT, LB_GETITEMDATA,
                                 LB_SETITEMDATA, LB_FINDSTRING, LB_FINDSTRINGEXACT, LB_SELECTSTRING};
constexpr Messages kComboMessages{"combo box", CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_SETCURSEL,
                                  CB_GETCURSEL, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETCOUNT, CB_GETITEMDATA,
                                  CB_SETITEMDATA, CB_FINDSTRING, CB_FINDSTRINGEXACT, CB_SELECTSTRING};

std::vector<std::u16string> Texts(HWND control, const Messages &m)
{
    std::vector<std::u16string> texts;
    int count = int(SendMessageW(control, m.count, 0, 0));
    for (int i = 0; i < count; ++i) {
        // One more than the length, for the terminator. The resize to the count that getText
        // answers drops it again, so an empty row gives a buffer of one and then an empty string.
        std::u16string text(size_t(SendMessageW(control, m.getTextLen, WPARAM(i), 0)) + 1, u'\0');
        text.resize(size_t(SendMessageW(control, m.getText, WPARAM(i), LPARAM(text.data()))));
        texts.push_back(text);
    }
    return texts;
}

// `index` may be -1, which the cast widens to an all-ones WPARAM. Calls that need an LPARAM other
// than a text use SendMessageW directly.
LRESULT Send(HWND control, UINT msg, int index, const char16_t *text = nullptr)
{
    return SendMessageW(control, msg, WPARAM(index), LPARAM(text));
}

class ListRows : public DialogTest {
protected:
    // A list box (id 1) and a combo box (id 2), each sorted or not.
    HWND Show(DWORD listStyle, DWORD comboStyle)
    {
        return ShowItems({List(1, 4, 60, listStyle), ComboItem(2, 70, comboStyle)}, 130, 110);
    }
};

TEST_F(ListRows, InsertionFollowsTheSortStyleAndDataStaysWithItsRow)
{
    struct Op {
        bool insert;
        // Used by insertions only: -1 appends, and the row count is the highest index taken. An
        // add passes 0, which does not choose the place.
        int index;
        const char16_t *text;
        // The row where the text landed, or LB_ERR. In the sorted case "Apple" pushes "pear" down
        // and gets 0, "apple" goes after its equal at 1, and "Banana" after "banana" at 3. A null
        // text is stored as an empty row.
        LRESULT result;
    };
    struct Case {
        const char *name;
        bool sorted;
        std::vector<Op> ops;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"sorted, equals after their equals",
         true,
         {{false, 0, u"pear", 0},
          {false, 0, u"Apple", 0},
          {false, 0, u"banana", 1},
          {false, 0, u"apple", 1},
          {false, 0, u"Banana", 3},
          {true, 0, u"zz", 0},  // an insertion is never sorted
          {false, 0, nullptr, 0}},
         {u"", u"zz", u"Apple", u"apple", u"banana", u"Banana", u"pear"}},
        {"unsorted",
         false,
         {{false, 0, u"pear", 0},
          {false, 0, u"Apple", 1},
          {true, 1, u"mid", 1},
          {true, -1, u"end", 3},
          {true, 5, u"past the end", LB_ERR},
          {false, 0, nullptr, 4}},
         {u"pear", u"mid", u"Apple", u"end", u""}},
    };
    for (const Case &c : cases) {
        HWND dlg = Show(c.sorted ? LBS_SORT : 0, c.sorted ? CBS_SORT : 0);
        // Both controls go through the same operations, so a difference between the two sets of
        // messages shows up under the control's name.
        for (const Messages *m : {&kListMessages, &kComboMessages}) {
            SCOPED_TRACE(std::string(c.name) + ", " + m->name);
            HWND control = GetDlgItem(dlg, m == &kListMessages ? 1 : 2);
            for (const Op &op : c.ops)
                EXPECT_EQ(Send(control, op.insert ? m->insert : m->add, op.index, op.text), op.result);
            EXPECT_EQ(Texts(control, *m), c.rows);

            // The data goes with its row when a sorted add moves it.
            int last = int(c.rows.size()) - 1;
            // Marks the last row, then adds a text that sorts early. Seven sorted rows put the
            // mark on row 6 and the add moves it to 7; five unsorted rows put it on 4, where it
            // stays because the add appends. Row 0 was never given data and reads 0.
            EXPECT_EQ(SendMessageW(control, m->setData, WPARAM(last), 0x5150), 0);
            Send(control, m->add, 0, u"aardvark");
            int moved = c.sorted ? last + 1 : last;
            EXPECT_EQ(SendMessageW(control, m->getData, WPARAM(moved), 0), 0x5150);
            EXPECT_EQ(SendMessageW(control, m->getData, WPARAM(0), 0), 0);
        }
        DestroyWindow(dlg);
    }
}

TEST_F(ListRows, ABadIndexAnswersTheErrorValueAndChangesNothing)
{
    HWND dlg = Show(0, 0);
    for (const Messages *m : {&kListMessages, &kComboMessages}) {
        SCOPED_TRACE(m->name);
        HWND control = GetDlgItem(dlg, m == &kListMessages ? 1 : 2);
        for (const char16_t *text : {u"a", u"b", u"c"})
            Send(control, m->add, 0, text);
        Send(control, m->setSel, 1);
        SendMessageW(control, m->setData, 2, 77);
        // Known contents, so that a refused getText which still writes to the buffer is noticed.
        WCHAR buffer[8] = u"keep";
        const struct {
            UINT msg;
            // With three rows, index 3 is the first bad one for a read, a removal or a selection.
            // An insertion still accepts 3 as an append, so it is tried with 4, and with -2
            // because -1 appends as well.
            int index;
            LPARAM lParam;
        } bad[] = {
            {m->getText, 3, LPARAM(buffer)}, {m->getText, -1, LPARAM(buffer)}, {m->getTextLen, 3, 0},
            {m->getData, 3, 0},              {m->setData, 3, 5},              {m->setData, -1, 5},
            {m->remove, 3, 0},               {m->remove, -1, 0},              {m->setSel, 3, 0},
            {m->insert, 4, LPARAM(u"x")},    {m->insert, -2, LPARAM(u"x")},
        };
        // LB_ERR serves for both controls, as CB_ERR has the same value, -1.
        for (const auto &b : bad) {
            SCOPED_TRACE(b.msg);
            EXPECT_EQ(SendMessageW(control, b.msg, WPARAM(b.index), b.lParam), LB_ERR);
        }
        EXPECT_EQ(Texts(control, *m), (std::vector<std::u16string>{u"a", u"b", u"c"}));
        EXPECT_EQ(std::u16string(buffer), u"keep");
        // setSel with 3 was among the refused calls; unlike -1, it must not clear the selection
        // already there.
        EXPECT_EQ(SendMessageW(control, m->getSel, 0, 0), 1);
        EXPECT_EQ(SendMessageW(control, m->getData, 2, 0), 77);
    }
    HWND list = GetDlgItem(dlg, 1);
    // Filled with known numbers so that a refused LB_GETITEMRECT can be seen to leave the
    // rectangle alone.
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(SendMessageW(list, LB_GETITEMRECT, 3, LPARAM(&r)), LB_ERR);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETSEL, WPARAM(-2), 0), LB_ERR);
    // -1 clears the selection and still answers LB_ERR.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // None of the messages above, selections included, may reach the dialog as a notification.
    EXPECT_TRUE(g_seen.Of({WM_COMMAND}).empty());
}

TEST_F(ListRows, FindingGoesRoundFromTheRowAfterTheStart)
{
    HWND dlg = Show(LBS_SORT, CBS_SORT);
    for (const Messages *m : {&kListMessages, &kComboMessages}) {
        SCOPED_TRACE(m->name);
        HWND control = GetDlgItem(dlg, m == &kListMessages ? 1 : 2);
        // Sorted, these become Apple 0, apple 1, banana 2, Banana 3, pear 4, the row numbers the
        // cases below refer to.
        for (const char16_t *text : {u"pear", u"Apple", u"banana", u"Banana", u"apple"})
            Send(control, m->add, 0, text);
        const struct {
            UINT msg;
            // The search begins on the row after this one, so -1 begins at row 0. From 2, "ban"
            // finds 3; from 3 it passes the end and comes round to 2. An empty text matches the
            // very next row, so 0 gives 1.
            int start;
            const char16_t *text;
            LRESULT found;
        } cases[] = {
            {m->find, -1, u"BAN", 2},  {m->find, 2, u"ban", 3},     {m->find, 3, u"ban", 2},
            {m->find, -1, u"kiwi", LB_ERR}, {m->find, 0, u"", 1},   {m->findExact, -1, u"BANANA", 2},
            {m->findExact, 2, u"banana", 3}, {m->findExact, -1, u"ban", LB_ERR},
            {m->select, -1, u"PE", 4}, {m->select, -1, u"kiwi", LB_ERR},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(&c - cases);
            // The two misses with "kiwi" must have gone round the whole list once and stopped.
            EXPECT_EQ(Send(control, c.msg, c.start, c.text), c.found);
        }
        // The selection moved by LB_SELECTSTRING only, and kept on the miss.
        EXPECT_EQ(SendMessageW(control, m->getSel, 0, 0), 4);
    }
    EXPECT_TRUE(g_seen.Of({WM_COMMAND}).empty());
}

// The deletion of rows before, on and after the selection.
TEST_F(ListRows, DeletingKeepsTheSelectionOnItsRow)
{
    HWND dlg = Show(0, 0);
    HWND list = GetDlgItem(dlg, 1);
    for (const char16_t *text : {u"a", u"b", u"c", u"d"})
        Send(list, LB_ADDSTRING, 0, text);
    const struct {
        int remove;
        // LB_DELETESTRING answers the number of rows remaining, not an index.
        LRESULT left;
        LRESULT selection;
    } steps[] = {{3, 3, 2}, {0, 2, 1}, {1, 1, LB_ERR}};
    // Selects "c". Deleting "d" leaves it on 2, deleting "a" moves it to 1, and deleting "c"
    // itself leaves no selection; the selection does not pass to a neighbour.
    Send(list, LB_SETCURSEL, 2);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.remove);
        EXPECT_EQ(Send(list, LB_DELETESTRING, step.remove), step.left);
        EXPECT_EQ(Send(list, LB_GETCURSEL, 0), step.selection);
    }
    // Only "b" is left here. It is selected at 1 below "new", and "newer" inserted above pushes it
    // to 2.
    Send(list, LB_INSERTSTRING, 0, u"new");
    Send(list, LB_SETCURSEL, 1);
    Send(list, LB_INSERTSTRING, 0, u"newer");
    EXPECT_EQ(Send(list, LB_GETCURSEL, 0), 2);
    EXPECT_EQ(Send(list, LB_RESETCONTENT, 0), LB_OKAY);
    EXPECT_EQ(Send(list, LB_GETCOUNT, 0), 0);
    EXPECT_EQ(Send(list, LB_GETCURSEL, 0), LB_ERR);
}

// ShowList must run first in each test: it sets m_list, which Visible and the tests read.
class ListBoxInput : public DialogTest {
protected:
    HWND ShowList(DWORD style, int rows)
    {
        // The second list is there to hold the focus, so that a tap on the first has to take it
        // over.
        HWND dlg = ShowItems({List(1, 4, 60, style | WS_BORDER), List(2, 70, 20, 0)}, 130, 100);
        m_list = GetDlgItem(dlg, 1);
        for (int i = 0; i < rows; ++i) {
            // The letter runs through A to Z and the digit counts the rounds: row 1 is "Row B0"
            // and row 27 "Row B1".
            std::u16string text = u"Row " + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
            Send(m_list, LB_ADDSTRING, 0, text.c_str());
            SendMessageW(m_list, LB_SETITEMDATA, WPARAM(i), 1000 + i);
        }
        // Lets what creation and filling left pending arrive, then forgets it, so that a test
        // reads only what it caused itself.
        Pump();
        g_seen.Clear();
        return dlg;
    }

    // Whole rows only; a part row at the bottom is not counted.
    int Visible() const
    {
        RECT client{};
        GetClientRect(m_list, &client);
        return client.bottom / int(SendMessageW(m_list, LB_GETITEMHEIGHT, 0, 0));
    }

    HWND m_list = nullptr;
};

TEST_F(ListBoxInput, OnlyTheUsersChangesAreTold)
{
    ShowList(LBS_NOTIFY, 6);
    Send(m_list, LB_SETCURSEL, 3);
    // Moves the selection to row 1 by message, after row 3 was set the same way; the parent is
    // told of neither.
    Send(m_list, LB_SELECTSTRING, -1, u"Row B");
    EXPECT_TRUE(g_seen.Of({WM_COMMAND}).empty());

    SetFocus(GetDlgItem(GetParent(m_list), 2));
    g_seen.Clear();
    ASSERT_TRUE(Auto_ListTapItem(m_list, 4));
    EXPECT_EQ(Send(m_list, LB_GETCURSEL, 0), 4);
    EXPECT_EQ(GetFocus(), m_list);
    // The focus is reported before the selection, and the list of codes is compared whole, so an
    // extra notification fails too.
    EXPECT_EQ(NotificationsOf(m_list), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));

    // The same row again within the double-click time.
    g_seen.Clear();
    ASSERT_TRUE(Auto_ListTapItem(m_list, 4));
    // The row is already selected, so the second tap brings the double click and no LBN_SELCHANGE.
    EXPECT_EQ(NotificationsOf(m_list), (std::vector<WORD>{LBN_DBLCLK}));

    g_seen.Clear();
    SetFocus(GetDlgItem(GetParent(m_list), 2));
    EXPECT_EQ(NotificationsOf(m_list), (std::vector<WORD>{LBN_KILLFOCUS}));
}

TEST_F(ListBoxInput, AParentThatDestroysTheListWhenATapFocusesItIsSafe)
{
    HWND dlg = ShowList(LBS_NOTIFY, 3);
    // Destroys the list from inside its own LBN_SETFOCUS, while the list is still busy with the
    // press that gave it the focus.
    g_handler = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_COMMAND && HIWORD(wParam) == LBN_SETFOCUS && HWND(lParam) == m_list)
            DestroyWindow(m_list);
        return msg == WM_INITDIALOG || msg == WM_COMMAND;
    };
    // The focus has to be elsewhere first, or the tap would send no LBN_SETFOCUS and the handler
    // would never act.
    SetFocus(GetDlgItem(dlg, 2));
    RECT row{};
    ASSERT_NE(SendMessageW(m_list, LB_GETITEMRECT, 1, LPARAM(&row)), LB_ERR);
    // A RECT passed as two points, which turns the row's client rectangle into screen coordinates
    // for the click.
    MapWindowPoints(m_list, nullptr, reinterpret_cast<POINT *>(&row), 2);
    Auto_ClickAt(Centre(row));
    EXPECT_FALSE(IsWindow(m_list));
    // The press must not leave the capture behind once its window is gone.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListBoxInput, WithoutNotifyTheParentHearsNothing)
{
    ShowList(0, 6);
    ASSERT_TRUE(Auto_ListTapItem(m_list, 2));
    Auto_KeyPress(VK_DOWN);
    Pump();
    // The tap selects 2 and Down moves to 3: leaving out LBS_NOTIFY silences the list but does not
    // stop it working.
    EXPECT_EQ(Send(m_list, LB_GETCURSEL, 0), 3);
    EXPECT_TRUE(NotificationsOf(m_list).empty());
}

TEST_F(ListBoxInput, KeysMoveTheSelectionAndKeepItInView)
{
    ShowList(LBS_NOTIFY | WS_VSCROLL, 30);
    // Page Up and Page Down move by one row less than fits, so one row of the old page stays in
    // view.
    int page = Visible() - 1;
    ASSERT_GT(page, 0);
    ASSERT_TRUE(Auto_ListTapItem(m_list, 2));
    const struct {
        UINT vk;
        // Each step starts from the row before it, beginning with the tapped row 2. Down on the
        // last row, 29, and Up on row 0 stay where they are.
        int selection;
    } keys[] = {{VK_DOWN, 3}, {VK_UP, 2}, {VK_NEXT, 2 + page}, {VK_END, 29}, {VK_DOWN, 29},
                {VK_PRIOR, 29 - page}, {VK_HOME, 0}, {VK_UP, 0}};
    int previous = 2;
    for (const auto &key : keys) {
        SCOPED_TRACE(key.vk);
        g_seen.Clear();
        Auto_KeyPress(key.vk);
        Pump();
        EXPECT_EQ(Send(m_list, LB_GETCURSEL, 0), key.selection);
        // A key that does not move the selection must not be reported either.
        std::vector<WORD> told = key.selection == previous ? std::vector<WORD>{} : std::vector<WORD>{LBN_SELCHANGE};
        EXPECT_EQ(NotificationsOf(m_list), told);
        int top = int(Send(m_list, LB_GETTOPINDEX, 0));
        EXPECT_LE(top, key.selection);
        EXPECT_LT(key.selection, top + Visible());
        previous = key.selection;
    }
}

TEST_F(ListBoxInput, RowsAreTheFontsHeightAndOverflowShowsTheScrollBar)
{
    ShowList(WS_VSCROLL, 3);
    int row = FontHeight(m_list) + 2;
    EXPECT_EQ(SendMessageW(m_list, LB_GETITEMHEIGHT, 0, 0), row);
    RECT client{};
    GetClientRect(m_list, &client);
    // Without LBS_NOINTEGRALHEIGHT the control shortens itself, so no part row is left at the
    // bottom.
    EXPECT_EQ(client.bottom % row, 0) << "trimmed to whole rows";
    // The style was asked for at creation, yet the bit is off as long as all the rows fit; it
    // comes back below once there are 30.
    EXPECT_FALSE(GetWindowLongW(m_list, GWL_STYLE) & WS_VSCROLL) << "three rows fit";

    for (int i = 3; i < 30; ++i)
        Send(m_list, LB_ADDSTRING, 0, u"More");
    EXPECT_TRUE(GetWindowLongW(m_list, GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(m_list, SB_VERT, &info));
    EXPECT_EQ(info.nMax, 29);
    EXPECT_EQ(int(info.nPage), Visible());

    // The automation scrolls the row in as the bar does, then taps it.
    ASSERT_TRUE(Auto_ListTapItem(m_list, 25));
    int top = int(Send(m_list, LB_GETTOPINDEX, 0));
    // Scrolled just far enough for row 25 to be the last whole row. Were five rows visible, the
    // top would be 21, showing 21 to 25.
    EXPECT_EQ(top, 25 - Visible() + 1);
    info.fMask = SIF_POS;
    GetScrollInfo(m_list, SB_VERT, &info);
    EXPECT_EQ(info.nPos, top);
    EXPECT_EQ(Send(m_list, LB_GETCURSEL, 0), 25);

    // A press on the bar's lower arrow scrolls a row.
    plat::wm::ScrollBarParts parts{};
    ASSERT_TRUE(plat::wm::GetScrollBarParts(m_list, SB_VERT, &parts));
    Auto_ClickAt(Centre(parts.lineUp));
    // The part pressed is lineUp, so the view goes one row towards the start.
    EXPECT_EQ(Send(m_list, LB_GETTOPINDEX, 0), top - 1);

    RECT r{};
    ASSERT_EQ(SendMessageW(m_list, LB_GETITEMRECT, WPARAM(top), LPARAM(&r)), LB_OKAY);
    // After that step the first row shown is top - 1, so row `top` begins exactly one row height
    // down.
    EXPECT_EQ(r.top, row) << "the row below the first";
    // The low word is the row and the high word is 0 for a point inside the client area. The next
    // check takes a point below it and looks for 1.
    EXPECT_EQ(SendMessageW(m_list, LB_ITEMFROMPOINT, 0, MAKELPARAM(r.left + 2, r.top + 1)), MAKELRESULT(top, 0));
    EXPECT_EQ(HIWORD(SendMessageW(m_list, LB_ITEMFROMPOINT, 0, MAKELPARAM(2, client.bottom + 5))), 1);
}

TEST_F(ListBoxInput, TheAutomationReadsRowsStateDataAndPlace)
{
    ShowList(WS_VSCROLL, 12);
    Send(m_list, LB_SETCURSEL, 10);
    std::vector<AUTO_LIST_ITEM> rows = Auto_ListGetItems(m_list);
    ASSERT_EQ(rows.size(), 12u);
    RECT client = ClientOnScreen(m_list);
    for (const AUTO_LIST_ITEM &row : rows) {
        SCOPED_TRACE(row.index);
        ASSERT_EQ(row.texts.size(), 1u);
        std::u16string text(size_t(Send(m_list, LB_GETTEXTLEN, row.index)) + 1, u'\0');
        text.resize(size_t(SendMessageW(m_list, LB_GETTEXT, WPARAM(row.index), LPARAM(text.data()))));
        EXPECT_EQ(row.texts[0], text);
        EXPECT_EQ(row.lParam, 1000 + row.index);
        // The state reads 2 for the selected row and 0 for the others.
        EXPECT_EQ(row.state, row.index == 10 ? 2u : 0u);
        EXPECT_EQ(row.screen.left, client.left);
    }
    // Selecting row 10 may have scrolled the list, so the first row in view is asked for and not
    // taken to be 0.
    int top = int(Send(m_list, LB_GETTOPINDEX, 0));
    EXPECT_EQ(rows[size_t(top)].screen.top, client.top);
    EXPECT_EQ(rows[size_t(top) + 1].screen.top, rows[size_t(top)].screen.bottom);
    EXPECT_FALSE(Auto_ListTapItem(m_list, 12));
    // The dialog is a window but not a list, so it yields no rows and no error.
    EXPECT_TRUE(Auto_ListGetItems(GetParent(m_list)).empty());
}

TEST_F(ListBoxInput, KindsNotBuiltAreRefusedAtCreation)
{
    HWND parent = Create(WS_VISIBLE);
    const struct {
        LPCWSTR cls;
        DWORD style;
        bool made;
    } kinds[] = {
        {u"ListBox", LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, true},
        {u"ListBox", LBS_OWNERDRAWFIXED, false},
        {u"ListBox", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, false},
        {u"ListBox", LBS_MULTIPLESEL, false},
        {u"ListBox", LBS_EXTENDEDSEL, false},
        {u"ListBox", LBS_MULTICOLUMN, false},
        {u"ComboBox", CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS | WS_VSCROLL, true},
        {u"ComboBox", CBS_SIMPLE, false},
        {u"ComboBox", CBS_DROPDOWN, false},
        {u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, false},
    };
    // Counted after the parent exists. A combo box keeps its dropped list in a window of its own,
    // which a refused creation must not leave behind.
    int windows = WindowsOfThisThread();
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.style);
        HWND control = CreateWindowExW(0, kind.cls, u"", WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 80, 60, parent,
                                       HMENU(intptr_t(5)), kInstance, nullptr);
        EXPECT_EQ(control != nullptr, kind.made);
        DestroyWindow(control);
    }
    EXPECT_EQ(WindowsOfThisThread(), windows) << "no dropped list left behind";
}

}  // namespace
