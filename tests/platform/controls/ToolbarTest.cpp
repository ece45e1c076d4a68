// The toolbar: creation and its refusals, where the buttons lie at both
// DPIs, the button messages, taps, tips on a hold, child windows on the bar,
// and what the screen shows.
#include <filesystem>
#include <string>
#include <vector>

#include "../dialogs/DialogFixture.h"
#include "platform/commctrl.h"
#include "platform/loader.h"
#include "resources/tessaly_res.h"

using namespace dlgtest;
using namespace wmtest;

namespace toolbartest {

// What the toolbar's parent heard.
struct Heard {
    // For WM_NOTIFY the header is copied into hdr, because the pointer in lParam is good only
    // while the message is being handled. For WM_COMMAND hdr stays zero.
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    NMHDR hdr{};
};

// Holds a snapshot of the tip taken during the notice, since the window no longer exists once the
// hold is over.
struct TipSeen {
    bool shown = false;
    std::u16string text;
    RECT rect{};
    COLORREF background = 0;
};

// Gathers what one test's parents hear, in order of arrival. Tests clear it between steps to count
// from zero.
struct ParentLog {
    std::vector<Heard> heard;
    TipSeen tip;  // the tip window as it stood when TTN_SHOW came
};

// Global because ParentProc is a plain function with no access to the fixture; SetUp and TearDown
// both reset it.
ParentLog g_log;

// Logs commands and notices and answers both with 0. When the notice is TTN_SHOW it also looks at
// the tip at once, while the tip is still on the screen.
LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        g_log.heard.push_back(Heard{msg, wParam, lParam, {}});
        return 0;
    case WM_NOTIFY: {
        const NMHDR &hdr = *reinterpret_cast<const NMHDR *>(lParam);
        g_log.heard.push_back(Heard{msg, wParam, lParam, hdr});
        if (hdr.code == TTN_SHOW) {
            HWND tip = Auto_FindWindow(u"tooltips_class32", nullptr);
            g_log.tip.shown = tip && Auto_GetState(tip).visible;
            g_log.tip.text = tip ? Auto_GetText(tip) : u"";
            g_log.tip.rect = Auto_GetRect(tip);
            // Forces the tip's pending paint to happen now, as the next line reads one of its
            // pixels from the screen. The point two pixels in from the corner keeps clear of a
            // thin border.
            UpdateWindow(tip);
            g_log.tip.background = Auto_GetScreenPixel(g_log.tip.rect.left + 2, g_log.tip.rect.top + 2);
        }
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

const LPCWSTR kParentClass = u"ToolbarTestParent";
constexpr DWORD kPlayerStyle = 0x50000108;  // child, visible, no parent alignment, tooltips
constexpr UINT kBarId = 40499;
// Must exceed the highest image index in the tables, which is 53, and keep CellColour within a
// byte: at index 59 it gives 236, 63 and 158.
constexpr int kStripCells = 60;

// Fills the record by position: image, command, state, style, then the reserved bytes, the data
// and the string, which stay zero.
TBBUTTON Button(int image, int command, BYTE state = TBSTATE_ENABLED, BYTE style = TBSTYLE_BUTTON)
{
    return TBBUTTON{image, command, state, style, {}, 0, 0};
}

// Takes command 0, so a test reaches it by index and not by command. In the expected layouts a
// separator is 6 pixels wide at 96 DPI.
TBBUTTON Separator()
{
    return Button(0, 0, TBSTATE_ENABLED, TBSTYLE_SEP);
}

// Tests address these by index as well as by command. In mode 0 the separator is 2, command 40500
// is 3 and 40502 is 4, so a change of order here breaks them.
std::vector<TBBUTTON> PlayerButtons(int mode)
{
    switch (mode) {
    case 0:
        return {Button(35, 40740), Button(34, 40739), Separator(), Button(51, 40500), Button(46, 40502)};
    case 1:
        return {Button(51, 40500), Button(46, 40502)};
    default:
        return {Button(35, 40740), Button(34, 40739), Separator(), Button(44, 40820), Button(51, 40500),
                Button(46, 40502)};
    }
}

// The compose frame's tables: preview, previous and next slide spread by
// fillers without image that are grey buttons or separators.
std::vector<TBBUTTON> ComposeTable(int fillers, int separators, int trailing)
{
    // The state lacks TBSTATE_ENABLED, which makes the filler grey, yet it takes the room of a
    // full button.
    const TBBUTTON filler = Button(-1, 0, 0x40);
    const TBBUTTON gap = Button(-1, 0, 0x40, TBSTYLE_SEP);
    std::vector<TBBUTTON> table{Button(41, 40018)};
    table.insert(table.end(), size_t(fillers), filler);
    table.insert(table.end(), size_t(separators), gap);
    table.push_back(Button(52, 40117));
    // Six separators of 6 pixels leave 36 pixels free between the previous and the next button,
    // where the slide counter goes.
    table.insert(table.end(), 6, gap);
    table.push_back(Button(53, 40150));
    table.insert(table.end(), size_t(trailing), filler);
    return table;
}

// Gives 20 entries: preview at 0, fillers at 1 to 5, separators at 6 to 8, previous at 9,
// separators at 10 to 15, next at 16 and three trailing fillers. The tooltip test relies on these
// positions.
std::vector<TBBUTTON> TableA()
{
    return ComposeTable(5, 3, 3);
}

// Without separators before it, the previous button comes at index 10, after ten entries of full
// button width.
std::vector<TBBUTTON> TableD()
{
    return ComposeTable(9, 0, 0);
}

// The colour inside image i of the strip; its border is the face key.
COLORREF CellColour(int i)
{
    // Gives each cell a colour of its own, so a single pixel on the screen tells which image was
    // drawn.
    return RGB(4 * i, 240 - 3 * i, 40 + 2 * i);
}

// Returns client coordinates of the bar. A failed query is reported with the index and yields an
// empty rectangle; a hidden button counts as a failure.
RECT ItemRect(HWND bar, int index)
{
    RECT r{};
    EXPECT_TRUE(SendMessageW(bar, TB_GETITEMRECT, WPARAM(index), LPARAM(&r))) << index;
    return r;
}

// Goes through the index because the rectangle query takes a position and not a command.
RECT CommandRect(HWND bar, int command)
{
    return ItemRect(bar, int(SendMessageW(bar, TB_COMMANDTOINDEX, WPARAM(command), 0)));
}

// Copies out the WM_COMMAND entries in the order they came, so clearing g_log afterwards does not
// affect a result already taken.
std::vector<Heard> Commands()
{
    std::vector<Heard> out;
    for (const Heard &h : g_log.heard)
        if (h.msg == WM_COMMAND)
            out.push_back(h);
    return out;
}

std::vector<NMHDR> Notices()
{
    std::vector<NMHDR> out;
    for (const Heard &h : g_log.heard)
        if (h.msg == WM_NOTIFY)
            out.push_back(h.hdr);
    return out;
}

// Reads one button by command, or by position if the mask has TBIF_BYINDEX. It asserts nothing
// itself; a caller who wants to know about failure passes index and looks for -1. No text buffer
// is set, so texts need a record of the caller's own.
TBBUTTONINFOW Info(HWND bar, WPARAM which, DWORD mask, LRESULT *index = nullptr)
{
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = mask;
    LRESULT found = SendMessageW(bar, TB_GETBUTTONINFOW, which, LPARAM(&info));
    if (index)
        *index = found;
    return info;
}

// Registers the parent class for each test and owns the parents and strips made through its
// helpers, which live until TearDown unless a test destroys the windows earlier.
class ToolbarTest : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        g_log = ParentLog{};
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = kParentClass;
        wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    void TearDown() override
    {
        // The windows go first: the bars may still draw from the strips, and a class cannot be
        // unregistered while a window of it exists.
        for (HWND hwnd : m_parents)
            DestroyWindow(hwnd);
        for (HBITMAP strip : m_strips)
            DeleteObject(strip);
        WmTest::TearDown();
        UnregisterClassW(kParentClass, kInstance);
        g_log = ParentLog{};
    }

    // Each geometry case runs on a 240 x 320 screen at 96 DPI and on the same
    // screen at 192 DPI; k is the factor.
    static void UseDpi(int k) { plat::wm::SetScreen(plat::wm::Screen{240 * k, 320 * k, 96 * k}); }

    HWND MakeParent(int width, int height)
    {
        // A popup without a frame at the origin has a client area of exactly the given size, and
        // its client coordinates equal screen coordinates. The layout tests compare the two
        // directly.
        HWND parent = CreateWindowExW(0, kParentClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                      nullptr, kInstance, nullptr);
        EXPECT_NE(parent, nullptr);
        m_parents.push_back(parent);
        return parent;
    }

    // A strip of cells of the size, each a square of its own colour inside a
    // border of the face key.
    HBITMAP Strip(int size)
    {
        HBITMAP strip = CreateBitmap(kStripCells * size, size, 1, 32, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, strip);
        // This grey is the key colour: where an image has it, the bar is expected to show its own
        // button face.
        HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
        RECT all{0, 0, kStripCells * size, size};
        FillRect(dc, &all, face);
        DeleteObject(face);
        for (int i = 0; i < kStripCells; ++i) {
            HBRUSH brush = CreateSolidBrush(CellColour(i));
            // The square leaves a quarter of the cell free on each side: in a 16-pixel cell it
            // runs from 4 to 12, in a 32-pixel cell from 8 to 24.
            RECT inner{i * size + size / 4, size / 4, i * size + size - size / 4, size - size / 4};
            FillRect(dc, &inner, brush);
            DeleteObject(brush);
        }
        // A bitmap can be selected into one DC at a time, so it must leave this one before a
        // toolbar can draw from it.
        SelectObject(dc, old);
        DeleteDC(dc);
        m_strips.push_back(strip);
        return strip;
    }

    // The toolkit's way: 16 x 16 images scaled with the DPI, default button
    // size.
    HWND MakeBar(HWND parent, const std::vector<TBBUTTON> &buttons, int k, DWORD style = kPlayerStyle)
    {
        // With no module the bitmap argument is a handle and not a resource id. The image count of
        // 3 is far below the indexes the buttons use, such as 51, so images beyond the stated
        // count must still be available.
        HWND bar = CreateToolbarEx(parent, style, kBarId, 3, nullptr, UINT_PTR(Strip(16 * k)), buttons.data(),
                                   int(buttons.size()), 0, 0, 16 * k, 16 * k, sizeof(TBBUTTON));
        EXPECT_NE(bar, nullptr);
        return bar;
    }

    std::vector<HWND> m_parents;
    std::vector<HBITMAP> m_strips;
};

TEST_F(ToolbarTest, CreationRefusesABadParentAMissingBitmapAndAForeignRecordSize)
{
    HWND parent = MakeParent(240, 320);
    auto buttons = PlayerButtons(1);
    HBITMAP strip = Strip(16);
    // Loaded as data, since the test needs its resources and none of its code.
    HMODULE art = LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(art, nullptr);
    // Each row spoils one argument and keeps the others valid, so a refusal can be traced to that
    // argument.
    struct Case {
        const char *what;
        HWND parent;
        HINSTANCE module;
        UINT_PTR bitmap;
        UINT size;
    } cases[] = {
        {"the 32-bit record size", parent, nullptr, UINT_PTR(strip), 20},
        {"no parent", nullptr, nullptr, UINT_PTR(strip), sizeof(TBBUTTON)},
        {"a destroyed parent", Create(WS_POPUP), nullptr, UINT_PTR(strip), sizeof(TBBUTTON)},
        {"a module without the bitmap", parent, art, 0xFFF0, sizeof(TBBUTTON)},
        {"an icon for a bitmap", parent, art, IDI_TEST, sizeof(TBBUTTON)},
        {"no bitmap handle", parent, nullptr, 0x1234, sizeof(TBBUTTON)},
    };
    // The third row needs a handle that was once a window, so it is created in the table and
    // destroyed here. The index 2 depends on the order of the rows.
    DestroyWindow(cases[2].parent);
    for (const Case &c : cases) {
        EXPECT_EQ(CreateToolbarEx(c.parent, kPlayerStyle, kBarId, 2, c.module, c.bitmap, buttons.data(), 2, 0, 0, 16,
                                  16, c.size),
                  nullptr)
            << c.what;
    }
    // A refused creation must not leave a half-made bar behind in the valid parent.
    EXPECT_EQ(Auto_FindChild(parent, -1, TOOLBARCLASSNAMEW, nullptr), nullptr);

    // The module's strip: 10 x 6, two cells of 5; a second strip of the same
    // size follows them, another size is refused.
    HWND bar = CreateToolbarEx(parent, kPlayerStyle, kBarId, 2, art, IDB_TEST, buttons.data(), 2, 0, 0, 5, 6,
                               sizeof(TBBUTTON));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Auto_GetClass(bar), u"ToolbarWindow32");
    EXPECT_EQ(GetDlgCtrlID(bar), int(kBarId));
    EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
    HMODULE commctrl = LoadLibraryW(u"commctrl.dll");
    ASSERT_NE(commctrl, nullptr);
    using AddBitmapFn = int (*)(HWND, HINSTANCE, int, int, int, int);
    // The function is looked up by ordinal and CreateToolbarEx by name, and both lookups must lead
    // to the same functions the test links against.
    auto addBitmap = ProcAs<AddBitmapFn>(
        GetProcAddressW(commctrl, MAKEINTRESOURCEW(COMMCTRL_ORDINAL_COMMANDBAR_ADDBITMAP)));
    ASSERT_EQ(addBitmap, &CommandBar_AddBitmap);
    EXPECT_EQ(ProcAs<decltype(&CreateToolbarEx)>(GetProcAddressW(commctrl, u"CreateToolbarEx")), &CreateToolbarEx);
    // The result is the index of the first image added: the bar was made with images 0 and 1, so
    // the new pair starts at 2.
    EXPECT_EQ(addBitmap(bar, art, IDB_TEST, 2, 5, 6), 2);
    // Cells of 10 do not match the bar's cells of 5. Like the two calls after it, one with an
    // absent resource and one to a window that is no toolbar, this has to give -1.
    EXPECT_EQ(addBitmap(bar, art, IDB_TEST, 1, 10, 6), -1);
    EXPECT_EQ(addBitmap(bar, art, 0xFFF0, 2, 5, 6), -1);
    EXPECT_EQ(addBitmap(parent, art, IDB_TEST, 2, 5, 6), -1);
    TBADDBITMAP own{nullptr, UINT_PTR(strip)};  // the caller's bitmap, cut into cells of 5 too
    // The answer 4 follows from 2 images at creation and 2 added since, which also shows that the
    // refused calls added none.
    EXPECT_EQ(SendMessageW(bar, TB_ADDBITMAP, 1, LPARAM(&own)), 4);
    FreeLibrary(art);
}

