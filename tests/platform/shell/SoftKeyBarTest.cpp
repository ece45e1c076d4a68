// The soft-key bar: made from a menu of the test image, tapped and keyed as
// a person would, driven by the toolbar messages the forms send it.
#include <gtest/gtest.h>

#include <functional>

#include "../dialogs/DialogFixture.h"
#include "../resource/TestImage.h"
#include "platform/commctrl.h"
#include "platform/loader.h"
#include "platform/shell.h"
#include "platform/src/shell/SoftKeyBar.h"
#include "resources/tessaly_res.h"

namespace {

using wmtest::Event;
using wmtest::g_recorder;

// Called by the parent class for each message after it is recorded.
std::function<void(HWND, UINT, WPARAM, LPARAM)> g_react;

// Records first, reacts second and then always falls through to DefWindowProcW. A reaction can
// therefore act on a message but cannot swallow it, and the record keeps its place before whatever
// the reaction causes.
LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_recorder.Add(Event{hwnd, msg, wParam, lParam});
    if (g_react)
        g_react(hwnd, msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

constexpr LPCWSTR kParentClass = u"SoftKeyTestParent";

// Gives each test a registered parent class and removes the windows made from it. The helpers
// build a parent, put a bar on it and read the result back, while ParentProc records what the
// parent receives.
class SoftKeyBarTest : public dlgtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = wmtest::kInstance;
        wc.lpszClassName = kParentClass;
        // The class must exist before Parent is first called; RegisterClassW returns 0 on failure,
        // and the assertion stops the set-up there.
        ASSERT_NE(RegisterClassW(&wc), 0);
        g_react = nullptr;
    }

    void TearDown() override
    {
        // Dropped before the windows go, because DestroyWindow sends messages that would still
        // reach the reaction through ParentProc.
        g_react = nullptr;
        // A test may have destroyed some of these already, directly or along with their owner.
        // DestroyWindow then fails for the dead handle, and its result is not used.
        for (HWND hwnd : m_parents)
            DestroyWindow(hwnd);
        DialogTest::TearDown();
        // Comes last because a window class cannot be unregistered while a window of it still
        // exists.
        UnregisterClassW(kParentClass, wmtest::kInstance);
    }

    // A window between the navigation bar and the soft-key band, or a child.
    HWND Parent(HWND parent = nullptr, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        int width = GetSystemMetrics(SM_CXSCREEN);
        int height = GetSystemMetrics(SM_CYSCREEN);
        // On a 240 x 320 screen the window covers y 26 to 294, leaving 26 pixels at the top and at
        // the bottom. With the popup style, `parent` becomes the owner; with WS_CHILD it is the
        // true parent and the position is relative to it.
        HWND hwnd = CreateWindowExW(0, kParentClass, u"", style, 0, 26, width, height - 52, parent, nullptr,
                                    wmtest::kInstance, nullptr);
        EXPECT_NE(hwnd, nullptr);
        // Children are left out because they are destroyed with their parent. Owned popups are
        // listed like other top-level windows.
        if (!(style & WS_CHILD))
            m_parents.push_back(hwnd);
        return hwnd;
    }

    // With SHCMBF_HMENU in the flags, nToolBarId names a menu resource; without it the same number
    // would name a toolbar resource, which creation refuses. The menu is looked up in the module
    // of the running program.
    static SHMENUBARINFO Info(HWND parent, UINT menu, DWORD flags)
    {
        SHMENUBARINFO info{};
        info.cbSize = sizeof info;
        info.hwndParent = parent;
        info.dwFlags = flags;
        info.nToolBarId = menu;
        info.hInstRes = GetModuleHandleW(nullptr);
        return info;
    }

    // Creates the bar, lets pending messages run so that callers see it settled, and returns the
    // handle that the call wrote into the record. A failure is reported with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    static HWND Bar(HWND parent, UINT menu = IDM_TEST_SOFTKEYS, DWORD flags = SHCMBF_HMENU)
    {
        SHMENUBARINFO info = Info(parent, menu, flags);
        EXPECT_TRUE(SHCreateMenuBar(&info));
        Pump();
        return info.hwndMB;
    }

    // Reads the keys as laid out on the screen, so tests can compare pixel positions that the
    // toolbar messages do not give.
    static std::vector<plat::softkeys::ShownKey> Keys(HWND bar)
    {
        std::vector<plat::softkeys::ShownKey> keys;
        EXPECT_TRUE(plat::softkeys::ReadKeys(bar, &keys));
        return keys;
    }

    // Holds the commands recorded since the last g_recorder.Clear, so a test that wants to count
    // one action clears first.
    static std::vector<Event> Commands() { return g_recorder.Of({WM_COMMAND}); }

    // `id` is a command, or a position when `mask` contains TBIF_BYINDEX. The cast is needed
    // because the same record also serves for reading text, so its pointer is not const.
    static LRESULT SetText(HWND bar, WPARAM id, DWORD mask, LPCWSTR text)
    {
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = mask | TBIF_TEXT;
        info.pszText = const_cast<LPWSTR>(text);
        return SendMessageW(bar, TB_SETBUTTONINFOW, id, LPARAM(&info));
    }

    // The top-level windows that Parent has made, kept for TearDown; handles stay here even after
    // a test destroys the window.
    std::vector<HWND> m_parents;
};

