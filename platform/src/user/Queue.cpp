// Thread message queues: posting, sending, and taking messages in Win32's
// order (sent messages run inside the call; then posted messages, input,
// WM_PAINT and due timers; WM_QUIT last).
#include <algorithm>
#include <chrono>
#include <vector>

#include "automation/DeviceInput.h"
#include "automation/PrivateMessages.h"
#include "internal/Clock.h"
#include "platform/kernel.h"
#include "user/Remote.h"
#include "user/RunTable.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// Limit per thread, checked by PostTo: with 10000 messages waiting the next post is refused.
// Input, paint, timer and quit messages are not counted.
constexpr size_t kPostQuota = 10000;

struct Filter {
    HWND hwnd;
    UINT min;
    UINT max;

    // Null accepts every window and -1 only messages without one. Any other handle accepts itself
    // and its descendants: the climb follows parents only from child windows, so it stops at a
    // top-level window and does not go on to whatever that one has as parent.
    bool Window(HWND target) const
    {
        if (!hwnd)
            return true;
        if (hwnd == HWND(intptr_t(-1)))
            return target == nullptr;
        for (WindowRef w = FindWindow(target); w; w = w->IsChild() ? RefOf(w->parent) : nullptr)
            if (w->hwnd == hwnd)
                return true;
        return false;
    }
    // Both ends are included, and 0 with 0 means no limit.
    bool Message(UINT msg) const { return (min == 0 && max == 0) || (msg >= min && msg <= max); }
};

// Stamps the message with the clock and cursor position of this moment. It reads the shared state,
// so the mutex must be held.
MSG MakeMsg(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = DWORD(ClockTicks());
    m.pt = State::Get().cursorPos;
    return m;
}

// Takes the oldest message that matches, which need not be the oldest in the queue; those passed
// over keep their order. The copy comes before the erase, which invalidates the iterator.
bool TakePosted(ThreadQueue &q, const Filter &f, bool remove, MSG *out)
{
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!f.Window(it->hwnd) || !f.Message(it->message))
            continue;
        *out = *it;
        if (remove)
            q.posted.erase(it);
        return true;
    }
    return false;
}

HWND PaintWindow(const std::vector<Window *> &windows, DWORD thread, const Filter &f)
{
    // Bottom to top: upper windows paint over lower ones. (Reverse iterators,
    // not a reversed view, which clang 14 cannot take over libstdc++ 12.)
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window *w = *it;
        // Skips the children as well, since nothing under a hidden window is on screen.
        if (!w->Visible())
            continue;
        if (w->thread == thread && HasUpdate(w) && f.Window(w->hwnd))
            return w->hwnd;
        // Children are searched even when the parent belongs to another thread, because each
        // window's own thread decides. A parent that needs painting comes before its children.
        if (HWND child = PaintWindow(w->children, thread, f))
            return child;
    }
    return nullptr;
}

// There is nothing to remove: the message is made up on each look, and comes again until the
// window has no update region left.
bool TakePaint(DWORD thread, const Filter &f, MSG *out)
{
    if (!f.Message(WM_PAINT))
        return false;
    HWND hwnd = PaintWindow(State::Get().topLevels, thread, f);
    if (!hwnd)
        return false;
    *out = MakeMsg(hwnd, WM_PAINT, 0, 0);
    return true;
}

// The timer longest overdue wins, and the earlier in the list on a tie. The pointer leads into the
// shared list, so it may be used only while the lock is held and the list unchanged.
Timer *DueTimer(DWORD thread, const Filter &f)
{
    uint64_t now = ClockTicks();
    Timer *due = nullptr;
    for (Timer &t : State::Get().timers) {
        if (t.thread != thread || t.due > now || !f.Window(t.hwnd))
            continue;
        if (!due || t.due < due->due)
            due = &t;
    }
    return due;
}

