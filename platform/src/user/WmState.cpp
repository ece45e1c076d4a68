/*
 * Keeps the process's single window state, resolves handles, computes window geometry and carries
 * messages between threads. A send to the caller's own thread goes straight to CallProc. One to
 * another thread is queued as a SentMessage, and the sender waits on its own queue until the
 * target answers or the window or its thread goes. Lookups and sends expect the state's lock to be
 * held, but it is released around window procedures and queued work, so a window may be dead when
 * a send returns.
 */
#include "user/WmState.h"

#include <algorithm>
#include <atomic>

#include "internal/Clock.h"
#include "platform/kernel.h"
#include "user/RunTable.h"
#include "user/WindowManager.h"

namespace plat::wm {

namespace {

// Ends the window manager's part of a thread when the thread ends: its
// windows go without messages (no thread is left to receive them), senders
// waiting on it get 0, and its timers and queue go.
class ThreadExitGuard {
public:
    ~ThreadExitGuard() { OnThreadExit(GetCurrentThreadId()); }

private:
    static void OnThreadExit(DWORD thread)
    {
        State &s = State::Get();
        std::lock_guard lock(s.mutex);
        // Collected first because ForgetLocked erases from s.windows, which would upset the loop
        // over it. The references also keep the records valid if a parent takes its children
        // along.
        std::vector<WindowRef> mine;
        for (auto &[serial, w] : s.windows)
            if (w->thread == thread)
                mine.push_back(w);
        for (auto &w : mine)
            if (!w->dead)  // else it went with its parent
                ForgetLocked(w.get());
        std::erase_if(s.timers, [thread](const Timer &t) { return t.thread == thread; });
        auto it = s.queues.find(thread);
        if (it == s.queues.end())
            return;
        // Keeps the queue alive after its table entry goes, so the senders below can still be
        // answered.
        QueueRef q = it->second;
        s.queues.erase(it);
        q->alive = false;
        // done is what SendAndWait tests, so it must be set before the sender wakes.
        for (auto &sent : q->sent) {
            sent->done = true;
            sent->result = 0;
            if (sent->sender)
                sent->sender->cv.notify_all();
        }
        q->sent.clear();
    }
};

}  // namespace

State &State::Get()
{
    // Never destroyed: threads may still use windows while the process exits.
    static State &state = *new State;
    return state;
}

State::State()
{
    AddBuiltInClasses(*this);
    cursor = ArrowCursor();
    // A driven clock moves only when a test advances it; every waiting
    // thread looks at its timers again then.
    AddClockListener([this](uint64_t) {
        std::lock_guard lock(mutex);
        WakeAll();
    });
}

void State::WakeAll()
{
    for (auto &[thread, q] : queues)
        q->cv.notify_all();
}

// The device-wide serial from the run table, taken at first need.
uint32_t ProcessSerial()
{
    return run::Serial();
}

WindowRef FindWindow(HWND hwnd)
{
    uintptr_t value = uintptr_t(hwnd);
    // The high half must be this process's serial, so another process's handle fails even when its
    // low half is in the table. For 0x0000000500010004 the serial is 5 and the key 0x10004.
    if (uint32_t(value >> 32) != ProcessSerial())
        return nullptr;
    State &s = State::Get();
    auto it = s.windows.find(uint32_t(value));
    return it == s.windows.end() ? nullptr : it->second;
}

WindowRef CheckWindow(HWND hwnd)
{
    WindowRef w = FindWindow(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Turns a plain pointer into a counted reference through the table. It reads w->hwnd, so the
// record must still exist, and it gives null once the window has left the table.
WindowRef RefOf(Window *w)
{
    return w ? FindWindow(w->hwnd) : nullptr;
}

QueueRef FindQueue(DWORD thread)
{
    State &s = State::Get();
    auto it = s.queues.find(thread);
    return it == s.queues.end() ? nullptr : it->second;
}

QueueRef CurrentQueue()
{
    // Built when the thread first gets here and destroyed as the thread ends, which is what
    // triggers the cleanup.
    thread_local ThreadExitGuard guard;
    (void)guard;
    DWORD thread = GetCurrentThreadId();
    QueueRef q = FindQueue(thread);
    if (q)
        return q;
    q = std::make_shared<ThreadQueue>();
    q->thread = thread;
    State::Get().queues[thread] = q;
    return q;
}

bool InTree(const Window *outer, HWND hwnd)
{
    // The walk stops after the first window that isn't a child, so an owned popup isn't inside its
    // owner. A null or unknown hwnd gives false.
    for (WindowRef w = FindWindow(hwnd); w; w = w->IsChild() ? RefOf(w->parent) : nullptr)
        if (w.get() == outer)
            return true;
    return false;
}

bool FocusInTree(const Window *w)
{
    // Focus is kept per thread, so it is looked up in the queue of w's thread, not the caller's.
    QueueRef q = FindQueue(w->thread);
    return q && InTree(w, q->focus);
}

Window *TopLevelOf(Window *w)
{
    // A child detached from its parent ends the walk too, so the result can itself have the child
    // style.
    while (w && w->IsChild() && w->parent)
        w = w->parent;
    return w;
}

bool IsVisibleTree(const Window *w)
{
    // One hidden ancestor hides everything inside it. A null w gives true.
    for (; w; w = w->IsChild() ? w->parent : nullptr)
        if (!w->Visible())
            return false;
    return true;
}

RECT ClientRectInWindow(const Window *w)
{
    int border = (w->style & WS_BORDER) ? Metric(SM_CXBORDER) : 0;
    // WS_CAPTION is two bits, one of them WS_BORDER, so the whole value must match. A plain border
    // would otherwise count as a caption.
    int caption = (w->style & WS_CAPTION) == WS_CAPTION ? Metric(SM_CYCAPTION) : 0;
    int vscroll = (w->style & WS_VSCROLL) ? Metric(SM_CXVSCROLL) : 0;
    int hscroll = (w->style & WS_HSCROLL) ? Metric(SM_CYHSCROLL) : 0;
    int width = w->rect.right - w->rect.left;
    int height = w->rect.bottom - w->rect.top;
    // A 200 by 100 window with a border of 1, a caption of 20 and a vertical bar of 16 gives left
    // 1, top 21, right 183, bottom 99.
    RECT r{border, border + caption, width - border - vscroll, height - border - hscroll};
    // A window smaller than its frame gets an empty client area, not one with negative size.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

RECT ClientRect(const Window *w)
{
    RECT c = ClientRectInWindow(w);
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

POINT ClientOrigin(const Window *w)
{
    RECT screen = ScreenRect(w);
    RECT c = ClientRectInWindow(w);
    return POINT{screen.left + c.left, screen.top + c.top};
}

RECT ScreenRect(const Window *w)
{
    RECT r = w->rect;
    // ScreenRect and ClientOrigin call each other up the parent chain until a window without a
    // parent to add. If the parent is at 100, 50 and its client area starts at 1, 21, a child at
    // 10, 10 is on the screen at 111, 81.
    if (w->IsChild() && w->parent) {
        POINT origin = ClientOrigin(w->parent);
        r.left += origin.x;
        r.right += origin.x;
        r.top += origin.y;
        r.bottom += origin.y;
    }
    return r;
}

namespace {

// The device table shows a top-level window's title, visibility and state as
// they are; WM_SHOWWINDOW comes before the style changes, so its wParam tells.
void KeepRowCurrent(const Window &w, UINT msg, WPARAM wParam)
{
    // Before publication there is no row to update, and a dead window's row has been withdrawn.
    if (w.dead || !w.published)
        return;
    if (msg == WM_SETTEXT || msg == WM_ENABLE)
        run::Publish(w, w.Visible());
    else if (msg == WM_SHOWWINDOW)
        run::Publish(w, wParam != 0);
}

// Atomic because Watch reads it after CallProc has released the lock.
std::atomic<WindowWatcher> g_watcher{nullptr};

void Watch(HWND hwnd, UINT msg, WPARAM wParam)
{
    if (msg != WM_SHOWWINDOW && msg != WM_DESTROY)
        return;
    // Loaded once, so a watcher cleared between the test and the call can't leave a null pointer
    // to call.
    if (WindowWatcher watcher = g_watcher.load())
        watcher(hwnd, msg, wParam);
}

}  // namespace

void SetWindowWatcher(WindowWatcher watcher)
{
    g_watcher.store(watcher);
}

LRESULT CallProc(Lock &lock, const WindowRef &w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Copied while the lock is held, since another thread may change the record after the unlock.
    // The caller's reference keeps the record itself alive through the call.
    WNDPROC proc = w->proc;
    HWND hwnd = w->hwnd;
    if (!proc || w->dead)
        return 0;
    lock.unlock();
    Watch(hwnd, msg, wParam);
    LRESULT result = proc(hwnd, msg, wParam, lParam);
    lock.lock();
    // Runs after the procedure, once the lock is back, so the row shows the title or state the
    // procedure left.
    KeepRowCurrent(*w, msg, wParam);
    return result;
}

namespace {

LRESULT RunWork(Lock &lock, const SentMessage &m)
{
    if (m.window->dead)
        return 0;
    lock.unlock();
    LRESULT result = m.work();
    lock.lock();
    return result;
}

void AnswerOneSent(Lock &lock, ThreadQueue &q)
{
    std::shared_ptr<SentMessage> m = q.sent.front();
    // Taken off before it runs, so a nested wait inside the procedure doesn't run it a second
    // time.
    q.sent.pop_front();
    LRESULT result = m->work ? RunWork(lock, *m) : CallProc(lock, m->window, m->msg, m->wParam, m->lParam);
    m->result = result;
    m->done = true;
    // Null for messages from SendNotify, where nobody waits.
    if (m->sender)
        m->sender->cv.notify_all();
}

}  // namespace

void AnswerSent(Lock &lock, ThreadQueue &q)
{
    // Tested afresh each time, because more messages can arrive while the lock is released.
    while (!q.sent.empty())
        AnswerOneSent(lock, q);
}

namespace {

// Hands m to the thread of its window and waits for the answer.
LRESULT SendAndWait(Lock &lock, const std::shared_ptr<SentMessage> &m)
{
    QueueRef target = FindQueue(m->window->thread);
    // With no live queue nobody would ever answer, so the send gives 0 instead of waiting.
    if (!target || !target->alive)
        return 0;
    QueueRef me = CurrentQueue();
    m->sender = me;
    target->sent.push_back(m);
    target->cv.notify_all();
    // Messages sent to this thread's windows meanwhile run here, so two
    // threads sending to each other both finish.
    while (!m->done) {
        if (!me->sent.empty()) {
            AnswerOneSent(lock, *me);
            continue;
        }
        // The queue is also woken for other reasons, so the loop checks done again after every
        // wake.
        me->cv.wait(lock);
    }
    return m->result;
}

}  // namespace

LRESULT Send(Lock &lock, const WindowRef &w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!w || w->dead)
        return 0;
    if (w->thread == GetCurrentThreadId())
        return CallProc(lock, w, msg, wParam, lParam);
    auto m = std::make_shared<SentMessage>();
    m->window = w;
    m->msg = msg;
    m->wParam = wParam;
    m->lParam = lParam;
    return SendAndWait(lock, m);
}

LRESULT RunOnWindowThread(Lock &lock, const WindowRef &w, std::function<LRESULT()> work)
{
    if (!w || w->dead)
        return 0;
    auto m = std::make_shared<SentMessage>();
    m->window = w;
    m->work = std::move(work);
    // Runs directly on the window's own thread. RunWork skips the work if the window has died in
    // the meantime.
    if (w->thread == GetCurrentThreadId())
        return RunWork(lock, *m);
    return SendAndWait(lock, m);
}

void SendNotify(Lock &lock, const WindowRef &w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!w || w->dead)
        return;
    // On the window's own thread the procedure has run by the time this returns, so the caller
    // must check its state again here too.
    if (w->thread == GetCurrentThreadId()) {
        CallProc(lock, w, msg, wParam, lParam);
        return;
    }
    QueueRef target = FindQueue(w->thread);
    if (!target || !target->alive)
        return;
    // sender stays null, so the result is dropped and no thread is woken for it.
    auto m = std::make_shared<SentMessage>();
    m->window = w;
    m->msg = msg;
    m->wParam = wParam;
    m->lParam = lParam;
    target->sent.push_back(m);
    target->cv.notify_all();
}

void DropSentTo(Window *w)
{
    for (auto &[thread, q] : State::Get().queues) {
        std::erase_if(q->sent, [w](const std::shared_ptr<SentMessage> &m) {
            // Only messages still queued are found here. One already being run has left the queue,
            // and AnswerOneSent answers it.
            if (m->window.get() != w)
                return false;
            m->done = true;
            m->result = 0;
            if (m->sender)
                m->sender->cv.notify_all();
            return true;
        });
    }
}

}  // namespace plat::wm