TEST_F(ToolbarTest, ButtonsLieWhereThePlayersAndTheComposeFrameExpectThemAtBothDpis)
{
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        UseDpi(k);
        // The player bars' progress bar starts after the last button.
        struct Player {
            int mode;
            // The right edge of the last button, from buttons of 23 and separators of 6: 2 * 23 =
            // 46, 4 * 23 + 6 = 98 and 5 * 23 + 6 = 121.
            int freeX;
        } players[] = {{1, 46}, {0, 98}, {2, 121}};
        for (const Player &p : players) {
            SCOPED_TRACE(p.mode);
            HWND parent = MakeParent(240 * k, 300 * k);
            auto buttons = PlayerButtons(p.mode);
            HWND bar = MakeBar(parent, buttons, k);
            EXPECT_EQ(ItemRect(bar, int(buttons.size()) - 1).right, p.freeX * k);
            RECT first = ItemRect(bar, 0);
            EXPECT_EQ(first.left, 0);
            EXPECT_EQ(first.bottom - first.top, 22 * k);
            RECT client{};
            GetClientRect(bar, &client);
            // The bar is 26 high: a button of 22 with 2 pixels above and 2 below.
            EXPECT_EQ(client.bottom, 26 * k);
            EXPECT_EQ(client.right, 240 * k);  // the parent's width, where it was made
        }
        // Table A portrait at 240 and table D landscape at 320: around the
        // slide counter at 180 and 254.
        struct Compose {
            const char *table;
            std::vector<TBBUTTON> buttons;
            int width;
            // Table A puts six full buttons and three separators before this one, 6 * 23 + 3 * 6 =
            // 156; table D puts ten buttons, 230. The next button follows after 23 + 36 pixels, at
            // 215 and 289.
            RECT previous;
            RECT next;
        } composes[] = {
            {"A", TableA(), 240, {156, 2, 179, 24}, {215, 2, 238, 24}},
            {"D", TableD(), 320, {230, 2, 253, 24}, {289, 2, 312, 24}},
        };
        for (const Compose &c : composes) {
            SCOPED_TRACE(c.table);
            HWND bar = MakeBar(MakeParent(c.width * k, 200 * k), c.buttons, k);
            RECT previous = CommandRect(bar, 40117);
            RECT next = CommandRect(bar, 40150);
            // RECT has no comparison of its own, so the edges are compared as vectors. The extra
            // parentheses keep the commas inside the braces from splitting the macro's arguments.
            EXPECT_EQ((std::vector<LONG>{previous.left, previous.top, previous.right, previous.bottom}),
                      (std::vector<LONG>{c.previous.left * k, c.previous.top * k, c.previous.right * k,
                                         c.previous.bottom * k}));
            EXPECT_EQ((std::vector<LONG>{next.left, next.right}),
                      (std::vector<LONG>{c.next.left * k, c.next.right * k}));
        }
    }
}