// With a period of 100, a timer due at 1000 but taken at 1350 gives one message and is next due at
// 1450. A look without removal leaves it due, so the next look finds it again.
bool TakeTimer(DWORD thread, const Filter &f, bool remove, MSG *out)
{
    if (!f.Message(WM_TIMER))
        return false;
    Timer *t = DueTimer(thread, f);
    if (!t)
        return false;
    *out = MakeMsg(t->hwnd, WM_TIMER, t->id, LPARAM(t->proc));
    // One message however many periods went by; the next period starts now.
    if (remove)
        t->due = ClockTicks() + t->period;
    return true;
}

// Quit is a flag rather than a queue entry. The window filter is not asked, so a caller waiting on
// one window still sees it, but the message range is.
bool TakeQuit(ThreadQueue &q, const Filter &f, bool remove, MSG *out)
{
    if (!q.quit || !f.Message(WM_QUIT))
        return false;
    *out = MakeMsg(nullptr, WM_QUIT, WPARAM(q.quitCode), 0);
    if (remove)
        q.quit = false;
    return true;
}

bool Take(Lock &lock, ThreadQueue &q, const Filter &f, bool remove, MSG *out)
{
    // The order of the calls is the priority, and the first source that has something ends the
    // search. Sent messages are not handled here: callers run AnswerSent before this or check
    // `sent` themselves.
    return TakePosted(q, f, remove, out) || TakeInput(lock, q, f.hwnd, f.min, f.max, remove, out) ||
           TakePaint(q.thread, f, out) || TakeTimer(q.thread, f, remove, out) || TakeQuit(q, f, remove, out);
}

// Runs, without the lock, the work waiting for the thread to run dry; false
// when there was none. Only a look at the whole queue finds it dry.
bool RunIdleWork(Lock &lock, ThreadQueue &q, const Filter &f)
{
    if (f.hwnd || f.min || f.max || q.idleWork.empty())
        return false;
    // Taken out of the queue before the lock goes, so a step may call RunWhenIdle without
    // disturbing the loop; what it adds waits for the next idle moment.
    std::vector<std::function<void()>> work = std::move(q.idleWork);
    q.idleWork.clear();
    lock.unlock();
    for (const auto &step : work)
        step();
    lock.lock();
    // Other threads may have sent messages while the lock was released; they are run before the
    // caller looks at the queue again.
    AnswerSent(lock, q);
    return true;
}

// When the thread's next timer falls due; UINT64_MAX without timers.
uint64_t NextTimerDue(DWORD thread)
{
    uint64_t next = UINT64_MAX;
    for (const Timer &t : State::Get().timers)
        if (t.thread == thread && t.due < next)
            next = t.due;
    return next;
}

// Sleeps until something may have arrived: a post, a send, input, an
// invalidation, an advance of the driven clock, or the next timer falling due
// on the host clock.
void WaitForWork(Lock &lock, ThreadQueue &q)
{
    uint64_t next = NextTimerDue(q.thread);
    // A driven clock does not move with host time, so a timed sleep would be pointless; its
    // advance wakes the condition instead. Both callers loop and look again, so a wake for nothing
    // does no harm.
    if (next == UINT64_MAX || ClockDriven()) {
        q.cv.wait(lock);
        return;
    }
    uint64_t now = ClockTicks();
    // The comparison keeps the unsigned difference from wrapping: a timer due at 500 when it is
    // already 700 gives a wait of 0.
    q.cv.wait_for(lock, ClockHostWait(next > now ? next - now : 0));
}

// Expects an input message. Whatever is neither a key nor a move counts as a button, the wheel
// included.
DWORD InputStatus(UINT msg)
{
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST)
        return QS_KEY;
    return msg == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
}

