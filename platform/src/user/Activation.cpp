// Activation (one active window per process, as each process is its own
// screen), focus (per thread), mouse capture and the cursor.
#include <algorithm>

#include "platform/kernel.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// Moves activation, focus, capture and the cursor between windows and tells the windows concerned.
// The active window, the capture, the cursor and the order of top-level windows live in State
// under its mutex, while focus is kept in each thread's queue. The exported functions that touch
// this state take the lock, check their handle and then change it; those that send messages pass
// the lock on to Send. New state is stored before a message goes out, and the helpers test it
// again afterwards, because it may have changed during the Send. SetFocusLocked may call Activate,
// which can itself take focus away from the window that loses activation.
struct SystemCursor {
    int id;
};
// The address of an entry is its cursor handle, so the table must stay in static storage.
// ArrowCursor relies on the first entry.
constexpr SystemCursor kCursors[] = {{32512}, {32513}, {32514}};

HCURSOR CursorHandle(const SystemCursor &c)
{
    return HCURSOR(const_cast<SystemCursor *>(&c));
}

// Compares addresses only and never reads through the handle, so any value can be passed in.
bool KnownCursor(HCURSOR cursor)
{
    for (const SystemCursor &c : kCursors)
        if (CursorHandle(c) == cursor)
            return true;
    return false;
}

// Records w in itself and in every window up its owner chain. If A owns B and B owns C, activating
// C stores C in all three; activating A later resets only A's own entry.
void RememberActivePopup(Window *w)
{
    w->lastActivePopup = w->hwnd;
    for (Window *o = w->owner; o; o = o->owner)
        o->lastActivePopup = w->hwnd;
}

// Starts at w's owner, so a window does not count as owned by itself. The chain must end in null,
// or the walk would not stop.
bool OwnedBy(const Window *w, const Window *owner)
{
    for (const Window *o = w->owner; o; o = o->owner)
        if (o == owner)
            return true;
    return false;
}

// The window SetForegroundWindow(h | 1) means: h's last active popup while
// it is open and enabled, else h.
Window *LastActivePopup(Window *w)
{
    // What is stored is a handle, which may no longer belong to a window or to one that w owns, so
    // it is looked up and checked again.
    WindowRef popup = FindWindow(w->lastActivePopup);
    if (popup && popup.get() != w && OwnedBy(popup.get(), w) && popup->Visible() && popup->Enabled())
        return popup.get();
    return w;
}

// The front of the list is the top. A window that is not in the list is left alone.
void BringToTop(Window *w)
{
    auto &order = State::Get().topLevels;
    auto it = std::find(order.begin(), order.end(), w);
    if (it == order.end())
        return;
    order.erase(it);
    order.insert(order.begin(), w);
    NormaliseZOrder();
}

}  // namespace

HCURSOR ArrowCursor()
{
    return CursorHandle(kCursors[0]);
}

// Makes the top-level window of w the active one, or none if w is null. The old window gets
// WM_ACTIVATE with WA_INACTIVE, then the focus inside it is dropped, and the new window hears
// last. The new window gets no focus here.
void Activate(Lock &lock, Window *w, WORD how)
{
    State &s = State::Get();
    WindowRef incoming = RefOf(TopLevelOf(w));
    HWND newHwnd = incoming ? incoming->hwnd : nullptr;
    if (incoming) {
        BringToTop(incoming.get());
        RememberActivePopup(incoming.get());
    }
    // Tested only after the window was raised and recorded, so activating the active window again
    // still brings it to the top, without any message.
    if (s.active == newHwnd)
        return;
    HWND oldHwnd = s.active;
    s.active = newHwnd;
    NotifyShellLocked();
    if (WindowRef old = FindWindow(oldHwnd)) {
        Send(lock, old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(newHwnd));
        QueueRef q = FindQueue(old->thread);
        WindowRef focus = q ? FindWindow(q->focus) : nullptr;
        // Focus is dropped only if it lies in the window being deactivated. The field is cleared
        // before WM_KILLFOCUS goes out, so SetFocusLocked will not send that message a second
        // time.
        if (focus && TopLevelOf(focus.get()) == old.get()) {
            q->focus = nullptr;
            Send(lock, focus, WM_KILLFOCUS, WPARAM(newHwnd), 0);
        }
    }
    // A handler of the messages above may have closed the window or activated another one; the
    // news would then be out of date.
    if (incoming && !incoming->dead && s.active == newHwnd)
        Send(lock, incoming, WM_ACTIVATE, MAKEWPARAM(how, 0), LPARAM(oldHwnd));
}

