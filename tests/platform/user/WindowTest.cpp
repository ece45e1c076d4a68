// Classes, handles, creation and destruction, window longs and text, and the
// relations between windows.

#include "WmFixture.h"

namespace wmtest {
namespace {

// Window classes, handles, creation, window longs, text, tree relations and message filtering are
// tested through the Win32 calls. Register and Make set up classes and windows under chosen
// instances, while the fixture's Create covers tests that need no class of their own. Windows from
// Make are not put in m_windows, so a test destroys them itself, and does so before unregistering
// their class, which fails while a window of it exists.
class Windows : public WmTest {};

// Plain numbers serve as instance handles, since the tests only use them to tell classes apart.
const HINSTANCE kFirst = HINSTANCE(uintptr_t(0x10000000));
const HINSTANCE kSecond = HINSTANCE(uintptr_t(0x20000000));

// The two procedures answer WM_USER with different numbers, so one sent message shows which class
// a window was made from.
LRESULT FirstProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return msg == WM_USER ? 1 : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT SecondProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return msg == WM_USER ? 2 : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Returns 0 when registration fails; extra is the number of bytes each window of the class gets
// for its own longs.
ATOM Register(LPCWSTR name, HINSTANCE instance, WNDPROC proc, int extra = 0)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    wc.cbWndExtra = extra;
    wc.hbrBackground = HBRUSH(uintptr_t(COLOR_WINDOW + 1));
    return RegisterClassW(&wc);
}

HWND Make(LPCWSTR cls, HINSTANCE instance, LPCWSTR title = u"", DWORD style = WS_POPUP, HWND parent = nullptr)
{
    return CreateWindowExW(0, cls, title, style, 0, 0, 10, 10, parent, nullptr, instance, nullptr);
}

TEST_F(Windows, AClassIsKeyedByItsNameWithoutCaseAndItsInstance)
{
    ASSERT_NE(Register(u"Shared", kFirst, FirstProc), 0);
    ASSERT_NE(Register(u"Shared", kSecond, SecondProc), 0);
    SetLastError(0);
    // The name differs only in case and the instance is the same, so this counts as a duplicate.
    EXPECT_EQ(Register(u"SHARED", kFirst, SecondProc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));

    HWND a = Make(u"shared", kFirst);
    HWND b = Make(u"Shared", kSecond);
    EXPECT_EQ(SendMessageW(a, WM_USER, 0, 0), 1);
    EXPECT_EQ(SendMessageW(b, WM_USER, 0, 0), 2);
    SetLastError(0);
    // The name exists under two other instances, but neither registration serves this one.
    EXPECT_EQ(Make(u"Shared", kInstance), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));

    WCHAR name[16];
    // The name comes back as registered, not in the lower case used to create the window, and the
    // length leaves out the terminator.
    EXPECT_EQ(GetClassNameW(a, name, 16), 6);
    EXPECT_EQ(std::u16string(name), u"Shared");
    // A buffer of 4 holds three characters and the terminator.
    EXPECT_EQ(GetClassNameW(a, name, 4), 3);
    EXPECT_EQ(std::u16string(name), u"Sha");
    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(kSecond, u"SHARED", &info));
    EXPECT_EQ(info.lpfnWndProc, SecondProc);
    EXPECT_EQ(info.hbrBackground, HBRUSH(uintptr_t(COLOR_WINDOW + 1)));

    DestroyWindow(a);
    DestroyWindow(b);
    EXPECT_TRUE(UnregisterClassW(u"Shared", kFirst));
    EXPECT_TRUE(UnregisterClassW(u"Shared", kSecond));
}