TEST_F(SoftKeyBarTest, FlagsMakeKeysAlongTheScreenBottomAtBothDpis)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    // Programs may fetch this function by ordinal instead of by name, so the ordinal has to lead
    // to the same function the test calls directly.
    EXPECT_EQ(ProcAs<PFN_SHCreateMenuBar>(GetProcAddressW(shell, MAKEINTRESOURCEW(SHELL_ORDINAL_CREATEMENUBAR))),
              &SHCreateMenuBar);
    FreeLibrary(shell);

    struct Case {
        DWORD flags;
        size_t keys;
        bool panel;
    };
    // The two flags are independent: one decides whether there are keys, the other whether room is
    // kept for the panel button. All four combinations are tried.
    const Case cases[] = {
        {SHCMBF_HMENU, 2, true},
        {SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON, 2, false},
        {SHCMBF_EMPTYBAR, 0, true},
        {SHCMBF_EMPTYBAR | SHCMBF_HIDESIPBUTTON, 0, false},
    };
    for (int dpi : {96, 192}) {
        // The screen keeps its logical size at both densities: 240 x 320 with a band of 26 at 96
        // dpi, and 480 x 640 with a band of 52 at 192.
        Auto_SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        int width = 240 * dpi / 96, height = 320 * dpi / 96, band = 26 * dpi / 96;
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << std::dec << " at " << dpi);
            HWND parent = Parent();
            HWND bar = Bar(parent, IDM_TEST_SOFTKEYS, c.flags);
            EXPECT_EQ(SHFindMenuBar(parent), bar);
            EXPECT_EQ(GetWindow(bar, GW_OWNER), parent);
            EXPECT_EQ(Auto_GetClass(bar), std::u16string(SHMENUBAR_CLASS));
            EXPECT_TRUE(IsWindowVisible(bar));
            RECT r = Auto_GetRect(bar);
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.top, height - band);
            EXPECT_EQ(r.right, width);
            EXPECT_EQ(r.bottom, height);
            // The toolbar message and the layout read below are two views of the same keys and
            // have to agree on their number.
            EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), LRESULT(c.keys));

            std::vector<plat::softkeys::ShownKey> keys = Keys(bar);
            ASSERT_EQ(keys.size(), c.keys);
            if (c.keys == 2) {
                // The halves around the centred panel button, or the halves.
                int gap = c.panel ? band : 0;
                // At 96 dpi the panel button takes 26 pixels, so the left key ends at (240 - 26) /
                // 2 = 107 and the right one starts at 133. Without the button both edges meet at
                // 120.
                EXPECT_EQ(keys[0].screen.left, 0);
                EXPECT_EQ(keys[0].screen.right, (width - gap) / 2);
                EXPECT_EQ(keys[1].screen.left, (width - gap) / 2 + gap);
                EXPECT_EQ(keys[1].screen.right, width);
                EXPECT_EQ(keys[1].screen.top, height - band);
            }
            // Ends the case with its windows gone, so the next one starts without an older bar on
            // the screen.
            DestroyWindow(parent);
            EXPECT_FALSE(IsWindow(bar)) << "the bar goes with its parent";
        }
        // More keys share the width.
        HWND parent = Parent();
        std::vector<plat::softkeys::ShownKey> three =
            Keys(Bar(parent, IDM_TEST_SOFTKEYS_THREE, SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON));
        ASSERT_EQ(three.size(), 3u);
        // On a width of 240 the three keys start at 0, 80 and 160.
        EXPECT_EQ(three[1].screen.left, width / 3);
        EXPECT_EQ(three[2].screen.left, 2 * width / 3);
        EXPECT_EQ(three[2].screen.right, width);
    }
}

TEST_F(SoftKeyBarTest, TurnedScreenPutsTheBarAlongItsNewBottom)
{
    HWND bar = Bar(Parent());
    // The screen turns from 240 x 320 to 320 x 240 while the bar already exists, so the bar has to
    // move itself: its top goes from 294 to 214.
    Auto_Rotate();
    RECT r = Auto_GetRect(bar);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 240 - 26);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
    // The keys are laid out again too; if they kept their old widths, the right one would still
    // end at 240.
    std::vector<plat::softkeys::ShownKey> keys = Keys(bar);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].screen.right, 320);
}

