// Input as a user gives it. Events wait in one queue for the process and are
// routed when a thread takes them, so a capture set while handling a button
// press already steers the moves that follow it.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>

#include "internal/Clock.h"
#include "platform/kernel.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// The limit is inclusive: a second press exactly 500 ms after the first still counts.
constexpr uint64_t kDoubleClickMs = 500;

// Client and Key events become messages for the caller of TakeInput. ScrollBar and Frame events
// are used up inside it, and Nowhere events are dropped.
enum class RouteKind { Nowhere, Client, Frame, ScrollBar, Key };

// The target is empty only for Nowhere, and bar has a meaning only for ScrollBar.
struct Route {
    RouteKind kind = RouteKind::Nowhere;
    WindowRef target;
    int bar = SB_VERT;
};

// A disabled ancestor blocks its children too. The walk ends at the top-level window, so a
// disabled owner does not count.
bool EnabledChain(const Window *w)
{
    for (; w; w = w->IsChild() ? w->parent : nullptr)
        if (!w->Enabled())
            return false;
    return true;
}

// Relative to the window's outer corner, frame included, which is what the scroll bar tests work
// in.
POINT InWindow(const Window *w, POINT screen)
{
    RECT r = ScreenRect(w);
    return POINT{screen.x - r.left, screen.y - r.top};
}

bool InClient(const Window *w, POINT screen)
{
    RECT c = ClientRectInWindow(w);
    POINT p = InWindow(w, screen);
    return p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom;
}

// A scroll bar being tracked comes first, then the capture, and only then the window under the
// point. The first two receive events wherever the pointer is.
Route RouteMouse(const RawInput &in)
{
    State &s = State::Get();
    if (WindowRef tracking = FindWindow(s.tracking.hwnd))
        return Route{RouteKind::ScrollBar, tracking, s.tracking.bar};
    if (WindowRef capture = FindWindow(s.capture))
        return Route{RouteKind::Client, capture};
    WindowRef w = RefOf(WindowAt(in.pt));
    // A disabled window swallows the event; it does not fall through to the window beneath.
    if (!w || !EnabledChain(w.get()))
        return Route{};
    if (InClient(w.get(), in.pt))
        return Route{RouteKind::Client, w};
    int bar = SB_VERT;
    // Only a press starts work on a scroll bar. Moves and releases over a bar that is not being
    // tracked count as Frame.
    if (in.kind == InputKind::MouseDown && ScrollBarAt(w.get(), InWindow(w.get(), in.pt), &bar))
        return Route{RouteKind::ScrollBar, w, bar};
    return Route{RouteKind::Frame, w};
}

// Atomic because SetKeyTaker stores it without taking the state's mutex.
std::atomic<KeyTaker> g_keyTaker{nullptr};

// A visible window the active window owns that takes the stroke first; for
// an active window without a bar of its own, one its nearest owner with a
// bar owns (see SetKeyTaker).
WindowRef OwnedKeyTaker(const Window *active, const RawInput &in)
{
    KeyTaker taker = g_keyTaker.load();
    // Characters without a key are not offered to the taker and go the usual way to the focus.
    if (!taker || in.kind == InputKind::Char)
        return nullptr;
    bool down = in.kind == InputKind::KeyDown;
    for (const Window *owner = active; owner; owner = owner->owner) {
        bool hasBar = false;
        for (Window *w : State::Get().topLevels) {
            if (w->owner != owner || !w->Visible() || w->dead)
                continue;
            KeyTake take = taker(w->hwnd, in.vk, down);
            if (take == KeyTake::Takes)
                return RefOf(w);
            // Passes means the window has a bar but does not want this stroke. The other windows
            // of the same owner are still asked.
            hasBar = hasBar || take == KeyTake::Passes;
        }
        // The climb ends at the first owner with a bar, or below a disabled owner, so that strokes
        // do not reach past a window that has blocked its owner.
        if (hasBar || (owner->owner && !owner->owner->Enabled()))
            break;
    }
    return nullptr;
}

Route RouteKey(const RawInput &in)
{
    State &s = State::Get();
    // The latest holder wins, as with a submenu opened over its menu. Handles whose window is gone
    // are skipped, which lets the holder before it take over.
    for (auto holder = s.keyHolders.rbegin(); holder != s.keyHolders.rend(); ++holder) {
        if (WindowRef menu = FindWindow(*holder); menu && !menu->dead)
            return Route{RouteKind::Key, menu};
    }
    WindowRef active = FindWindow(s.active);
    if (!active)
        return Route{};
    if (WindowRef owned = OwnedKeyTaker(active.get(), in))
        return Route{RouteKind::Key, owned};
    // The focus belongs to the queue of the active window's thread. Without one, the active window
    // gets the key itself.
    QueueRef q = FindQueue(active->thread);
    WindowRef focus = q ? FindWindow(q->focus) : nullptr;
    return Route{RouteKind::Key, focus ? focus : active};
}