TEST_F(ToolbarTest, WithoutNoParentAlignTheBarLiesAlongItsParentsTopOrBottom)
{
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        UseDpi(k);
        struct Case {
            const char *what;
            DWORD style;
            // For the bottom case this is the parent's height less the bar's: 200 - 26 = 174.
            int top;  // 96-DPI pixels in a 200-high parent
        } cases[] = {
            {"CCS_TOP", CCS_TOP, 0},
            {"no alignment style", 0, 0},
            {"CCS_BOTTOM", CCS_BOTTOM, 174},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            HWND parent = MakeParent(200 * k, 200 * k);
            // Replaces the default style of MakeBar to leave out the bit that turns parent
            // alignment off.
            HWND bar = MakeBar(parent, PlayerButtons(0), k, WS_CHILD | WS_VISIBLE | c.style);
            RECT r = Auto_GetRect(bar);
            EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                      (std::vector<LONG>{0, c.top * k, 200 * k, c.top * k + 26 * k}));
            // A taller parent: TB_AUTOSIZE aligns the bar again.
            MoveWindow(parent, 0, 0, 220 * k, 240 * k, FALSE);
            SendMessageW(bar, TB_AUTOSIZE, 0, 0);
            r = Auto_GetRect(bar);
            EXPECT_EQ(r.right, 220 * k);
            // A top other than 0 marks the bottom case, where the bar moves to 240 - 26 = 214. The
            // other two stay at 0 and just grow wider.
            EXPECT_EQ(r.top, c.top ? 214 * k : 0);
        }
    }
}