// The kinds of message waiting for q's thread, as far as the mask asks.
DWORD QueueStatus(Lock &lock, ThreadQueue &q, DWORD mask)
{
    const Filter all{nullptr, 0, 0};
    DWORD status = 0;
    MSG msg;
    if (!q.sent.empty())
        status |= QS_SENDMESSAGE;
    // A pending quit counts as a posted message, so a wait for posts also wakes for it.
    if (!q.posted.empty() || q.quit)
        status |= QS_POSTMESSAGE;
    // Looks without removing, and reports the kind of the one message TakeInput would give next.
    if ((mask & QS_INPUT) && TakeInput(lock, q, nullptr, 0, 0, false, &msg))
        status |= InputStatus(msg.message);
    if ((mask & QS_PAINT) && TakePaint(q.thread, all, &msg))
        status |= QS_PAINT;
    if ((mask & QS_TIMER) && DueTimer(q.thread, all))
        status |= QS_TIMER;
    return status & mask;
}

// One look at the calling thread's queue for MsgWaitForMultipleObjects.
struct QueueLook {
    bool waiting = false;          // a message of the mask is there
    HANDLE wake = nullptr;         // set by whatever comes later
    uint64_t wakeBy = UINT64_MAX;  // when the thread's next timer falls due
};

QueueLook LookAtQueue(DWORD mask)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    QueueRef q = CurrentQueue();
    QueueLook look;
    // The event is reset before the queue is examined, both under the lock. Posts signal under the
    // same lock, so one that comes after the look leaves the event set; resetting after the look
    // could wipe out a signal for a message not seen.
    look.wake = q->cv.ArmEvent();
    look.waiting = QueueStatus(lock, *q, mask) != 0;
    // Nothing signals a timer falling due on the host clock.
    if ((mask & QS_TIMER) && !ClockDriven())
        look.wakeBy = NextTimerDue(q->thread);
    return look;
}

bool ValidFilter(HWND hwnd)
{
    // The -1 is the value Filter::Window knows for messages without a window, so it must not be
    // checked as a handle.
    return !hwnd || hwnd == HWND(intptr_t(-1)) || CheckWindow(hwnd);
}

// The character a key gives without shift, for TranslateMessage.
WCHAR CharForKey(UINT vk)
{
    // Key codes of letters and digits equal their upper-case ASCII codes, so key 'G' gives 'g'.
    // The punctuation below follows the US layout. Zero means the key gives no character, and
    // TranslateMessage then posts nothing.
    if (vk >= 'A' && vk <= 'Z')
        return WCHAR(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9')
        return WCHAR(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return WCHAR('0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 0x08;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return u'*';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_DECIMAL: return u'.';
    case VK_DIVIDE: return u'/';
    case VK_OEM_1: return u';';
    case VK_OEM_PLUS: return u'=';
    case VK_OEM_COMMA: return u',';
    case VK_OEM_MINUS: return u'-';
    case VK_OEM_PERIOD: return u'.';
    case VK_OEM_2: return u'/';
    case VK_OEM_3: return u'`';
    case VK_OEM_4: return u'[';
    case VK_OEM_5: return u'\\';
    case VK_OEM_6: return u']';
    case VK_OEM_7: return u'\'';
    default: return 0;
    }
}

// The time is part of the comparison, so two presses of one key at different ticks are different
// messages. The cursor position is left out.
bool SameMessage(const MSG &a, const MSG &b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
           a.time == b.time;
}

bool ValidTimerProc(const MSG &msg)
{
    // All four must match: thread, window, id and procedure. A message taken while its timer was
    // live fails once the timer has left the list, and is dropped by DispatchMessageW.
    DWORD thread = GetCurrentThreadId();
    for (const Timer &t : State::Get().timers)
        if (t.thread == thread && t.hwnd == msg.hwnd && t.id == msg.wParam && LPARAM(t.proc) == msg.lParam)
            return true;
    return false;
}

}  // namespace

QueueSignal::~QueueSignal()
{
    if (m_event)
        CloseHandle(m_event);
}

// Wakes both kinds of sleeper: WaitForWork on the condition, and MsgWaitForMultipleObjects on the
// event, which exists only once ArmEvent has been called.
void QueueSignal::notify_all()
{
    m_cv.notify_all();
    if (m_event)
        SetEvent(m_event);
}

HANDLE QueueSignal::ArmEvent()
{
    // Created on first use as a manual-reset event: it stays set until the next call here, so a
    // signal between the look at the queue and the wait is not lost. The handle stays the signal's
    // own, and is null if creation failed.
    if (!m_event)
        m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    else
        ResetEvent(m_event);
    return m_event;
}

// The caller holds the state's mutex. On a full queue nothing is added and the last error is set.
bool PostTo(ThreadQueue &q, const MSG &msg)
{
    if (q.posted.size() >= kPostQuota) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    q.posted.push_back(msg);
    q.cv.notify_all();
    return true;
}

// The caller already holds the mutex. At most one notice waits in the shell's queue, so a burst of
// changes costs the shell one message; once it is taken, the next change posts anew. Without a
// shell window nothing happens.
void NotifyShellLocked()
{
    State &s = State::Get();
    WindowRef shell = FindWindow(s.shellWindow);
    QueueRef q = shell ? FindQueue(shell->thread) : nullptr;
    if (!q)
        return;
    bool waiting = std::any_of(q->posted.begin(), q->posted.end(), [&](const MSG &m) {
        return m.hwnd == s.shellWindow && m.message == s.shellMessage;
    });
    if (!waiting)
        PostTo(*q, MakeMsg(s.shellWindow, s.shellMessage, 0, 0));
}

void RunWhenIdle(std::function<void()> work)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    // The work runs on the calling thread, when its PeekMessageW or GetMessageW finds nothing with
    // no filter set. No wake is needed, since the thread that would be sleeping on this queue is
    // the one running here.
    CurrentQueue()->idleWork.push_back(std::move(work));
}