Route RouteOf(const RawInput &in)
{
    switch (in.kind) {
    case InputKind::KeyDown:
    case InputKind::KeyUp:
    case InputKind::Char:
        return RouteKey(in);
    default:
        return RouteMouse(in);
    }
}

bool FilterAccepts(HWND filter, UINT min, UINT max, const Window *target, UINT msg)
{
    // Both limits 0 means no limit on the message.
    if (min || max)
        if (msg < min || msg > max)
            return false;
    if (!filter)
        return true;
    // A filter window also accepts messages for its descendants, but not for windows it merely
    // owns.
    for (const Window *w = target; w; w = w->IsChild() ? w->parent : nullptr)
        if (w->hwnd == filter)
            return true;
    return false;
}

UINT MouseMessage(InputKind kind)
{
    switch (kind) {
    case InputKind::MouseDown:
        return WM_LBUTTONDOWN;
    case InputKind::MouseUp:
        return WM_LBUTTONUP;
    default:
        return WM_MOUSEMOVE;
    }
}

UINT KeyMessage(InputKind kind)
{
    switch (kind) {
    case InputKind::KeyDown:
        return WM_KEYDOWN;
    case InputKind::KeyUp:
        return WM_KEYUP;
    default:
        return WM_CHAR;
    }
}

MSG MakeInputMsg(const RawInput &in, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = DWORD(in.time);
    m.pt = in.pt;
    return m;
}

MSG ClientMouseMsg(const Route &r, const RawInput &in)
{
    POINT origin = ClientOrigin(r.target.get());
    // Under a capture the point may lie left of or above the client area. With the origin at x
    // 100, a point at 90 gives -10, stored as 0xFFF6 in the low word, so readers must sign-extend
    // it.
    LPARAM at = MAKELPARAM(in.pt.x - origin.x, in.pt.y - origin.y);
    // A press reports the button itself, because Deliver updates buttonDown only after this
    // message is built. A release reports it as up.
    bool down = in.kind == InputKind::MouseDown || (in.kind == InputKind::MouseMove && State::Get().buttonDown);
    return MakeInputMsg(in, r.target->hwnd, MouseMessage(in.kind), down ? MK_LBUTTON : 0, at);
}

MSG KeyMsg(const Route &r, const RawInput &in)
{
    // Repeat count 1; a release also has the previous-state and transition bits.
    LPARAM bits = in.kind == InputKind::KeyUp ? LPARAM(0xC0000001u) : 1;
    WPARAM code = in.kind == InputKind::Char ? WPARAM(in.ch) : WPARAM(in.vk);
    return MakeInputMsg(in, r.target->hwnd, KeyMessage(in.kind), code, bits);
}

// A click on a child activates its top-level window. Activation can destroy the target, so callers
// that go on using it check dead afterwards.
void ClickActivate(Lock &lock, Window *target)
{
    State &s = State::Get();
    Window *top = TopLevelOf(target);
    if (s.active == top->hwnd || !top->Visible() || !top->Enabled() || (top->exStyle & WS_EX_NOACTIVATE))
        return;
    Activate(lock, top, WA_CLICKACTIVE);
}

// A second press on a CS_DBLCLKS window soon enough and near enough.
bool IsDoubleClick(const Window *w, POINT pt, uint64_t now)
{
    State &s = State::Get();
    DoubleClick &last = s.lastClick;
    bool twice = last.armed && last.hwnd == w->hwnd && now - last.time <= kDoubleClickMs &&
                 std::abs(pt.x - last.pt.x) <= Metric(SM_CXDOUBLECLK) &&
                 std::abs(pt.y - last.pt.y) <= Metric(SM_CYDOUBLECLK);
    // Disarming keeps a third press from pairing with the second: presses at 0, 300, 600 and 900
    // ms give single, double, single, double. Without CS_DBLCLKS each press is just recorded as
    // the latest.
    if (twice && (w->cls->wc.style & CS_DBLCLKS)) {
        last.armed = false;
        return true;
    }
    last = DoubleClick{w->hwnd, now, pt, true};
    return false;
}

void SendScroll(Lock &lock, const WindowRef &w, int bar, WORD code, int pos)
{
    UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // The position travels in the high word and is cut to 16 bits.
    Send(lock, w, msg, MAKEWPARAM(code, WORD(pos)), 0);
}

