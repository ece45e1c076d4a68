// Message queues: retrieval order, sends across threads, quitting, the post
// quota, filters, and windows that go while messages are on their way.

#include <atomic>
#include <thread>

#include "WmFixture.h"

namespace wmtest {
namespace {

// Checks how a thread's posted messages, sends made to it by other threads and its quit request
// reach it, and what happens to them when windows or threads go. Windows made with Create report
// to g_recorder, which tests read back with Of to compare order and arguments. Windows made with
// CreateOnThisThread answer with numbers instead, so a sender can tell which thread ran the
// handler. A send between threads finishes only once the receiving thread is inside a message
// call, so the tests keep such a thread in GetMessageW, PeekMessageW, WaitMessage or a send of its
// own. Helper threads are joined before their results are checked.
class Queues : public WmTest {};

const HINSTANCE kOtherInstance = HINSTANCE(uintptr_t(0x500000));

// The WM_USER answer is the id of the thread running the handler, so a send answered on the
// sender's own thread would show up as the wrong id.
LRESULT AnswerThreadIdProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER)
        return LRESULT(GetCurrentThreadId());
    // Nested send: the window in wParam answers WM_USER + 2 with 41, so the outer sender gets 42.
    // A missing inner answer of 0 would give 1.
    if (msg == WM_USER + 1)  // sends back to the window in wParam and adds one
        return SendMessageW(HWND(wParam), WM_USER + 2, 0, 0) + 1;
    if (msg == WM_USER + 2)
        return 41;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateOnThisThread(LPCWSTR className)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = AnswerThreadIdProc;
    wc.hInstance = kOtherInstance;
    wc.lpszClassName = className;
    RegisterClassW(&wc);  // the class may exist already; windows are what count
    return CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, kOtherInstance, nullptr);
}

// A window on a thread of its own that runs a message loop until WM_QUIT.
class WindowThread {
public:
    // Starts the thread in the body, after every member has been initialized. m_thread is declared
    // first, so starting it in an initializer list would let the defaults of m_ready, m_hwnd and
    // m_tid overwrite what the thread had stored.
    WindowThread()
    {
        m_thread = std::thread([this] {
            m_hwnd = CreateOnThisThread(u"WmTestOtherThread");
            m_tid = GetCurrentThreadId();
            // Must come after the two plain fields are written: the atomic store publishes them to
            // the constructor, which reads nothing until it sees true.
            m_ready = true;
            MSG msg;
            // Tests for greater than zero because GetMessageW gives -1 on an error, which a plain
            // truth test would take for a message.
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            // Runs on the thread that created the window, since DestroyWindow is refused on any
            // other.
            DestroyWindow(m_hwnd);
        });
        while (!m_ready)
            std::this_thread::yield();
    }
    ~WindowThread()
    {
        // The quit message ends the loop above, the thread then destroys its window, and join
        // waits for that. Joining without the post would wait forever.
        PostThreadMessageW(m_tid, WM_QUIT, 0, 0);
        m_thread.join();
    }
    HWND Hwnd() const { return m_hwnd; }
    DWORD Tid() const { return m_tid; }

private:
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    HWND m_hwnd = nullptr;
    DWORD m_tid = 0;
};

TEST_F(Queues, SentMessagesRunBeforePostedOnesAndPostsKeepTheirOrder)
{
    HWND w = Create(WS_POPUP);
    PostMessageW(w, WM_USER + 1, 1, 0);
    PostMessageW(w, WM_USER + 2, 2, 0);
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        // Blocks until w's thread has run the handler, so sent turns true only after WM_USER + 3
        // is recorded.
        SendMessageW(w, WM_USER + 3, 3, 0);
        sent = true;
    });
    // WaitMessage returns at once (posts are waiting) but answers sends first.
    while (!sent)
        WaitMessage();
    sender.join();
    // Only now are the two posts dispatched. WaitMessage took neither of them from the queue,
    // which is why they follow the send in the expected list.
    Pump();
    std::vector<Event> expected = {{w, WM_USER + 3, 3, 0}, {w, WM_USER + 1, 1, 0}, {w, WM_USER + 2, 2, 0}};
    EXPECT_EQ(g_recorder.Of({WM_USER + 1, WM_USER + 2, WM_USER + 3}), expected);
}

