// The list view: rows and their order, states and what the parent hears of
// them, deletion, the pen and keys, owner draw, row heights and the
// automation's reach into it.
#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "../dialogs/DialogFixture.h"
#include "platform/commctrl.h"

using namespace dlgtest;
using namespace wmtest;

namespace {

// A notification as the parent heard it, copied out of its record.
struct Heard {
    UINT code = 0;
    // -1 also stands for a click on no row, and for notifications that carry no item.
    int item = -1;
    // For NM_CUSTOMDRAW this holds the drawing stage instead of a state.
    UINT newState = 0;
    UINT oldState = 0;
    // For GN_CONTEXTMENU this is a point on the screen, as the test of holding a row checks.
    POINT pt{};
    LPARAM lParam = 0;
};

// Shared by ParentProc, which records into it and calls its hooks, and the tests, which set the
// hooks and read the records. The fixture replaces it with an empty one before and after each
// test.
struct ParentState {
    std::vector<Heard> heard;
    // Its result is the answer to WM_NOTIFY; when it is not set, the answer is 0.
    std::function<LRESULT(const NMHDR &)> answer;
    std::function<void(const DRAWITEMSTRUCT &)> draw;
    // Plain copies: the numbers stay good after the call, but the hDC in them is for use during
    // WM_DRAWITEM only.
    std::vector<DRAWITEMSTRUCT> draws;
    int measures = 0;
    HWND forwardTo = nullptr;  // the press a window holding the capture passes on
};

ParentState g_parent;

// The code decides which structure follows the header, so it must be looked at before the cast.
// The fields are copied because the record belongs to the sender and cannot be relied on after the
// message.
Heard Copy(const NMHDR &hdr)
{
    Heard h;
    h.code = hdr.code;
    switch (hdr.code) {
    case NM_CLICK:
    case NM_RETURN: {
        const auto &nm = reinterpret_cast<const NMITEMACTIVATE &>(hdr);
        h.item = nm.iItem;
        h.pt = nm.ptAction;
        h.lParam = nm.lParam;
        break;
    }
    case GN_CONTEXTMENU: {
        const auto &nm = reinterpret_cast<const NMRGINFO &>(hdr);
        h.item = int(nm.dwItemSpec);
        h.pt = nm.ptAction;
        break;
    }
    case NM_CUSTOMDRAW:
        h.newState = reinterpret_cast<const NMCUSTOMDRAW &>(hdr).dwDrawStage;
        break;
    // These carry a bare NMHDR. Falling through to the default would read past the end of it.
    case NM_SETFOCUS:
    case NM_KILLFOCUS:
        break;
    // Any other code is read as an NMLISTVIEW. A notification with a different record needs a case
    // of its own above.
    default: {
        const auto &nm = reinterpret_cast<const NMLISTVIEW &>(hdr);
        h.item = nm.iItem;
        h.newState = nm.uNewState;
        h.oldState = nm.uOldState;
        h.pt = nm.ptAction;
        h.lParam = nm.lParam;
        break;
    }
    }
    return h;
}

void ForwardPress(HWND from, WPARAM wParam, LPARAM lParam)
{
    // The macros keep the sign, which matters because a window with the capture also gets points
    // to the left of it or above it.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    MapWindowPoints(from, g_parent.forwardTo, &pt, 1);
    // Posted, not sent, so the target handles the press only after this window has finished with
    // its own.
    PostMessageW(g_parent.forwardTo, WM_LBUTTONDOWN, wParam, MAKELPARAM(pt.x, pt.y));
}

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NOTIFY: {
        const auto &hdr = *reinterpret_cast<const NMHDR *>(lParam);
        // Recorded before the hook runs. The hook may delete rows or destroy the list, and the
        // notifications this causes then follow in the order they were raised.
        g_parent.heard.push_back(Copy(hdr));
        return g_parent.answer ? g_parent.answer(hdr) : 0;
    }
    case WM_DRAWITEM: {
        const auto &item = *reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        g_parent.draws.push_back(item);
        if (g_parent.draw)
            g_parent.draw(item);
        return TRUE;
    }
    case WM_MEASUREITEM:
        // Counted but never filled in: the owner-draw test expects that the list does not ask for
        // a height.
        ++g_parent.measures;
        return TRUE;
    case WM_LBUTTONDOWN:
        // A press that reaches the parent in the ordinary way is not passed on; the parent must
        // hold the capture.
        if (g_parent.forwardTo && GetCapture() == hwnd)
            ForwardPress(hwnd, wParam, lParam);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

const LPCWSTR kParentClass = u"ListViewTestParent";
constexpr int kListId = 7;
constexpr DWORD kReport = WS_CHILD | WS_VISIBLE | LVS_REPORT;

// Keeps the order in which they were heard, so a test can compare the sequence of the codes it
// cares about and ignore the rest.
std::vector<UINT> Codes(const std::vector<Heard> &heard, std::initializer_list<UINT> wanted)
{
    std::vector<UINT> out;
    for (const Heard &h : heard)
        if (std::find(wanted.begin(), wanted.end(), h.code) != wanted.end())
            out.push_back(h.code);
    return out;
}

// Returns copies, so the result stays good when g_parent.heard is cleared. Check the size before
// indexing it.
std::vector<Heard> Of(UINT code)
{
    std::vector<Heard> out;
    for (const Heard &h : g_parent.heard)
        if (h.code == code)
            out.push_back(h);
    return out;
}

void AddColumn(HWND list, int width, std::u16string text)
{
    LVCOLUMNW column{LVCF_WIDTH | LVCF_TEXT, 0, width, text.data(), 0, 0};
    int count = 0;
    // Finds the number of columns by asking for widths until one answers 0, then adds at that
    // index. A column of zero width would end the count early.
    while (SendMessageW(list, LVM_GETCOLUMNWIDTH, WPARAM(count), 0) > 0)
        ++count;
    ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(count), LPARAM(&column)), count);
}