TEST_F(SoftKeyBarTest, CreationFailsForBadRecordsParentsAndMenus)
{
    HWND parent = Parent();
    struct Case {
        const char *what;
        SHMENUBARINFO info;
        DWORD error;
    };
    SHMENUBARINFO wrongSize = Info(parent, IDM_TEST_SOFTKEYS, SHCMBF_HMENU);
    // Info fills in the correct size, so the wrong one is set afterwards.
    wrongSize.cbSize = 36;
    // Each entry spoils one thing in a request that would otherwise work, so the error code can be
    // traced to that one cause.
    const Case cases[] = {
        {"a wrong cbSize", wrongSize, ERROR_INVALID_PARAMETER},
        {"a parent that is no window", Info(HWND(uintptr_t(0x7FFF0)), IDM_TEST_SOFTKEYS, SHCMBF_HMENU),
         ERROR_INVALID_WINDOW_HANDLE},
        {"a missing menu", Info(parent, 4242, SHCMBF_HMENU), ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a toolbar resource", Info(parent, IDM_TEST_SOFTKEYS, 0), ERROR_NOT_SUPPORTED},
    };
    for (const Case &c : cases) {
        SHMENUBARINFO info = c.info;
        info.hwndMB = HWND(uintptr_t(1));
        // Cleared so that the code read below must come from this call and not from the case
        // before.
        SetLastError(0);
        EXPECT_FALSE(SHCreateMenuBar(&info)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        // A refused request must not leave a half-made bar that a later lookup would find.
        EXPECT_EQ(SHFindMenuBar(parent), nullptr) << c.what;
    }
    EXPECT_FALSE(SHCreateMenuBar(nullptr));
}

TEST_F(SoftKeyBarTest, CommandKeysAndSoftKeysSendTheCommandFromTheBar)
{
    HWND parent = Parent();
    HWND bar = Bar(parent, IDM_TEST_SOFTKEYS_TWO);
    std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(parent);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].command, IDC_SK_YES);
    EXPECT_EQ(keys[0].text, u"Yes");
    EXPECT_TRUE(keys[0].enabled);
    EXPECT_FALSE(keys[0].popup);

    struct Case {
        const char *what;
        std::function<void()> act;
        int command;
    };
    // Five roads to the same two commands: a tap by position, the hardware keys and a choice by
    // command number. All have to end in the same message to the parent.
    const Case cases[] = {
        {"tap on the left key", [&] { EXPECT_TRUE(Auto_PressSoftKey(parent, 0)); }, IDC_SK_YES},
        {"tap on the right key", [&] { EXPECT_TRUE(Auto_PressSoftKey(parent, 1)); }, IDC_SK_NO},
        {"VK_TSOFT1", [] { Auto_KeyPress(VK_TSOFT1); }, IDC_SK_YES},
        {"VK_TSOFT2", [] { Auto_KeyPress(VK_TSOFT2); }, IDC_SK_NO},
        {"chosen by command", [&] { EXPECT_TRUE(Auto_ChooseSoftKeyCommand(parent, IDC_SK_NO)); }, IDC_SK_NO},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the comparison with a one-element list shows that the action
        // sent exactly one command.
        g_recorder.Clear();
        c.act();
        // lParam carries the bar's handle, as it does for a command from a control. A choice from
        // a popup menu carries 0 there instead, as the next test shows.
        EXPECT_EQ(Commands(), (std::vector<Event>{{parent, WM_COMMAND, MAKEWPARAM(c.command, 0), LPARAM(bar)}}))
            << c.what;
        EXPECT_TRUE(g_recorder.Of({WM_KEYDOWN}).empty()) << c.what << ": the soft keys reach no window";
    }
    // Positions count from 0, so 2 lies just past the last of two keys.
    EXPECT_FALSE(Auto_PressSoftKey(parent, 2));

    // Without a bar the soft keys take their usual road.
    DestroyWindow(bar);
    // With the bar gone, the same key must arrive as a plain WM_KEYDOWN with a repeat count of 1
    // and cause no command.
    g_recorder.Clear();
    Auto_KeyPress(VK_TSOFT1);
    EXPECT_EQ(g_recorder.Of({WM_KEYDOWN}), (std::vector<Event>{{parent, WM_KEYDOWN, VK_TSOFT1, 1}}));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(SoftKeyBarTest, PopupKeyPreparesItsMenuAboveTheKeyAndPostsTheChoice)
{
    HWND parent = Parent();
    HWND bar = Bar(parent);
    // The parent drops Delete as a form prepares its menu, once.
    g_react = [](HWND, UINT msg, WPARAM wParam, LPARAM) {
        // wParam of this message is the handle of the menu about to open, so an item deleted here
        // is gone before the menu is shown.
        if (msg == WM_INITMENUPOPUP)
            DeleteMenu(HMENU(wParam), IDC_SK_DELETE, MF_BYCOMMAND);
    };
    std::vector<std::vector<int>> offered;
    RECT popup{};
    // Stands in for the person at the menu. It notes the offered items and the menu's place while
    // the window still exists, then chooses Forward the first time and dismisses the menu with 0
    // the next.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        std::vector<int> ids;
        for (const AUTO_BUTTON &b : modal.buttons)
            ids.push_back(b.id);
        // Stored before the answer is worked out, because the answer depends on the count: it is 1
        // during the first menu and 2 during the second.
        offered.push_back(ids);
        popup = Auto_GetRect(modal.hwnd);
        return AUTO_ANSWER{AUTO_REPLY::Answered, offered.size() == 1 ? IDC_SK_FORWARD : 0};
    });
    std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(parent);
    ASSERT_EQ(keys.size(), 2u);
    // A key that opens a menu has no command of its own and reports 0.
    EXPECT_EQ(keys[1].command, 0);
    EXPECT_EQ(keys[1].text, u"Menu");
    EXPECT_TRUE(keys[1].popup);

    EXPECT_TRUE(Auto_PressSoftKey(parent, 1));
    // The parent has to be told before the menu opens and receive the command after it, so the
    // order of the two messages is checked as well as their number.
    std::vector<Event> seen = g_recorder.Of({WM_INITMENUPOPUP, WM_COMMAND});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, UINT(WM_INITMENUPOPUP));
    EXPECT_EQ(seen[1], (Event{parent, WM_COMMAND, MAKEWPARAM(IDC_SK_FORWARD, 0), 0}));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], (std::vector<int>{IDC_SK_REPLY, IDC_SK_FORWARD}));
    // Right-aligned to the right key, its bottom on the bar's top.
    EXPECT_EQ(popup.right, Auto_GetRect(bar).right);
    // The menu opens upwards, since the bar already sits at the bottom edge of the screen.
    EXPECT_EQ(popup.bottom, Auto_GetRect(bar).top);

    // The bar keeps its menu: the removed item stays removed.
    g_react = nullptr;
    // The reaction was removed first, so nothing deletes the item this time; if the bar reloaded
    // its menu from the resource, Delete would be back in the list.
    g_recorder.Clear();
    EXPECT_TRUE(Auto_PressSoftKey(parent, 1));
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], (std::vector<int>{IDC_SK_REPLY, IDC_SK_FORWARD}));
    // A dismissed menu must not send a command.
    EXPECT_TRUE(Commands().empty());

    // The responder is removed, so the choice below has to find the item inside the popup by its
    // number alone. Delete was taken out of the menu and 4242 was never in it, so both are
    // refused.
    Auto_ClearResponders();
    g_recorder.Clear();
    EXPECT_TRUE(Auto_ChooseSoftKeyCommand(parent, IDC_SK_REPLY));
    EXPECT_EQ(Commands(), (std::vector<Event>{{parent, WM_COMMAND, MAKEWPARAM(IDC_SK_REPLY, 0), 0}}));
    EXPECT_FALSE(Auto_ChooseSoftKeyCommand(parent, IDC_SK_DELETE));
    EXPECT_FALSE(Auto_ChooseSoftKeyCommand(parent, 4242));
}