TEST_F(ToolbarTest, ButtonInfoSwapsCommandAndImageAndReadsByCommandOrIndex)
{
    HWND bar = MakeBar(MakeParent(240, 300), PlayerButtons(0), 1);
    // The players' swap while something plays, and back.
    TBBUTTONINFOW play{sizeof(TBBUTTONINFOW), TBIF_COMMAND | TBIF_IMAGE, 40501, 45, 0, 0, 0, 0, nullptr, 0};
    // Ties the two named flags to the number 0x21, which the record for the way back uses
    // directly.
    ASSERT_EQ(play.dwMask, 0x21u);
    EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, 40500, LPARAM(&play)));
    EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 40500, 0), -1);
    // Starts at a value that is neither a position nor the failure answer -1, so the check proves
    // that it was written.
    LRESULT index = -2;
    TBBUTTONINFOW now = Info(bar, 40501, TBIF_IMAGE | TBIF_STATE | TBIF_STYLE, &index);
    // The button answers to its new command but keeps its place, third after the separator's index
    // of 2.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(now.iImage, 45);
    EXPECT_EQ(now.fsState, TBSTATE_ENABLED);  // untouched by the mask
    TBBUTTONINFOW back{sizeof(TBBUTTONINFOW), 0x21, 40500, 51, 0, 0, 0, 0, nullptr, 0};
    EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFO, 40501, LPARAM(&back)));
    EXPECT_EQ(Info(bar, 3, TBIF_BYINDEX | TBIF_COMMAND | TBIF_IMAGE).idCommand, 40500);
    EXPECT_EQ(Info(bar, 3, TBIF_BYINDEX | TBIF_IMAGE).iImage, 51);

    // Text, data, size and state by index; what the mask leaves out stays.
    char16_t label[] = u"Play";
    // Because of TBIF_BYINDEX the message's wParam is the position 4. The command field is 0 but
    // not in the mask, so the button must remain 40502, as the read below checks.
    TBBUTTONINFOW byIndex{sizeof(TBBUTTONINFOW), TBIF_BYINDEX | TBIF_TEXT | TBIF_LPARAM | TBIF_SIZE | TBIF_STATE,
                          0, 0, TBSTATE_ENABLED | 0x40, 0, 40, 77, label, 0};
    EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, 4, LPARAM(&byIndex)));
    char16_t read[3] = {};
    // This read goes by command and still returns the position, 4. The buffer of 3 holds two
    // characters and the terminator.
    TBBUTTONINFOW got{sizeof(TBBUTTONINFOW), TBIF_TEXT | TBIF_LPARAM | TBIF_SIZE | TBIF_STATE | TBIF_COMMAND,
                      0, 0, 0, 0, 0, 0, read, 3};
    EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 40502, LPARAM(&got)), 4);
    EXPECT_EQ(std::u16string(read), u"Pl");  // cut to the buffer
    EXPECT_EQ(got.lParam, 77u);
    EXPECT_EQ(got.cx, 40);
    EXPECT_EQ(got.fsState, TBSTATE_ENABLED | 0x40);
    EXPECT_EQ(got.idCommand, 40502);
    // The size set through the record replaces the usual width of 23 for this one button.
    EXPECT_EQ(ItemRect(bar, 4).right - ItemRect(bar, 4).left, 40);

    struct Refusal {
        const char *what;
        UINT cbSize;
        WPARAM which;
        DWORD mask;
    } refusals[] = {
        {"the 32-bit record size", 32, 40500, TBIF_IMAGE},
        {"an unknown command", sizeof(TBBUTTONINFOW), 4711, TBIF_IMAGE},
        {"an index past the end", sizeof(TBBUTTONINFOW), 5, TBIF_BYINDEX | TBIF_IMAGE},
    };
    for (const Refusal &r : refusals) {
        // Carries image 7, which would show up if a refused call wrote it after all. The last line
        // of the test finds 51 still in place for the button that the first row names.
        TBBUTTONINFOW info{r.cbSize, r.mask, 0, 7, 0, 0, 0, 0, nullptr, 0};
        EXPECT_FALSE(SendMessageW(bar, TB_SETBUTTONINFOW, r.which, LPARAM(&info))) << r.what;
        EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, r.which, LPARAM(&info)), -1) << r.what;
    }
    EXPECT_EQ(Info(bar, 40500, TBIF_IMAGE).iImage, 51);
}

