// Creating and destroying windows.
#include <algorithm>

#include "platform/kernel.h"
#include "user/Remote.h"
#include "user/RunTable.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// Null once the 32-bit serials are spent: handles are never given out twice.
HWND NewHandle(State &s)
{
    // nextSerial is 64 bits wide, so it can pass the 32-bit limit and be caught here instead of
    // wrapping round to old values.
    if (s.nextSerial > UINT32_MAX)
        return nullptr;
    uint64_t serial = s.nextSerial;
    s.nextSerial += 4;
    // The process serial fills the high half and the window serial the low half: process 5 and
    // window 0x10004 give 0x0000000500010004. FindWindow takes the handle apart the same way.
    return HWND((uintptr_t(ProcessSerial()) << 32) | serial);
}

void PlaceNewWindow(State &s, Window *w, Window *parent)
{
    if (parent) {
        // Children are stacked in creation order, the first on top, as a
        // dialog's controls are.
        w->parent = parent;
        parent->children.push_back(w);
        return;
    }
    // Goes to the very top first. NormaliseZOrder then puts it below any topmost windows if it
    // isn't one itself, so the owner and extended style must already be set.
    s.topLevels.insert(s.topLevels.begin(), w);
    NormaliseZOrder();
}

RECT InitialRect(bool topLevel, int x, int y, int width, int height)
{
    Screen screen = GetScreen();
    // A default x sets both coordinates to 0, whatever y holds.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    // A default width decides the height too: a top-level window fills the screen, a child starts
    // empty.
    if (width == CW_USEDEFAULT) {
        width = topLevel ? screen.width : 0;
        height = topLevel ? screen.height : 0;
    }
    // Negative sizes count as 0, so x 10 with width -5 gives left and right both 10.
    return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

void SendDestroy(Lock &lock, const WindowRef &w)
{
    Send(lock, w, WM_DESTROY, 0, 0);
    // Collected only after w's own WM_DESTROY, whose handler may have changed the children. The
    // references keep the records alive while further handlers run without the lock.
    std::vector<WindowRef> children;
    for (Window *child : w->children)
        children.push_back(RefOf(child));
    for (auto &child : children)
        if (child)
            SendDestroy(lock, child);
}

}  // namespace

void ForgetLocked(Window *w)
{
    State &s = State::Get();
    // Works on a copy because each child erases itself from w->children on the way out.
    for (Window *child : std::vector<Window *>(w->children))
        ForgetLocked(child);
    w->children.clear();
    KillWindowTimers(w->hwnd);
    DropSentTo(w);
    // Every thread's queue is swept, so no posted message or focus still names the handle.
    for (auto &[thread, q] : s.queues) {
        if (q->focus == w->hwnd)
            q->focus = nullptr;
        std::erase_if(q->posted, [w](const MSG &m) { return m.hwnd == w->hwnd; });
    }
    if (s.active == w->hwnd) {
        s.active = nullptr;
        NotifyShellLocked();
    }
    if (s.capture == w->hwnd)
        s.capture = nullptr;
    if (s.tracking.hwnd == w->hwnd)
        s.tracking = ScrollTracking{};
    if (w->parent)
        std::erase(w->parent->children, w);
    std::erase(s.topLevels, w);
    // Owner links are plain pointers, so owned windows that outlive w must lose theirs before the
    // record can go.
    for (Window *other : s.topLevels)
        if (other->owner == w)
            other->owner = nullptr;
    if (w->published)
        run::Withdraw(w->hwnd);
    w->cls->windows--;
    // Set before the table entry goes, so code still holding a reference can tell after a send
    // that the window is gone.
    w->dead = true;
    // This may release the last reference, so w must not be touched afterwards.
    s.windows.erase(uint32_t(uintptr_t(w->hwnd)));
}

void NormaliseZOrder()
{
    auto &order = State::Get().topLevels;
    // Stable, so windows keep their relative order within the topmost group and within the rest.
    std::stable_partition(order.begin(), order.end(), [](Window *w) { return (w->exStyle & WS_EX_TOPMOST) != 0; });
    // An owned window stays above its owner.
    for (bool moved = true; moved;) {
        moved = false;
        // Looks for an owner among the windows above w and, if it is there, moves w directly in
        // front of it: Owner, X, Popup becomes Popup, Owner, X. The scan restarts after each move,
        // since the moved window may now be above windows it owns.
        for (size_t i = 0; i < order.size() && !moved; ++i) {
            Window *w = order[i];
            auto owner = std::find(order.begin(), order.begin() + i, w->owner);
            if (!w->owner || owner == order.begin() + i)
                continue;
            // The owner's position lies before i, so its iterator survives the erase and can be
            // used for the insert.
            order.erase(order.begin() + i);
            order.insert(owner, w);
            moved = true;
        }
    }
}

