// The window manager's state: one per process, guarded by one lock. Window
// procedures are never called while the lock is held; code that sends
// messages in the middle of a change passes its Lock on, and looks at the
// state again after every send.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/user.h"

namespace plat::wm {

using Lock = std::unique_lock<std::mutex>;

struct WndClass {
    std::u16string name;
    std::u16string folded;  // the name without case, the lookup key with the instance
    std::u16string menuName;
    HINSTANCE instance = nullptr;
    ATOM atom = 0;
    WNDCLASSW wc{};  // lpszClassName and lpszMenuName point into this record
    int windows = 0;
    bool system = false;
};

struct ScrollBarState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool used = false;  // set through the scroll bar calls at least once
};

struct Window {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    std::shared_ptr<WndClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    std::u16string text;

    Window *parent = nullptr;        // child windows only
    Window *owner = nullptr;         // top-level windows only
    std::vector<Window *> children;  // z-order, top first
    RECT rect{};                     // parent client coordinates; screen for top-level windows

    RECT update{};  // bounding rectangle of the update area, client coordinates
    bool erase = false;
    ScrollBarState bars[2];  // SB_HORZ, SB_VERT
    HWND lastActivePopup = nullptr;
    std::set<UINT> allowedForeign;

    bool destroying = false;
    bool dead = false;
    // Its row is in the device table: set once creation is complete, so no
    // other process finds it before this process can take its messages.
    bool published = false;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (style & WS_DISABLED) == 0; }
};
using WindowRef = std::shared_ptr<Window>;

// A message sent to another thread's window, answered by that thread.
struct ThreadQueue;
struct SentMessage {
    WindowRef window;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;  // null when nobody waits
    // The platform's own work for the window's thread, run instead of the
    // window procedure.
    std::function<LRESULT()> work;
};

// Wakes a queue's thread wherever it waits: in the window manager's own
// loops, and in MsgWaitForMultipleObjects, through an event that the
// thread's first such wait makes. Used with the lock held, like the
// condition variable it stands in for.
class QueueSignal {
public:
    QueueSignal() = default;
    ~QueueSignal();
    QueueSignal(const QueueSignal &) = delete;
    QueueSignal &operator=(const QueueSignal &) = delete;

    void notify_all();
    void wait(Lock &lock) { m_cv.wait(lock); }
    template <class Duration>
    void wait_for(Lock &lock, Duration timeout)
    {
        m_cv.wait_for(lock, timeout);
    }
    // The event that the next wake sets, reset now; null when it cannot be
    // made.
    HANDLE ArmEvent();

private:
    std::condition_variable m_cv;
    HANDLE m_event = nullptr;
};

struct ThreadQueue {
    DWORD thread = 0;
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    HWND focus = nullptr;
    QueueSignal cv;
    // The key message last taken from input, with the character typing
    // asked for, so TranslateMessage gives that character.
    MSG lastKey{};
    WCHAR lastKeyChar = 0;
    // Work for the moment the thread next finds nothing to take.
    std::vector<std::function<void()>> idleWork;
};
using QueueRef = std::shared_ptr<ThreadQueue>;

struct Timer {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    UINT_PTR id = 0;
    UINT period = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
};

enum class InputKind { MouseDown, MouseMove, MouseUp, KeyDown, KeyUp, Char };

struct RawInput {
    InputKind kind;
    POINT pt{};   // screen coordinates, mouse
    UINT vk = 0;  // keys
    WCHAR ch = 0; // the character typing means, or the WM_CHAR alone
    uint64_t time = 0;  // platform clock when it happened
    bool hold = false;  // a press held until the shell sees a tap-and-hold
};

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// A gesture on a window scroll bar, from button down to button up.
struct ScrollTracking {
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    ScrollPart part = ScrollPart::None;
    int grab = 0;  // the pointer's offset into the thumb along the bar
};

struct DoubleClick {
    HWND hwnd = nullptr;
    uint64_t time = 0;
    POINT pt{};
    bool armed = false;
};

class State {
public:
    static State &Get();

    std::mutex mutex;

    // Windows by the low 32 bits of their handle; never reused.
    std::map<uint32_t, WindowRef> windows;
    std::vector<Window *> topLevels;  // z-order, top first
    uint64_t nextSerial = 0x10000;

    std::vector<std::shared_ptr<WndClass>> classes;
    ATOM nextAtom = 0xC000;

    std::map<DWORD, QueueRef> queues;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimer = 1;

    std::deque<RawInput> input;
    POINT cursorPos{};
    DoubleClick lastClick;
    ScrollTracking tracking;
    bool buttonDown = false;
    // The press being handled was held: from its delivery to its release's.
    bool holdPress = false;

