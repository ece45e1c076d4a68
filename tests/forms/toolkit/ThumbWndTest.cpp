// The thumbnail grid as a person uses it: keys, taps, the scroll bar and
// pans move the focus and the page; deleting refocuses; the cells, grid
// lines and film strips are checked by pixels and screenshots.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "core/framework/Global.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/ThumbWnd.h"
#include "platform/loader.h"
#include "support/CStringText.h"

namespace thumbwnd_test {

using namespace toolkit_fixtures;

// The kind sits in the high word and the format in the low word, so code that looks at the kind
// alone sees a video whatever the file really holds.
constexpr MEDIA_TYPE kVideoType = (MEDIA_KIND_VIDEO << 16) | 1;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kGridLine = 0xC0C0C0;
// COLORREF keeps red in the low byte, so this is 0x0000FF, while DrawTarget::At gives red in the
// high byte. Pixel converts between the two before a comparison.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

CFileItem *PlainItem(const std::u16string &path, DWORD kind = FILE_ENTRY_FILE)
{
    // Each caller appends the new item to a CFileList at once, and nothing in these tests deletes
    // it directly.
    auto *item = new CFileItem;
    item->m_strPath = path.c_str();
    item->m_nEntryKind = kind;
    return item;
}

CThumbItem *PictureItem(const std::u16string &path, MEDIA_TYPE type = MEDIA_TYPE_GIF)
{
    auto *item = new CThumbItem;
    item->m_strPath = path.c_str();
    item->m_nType = type;
    return item;
}

// Items "\i0", "\i1", ... so a test can tell which one a cell shows.
void FillPlain(CFileList &list, int count)
{
    // Two digits are written for each item, so item 7 is "\i07" and item 13 is "\i13". Number
    // reads fixed positions, which holds for lists of up to 100 items.
    for (int i = 0; i < count; ++i)
        list.Append(PlainItem(u"\\i" + std::u16string(1, u'0' + i / 10) + std::u16string(1, u'0' + i % 10)));
}

int Number(const CFileItem *item)
{
    // An empty cell gives -1, which no real item can have, so tests can compare an empty cell and
    // a filled one in the same way.
    if (!item)
        return -1;
    // Characters 2 and 3 are the digits: "\i13" gives 1 * 10 + 3 = 13. The path must have the form
    // that FillPlain writes.
    std::u16string path = S(item->m_strPath);
    return (path[2] - u'0') * 10 + (path[3] - u'0');
}

struct FocusChange {
    bool tapped;
    POINT point;
    int code;
};

// A grid that notes what its hooks are told.
class ProbeGrid : public CThumbWnd {
public:
    ProbeGrid(BOOL bar, BOOL cellMode) : CThumbWnd(bar, cellMode) {}

    void OnFocusChanged(const POINT *tap, int code) override
    {
        // A null tap means that the focus moved without a tap. The point is then stored as zero,
        // so tests look at tapped before they trust it.
        changes.push_back({tap != nullptr, tap ? *tap : POINT{}, code});
    }
    void OnItemActivate() override { ++activations; }
    void DrawFolderCaption(const THUMB_CELL_TEXT *text) override
    {
        drawn.push_back(u"folder " + S(text->text));
    }
    void DrawSpecialEntry(const THUMB_CELL_TEXT *text, BOOL kind3) override
    {
        drawn.push_back(std::u16string(kind3 ? u"photo" : u"video") + u" [" + S(text->text) + u"]");
    }
    void DrawItemContent(HDC, const RECT *, int cell) override
    {
        // The drawing hooks only take notes and do not call the base class, so these cells show no
        // caption or content on the screen. The cell number counts within the page, and
        // GetVisibleItem turns it into the list's item.
        drawn.push_back(u"content " + S(GetVisibleItem(cell)->m_strPath));
    }
    void DrawItemNoThumbnail(HDC, const RECT *, int cell) override
    {
        drawn.push_back(u"failed " + S(GetVisibleItem(cell)->m_strPath));
    }