TEST_F(Queues, CrossThreadSendReturnsTheWindowThreadsResult)
{
    WindowThread other;
    LRESULT answer = SendMessageW(other.Hwnd(), WM_USER, 0, 0);
    EXPECT_EQ(DWORD(answer), other.Tid());
    EXPECT_NE(DWORD(answer), GetCurrentThreadId());
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(other.Hwnd(), &pid), other.Tid());
    EXPECT_EQ(pid, GetCurrentProcessId());
}

TEST_F(Queues, ASendWaitingForAnswerRunsTheSendsMadeToItsOwnThread)
{
    WindowThread other;
    HWND mine = CreateOnThisThread(u"WmTestOtherThread");
    ASSERT_NE(mine, nullptr);
    // The other thread's handler sends back here before it answers.
    EXPECT_EQ(SendMessageW(other.Hwnd(), WM_USER + 1, WPARAM(mine), 0), 42);
    DestroyWindow(mine);
}

TEST_F(Queues, TwoThreadsSendingToEachOtherAtOnceBothFinish)
{
    std::atomic<HWND> windows[2] = {nullptr, nullptr};
    std::atomic<int> created{0};
    std::atomic<int> answered{0};
    DWORD tids[2] = {0, 0};
    LRESULT results[2] = {0, 0};
    auto run = [&](int me) {
        tids[me] = GetCurrentThreadId();
        windows[me] = CreateOnThisThread(u"WmTestOtherThread");
        created++;
        // Holds both threads until both windows exist, so windows[1 - me] is set and the two sends
        // overlap. Each handle is stored before the counter goes up.
        while (created < 2)
            std::this_thread::yield();
        results[me] = SendMessageW(windows[1 - me], WM_USER, 0, 0);
        answered++;
        // Keep answering until the other thread has its result too.
        MSG msg;
        // PeekMessageW runs waiting sends even with PM_NOREMOVE. A thread that left as soon as it
        // had its own answer could strand the other one's send.
        while (answered < 2)
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        DestroyWindow(windows[me]);
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(DWORD(results[0]), tids[1]);
    EXPECT_EQ(DWORD(results[1]), tids[0]);
}

// The quit request does not overtake the post made before it. GetMessageW returns FALSE for
// WM_QUIT with the exit code in wParam, and taking it uses it up, so the last peek finds nothing.
TEST_F(Queues, WmQuitEndsGetMessageAfterThePostedMessages)
{
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 5, 0);
    PostQuitMessage(7);
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_USER));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Quit is requested before the post here, yet Pump still handles the post and leaves the quit for
// the caller. The one message found afterwards is WM_QUIT with its code.
TEST_F(Queues, RunUntilIdleLeavesWmQuitPending)
{
    PostQuitMessage(3);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    Pump();
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Queues, AThreadHoldsAtMostTenThousandPostedMessages)
{
    HWND w = Create(WS_POPUP);
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(PostMessageW(w, WM_USER, WPARAM(i), 0)) << i;
    // Cleared so that the quota error below can come only from the refused post.
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_QUOTA));
    // Thread messages and window messages share one limit, so this post is refused as well.
    EXPECT_FALSE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0));
    MSG msg;
    // Takes the oldest message, the one with wParam 0. That leaves 9999, so exactly one more post
    // fits.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_TRUE(PostMessageW(w, WM_USER, 0, 0));
}

