// MsgWaitForMultipleObjects: a window's thread that waits for handles still
// answers the messages sent to it, and wakes for the kinds of message asked.

#include <atomic>
#include <chrono>
#include <thread>

#include "WmFixture.h"
#include "platform/kernel.h"

namespace wmtest {
namespace {

class MsgWait : public WmTest {};

const LPCWSTR kMsgWaitClass = u"MsgWaitAnswering";

LRESULT MsgWaitAnsweringProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The answer differs from the 0 that a failed SendMessageW returns, and from the other
    // answers: 0, 1 and 2 come back as 100, 101 and 102.
    if (msg == WM_USER)
        return LRESULT(wParam + 100);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateAnsweringWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = MsgWaitAnsweringProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = kMsgWaitClass;
    RegisterClassW(&wc);
    return CreateWindowExW(0, kMsgWaitClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, kInstance, nullptr);
}

// A worker that reports to a window by sending, as a job thread reports its
// progress, and then ends.
struct MsgWaitSender {
    HWND hwnd;
    // The test thread reads the answers only after its wait on the worker's handle, so the array
    // needs no lock.
    LRESULT answers[3];

    static DWORD Run(LPVOID param)
    {
        auto *self = static_cast<MsgWaitSender *>(param);
        // Each send blocks until the window's thread handles it, so the worker can get through the
        // loop only if that thread takes in messages during its wait.
        for (int i = 0; i < 3; ++i)
            self->answers[i] = SendMessageW(self->hwnd, WM_USER, WPARAM(i), 0);
        return 0;
    }
};

void DispatchWaiting()
{
    MSG msg;
    // PeekMessageW also runs the window procedure for messages sent from other threads, without
    // returning them, so the loop serves senders even when it dispatches nothing. It empties the
    // queue too, WM_QUIT included.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

TEST_F(MsgWait, AThreadSendingToTheWaitingWindowThreadIsAnsweredAndTheWaitEndsWithIt)
{
    HWND w = CreateAnsweringWindow();
    ASSERT_NE(w, nullptr);
    MsgWaitSender sender{w, {}};
    HANDLE thread = CreateThread(nullptr, 0, MsgWaitSender::Run, &sender, 0, nullptr);
    ASSERT_NE(thread, nullptr);

    int wakes = 0;
    DWORD result;
    // With one handle, index 0 is the thread and index 1 the message queue. A send ends the wait
    // with 1, is answered in DispatchWaiting, and the wait starts again until the thread ends or
    // the timeout of 5000 passes.
    while ((result = MsgWaitForMultipleObjects(1, &thread, FALSE, 5000, QS_SENDMESSAGE)) == WAIT_OBJECT_0 + 1) {
        ++wakes;
        DispatchWaiting();
    }
    EXPECT_EQ(result, WAIT_OBJECT_0);
    // The number of wakes is not fixed, as one round of DispatchWaiting may answer several sends.
    EXPECT_GE(wakes, 1);
    EXPECT_EQ(sender.answers[0], 100);
    EXPECT_EQ(sender.answers[1], 101);
    EXPECT_EQ(sender.answers[2], 102);
    CloseHandle(thread);
    DestroyWindow(w);
    UnregisterClassW(kMsgWaitClass, kInstance);
}

TEST_F(MsgWait, TheWaitEndsForWhatTheMaskAsksAndForHandlesFirst)
{
    enum class Waiting { Nothing, Post, Quit, Timer, Key, SignalledAndPost, EndedThread };
    struct Case {
        const char *name;
        Waiting waiting;
        DWORD mask;
        DWORD result;
    };
    const DWORD kMessage = WAIT_OBJECT_0 + 1;
    const Case cases[] = {
        {"nothing", Waiting::Nothing, QS_ALLINPUT, WAIT_TIMEOUT},
        {"post", Waiting::Post, QS_POSTMESSAGE, kMessage},
        {"post, all input", Waiting::Post, QS_ALLINPUT, kMessage},
        {"post, sends only", Waiting::Post, QS_SENDMESSAGE, WAIT_TIMEOUT},
        {"quit", Waiting::Quit, QS_POSTMESSAGE, kMessage},
        {"due timer", Waiting::Timer, QS_TIMER, kMessage},
        {"due timer, posts only", Waiting::Timer, QS_POSTMESSAGE, WAIT_TIMEOUT},
        {"key", Waiting::Key, QS_KEY, kMessage},
        {"key, mouse only", Waiting::Key, QS_MOUSE, WAIT_TIMEOUT},
        {"signalled handle and a post", Waiting::SignalledAndPost, QS_ALLINPUT, WAIT_OBJECT_0},
        {"ended thread", Waiting::EndedThread, QS_ALLINPUT, WAIT_OBJECT_0},
    };
    HWND w = Create(WS_POPUP | WS_VISIBLE);
    SetFocus(w);
    // Messages left from creating and focusing the window would end the waits with QS_ALLINPUT, so
    // they are pumped off first.
    Pump();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        switch (c.waiting) {
        case Waiting::Nothing: break;
        case Waiting::Post: PostMessageW(w, WM_USER, 0, 0); break;
        case Waiting::Quit: PostQuitMessage(3); break;
        case Waiting::Timer:
            SetTimer(w, 1, 100, nullptr);
            Test_AdvanceClock(100);
            break;
        case Waiting::Key: plat::wm::KeyDown('A'); break;
        case Waiting::SignalledAndPost:
            SetEvent(handle);
            PostMessageW(w, WM_USER, 0, 0);
            break;
        case Waiting::EndedThread: {
            // The thread takes the event's place in handle, so the event is closed here, and the
            // CloseHandle at the end of the round closes the thread.
            CloseHandle(handle);
            handle = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
            ASSERT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
            break;
        }
        }
        // A timeout of 0 makes this a poll: what the case set up must count at once, or the result
        // is WAIT_TIMEOUT.
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &handle, FALSE, 0, c.mask), c.result);
        // What a case leaves behind, such as a key outside its mask, could end the next case's
        // wait. KillTimer comes first, so no further timer message can fall due while the queue is
        // emptied.
        KillTimer(w, 1);
        DispatchWaiting();
        CloseHandle(handle);
    }
}