    std::vector<FocusChange> changes;
    std::vector<std::u16string> drawn;
    int activations = 0;
};

// The window procedure is a plain function and has no fixture to write to, so the reports gather
// here. SetUp empties the list, or one test's reports would count in the next.
std::vector<std::pair<WPARAM, LPARAM>> g_markLeft;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MMS_THUMB_MARK_LEFT)
        g_markLeft.emplace_back(wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Serves the thumbnail decodes: a failure marker for paths that hold
// "broken", nothing for "empty", else the file itself.
PACKED_DIB *LoadOrFail(LPCWSTR path, SIZE *box, MEDIA_TYPE)
{
    std::u16string text(path);
    // The marker and the null pointer are different answers: the marker sends the cell to
    // DrawItemNoThumbnail, null sends it to DrawItemContent. EntriesWithoutPicturesGoToTheirHooks
    // depends on this difference.
    if (text.find(u"broken") != std::u16string::npos)
        return PACKED_DIB_MARKER_1;
    if (text.find(u"empty") != std::u16string::npos)
        return nullptr;
    // The picture fills the box it is asked for, so the middle of the cell is sure to be green.
    // Green has the same value in either byte order, so the order of the channels does not matter
    // here.
    PACKED_DIB *dib = Image_AllocDib(box->cx, box->cy, 24);
    if (dib)
        Dib_Fill(dib, 0x00, 0x80, 0x00);
    return dib;
}


// A full-screen parent on the 240 x 320 screen holding one grid over a
// list the test fills.
class ThumbGrid : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_markLeft.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = thumbwnd_test::ParentProc;
        // The white brush gives the parent a known background, which the pixel tests expect
        // wherever no cell or line is drawn.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"ThumbGridParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        // Key presses go to the active window's focus, so the parent has to be active before a
        // grid inside it can receive them.
        Auto_Activate(parent);
    }
    void TearDown() override
    {
        // The order matters: the grid holds a pointer to the list and lives in the parent window,
        // so it goes first. The window must be gone before its class can be unregistered.
        grid.reset();
        list.RemoveAll();
        DestroyWindow(parent);
        UnregisterClassW(u"ThumbGridParent", nullptr);
        QVR_Global::UnLoadGestureInterface();
        // A video cell's first frame starts the shared video instance, which
        // the forms library ends when it goes.
        QVR_Global::UninitVideoInstance();
        QVR_Global::DestroyGlobal();
        // The variable belongs to the whole process, so the path to the fake libraries would
        // otherwise stay set for later tests.
        unsetenv("TESSALY_MODULE_PATH");
        ToolkitTest::TearDown();
    }

    // The grid over the list as it stands, index focused.
    void Show(int index, BOOL bar = TRUE, BOOL cellMode = FALSE, RECT rect = {0, 0, 240, 320}, int rows = 4,
              int columns = 3, int inset = 5)
    {
        // When a test calls Show twice, the new object is constructed before the old one is
        // destroyed, but its windows are created only afterwards, so two grids never share the
        // parent.
        grid = std::make_unique<ProbeGrid>(bar, cellMode);
        ASSERT_TRUE(grid->Create(parent, &rect, nullptr, rows, columns));
        ASSERT_TRUE(grid->SetFileList(&list, index, inset, TRUE));
        Auto_RunUntilIdle();
        // Whatever the hooks were told while the grid opened is dropped, so the counts in a test
        // start at its own first action.
        grid->changes.clear();
    }

    void Press(UINT vk) { Auto_KeyPress(vk); }
    // Cells are numbered by their place on the page, row by row. With three columns the item
    // behind a cell is First() * 3 + i, so the same cell shows another item after a scroll.
    HWND Cell(int i) const { return grid->m_cells[size_t(i)]->m_hWnd; }
    int First() { return grid->m_pPager->GetFirstRow(); }
    int ScrollPos() { return GetScrollPos(grid->m_hWnd, SB_VERT); }
    // What the parent's surface holds at a point of its client area (the
    // screen's point too: the parent covers the screen from its corner),
    // whatever the shell puts over it.
    COLORREF Pixel(int x, int y)
    {
        // A single pixel is copied out of the parent's own surface, and its 0xRRGGBB value is
        // rebuilt as a COLORREF: 0xFF0000 becomes RGB(255, 0, 0), which is 0x0000FF.
        DrawTarget one(1, 1);
        HDC dc = GetDC(parent);
        BitBlt(one.Dc(), 0, 0, 1, 1, dc, x, y, SRCCOPY);
        ReleaseDC(parent, dc);
        uint32_t rgb = one.At(0, 0);
        return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }

    HWND parent = nullptr;
    CFileList list;
    std::unique_ptr<ProbeGrid> grid;
};

// ---- Pager -------------------------------------------------------------------------

TEST_F(ThumbGrid, PagerKeepsIndexVisibleAndClampsItsRows)
{
    FillPlain(list, 20);
    CGridPager pager(4, 3);
    EXPECT_FALSE(pager.SetList(nullptr, 0));
    EXPECT_EQ(pager.GetRowCount(), 0);
    // Twenty items in three columns make seven rows, of which four show. Item 12 is in row 4, so
    // the first row becomes 4 - 3 = 1; item 11 is in row 3 and needs 0; item 19 is in row 6 and
    // needs 3.
    struct {
        int index;
        BOOL result;
        int first;
    } const places[] = {{12, TRUE, 1}, {11, TRUE, 0}, {0, TRUE, 0}, {19, TRUE, 3}, {20, FALSE, 0}, {-1, FALSE, 0}};
    for (const auto &c : places) {
        // Each case starts from row 2 to show that the old position does not count: item 12 would
        // already be visible from there, yet the first row still becomes 1.
        pager.SetFirstRow(2);
        EXPECT_EQ(pager.SetList(&list, c.index), c.result) << c.index;
        EXPECT_EQ(pager.GetFirstRow(), c.first) << c.index;
    }
    // The last call was refused for index -1, but the pager has taken the list all the same and
    // counts its rows.
    EXPECT_EQ(pager.GetRowCount(), 7);

    // SetFirstRow allows more than scrolling does: row 6 starts at item 18, which exists, though a
    // full page would stop at row 3. A negative row changes nothing, and row 7 would start at item
    // 21, so it goes back to 0.
    pager.SetFirstRow(6);
    EXPECT_EQ(pager.GetFirstRow(), 6) << "row 6 still reaches item 18";
    pager.SetFirstRow(-2);
    EXPECT_EQ(pager.GetFirstRow(), 6);
    pager.SetFirstRow(7);
    EXPECT_EQ(pager.GetFirstRow(), 0) << "row 7 would start past the list";

    // The steps build on each other from row 0. Scrolling down stops at 7 - 4 = 3, so asking for 5
    // from row 2 moves 1. The result is the number of rows really moved, and a negative count
    // moves none.
    struct {
        bool down;
        int n;
        int moved;
        int first;
    } const scrolls[] = {{true, 2, 2, 2}, {true, 5, 1, 3}, {true, 1, 0, 3}, {false, -1, 0, 3},
                         {true, -1, 0, 3}, {false, 10, 3, 0}, {false, 1, 0, 0}};
    for (const auto &s : scrolls) {
        EXPECT_EQ(s.down ? pager.ScrollDown(s.n) : pager.ScrollUp(s.n), s.moved) << s.down << " " << s.n;
        EXPECT_EQ(pager.GetFirstRow(), s.first);
    }
    EXPECT_EQ(Number(pager.GetItemAt(3, 2)), 11);
    // Items exist at the places these would compute to, 12 for row 4 and 3 for column 3, so the
    // pager has to check the page's bounds and not only the list's.
    EXPECT_EQ(pager.GetItemAt(4, 0), nullptr) << "below the page";
    EXPECT_EQ(pager.GetItemAt(0, 3), nullptr);
    EXPECT_EQ(pager.GetItemAt(0, -1), nullptr);

    CFileList small;
    // Ten items make exactly four rows. Row 1 would start at an existing item, but a list that
    // fits on one page stays at row 0.
    FillPlain(small, 10);
    pager.SetList(&small, 0);
    EXPECT_EQ(pager.ScrollDown(1), 0) << "a list on one page does not scroll";
    pager.SetFirstRow(1);
    EXPECT_EQ(pager.GetFirstRow(), 0);
    EXPECT_EQ(Number(pager.GetItemAt(3, 0)), 9);
    EXPECT_EQ(pager.GetItemAt(3, 1), nullptr);
}