// Moves the calling thread's focus to w, or clears it if w is null, and returns the handle that
// had it at the start. The target's top-level window is activated first, unless it is hidden or
// has WS_EX_NOACTIVATE; focus then moves without activation.
HWND SetFocusLocked(Lock &lock, Window *w)
{
    State &s = State::Get();
    QueueRef q = CurrentQueue();
    HWND previous = q->focus;
    WindowRef target = RefOf(w);
    if (target) {
        Window *top = TopLevelOf(target.get());
        if (s.active != top->hwnd && top->Visible() && !(top->exStyle & WS_EX_NOACTIVATE)) {
            Activate(lock, top, WA_ACTIVE);
            if (target->dead)
                return nullptr;
        }
    }
    HWND newHwnd = target ? target->hwnd : nullptr;
    // Read again because Activate may have changed the focus; previous keeps the earlier value for
    // the caller.
    HWND oldHwnd = q->focus;
    if (oldHwnd == newHwnd)
        return previous;
    q->focus = newHwnd;
    NotifyShellLocked();
    if (WindowRef old = FindWindow(oldHwnd))
        Send(lock, old, WM_KILLFOCUS, WPARAM(newHwnd), 0);
    if (target && !target->dead && q->focus == newHwnd)
        Send(lock, target, WM_SETFOCUS, WPARAM(oldHwnd), 0);
    return previous;
}

// The capture is cleared before the message, so a handler that asks for it finds none. The caller
// must hold the lock.
void ReleaseCaptureLocked(Lock &lock)
{
    State &s = State::Get();
    WindowRef old = FindWindow(s.capture);
    s.capture = nullptr;
    if (old)
        Send(lock, old, WM_CAPTURECHANGED, 0, 0);
}

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API HWND SetFocus(HWND hwnd)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    if (!hwnd)
        return SetFocusLocked(lock, nullptr);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return nullptr;
    if (w->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return SetFocusLocked(lock, w.get());
}

extern "C" PLATFORM_API HWND GetFocus()
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    QueueRef q = FindQueue(GetCurrentThreadId());
    // A stored handle whose window can no longer be found is reported as no focus.
    return q && FindWindow(q->focus) ? q->focus : nullptr;
}

extern "C" PLATFORM_API HWND SetActiveWindow(HWND hwnd)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    // Read before Activate overwrites it.
    HWND previous = s.active;
    if (!hwnd) {
        Activate(lock, nullptr, WA_ACTIVE);
        return previous;
    }
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return nullptr;
    if (w->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Only a top-level window can be made active: a child is refused with
    // no error, and the activation stays where it was (a view that
    // "activates" its child page must not take it from a dialog above).
    if (w->style & WS_CHILD) {
        SetLastError(0);
        return nullptr;
    }
    Activate(lock, w.get(), WA_ACTIVE);
    return previous;
}

extern "C" PLATFORM_API HWND GetActiveWindow()
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    return s.active;
}

// The lowest bit of the handle is a flag and must be removed before the lookup. A child stands for
// its top-level window, and unlike SetActiveWindow this accepts windows of other threads.
extern "C" PLATFORM_API BOOL SetForegroundWindow(HWND hwnd)
{
    bool popup = (uintptr_t(hwnd) & 1) != 0;
    hwnd = HWND(uintptr_t(hwnd) & ~uintptr_t(1));
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    Window *target = TopLevelOf(w.get());
    if (popup)
        target = LastActivePopup(target);
    Activate(lock, target, WA_ACTIVE);
    return TRUE;
}

extern "C" PLATFORM_API HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

extern "C" PLATFORM_API HWND SetCapture(HWND hwnd)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return nullptr;
    HWND previous = s.capture;
    s.capture = hwnd;
    // Setting the same window again sends nothing. Otherwise the old holder learns the new one
    // from the LPARAM.
    if (previous != hwnd)
        if (WindowRef old = FindWindow(previous))
            Send(lock, old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    return previous;
}

extern "C" PLATFORM_API BOOL ReleaseCapture()
{
    State &s = State::Get();
    Lock lock(s.mutex);
    if (s.capture)
        ReleaseCaptureLocked(lock);
    return TRUE;
}

// The capture is one per process, but only the thread that owns the window sees it; others get
// null.
extern "C" PLATFORM_API HWND GetCapture()
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(s.capture);
    return w && w->thread == GetCurrentThreadId() ? s.capture : nullptr;
}

// Finds only the built-in cursors, by number and without an instance. Any other request fails with
// an error.
extern "C" PLATFORM_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (!instance && IS_INTRESOURCE(name)) {
        for (const SystemCursor &c : kCursors)
            if (c.id == int(uintptr_t(name)))
                return CursorHandle(c);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" PLATFORM_API HCURSOR SetCursor(HCURSOR cursor)
{
    // Null is accepted and stored as no cursor. An unknown handle leaves the current cursor in
    // place.
    if (cursor && !KnownCursor(cursor)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    HCURSOR previous = s.cursor;
    s.cursor = cursor;
    return previous;
}

extern "C" PLATFORM_API HCURSOR GetCursor()
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    return s.cursor;
}