WORD CodeOf(ScrollPart part)
{
    switch (part) {
    case ScrollPart::LineUp:
        return SB_LINEUP;
    case ScrollPart::LineDown:
        return SB_LINEDOWN;
    case ScrollPart::PageUp:
        return SB_PAGEUP;
    default:
        return SB_PAGEDOWN;
    }
}

// A press, move or release on a window scroll bar, from press to release.
void TrackScroll(Lock &lock, const Route &r, const RawInput &in)
{
    State &s = State::Get();
    Window *w = r.target.get();
    POINT at = InWindow(w, in.pt);
    if (in.kind == InputKind::MouseDown) {
        ClickActivate(lock, w);
        if (w->dead)
            return;
        int grab = 0;
        ScrollPart part = ScrollPartAt(w, r.bar, at, &grab);
        if (part == ScrollPart::None)
            return;
        // From here on RouteMouse sends mouse events to this bar until the release clears the
        // record.
        s.tracking = ScrollTracking{w->hwnd, r.bar, part, grab};
        // Starting from the current position means that a thumb released without moving reports
        // the place it already had.
        BarOf(w, r.bar).trackPos = BarOf(w, r.bar).pos;
        if (part != ScrollPart::Thumb)
            SendScroll(lock, r.target, r.bar, CodeOf(part), 0);
        return;
    }
    // Copied, because the release clears the shared record before it sends its messages.
    ScrollTracking tracking = s.tracking;
    ScrollBarState &bar = BarOf(w, tracking.bar);
    if (in.kind == InputKind::MouseMove) {
        if (tracking.part != ScrollPart::Thumb)
            return;
        int pos = ScrollTrackPosition(w, tracking.bar, at, tracking.grab);
        // Moves that leave the thumb at the same position send nothing.
        if (pos == bar.trackPos)
            return;
        bar.trackPos = pos;
        SendScroll(lock, r.target, tracking.bar, SB_THUMBTRACK, pos);
        return;
    }
    // Cleared before the sends, so a handler that takes input already finds normal routing.
    // SB_ENDSCROLL comes last, after the final thumb position.
    s.tracking = ScrollTracking{};
    if (tracking.part == ScrollPart::Thumb)
        SendScroll(lock, r.target, tracking.bar, SB_THUMBPOSITION, bar.trackPos);
    SendScroll(lock, r.target, tracking.bar, SB_ENDSCROLL, 0);
}

void Inject(const RawInput &in)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    s.input.push_back(in);
    RawInput &queued = s.input.back();
    queued.time = ClockTicks();
    // Mouse events move the cursor; key events are given its latest position, so their messages
    // carry a point as well.
    if (in.kind == InputKind::MouseDown || in.kind == InputKind::MouseMove || in.kind == InputKind::MouseUp)
        s.cursorPos = in.pt;
    else
        queued.pt = s.cursorPos;
    // The receiving thread is unknown until the event is routed, so all are woken.
    s.WakeAll();
}

void InjectMouse(InputKind kind, POINT pt)
{
    RawInput in{kind};
    in.pt = pt;
    Inject(in);
}

void InjectKey(InputKind kind, UINT vk, WCHAR ch)
{
    RawInput in{kind};
    in.vk = vk;
    in.ch = ch;
    Inject(in);
}

// What a taken event does besides giving its message: activation by a
// click, the double click, the button state, the character typing meant.
bool Deliver(Lock &lock, ThreadQueue &q, const Route &r, const RawInput &in, MSG *out)
{
    State &s = State::Get();
    if (in.kind == InputKind::MouseDown) {
        ClickActivate(lock, r.target.get());
        // False makes TakeInput drop this press and go on with the next event.
        if (r.target->dead)
            return false;
        if (IsDoubleClick(r.target.get(), in.pt, in.time))
            out->message = WM_LBUTTONDBLCLK;
    }
    if (in.kind == InputKind::MouseDown || in.kind == InputKind::MouseUp) {
        // Set when the event is taken, not when it is injected, so IsHoldPress answers for the
        // press being handled even if its release is already queued.
        s.buttonDown = in.kind == InputKind::MouseDown;
        s.holdPress = in.kind == InputKind::MouseDown && in.hold;
    }
    if (in.kind == InputKind::KeyDown) {
        // Kept with the character TypeText attached to the key; a plain KeyDown attaches 0.
        q.lastKey = *out;
        q.lastKeyChar = in.ch;
    }
    return true;
}

}  // namespace