TEST_F(ThumbGrid, PagerDeletionGivesTheCellToFocus)
{
    struct {
        const char *name;
        int count;
        int first;
        int row, column;
        int result;
        int firstAfter;
        // The result is the cell to focus after the page has settled. In the second case 13 items
        // from row 1 put item 5 in cell 2; twelve remain, the page returns to row 0, and item 6,
        // now at index 5, is in cell 5.
        int shownThere;  // the item number the result cell shows; -1 none
    } const cases[] = {
        {"last item, page scrolls up", 13, 1, 3, 0, 11, 0, 11},
        {"middle item, page scrolls up", 13, 1, 0, 2, 5, 0, 6},
        {"middle item, no scroll", 14, 1, 1, 0, 3, 1, 7},
        {"multiple left, rows below the page", 19, 1, 3, 0, 9, 1, 13},
        {"last of a page-sized list", 10, 0, 3, 0, 8, 0, 8},
        {"multiple left at the top", 10, 0, 1, 1, 4, 0, 5},
        {"only item", 1, 0, 0, 0, 0, 0, -1},
        {"no item there", 10, 0, 3, 1, -1, 0, 0},
    };
    for (const auto &c : cases) {
        CFileList items;
        FillPlain(items, c.count);
        CGridPager pager(4, 3);
        pager.SetList(&items, 0);
        pager.SetFirstRow(c.first);
        int before = items.GetCount();
        EXPECT_EQ(pager.DeleteItemAt(c.row, c.column, FALSE), c.result) << c.name;
        EXPECT_EQ(items.GetCount(), before - (c.result >= 0 ? 1 : 0)) << c.name;
        EXPECT_EQ(pager.GetFirstRow(), c.firstAfter) << c.name;
        // A refused deletion gives -1, which is no cell, so the first cell is checked instead: it
        // must still show item 0.
        int cell = std::max(c.result, 0);
        EXPECT_EQ(Number(pager.GetItemAt(cell / 3, cell % 3)), c.shownThere) << c.name;
    }

    CFileList entries;
    entries.Append(PlainItem(u"", FILE_ENTRY_TAKE_PHOTO));
    CGridPager pager(4, 3);
    pager.SetList(&entries, 0);
    EXPECT_EQ(pager.DeleteItemAt(0, 0, TRUE), -1) << "only files and folders go from the device";
    EXPECT_EQ(entries.GetCount(), 1);
    // With FALSE the entry only leaves the list, which is allowed for a capture entry. The result
    // is 0 although the list is now empty, so 0 does not promise that an item is there.
    EXPECT_EQ(pager.DeleteItemAt(0, 0, FALSE), 0);
}

// ---- Keys, scroll bar and pans ------------------------------------------------------

TEST_F(ThumbGrid, TenItemsStopAtTheLastAndDownFindsTheLastRowsItem)
{
    FillPlain(list, 10);
    Show(9);
    ASSERT_EQ(GetFocus(), Cell(9));
    Press(VK_RIGHT);
    EXPECT_EQ(grid->GetFocusedItemIndex(), 9) << "Right from the last item";
    Press(VK_DOWN);
    EXPECT_EQ(grid->GetFocusedItemIndex(), 9) << "the bottom row cannot scroll";
    // Straight down from 7 and 8 would be items 10 and 11, which do not exist. The last row holds
    // only item 9, so the focus goes there instead of staying.
    for (int from : {7, 8}) {
        grid->FocusItem(from);
        ASSERT_EQ(grid->m_nFocused, from);
        Press(VK_DOWN);
        EXPECT_EQ(grid->m_nFocused, 9) << "down from " << from;
        EXPECT_EQ(GetFocus(), Cell(9));
    }
    grid->FocusItem(0);
    grid->changes.clear();
    // Neither key can move the focus from the first cell, yet each one is reported, so the hook
    // cannot take a call as proof that the focus changed.
    Press(VK_LEFT);
    Press(VK_UP);
    EXPECT_EQ(grid->m_nFocused, 0);
    ASSERT_EQ(grid->changes.size(), 2u) << "every arrow tells the hook";
    EXPECT_FALSE(grid->changes[0].tapped);
    Press(VK_RETURN);
    EXPECT_EQ(grid->activations, 1);
}