TEST_F(Windows, UnregisteringAClassWithWindowsFails)
{
    ASSERT_NE(Register(u"Busy", kFirst, FirstProc), 0);
    HWND w = Make(u"Busy", kFirst);
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassW(u"Busy", kFirst));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(u"Busy", kFirst));
    // The second attempt finds no class, which is a different error from a class still in use.
    EXPECT_FALSE(UnregisterClassW(u"Busy", kFirst));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(Windows, TheDialogClassServesEveryInstanceWithRoomForTheDialogLongs)
{
    // No test here registers this class for kSecond, so creation works only if the name is found
    // for any instance.
    HWND d = Make(u"dialog", kSecond);
    ASSERT_NE(d, nullptr);
    // The return value is the previous content, 0 in a fresh window.
    EXPECT_EQ(SetWindowLongPtrW(d, DWLP_USER, 77), 0);
    EXPECT_EQ(GetWindowLongPtrW(d, DWLP_USER), 77);
    SetLastError(0);
    // One pointer past DWLP_USER is the first offset outside the dialog's extra bytes.
    EXPECT_EQ(GetWindowLongPtrW(d, DWLP_USER + int(sizeof(LONG_PTR))), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
    DestroyWindow(d);
}

TEST_F(Windows, HandlesCarryTheProcessSerialAndAreNeverReused)
{
    std::vector<HWND> seen;
    // Each window is destroyed before the next is made, which would invite reuse of its slot and
    // so of its handle.
    for (int i = 0; i < 20; ++i) {
        HWND w = Create(WS_POPUP);
        uintptr_t value = uintptr_t(w);
        // The device-wide serial of this process: one for all its windows.
        EXPECT_NE(value >> 32, 0u);
        // On the first pass the handle is compared with itself; after that, with the first one
        // seen.
        EXPECT_EQ(value >> 32, uintptr_t(seen.empty() ? w : seen.front()) >> 32);
        EXPECT_EQ(value % 4, 0u);
        // 0x10000 is the first value that does not fit in 16 bits, so the low half cannot pass for
        // a small integer.
        EXPECT_GE(value & 0xFFFFFFFFu, 0x10000u);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), w), 0);
        seen.push_back(w);
        DestroyWindow(w);
    }
}

struct CreateSeen {
    LPVOID param = nullptr;
    bool sawText = false;
};
// Filled while WM_CREATE runs and read by the test once CreateWindowExW has returned.
CreateSeen g_create;

LRESULT CreateRecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        auto *cs = reinterpret_cast<CREATESTRUCTW *>(lParam);
        g_create.param = cs->lpCreateParams;
        // Eight characters leave room for the five of the title and its terminator. The text must
        // be readable already during WM_CREATE.
        WCHAR text[8] = {};
        GetWindowTextW(hwnd, text, 8);
        g_create.sawText = std::u16string(text) == u"Title";
        // A creation parameter of -1 is the test's own signal to refuse. This returns before
        // RecordingProc, so that WM_CREATE is not recorded.
        if (cs->lpCreateParams == reinterpret_cast<LPVOID>(-1))
            return -1;
    }
    return RecordingProc(hwnd, msg, wParam, lParam);
}

TEST_F(Windows, CreationSendsCreateSizeMoveThenShowsAVisibleWindow)
{
    ASSERT_NE(Register(u"Creating", kFirst, CreateRecordingProc), 0);
    // Only the address matters: it must arrive unchanged in WM_CREATE.
    int marker = 0;
    HWND w = CreateWindowExW(0, u"Creating", u"Title", WS_POPUP | WS_VISIBLE | WS_BORDER, 5, 6, 50, 40, nullptr,
                             nullptr, kFirst, &marker);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_create.param, &marker);
    EXPECT_TRUE(g_create.sawText);
    const int b = GetSystemMetrics(SM_CXBORDER);
    // The border takes b from each side, so with b = 1 the client is 48 by 38 and starts at (6,
    // 7). Size comes before move, and both come before the window is shown, activated and focused.
    std::vector<Event> expected = {{w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(50 - 2 * b, 40 - 2 * b)},
                                   {w, WM_MOVE, 0, MAKELPARAM(5 + b, 6 + b)},
                                   {w, WM_SHOWWINDOW, TRUE, 0},
                                   {w, WM_ACTIVATE, WA_ACTIVE, 0},
                                   {w, WM_SETFOCUS, 0, 0}};
    EXPECT_EQ(g_recorder.Of({WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}), expected);
    EXPECT_TRUE(IsWindowVisible(w));
    DestroyWindow(w);

    // -1 from WM_CREATE: no window, and nothing of it is left.
    g_recorder.Clear();
    HWND refused = CreateWindowExW(0, u"Creating", u"Title", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, kFirst,
                                   reinterpret_cast<LPVOID>(-1));
    EXPECT_EQ(refused, nullptr);
    // The recorder was cleared after the first window went, so this one WM_DESTROY belongs to the
    // refused window.
    EXPECT_EQ(g_recorder.Of({WM_DESTROY}).size(), 1u);
    EXPECT_EQ(FindWindowW(u"Creating", nullptr), nullptr);
    // Unregistering also proves that no window of the class is left, as it would fail otherwise.
    EXPECT_TRUE(UnregisterClassW(u"Creating", kFirst));
}