// Answers the row where the item landed, which in a sorted list need not be `at`. The text is
// taken by value because pszText needs a pointer that is not const.
int Insert(HWND list, int at, std::u16string text, LPARAM data = 0)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = text.data();
    item.lParam = data;
    return int(SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&item)));
}

std::u16string Text(HWND list, int row, int subItem = 0)
{
    // Zeroed, so a refused read gives an empty string. At most 63 characters come back; the test
    // of long texts uses its own buffers.
    char16_t buffer[64] = {};
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
    return buffer;
}

std::vector<std::u16string> Texts(HWND list)
{
    std::vector<std::u16string> texts;
    int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        texts.push_back(Text(list, i));
    return texts;
}

// `mask` names the bits to change and `state` their new values, so a state of 0 with LVIS_SELECTED
// in the mask deselects. Row -1 means every row.
BOOL SetState(HWND list, int row, UINT state, UINT mask)
{
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    return BOOL(SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item)));
}

UINT StateOf(HWND list, int row)
{
    return UINT(SendMessageW(list, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED | LVIS_FOCUSED));
}

RECT RowOnScreen(HWND list, int row)
{
    // The left field carries the LVIR code in, and the message overwrites it with the rectangle.
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(&r)));
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

class ListViewTest : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        g_parent = ParentState{};
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = kParentClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    void TearDown() override
    {
        // The order matters. The parents take their list views with them, so no control still uses
        // an image list when those go, and no window of the class is left when it is unregistered.
        // g_parent comes last because the dying lists still notify ParentProc.
        for (HWND hwnd : m_parents)
            DestroyWindow(hwnd);
        for (HIMAGELIST list : m_lists)
            ImageList_Destroy(list);
        WmTest::TearDown();
        UnregisterClassW(kParentClass, kInstance);
        g_parent = ParentState{};
    }

    // A list view of the style filling a visible top-level parent.
    HWND MakeList(DWORD style, int height = 200, POINT at = {10, 20}, int width = 200)
    {
        HWND parent = CreateWindowExW(0, kParentClass, u"", WS_POPUP | WS_VISIBLE, at.x, at.y, width, height,
                                      nullptr, nullptr, kInstance, nullptr);
        EXPECT_NE(parent, nullptr);
        m_parents.push_back(parent);
        // The most recent parent; m_parents keeps them all for TearDown.
        m_parent = parent;
        HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", style, 0, 0, width, height, parent,
                                    HMENU(intptr_t(kListId)), kInstance, nullptr);
        EXPECT_NE(list, nullptr);
        // Lets the first messages and painting through before the test starts to look.
        Pump();
        return list;
    }

    // No image is ever put in it. The tests want only its size, which sets the height of the rows.
    HIMAGELIST Images(int cx, int cy)
    {
        HIMAGELIST list = ImageList_Create(cx, cy, ILC_COLOR | ILC_MASK, 1, 1);
        EXPECT_NE(list, nullptr);
        m_lists.push_back(list);
        return list;
    }

    std::vector<HWND> m_parents;
    std::vector<HIMAGELIST> m_lists;
    HWND m_parent = nullptr;
};

TEST_F(ListViewTest, InsertionKeepsTheSortOrderTheStyleAsksAtEachInsertion)
{
    struct Case {
        const char *name;
        DWORD style;
        std::vector<std::u16string> inserted;
        std::vector<int> positions;
        std::vector<std::u16string> order;
    } cases[] = {
        {"unsorted: at the index, past the end appends", 0, {u"b", u"a", u"c"}, {0, 0, 2}, {u"a", u"b", u"c"}},
        {"ascending, without case; an equal after its equals", LVS_SORTASCENDING,
         {u"beta", u"Alpha", u"BETA", u"gamma"}, {0, 0, 2, 3}, {u"Alpha", u"beta", u"BETA", u"gamma"}},
        {"descending, whatever the index", LVS_SORTDESCENDING, {u"b", u"c", u"a"}, {0, 0, 2}, {u"c", u"b", u"a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(kReport | c.style);
        // The third insertion gets an index out of range: 9 for the unsorted list, which appends
        // at 2, and -1 for the sorted ones, where the text alone decides. "BETA" then goes after
        // its equal "beta", at 2.
        for (size_t i = 0; i < c.inserted.size(); ++i)
            EXPECT_EQ(Insert(list, i == 2 ? (c.style ? -1 : 9) : 0, c.inserted[i]), c.positions[i]) << i;
        EXPECT_EQ(Texts(list), c.order);
    }

    // A later text change does not move the row.
    HWND list = MakeList(kReport | LVS_SORTASCENDING);
    Insert(list, 0, u"a");
    Insert(list, 0, u"b");
    LVITEMW text{};
    text.pszText = const_cast<LPWSTR>(u"z");
    // "z" replaces "a" on row 0 and stays in front of "b": the order is applied when a row is
    // inserted, not when its text changes.
    EXPECT_TRUE(SendMessageW(list, LVM_SETITEMTEXTW, 0, LPARAM(&text)));
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"z", u"b"}));
}