TEST_F(Queues, BadTargetsAreRefused)
{
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(HWND(uintptr_t(0x100000010)), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageW(HWND(uintptr_t(0x100000010)), WM_USER, 0, 0), 0);
    // A thread that never used a queue has none.
    DWORD quiet = 0;
    std::thread t([&] { quiet = GetCurrentThreadId(); });
    t.join();
    EXPECT_FALSE(PostThreadMessageW(quiet, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
    MSG msg{};
    EXPECT_EQ(GetMessageW(&msg, HWND(uintptr_t(0x100000010)), 0, 0), -1);
}

TEST_F(Queues, FiltersTakeOnlyTheWindowTreeAndRangeAskedFor)
{
    HWND a = Create(WS_POPUP);
    HWND b = Create(WS_POPUP);
    HWND child = Create(WS_CHILD, {0, 0, 10, 10}, a);
    PostMessageW(b, WM_USER, 0, 0);
    PostMessageW(child, WM_USER + 1, 0, 0);
    PostMessageW(a, WM_USER + 2, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 3, 0, 0);
    MSG msg;
    // Asking for a also matches its child, whose message was posted before a's own. The message
    // for b is older still but belongs to another tree.
    ASSERT_TRUE(PeekMessageW(&msg, a, WM_USER, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, child);
    // With no window given, the range alone decides: the message for a is older than the thread
    // message, and b's WM_USER lies below the range.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    // The handle -1 asks for messages posted to the thread itself, those with no window, so b's
    // older message is passed over.
    ASSERT_TRUE(PeekMessageW(&msg, HWND(intptr_t(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 3));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, b);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
}

// Destroys its window inside a handler, then goes on using the handle the
// way a framework's code after the call would.
LRESULT SelfDestroyingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Puts the result of IsWindow in the event's wParam, so the test can see whether the handle
    // still worked during WM_DESTROY.
    if (msg == WM_DESTROY)
        g_recorder.Add(Event{hwnd, msg, WPARAM(IsWindow(hwnd)), 0});
    if (msg != WM_USER)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    DestroyWindow(hwnd);
    // The handle is dead from here on. The results do not matter; these calls must simply return
    // without harm.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1);
    return DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0) + 5;
}

TEST_F(Queues, AWindowDestroyedInItsOwnHandlerIsGoneForGood)
{
    HWND w = Create(WS_POPUP | WS_VISIBLE);
    HWND child = Create(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, w);
    // Only w gets the new procedure. The child keeps the fixture's, which records its WM_DESTROY.
    SetWindowLongPtrW(w, GWLP_WNDPROC, LONG_PTR(SelfDestroyingProc));
    // The first message destroys the window while the second post and the timer are still
    // outstanding. Twenty milliseconds on the clock would make the 10 ms timer due.
    PostMessageW(w, WM_USER, 0, 0);
    PostMessageW(w, WM_USER + 1, 0, 0);
    SetTimer(w, 1, 10, nullptr);
    Pump();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(child));
    // WM_DESTROY came while the handle still worked, then to the child.
    std::vector<Event> destroys = g_recorder.Of({WM_DESTROY});
    ASSERT_EQ(destroys.size(), 2u);
    EXPECT_EQ(destroys[0], (Event{w, WM_DESTROY, TRUE, 0}));
    EXPECT_EQ(destroys[1].hwnd, child);
    // Its posted message and timer went with it.
    Test_AdvanceClock(20);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
    // Handles are never given out again.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(Create(WS_POPUP), w);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Queues, DestroyWindowWorksOnlyOnTheWindowsThread)
{
    HWND w = Create(WS_POPUP);
    BOOL result = TRUE;
    DWORD error = 0;
    std::thread t([&] {
        result = DestroyWindow(w);
        // The last error is kept per thread, so it has to be read here and not after the join.
        error = GetLastError();
    });
    t.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(error, DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(Queues, WindowsOfAThreadThatEndsAreGoneAndSendsToThemGiveZero)
{
    HWND hwnd = nullptr;
    // The thread ends without destroying its window. The handle value survives in hwnd but names
    // nothing, and a send gives 0 instead of a thread id.
    std::thread t([&] { hwnd = CreateOnThisThread(u"WmTestOtherThread"); });
    t.join();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
}

// A window procedure has no way to reach a test's locals, so the calls are collected here. The
// test clears it before use.
std::vector<std::string> g_chain;

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER)
        g_chain.push_back("subclass");
    // The procedure that was replaced is kept in the window's user data. It must be stored there
    // before the next message arrives, or there is nothing to chain to.
    WNDPROC base = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return CallWindowProcW(base, hwnd, msg, wParam, lParam) + (msg == WM_USER ? 100 : 0);
}

TEST_F(Queues, ASubclassSeesMessagesFirstAndChainsOn)
{
    HWND w = Create(WS_POPUP);
    LONG_PTR base = SetWindowLongPtrW(w, GWLP_WNDPROC, LONG_PTR(SubclassProc));
    EXPECT_EQ(base, LONG_PTR(RecordingProc));
    SetWindowLongPtrW(w, GWLP_USERDATA, base);
    g_chain.clear();
    // The base procedure answers 0 and the subclass adds 100, so 100 shows that the result passed
    // back through both.
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 100);
    PostMessageW(w, WM_USER, 0, 0);
    Pump();
    EXPECT_EQ(g_chain, (std::vector<std::string>{"subclass", "subclass"}));
    EXPECT_EQ(g_recorder.Of({WM_USER}).size(), 2u);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), LONG_PTR(SubclassProc));
}

}  // namespace
}  // namespace wmtest