TEST_F(ToolbarTest, StateMessagesCheckEnableAndHideByCommand)
{
    HWND bar = MakeBar(MakeParent(240, 300), PlayerButtons(0), 1);
    // The flag travels in the low word of lParam; the high word is zero.
    EXPECT_TRUE(SendMessageW(bar, TB_CHECKBUTTON, 40500, MAKELPARAM(TRUE, 0)));
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 40500, 0));
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 40500, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_TRUE(SendMessageW(bar, TB_CHECKBUTTON, 40500, MAKELPARAM(FALSE, 0)));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 40500, 0));

    EXPECT_TRUE(SendMessageW(bar, TB_ENABLEBUTTON, 40739, MAKELPARAM(FALSE, 0)));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, 40739, 0));
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONENABLED, 40740, 0));
    // Sets the whole state at once, unlike the messages above, which change one bit; so
    // TBSTATE_ENABLED has to be given again.
    EXPECT_TRUE(SendMessageW(bar, TB_SETSTATE, 40740, MAKELPARAM(TBSTATE_ENABLED | TBSTATE_INDETERMINATE, 0)));
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 40740, 0), TBSTATE_ENABLED | TBSTATE_INDETERMINATE);

    // A hidden button takes no room: the ones after it move left.
    RECT before = CommandRect(bar, 40500);
    EXPECT_TRUE(SendMessageW(bar, TB_HIDEBUTTON, 40739, MAKELPARAM(TRUE, 0)));
    RECT r{};
    // Index 1 is the hidden button: it still counts as an entry but has no rectangle.
    EXPECT_FALSE(SendMessageW(bar, TB_GETITEMRECT, 1, LPARAM(&r)));
    // The shift is one button width: with 40740, 40739 and the separator before it, the button
    // starts at 2 * 23 + 6 = 52 and then at 29.
    EXPECT_EQ(CommandRect(bar, 40500).left, before.left - 23);

    for (UINT msg : {TB_CHECKBUTTON, TB_ENABLEBUTTON, TB_HIDEBUTTON, TB_SETSTATE})
        EXPECT_FALSE(SendMessageW(bar, msg, 4711, MAKELPARAM(TRUE, 0))) << msg;
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 4711, 0));
    // An unknown command gives -1 here because 0 would be a valid state, whereas the yes-or-no
    // messages answer FALSE.
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 4711, 0), -1);
    EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 4711, 0), -1);
}