TEST_F(ListViewTest, TextIsReadToTheBufferAndRefusedWhereThereIsNoRow)
{
    HWND list = MakeList(kReport);
    AddColumn(list, 100, u"Name");
    AddColumn(list, 100, u"Size");
    std::u16string longText(300, u'x');
    ASSERT_EQ(Insert(list, 0, longText), 0);

    // Room for 256 gives 255 characters, 512 gives all 300, and 1 gives none, only the terminator.
    for (int size : {256, 512, 1}) {
        std::u16string buffer(size_t(size), u'?');
        LVITEMW item{};
        item.pszText = buffer.data();
        item.cchTextMax = size;
        int expected = std::min(size - 1, 300);
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 0, LPARAM(&item)), expected) << size;
        // The buffer started full of question marks, so a null found here was written by the call.
        EXPECT_EQ(buffer[size_t(expected)], u'\0') << size;
    }

    // Sub-items: one of a row, none of a missing row or column.
    LVITEMW sub{};
    sub.mask = LVIF_TEXT;
    sub.iSubItem = 1;
    sub.pszText = const_cast<LPWSTR>(u"12 KB");
    EXPECT_TRUE(SendMessageW(list, LVM_SETITEMW, 0, LPARAM(&sub)));
    EXPECT_EQ(Text(list, 0, 1), u"12 KB");
    // Row 1 does not exist, as there is only row 0. Next the row is right but column 5 is missing,
    // as there are two columns. Setting a sub-item creates neither.
    sub.iItem = 1;
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMW, 0, LPARAM(&sub)));
    sub.iItem = 0;
    sub.iSubItem = 5;
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMW, 0, LPARAM(&sub)));

    // Callback texts and the A forms are refused.
    LVITEMW callback{};
    callback.mask = LVIF_TEXT;
    callback.pszText = LPSTR_TEXTCALLBACKW;
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&callback)), -1);
    LVITEMW plain{};
    plain.mask = LVIF_TEXT;
    plain.pszText = const_cast<LPWSTR>(u"a");
    // LVM_FIRST + 7 is the A form of the insertion. Its answer of 0 would also be a valid row
    // index, so it takes the count below, still 1, to show that nothing was inserted.
    EXPECT_EQ(SendMessageW(list, LVM_FIRST + 7, 0, LPARAM(&plain)), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(LVM_INSERTITEM, LVM_FIRST + 77);
}

TEST_F(ListViewTest, EveryStateChangeIsAskedAndToldAndOneRowStaysSelected)
{
    HWND list = MakeList(kReport | LVS_SINGLESEL);
    for (int i = 0; i < 4; ++i)
        Insert(list, i, u"row", 100 + i);
    // The insertions may have notified the parent; the sequence compared below starts from here.
    g_parent.heard.clear();

    ASSERT_TRUE(SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED));
    // One call sets two bits on row 2 and must be reported as one change. Under LVS_SINGLESEL it
    // also takes the selection away from row 1.
    ASSERT_TRUE(SetState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(StateOf(list, 1), 0u);
    EXPECT_EQ(StateOf(list, 2), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 2);

    // Row 1 selected; then row 2 asked before row 1 lets go, and told after.
    struct Change {
        UINT code;
        int item;
        UINT oldState;
        UINT newState;
    };
    const Change expected[] = {
        {LVN_ITEMCHANGING, 1, 0, LVIS_SELECTED},
        {LVN_ITEMCHANGED, 1, 0, LVIS_SELECTED},
        {LVN_ITEMCHANGING, 2, 0, LVIS_SELECTED | LVIS_FOCUSED},
        {LVN_ITEMCHANGING, 1, LVIS_SELECTED, 0},
        {LVN_ITEMCHANGED, 1, LVIS_SELECTED, 0},
        {LVN_ITEMCHANGED, 2, 0, LVIS_SELECTED | LVIS_FOCUSED},
    };
    std::vector<Heard> changes;
    for (const Heard &h : g_parent.heard)
        if (h.code == LVN_ITEMCHANGING || h.code == LVN_ITEMCHANGED)
            changes.push_back(h);
    // Asserted, because the loop below indexes both lists together.
    ASSERT_EQ(changes.size(), std::size(expected));
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].code, expected[i].code);
        EXPECT_EQ(changes[i].item, expected[i].item);
        EXPECT_EQ(changes[i].oldState, expected[i].oldState);
        EXPECT_EQ(changes[i].newState, expected[i].newState);
        EXPECT_EQ(changes[i].lParam, 100 + expected[i].item);
    }

    // A refusal leaves everything as it was, and nothing is told.
    g_parent.answer = [](const NMHDR &hdr) -> LRESULT { return hdr.code == LVN_ITEMCHANGING; };
    g_parent.heard.clear();
    EXPECT_FALSE(SetState(list, 2, 0, LVIS_SELECTED));
    EXPECT_EQ(StateOf(list, 2), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(Of(LVN_ITEMCHANGED).empty());

    // Taking the selection is refused when either the row asked or the row
    // that would lose it refuses; the one selected row stays.
    for (int refusing : {1, 2}) {
        SCOPED_TRACE(refusing);
        g_parent.answer = [refusing](const NMHDR &hdr) -> LRESULT {
            return hdr.code == LVN_ITEMCHANGING && reinterpret_cast<const NMLISTVIEW &>(hdr).iItem == refusing;
        };
        g_parent.heard.clear();
        EXPECT_FALSE(SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED));
        EXPECT_EQ(StateOf(list, 1), 0u);
        EXPECT_EQ(StateOf(list, 2), LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
        EXPECT_TRUE(Of(LVN_ITEMCHANGED).empty());
    }
    g_parent.answer = nullptr;

    // A missing row changes nothing, however wide its index.
    const WPARAM wide = WPARAM(1) << 32;
    EXPECT_FALSE(SetState(list, 4, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, wide | 2, LVIS_SELECTED), 0);
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, wide, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_FALSE(SendMessageW(list, LVM_ENSUREVISIBLE, 9, FALSE));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 2);
}