void SetShellWindow(HWND hwnd, UINT message)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    s.shellWindow = hwnd;
    s.shellMessage = message;
}

// The reverse of CharForKey, with both cases of a letter giving one key. A line feed is mapped by
// hand because the Return key gives a carriage return. Zero means no key without shift gives the
// character, as for '!'.
UINT KeyForChar(WCHAR ch)
{
    if (ch >= 'a' && ch <= 'z')
        return UINT(ch - 'a' + 'A');
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
        return UINT(ch);
    if (ch == u'\n')
        return VK_RETURN;
    // The keypad is left out, so '-' finds VK_OEM_MINUS and not VK_SUBTRACT, while '*' and '+',
    // which only keypad keys give, return 0.
    static const UINT kKeys[] = {VK_SPACE,  VK_RETURN,    VK_BACK,   VK_TAB,    VK_ESCAPE, VK_OEM_1,
                                 VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3,
                                 VK_OEM_4,  VK_OEM_5,     VK_OEM_6,  VK_OEM_7};
    for (UINT vk : kKeys)
        if (CharForKey(vk) == ch)
            return vk;
    return 0;
}

bool IsIdle()
{
    State &s = State::Get();
    Lock lock(s.mutex);
    QueueRef q = CurrentQueue();
    if (!q->sent.empty())
        return false;
    MSG msg;
    Filter all{nullptr, 0, 0};
    // Nothing is removed by this look. A pending quit counts as idle, because Take offers the quit
    // flag only when no other source has a message.
    return !Take(lock, *q, all, false, &msg) || msg.message == WM_QUIT;
}

void RunUntilIdle()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Taking the message cleared the flag; it is set again so that the caller's own loop
            // still ends with the same exit code.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    if (!msg || !ValidFilter(hwnd))
        return FALSE;
    QueueRef q = CurrentQueue();
    // Sent messages run on every call, even when the filter then matches nothing.
    AnswerSent(lock, *q);
    Filter filter{hwnd, filterMin, filterMax};
    bool remove = (removeFlags & PM_REMOVE) != 0;
    if (Take(lock, *q, filter, remove, msg))
        return TRUE;
    // Idle work may have posted something, so the queue gets one more look; after that the call
    // returns without waiting.
    return RunIdleWork(lock, *q, filter) && Take(lock, *q, filter, remove, msg);
}