TEST_F(SoftKeyBarTest, ToolbarMessagesGreyRenameAndBlockKeys)
{
    HWND parent = Parent();
    HWND bar = Bar(parent);

    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONENABLED, IDC_SK_SEND, 0));
    // The new state is in the low word of lParam, and the first argument is the key's command. A
    // command that no key has, such as 4242 below, makes the message return FALSE.
    EXPECT_TRUE(SendMessageW(bar, TB_ENABLEBUTTON, IDC_SK_SEND, MAKELPARAM(FALSE, 0)));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, IDC_SK_SEND, 0));
    EXPECT_FALSE(SendMessageW(bar, TB_ENABLEBUTTON, 4242, MAKELPARAM(FALSE, 0)));
    EXPECT_FALSE(Auto_GetSoftKeys(parent)[0].enabled);
    // TRUE says that there was a key to tap, not that it did anything: the grey key sends no
    // command. Choosing by command number is stricter and fails for a grey key.
    EXPECT_TRUE(Auto_PressSoftKey(parent, 0));
    Auto_KeyPress(VK_TSOFT1);
    EXPECT_FALSE(Auto_ChooseSoftKeyCommand(parent, IDC_SK_SEND));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(SendMessageW(bar, TB_ENABLEBUTTON, IDC_SK_SEND, MAKELPARAM(TRUE, 0)));
    // The same tap works once the key is enabled again, so its silence before was due to the grey
    // state.
    EXPECT_TRUE(Auto_PressSoftKey(parent, 0));
    EXPECT_EQ(Commands().size(), 1u);

    // Text by command (command keys only) and by index (any key).
    EXPECT_TRUE(SetText(bar, IDC_SK_SEND, 0, u"&Go"));
    // The popup key can be renamed only by its position, since it has no command to be found by.
    EXPECT_TRUE(SetText(bar, 1, TBIF_BYINDEX, u"Options"));
    // The popup key reports its command as 0, yet a search for command 0 must not find it.
    EXPECT_FALSE(SetText(bar, 0, 0, u"no popup key has a command"));
    EXPECT_FALSE(SetText(bar, 2, TBIF_BYINDEX, u"no third key"));
    TBBUTTONINFOW wrongSize{};
    wrongSize.cbSize = 32;
    wrongSize.dwMask = TBIF_TEXT;
    // A record of the wrong size is refused before its text is used; the key still reads "Go"
    // afterwards. The ampersand in "&Go" marks a shortcut letter and is not part of the text read
    // back.
    EXPECT_FALSE(SendMessageW(bar, TB_SETBUTTONINFOW, IDC_SK_SEND, LPARAM(&wrongSize)));
    std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(parent);
    EXPECT_EQ(keys[0].text, u"Go");
    EXPECT_EQ(keys[1].text, u"Options");
    WCHAR text[4];
    TBBUTTONINFOW read{};
    read.cbSize = sizeof read;
    read.dwMask = TBIF_BYINDEX | TBIF_TEXT | TBIF_STATE;
    read.pszText = text;
    // The count includes the terminator, so "Options" is cut to three characters, "Opt", and the
    // buffer of four is not overrun.
    read.cchText = 4;
    // A successful read returns the position of the key, which is 1 here.
    EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 1, LPARAM(&read)), 1);
    EXPECT_EQ(std::u16string(text), u"Opt");
    EXPECT_EQ(read.idCommand, 0);
    EXPECT_EQ(read.fsState, TBSTATE_ENABLED);

    // Both keys set indeterminate by index, as a form does while it records.
    for (WPARAM index : {0, 1}) {
        TBBUTTONINFOW state{};
        state.cbSize = sizeof state;
        state.dwMask = TBIF_BYINDEX | TBIF_STATE;
        // The enabled bit stays set on purpose: the indeterminate bit alone has to be enough to
        // block the key.
        state.fsState = TBSTATE_ENABLED | TBSTATE_INDETERMINATE;
        EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, index, LPARAM(&state)));
    }
    g_recorder.Clear();
    for (const AUTO_SOFTKEY &k : Auto_GetSoftKeys(parent))
        EXPECT_FALSE(k.enabled) << k.index;
    Auto_PressSoftKey(parent, 0);
    Auto_PressSoftKey(parent, 1);
    // The second key opens a menu, so a leak would show up as WM_INITMENUPOPUP before any command;
    // that is why both messages are looked for.
    Auto_KeyPress(VK_TSOFT2);
    EXPECT_TRUE(g_recorder.Of({WM_COMMAND, WM_INITMENUPOPUP}).empty());
}