TEST_F(ListViewTest, NextItemSearchesByStateFromAfterTheStart)
{
    HWND list = MakeList(kReport);
    for (int i = 0; i < 5; ++i)
        Insert(list, i, u"row");
    SetState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    SetState(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);

    struct Case {
        // The row itself is not examined: searching for selected rows from 1 gives 3. -1 begins
        // before the first row, and LVNI_ABOVE searches towards the start, so from 4 it gives 3.
        // The two extreme values check that stepping past the start row does not overflow.
        int start;
        UINT flags;
        int found;
    } cases[] = {
        {-1, LVNI_ALL, 0},       {0, LVNI_ALL, 1},         {4, LVNI_ALL, -1},
        {-1, LVNI_SELECTED, 1},  {1, LVNI_SELECTED, 3},    {3, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 3},   {4, LVNI_SELECTED | LVNI_ABOVE, 3},
        {-1, LVNI_SELECTED | LVNI_FOCUSED, 3}, {INT_MAX, LVNI_ALL, -1}, {INT_MIN, LVNI_ABOVE, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(c.start), c.flags), c.found)
            << c.start << " " << c.flags;

    // Every row at once; focus is never given to them all.
    EXPECT_TRUE(SetState(list, -1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 3);
    EXPECT_TRUE(SetState(list, -1, 0, LVIS_SELECTED));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

// Compares by tens only, so 31, 32 and 33 are equal and their order shows whether the sort is
// stable. `sort` is the message's WPARAM, 1 for ascending or -1 for descending.
int ByTens(LPARAM a, LPARAM b, LPARAM sort)
{
    return int(a / 10 - b / 10) * int(sort);
}

TEST_F(ListViewTest, SortItemsIsStableAndTheMarkStaysOnItsRow)
{
    HWND list = MakeList(kReport);
    const LPARAM data[] = {31, 10, 32, 11, 20, 33};
    for (int i = 0; i < 6; ++i)
        Insert(list, i, std::u16string(1, char16_t(u'a' + i)), data[i]);
    SetState(list, 4, LVIS_SELECTED, LVIS_SELECTED);  // "e", 20

    // By tens the order is 10, 11, 20, 31, 32, 33: rows b, d, e, a, c, f. The selected "e" goes
    // from 4 to 2 and takes the mark along.
    EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, 1, LPARAM(&ByTens)));
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"b", u"d", u"e", u"a", u"c", u"f"}));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 2);

    // Not the reverse of the rows above: the tens change places, but equal rows keep their order,
    // so a, c, f come first and b, d last.
    EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, WPARAM(-1), LPARAM(&ByTens)));
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"a", u"c", u"f", u"e", u"b", u"d"}));
    EXPECT_FALSE(SendMessageW(list, LVM_SORTITEMS, 0, 0));
}

TEST_F(ListViewTest, DeletedRowsAreToldWithTheirDataInEachWayTheyGo)
{
    struct Case {
        const char *name;
        // What the parent answers to LVN_DELETEALLITEMS. TRUE means it does not want to hear of
        // each row, so none is told although all of them go.
        LRESULT deleteAllAnswer;
        std::function<void(HWND)> remove;
        // The data of the rows reported by LVN_DELETEITEM, in order. A parent that keeps memory
        // behind lParam frees it here, so each row has to be told with its own value.
        std::vector<LPARAM> told;
        LRESULT left;  // rows after, while the control lives
    } cases[] = {
        {"one row", 0, [](HWND list) { EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 1, 0)); }, {21}, 2},
        {"all rows", 0, [](HWND list) { EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0)); }, {20, 21, 22},
         0},
        {"all rows, the parent answering TRUE", TRUE,
         [](HWND list) { EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0)); }, {}, 0},
        {"the control destroyed", 0, [](HWND list) { EXPECT_TRUE(DestroyWindow(list)); }, {20, 21, 22}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(kReport);
        for (int i = 0; i < 3; ++i)
            Insert(list, i, u"row", 20 + i);
        g_parent.heard.clear();
        LRESULT answer = c.deleteAllAnswer;
        g_parent.answer = [answer](const NMHDR &hdr) { return hdr.code == LVN_DELETEALLITEMS ? answer : 0; };
        c.remove(list);
        std::vector<LPARAM> told;
        for (const Heard &h : Of(LVN_DELETEITEM))
            told.push_back(h.lParam);
        EXPECT_EQ(told, c.told);
        // In the last case the window is gone and there is no count to ask for.
        if (IsWindow(list)) {
            EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), c.left);
        }
    }
    // An empty list has no row 0 to delete.
    EXPECT_FALSE(SendMessageW(MakeList(kReport), LVM_DELETEITEM, 0, 0));
}

