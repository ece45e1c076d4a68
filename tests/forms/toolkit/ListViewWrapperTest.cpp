// The list view wrapper on real controls: where it is created, the subclass
// that hands messages to the object, the column and item records it sends,
// selection and scrolling, and reading texts of any length.
#include <memory>
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "forms/toolkit/ListView.h"
#include "support/CStringText.h"

namespace list_view_wrapper_tests {

// A wrapper that keeps a copy of the records the control was sent.
class RecordingListView : public CListView {
public:
    // One LVM_INSERTCOLUMNW as it reached the control. The text is copied into a string of its
    // own, so a test can read it after the sender's record and buffer are gone.
    struct Column {
        WPARAM index;
        UINT mask;
        int fmt;
        int cx;
        std::u16string text;
        // Counts the terminator: "Pic" is sent with 4, and a column without text with 0.
        int cchTextMax;
    };
    std::vector<Column> columns;
    // One entry for each LVM_GETITEMTEXTW, in the order sent, so the retries inside a single
    // GetItemTextString call can be counted along with the buffer size each one offered.
    std::vector<int> textBufferSizes;
    // The lParam of each LVM_ENSUREVISIBLE: whether a partly shown row will do.
    std::vector<LPARAM> ensureVisible;
    int destroyed = 0;

protected:
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before the base class handles it, so a column that the control then refuses is
        // in the list as well. A null text is stored as "<null>", because a string cannot be built
        // from a null pointer and an empty one would look like an empty heading.
        if (msg == LVM_INSERTCOLUMNW) {
            auto *c = reinterpret_cast<const LVCOLUMNW *>(lParam);
            columns.push_back({wParam, c->mask, c->fmt, c->cx, c->pszText ? c->pszText : u"<null>", c->cchTextMax});
        }
        if (msg == LVM_GETITEMTEXTW)
            textBufferSizes.push_back(reinterpret_cast<const LVITEMW *>(lParam)->cchTextMax);
        if (msg == LVM_ENSUREVISIBLE)
            ensureVisible.push_back(lParam);
        // Counts only a control that dies before its object. Once the base part of the object is
        // being destroyed, virtual calls no longer reach this override.
        if (msg == WM_DESTROY)
            ++destroyed;
        return CListView::WindowProc(hwnd, msg, wParam, lParam);
    }
};

class ListViewWrapper : public ToolkitTest {
protected:
    void SetUp() override
    {
        // The result of RegisterClassW is not looked at: the class outlives a single test, so
        // registering it again in the same process fails while the class stays usable. The ASSERT
        // on the window covers both steps.
        ToolkitTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"ListViewWrapperParent";
        RegisterClassW(&wc);
        // A popup without border or caption has its client area equal to its window rectangle.
        // Child positions can therefore be computed as plain offsets from (10, 20).
        parent = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 10, 20, 200, 150, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent);
    }
    void TearDown() override
    {
        // A test may have destroyed the parent itself, as the last one here does.
        if (IsWindow(parent))
            DestroyWindow(parent);
        ToolkitTest::TearDown();
    }

    // A report list in the parent with two columns and rows "row 0" ...
    void Fill(CListView &list, int rows)
    {
        // The ASSERTs in this helper end only the helper and need it to return void; the calling
        // test goes on. Row i gets the letter 'A' + i, so up to 26 rows have capital letters, and
        // item data 100 + i, which keeps row 0 apart from a row without data.
        RECT area{0, 0, 200, 100};
        ASSERT_TRUE(list.Create(parent, nullptr, &area, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 77, 0));
        // The two columns go through the two overloads, which differ in whether the text or the
        // picture flag comes last.
        ASSERT_TRUE(list.InsertColumn(0, 100, FALSE, u"Name"));
        ASSERT_TRUE(list.InsertColumn(1, 100, u"Number", FALSE));
        for (int i = 0; i < rows; ++i) {
            std::u16string text = u"row " + std::u16string(1, char16_t(u'A' + i));
            ASSERT_EQ(list.AddItem(i, 0, text.c_str(), -1, 100 + i), i);
        }
    }

    static RECT WindowRect(HWND hwnd)
    {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }

    HWND parent = nullptr;
};

bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ListViewWrapper, CreatesInTheRectTheParentOrTheWholeScreen)
{
    // Without rectangle and parent the control covers the screen.
    CListView alone;
    ASSERT_TRUE(alone.Create(nullptr, nullptr, nullptr, WS_POPUP, 0, 0));
    EXPECT_TRUE(SameRect(WindowRect(alone.GetHwnd()),
                         RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
    WCHAR className[32] = {};
    GetClassNameW(alone.GetHwnd(), className, 32);
    EXPECT_EQ(std::u16string(className), u"SysListView32");

    // Without a rectangle the control fills its parent: 10 + 200 = 210 and 20 + 150 = 170.
    CListView child;
    ASSERT_TRUE(child.Create(parent, nullptr, nullptr, WS_CHILD, 5, WS_EX_CLIENTEDGE));
    EXPECT_TRUE(SameRect(WindowRect(child.GetHwnd()), RECT{10, 20, 210, 170}));
    EXPECT_EQ(GetDlgCtrlID(child.GetHwnd()), 5);
    EXPECT_EQ(GetParent(child.GetHwnd()), parent);
    EXPECT_TRUE(GetWindowLongW(child.GetHwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    CListView placed;
    // A given rectangle is relative to the parent's client area and holds edges, not a size: left
    // 3 + 10 = 13, top 4 + 20 = 24, right 53 + 10 = 63, bottom 64 + 20 = 84.
    RECT area{3, 4, 53, 64};
    ASSERT_TRUE(placed.Create(parent, nullptr, &area, WS_CHILD, 6, 0));
    EXPECT_TRUE(SameRect(WindowRect(placed.GetHwnd()), RECT{13, 24, 63, 84}));
}

TEST_F(ListViewWrapper, AFailedCreateLeavesTheObjectUnbound)
{
    CListView list;
    // The parent handle names no window, so the creation fails. After that the object must answer
    // each call with 0 instead of sending messages to a null window.
    EXPECT_FALSE(list.Create(reinterpret_cast<HWND>(uintptr_t(0x7777)), nullptr, nullptr, WS_CHILD, 1, 0));
    EXPECT_EQ(list.GetHwnd(), nullptr);
    EXPECT_EQ(list.SelectItem(0), 0);
    EXPECT_EQ(list.GetItemData(0), 0);
    // The old content shows that the output string is emptied even when there is no control to
    // read from.
    CString text(u"stale");
    EXPECT_EQ(list.GetItemTextString(0, 0, &text), 0);
    EXPECT_EQ(S(text), u"");
}

TEST_F(ListViewWrapper, BothColumnOrdersSendTheSameRecord)
{
    RecordingListView list;
    ASSERT_TRUE(list.Create(parent, nullptr, nullptr, WS_CHILD | LVS_REPORT, 1, 0));
    // The calls come in pairs, one for each overload, with the same text and flag. A TRUE flag
    // must arrive as LVCFMT_IMAGE and FALSE as LVCFMT_LEFT; a null text must leave LVCF_TEXT out
    // of the mask.
    EXPECT_TRUE(list.InsertColumn(0, 60, TRUE, u"Pic"));
    EXPECT_TRUE(list.InsertColumn(1, 70, u"Pic", TRUE));
    EXPECT_TRUE(list.InsertColumn(2, 80, FALSE, u"Name"));
    EXPECT_TRUE(list.InsertColumn(3, 90, u"Name", FALSE));
    EXPECT_TRUE(list.InsertColumn(4, 40, FALSE, nullptr));
    EXPECT_TRUE(list.InsertColumn(5, 45, nullptr, TRUE));
    ASSERT_EQ(list.columns.size(), 6u);

    const UINT withText = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    const UINT withoutText = LVCF_FMT | LVCF_WIDTH;
    const RecordingListView::Column expected[] = {
        {0, withText, LVCFMT_IMAGE, 60, u"Pic", 4},     {1, withText, LVCFMT_IMAGE, 70, u"Pic", 4},
        {2, withText, LVCFMT_LEFT, 80, u"Name", 5},     {3, withText, LVCFMT_LEFT, 90, u"Name", 5},
        {4, withoutText, LVCFMT_LEFT, 40, u"<null>", 0}, {5, withoutText, LVCFMT_IMAGE, 45, u"<null>", 0},
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto &got = list.columns[i];
        EXPECT_EQ(got.index, expected[i].index);
        EXPECT_EQ(got.mask, expected[i].mask);
        EXPECT_EQ(got.fmt, expected[i].fmt);
        EXPECT_EQ(got.cx, expected[i].cx);
        EXPECT_EQ(got.text, expected[i].text);
        EXPECT_EQ(got.cchTextMax, expected[i].cchTextMax);
        // The width is also read back from the control, which shows that the record was accepted
        // and not only sent.
        EXPECT_EQ(SendMessageW(list.GetHwnd(), LVM_GETCOLUMNWIDTH, i, 0), expected[i].cx);
    }
    // The control refuses a negative index.
    EXPECT_FALSE(list.InsertColumn(-1, 10, FALSE, u"x"));
    EXPECT_FALSE(list.InsertColumn(-1, 10, u"x", FALSE));
}

TEST_F(ListViewWrapper, AddItemInsertsRowsAndSetsSubItems)
{
    CListView list;
    Fill(list, 2);
    // Column 0 inserts a row, a higher column sets the text of an existing one. The first call
    // fills column 1 of "row B"; the second inserts at index 1 and pushes "row B" with its text
    // and data down to row 2. The last two name a missing row and a missing column, so the count
    // ends at 2 + 1 = 3.
    EXPECT_EQ(list.AddItem(1, 1, u"555-1234", -1, 0), 1);
    EXPECT_EQ(list.AddItem(1, 0, u"between", 3, 0), 1);
    EXPECT_EQ(list.AddItem(7, 2, u"nowhere", -1, 0), -1);
    EXPECT_EQ(list.AddItem(2, 2, u"no column", -1, 0), -1);

    EXPECT_EQ(SendMessageW(list.GetHwnd(), LVM_GETITEMCOUNT, 0, 0), 3);
    WCHAR text[32] = {};
    // The result is the length without the terminator.
    EXPECT_EQ(list.GetItemText(2, 1, text, 32), 8);
    EXPECT_EQ(std::u16string(text), u"555-1234");
    EXPECT_EQ(list.GetItemText(1, 0, text, 32), 7);
    EXPECT_EQ(std::u16string(text), u"between");

    EXPECT_EQ(list.GetItemData(0), 100);
    EXPECT_EQ(list.GetItemData(2), 101);
    // Item data 0 and image -1 were left out of the record, an image set.
    EXPECT_EQ(list.GetItemData(1), 0);
    EXPECT_EQ(list.GetItemData(9), 0);
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 1;
    ASSERT_TRUE(SendMessageW(list.GetHwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.iImage, 3);
}

TEST_F(ListViewWrapper, SelectItemSelectsFocusesAndScrollsOnlyToARealRow)
{
    RecordingListView list;
    Fill(list, 20);
    HWND hwnd = list.GetHwnd();
    ASSERT_EQ(SendMessageW(hwnd, LVM_GETTOPINDEX, 0, 0), 0);

    // 25 is past the last row, 19, and -2 is before the first. A refused index must change neither
    // selection nor scroll position and must not even send LVM_ENSUREVISIBLE.
    EXPECT_EQ(list.SelectItem(25), 0);
    EXPECT_EQ(list.SelectItem(-2), 0);
    EXPECT_TRUE(list.ensureVisible.empty());
    EXPECT_EQ(SendMessageW(hwnd, LVM_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessageW(hwnd, LVM_GETSELECTEDCOUNT, 0, 0), 0);

    EXPECT_NE(list.SelectItem(19), 0);
    // FALSE asks for the whole row, so a row cut off at the lower edge is scrolled in fully.
    EXPECT_EQ(list.ensureVisible, std::vector<LPARAM>{FALSE});
    EXPECT_EQ(SendMessageW(hwnd, LVM_GETITEMSTATE, 19, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    int top = int(SendMessageW(hwnd, LVM_GETTOPINDEX, 0, 0));
    int perPage = int(SendMessageW(hwnd, LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_GT(top, 0);
    // The last row wholly in view is top + perPage - 1; with 5 rows to a page and row 15 on top,
    // that would be 19.
    EXPECT_LE(19, top + perPage - 1);
}

TEST_F(ListViewWrapper, GetSelectedItemReadsTheSelectedRowIntoTheCallersRecord)
{
    CListView list;
    Fill(list, 3);
    WCHAR buffer[16] = {};
    LVITEMW item{};
    // The caller chooses mask and buffer; the index is overwritten. 42 would show an index left
    // alone: with no selection it becomes -1, later the selected row.
    item.iItem = 42;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.pszText = buffer;
    item.cchTextMax = 16;
    EXPECT_EQ(list.GetSelectedItem(&item), 0);
    EXPECT_EQ(item.iItem, -1);

    ASSERT_NE(list.SelectItem(2), 0);
    EXPECT_NE(list.GetSelectedItem(&item), 0);
    EXPECT_EQ(item.iItem, 2);
    EXPECT_EQ(std::u16string(buffer), u"row C");
    EXPECT_EQ(item.lParam, 102);
}

TEST_F(ListViewWrapper, GetItemTextStringReadsLongTextsWhole)
{
    RecordingListView list;
    Fill(list, 1);
    // The buffer starts at 256 characters and doubles while the text fills it. 254 characters and
    // the terminator take 255, so one read is enough. 255 fill the buffer exactly, which looks the
    // same as a text that was cut, so a second read with 512 has to decide.
    const struct {
        size_t length;
        std::vector<int> reads;
    } cases[] = {
        {10, {256}},
        {254, {256}},
        {255, {256, 512}},
        {300, {256, 512}},
        {1100, {256, 512, 1024, 2048}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        std::u16string text(c.length, u'w');
        // A different last character makes a lost or shifted end visible in the comparison.
        text.back() = u'!';
        ASSERT_EQ(list.AddItem(0, 1, text.c_str(), -1, 0), 0);
        // Drops the sizes of the previous case, so only the reads of the next call are compared.
        list.textBufferSizes.clear();
        CString out(u"stale");
        EXPECT_EQ(list.GetItemTextString(0, 1, &out), int(c.length));
        EXPECT_EQ(S(out), text);
        EXPECT_EQ(list.textBufferSizes, c.reads);
    }
}

TEST_F(ListViewWrapper, TheControlGoesWithTheObjectOrBeforeIt)
{
    // Held by pointer so that the object can be deleted in the middle of the test, while the
    // parent still lives.
    auto list = std::make_unique<RecordingListView>();
    Fill(*list, 1);
    HWND hwnd = list->GetHwnd();
    list.reset();
    EXPECT_FALSE(IsWindow(hwnd));

    // Destroyed with its parent first, the control leaves the object
    // unbound, and deleting the object touches no window.
    RecordingListView survivor;
    Fill(survivor, 1);
    // Destroying a window destroys its children, so the control receives WM_DESTROY while its
    // object is alive. The object's destructor runs later, at the end of the test.
    DestroyWindow(parent);
    EXPECT_EQ(survivor.destroyed, 1);
    EXPECT_EQ(survivor.GetHwnd(), nullptr);
}

}  // namespace list_view_wrapper_tests