TEST_F(ToolbarTest, ATapClicksEnabledButtonsOnlyAndTogglesCheckButtons)
{
    HWND parent = MakeParent(240, 300);
    auto buttons = PlayerButtons(0);
    // Index 4 is command 40502, which becomes a check button before the bar is made.
    buttons[4].fsStyle = TBSTYLE_CHECK;
    HWND bar = MakeBar(parent, buttons, 1);
    // Holds the focus during the taps, to show that the bar does not take it.
    HWND focus = Create(WS_CHILD | WS_VISIBLE, RECT{0, 100, 50, 120}, parent);
    SetFocus(focus);

    ASSERT_TRUE(Auto_ToolbarTap(bar, 40500));
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(40500, BN_CLICKED));
    EXPECT_EQ(HWND(commands[0].lParam), bar);
    EXPECT_EQ(GetFocus(), focus);
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 40500, 0), TBSTATE_ENABLED);  // not left pressed

    // Each tap on a check button turns it over, then tells the parent.
    ASSERT_TRUE(Auto_ToolbarTap(bar, 40502));
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 40502, 0));
    ASSERT_TRUE(Auto_ToolbarTap(bar, 40502));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 40502, 0));
    // One tap on the plain button and two on the check button, each reported once.
    EXPECT_EQ(Commands().size(), 3u);

    // Grey buttons, a separator and a press dragged off its button do nothing.
    g_log.heard.clear();
    SendMessageW(bar, TB_ENABLEBUTTON, 40740, MAKELPARAM(FALSE, 0));
    // This button keeps its enabled bit and is grey through the indeterminate bit alone, so both
    // ways of being grey are covered.
    SendMessageW(bar, TB_SETSTATE, 40739, MAKELPARAM(TBSTATE_ENABLED | TBSTATE_INDETERMINATE, 0));
    // The tap succeeds because the button exists; what must be absent is the command, checked
    // below for all four attempts together.
    EXPECT_TRUE(Auto_ToolbarTap(bar, 40740));
    EXPECT_TRUE(Auto_ToolbarTap(bar, 40739));
    RECT gap = ItemRect(bar, 2);
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT *>(&gap), 2);
    // The separator is clicked by position, as its command 0 names no button.
    Auto_ClickAt(Centre(gap));
    RECT play = CommandRect(bar, 40500);
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT *>(&play), 2);
    // Pressed on the button and released 30 pixels below its edge, so the release falls outside.
    // The capture taken for the press has to be given up too.
    Auto_Drag(Centre(play), POINT{Centre(play).x, play.bottom + 30}, 3);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(Auto_ToolbarTap(bar, 4711));
}