TEST_F(SoftKeyBarTest, OverriddenTalkKeyArrivesAsOneHotKey)
{
    struct Case {
        const char *what;
        LPARAM how;
        size_t hotKeys;
        size_t keyDowns;
    };
    // The low word names the flags to change and the high word gives their new values. Notify
    // sends WM_HOTKEY to the bar's parent, and no default holds back WM_KEYDOWN, so each of the
    // two counts depends on one flag.
    const Case cases[] = {
        {"notify, no default", MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY), 1, 0},
        {"no default alone", MAKELPARAM(SHMBOF_NODEFAULT, SHMBOF_NODEFAULT), 0, 0},
        {"notify alone", MAKELPARAM(SHMBOF_NOTIFY, SHMBOF_NOTIFY), 1, 1},
        {"not overridden", 0, 0, 1},
        {"overridden, then taken back", -1, 0, 1},
    };
    for (const Case &c : cases) {
        HWND parent = Parent();
        // The focus is on a child of the bar's parent, which separates the two roads: the hot key
        // goes to the parent, while an ordinary key press goes to the child.
        HWND focus = Parent(parent, WS_CHILD | WS_VISIBLE);
        SetFocus(focus);
        HWND bar = Bar(parent);
        // -1 is a marker in the table and is never sent. It stands for two messages: 0x30003 sets
        // both flags, then the same mask with 0 as values clears them again.
        if (c.how == -1) {
            SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TTALK, 0x30003);
            SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TTALK, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, 0));
        } else if (c.how) {
            EXPECT_TRUE(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TTALK, c.how)) << c.what;
        }
        g_recorder.Clear();
        Auto_KeyPress(VK_TTALK);
        std::vector<Event> hotKeys = g_recorder.Of({WM_HOTKEY});
        EXPECT_EQ(hotKeys.size(), c.hotKeys) << c.what;
        // The key is in the high word of lParam and the modifiers, none here, are in the low word.
        for (const Event &e : hotKeys)
            EXPECT_EQ(e, (Event{parent, WM_HOTKEY, 0, MAKELPARAM(0, VK_TTALK)})) << c.what;
        std::vector<Event> keyDowns = g_recorder.Of({WM_KEYDOWN});
        EXPECT_EQ(keyDowns.size(), c.keyDowns) << c.what;
        for (const Event &e : keyDowns)
            EXPECT_EQ(e.hwnd, focus) << c.what;
        DestroyWindow(parent);
    }

    // Only while the bar's top-level window is active; only the phone's keys.
    HWND parent = Parent();
    HWND bar = Bar(parent);
    // Return is not a key that can be overridden, so the message reports failure although the
    // flags are the same as in the call that succeeds for the talk key.
    EXPECT_FALSE(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_RETURN, 0x30003));
    EXPECT_TRUE(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TTALK, 0x30003));
    // A new top-level window takes the activation, which the assertion confirms, since the rest of
    // the test means nothing without it. The override is still in force, but the key now goes to
    // the other window as an ordinary press.
    HWND other = Parent();
    ASSERT_EQ(GetActiveWindow(), other);
    g_recorder.Clear();
    Auto_KeyPress(VK_TTALK);
    EXPECT_TRUE(g_recorder.Of({WM_HOTKEY}).empty());
    EXPECT_EQ(g_recorder.Of({WM_KEYDOWN}), (std::vector<Event>{{other, WM_KEYDOWN, VK_TTALK, 1}}));
}