void DestroyLocked(Lock &lock, const WindowRef &w)
{
    State &s = State::Get();
    // Handlers run without the lock and may ask to destroy the same window again. That nested call
    // ends here.
    if (w->destroying || w->dead)
        return;
    w->destroying = true;
    // Direct children are marked too, so a handler that destroys one has no effect: SendDestroy
    // and ForgetLocked take them along with w.
    for (Window *child : w->children)
        child->destroying = true;

    // Gathered before any is destroyed, because each destruction changes topLevels and releases
    // the lock.
    std::vector<WindowRef> owned;
    for (Window *other : s.topLevels)
        if (other->owner == w.get())
            owned.push_back(RefOf(other));
    for (auto &o : owned) {
        // Only windows of the calling thread are destroyed with their owner. Those of other
        // threads stay and merely lose the link.
        if (o && o->thread == GetCurrentThreadId())
            DestroyLocked(lock, o);
        else if (o)
            o->owner = nullptr;
    }

    w->style &= ~WS_VISIBLE;
    MoveActivationFrom(lock, w.get());
    if (FocusInTree(w.get()))
        SetFocusLocked(lock, nullptr);
    if (InTree(w.get(), s.capture))
        ReleaseCaptureLocked(lock);

    // Messages go out before anything is forgotten, so handlers can still look up the window and
    // its children. After ForgetLocked, CallProc would skip them as dead.
    SendDestroy(lock, w);
    ForgetLocked(w.get());
}

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                             int x, int y, int width, int height, HWND parent, HMENU menu,
                                             HINSTANCE instance, LPVOID param)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    // Makes sure the thread has a queue and its exit guard before it owns a window. Without a
    // queue, sends from other threads would return 0 at once.
    CurrentQueue();
    auto cls = FindClassLocked(className, instance);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WindowRef parentWindow;
    if (parent && !(parentWindow = CheckWindow(parent)))
        return nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && !parentWindow) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    HWND hwnd = NewHandle(s);
    if (!hwnd) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto w = std::make_shared<Window>();
    w->hwnd = hwnd;
    w->thread = GetCurrentThreadId();
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // Visibility is held back until ShowLocked near the end, so WM_CREATE runs on a hidden window.
    w->style = style & ~DWORD(WS_VISIBLE);
    w->exStyle = exStyle;
    w->instance = instance;
    w->id = LONG_PTR(menu);
    w->extra.resize(size_t(cls->wc.cbWndExtra));
    w->text = windowName && !IsOrdinalName(windowName) ? windowName : u"";
    w->rect = InitialRect(!child, x, y, width, height);
    if (!child && parentWindow) {
        // The owner is the top of the given window's tree: naming a button in a dialog makes the
        // dialog the owner. Topmost passes on to the owned window, which has to stay above its
        // owner.
        w->owner = TopLevelOf(parentWindow.get());
        if (w->owner->exStyle & WS_EX_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
    }
    // Registered before WM_CREATE, because the procedure may already use the handle.
    s.windows[uint32_t(uintptr_t(w->hwnd))] = w;
    cls->windows++;
    PlaceNewWindow(s, w.get(), child ? parentWindow.get() : nullptr);

    // The style is the one asked for, WS_VISIBLE included, while the size and position are those
    // InitialRect worked out.
    CREATESTRUCTW cs{param,
                     instance,
                     menu,
                     parent,
                     int(w->rect.bottom - w->rect.top),
                     int(w->rect.right - w->rect.left),
                     int(w->rect.top),
                     int(w->rect.left),
                     LONG(style),
                     windowName,
                     className,
                     exStyle};
    LRESULT created = CallProc(lock, w, WM_CREATE, 0, LPARAM(&cs));
    if (created == -1)
        DestroyLocked(lock, w);
    // Covers both the refusal above and a procedure that destroyed its own window. The same check
    // follows each later step that sends messages.
    if (w->dead)
        return nullptr;

    RECT client = ClientRect(w.get());
    Send(lock, w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    if (w->dead)
        return nullptr;
    // Measured after WM_SIZE, whose handler may have moved the window or changed its style.
    // WM_MOVE carries the client corner: a window at 10, 20 with a border of 1 and a caption of 30
    // reports 11, 51.
    RECT inWindow = ClientRectInWindow(w.get());
    Send(lock, w, WM_MOVE, 0, MAKELPARAM(w->rect.left + inWindow.left, w->rect.top + inWindow.top));
    if (w->dead)
        return nullptr;
    if (style & WS_VISIBLE)
        ShowLocked(lock, w, SW_SHOW);
    if (w->dead)
        return nullptr;
    if (!child) {
        // Other processes of the device find it from now on, and reach it.
        EnsureRemoteServer();
        run::Publish(*w);
        w->published = true;
    }
    return w->hwnd;
}

extern "C" PLATFORM_API BOOL DestroyWindow(HWND hwnd)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    if (w->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DestroyLocked(lock, w);
    return TRUE;
}