extern "C" PLATFORM_API BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    // The error value is -1, which is not FALSE, so a loop that tests only for zero would go on.
    if (!msg || !ValidFilter(hwnd))
        return -1;
    QueueRef q = CurrentQueue();
    Filter filter{hwnd, filterMin, filterMax};
    for (;;) {
        AnswerSent(lock, *q);
        if (Take(lock, *q, filter, true, msg))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // After idle work the loop looks again at once, since the work may have queued messages;
        // it sleeps only when there was none to run.
        if (!RunIdleWork(lock, *q, filter))
            WaitForWork(lock, *q);
    }
}

extern "C" PLATFORM_API BOOL WaitMessage()
{
    State &s = State::Get();
    Lock lock(s.mutex);
    QueueRef q = CurrentQueue();
    MSG msg;
    for (;;) {
        AnswerSent(lock, *q);
        // Only looks, so the message stays for the next PeekMessageW or GetMessageW. Idle work is
        // not run from here.
        if (Take(lock, *q, Filter{nullptr, 0, 0}, false, &msg))
            return TRUE;
        WaitForWork(lock, *q);
    }
}

extern "C" PLATFORM_API BOOL TranslateMessage(const MSG *msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    QueueRef q = CurrentQueue();
    // The recorded character is used only for the very key message it was recorded with; any other
    // key-down falls back to the unshifted character.
    WCHAR ch = q->lastKeyChar && SameMessage(q->lastKey, *msg) ? q->lastKeyChar : CharForKey(UINT(msg->wParam));
    if (!ch)
        return FALSE;
    MSG charMsg = *msg;
    charMsg.message = WM_CHAR;
    charMsg.wParam = ch;
    // The character keeps the key's window, lParam and time. Posted messages are taken before
    // input, so it is delivered ahead of the next key still waiting as input.
    return PostTo(*q, charMsg);
}

extern "C" PLATFORM_API LRESULT DispatchMessageW(const MSG *msg)
{
    if (!msg)
        return 0;
    // This message has no window, so it must be caught before the test below that drops such
    // messages. It runs before the lock is taken.
    if (!msg->hwnd && msg->message == plat::automation::WM_AUTO_DEVICEINPUT) {
        plat::automation::RunDeviceInput(msg->wParam);
        return 0;
    }
    State &s = State::Get();
    Lock lock(s.mutex);
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a live timer's procedure is called, never an arbitrary address.
        if (!ValidTimerProc(*msg))
            return 0;
        // The procedure is the program's own code and may call functions here that lock the mutex,
        // so it runs without it. A timer without a procedure goes on to the window below.
        lock.unlock();
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, DWORD(plat::ClockTicks()));
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    WindowRef w = CheckWindow(msg->hwnd);
    if (!w)
        return 0;
    // A window procedure runs only on the thread that owns the window.
    if (w->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return CallProc(lock, w, msg->message, msg->wParam, msg->lParam);
}

extern "C" PLATFORM_API LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A sent broadcast would wait on every program of the device.
    if (hwnd == HWND_BROADCAST) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Handled before the mutex is taken, so this process's state is not locked while another
    // process answers.
    if (IsRemote(hwnd))
        return RemoteSend(hwnd, msg, wParam, lParam);
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    // An invalid window also gives 0, which a caller cannot tell from a procedure that returned 0.
    return w ? Send(lock, w, msg, wParam, lParam) : 0;
}

extern "C" PLATFORM_API BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    QueueRef q = FindQueue(threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    // Has no window, so a filter naming a window passes it over, while one of null or -1 finds it.
    // DispatchMessageW drops it unless it is the device-input message.
    return PostTo(*q, MakeMsg(nullptr, msg, wParam, lParam));
}