// A window without a bar of its own, such as a player the view owns, shows
// its owner's bar: the keys that bar takes reach it along the owner chain,
// unless the window has a bar or a modal window keeps the owner disabled.
TEST_F(SoftKeyBarTest, KeyInAnOwnedWindowReachesItsOwnersBar)
{
    struct Case {
        const char *what;
        UINT vk;
        bool nested;     // the active window is owned by a window the owner owns
        bool ownBar;     // the active window has a bar of its own
        bool disabled;   // the owner is disabled as under a modal window
        bool reaches;    // the owner's bar takes the key
    };
    const Case cases[] = {
        {"talk from an owned window", VK_TTALK, false, false, false, true},
        {"talk two owners down", VK_TTALK, true, false, false, true},
        {"left soft key from an owned window", VK_TSOFT1, false, false, false, true},
        {"talk from an owned window with a bar", VK_TTALK, false, true, false, false},
        {"talk while the owner is disabled", VK_TTALK, false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND parent = Parent();
        HWND bar = Bar(parent, IDM_TEST_SOFTKEYS_TWO);
        // A bar takes the talk key only once it is overridden. The soft keys need no such step,
        // which is why one case can test them on the same bar.
        ASSERT_TRUE(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TTALK, 0x30003));
        // The default popup style makes this a top-level window owned by the parent and not a
        // child, so it can be the active window itself.
        HWND owned = Parent(parent);
        if (c.nested)
            owned = Parent(owned);
        // This bar has no override for the talk key. It does not take the key, yet its presence
        // alone ends the search, so the owner's bar is not asked.
        if (c.ownBar)
            Bar(owned, IDM_TEST_SOFTKEYS_TWO);
        HWND focus = Parent(owned, WS_CHILD | WS_VISIBLE);
        SetFocus(focus);
        if (c.disabled)
            EnableWindow(parent, FALSE);
        // The focus was set to a child of the owned window, so that window must now be active;
        // otherwise the key would not have to travel along the owner chain at all.
        ASSERT_EQ(GetActiveWindow(), owned);
        g_recorder.Clear();
        Auto_KeyPress(c.vk);
        Pump();
        // The talk key arrives as a hot key and a soft key as a command, so the message to look
        // for depends on the key.
        std::vector<Event> reached = c.vk == VK_TTALK ? g_recorder.Of({WM_HOTKEY}) : Commands();
        std::vector<Event> keyDowns = g_recorder.Of({WM_KEYDOWN});
        if (c.reaches) {
            // The message goes to the window the bar was made for, not to the one that was active
            // when the key was pressed.
            Event expected = c.vk == VK_TTALK ? Event{parent, WM_HOTKEY, 0, MAKELPARAM(0, VK_TTALK)}
                                              : Event{parent, WM_COMMAND, MAKEWPARAM(IDC_SK_YES, 0), LPARAM(bar)};
            EXPECT_EQ(reached, std::vector<Event>{expected});
            EXPECT_TRUE(keyDowns.empty());
        } else {
            EXPECT_TRUE(reached.empty());
            // A key that no bar takes must not be lost: it reaches the focus window as one
            // ordinary press.
            EXPECT_EQ(keyDowns, (std::vector<Event>{{focus, WM_KEYDOWN, c.vk, 1}}));
        }
        EnableWindow(parent, TRUE);
        // Takes the owned windows and their bars with it, so the next case starts clean.
        DestroyWindow(parent);
    }
}

TEST_F(SoftKeyBarTest, PageBarIsFoundForThePageAndFollowsIt)
{
    HWND sheet = Parent();
    HWND page = Parent(sheet, WS_CHILD | WS_VISIBLE);
    HWND bar = Bar(page);
    EXPECT_EQ(SHFindMenuBar(page), bar);
    // A child window cannot own a top-level one, so the bar is owned by the page's top-level
    // window, the sheet. SHFindMenuBar therefore has to tell page and sheet apart by some other
    // means than the owner.
    EXPECT_EQ(GetWindow(bar, GW_OWNER), sheet);
    EXPECT_EQ(SHFindMenuBar(sheet), nullptr) << "the page's bar is not the sheet's";
    EXPECT_TRUE(IsWindowVisible(bar));

    // The page is a child and not the bar's owner, yet hiding it has to hide the bar as well.
    ShowWindow(page, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(bar));
    Auto_KeyPress(VK_TSOFT1);
    EXPECT_TRUE(Commands().empty()) << "a hidden bar takes no keys";
    ShowWindow(page, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(bar));

    // A second page's bar lies over the first while both show.
    HWND second = Parent(sheet, WS_CHILD | WS_VISIBLE);
    HWND secondBar = Bar(second, IDM_TEST_SOFTKEYS_TWO);
    // Both bars fill the same band of the screen, so the centre of the first one is covered by the
    // second.
    EXPECT_EQ(WindowFromPoint(wmtest::Centre(Auto_GetRect(bar))), secondBar);
    // The key follows what the user sees: the bar on top gets it, and the command goes to that
    // bar's page.
    Auto_KeyPress(VK_TSOFT1);
    EXPECT_EQ(Commands(), (std::vector<Event>{{second, WM_COMMAND, MAKEWPARAM(IDC_SK_YES, 0), LPARAM(secondBar)}}));

    // Both bars are owned by the sheet, but only the destroyed page's own bar may go with it.
    DestroyWindow(page);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_TRUE(IsWindow(secondBar));
}

TEST_F(SoftKeyBarTest, BarShowsWithItsParentUnlessMadeHidden)
{
    // Made without WS_VISIBLE, like a dialog that is still being set up.
    HWND parent = Parent(nullptr, WS_POPUP);
    HWND bar = Bar(parent);
    HWND hiddenBar = Bar(parent, IDM_TEST_SOFTKEYS_TWO, SHCMBF_HMENU | SHCMBF_HIDDEN);
    EXPECT_FALSE(IsWindowVisible(bar)) << "a dialog makes its bar before it shows";
    ShowWindow(parent, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_FALSE(IsWindowVisible(hiddenBar));
    // The lookup goes by age and not by visibility: it returns the hidden bar because that one was
    // made last.
    EXPECT_EQ(SHFindMenuBar(parent), hiddenBar) << "the newest bar";

    // Shown by its owner, it follows the parent from then on.
    ShowWindow(hiddenBar, SW_SHOWNA);
    // Hiding and showing the parent once more proves that SW_SHOWNA ended the bar's hidden state
    // for good, and did not just show the window once.
    ShowWindow(parent, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(hiddenBar));
    ShowWindow(parent, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(hiddenBar));
    EXPECT_EQ(GetActiveWindow(), parent) << "the bars never take the activation";
}

TEST_F(SoftKeyBarTest, ModalDialogListsAndTapsItsCommandKeys)
{
    // Plays the dialog's own code: it makes the bar while the dialog is being initialised, greys
    // Yes, and later ends the dialog with the command it receives. That command number becomes the
    // result of Run.
    dlgtest::g_handler = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            SHMENUBARINFO info = Info(dlg, IDM_TEST_SOFTKEYS_TWO, SHCMBF_HMENU);
            EXPECT_TRUE(SHCreateMenuBar(&info));
            SendMessageW(info.hwndMB, TB_ENABLEBUTTON, IDC_SK_YES, MAKELPARAM(FALSE, 0));
            return TRUE;
        }
        if (msg == WM_COMMAND)
            EndDialog(dlg, LOWORD(wParam));
        // TRUE marks the message as handled; for the others, FALSE leaves the work to the dialog
        // manager.
        return msg == WM_COMMAND;
    };
    std::vector<AUTO_BUTTON> buttons;
    // The soft keys are listed among the dialog's buttons, so the answer can name a key's command
    // as it would name a button.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        buttons = modal.buttons;
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDC_SK_NO};
    });
    dlgtest::DialogDesc desc;
    desc.style |= WS_VISIBLE;
    EXPECT_EQ(Run(dlgtest::BuildTemplate(desc)), IDC_SK_NO);
    ASSERT_EQ(buttons.size(), 1u) << "a grey key is no button";
    EXPECT_EQ(buttons[0].id, IDC_SK_NO);
    EXPECT_EQ(buttons[0].label, u"No");
    std::vector<Event> commands = dlgtest::g_seen.Of({WM_COMMAND});
    // One command shows that the answer went through the bar once, as a real tap would, and did
    // not simply close the dialog.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(IDC_SK_NO, 0));
    EXPECT_NE(commands[0].lParam, 0) << "from the bar";
}