TEST_F(Windows, ChildStyleNeedsAParentAndUseDefaultGivesTheScreen)
{
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, kInstance, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
    // CW_USEDEFAULT stands in x and in width; the zeros given for y and height are not used, as
    // the bottom edge shows.
    HWND w = CreateWindowExW(0, kClass, u"", WS_POPUP, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr,
                             kInstance, nullptr);
    // Create is bypassed here, so the handle is added to the fixture's list by hand.
    m_windows.push_back(w);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(Windows, WindowLongsServeTheirOwnWidths)
{
    // Twelve extra bytes are filled exactly: a pointer-sized value in bytes 0..7 and a 32-bit one
    // in bytes 8..11.
    ASSERT_NE(Register(u"Longs", kFirst, FirstProc, 12), 0);
    HWND w = Make(u"Longs", kFirst, u"", WS_POPUP | WS_BORDER);
    EXPECT_EQ(SetWindowLongW(w, 8, 0x1234), 0);
    EXPECT_EQ(GetWindowLongW(w, 8), 0x1234);
    EXPECT_EQ(SetWindowLongPtrW(w, 0, LONG_PTR(0x1122334455667788)), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, 0), LONG_PTR(0x1122334455667788));
    // Out of the extra bytes, and the pointer fields through the 32-bit form.
    for (int index : {9, 12, -100, int(GWLP_USERDATA), int(GWLP_WNDPROC)}) {
        // Index 9 fails because a 32-bit value there would end one byte past the twelve. The error
        // is cleared first because 0 is also a valid result, and only the error code tells the two
        // apart.
        SetLastError(0);
        EXPECT_EQ(GetWindowLongW(w, index), 0) << index;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX)) << index;
    }
    EXPECT_EQ(GetWindowLongW(w, GWL_STYLE), LONG(WS_POPUP | WS_BORDER));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_HINSTANCE), LONG_PTR(kFirst));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), LONG_PTR(FirstProc));
    // An address serves as a value that needs the full pointer width.
    SetWindowLongPtrW(w, GWLP_USERDATA, LONG_PTR(&w));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), LONG_PTR(&w));
    DestroyWindow(w);
    UnregisterClassW(u"Longs", kFirst);
}

TEST_F(Windows, TextGoesThroughTheTextMessages)
{
    HWND w = Create(WS_POPUP);
    EXPECT_EQ(GetWindowTextLengthW(w), 0);
    EXPECT_TRUE(SetWindowTextW(w, u"Inbox"));
    EXPECT_EQ(GetWindowTextLengthW(w), 5);
    WCHAR text[4];
    // The result is cut to three characters to leave room for the terminator, and the count
    // returned is what was copied.
    EXPECT_EQ(GetWindowTextW(w, text, 4), 3);
    EXPECT_EQ(std::u16string(text), u"Inb");
    // Counted before the next call, which sends a second WM_SETTEXT. The length queries do not
    // show up as WM_GETTEXT.
    EXPECT_EQ(g_recorder.Of({WM_SETTEXT}).size(), 1u);
    EXPECT_EQ(g_recorder.Of({WM_GETTEXT}).size(), 1u);
    // A null pointer empties the text instead of failing.
    SetWindowTextW(w, nullptr);
    EXPECT_EQ(GetWindowTextLengthW(w), 0);
}

TEST_F(Windows, FindWindowLooksAtTopLevelWindowsByClassAndExactTitle)
{
    HWND titled = Create(WS_POPUP, {0, 0, 10, 10}, nullptr, 0, 0, u"Compose");
    HWND untitled = Create(WS_POPUP);
    // A titled child is added only to show that the search below does not find it.
    Create(WS_CHILD, {0, 0, 5, 5}, titled, 0, 1, u"Child");
    // Later windows stack on top, so the untitled one is found first.
    EXPECT_EQ(FindWindowW(u"wmtestwindow", nullptr), untitled);
    EXPECT_EQ(FindWindowW(kClass, u"Compose"), titled);
    EXPECT_EQ(FindWindowW(nullptr, u"Compose"), titled);
    // An empty title matches only a window without text, while a null title matches any window.
    EXPECT_EQ(FindWindowW(kClass, u""), untitled);
    // Titles are compared with case, unlike the class name, which was found in lower case above.
    EXPECT_EQ(FindWindowW(kClass, u"compose"), nullptr);
    EXPECT_EQ(FindWindowW(kClass, u"Child"), nullptr);
    EXPECT_EQ(FindWindowW(u"NoSuchClass", nullptr), nullptr);
}