// Works strictly from the front of the queue, so events keep their order across threads. Each pass
// routes the front event afresh, since handling the one before may have changed the capture, focus
// or activation.
bool TakeInput(Lock &lock, ThreadQueue &q, HWND filter, UINT min, UINT max, bool remove, MSG *out)
{
    State &s = State::Get();
    while (!s.input.empty()) {
        RawInput in = s.input.front();
        Route r = RouteOf(in);
        if (r.kind == RouteKind::Nowhere) {
            s.input.pop_front();
            continue;
        }
        // The event stays in place for its own thread, which is woken, and this thread gets
        // nothing until it has been taken.
        if (r.target->thread != q.thread) {
            if (QueueRef owner = FindQueue(r.target->thread))
                owner->cv.notify_all();
            return false;
        }
        if (r.kind == RouteKind::ScrollBar || r.kind == RouteKind::Frame) {
            // Tracking and activation have effects, so a mere peek leaves the event for a removing
            // call.
            if (!remove)
                return false;
            // Removed before it is handled: the handling sends messages, and a handler that takes
            // input must not meet the same event again.
            s.input.pop_front();
            if (r.kind == RouteKind::ScrollBar)
                TrackScroll(lock, r, in);
            else if (in.kind == InputKind::MouseDown)
                ClickActivate(lock, r.target.get());
            continue;
        }
        MSG msg = r.kind == RouteKind::Key ? KeyMsg(r, in) : ClientMouseMsg(r, in);
        // A message the filter refuses stays at the front and holds back the events behind it.
        if (!FilterAccepts(filter, min, max, r.target.get(), msg.message))
            return false;
        // A peek skips Deliver, so looking several times neither activates a window nor counts a
        // press twice.
        if (!remove) {
            *out = msg;
            return true;
        }
        s.input.pop_front();
        if (Deliver(lock, q, r, in, &msg)) {
            *out = msg;
            return true;
        }
    }
    return false;
}

void SetKeyTaker(KeyTaker taker)
{
    g_keyTaker.store(taker);
}

void HoldKeys(HWND hwnd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    s.keyHolders.push_back(hwnd);
}

void ReleaseKeys(HWND hwnd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    // Searching from the back drops the latest hold of this window, so nested holds pair up with
    // their releases. std::next(last).base() is the forward iterator to the element last refers
    // to. An unknown handle changes nothing.
    auto last = std::find(s.keyHolders.rbegin(), s.keyHolders.rend(), hwnd);
    if (last != s.keyHolders.rend())
        s.keyHolders.erase(std::next(last).base());
}

void MouseDown(POINT screen)
{
    InjectMouse(InputKind::MouseDown, screen);
}

void MouseMove(POINT screen)
{
    InjectMouse(InputKind::MouseMove, screen);
}

void MouseUp(POINT screen)
{
    InjectMouse(InputKind::MouseUp, screen);
}

// The hold mark travels with the press, and the release that follows clears it once it is taken.
void TapAndHold(POINT screen)
{
    RawInput in{InputKind::MouseDown};
    in.pt = screen;
    in.hold = true;
    Inject(in);
    MouseUp(screen);
}

bool IsHoldPress()
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    return s.holdPress;
}

void Click(POINT screen)
{
    MouseDown(screen);
    MouseUp(screen);
}

// Counts events for all threads, including ones that routing will later drop.
bool InputWaiting()
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    return !s.input.empty();
}

bool ClickWindow(HWND hwnd)
{
    POINT origin;
    SIZE size;
    if (!GetClientArea(hwnd, &origin, &size))
        return false;
    // Aims at the middle of the client area by screen point, so a window covering that spot
    // receives the click instead.
    Click(POINT{origin.x + size.cx / 2, origin.y + size.cy / 2});
    return true;
}

void Drag(POINT from, POINT to, int steps)
{
    steps = steps < 1 ? 1 : steps;
    MouseDown(from);
    // Integer steps whose last one lands exactly on the end: from 10 to 20 in 3 steps gives 13,
    // 16, 20. Fewer than 1 step counts as 1, so there is always a move before the release.
    for (int i = 1; i <= steps; ++i)
        MouseMove(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    MouseUp(to);
}

void KeyDown(UINT vk)
{
    InjectKey(InputKind::KeyDown, vk, 0);
}

void KeyUp(UINT vk)
{
    InjectKey(InputKind::KeyUp, vk, 0);
}

void KeyPress(UINT vk)
{
    KeyDown(vk);
    KeyUp(vk);
}

void TypeText(LPCWSTR text)
{
    for (; text && *text; ++text) {
        UINT vk = KeyForChar(*text);
        if (!vk) {
            InjectKey(InputKind::Char, 0, *text);
            continue;
        }
        // The character rides on the key press and no separate Char event is queued. Only
        // characters KeyForChar has no key for go in as Char.
        InjectKey(InputKind::KeyDown, vk, *text);
        InjectKey(InputKind::KeyUp, vk, 0);
    }
}

}  // namespace plat::wm