TEST_F(ListViewTest, ATapSelectsThenClicksAndEmptySpaceOrTheHeaderDoNot)
{
    HWND list = MakeList(kReport | LVS_SINGLESEL);
    AddColumn(list, 150, u"Name");
    for (int i = 0; i < 3; ++i)
        Insert(list, i, u"row", 40 + i);
    g_parent.heard.clear();

    Auto_ClickAt(Centre(RowOnScreen(list, 1)));
    // A parent that reads the selection in its click handler relies on this order. There is one
    // LVN_ITEMCHANGED, as selection and focus arrive together.
    EXPECT_EQ(Codes(g_parent.heard, {LVN_ITEMCHANGED, NM_CLICK}),
              (std::vector<UINT>{LVN_ITEMCHANGED, NM_CLICK}));
    ASSERT_EQ(Of(NM_CLICK).size(), 1u);
    EXPECT_EQ(Of(NM_CLICK)[0].item, 1);
    EXPECT_EQ(Of(NM_CLICK)[0].lParam, 41);
    EXPECT_EQ(StateOf(list, 1), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 1);
    EXPECT_EQ(GetCapture(), nullptr);

    // Below the last row: a click on nothing, the selection kept.
    g_parent.heard.clear();
    RECT last = RowOnScreen(list, 2);
    // 20 pixels below the last row is still inside the list, which is 200 high.
    Auto_ClickAt(POINT{last.left + 10, last.bottom + 20});
    ASSERT_EQ(Of(NM_CLICK).size(), 1u);
    EXPECT_EQ(Of(NM_CLICK)[0].item, -1);
    EXPECT_TRUE(Of(LVN_ITEMCHANGED).empty());

    // The header band.
    g_parent.heard.clear();
    RECT first = RowOnScreen(list, 0);
    // Two pixels above the first row lies the header, whose presses must not count as clicks on
    // empty space.
    Auto_ClickAt(POINT{first.left + 10, first.top - 2});
    EXPECT_TRUE(Codes(g_parent.heard, {NM_CLICK, LVN_ITEMCHANGED}).empty());

    // A drag from a row begins dragging it instead of clicking.
    g_parent.heard.clear();
    POINT from = Centre(RowOnScreen(list, 0));
    // Twelve pixels sideways in three steps, enough to count as a drag. The press still selected
    // row 0, which is where the keys below begin.
    Auto_Drag(from, POINT{from.x + 12, from.y}, 3);
    ASSERT_EQ(Of(LVN_BEGINDRAG).size(), 1u);
    EXPECT_EQ(Of(LVN_BEGINDRAG)[0].item, 0);
    EXPECT_TRUE(Of(NM_CLICK).empty());
    EXPECT_EQ(GetCapture(), nullptr);

    // Enter: the focused row (the one pressed); Down moves focus and
    // selection first.
    g_parent.heard.clear();
    Auto_KeyPress(VK_DOWN);
    Auto_KeyPress(VK_RETURN);
    // Down took both selection and focus from row 0 to row 1 before Enter was handled, so
    // NM_RETURN names row 1.
    EXPECT_EQ(StateOf(list, 1), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(StateOf(list, 0), 0u);
    ASSERT_EQ(Of(NM_RETURN).size(), 1u);
    EXPECT_EQ(Of(NM_RETURN)[0].item, 1);
}

TEST_F(ListViewTest, AParentThatEmptiesOrDestroysTheListInsideANotificationIsSafe)
{
    struct Case {
        const char *name;
        // The hook acts on the first notification with this code, while the list is in the middle
        // of its own work, and the list must not use its rows or itself afterwards as if nothing
        // had happened.
        UINT when;
        bool destroy;      // else every row is deleted
        UINT deletion = 0;  // the message that starts it; else a tap
    } cases[] = {
        {"rows deleted while a change is asked", LVN_ITEMCHANGING, false},
        {"rows deleted while a change is told", LVN_ITEMCHANGED, false},
        {"destroyed while a change is told", LVN_ITEMCHANGED, true},
        {"destroyed on the click", NM_CLICK, true},
        {"destroyed while a row's deletion is told", LVN_DELETEITEM, true, LVM_DELETEITEM},
        {"destroyed while the first of all rows' deletions is told", LVN_DELETEITEM, true, LVM_DELETEALLITEMS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(kReport | LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
        for (int i = 0; i < 3; ++i)
            Insert(list, i, u"row", i);
        // Read now, since the row may no longer exist when the tap is over.
        POINT tap = Centre(RowOnScreen(list, 1));
        g_parent.heard.clear();
        bool done = false;
        // The hook holds references to `c` and `done`, so it must be taken off before they go out
        // of scope at the end of the round.
        g_parent.answer = [&, list](const NMHDR &hdr) -> LRESULT {
            if (hdr.code != c.when || done)
                return 0;
            // Set before the call below, which sends notifications of its own that come back here;
            // otherwise the hook would act again from inside itself.
            done = true;
            if (c.destroy)
                DestroyWindow(list);
            else
                SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
            return 0;
        };
        if (c.deletion)
            SendMessageW(list, c.deletion, 0, 0);
        else
            Auto_ClickAt(tap);
        EXPECT_TRUE(done);
        if (c.deletion) {
            std::vector<LPARAM> told;
            for (const Heard &h : Of(LVN_DELETEITEM))
                told.push_back(h.lParam);
            // Row 0 was being reported when the list was destroyed. The destruction reports the
            // rows not yet told, 1 and 2, and must not repeat row 0, or its data could be freed
            // twice.
            EXPECT_EQ(told, (std::vector<LPARAM>{0, 1, 2})) << "each row told once";
        }
        EXPECT_EQ(IsWindow(list), !c.destroy);
        if (!c.destroy) {
            EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
        }
        g_parent.answer = nullptr;
    }
}

TEST_F(ListViewTest, AHoldAsksForTheContextMenuAtTheScreenPointAndDoesNotClick)
{
    HWND list = MakeList(kReport | LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
    for (int i = 0; i < 3; ++i)
        Insert(list, i, u"row");
    g_parent.heard.clear();

    POINT held = Centre(RowOnScreen(list, 2));
    Auto_TapAndHold(held);
    // One request only, and holding the pen down must not end in a click when it is lifted.
    ASSERT_EQ(Of(GN_CONTEXTMENU).size(), 1u);
    EXPECT_EQ(Of(GN_CONTEXTMENU)[0].item, 2);
    EXPECT_EQ(Of(GN_CONTEXTMENU)[0].pt.x, held.x);
    EXPECT_EQ(Of(GN_CONTEXTMENU)[0].pt.y, held.y);
    EXPECT_TRUE(Of(NM_CLICK).empty());
    // The row held is the one selected, before the menu is asked for.
    EXPECT_EQ(Codes(g_parent.heard, {LVN_ITEMCHANGED, GN_CONTEXTMENU}).back(), UINT(GN_CONTEXTMENU));
    EXPECT_EQ(StateOf(list, 2), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListViewTest, APressForwardedByAWindowHoldingTheCaptureClicks)
{
    HWND list = MakeList(kReport | LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
    for (int i = 0; i < 3; ++i)
        Insert(list, i, u"level", i);
    g_parent.forwardTo = list;
    // With the capture on the parent, the tap goes there and not to the list. ParentProc then
    // posts the press on in the list's own coordinates.
    SetCapture(m_parent);
    g_parent.heard.clear();

    Auto_ClickAt(Centre(RowOnScreen(list, 1)));
    ASSERT_EQ(Of(NM_CLICK).size(), 1u);
    // The list has to take a posted press like a real one and find the row from the converted
    // point.
    EXPECT_EQ(Of(NM_CLICK)[0].item, 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 1);
}

TEST_F(ListViewTest, OwnerDrawGivesEachVisibleRowItsOwnCleanCall)
{
    // Rows of 20 px in 70 px: rows 0..3 show, the fourth partly.
    HWND list = MakeList(kReport | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS, 70);
    // Only the image height matters here: it makes the rows 20 pixels high.
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(Images(16, 20)));
    AddColumn(list, 200, u"");
    for (int i = 0; i < 10; ++i)
        Insert(list, i, u"row", 500 + i);
    SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);

    // The list was given no font, so this is the one each call should find selected.
    HGDIOBJ listFont = GetStockObject(SYSTEM_FONT);
    LOGFONTW big{};
    big.lfHeight = -20;
    HFONT other = CreateFontIndirectW(&big);
    std::vector<COLORREF> inkFound;
    std::vector<HGDIOBJ> fontFound;
    // Notes the colour and font it finds, then leaves its own behind without restoring them, as a
    // careless parent would. The next row must not inherit them.
    g_parent.draw = [&](const DRAWITEMSTRUCT &item) {
        COLORREF was = SetTextColor(item.hDC, RGB(0, 255, 0));
        inkFound.push_back(was);
        fontFound.push_back(GetCurrentObject(item.hDC, OBJ_FONT));
        SelectObject(item.hDC, other);
    };
    g_parent.draws.clear();
    InvalidateRect(list, nullptr, TRUE);
    // Paints at once, so the four draws are complete before they are counted.
    UpdateWindow(list);

    ASSERT_EQ(g_parent.draws.size(), 4u);
    for (size_t i = 0; i < g_parent.draws.size(); ++i) {
        const DRAWITEMSTRUCT &item = g_parent.draws[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(item.CtlType, UINT(ODT_LISTVIEW));
        EXPECT_EQ(item.CtlID, UINT(kListId));
        EXPECT_EQ(item.itemID, UINT(i));
        EXPECT_EQ(item.itemAction, UINT(ODA_DRAWENTIRE));
        // The list does not have the focus; LVS_SHOWSELALWAYS is what makes row 2 still report
        // itself selected.
        EXPECT_EQ(item.itemState & ODS_SELECTED, i == 2 ? UINT(ODS_SELECTED) : 0u);
        EXPECT_EQ(item.hwndItem, list);
        EXPECT_EQ(item.itemData, ULONG_PTR(500 + i));
        EXPECT_EQ(item.rcItem.top, LONG(20 * i));
        EXPECT_EQ(item.rcItem.bottom - item.rcItem.top, 20);
        EXPECT_EQ(item.rcItem.right - item.rcItem.left, 200);
        // What the call before changed is gone.
        EXPECT_NE(inkFound[i], RGB(0, 255, 0));
        EXPECT_EQ(fontFound[i], listFont);
    }
    // The height comes from the image list, so the parent is not asked for one.
    EXPECT_EQ(g_parent.measures, 0);
    std::vector<Heard> stages = Of(NM_CUSTOMDRAW);
    ASSERT_GE(stages.size(), 2u);
    // Earlier paintings may have added stages of their own, so only the last two are looked at.
    EXPECT_EQ(stages[stages.size() - 2].newState, CDDS_PREPAINT);
    EXPECT_EQ(stages.back().newState, CDDS_POSTPAINT);
    // The hook refers to locals of this test and must be gone before they are.
    g_parent.draw = nullptr;
    DestroyWindow(list);
    DeleteObject(other);
}

TEST_F(ListViewTest, RowsAreAsHighAsTheSmallImagesOrTheFontAndOverflowScrolls)
{
    HWND plain = MakeList(kReport | LVS_NOCOLUMNHEADER);
    Insert(plain, 0, u"row");
    HDC dc = GetDC(plain);
    // Selected by hand so that the metrics are those of the font the list falls back to; the old
    // one goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(plain, dc);

    struct Case {
        int image;  // 0: no image list
        // An image list sets the height exactly, 35 included. Without one it is the font's height
        // and 2 more.
        int height;
    } cases[] = {{32, 32}, {35, 35}, {0, int(metrics.tmHeight) + 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image);
        HWND list = MakeList(kReport | LVS_NOCOLUMNHEADER);
        if (c.image) {
            // No list was set before, so there is no previous handle to answer.
            EXPECT_EQ(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(Images(c.image, c.image))), 0);
        }
        SetLastError(0);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Insert(list, i, u"row"), i);
        EXPECT_EQ(GetLastError(), 0u) << "calls that succeed leave no error behind";
        RECT r = RowOnScreen(list, 1);
        EXPECT_EQ(r.bottom - r.top, c.height);
        // The distance between two tops as well as the height, so a gap between rows would show.
        EXPECT_EQ(r.top - RowOnScreen(list, 0).top, c.height);
    }

    // Nine rows of 35 in 200: five show whole; the bar pages by five and Down
    // past the page scrolls.
    HWND list = MakeList(kReport | LVS_NOCOLUMNHEADER | LVS_SINGLESEL);
    HIMAGELIST images = Images(35, 35);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(images));
    // Setting a list answers the one it replaces, here the same one.
    EXPECT_EQ(HIMAGELIST(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(images))), images);
    for (int i = 0; i < 9; ++i)
        Insert(list, i, u"row");
    EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 5);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    // The range ends at the last index, 8 for nine rows. 200 / 35 gives the page of five.
    EXPECT_EQ(info.nMax, 8);
    EXPECT_EQ(info.nPage, 5u);
    SetFocus(list);
    // Nothing has the focus yet, so the first Down goes to row 0 and the sixth to row 5. A page of
    // five then has to start at row 1 to show it.
    for (int i = 0; i < 6; ++i)
        Auto_KeyPress(VK_DOWN);
    EXPECT_EQ(StateOf(list, 5), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
}

TEST_F(ListViewTest, RectanglesAndHitTestsFollowTheImagesTheColumnAndTheScroll)
{
    HWND list = MakeList(kReport, 100);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(Images(16, 16)));
    AddColumn(list, 120, u"Name");
    for (int i = 0; i < 9; ++i)
        Insert(list, i, u"row");
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, LPARAM(&bounds)));
    // The height of the header. The rectangles and points below are counted from here, so they do
    // not depend on the font.
    int top = bounds.top;
    EXPECT_GT(top, 0);  // under the header

    struct Rect {
        // With rows of 16, row 1 runs from top + 16 to top + 32. The icon takes the first 16
        // pixels across and the label the rest, up to the column's width of 120.
        int code;
        RECT expected;
    } rects[] = {
        {LVIR_BOUNDS, {0, top + 16, 120, top + 32}},
        {LVIR_ICON, {0, top + 16, 16, top + 32}},
        {LVIR_LABEL, {16, top + 16, 120, top + 32}},
    };
    for (const Rect &r : rects) {
        RECT got{r.code, 0, 0, 0};
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, LPARAM(&got)));
        EXPECT_EQ(std::vector<LONG>({got.left, got.top, got.right, got.bottom}),
                  std::vector<LONG>({r.expected.left, r.expected.top, r.expected.right, r.expected.bottom}))
            << r.code;
    }
    RECT none{LVIR_BOUNDS, 0, 0, 0};
    EXPECT_FALSE(SendMessageW(list, LVM_GETITEMRECT, 9, LPARAM(&none)));

    struct Hit {
        POINT pt;
        // A point in the header is on no row: -1, with LVHT_ABOVE as the reason.
        int item;
        UINT flags;
    } hits[] = {
        {{4, top + 20}, 1, LVHT_ONITEMICON},
        {{60, top + 20}, 1, LVHT_ONITEMLABEL},
        {{60, top - 2}, -1, LVHT_ABOVE},
    };
    for (const Hit &h : hits) {
        LVHITTESTINFO info{h.pt, 0, 0, 0};
        EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, LPARAM(&info)), h.item) << h.pt.y;
        EXPECT_EQ(info.flags, h.flags) << h.pt.y;
    }

    // Showing the last row scrolls it to the bottom; the rectangles move.
    int page = int(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 8, FALSE));
    // With nine rows the last page starts at 9 - page; were four rows to fit, that would be row 5,
    // showing 5 to 8.
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 9 - page);
    RECT last{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, 8, LPARAM(&last));
    EXPECT_EQ(last.top, top + 16 * (page - 1));
    LVHITTESTINFO info{POINT{60, top + 4}, 0, 0, 0};
    // The point has not moved, but the row under it has: the hit test has to add the scroll
    // position.
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, LPARAM(&info)), 9 - page);
}