// lParam carries the address of the result vector. Returning FALSE at the second window ends the
// walk.
BOOL CollectUntil(HWND hwnd, LPARAM lParam)
{
    auto *out = reinterpret_cast<std::vector<HWND> *>(lParam);
    out->push_back(hwnd);
    return out->size() < 2;
}

TEST_F(Windows, RelationsFollowTheTreeAndCreationOrder)
{
    HWND top = Create(WS_POPUP);
    HWND first = Create(WS_CHILD, {0, 0, 5, 5}, top, 0, 101);
    HWND second = Create(WS_CHILD, {0, 0, 5, 5}, top, 0, 102);
    HWND grandchild = Create(WS_CHILD, {0, 0, 2, 2}, first, 0, 201);
    // Among siblings the child created first comes first, the reverse of the order that top-level
    // windows are found in.
    EXPECT_EQ(GetWindow(top, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDLAST), second);
    EXPECT_EQ(GetParent(grandchild), first);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_TRUE(IsChild(top, grandchild));
    EXPECT_FALSE(IsChild(second, grandchild));
    EXPECT_EQ(GetDlgItem(top, 102), second);
    // Only direct children are searched, so the grandchild's id is not found from the top.
    EXPECT_EQ(GetDlgItem(top, 201), nullptr);
    EXPECT_EQ(GetDlgCtrlID(grandchild), 201);

    std::vector<HWND> all;
    EnumChildWindows(top, [](HWND h, LPARAM l) -> BOOL {
        reinterpret_cast<std::vector<HWND> *>(l)->push_back(h);
        return TRUE;
    }, LPARAM(&all));
    // The walk goes depth first: a child's own children come before its next sibling.
    EXPECT_EQ(all, (std::vector<HWND>{first, grandchild, second}));
    std::vector<HWND> stopped;
    // The walk was cut short, so the call itself returns FALSE; three windows were there to visit.
    EXPECT_FALSE(EnumChildWindows(top, CollectUntil, LPARAM(&stopped)));
    EXPECT_EQ(stopped.size(), 2u);

    // A child destroyed on its own leaves its siblings in place.
    DestroyWindow(first);
    // Destroying a window takes its descendants with it.
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_EQ(GetWindow(top, GW_CHILD), second);
}