    HWND active = nullptr;
    HWND capture = nullptr;
    // Windows of the running loops that hold the keyboard (popup menus),
    // innermost last.
    std::vector<HWND> keyHolders;
    // The shell's window and the message that tells it to look again.
    HWND shellWindow = nullptr;
    UINT shellMessage = 0;
    HCURSOR cursor = nullptr;

    void WakeAll();

private:
    State();
};

// Classes, with the lock held: the instance's own, then global, then system.
std::shared_ptr<WndClass> FindClassLocked(LPCWSTR name, HINSTANCE instance);
void AddBuiltInClasses(State &s);

// The first top-level window of this process matching class and title.
HWND FindLocalTopLevel(LPCWSTR className, LPCWSTR windowName);

// The deepest visible window at a screen point, in the topmost visible
// top-level window there.
Window *WindowAt(POINT screen);

// Lookups; all with the lock held.
WindowRef FindWindow(HWND hwnd);
// The window, or null with ERROR_INVALID_WINDOW_HANDLE.
WindowRef CheckWindow(HWND hwnd);
WindowRef RefOf(Window *w);
QueueRef FindQueue(DWORD thread);
// The calling thread's queue, made on first use.
QueueRef CurrentQueue();
Window *TopLevelOf(Window *w);
bool IsVisibleTree(const Window *w);
// Whether hwnd is outer or a window inside it.
bool InTree(const Window *outer, HWND hwnd);
// Whether the focus of w's thread is w or a window inside it.
bool FocusInTree(const Window *w);

// Geometry with the lock held.
RECT ClientRectInWindow(const Window *w);  // the client area in window coordinates
RECT ClientRect(const Window *w);          // {0, 0, width, height}
POINT ClientOrigin(const Window *w);       // screen coordinates of the client's top-left
RECT ScreenRect(const Window *w);          // the window rectangle on the screen

// Messages. Send calls the procedure directly on the window's thread (lock
// released meanwhile) and waits for the window's thread otherwise.
LRESULT Send(Lock &lock, const WindowRef &w, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs work on the window's thread as a sent message (lock released
// meanwhile), so none of that thread's own code runs at the same time; 0 when
// the window or its thread goes first.
LRESULT RunOnWindowThread(Lock &lock, const WindowRef &w, std::function<LRESULT()> work);
// Queues the message for the window's thread without waiting for it (runs at
// once on the window's own thread).
void SendNotify(Lock &lock, const WindowRef &w, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallProc(Lock &lock, const WindowRef &w, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostTo(ThreadQueue &q, const MSG &msg);
// Posts the shell's window its message, unless one already waits: the
// active window, a focus or a title changed.
void NotifyShellLocked();
// Runs every message other threads sent to q's thread.
void AnswerSent(Lock &lock, ThreadQueue &q);
// Answers 0 to every send still waiting for a window that goes.
void DropSentTo(Window *w);

// Keeps topmost windows above the rest and owned windows above their owners.
void NormaliseZOrder();
// DestroyWindow's work on the owning thread.
void DestroyLocked(Lock &lock, const WindowRef &w);
// The last step of a destruction, without messages: the window and its
// children leave every table; calls still running on them keep the records
// alive until they return.
void ForgetLocked(Window *w);

// Activation and focus, with the lock held; they send messages.
void Activate(Lock &lock, Window *w, WORD how);
// After w was hidden or is going: moves activation if w held it.
void MoveActivationFrom(Lock &lock, Window *w);
HWND SetFocusLocked(Lock &lock, Window *w);
HCURSOR ArrowCursor();
void ReleaseCaptureLocked(Lock &lock);

// Painting, with the lock held.
void InvalidateLocked(Window *w, const RECT *rect, bool erase);
void ValidateLocked(Window *w, const RECT *rect);
bool HasUpdate(const Window *w);

// Timers, with the lock held.
void KillWindowTimers(HWND hwnd);

// Showing with the lock held.
bool ShowLocked(Lock &lock, const WindowRef &w, int cmd);
// Sends WM_SIZE when the client size differs from before.
void NotifyClientResize(Lock &lock, const WindowRef &w, RECT before);

// Input routing, used by the retrieval code.
// Takes the next input event routed to q's thread, if it is first in line.
bool TakeInput(Lock &lock, ThreadQueue &q, HWND filter, UINT min, UINT max, bool remove, MSG *out);

// Scroll bars. Points are in window coordinates (from the window's top-left).
ScrollBarState &BarOf(Window *w, int bar);
bool ScrollBarAt(Window *w, POINT inWindow, int *bar);
// The part under the point; for the thumb, grab gets the point's offset
// into it.
ScrollPart ScrollPartAt(Window *w, int bar, POINT inWindow, int *grab);
// The position the thumb dragged to the point stands for.
int ScrollTrackPosition(Window *w, int bar, POINT inWindow, int grab);

// GetSystemMetrics; safe with or without the lock.
int Metric(int index);

}  // namespace plat::wm