TEST_F(ToolbarTest, AHeldButtonShowsItsTipAndIsNotClicked)
{
    HWND parent = MakeParent(240, 300);
    auto table = TableA();
    HWND bar = MakeBar(parent, table, 1);
    // Puts the bar low on the screen, which leaves room for the tip above the button. The style
    // keeps the bar where it is moved.
    MoveWindow(bar, 0, 250, 240, 26, FALSE);
    // Texts are counted over the buttons without the separators. In table A the preview is 0, the
    // fillers are 1 to 5, previous is 6 and next is 7, though their positions in the bar are 9 and
    // 16.
    std::vector<std::u16string> texts(16);
    texts[0] = u"Preview";
    texts[6] = u"Previous slide";
    texts[7] = u"Next slide";
    // Collected once the texts are final, because changing a string may invalidate its pointer.
    std::vector<LPCWSTR> pointers;
    for (const auto &t : texts)
        pointers.push_back(t.c_str());
    ASSERT_TRUE(SendMessageW(bar, TB_SETTOOLTIPS, 16, LPARAM(pointers.data())));
    texts.assign(16, u"overwritten");  // the toolbar keeps copies

    auto listed = Auto_ToolbarGetButtons(bar);
    ASSERT_EQ(listed.size(), table.size());
    EXPECT_EQ(listed[0].tooltip, u"Preview");
    EXPECT_EQ(listed[16].command, 40150);
    EXPECT_EQ(listed[16].image, 53);
    EXPECT_EQ(listed[16].tooltip, u"Next slide");
    EXPECT_EQ(listed[9].tooltip, u"Previous slide");
    EXPECT_EQ(listed[8].style, TBSTYLE_SEP);
    EXPECT_EQ(listed[1].state, 0x40);
    RECT next = CommandRect(bar, 40150);
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT *>(&next), 2);
    EXPECT_EQ(listed[16].screen.left, next.left);
    EXPECT_EQ(listed[16].screen.top, next.top);

    // Returns after the whole hold, so both notices are in the log and the tip has already come
    // and gone.
    ASSERT_TRUE(Auto_ToolbarHold(bar, 40150));
    auto notices = Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].code, TTN_SHOW);
    EXPECT_EQ(notices[0].code, UINT(-521));
    // The notice names the bar as the sender, not the tip window, and gives the button's command
    // as the id.
    EXPECT_EQ(notices[0].hwndFrom, bar);
    EXPECT_EQ(notices[0].idFrom, 40150u);
    EXPECT_EQ(notices[1].code, UINT(-522));
    EXPECT_EQ(notices[1].idFrom, 40150u);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(g_log.tip.shown);
    EXPECT_EQ(g_log.tip.text, u"Next slide");
    EXPECT_EQ(g_log.tip.rect.bottom, next.top);  // above the button
    EXPECT_EQ(g_log.tip.background, GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(Auto_FindWindow(u"tooltips_class32", nullptr), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);

    // A button whose text is empty holds silently, and is not clicked either.
    g_log = ParentLog{};
    // A list of 8 replaces the list of 16. The entry for the previous button, 6, is null and must
    // wipe out the older "Previous slide", just as an empty text would.
    const LPCWSTR noText[] = {u"Preview", u"", u"", u"", u"", u"", nullptr, u"Next slide"};
    ASSERT_TRUE(SendMessageW(bar, TB_SETTOOLTIPS, 8, LPARAM(noText)));
    ASSERT_TRUE(Auto_ToolbarHold(bar, 40117));
    EXPECT_TRUE(g_log.heard.empty());
    auto now = Auto_ToolbarGetButtons(bar);
    EXPECT_EQ(now[9].tooltip, u"");
    EXPECT_EQ(now[16].tooltip, u"Next slide");  // the last text of the shorter list
}