TEST_F(Windows, AChildMovesToAnotherParentAndOutlivesItsOldOne)
{
    HWND oldTop = Create(WS_POPUP | WS_VISIBLE);
    HWND newTop = Create(WS_POPUP | WS_VISIBLE, {10, 20, 110, 100});
    HWND sibling = Create(WS_CHILD, {0, 0, 5, 5}, newTop, 0, 101);
    HWND child = Create(WS_CHILD | WS_VISIBLE, {3, 4, 13, 14}, oldTop, 0, 102);
    HWND grandchild = Create(WS_CHILD, {0, 0, 2, 2}, child, 0, 201);

    // Parked under no window, it lives on when its old parent goes.
    EXPECT_EQ(SetParent(child, nullptr), oldTop);
    EXPECT_EQ(GetParent(child), nullptr);
    EXPECT_EQ(GetWindow(oldTop, GW_CHILD), nullptr);
    EXPECT_EQ(GetWindow(child, GW_HWNDFIRST), nullptr) << "no siblings without a parent";
    DestroyWindow(oldTop);
    ASSERT_TRUE(IsWindow(child));
    EXPECT_TRUE(IsWindow(grandchild));

    // Under its new parent it is on top, where its position now counts from.
    EXPECT_EQ(SetParent(child, newTop), nullptr);
    EXPECT_EQ(GetParent(child), newTop);
    EXPECT_EQ(GetWindow(newTop, GW_CHILD), child);
    // A window that is moved in goes ahead of the siblings already there, unlike a newly created
    // child, which goes behind them.
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), sibling);
    EXPECT_TRUE(IsChild(newTop, grandchild));
    RECT onScreen{};
    GetWindowRect(child, &onScreen);
    // The child keeps its offset of (3, 4) and its size of 10 by 10. Counted from the new parent's
    // corner at (10, 20) that gives (13, 24) to (23, 34).
    EXPECT_EQ(Corners(onScreen), (RectCorners{13, 24, 23, 34}));
    EXPECT_EQ(GetDlgItem(newTop, 102), child);

    // Neither a top-level window nor a parent inside its own tree.
    EXPECT_EQ(SetParent(newTop, child), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SetParent(child, grandchild), nullptr);
    // The refused call must leave the old parent in place.
    EXPECT_EQ(GetParent(child), newTop);

    DestroyWindow(newTop);
    EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(Windows, TheDefaultProcedureClosesByDestroyingAndFocusesOnActivation)
{
    HWND w = Create(WS_POPUP | WS_VISIBLE);
    // Creating a visible window has already activated it, and the focus came with that.
    EXPECT_EQ(GetFocus(), w);
    // A sent message is handled before the call returns, so the window is gone without a pump.
    SendMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    // Without a window there is no background to erase.
    EXPECT_EQ(DefWindowProcW(nullptr, WM_ERASEBKGND, 0, 0), 0);
    EXPECT_EQ(DefWindowProcW(nullptr, WM_USER, 0, 0), 0);
}

TEST_F(Windows, EnablingSendsWmEnableAndReportsThePreviousState)
{
    HWND w = Create(WS_POPUP);
    // EnableWindow tells whether the window was disabled before the call, so the first FALSE means
    // it was enabled.
    EXPECT_FALSE(EnableWindow(w, FALSE));
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, FALSE));
    EXPECT_TRUE(EnableWindow(w, TRUE));
    EXPECT_TRUE(IsWindowEnabled(w));
    // Three calls give two messages: disabling a window that is already disabled changes nothing
    // and sends none.
    EXPECT_EQ(g_recorder.Of({WM_ENABLE}), (std::vector<Event>{{w, WM_ENABLE, FALSE, 0}, {w, WM_ENABLE, TRUE, 0}}));
}

TEST_F(Windows, TheMessageFilterDecidesWhatMayComeFromAnotherProcess)
{
    HWND w = Create(WS_POPUP);
    EXPECT_TRUE(plat::wm::AcceptsForeignMessage(w, WM_CLOSE, 0));
    EXPECT_TRUE(plat::wm::AcceptsForeignMessage(w, WM_SETTINGCHANGE, 0));
    // The same message is refused once lParam holds a pointer, which has no meaning outside the
    // process it came from.
    EXPECT_FALSE(plat::wm::AcceptsForeignMessage(w, WM_SETTINGCHANGE, LPARAM(u"x")));
    EXPECT_FALSE(plat::wm::AcceptsForeignMessage(w, WM_USER + 7, 0));
    // The 99 proves that the call writes the status itself.
    CHANGEFILTERSTRUCT status{sizeof status, 99};
    EXPECT_TRUE(ChangeWindowMessageFilterEx(w, WM_USER + 7, MSGFLT_ALLOW, &status));
    EXPECT_EQ(status.ExtStatus, 0u);
    EXPECT_TRUE(plat::wm::AcceptsForeignMessage(w, WM_USER + 7, 0));
    // The reset names message 0, yet it takes back the permission given for WM_USER + 7, so it is
    // not tied to one message.
    EXPECT_TRUE(ChangeWindowMessageFilterEx(w, 0, MSGFLT_RESET, nullptr));
    EXPECT_FALSE(plat::wm::AcceptsForeignMessage(w, WM_USER + 7, 0));
    // A size that does not match the structure makes the call fail, although the action itself is
    // valid.
    status.cbSize = 1;
    EXPECT_FALSE(ChangeWindowMessageFilterEx(w, WM_USER, MSGFLT_ALLOW, &status));
    // 9 is none of the filter actions. The status pointer is null here, so the action alone causes
    // the failure.
    EXPECT_FALSE(ChangeWindowMessageFilterEx(w, WM_USER, 9, nullptr));
}

}  // namespace
}  // namespace wmtest
