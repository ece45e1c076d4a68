/*
 * Checks how a CBaseWnd object and its window are tied together, from class registration and
 * creation through message dispatch to destruction. Creation stores the object's address in the
 * window's user data, the shared window procedure finds the object there and its message map picks
 * the handler; with no address the message gets default treatment. The tests send WM_PROBE to see
 * which happened: the echo class answers wParam + 1, an unbound window 0. Further tests cover the
 * wrappers, painting, the help key and the rule for registering a class again. Order counts at the
 * end of life, as the object is unbound before its window is destroyed.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FrameworkFixture.h"

namespace {

constexpr UINT WM_PROBE = WM_USER + 1;

// The smallest useful window class: one handler whose answer differs from the default 0, so that a
// reply proves the message reached an object.
class CEchoWnd : public CBaseWnd {
public:
    const MSGMAP *GetMessageMap() const override { return &s_messageMap; }
    LRESULT OnProbe(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) + 1; }

    // The defaults suit most tests. Class name and instance are open because the registration
    // tests need their own, and the style because some need a child or a visible window.
    BOOL Make(LPCWSTR className = u"FrameworkEcho", HINSTANCE instance = MainInstance(), DWORD style = WS_POPUP)
    {
        return Create(className, u"echo", style, 0, 0, 120, 80, instance, nullptr, nullptr, WhiteStockBrush());
    }

protected:
    static const MSGMAP s_messageMap;
};

const MSGMAP_ENTRY kEchoEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CEchoWnd::OnProbe>(WM_PROBE),
    MsgMap_End(),
};
// Chained to the base map, so that WM_PAINT, WM_HELP and other messages without an entry here
// still find the framework's handlers.
const MSGMAP CEchoWnd::s_messageMap = {&CBaseWnd::s_messageMap, kEchoEntries};

// Notes what it saw of its window when the framework called OnCreate.
class CCreateProbeWnd : public CEchoWnd {
public:
    explicit CCreateProbeWnd(BOOL answer) : m_answer(answer) {}
    BOOL OnCreate() override
    {
        ++created;
        // The handle and the binding are both ready by the time OnCreate runs, so an override may
        // use its window at once.
        windowExisted = IsWindow(m_hWnd);
        boundObject = GetWindowLongPtrW(m_hWnd, GWLP_USERDATA);
        return m_answer;
    }

    int created = 0;
    BOOL windowExisted = FALSE;
    LONG_PTR boundObject = 0;

private:
    BOOL m_answer;
};

class CPaintProbeWnd : public CEchoWnd {
public:
    // Keeps the rectangle of each paint, which shows both how often drawing took place and how
    // much was asked for.
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override
    {
        EXPECT_NE(dc, nullptr);
        EXPECT_EQ(dc, ps->hdc);
        painted.push_back(ps->rcPaint);
        return TRUE;
    }
    std::vector<RECT> painted;
};

class CTopicWnd : public CEchoWnd {
public:
    void GetHelpString(CString *out) override { *out = u"own topic"; }
};

class BaseWnd : public FrameworkTest {};

TEST_F(BaseWnd, CreateRegistersTheFrameworkClassAndBindsTheObject)
{
    CCreateProbeWnd wnd(TRUE);
    ASSERT_TRUE(wnd.Make());
    EXPECT_EQ(wnd.created, 1);
    EXPECT_TRUE(wnd.windowExisted);
    EXPECT_EQ(wnd.boundObject, reinterpret_cast<LONG_PTR>(&wnd));
    // The round trip through the real window procedure: 41 goes in and the handler answers 42.
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_PROBE, 41, 0), 42);

    WNDCLASSW wc{};
    ASSERT_TRUE(GetClassInfoW(MainInstance(), u"FrameworkEcho", &wc));
    EXPECT_EQ(wc.style, UINT(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
    EXPECT_EQ(wc.lpfnWndProc, CBaseWnd::GetWindowProc());
    EXPECT_EQ(wc.hbrBackground, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// What OnCreate answers becomes the result of Create, but a FALSE does not take the window away:
// it still exists and the object still holds it. When the window itself cannot be made, OnCreate
// is not called and the handle stays null.
TEST_F(BaseWnd, CreateAnswersOnCreateAndFailsWithoutAWindow)
{
    CCreateProbeWnd refusing(FALSE);
    EXPECT_FALSE(refusing.Make());
    EXPECT_EQ(refusing.created, 1);
    EXPECT_TRUE(IsWindow(refusing.GetHwnd()));

    // A child without a parent cannot be made.
    CCreateProbeWnd orphan(TRUE);
    EXPECT_FALSE(orphan.Make(u"FrameworkEcho", MainInstance(), WS_CHILD));
    EXPECT_EQ(orphan.created, 0);
    EXPECT_EQ(orphan.GetHwnd(), nullptr);
}

// The class uses the framework's procedure but the window is made directly, with no object as
// creation parameter. The procedure must cope with that, and the probe gets the default 0 instead
// of 2.
TEST_F(BaseWnd, CreationWithoutAnObjectBindsNothing)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = CBaseWnd::GetWindowProc();
    wc.hInstance = MainInstance();
    wc.lpszClassName = u"FrameworkUnbound";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND hwnd = CreateWindowExW(0, u"FrameworkUnbound", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                MainInstance(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    EXPECT_EQ(SendMessageW(hwnd, WM_PROBE, 1, 0), 0);
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// WM_INITDIALOG carries a block whose first pointer is the object; the second belongs to someone
// else and is not to be taken for it. A null first pointer binds nothing, and a real one sets the
// object's handle and the window's user data together.
TEST_F(BaseWnd, InitDialogTakesTheObjectFromTheParameterBlock)
{
    // With DefWindowProcW as the class procedure, the framework sees only the messages this test
    // hands it, so the binding cannot have come about earlier.
    ASSERT_NE(Wnd_RegisterSimpleClass(MainInstance(), u"FrameworkPlain", DefWindowProcW), 0);
    HWND hwnd = CreateWindowExW(0, u"FrameworkPlain", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                MainInstance(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    CEchoWnd wnd;
    const void *emptyBlock[2] = {nullptr, reinterpret_cast<void *>(7)};
    CBaseWnd::WindowProc(hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(emptyBlock));
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    EXPECT_EQ(wnd.GetHwnd(), nullptr);

    const void *block[2] = {static_cast<CBaseWnd *>(&wnd), reinterpret_cast<void *>(7)};
    CBaseWnd::WindowProc(hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(block));
    EXPECT_EQ(wnd.GetHwnd(), hwnd);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&wnd));
    EXPECT_EQ(CBaseWnd::WindowProc(hwnd, WM_PROBE, 9, 0), 10);
}

TEST_F(BaseWnd, WrappersActOnlyWhileTheWindowExists)
{
    CEchoWnd wnd;
    ASSERT_TRUE(wnd.Make());
    // The window must be visible first: ShowWindow answers the former state, and hiding a hidden
    // window would give 0, the mark of a wrapper that did nothing.
    wnd.ShowWindow(SW_SHOW);
    RECT rect{};
    // The same list runs twice, with and without a window, so each call must give something other
    // than 0 while the window lives. The order matters too: timer 3 is set before it is killed.
    const std::vector<std::pair<const char *, std::function<LRESULT()>>> wrappers = {
        {"PostMessage", [&] { return wnd.PostMessage(WM_PROBE, 0, 0); }},
        {"SendMessage", [&] { return wnd.SendMessage(WM_PROBE, 4, 0); }},
        // Answers that the window was visible.
        {"ShowWindow", [&] { return wnd.ShowWindow(SW_HIDE); }},
        {"UpdateWindow", [&] { return wnd.UpdateWindow(); }},
        {"InvalidateRect", [&] { return wnd.InvalidateRect(nullptr, TRUE); }},
        {"SetTimer", [&] { return LRESULT(wnd.SetTimer(3, 100, nullptr)); }},
        {"KillTimer", [&] { return wnd.KillTimer(3); }},
        {"GetClientRect", [&] { return wnd.GetClientRect(&rect); }},
        {"OnPaint", [&] { return wnd.OnPaint(0, 0); }},
    };
    for (const auto &[name, call] : wrappers)
        EXPECT_NE(call(), 0) << name;
    EXPECT_EQ(rect.right, 120);

    HWND hwnd = wnd.GetHwnd();
    ASSERT_TRUE(DestroyWindow(hwnd));
    for (const auto &[name, call] : wrappers)
        EXPECT_EQ(call(), 0) << name << " after the window went";
    // The object keeps its old handle after the window has gone, so a handle that is not null does
    // not prove a window; each wrapper has to check for itself.
    EXPECT_EQ(wnd.GetHwnd(), hwnd);
}

LONG_PTR g_userDataAtDestroy = -1;
WNDPROC g_frameworkProc;

// Put in front of the framework's procedure to catch the user data at the very moment of
// WM_DESTROY, which no check after the delete could still see.
LRESULT WatchDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY)
        g_userDataAtDestroy = GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    return CallWindowProcW(g_frameworkProc, hwnd, msg, wParam, lParam);
}

// If the window were destroyed while still bound, its last messages would be dispatched to an
// object whose derived parts are already gone. The user data must therefore be 0 when WM_DESTROY
// arrives.
TEST_F(BaseWnd, DestructorUnbindsTheObjectBeforeDestroyingTheWindow)
{
    auto *wnd = new CEchoWnd;
    ASSERT_TRUE(wnd->Make());
    HWND hwnd = wnd->GetHwnd();
    g_frameworkProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchDestroy)));
    ASSERT_EQ(g_frameworkProc, CBaseWnd::GetWindowProc());
    // Neither 0 nor an address, so the later 0 shows that WM_DESTROY really passed through the
    // watcher.
    g_userDataAtDestroy = -1;
    delete wnd;
    EXPECT_EQ(g_userDataAtDestroy, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

// The window's thread outlives the object: its procedure must not reach it.
TEST_F(BaseWnd, ObjectDeletedOnAnotherThreadIsNeverReached)
{
    CEchoWnd *wnd = nullptr;
    WindowThread owner([&] {
        wnd = new CEchoWnd;
        wnd->Make();
    });
    ASSERT_NE(wnd, nullptr);
    HWND hwnd = wnd->GetHwnd();
    ASSERT_EQ(SendMessageW(hwnd, WM_PROBE, 1, 0), 2);
    // A window can be destroyed only by the thread that made it, so this delete cannot remove it.
    // What the destructor can do is clear the binding, after which the living window answers like
    // an unbound one.
    delete wnd;
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
    EXPECT_EQ(SendMessageW(hwnd, WM_PROBE, 1, 0), 0);
    // Ending the owning thread takes its windows with it.
    owner.Stop();
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(BaseWnd, PaintDrawsTheInvalidatedRectangleAndValidatesIt)
{
    CPaintProbeWnd wnd;
    ASSERT_TRUE(wnd.Make(u"FrameworkEcho", MainInstance(), WS_POPUP | WS_VISIBLE));
    // Gets the first full paint out of the way and forgets it, so that what is recorded afterwards
    // comes from the invalidation below alone.
    wnd.UpdateWindow();
    wnd.painted.clear();

    const RECT dirty{10, 20, 30, 40};
    ASSERT_TRUE(wnd.InvalidateRect(&dirty, FALSE));
    ASSERT_TRUE(wnd.UpdateWindow());
    ASSERT_EQ(wnd.painted.size(), 1u);
    EXPECT_TRUE(SameRect(wnd.painted[0], dirty));
    RECT left{};
    // Nothing is left to update, so painting has validated the area; otherwise WM_PAINT would keep
    // coming.
    EXPECT_FALSE(GetUpdateRect(wnd.GetHwnd(), &left, FALSE));
}

// Narrows the launch journal to the help program, so other launches do not disturb the counts. The
// name is lowered for the comparison only; the entries returned keep their spelling.
std::vector<TEST_LAUNCH> HelpLaunches()
{
    std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    std::erase_if(launches, [](const TEST_LAUNCH &l) {
        std::string program = l.program;
        std::transform(program.begin(), program.end(), program.begin(), ::tolower);
        return !program.ends_with("peghelp.exe");
    });
    return launches;
}

TEST_F(BaseWnd, HelpStartsTheHelpProgramOnTheTopic)
{
    CEchoWnd wnd;
    ASSERT_TRUE(wnd.Make());
    Ui_SetHelpTopic(u"file:mms.htm#compose");
    // WM_HELP is handled synchronously, so the launch is in the journal when SendMessageW returns.
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_HELP, 0, 0), 0);
    std::vector<TEST_LAUNCH> launches = HelpLaunches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].args, "file:mms.htm#compose");
    EXPECT_EQ(launches[0].outcome, "journal");

    // A class with its own topic is asked through its member.
    CTopicWnd topical;
    ASSERT_TRUE(topical.Make());
    SendMessageW(topical.GetHwnd(), WM_HELP, 0, 0);
    launches = HelpLaunches();
    // The journal keeps growing, so the second launch is entry 1. The topic set earlier is still
    // in force and must give way to the class's own.
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[1].args, "own topic");
}

TEST_F(BaseWnd, HelpWithoutATopicStartsNothing)
{
    CEchoWnd wnd;
    ASSERT_TRUE(wnd.Make());
    for (LPCWSTR topic : {static_cast<LPCWSTR>(u""), static_cast<LPCWSTR>(nullptr)}) {
        // A topic is set first so that clearing it is a real change; without this, an ignored call
        // would look the same as a working one.
        Ui_SetHelpTopic(u"stale topic");
        Ui_SetHelpTopic(topic);
        CString current;
        wnd.GetHelpString(&current);
        EXPECT_TRUE(current.IsEmpty());
        SendMessageW(wnd.GetHwnd(), WM_HELP, 0, 0);
    }
    EXPECT_TRUE(HelpLaunches().empty());
}

// Classes are this process's and an instance's: a window of the same class
// name elsewhere must not keep Create from registering its own class.
TEST_F(BaseWnd, WindowOfAnotherInstancesClassDoesNotStopRegistration)
{
    ASSERT_NE(Wnd_RegisterSimpleClass(OtherInstance(), u"FrameworkShared", DefWindowProcW), 0);
    HWND foreign = CreateWindowExW(0, u"FrameworkShared", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   OtherInstance(), nullptr);
    ASSERT_NE(foreign, nullptr);

    CEchoWnd wnd;
    ASSERT_TRUE(wnd.Make(u"FrameworkShared", MainInstance()));
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_PROBE, 1, 0), 2);
    // The foreign window keeps its own procedure: the same name under another instance is a
    // separate class, and registering ours must not alter it.
    EXPECT_EQ(SendMessageW(foreign, WM_PROBE, 1, 0), 0);
    DestroyWindow(foreign);
}

TEST_F(BaseWnd, RegistrationIsRenewedOnlyWhileTheClassHasNoWindow)
{
    // No window: the class is registered again with the framework's procedure.
    ASSERT_NE(Wnd_RegisterSimpleClass(MainInstance(), u"FrameworkRenewed", DefWindowProcW), 0);
    CEchoWnd first;
    ASSERT_TRUE(first.Make(u"FrameworkRenewed"));
    // The answer 2 shows that the class now has the framework's procedure; under the
    // DefWindowProcW it was first registered with, the reply would be 0.
    EXPECT_EQ(SendMessageW(first.GetHwnd(), WM_PROBE, 1, 0), 2);

    // A window of the class on another thread keeps the class as it is.
    CEchoWnd *remote = nullptr;
    WindowThread owner([&] {
        remote = new CEchoWnd;
        remote->Make(u"FrameworkKept");
    });
    ASSERT_NE(remote, nullptr);
    WNDCLASSW wc{};
    // Deliberately the wrong procedure: if RegisterClass renewed the class in spite of its window,
    // the check below would find this one.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = MainInstance();
    wc.lpszClassName = u"FrameworkKept";
    CEchoWnd local;
    // Keeping the existing class counts as success, so the caller goes on to create its window
    // from it.
    EXPECT_TRUE(local.RegisterClass(&wc));
    WNDCLASSW kept{};
    ASSERT_TRUE(GetClassInfoW(MainInstance(), u"FrameworkKept", &kept));
    EXPECT_EQ(kept.lpfnWndProc, CBaseWnd::GetWindowProc());
    ASSERT_TRUE(local.Make(u"FrameworkKept"));
    EXPECT_EQ(SendMessageW(local.GetHwnd(), WM_PROBE, 5, 0), 6);
    // The thread ends first and takes the window along, so the delete after it finds no window
    // left.
    owner.Stop();
    delete remote;

    // So does a child window of the class.
    CEchoWnd child;
    // The parent is declared before the child, so the child object is destroyed first, while its
    // parent window still exists.
    ASSERT_TRUE(child.Create(u"FrameworkChild", u"", WS_CHILD, 0, 0, 10, 10, MainInstance(), first.GetHwnd(),
                             nullptr, WhiteStockBrush()));
    wc.lpszClassName = u"FrameworkChild";
    EXPECT_TRUE(local.RegisterClass(&wc));
    ASSERT_TRUE(GetClassInfoW(MainInstance(), u"FrameworkChild", &kept));
    EXPECT_EQ(kept.lpfnWndProc, CBaseWnd::GetWindowProc());
}

}  // namespace