TEST_F(ThumbGrid, FourteenItemsScrollByRowsAndWrapWithTheWheelKey)
{
    FillPlain(list, 14);
    // Fourteen items make five rows, so the page can scroll by one. Item 10 is in the bottom row
    // with First() at 0; Down brings in the next row, and the same cell then shows item 3 + 10 =
    // 13.
    Show(10);
    Press(VK_DOWN);
    EXPECT_EQ(First(), 1);
    EXPECT_EQ(grid->m_nFocused, 10) << "the focus stays in its cell";
    EXPECT_EQ(grid->GetFocusedItemIndex(), 13);
    EXPECT_EQ(ScrollPos(), 1);
    // Three presses climb through cells 7, 4 and 1 without scrolling, because the focus moves
    // within the page as long as there is a row above it.
    Press(VK_UP);
    Press(VK_UP);
    Press(VK_UP);
    EXPECT_EQ(First(), 1);
    EXPECT_EQ(grid->m_nFocused, 1);
    Press(VK_UP);
    EXPECT_EQ(First(), 0) << "up from the top row scrolls";
    EXPECT_EQ(grid->m_nFocused, 1);
    Press(VK_LEFT);
    Press(VK_LEFT);
    EXPECT_EQ(grid->m_nFocused, 0);

    // FocusItem takes a cell of the page, not an index in the list. Right from item 11 goes to
    // item 12, which after the scroll by one row is in cell 12 - 3 = 9.
    grid->FocusItem(11);
    Press(VK_RIGHT);
    EXPECT_EQ(First(), 1) << "right past the page's last cell scrolls";
    EXPECT_EQ(grid->m_nFocused, 9);
    EXPECT_EQ(grid->GetFocusedItemIndex(), 12);
    // With First() at 1, cell 0 shows item 3. Left goes to item 2, so the page scrolls up and the
    // focus lands in cell 2.
    grid->FocusItem(0);
    Press(VK_LEFT);
    EXPECT_EQ(First(), 0);
    EXPECT_EQ(grid->m_nFocused, 2) << "left from cell 0 goes to the top row's end";

    grid->GoToFirst();
    grid->GoToLast();
    EXPECT_EQ(First(), 1);
    EXPECT_EQ(grid->GetFocusedItemIndex(), 13);
    EXPECT_EQ(ScrollPos(), 1);

    // The wheel key arms the wrap for the next release: Down acts as Right,
    // Up as Left, and each wraps at its end.
    auto wheel = [&](UINT vk) {
        // Focus is asked for again before each message, since a move can hand it to another cell.
        // The arrow itself acts on its release.
        SendMessageW(GetFocus(), WM_KEYDOWN, THUMB_KEY_WRAP, 0);
        SendMessageW(GetFocus(), WM_KEYDOWN, vk, 0);
        SendMessageW(GetFocus(), WM_KEYUP, vk, 0);
    };
    wheel(VK_DOWN);
    EXPECT_EQ(grid->GetFocusedItemIndex(), 0) << "from the last item to the first";
    EXPECT_EQ(First(), 0);
    wheel(VK_UP);
    EXPECT_EQ(grid->GetFocusedItemIndex(), 13) << "from the first item to the last";
    wheel(VK_UP);
    EXPECT_EQ(grid->GetFocusedItemIndex(), 12) << "Up in wrap mode is Left";
    // An ordinary Up moves a whole row again, from item 12 to item 9. If the wrap had stayed armed
    // it would have gone to 11.
    Press(VK_UP);
    EXPECT_EQ(grid->GetFocusedItemIndex(), 9) << "the release ended the wrap";
    grid->GoToFirst();
    Press(VK_UP);
    EXPECT_EQ(grid->GetFocusedItemIndex(), 0) << "no wrap without the wheel key";
}