TEST_F(ListViewTest, TheAutomationReadsTheRowsAndTapsOneOutOfView)
{
    HWND list = MakeList(kReport | LVS_SINGLESEL, 120);
    AddColumn(list, 100, u"Name");
    AddColumn(list, 80, u"Size");
    for (int i = 0; i < 12; ++i) {
        Insert(list, i, u"file" + std::u16string(1, char16_t(u'a' + i)), 900 + i);
        LVITEMW sub{};
        sub.mask = LVIF_TEXT;
        sub.iItem = i;
        sub.iSubItem = 1;
        // The digits start again after 9, so row 10 reads "0 KB" and row 11 "1 KB".
        std::u16string size = std::u16string(1, char16_t(u'0' + i % 10)) + u" KB";
        sub.pszText = size.data();
        SendMessageW(list, LVM_SETITEMW, 0, LPARAM(&sub));
    }
    SetState(list, 3, LVIS_SELECTED, LVIS_SELECTED);

    std::vector<AUTO_LIST_ITEM> items = Auto_ListGetItems(list);
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[3].texts, (std::vector<std::u16string>{u"filed", u"3 KB"}));
    EXPECT_EQ(items[3].state, UINT(LVIS_SELECTED));
    EXPECT_EQ(items[11].lParam, 911);
    RECT row = RowOnScreen(list, 11);
    // Row 11 is out of view at this point, yet the automation and the control must agree on where
    // it would be.
    EXPECT_EQ(items[11].screen.top, row.top);

    g_parent.heard.clear();
    // The row has to be scrolled into view before it can be tapped, which the top index and the
    // bar's position confirm below.
    ASSERT_TRUE(Auto_ListTapItem(list, 11));
    ASSERT_EQ(Of(NM_CLICK).size(), 1u);
    EXPECT_EQ(Of(NM_CLICK)[0].item, 11);
    EXPECT_GT(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    EXPECT_FALSE(Auto_ListTapItem(list, 12));

    g_parent.heard.clear();
    // Row 0 is out of view after the tap on 11, so holding it scrolls back to the top.
    ASSERT_TRUE(Auto_ListHoldItem(list, 0));
    ASSERT_EQ(Of(GN_CONTEXTMENU).size(), 1u);
    EXPECT_EQ(Of(GN_CONTEXTMENU)[0].item, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
}

// Owner draw as the forms do it: the highlight on the selected row, the text
// over it.
void DrawRow(const DRAWITEMSTRUCT &item)
{
    bool selected = item.itemState & ODS_SELECTED;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(item.hDC, TRANSPARENT);
    // One digit only, which holds as long as fewer than eleven rows are drawn this way.
    std::u16string text = u"Owner row " + std::u16string(1, char16_t(u'0' + item.itemID));
    RECT r = item.rcItem;
    r.left += 4;
    DrawTextW(item.hDC, text.c_str(), int(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

TEST_F(ListViewTest, TheScreenShowsTheSelectedRowsAndTheHeader)
{
    // Set before the list exists, so that its very first painting already goes through DrawRow.
    g_parent.draw = DrawRow;
    HWND owner = MakeList(kReport | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                          120, POINT{10, 10}, 220);
    SendMessageW(owner, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(Images(16, 20)));
    AddColumn(owner, 200, u"");
    for (int i = 0; i < 4; ++i)
        Insert(owner, i, u"row");
    SetState(owner, 1, LVIS_SELECTED, LVIS_SELECTED);

    // Starts at y 150, below the first list, which ends at 130. Overlapping windows would spoil
    // the pixel counts.
    HWND headed = MakeList(kReport | LVS_SHOWSELALWAYS | LVS_SINGLESEL, 120, POINT{10, 150}, 220);
    // Without this style the highlight need not reach across both columns, and the count over the
    // whole row relies on that.
    SendMessageW(headed, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    AddColumn(headed, 130, u"Name");
    AddColumn(headed, 80, u"Size");
    for (int i = 0; i < 3; ++i)
        Insert(headed, i, u"Picture " + std::u16string(1, char16_t(u'1' + i)));
    SetState(headed, 2, LVIS_SELECTED, LVIS_SELECTED);
    Pump();

    std::string path = ::testing::TempDir() + "listviews.png";
    ASSERT_TRUE(Auto_SaveScreenshot(path.c_str()));
    EXPECT_GT(std::filesystem::file_size(path), 0u);

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    auto area = [](const RECT &r) { return int((r.right - r.left) * (r.bottom - r.top)); };
    RECT selected = RowOnScreen(owner, 1);
    RECT other = RowOnScreen(owner, 2);
    // More than half and not all, because the text is drawn over the highlight.
    EXPECT_GT(CountOnScreen(highlight, selected), area(selected) / 2);
    EXPECT_EQ(CountOnScreen(highlight, other), 0);

    // The header band above the first row, and the whole selected row.
    RECT list = ClientOnScreen(headed);
    RECT band{list.left, list.top, list.right, RowOnScreen(headed, 0).top};
    EXPECT_GT(band.bottom - band.top, 0);
    EXPECT_GT(CountOnScreen(GetSysColor(COLOR_BTNFACE), band), area(band) / 2);
    // Fewer than all the pixels: the header must show something on its background, not only a flat
    // band.
    EXPECT_LT(CountOnScreen(GetSysColor(COLOR_BTNFACE), band), area(band));
    RECT row = RowOnScreen(headed, 2);
    EXPECT_GT(CountOnScreen(highlight, row), area(row) / 2);
    EXPECT_EQ(CountOnScreen(highlight, RowOnScreen(headed, 1)), 0);
    g_parent.draw = nullptr;
}

// The parent here is a dialog, so what it hears is in g_seen and g_handler answers; g_parent takes
// no part.
class ListViewDialog : public DialogTest {};

TEST_F(ListViewDialog, InAModalDialogTapsAndEnterReachTheDialogAsNotifications)
{
    constexpr WORD kId = 10;
    g_handler = [](HWND dlg, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            HWND list = GetDlgItem(dlg, kId);
            for (int i = 0; i < 3; ++i)
                Insert(list, i, u"row", i);
            SetFocus(list);
            // FALSE tells the dialog that the focus has been set already. TRUE would move it to
            // the first tab stop.
            return FALSE;
        }
        if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR *>(lParam)->code == NM_RETURN) {
            // The row is part of the result: 102 means Enter on row 2. Had Enter pressed the
            // default button instead, WM_COMMAND would have ended the dialog with 1.
            EndDialog(dlg, 100 + reinterpret_cast<const NMITEMACTIVATE *>(lParam)->iItem);
            return TRUE;
        }
        if (msg == WM_COMMAND) {
            EndDialog(dlg, 1);
            return TRUE;
        }
        return FALSE;
    };
    DialogDesc desc;
    desc.items = {
        ItemDesc{WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 4, 4, 100, 50, kId,
                 Field::Str(u"SysListView32"), Field::Str(u""), {}},
        Button(IDOK, u"OK", 4, 60, BS_DEFPUSHBUTTON | WS_TABSTOP),
    };
    // Arranged beforehand, because Run does not return until the dialog has ended; the tap and the
    // key are given from inside its message loop.
    AtFirstIdle([](const AUTO_MODAL &modal) {
        HWND list = GetDlgItem(modal.hwnd, kId);
        ASSERT_TRUE(Auto_ListTapItem(list, 2));
        Auto_KeyPress(VK_RETURN);
    });
    EXPECT_EQ(Run(BuildTemplate(desc)), 102);
    std::vector<UINT> codes;
    // The WPARAM of WM_NOTIFY is the id of the control that sent it.
    for (const Event &e : g_seen.Of({WM_NOTIFY}))
        codes.push_back(UINT(e.wParam));
    EXPECT_FALSE(codes.empty());
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](UINT id) { return id == kId; }));
}

TEST_F(ListViewTest, OwnerDataIsRefusedAtCreation)
{
    HWND parent = CreateWindowExW(0, kParentClass, u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, kInstance,
                                  nullptr);
    // Recorded by hand, as this parent was not made by MakeList; TearDown then destroys it before
    // it unregisters the class.
    m_parents.push_back(parent);
    EXPECT_EQ(CreateWindowExW(0, WC_LISTVIEWW, u"", kReport | LVS_OWNERDATA, 0, 0, 100, 100, parent, nullptr,
                              kInstance, nullptr),
              nullptr);
}

}  // namespace
