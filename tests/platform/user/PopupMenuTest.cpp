/*
 * Drives pop-up menus through TrackPopupMenuEx and checks what the caller, the owner window, the
 * automation calls and the screen get to see. Tracking returns only when the menu closes, so each
 * test first installs responders, often a Script of steps, which the menu's loop calls when it
 * runs dry. The owner's procedure logs what it hears in the global g_log, which SetUp renews and
 * some tests reset for each case. Once tracking returns, a test compares the result with the log
 * or the modal journal, and pumps first where a posted command could still arrive.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WmFixture.h"
#include "platform/automation.h"
#include "support/ScreenPixels.h"

namespace {

using namespace wmtest;

constexpr LPCWSTR kOwnerClass = u"MenuOwnerWindow";
// The size the owner answers to WM_MEASUREITEM. The rows drawn afterwards must be exactly this
// high and at least this wide.
constexpr UINT kSwatchWidth = 60;
constexpr UINT kSwatchHeight = 24;
// Leaves a strip of the row's own colour at the left. The pixel test adds it to the row's left
// edge to land inside the swatch.
constexpr int kSwatchInset = 8;
// Set by the owner in every WM_DRAWITEM; the next call must not find it.
constexpr COLORREF kStrayInk = RGB(1, 2, 3);

struct Drawn {
    DRAWITEMSTRUCT item;
    // The text colour found in the DC on entry; kStrayInk here would mean that a draw got the DC
    // as an earlier draw left it.
    COLORREF inkBefore;
};

// What the owner of the tracked menu heard.
struct OwnerLog {
    std::vector<UINT> order;  // WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM, WM_COMMAND
    std::vector<std::pair<WPARAM, LPARAM>> inits;
    std::vector<MEASUREITEMSTRUCT> measured;
    // Gathered over the WM_MEASUREITEM messages: once a menu was visible during one, it stays
    // true.
    bool shownAtMeasure = false;
    std::vector<Drawn> drawn;
    std::vector<UINT> commands;
    bool menuShownAtCommand = false;
    std::vector<UINT> keys;  // WM_KEYDOWN
};
OwnerLog g_log;

bool MenuShows()
{
    HWND popup = Auto_FindWindow(POPUPMENU_CLASSW, nullptr);
    return popup && IsWindowVisible(popup);
}

// Fills the row, then a swatch of the item data's colour inside it.
void DrawSwatch(const DRAWITEMSTRUCT &d)
{
    FillRect(d.hDC, &d.rcItem, GetSysColorBrush((d.itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_MENU));
    RECT swatch{d.rcItem.left + kSwatchInset, d.rcItem.top + 3, d.rcItem.right - 4, d.rcItem.bottom - 3};
    // The item data is the colour itself. This brush is made for each draw and must be deleted,
    // unlike the system colour brush above, which belongs to the system.
    HBRUSH brush = CreateSolidBrush(COLORREF(d.itemData));
    FillRect(d.hDC, &swatch, brush);
    DeleteObject(brush);
}

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITMENUPOPUP:
        g_log.order.push_back(msg);
        g_log.inits.emplace_back(wParam, lParam);
        return 0;
    case WM_MEASUREITEM: {
        auto *measure = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
        g_log.order.push_back(msg);
        // Logged before the size is filled in, so the copy shows what the menu passed.
        g_log.measured.push_back(*measure);
        g_log.shownAtMeasure |= MenuShows();
        measure->itemWidth = kSwatchWidth;
        measure->itemHeight = kSwatchHeight;
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto *draw = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
        g_log.order.push_back(msg);
        // SetTextColor returns the colour it replaces, so one call both reads what the DC held and
        // leaves the stray colour for the next draw to find.
        g_log.drawn.push_back({*draw, SetTextColor(draw->hDC, kStrayInk)});
        DrawSwatch(*draw);
        return TRUE;
    }
    case WM_KEYDOWN:
        // Keys meant for a tracked menu must not end up here;
        // KeysReachTheMenuWhereverTheFocusWouldTakeThem relies on this list to show it.
        g_log.keys.push_back(UINT(wParam));
        return 0;
    case WM_COMMAND:
        g_log.order.push_back(msg);
        g_log.commands.push_back(LOWORD(wParam));
        g_log.menuShownAtCommand = MenuShows();
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

using Menu = std::unique_ptr<std::remove_pointer_t<HMENU>, BOOL (*)(HMENU)>;

struct ItemDesc {
    UINT flags;
    UINT_PTR id;  // the sub-menu for MF_POPUP
    LPCWSTR text;
};

Menu MakeMenu(const std::vector<ItemDesc> &items)
{
    // DestroyMenu also destroys the sub-menus attached to a menu, so the root's pointer frees the
    // whole tree.
    Menu menu(CreatePopupMenu(), DestroyMenu);
    for (const ItemDesc &item : items)
        EXPECT_TRUE(AppendMenuW(menu.get(), item.flags, item.id, item.text));
    return menu;
}

UINT_PTR Cascade(const std::vector<ItemDesc> &items)
{
    // Gives up ownership: the id goes into an MF_POPUP item, and the parent menu destroys the
    // sub-menu with itself. A second owner would destroy it twice.
    return reinterpret_cast<UINT_PTR>(MakeMenu(items).release());
}

// A responder running one step each time the menu's loop runs dry and
// waiting in between; after the last step it passes, so nobody answers.
using Step = std::function<void(const AUTO_MODAL &)>;
AUTO_RESPONDER Script(std::vector<Step> steps)
{
    // std::function may copy the closure, so the position is shared; a counter held by value would
    // go its own way in each copy.
    auto next = std::make_shared<size_t>(0);
    return [steps = std::move(steps), next](const AUTO_MODAL &modal) {
        // Other kinds of modal are passed on as well, so a script counts only the calls made for a
        // menu.
        if (modal.kind != AUTO_MODAL_MENU || *next >= steps.size())
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        // The position moves on before the step runs, so a step that brings the loop round again
        // gets the one after it, not itself.
        steps[(*next)++](modal);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}

Step Key(UINT vk)
{
    return [vk](const AUTO_MODAL &) { Auto_KeyPress(vk); };
}

// Text rows are equally high below a one-pixel frame.
POINT RowCentre(const RECT &window, int row, int rows)
{
    // The 2 takes off the frame at top and bottom. For a window 62 high with 3 rows, height is 20
    // and the centre of row 1 lies 1 + 20 + 10 = 31 below the top. Menus with separators or rows
    // of mixed height do not fit this sum.
    int height = (window.bottom - window.top - 2) / rows;
    return POINT{(window.left + window.right) / 2, window.top + 1 + height * row + height / 2};
}

RECT OnScreen(HWND hwnd, RECT client)
{
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return RECT{client.left + origin.x, client.top + origin.y, client.right + origin.x, client.bottom + origin.y};
}

class PopupMenuTest : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        g_log = OwnerLog{};
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = kOwnerClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
        m_owner = CreateWindowExW(0, kOwnerClass, u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                  kInstance, nullptr);
        ASSERT_NE(m_owner, nullptr);
        m_windows.push_back(m_owner);
        // Some tests check that the owner keeps activation and focus while a menu is up, so it
        // must have both before any menu opens.
        SetActiveWindow(m_owner);
        SetFocus(m_owner);
        Pump();
    }

    void TearDown() override
    {
        // Responders, queued answers and the journal live outside the fixture, so a left-over
        // could reach into the next test. The class goes last, as UnregisterClassW fails while a
        // window of it exists.
        Auto_ClearResponders();
        Auto_ClearAnswerQueue();
        Auto_ClearModalJournal();
        WmTest::TearDown();
        UnregisterClassW(kOwnerClass, kInstance);
    }

    BOOL Track(const Menu &menu, UINT flags, int x = 20, int y = 20)
    {
        // Returns only when the menu is closed. With TPM_RETURNCMD the result is the chosen id, or
        // 0 for none; without it a choice gives TRUE, and its id comes by WM_COMMAND.
        return TrackPopupMenuEx(menu.get(), flags, x, y, m_owner, nullptr);
    }

    HWND m_owner = nullptr;
};

TEST_F(PopupMenuTest, ChosenCommandIsReturnedOrPostedOnceTheMenuIsGone)
{
    struct Case {
        UINT flags;
        BOOL result;
        std::vector<UINT> posted;
    };
    // The same choice of 12 takes both ways out: as the return value with nothing posted, or as
    // TRUE with one WM_COMMAND.
    const std::vector<Case> cases = {{TPM_RETURNCMD, 12, {}}, {0, TRUE, {12}}};
    for (const Case &c : cases) {
        g_log = OwnerLog{};
        Menu menu = MakeMenu({{MF_STRING, 11, u"Open"}, {MF_STRING, 12, u"Save"}});
        DWORD responder = Auto_AddResponder(Auto_PressButton(12));
        EXPECT_EQ(Track(menu, c.flags), c.result) << c.flags;
        Auto_RemoveResponder(responder);
        // Checked before Pump, so the window is gone before the posted command can be handled.
        EXPECT_EQ(Auto_FindWindow(POPUPMENU_CLASSW, nullptr), nullptr);
        Pump();
        EXPECT_EQ(g_log.commands, c.posted) << c.flags;
        EXPECT_FALSE(g_log.menuShownAtCommand);
        // The owner heard of the menu first, with the menu and index 0.
        ASSERT_FALSE(g_log.order.empty());
        EXPECT_EQ(g_log.order.front(), UINT(WM_INITMENUPOPUP));
        EXPECT_EQ(g_log.inits.front(), std::make_pair(WPARAM(menu.get()), LPARAM(0)));
    }
}

TEST_F(PopupMenuTest, AutomationSeesTheEnabledCommandsAndChoosesByIdLabelOrQueue)
{
    auto build = [] {
        // Only 1, 2 and 4 are offered to responders: greyed commands, the separator and the
        // cascade's own row are left out. A label loses its ampersand and the text after the tab,
        // so the first one becomes "Reply".
        return MakeMenu({{MF_STRING, 1, u"&Reply\tCtrl+R"},
                         {MF_STRING, 2, u"Reply &all"},
                         {MF_STRING | MF_GRAYED, 3, u"Delete"},
                         {MF_SEPARATOR, 0, nullptr},
                         {MF_POPUP, Cascade({{MF_STRING, 4, u"For&ward"}, {MF_STRING | MF_GRAYED, 5, u"Move"}}),
                          u"More"}});
    };
    struct Case {
        const char *name;
        std::function<void()> arrange;
        BOOL result;
        AUTO_HOW how;
    };
    // The label search ignores case and the ampersand: "forward" finds "For&ward". Pressing the
    // greyed 3 counts as no answer, and the menu closes as if nobody had replied.
    const std::vector<Case> cases = {
        {"by id", [] { Auto_AddResponder(Auto_PressButton(2)); }, 2, AUTO_HOW::Responder},
        {"by label in a cascade", [] { Auto_AddResponder(Auto_PressButtonLabeled(u"forward")); }, 4,
         AUTO_HOW::Responder},
        {"queued", [] { Auto_QueueAnswer(u"Reply all", 2); }, 2, AUTO_HOW::Queue},
        {"a disabled command", [] { Auto_AddResponder(Auto_PressButton(3)); }, 0, AUTO_HOW::Default},
        {"no answer", [] {}, 0, AUTO_HOW::Default},
    };
    for (const Case &c : cases) {
        Menu menu = build();
        std::vector<AUTO_MODAL> seen;
        // Only looks and passes, so the case's own answer decides. It writes to a local by
        // reference and is therefore removed before the round ends.
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            seen.push_back(modal);
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        c.arrange();
        // The journal spans trackings; emptied here, it must hold exactly one entry after the
        // call.
        Auto_ClearModalJournal();
        EXPECT_EQ(Track(menu, TPM_RETURNCMD), c.result) << c.name;
        Auto_ClearResponders();
        Pump();
        EXPECT_TRUE(g_log.commands.empty()) << c.name;

        ASSERT_FALSE(seen.empty()) << c.name;
        EXPECT_EQ(seen[0].kind, AUTO_MODAL_MENU);
        EXPECT_EQ(seen[0].menu, menu.get());
        std::vector<std::pair<int, std::u16string>> buttons;
        for (const AUTO_BUTTON &b : seen[0].buttons)
            buttons.emplace_back(b.id, b.label);
        const std::vector<std::pair<int, std::u16string>> expected = {{1, u"Reply"}, {2, u"Reply all"}, {4, u"Forward"}};
        EXPECT_EQ(buttons, expected) << c.name;
        std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
        ASSERT_EQ(journal.size(), 1u) << c.name;
        EXPECT_EQ(journal[0].kind, AUTO_MODAL_MENU);
        EXPECT_EQ(journal[0].answer, c.result) << c.name;
        EXPECT_EQ(journal[0].how, c.how) << c.name;
    }
}

TEST_F(PopupMenuTest, ShowsTopmostWithoutActivationWhereTheFlagsPlaceItOnTheScreen)
{
    using Corner = std::pair<LONG, LONG>;
    struct Case {
        UINT flags;
        POINT at;
        std::function<void(const RECT &)> check;
    };
    // The flags name the corner or the centre of the menu that goes to the point. Where the menu
    // would leave the 240 by 320 screen it is moved back: at (235, 315) its far corner ends on
    // (240, 320).
    const std::vector<Case> cases = {
        {TPM_LEFTALIGN | TPM_TOPALIGN, {30, 40},
         [](const RECT &r) { EXPECT_EQ(Corner(r.left, r.top), Corner(30, 40)); }},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {200, 300},
         [](const RECT &r) { EXPECT_EQ(Corner(r.right, r.bottom), Corner(200, 300)); }},
        {TPM_CENTERALIGN | TPM_VCENTERALIGN, {120, 160},
         [](const RECT &r) {
             // Halving an odd size loses half a pixel, hence the tolerance of 1.
             EXPECT_LE(std::abs((r.left + r.right) / 2 - 120), 1);
             EXPECT_LE(std::abs((r.top + r.bottom) / 2 - 160), 1);
         }},
        // Kept on the screen.
        {TPM_LEFTALIGN | TPM_TOPALIGN, {235, 315},
         [](const RECT &r) { EXPECT_EQ(Corner(r.right, r.bottom), Corner(240, 320)); }},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {5, 5}, [](const RECT &r) { EXPECT_EQ(Corner(r.left, r.top), Corner(0, 0)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " at " << c.at.x << "," << c.at.y);
        Menu menu = MakeMenu({{MF_STRING, 1, u"Send now"}, {MF_STRING, 2, u"Save draft"}});
        // The menu window exists only while tracking runs, so the checks are made inside the
        // responder. Passing then leaves the menu unanswered, and Track returns 0.
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            RECT r = Auto_GetRect(modal.hwnd);
            EXPECT_GT(r.right - r.left, 0);
            c.check(r);
            EXPECT_EQ(Auto_GetClass(modal.hwnd), std::u16string(POPUPMENU_CLASSW));
            EXPECT_EQ(Auto_GetExStyle(modal.hwnd) & (WS_EX_TOPMOST | WS_EX_NOACTIVATE),
                      DWORD(WS_EX_TOPMOST | WS_EX_NOACTIVATE));
            EXPECT_EQ(GetActiveWindow(), m_owner);
            EXPECT_EQ(GetFocus(), m_owner);
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        EXPECT_EQ(Track(menu, c.flags | TPM_RETURNCMD, c.at.x, c.at.y), 0);
        Auto_ClearResponders();
    }
}

TEST_F(PopupMenuTest, TapsChooseOpenCascadesAndDismiss)
{
    // Three rows; the last opens a cascade of two on the right.
    struct Case {
        const char *name;
        std::function<std::vector<Step>()> script;
        BOOL result;
    };
    auto tapRow = [](int row) {
        return [row](const AUTO_MODAL &modal) { Auto_ClickAt(RowCentre(Auto_GetRect(modal.hwnd), row, 3)); };
    };
    auto tapCascadeRow = [](int row) {
        return [row](const AUTO_MODAL &modal) {
            RECT root = Auto_GetRect(modal.hwnd);
            int height = (root.bottom - root.top - 2) / 3;
            // The cascade is taken to start at the root's right edge, its first row level with the
            // root's third. With height 18 and the root's top at 20 it spans 57 to 95: two rows of
            // 18 and a frame of 2, as RowCentre needs. The width of 40 only sets where the tap
            // lands across.
            RECT cascade{root.right, root.top + 1 + 2 * height, root.right + 40, root.top + 2 * height + 2 * height + 3};
            Auto_ClickAt(RowCentre(cascade, row, 2));
        };
    };
    // Row indexes start at 0, so tapRow(1) takes id 2. tapRow(2) opens the cascade, and
    // tapCascadeRow(1) then takes id 4.
    const std::vector<Case> cases = {
        {"a row", [&] { return std::vector<Step>{tapRow(1)}; }, 2},
        {"outside", [] { return std::vector<Step>{[](const AUTO_MODAL &) { Auto_ClickAt(POINT{230, 310}); }}; }, 0},
        {"a cascade's row", [&] { return std::vector<Step>{tapRow(2), tapCascadeRow(1)}; }, 4},
    };
    for (const Case &c : cases) {
        g_log = OwnerLog{};
        Menu menu = MakeMenu({{MF_STRING, 1, u"Open"},
                              {MF_STRING, 2, u"Save"},
                              {MF_POPUP, Cascade({{MF_STRING, 3, u"Low"}, {MF_STRING, 4, u"High"}}), u"Priority"}});
        HMENU cascade = GetSubMenu(menu.get(), 2);
        std::vector<Step> steps = c.script();
        // The last tap closes the menu: nobody is asked again.
        steps.push_back([&](const AUTO_MODAL &) { ADD_FAILURE() << c.name << ": the menu outlived its taps"; });
        Auto_AddResponder(Script(std::move(steps)));
        EXPECT_EQ(Track(menu, TPM_RETURNCMD), c.result) << c.name;
        Auto_ClearResponders();
        if (c.result == 4) {
            ASSERT_EQ(g_log.inits.size(), 2u);
            // The low word is the position of the cascade's row in its parent, 2; the high word
            // FALSE says that it is no window menu.
            EXPECT_EQ(g_log.inits[1], std::make_pair(WPARAM(cascade), LPARAM(MAKELPARAM(2, FALSE))));
        }
        EXPECT_EQ(Auto_FindWindow(POPUPMENU_CLASSW, nullptr), nullptr) << c.name;
    }
}

TEST_F(PopupMenuTest, KeysMoveOverSeparatorsIntoCascadesAndChoose)
{
    struct Case {
        const char *name;
        std::vector<UINT> keys;
        BOOL result;
    };
    // Up in a fresh menu goes to the last row, the cascade, and opening it highlights its first
    // row, so Up, Right, Down, Return ends on id 5. In the first case Down lands on id 1, then
    // skips the separator to the greyed 2, where Return does nothing, and the third Down reaches
    // 3.
    const std::vector<Case> cases = {
        // The disabled row takes the highlight but not the choice.
        {"down over the separator", {VK_DOWN, VK_DOWN, VK_RETURN, VK_DOWN, VK_RETURN}, 3},
        {"into the cascade", {VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, 5},
        {"left closes the cascade", {VK_UP, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, 3},
        {"escape closes the cascade only", {VK_UP, VK_RETURN, VK_ESCAPE, VK_UP, VK_RETURN}, 3},
        {"escape", {VK_DOWN, VK_ESCAPE}, 0},
    };
    for (const Case &c : cases) {
        Menu menu = MakeMenu({{MF_STRING, 1, u"Reply"},
                              {MF_SEPARATOR, 0, nullptr},
                              {MF_STRING | MF_GRAYED, 2, u"Delete"},
                              {MF_STRING, 3, u"Forward"},
                              {MF_POPUP, Cascade({{MF_STRING, 4, u"Low"}, {MF_STRING, 5, u"High"}}), u"Priority"}});
        std::vector<Step> steps;
        // One key per step, so the loop runs dry again before the next key is pressed.
        for (UINT vk : c.keys)
            steps.push_back(Key(vk));
        // The last key closes the menu: nobody is asked again.
        steps.push_back([&](const AUTO_MODAL &) { ADD_FAILURE() << c.name << ": the menu outlived its keys"; });
        Auto_AddResponder(Script(std::move(steps)));
        EXPECT_EQ(Track(menu, TPM_RETURNCMD), c.result) << c.name;
        Auto_ClearResponders();
    }
}

// The menu holds the keyboard of its process: a stroke posted to the focus
// window reaches it, and so does one pressed while no window is active, as
// in a program running in the background.
TEST_F(PopupMenuTest, KeysReachTheMenuWhereverTheFocusWouldTakeThem)
{
    using Press = std::function<void(UINT)>;
    struct Case {
        const char *name;
        bool ownerHidden;
        Press press;
    };
    // A post goes past the input queue straight to the focus window. A key pressed with no active
    // window is dropped when no menu is up, as KeysWithoutAnActiveWindowAreDropped shows, so only
    // the menu can have taken it here.
    const std::vector<Case> cases = {
        {"posted to the focus window", false, [](UINT vk) { PostMessageW(GetFocus(), WM_KEYDOWN, vk, 1); }},
        {"pressed with no window active", true, [](UINT vk) { Auto_KeyPress(vk); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ownerHidden) {
            ShowWindow(m_owner, SW_HIDE);
            Pump();
            ASSERT_EQ(GetActiveWindow(), nullptr);
        } else {
            ASSERT_EQ(GetFocus(), m_owner);
        }
        // Escape closes the cascade alone, then the menu.
        struct Run {
            std::vector<UINT> keys;
            BOOL result;
        };
        // In the first run the second Down stops on the row that Right opens. Escape closes the
        // cascade and leaves the highlight on that row, so the next Down reaches id 4. The second
        // run chooses nothing.
        for (const Run &run : {Run{{VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_ESCAPE, VK_DOWN, VK_RETURN}, 4},
                               Run{{VK_DOWN, VK_ESCAPE}, 0}}) {
            Menu menu = MakeMenu({{MF_STRING, 1, u"Reply"},
                                  {MF_POPUP, Cascade({{MF_STRING, 2, u"Low"}, {MF_STRING, 3, u"High"}}), u"More"},
                                  {MF_STRING, 4, u"Forward"}});
            std::vector<Step> steps;
            for (UINT vk : run.keys)
                steps.push_back([&c, vk](const AUTO_MODAL &) { c.press(vk); });
            steps.push_back([&](const AUTO_MODAL &) { ADD_FAILURE() << c.name << ": the menu outlived its keys"; });
            Auto_AddResponder(Script(std::move(steps)));
            EXPECT_EQ(Track(menu, TPM_RETURNCMD), run.result);
            Auto_ClearResponders();
            EXPECT_EQ(Auto_FindWindow(POPUPMENU_CLASSW, nullptr), nullptr);
        }
        // The hidden owner lost the activation; it must be back before the check that keys go to
        // the focus again.
        ShowWindow(m_owner, SW_SHOW);
        SetActiveWindow(m_owner);
        SetFocus(m_owner);
        Pump();
        // None of the menu's keys reached the owner; once the menu is gone
        // the keys go to the focus again.
        EXPECT_TRUE(g_log.keys.empty());
        Auto_KeyPress(VK_DOWN);
        Pump();
        EXPECT_EQ(g_log.keys, std::vector<UINT>{VK_DOWN});
        g_log.keys.clear();
    }
}

TEST_F(PopupMenuTest, OwnerDestroyedInsideTheLoopChoosesNothing)
{
    struct Case {
        UINT flags;
        bool child;  // a child's top-level window stays
    };
    for (const Case &c : {Case{TPM_RETURNCMD, false}, Case{0, false}, Case{TPM_RETURNCMD, true}, Case{0, true}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.child ? ", child owner" : ""));
        UINT flags = c.flags;
        HWND owner = c.child ? CreateWindowExW(0, kOwnerClass, u"doomed", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                               m_owner, nullptr, kInstance, nullptr)
                             : CreateWindowExW(0, kOwnerClass, u"doomed", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                                               nullptr, nullptr, kInstance, nullptr);
        ASSERT_NE(owner, nullptr);
        // The doomed window shares OwnerProc with m_owner, so whatever its creation logged is
        // cleared before tracking.
        g_log = OwnerLog{};
        Menu menu = MakeMenu({{MF_STRING, 1, u"Open"}, {MF_POPUP, Cascade({{MF_STRING, 2, u"Inner"}}), u"More"}});
        // The step destroys the owner in the middle of the loop. The second responder would choose
        // id 1 if the menu lived on to ask again, so a result of 0 shows that it did not.
        Auto_AddResponder(Script({[&](const AUTO_MODAL &) { DestroyWindow(owner); }}));
        Auto_AddResponder(Auto_PressButton(1));
        Auto_ClearModalJournal();
        EXPECT_EQ(TrackPopupMenuEx(menu.get(), flags, 20, 20, owner, nullptr), 0) << flags;
        Auto_ClearResponders();
        Pump();
        EXPECT_FALSE(IsWindow(owner));
        EXPECT_TRUE(g_log.commands.empty());
        EXPECT_EQ(Auto_FindWindow(POPUPMENU_CLASSW, nullptr), nullptr);
        std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].how, AUTO_HOW::Destroyed);
        // The menu outlives its owner's window and still works.
        EXPECT_EQ(GetMenuItemCount(menu.get()), 2);
    }
}

TEST_F(PopupMenuTest, OwnerDrawnItemsAreMeasuredFirstThenDrawnWithTheirStateOnScreen)
{
    constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
    // AppendMenuW takes the text argument of an MF_OWNERDRAW item as its item data, so the pointer
    // is only a number and must not be read as a string.
    auto colour = [](COLORREF c) { return reinterpret_cast<LPCWSTR>(uintptr_t(c)); };
    Menu menu = MakeMenu({{MF_OWNERDRAW, 100, colour(kRed)},
                          {MF_OWNERDRAW | MF_CHECKED, 101, colour(kGreen)},
                          {MF_STRING, 102, u"Plain"},
                          {MF_OWNERDRAW | MF_GRAYED, 103, colour(kBlue)}});
    std::string shot = device.Root() + "/owner-drawn-menu.png";
    HWND popup = nullptr;
    std::vector<Drawn> firstPaint;
    std::vector<Step> steps = {
        [&](const AUTO_MODAL &modal) {
            popup = modal.hwnd;
            // Copied before the Down key adds selection draws to the log.
            firstPaint = g_log.drawn;
            EXPECT_TRUE(Auto_SaveScreenshot(shot.c_str()));
            // Each swatch lies inside its item's rectangle on the screen.
            for (const Drawn &d : firstPaint) {
                RECT row = OnScreen(popup, d.item.rcItem);
                POINT swatch{row.left + kSwatchInset + 4, (row.top + row.bottom) / 2};
                EXPECT_EQ(Auto_GetScreenPixel(swatch.x, swatch.y), COLORREF(d.item.itemData)) << d.item.itemID;
                // Equal counts mean that no pixel of this colour lies in the menu outside the
                // item's own row.
                EXPECT_EQ(CountOnScreen(COLORREF(d.item.itemData), Auto_GetRect(popup)),
                          CountOnScreen(COLORREF(d.item.itemData), row))
                    << d.item.itemID;
            }
            // The script waits after this step, so the menu handles the key and redraws before it
            // asks again; then the script passes and Track returns 0.
            Auto_KeyPress(VK_DOWN);
        },
    };
    Auto_AddResponder(Script(std::move(steps)));
    EXPECT_EQ(Track(menu, TPM_RETURNCMD), 0);
    Auto_ClearResponders();
    ASSERT_NE(popup, nullptr);

    // Measured before the first draw, while nothing showed.
    ASSERT_EQ(g_log.measured.size(), 3u);
    EXPECT_FALSE(g_log.shownAtMeasure);
    // Item 102 is plain text, which the menu measures and draws itself, so the owner must not hear
    // of it.
    const std::vector<std::pair<UINT, COLORREF>> ownerItems = {{100, kRed}, {101, kGreen}, {103, kBlue}};
    for (size_t i = 0; i < ownerItems.size(); ++i) {
        EXPECT_EQ(g_log.measured[i].CtlType, UINT(ODT_MENU));
        EXPECT_EQ(g_log.measured[i].itemID, ownerItems[i].first);
        EXPECT_EQ(g_log.measured[i].itemData, ULONG_PTR(ownerItems[i].second));
    }
    auto firstDraw = std::find(g_log.order.begin(), g_log.order.end(), UINT(WM_DRAWITEM));
    EXPECT_EQ(std::count(g_log.order.begin(), firstDraw, UINT(WM_MEASUREITEM)), 3);

    // The first paint draws every owner-drawn item whole, with its state.
    ASSERT_EQ(firstPaint.size(), 3u);
    const std::vector<UINT> states = {0, ODS_CHECKED, ODS_GRAYED};
    for (size_t i = 0; i < firstPaint.size(); ++i) {
        const DRAWITEMSTRUCT &d = firstPaint[i].item;
        EXPECT_EQ(d.CtlType, UINT(ODT_MENU));
        EXPECT_EQ(d.itemID, ownerItems[i].first);
        EXPECT_EQ(d.itemAction, UINT(ODA_DRAWENTIRE));
        EXPECT_EQ(d.itemState, states[i]) << d.itemID;
        // For a menu item, hwndItem carries the menu's handle in the type of a window handle.
        EXPECT_EQ(d.hwndItem, reinterpret_cast<HWND>(menu.get()));
        EXPECT_EQ(d.itemData, ULONG_PTR(ownerItems[i].second));
        EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, LONG(kSwatchHeight));
        EXPECT_GE(d.rcItem.right - d.rcItem.left, LONG(kSwatchWidth));
    }
    // Down highlights the first item: a selection draw of it, selected.
    ASSERT_GT(g_log.drawn.size(), firstPaint.size());
    // The Down key came last, so the last draw logged is the one it caused.
    const DRAWITEMSTRUCT &selected = g_log.drawn.back().item;
    EXPECT_EQ(selected.itemID, 100u);
    EXPECT_EQ(selected.itemAction, UINT(ODA_SELECT));
    EXPECT_EQ(selected.itemState, UINT(ODS_SELECTED));
    // What one call left in the DC never reached the next.
    for (const Drawn &d : g_log.drawn)
        EXPECT_NE(d.inkBefore, kStrayInk) << d.item.itemID;
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(PopupMenuTest, TextRowsShowLabelsMarksArrowsAndTheHighlight)
{
    Menu menu = MakeMenu({{MF_STRING | MF_CHECKED, 1, u"&Open\tCtrl+O"},
                          {MF_STRING | MF_GRAYED, 2, u"Save"},
                          {MF_POPUP, Cascade({{MF_STRING, 3, u"Zoom in"}}), u"Zoom"},
                          {MF_STRING, 4, u"Close"},
                          {MF_STRING, 5, u"By date"}});
    // A group of one, from 5 to 5, gives that item a radio mark instead of a tick.
    ASSERT_TRUE(CheckMenuRadioItem(menu.get(), 5, 5, 5, MF_BYCOMMAND));
    struct Look {
        const char *what;
        int row;
        int fromPercent;  // the part of the row's width looked at
        int toPercent;
        int colour;
        bool present;
    };
    // Row 0 is highlighted: its label, tick and accelerator in the highlight text colour.
    const std::vector<Look> looks = {
        {"highlight", 0, 0, 100, COLOR_HIGHLIGHT, true},
        {"tick", 0, 0, 10, COLOR_HIGHLIGHTTEXT, true},
        {"accelerator at the right", 0, 70, 92, COLOR_HIGHLIGHTTEXT, true},
        {"greyed label", 1, 0, 100, COLOR_GRAYTEXT, true},
        {"no highlight elsewhere", 1, 0, 100, COLOR_HIGHLIGHT, false},
        {"cascade arrow", 2, 92, 100, COLOR_MENUTEXT, true},
        {"no arrow without cascade", 3, 92, 100, COLOR_MENUTEXT, false},
        {"no tick unchecked", 3, 0, 10, COLOR_MENUTEXT, false},
        {"radio dot", 4, 0, 10, COLOR_MENUTEXT, true},
    };
    std::string shot = device.Root() + "/text-menu.png";
    // The first step presses Down, so row 0 is highlighted and painted by the time the second step
    // looks.
    Auto_AddResponder(Script({Key(VK_DOWN), [&](const AUTO_MODAL &modal) {
                                  EXPECT_TRUE(Auto_SaveScreenshot(shot.c_str()));
                                  RECT window = Auto_GetRect(modal.hwnd);
                                  int height = (window.bottom - window.top - 2) / 5;
                                  int width = window.right - window.left - 2;
                                  for (const Look &l : looks) {
                                      int top = window.top + 1 + l.row * height;
                                      // Both ends count from inside the frame. At a width of 200,
                                      // 70 to 92 percent covers 140 to 184, the accelerator's
                                      // part, and the last 16 pixels are left to the arrow.
                                      RECT part{window.left + 1 + width * l.fromPercent / 100, top,
                                                window.left + 1 + width * l.toPercent / 100, top + height};
                                      int found = CountOnScreen(GetSysColor(l.colour), part);
                                      EXPECT_EQ(found > 0, l.present) << l.what << ": " << found;
                                  }
                              }}));
    EXPECT_EQ(Track(menu, TPM_RETURNCMD), 0);
}

}  // namespace