TEST_F(ThumbGrid, AReleaseWithoutItsPressDoesNothing)
{
    FillPlain(list, 10);
    Show(4);
    // A release can reach a window that never saw the press, for instance when the focus changed
    // while the key was down. The cell and the grid must both ignore it.
    SendMessageW(Cell(4), WM_KEYUP, VK_RIGHT, 0);
    SendMessageW(grid->m_hWnd, WM_KEYUP, VK_DOWN, 0);
    EXPECT_EQ(grid->m_nFocused, 4);
    EXPECT_TRUE(grid->changes.empty());
    SendMessageW(Cell(4), WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(Cell(4), WM_KEYUP, VK_RIGHT, 0);
    // The first release moved the focus to cell 5, so a further release arrives there. The press
    // is used up, and the focus must not go on to cell 6.
    SendMessageW(Cell(5), WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(grid->m_nFocused, 5) << "one press, one move";
}

TEST_F(ThumbGrid, TheScrollBarScrollsAndPullsTheFocusOntoAnItem)
{
    FillPlain(list, 14);
    Show(11);
    // The low word is the scroll code and the high word the position. From row 1, cell 11 would
    // show item 14, which does not exist, so the focus falls back to the last item, 13, in cell
    // 10.
    SendMessageW(grid->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1), 0);
    EXPECT_EQ(First(), 1);
    EXPECT_EQ(ScrollPos(), 1);
    EXPECT_EQ(grid->m_nFocused, 10) << "cell 11 shows nothing now";
    EXPECT_EQ(GetFocus(), Cell(10));
    EXPECT_FALSE(IsWindowVisible(Cell(11)));
    ASSERT_EQ(grid->changes.size(), 1u);
    SendMessageW(grid->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1), 0);
    EXPECT_EQ(grid->changes.size(), 1u) << "the same position moves nothing";
    SendMessageW(grid->m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(First(), 0);
    SendMessageW(grid->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(First(), 1) << "a page down stops at the last row";
    EXPECT_EQ(ScrollPos(), 1);
}

TEST_F(ThumbGrid, APanPagesByOneRowLessThanAPage)
{
    // The path must be set before LoadGestureInterface runs, because the fake gesture library is
    // found through it.
    setenv("TESSALY_MODULE_PATH",
           (std::string(TESSALY_LIB_DIR) + "/fakes/gestures:" + TESSALY_LIB_DIR + "/fakes/physicsengine").c_str(), 1);
    ASSERT_TRUE(QVR_Global::LoadGestureInterface());
    auto closedCount = reinterpret_cast<int (*)(HGESTUREINFO *)>(reinterpret_cast<void *>(
        GetProcAddressW(QVR_Global::GetGlobal()->m_hGestureLib, u"FakeGestures_ClosedCount")));
    ASSERT_NE(closedCount, nullptr);
    FillPlain(list, 30);
    Show(0);
    HWND hwnd = grid->m_hWnd;
    // The window is captured by reference, so after hwnd is given the second grid further down,
    // the same lambda sends its gestures there.
    auto gesture = [&](DWORD id, DWORD flags, int y) {
        GESTUREINFO info{sizeof info, flags, id, hwnd, POINTS{100, SHORT(y)}, 0, 0, 0, 0};
        SendMessageW(hwnd, WM_GESTURE, id, reinterpret_cast<LPARAM>(&info));
        Auto_RunUntilIdle();
    };
    // One pan is four gestures: begin, two moves and end. pan(200, 150) goes through 200, 150 and
    // 100, so the finger moves up 100 pixels in all.
    auto pan = [&](int from, int to) {
        gesture(GID_PAN, GF_BEGIN, from);
        gesture(GID_PAN, 0, to);
        gesture(GID_PAN, 0, to + (to - from));
        gesture(GID_PAN, GF_END, to + (to - from));
    };
    int closedBefore = closedCount(nullptr);
    // Thirty items make ten rows, so the last full page starts at row 6. Steps of 4 - 1 = 3 reach
    // 3 and 6, keeping one row of the old page in view, and the third pan has nowhere to go.
    pan(200, 150);
    EXPECT_EQ(First(), 3) << "finger up: down the list by rows - 1";
    EXPECT_EQ(ScrollPos(), 3);
    pan(200, 150);
    EXPECT_EQ(First(), 6);
    pan(200, 150);
    EXPECT_EQ(First(), 6) << "already at the end";
    pan(100, 180);
    EXPECT_EQ(First(), 3) << "finger down: up the list";
    gesture(GID_SCROLL, 0, 0);
    // Four pans of four gestures and the single GID_SCROLL make 17. Pans that could not scroll
    // still count, because their handles have to be closed too.
    EXPECT_EQ(closedCount(nullptr) - closedBefore, 17) << "every handled gesture closes its handle";

    // Without a scroll bar the grid leaves pans alone.
    Show(0, FALSE);
    hwnd = grid->m_hWnd;
    closedBefore = closedCount(nullptr);
    pan(200, 150);
    EXPECT_EQ(First(), 0);
    EXPECT_EQ(closedCount(nullptr), closedBefore);
}

// ---- Taps ----------------------------------------------------------------------------

TEST_F(ThumbGrid, TapsFocusAndActivateOrComeAsGestures)
{
    FillPlain(list, 10);
    Show(0);
    RECT cell4 = Auto_GetRect(Cell(4));
    POINT centre{(cell4.left + cell4.right) / 2, (cell4.top + cell4.bottom) / 2};
    Auto_ClickAt(centre);
    EXPECT_EQ(grid->m_nFocused, 4);
    ASSERT_EQ(grid->changes.size(), 1u);
    EXPECT_TRUE(grid->changes[0].tapped);
    EXPECT_EQ(grid->changes[0].point.x, centre.x) << "the tap in screen coordinates";
    EXPECT_EQ(grid->changes[0].point.y, centre.y);
    EXPECT_EQ(grid->changes[0].code, MK_LBUTTON);
    EXPECT_EQ(grid->activations, 1);
    // The drag ends 100 pixels below the centre, well beyond half a cell's height, so the release
    // falls outside the cell that was pressed and must not activate it.
    Auto_Drag(centre, POINT{centre.x, centre.y + 100}, 4);
    EXPECT_EQ(grid->activations, 1) << "released outside its cell";

    setenv("TESSALY_MODULE_PATH",
           (std::string(TESSALY_LIB_DIR) + "/fakes/gestures:" + TESSALY_LIB_DIR + "/fakes/physicsengine").c_str(), 1);
    // Loading the interface while the grid is open changes how the existing cells take taps: from
    // here the press is left to the gesture messages, so that one touch does not act twice.
    ASSERT_TRUE(QVR_Global::LoadGestureInterface());
    grid->changes.clear();
    RECT cell5 = Auto_GetRect(Cell(5));
    Auto_ClickAt(POINT{cell5.left + 10, cell5.top + 10});
    EXPECT_EQ(grid->m_nFocused, 4) << "a plain press is not a tap under gestures";
    GESTUREINFO hold{sizeof hold, 0, GID_HOLD, Cell(5), POINTS{SHORT(cell5.left + 10), SHORT(cell5.top + 10)},
                     0, 0, 0, 0};
    SendMessageW(Cell(5), WM_GESTURE, GID_HOLD, reinterpret_cast<LPARAM>(&hold));
    EXPECT_EQ(grid->m_nFocused, 5);
    ASSERT_EQ(grid->changes.size(), 1u);
    // The code tells the hook where the tap came from: MK_LBUTTON for the mouse press earlier, the
    // gesture's id here. The point is in screen coordinates in both cases.
    EXPECT_EQ(grid->changes[0].code, GID_HOLD);
    EXPECT_EQ(grid->changes[0].point.x, cell5.left + 10);
}

// ---- Deleting --------------------------------------------------------------------------

TEST_F(ThumbGrid, DeletingRemovesTheFileAndRefocuses)
{
    for (int i = 0; i < 13; ++i) {
        std::string name = "f" + std::to_string(i) + ".txt";
        device.WriteFile("My Documents/Grid/" + name, "x");
        list.Append(PlainItem(u"\\My Documents\\Grid\\" + std::u16string(name.begin(), name.end())));
    }
    device.WriteFile("My Documents/Grid/Sub/inner.txt", "x");
    list.Append(PlainItem(u"\\My Documents\\Grid\\Sub", FILE_ENTRY_FOLDER));
    list.Append(PlainItem(u"", FILE_ENTRY_TAKE_PHOTO));
    auto exists = [&](const std::string &name) {
        return std::filesystem::exists(device.Host("My Documents/Grid/" + name));
    };
    // The list holds 15 entries: files 0 to 12, then the folder, then the capture entry. Item 12
    // is in row 4, so the page starts at row 1 and the focus is in cell 9.
    Show(12);
    ASSERT_EQ(First(), 1);
    ASSERT_TRUE(grid->DeleteFocusedItem(TRUE));
    EXPECT_FALSE(exists("f12.txt"));
    EXPECT_EQ(list.GetCount(), 14);
    EXPECT_EQ(First(), 1);
    EXPECT_EQ(S(grid->GetVisibleItem(grid->m_nFocused)->m_strPath), u"\\My Documents\\Grid\\Sub")
        << "the next item takes the place";
    ASSERT_EQ(grid->changes.size(), 1u);
    EXPECT_FALSE(grid->changes[0].tapped);

    ASSERT_TRUE(grid->DeleteFocusedItem(TRUE));
    EXPECT_FALSE(exists("Sub")) << "a folder goes with its contents";
    // Cell 9 keeps the focus through both deletions, because each following entry moves up to
    // index 12. Thirteen entries still need a fifth row, so the page does not scroll.
    EXPECT_EQ(grid->m_nFocused, 9);
    EXPECT_EQ(grid->GetVisibleItem(9)->m_nEntryKind, DWORD(FILE_ENTRY_TAKE_PHOTO));
    EXPECT_FALSE(grid->DeleteFocusedItem(TRUE)) << "a capture entry has no file";
    EXPECT_EQ(list.GetCount(), 13);

    grid->FocusItem(0);
    ASSERT_EQ(S(grid->GetVisibleItem(0)->m_strPath), u"\\My Documents\\Grid\\f3.txt");
    // Cell 0 shows f3 because the page starts at row 1. After the removal twelve entries are left,
    // the page goes back to row 0, and f4, now at index 3, is in cell 3.
    ASSERT_TRUE(grid->DeleteFocusedItem(FALSE));
    EXPECT_TRUE(exists("f3.txt")) << "only the list forgets it";
    EXPECT_EQ(First(), 0) << "twelve left fill the first page";
    EXPECT_EQ(grid->m_nFocused, 3) << "the next item, where the scroll put it";
    EXPECT_EQ(S(grid->GetVisibleItem(3)->m_strPath), u"\\My Documents\\Grid\\f4.txt");
    EXPECT_EQ(GetFocus(), Cell(3));
}

// ---- Painting ------------------------------------------------------------------------

TEST_F(ThumbGrid, AMarkedItemIsFramedRedAndLeavingItIsReported)
{
    FillPlain(list, 6);
    Show(0, TRUE, TRUE);
    grid->SetItemMark(0, 1);
    grid->FocusItem(0);
    Auto_RunUntilIdle();
    auto frame = [&](int cell) {
        RECT r = Auto_GetRect(Cell(cell));
        // The sample lies a little inside the cell's left edge, on its frame. Cell mode draws this
        // frame for each cell: red for a focused marked item, blue for another focused one, grey
        // without the focus.
        return Pixel(r.left + 2, r.top + 5);
    };
    EXPECT_EQ(frame(0), kRed);
    EXPECT_EQ(frame(1), kGridLine) << "an unfocused cell's frame";
    Press(VK_RIGHT);
    Auto_RunUntilIdle();
    ASSERT_EQ(g_markLeft.size(), 1u);
    // The message carries the item that was left and the mark it had, here item 0 with mark 1.
    EXPECT_EQ(g_markLeft[0].first, WPARAM(0));
    EXPECT_EQ(g_markLeft[0].second, LPARAM(1));
    EXPECT_EQ(frame(1), kBlue);
    EXPECT_EQ(frame(0), kGridLine);
    // Left leaves item 1, which has no mark, and sends nothing. Down then leaves item 0 again,
    // which makes the second report.
    Press(VK_LEFT);
    Press(VK_DOWN);
    EXPECT_EQ(g_markLeft.size(), 2u) << "only leaving the marked item counts";
    RECT r = Auto_GetRect(Cell(3));
    EXPECT_EQ(Pixel(r.left - 1, r.top + 5), 0xFFFFFFu) << "cells are framed boxes without grid lines";
}

TEST_F(ThumbGrid, GridLinesRunBetweenTheCells)
{
    FillPlain(list, 12);
    Show(0, FALSE);
    // 240 x 320 in 4 x 3 cells of 79 x 79 and a line after each.
    int w = 0, h = 0;
    grid->GetCellSize(&w, &h);
    ASSERT_EQ(w, 79);
    ASSERT_EQ(h, 79);
    for (int y : {79, 159, 239, 319})
        for (int x : {0, 100, 238})
            EXPECT_EQ(Pixel(x, y), kGridLine) << x << ", " << y;
    for (int x : {79, 159})
        for (int y : {0, 200, 318})
            EXPECT_EQ(Pixel(x, y), kGridLine) << x << ", " << y;
    // Three columns of 79 and a line each would be exactly 240, but the last line is not drawn, so
    // column 239 stays free. The rows do get one after the last, at y 319.
    EXPECT_NE(Pixel(239, 100), kGridLine) << "no line after the last column";
    EXPECT_EQ(Pixel(40, 40), GetSysColor(COLOR_HIGHLIGHT)) << "the focused cell";
    EXPECT_EQ(Pixel(120, 40), 0xFFFFFFu);
    EXPECT_EQ(Auto_GetRect(Cell(4)).left, 80);
    EXPECT_EQ(Auto_GetRect(Cell(4)).top, 80);
}

TEST_F(ThumbGrid, AVideoCellHasAFilmStripWithHoles)
{
    list.Append(PictureItem(u"\\My Documents\\v.3gp", kVideoType));
    list.Append(PlainItem(u"\\My Documents\\a.txt"));
    Show(0);
    struct {
        const char *name;
        RECT box;
        RECT clipped;  // left out of the region; empty for none
        int cell;
    } const cases[] = {
        {"whole box", {0, 0, 70, 70}, {}, 0},
        {"region with a hole", {0, 0, 70, 70}, {20, 0, 50, 70}, 0},
        {"box too small for holes", {0, 0, 70, 13}, {}, 0},
        {"empty box", {10, 10, 10, 10}, {}, 0},
        {"not a video", {0, 0, 70, 70}, {}, 1},
    };
    for (const auto &c : cases) {
        DrawTarget target(70, 70);
        RECT all{0, 0, 70, 70};
        // The target starts black, so a pixel that should not be painted is simply expected to be
        // 0, also for the cell that is no video.
        FillRect(target.Dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        HRGN region = CreateRectRgn(c.box.left, c.box.top, c.box.right, c.box.bottom);
        HRGN clip = CreateRectRgn(c.clipped.left, c.clipped.top, c.clipped.right, c.clipped.bottom);
        // An empty clip rectangle removes nothing and leaves the whole box. The other one cuts
        // columns 20 to 49 out, and the strip must not paint there.
        CombineRgn(region, region, clip, RGN_DIFF);
        grid->DrawCellBackground(target.Dc(), region, nullptr, c.cell);
        DeleteObject(region);
        DeleteObject(clip);

        bool video = c.cell == 0 && c.box.bottom > c.box.top;
        // A box 70 high has bands of 10 rows and holes 4 * 10 / 6 = 6 wide. At 13 high the band is
        // 1 and the side 4 / 6 = 0, so there are no holes and no division by the side may happen.
        int height = c.box.bottom - c.box.top, band = height / 7, side = 4 * band / 6;
        int wrong = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 70; ++x) {
                COLORREF expected = 0;
                bool inBox = x < c.box.right && y < c.box.bottom;
                bool clipped = x >= c.clipped.left && x < c.clipped.right && y >= c.clipped.top &&
                               y < c.clipped.bottom;
                int bandTop = y < band ? 0 : height - band;
                bool inBand = y < band || (y >= height - band && y < height);
                if (video && inBox && !clipped && inBand) {
                    // The top margin is rounded up: (10 + 5) / 6 = 2, so holes fill rows 2 to 7 of
                    // a band. Across, they repeat every 12 pixels, six white and then six grey.
                    int dy = y - bandTop - (band + 5) / 6;
                    bool hole = side > 0 && dy >= 0 && dy < side && x % (2 * side) < side;
                    expected = hole ? 0xFFFFFF : kGrey;
                }
                // Mismatches are added up and checked once per case, or one wrong band would print
                // hundreds of failures.
                wrong += target.At(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST_F(ThumbGrid, AVideoInAGridThirtyPixelsHighPaints)
{
    device.WriteFile("My Documents/v.gif", SolidGif(60, 40, 0x0000FF));
    list.Append(PictureItem(u"\\My Documents\\v.gif", kVideoType));
    list.Append(PictureItem(u"\\My Documents\\v.gif", kVideoType));
    // The second entry takes the focus, so cell 0 is checked without the highlight. Four columns
    // in 240 and three rows in 30, less a line each, give the 59 x 9 cells.
    Show(1, FALSE, FALSE, RECT{0, 0, 240, 30}, 3, 4, 0);
    UpdateWindow(parent);
    Auto_RunUntilIdle();
    // Cells of 59 x 9: a band of one pixel row, too thin for holes.
    RECT r = Auto_GetRect(Cell(0));
    ASSERT_EQ(r.bottom - r.top, 9);
    for (int x = r.left; x < r.right; ++x) {
        EXPECT_EQ(Pixel(x, r.top), kGrey) << x;
        EXPECT_EQ(Pixel(x, r.bottom - 1), kGrey) << x;
    }
    // The GIF's 0x0000FF is blue with red in the high byte, and as a COLORREF blue reads 0xFF0000.
    EXPECT_EQ(Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), 0xFF0000u) << "the picture between";
}

TEST_F(ThumbGrid, EntriesWithoutPicturesGoToTheirHooks)
{
    // The grid's decodes now go through LoadOrFail, so the paths need no real files. The pointer
    // lives in the shared global and is set back to null at the end.
    QVR_Global::GetGlobal()->m_pfnLoadDib = reinterpret_cast<FARPROC>(reinterpret_cast<void *>(&LoadOrFail));
    list.Append(PlainItem(u"\\My Documents\\Trips\\", FILE_ENTRY_FOLDER));
    list.Append(PlainItem(u"\\My Documents", FILE_ENTRY_PARENT));
    list.Append(PlainItem(u"", FILE_ENTRY_TAKE_PHOTO));
    list.Append(PlainItem(u"", FILE_ENTRY_RECORD_VIDEO));
    list.Append(PictureItem(u"\\broken.jpg"));
    list.Append(PictureItem(u"\\empty.jpg"));
    list.Append(PlainItem(u"\\song.mp3"));
    list.Append(PictureItem(u"\\fine.jpg"));
    Show(0);
    // Notes from the first painting are dropped and each cell is invalidated once. The comparison
    // then also fails if a hook is called twice for the same cell.
    grid->drawn.clear();
    for (int i = 0; i < 8; ++i)
        InvalidateRect(Cell(i), nullptr, TRUE);
    Auto_RunUntilIdle();
    // A folder shows the last part of its path without the closing backslash, and the parent entry
    // shows "..". The picture that decodes well is in no line, because it reaches no hook.
    std::vector<std::u16string> expected = {
        u"folder Trips", u"folder ..", u"photo []", u"video []",
        u"failed \\broken.jpg", u"content \\empty.jpg", u"content \\song.mp3",
    };
    // Cells are separate windows and may paint in any order, so both lists are sorted before they
    // are compared.
    std::sort(expected.begin(), expected.end());
    std::sort(grid->drawn.begin(), grid->drawn.end());
    EXPECT_EQ(grid->drawn, expected);
    RECT fine = Auto_GetRect(Cell(7));
    EXPECT_EQ(Pixel((fine.left + fine.right) / 2, (fine.top + fine.bottom) / 2), RGB(0, 0x80, 0));
    QVR_Global::GetGlobal()->m_pfnLoadDib = nullptr;
}

TEST_F(ThumbGrid, HiddenPathsAreLeftOutOfTheGrid)
{
    // The filter has to be stored before Show, because the grid removes the hidden entries from
    // the list when it receives it.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_MEDIA_PICKER_FILTER, CString(u"\\i01;\\I03"), TRUE));
    FillPlain(list, 5);
    // Index 4 was valid for five items, but only 0, 2 and 4 remain. It is lowered to the last
    // index, 2, which happens to show item 4.
    Show(4);
    EXPECT_EQ(list.GetCount(), 3) << "entries with and without their ';', any case";
    EXPECT_EQ(Number(grid->GetVisibleItem(1)), 2);
    EXPECT_EQ(grid->m_nFocused, 2) << "the index is kept in the shorter list's range";
    EXPECT_EQ(Number(grid->GetVisibleItem(grid->m_nFocused)), 4);
}

TEST_F(ThumbGrid, ScreenshotsOfPicturesAndAVideoInBothOrientations)
{
    const uint32_t colours[] = {0xFF0000, 0x00A000, 0x0000FF, 0xFFA000, 0x800080, 0x00A0A0};
    for (int i = 0; i < 6; ++i) {
        std::string name = "p" + std::to_string(i) + ".gif";
        // The second picture is 40 wide and 60 high, the others are 80 wide, so narrow and wide
        // shapes are both fitted. Each is one solid colour, which lets the centre alone identify
        // it.
        device.WriteFile("My Documents/" + name, SolidGif(i == 1 ? 40 : 80, 60, colours[i]));
        list.Append(PictureItem(u"\\My Documents\\" + std::u16string(name.begin(), name.end()),
                                i == 4 ? kVideoType : MEDIA_TYPE_GIF));
    }
    list.Append(PlainItem(u"\\My Documents\\Folder", FILE_ENTRY_FOLDER));
    Show(0);
    for (int turn = 0; turn < 2; ++turn) {
        if (turn == 1) {
            Auto_Rotate();
            // The parent is a plain window of the test and is resized here by hand. The grid then
            // learns its new size through Move, which also swaps the page to 3 rows of 4.
            MoveWindow(parent, 0, 0, 320, 240, TRUE);
            RECT rect{0, 0, 320, 240};
            grid->Move(&rect);
            EXPECT_EQ(grid->m_pPager->m_nRows, 3);
            EXPECT_EQ(grid->m_pPager->m_nColumns, 4);
            Auto_RunUntilIdle();
        }
        std::string png = testing::TempDir() + (turn ? "thumbgrid_320x240.png" : "thumbgrid_240x320.png");
        ASSERT_TRUE(Auto_SaveScreenshot(png.c_str()));
        // The size is read from the saved file by an outside program, so the machine that runs the
        // tests needs it at this path.
        std::string size = HostOutput("/usr/bin/identify -format '%wx%h' '" + png + "'");
        EXPECT_EQ(size, turn ? "320x240" : "240x320");
        for (int i = 0; i < 6; ++i) {
            RECT r = Auto_GetRect(Cell(i));
            int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            uint32_t c = colours[i];
            EXPECT_EQ(Pixel(cx, cy), RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF)) << "cell " << i << " turn " << turn;
        }
        RECT video = Auto_GetRect(Cell(4));
        EXPECT_EQ(Pixel(video.left + 5, video.top + 5), kGrey) << "the video's film strip";
    }
}

}  // namespace thumbwnd_test