TEST_F(SoftKeyBarTest, PanelButtonTogglesThePanelAndHidesWhileTheActiveWindowAsksIt)
{
    for (int dpi : {96, 192}) {
        Auto_SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        int width = 240 * dpi / 96, band = 26 * dpi / 96;
        // Made before the parent, so that the parent ends up as the active window for the first
        // step.
        HWND other = Parent();
        HWND parent = Parent();
        HWND bar = Bar(parent, IDM_TEST_SOFTKEYS_TWO);
        RECT r = Auto_GetRect(bar);
        POINT centre{width / 2, (r.top + r.bottom) / 2};
        // The square of the panel button without the shadow line along its top. At 96 dpi it spans
        // x 107 to 133 and y 295 to 320.
        RECT panel{(width - band) / 2, r.top + dpi / 96, (width + band) / 2, r.bottom};

        // A tap on the panel button toggles the panel and commands nothing.
        for (bool on : {true, false}) {
            // Two taps in a row, on and then off, leave the panel off for the steps below.
            Auto_ClickAt(centre);
            Pump();
            EXPECT_EQ(Auto_GetShellState().panelOn, on) << dpi;
        }
        EXPECT_TRUE(Commands().empty());

        struct Step {
            const char *what;
            std::function<void()> act;
            bool button;
        };
        // The steps build on each other and must run in this order. The request to hide the button
        // belongs to the window that made it, so activating another window brings the button back
        // and returning to the first hides it again.
        const Step steps[] = {
            {"hidden by the active window", [&] { SHFullScreen(parent, SHFS_HIDESIPBUTTON); }, false},
            {"another window active", [&] { Auto_Activate(other); }, true},
            {"back again", [&] { Auto_Activate(parent); }, false},
            {"shown again", [&] { SHFullScreen(parent, SHFS_SHOWSIPBUTTON); }, true},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(testing::Message() << step.what << " at " << dpi);
            step.act();
            Pump();
            std::vector<plat::softkeys::ShownKey> keys = Keys(bar);
            ASSERT_EQ(keys.size(), 2u);
            int gap = step.button ? band : 0;
            EXPECT_EQ(keys[0].screen.right, (width - gap) / 2);
            EXPECT_EQ(keys[1].screen.left, (width - gap) / 2 + gap);
            // The mark is drawn in the menu text colour, so finding a single pixel of it in the
            // square tells whether the button is there.
            EXPECT_EQ(dlgtest::CountOnScreen(GetSysColor(COLOR_MENUTEXT), panel) > 0, step.button)
                << "the keyboard mark";
            // Without the button the centre is the right key's.
            g_recorder.Clear();
            // At 96 dpi the centre is x 120. Without the button the keys meet at 120, and since a
            // rectangle excludes its right edge, that pixel belongs to the right key.
            Auto_ClickAt(centre);
            Pump();
            // With the button the tap turns the panel on and sends nothing; without it the panel
            // stays off and the right key sends its command.
            EXPECT_EQ(Auto_GetShellState().panelOn, step.button);
            EXPECT_EQ(Commands().size(), step.button ? 0u : 1u);
            // A second tap turns the panel off again, because each step counts on starting with it
            // off.
            if (step.button) {
                Auto_ClickAt(centre);
                Pump();
            }
        }
        DestroyWindow(parent);
        DestroyWindow(other);
    }
}

TEST_F(SoftKeyBarTest, FirstBarBringsTheNavigationBar)
{
    HWND parent = Parent();
    SetWindowTextW(parent, u"Inbox");
    // Checked before the bar is made, so the navigation bar found afterwards must have come with
    // it.
    EXPECT_EQ(Auto_FindWindow(SHNAVBAR_CLASS, nullptr), nullptr);
    Bar(parent);
    AUTO_SHELL_STATE state = Auto_GetShellState();
    EXPECT_TRUE(state.navigationBar);
    // The title was set before the navigation bar existed, so the bar has to fetch it when it
    // appears and cannot rely on being told of a change.
    EXPECT_EQ(state.title, u"Inbox");
}