namespace {

// The system messages whose parameters point into the sender's memory,
// which no other process could read.
bool CarriesPointer(UINT msg, LPARAM lParam)
{
    switch (msg) {
    case WM_SETTINGCHANGE:
        // The parameter is optional here: with zero there is no pointer, and the message may go to
        // other processes.
        return lParam != 0;
    case WM_CREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_COPYDATA:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
        return true;
    default:
        return false;
    }
}

// Every top-level window of this process, then, for a message without
// pointers, those of the device's other processes that let it in, as a post
// to each of them would.
BOOL PostBroadcast(UINT msg, WPARAM wParam, LPARAM lParam)
{
    {
        // The inner block releases the mutex before the remote posts. A full queue loses its own
        // copy only; the other windows still get theirs, and the result is TRUE either way.
        State &s = State::Get();
        std::lock_guard lock(s.mutex);
        for (Window *w : s.topLevels)
            if (QueueRef q = FindQueue(w->thread))
                PostTo(*q, MakeMsg(w->hwnd, msg, wParam, lParam));
    }
    if (CarriesPointer(msg, lParam))
        return TRUE;
    for (HWND remote : run::OtherTopLevels())
        RemotePost(remote, msg, wParam, lParam);
    return TRUE;
}

}  // namespace

extern "C" PLATFORM_API BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST)
        return PostBroadcast(msg, wParam, lParam);
    // Null is tested first because it means the calling thread and not a window, here or
    // elsewhere.
    if (hwnd && IsRemote(hwnd))
        return RemotePost(hwnd, msg, wParam, lParam);
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    // Without a window the message is the calling thread's.
    if (!hwnd)
        return PostTo(*CurrentQueue(), MakeMsg(nullptr, msg, wParam, lParam));
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    QueueRef q = FindQueue(w->thread);
    if (!q) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return PostTo(*q, MakeMsg(hwnd, msg, wParam, lParam));
}

extern "C" PLATFORM_API void PostQuitMessage(int exitCode)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    QueueRef q = CurrentQueue();
    // Being a flag, quit cannot be refused by the quota, and messages already waiting are
    // delivered first. A second call before it is taken only replaces the exit code.
    q->quit = true;
    q->quitCode = exitCode;
    q->cv.notify_all();
}

// Each pass arms the wake event, looks at the queue and waits for the handles
// and the event together; a wake that brought nothing of the mask (another
// kind of message, an advance of the clock) only starts the next pass.
extern "C" PLATFORM_API DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD ms,
                                                        DWORD wakeMask)
{
    // Waiting for all handles is not supported. The count must stay below the system's limit
    // because the wake event takes one more place in the list.
    if (waitAll || count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<HANDLE> objects(handles, handles + count);
    // The last place is for the wake event, filled in on each pass; its index equals `count`, the
    // result that means "a message".
    objects.push_back(nullptr);
    uint64_t deadline = ms == INFINITE ? UINT64_MAX : plat::ClockTicks() + ms;
    for (;;) {
        QueueLook look = LookAtQueue(wakeMask);
        if (!look.wake)
            return WAIT_FAILED;
        objects.back() = look.wake;
        uint64_t now = plat::ClockTicks();
        uint64_t until = std::min(deadline, look.wakeBy);
        // Sleeps until the earlier of the caller's deadline and the next timer: at 1000, with
        // deadline 5000 and a timer at 1200, it waits 200. With a message already there it waits 0
        // but still polls the handles.
        DWORD left = look.waiting || now >= until ? 0 : until == UINT64_MAX ? INFINITE : DWORD(until - now);
        DWORD result = WaitForMultipleObjects(count + 1, objects.data(), FALSE, left);
        // A signaled handle is reported ahead of a waiting message.
        if (result < WAIT_OBJECT_0 + count || result == WAIT_FAILED)
            return result;
        if (look.waiting)
            return WAIT_OBJECT_0 + count;
        // A timeout may only mean that a timer fell due. It is passed on once the caller's
        // deadline is reached; before that the next pass finds the timer.
        if (result == WAIT_TIMEOUT && plat::ClockTicks() >= deadline)
            return WAIT_TIMEOUT;
    }
}