TEST_F(MsgWait, WithoutHandlesAPostFromAnotherThreadEndsTheWait)
{
    std::atomic<DWORD> tid{0};
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
        // Stored after the peek, so a tid other than 0 also tells that the queue exists;
        // PostThreadMessageW fails for a thread without one.
        tid = GetCurrentThreadId();
        result = MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE);
    });
    while (!tid)
        std::this_thread::yield();
    // Time for the waiter to enter the wait; the untouched start value then shows that it has not
    // returned on its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result, 0xDEADu);
    ASSERT_TRUE(PostThreadMessageW(tid, WM_USER, 0, 0));
    waiter.join();
    // With no handles, the queue itself is index 0.
    EXPECT_EQ(result, WAIT_OBJECT_0);
}

TEST_F(MsgWait, TheTimeoutRunsOnThePlatformClockWhateverElseWakesTheWait)
{
    struct Case {
        const char *name;
        DWORD mask;
        bool postMeanwhile;
    };
    const Case cases[] = {
        {"quiet", QS_ALLINPUT, false},
        {"a post outside the mask", QS_SENDMESSAGE, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        std::atomic<DWORD> tid{0};
        std::atomic<bool> done{false};
        DWORD result = 0, waited = 0;
        std::thread waiter([&] {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            tid = GetCurrentThreadId();
            DWORD start = GetTickCount();
            result = MsgWaitForMultipleObjects(1, &event, FALSE, 5000, c.mask);
            waited = GetTickCount() - start;
            done = true;
        });
        while (!tid)
            std::this_thread::yield();
        if (c.postMeanwhile)
            PostThreadMessageW(tid, WM_USER, 0, 0);
        // The clock moves in steps until the wait gives up.
        for (int step = 0; step < 100 && !done; ++step) {
            // About ten steps of 500 use up the timeout of 5000; the short sleep lets the waiter
            // look at the clock between steps.
            Test_AdvanceClock(500);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        waiter.join();
        EXPECT_EQ(result, WAIT_TIMEOUT);
        // A lower bound only, as the clock may step on before the waiter reads it again.
        EXPECT_GE(waited, 5000u);
        CloseHandle(event);
    }
}

TEST_F(MsgWait, BadArgumentsFail)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The queue takes one of the MAXIMUM_WAIT_OBJECTS places, so at most one handle fewer may be
    // passed.
    HANDLE many[MAXIMUM_WAIT_OBJECTS];
    for (HANDLE &h : many)
        h = event;
    struct Case {
        const char *name;
        DWORD count;
        const HANDLE *handles;
        BOOL waitAll;
    };
    const Case cases[] = {
        {"waiting for all", 1, &event, TRUE},
        {"no room for the queue", MAXIMUM_WAIT_OBJECTS, many, FALSE},
        {"no handles", 1, nullptr, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(MsgWaitForMultipleObjects(c.count, c.handles, c.waitAll, 0, QS_ALLINPUT), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    HANDLE closed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(closed);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &closed, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    CloseHandle(event);
}

}  // namespace
}  // namespace wmtest