TEST_F(ToolbarTest, AChildWindowOnTheBarTakesItsOwnTapAndSpeaksToTheParentThroughTheBar)
{
    UseDpi(2);
    HWND parent = MakeParent(480, 600);
    HWND bar = MakeBar(parent, PlayerButtons(1), 2);
    // The two buttons end at 2 * 46 = 92, so the child starts just to the right of them, and its
    // height of 52 is that of the whole bar at this DPI.
    HWND child = Create(WS_CHILD | WS_VISIBLE, RECT{96, 0, 400, 52}, bar);
    g_recorder.Clear();
    ASSERT_TRUE(Auto_Click(child));
    // The press and the release arrive at the child itself, and the bar makes no command of them.
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDOWN, WM_LBUTTONUP}).size(), 2u);
    EXPECT_TRUE(Commands().empty());
    // The buttons beside it still answer.
    ASSERT_TRUE(Auto_ToolbarTap(bar, 40502));
    EXPECT_EQ(Commands().size(), 1u);

    // What the child tells the bar reaches the bar's parent as it was sent.
    g_log.heard.clear();
    // The lParam is a plain pair of numbers and not a window handle, so the check shows that the
    // bar forwards it without reading or replacing it.
    SendMessageW(bar, WM_COMMAND, 40750, MAKELPARAM(130, 610));
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 40750u);
    EXPECT_EQ(commands[0].lParam, MAKELPARAM(130, 610));
}

TEST_F(ToolbarTest, TheScreenShowsImagesOnTheFaceGreyImagesCheckedButtonsAndLabels)
{
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        UseDpi(k);
        HWND parent = MakeParent(240 * k, 320 * k);
        auto buttons = PlayerButtons(2);
        // Index 1 is command 40739 and index 3 is 40820; both are looked up by command further
        // down.
        buttons[1].fsStyle = TBSTYLE_CHECK;
        buttons[1].fsState |= TBSTATE_CHECKED;
        buttons[3].fsState = 0;  // grey
        HWND bar = MakeBar(parent, buttons, k);
        MoveWindow(bar, 0, 292 * k, 240 * k, 26 * k, TRUE);
        char16_t label[] = u"Go";
        // Image -1 removes the picture, so in the last check anything other than face colour in
        // this button comes from the label.
        TBBUTTONINFOW text{sizeof(TBBUTTONINFOW), TBIF_TEXT | TBIF_IMAGE | TBIF_SIZE, 0, -1, 0, 0, WORD(40 * k), 0,
                           label, 0};
        SendMessageW(bar, TB_SETBUTTONINFOW, 40502, LPARAM(&text));
        Pump();
        if (k == 1) {
            std::string path = ::testing::TempDir() + "toolbar.png";
            ASSERT_TRUE(Auto_SaveScreenshot(path.c_str()));
            EXPECT_GT(std::filesystem::file_size(path), 0u);
        }

        auto onScreen = [bar](int command) {
            RECT r = CommandRect(bar, command);
            MapWindowPoints(bar, nullptr, reinterpret_cast<POINT *>(&r), 2);
            return r;
        };
        RECT play = onScreen(40500);
        EXPECT_EQ(Auto_GetScreenPixel(Centre(play).x, Centre(play).y), CellColour(51));
        // Two scaled pixels in from the left lies outside the coloured square, so the button's
        // face has to show there.
        EXPECT_EQ(Auto_GetScreenPixel(play.left + 2 * k, Centre(play).y), GetSysColor(COLOR_BTNFACE));
        RECT grey = onScreen(40820);
        // A grey button's image is drawn in one colour: the square turns to the grey text colour,
        // while the surroundings remain face.
        EXPECT_EQ(Auto_GetScreenPixel(Centre(grey).x, Centre(grey).y), GetSysColor(COLOR_GRAYTEXT));
        EXPECT_EQ(Auto_GetScreenPixel(grey.left + 2 * k, Centre(grey).y), GetSysColor(COLOR_BTNFACE));
        RECT checked = onScreen(40739);
        // A checked button is told by its outermost left column, which is drawn in the shadow
        // colour.
        EXPECT_EQ(Auto_GetScreenPixel(checked.left, Centre(checked).y), GetSysColor(COLOR_BTNSHADOW));
        RECT labelled = onScreen(40502);
        int area = (labelled.right - labelled.left) * (labelled.bottom - labelled.top);
        EXPECT_LT(CountOnScreen(GetSysColor(COLOR_BTNFACE), labelled), area);  // the label's ink
        for (HWND p : m_parents)
            DestroyWindow(p);
        // The list is emptied so that TearDown does not destroy the same handles again. The strips
        // stay listed and are deleted there.
        m_parents.clear();
    }
}

}  // namespace toolbartest