TEST_F(SoftKeyBarTest, PaintsFaceShadowTextsAndPanelMark)
{
    for (int dpi : {96, 192}) {
        Auto_SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        HWND parent = Parent();
        HWND bar = Bar(parent);
        // Greying the left key puts both text colours on the screen at once, one in each key.
        SendMessageW(bar, TB_ENABLEBUTTON, IDC_SK_SEND, MAKELPARAM(FALSE, 0));
        Pump();
        // The picture is kept for the 96 dpi round alone; the colour checks below run in both.
        if (dpi == 96) {
            std::string shot = device.Root() + "/softkeys.png";
            EXPECT_TRUE(Auto_SaveScreenshot(shot.c_str()));
        }
        RECT r = Auto_GetRect(bar);
        std::vector<plat::softkeys::ShownKey> keys = Keys(bar);
        ASSERT_EQ(keys.size(), 2u);
        // Below the shadow line, which is one pixel scaled.
        int line = dpi / 96;
        // Cuts the shadow line off the top of a rectangle, so that its pixels are not counted as
        // part of a key. The line is 1 pixel high at 96 dpi and 2 at 192.
        auto below = [line](RECT k) { return RECT{k.left, k.top + line, k.right, k.bottom}; };
        RECT panel{keys[0].screen.right, r.top + line, keys[1].screen.left, r.bottom};
        // The line has to be solid, so its pixels are counted exactly: 240 * 1 at 96 dpi and 480 *
        // 2 = 960 at 192. For texts and the mark it is enough that some pixels are found, as their
        // number depends on the drawn shapes.
        EXPECT_EQ(dlgtest::CountOnScreen(GetSysColor(COLOR_BTNSHADOW), RECT{r.left, r.top, r.right, r.top + line}),
                  (r.right - r.left) * line);
        EXPECT_GT(dlgtest::CountOnScreen(GetSysColor(COLOR_BTNFACE), below(r)), 0);
        EXPECT_GT(dlgtest::CountOnScreen(GetSysColor(COLOR_GRAYTEXT), below(keys[0].screen)), 0) << "the grey key";
        // No pixel of the normal text colour may remain in the grey key, or it would look half
        // enabled.
        EXPECT_EQ(dlgtest::CountOnScreen(GetSysColor(COLOR_MENUTEXT), below(keys[0].screen)), 0);
        EXPECT_GT(dlgtest::CountOnScreen(GetSysColor(COLOR_MENUTEXT), below(keys[1].screen)), 0);
        EXPECT_GT(dlgtest::CountOnScreen(GetSysColor(COLOR_MENUTEXT), panel), 0) << "the keyboard mark";
        DestroyWindow(parent);
    }
}

// The bar answers the toolbar's messages, so the toolbar automation may be
// pointed at it; the private requests it sends must mean nothing to the bar.
TEST_F(SoftKeyBarTest, ReadAsAToolbarTheBarListsNothingAndStaysAsItWas)
{
    HWND parent = Parent();
    HWND bar = Bar(parent);
    // Makes sure the bar is visible beforehand, so that the same check after the call says
    // something about the call.
    ASSERT_TRUE(IsWindowVisible(bar));
    EXPECT_TRUE(Auto_ToolbarGetButtons(bar).empty());
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(Keys(bar).size(), 2u);
}

// Built on a toolbar, the bar takes image strips as one does; its keys,
// made from menu items, name no image and stay as they were.
TEST_F(SoftKeyBarTest, TakesImageStripsLikeAToolbar)
{
    HWND parent = Parent();
    HWND bar = Bar(parent);
    // Loaded as a data file, the library serves its resources and runs no code.
    HMODULE art = LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(art, nullptr);
    // The strip is 10 x 6: two cells of 5.
    EXPECT_EQ(CommandBar_AddBitmap(bar, art, IDB_TEST, 2, 5, 6), 0);
    // The result is the index of the first new image, so a second strip of two cells starts at 2.
    // A strip that is refused gives -1.
    EXPECT_EQ(CommandBar_AddBitmap(bar, art, IDB_TEST, 2, 5, 6), 2);
    EXPECT_EQ(CommandBar_AddBitmap(bar, art, IDB_TEST, 1, 10, 6), -1) << "another size once there are images";
    EXPECT_EQ(CommandBar_AddBitmap(bar, art, 0xFFF0, 2, 5, 6), -1) << "no such bitmap";
    HBITMAP own = LoadBitmapW(art, MAKEINTRESOURCEW(IDB_TEST));
    TBADDBITMAP strip{nullptr, UINT_PTR(own)};
    // With a null instance the second field is a bitmap handle and not a resource number. The
    // result of 4 also proves that the two refused strips before it added no images.
    EXPECT_EQ(SendMessageW(bar, TB_ADDBITMAP, 2, LPARAM(&strip)), 4);
    DeleteObject(own);
    FreeLibrary(art);

    // Read after the bitmap is deleted and the library released, so the keys must not depend on
    // either of them.
    std::vector<plat::softkeys::ShownKey> keys = Keys(bar);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key.image, 0);
    EXPECT_EQ(Auto_GetSoftKeys(parent)[0].text, u"Send");
    EXPECT_TRUE(Auto_PressSoftKey(parent, 0));
    EXPECT_EQ(Commands().size(), 1u);
}

}  // namespace
