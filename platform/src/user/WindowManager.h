// The window manager's interface inside the platform: the screen, input as
// a user gives it, running a thread's queue until idle, and the hooks other
// parts of the platform build on. Exported for the automation layer and the
// platform's own tests; the system's code never uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/user.h"

namespace plat::wm {

// ---- Window names ---------------------------------------------------------

// A window name that is a resource ordinal, 0xFFFF and the id, as a dialog
// template's ordinal title reaches its control: the name of an image, never
// the window's text.
inline bool IsOrdinalName(LPCWSTR name)
{
    return name && name[0] == 0xFFFF;
}

// ---- Process identity -----------------------------------------------------

// The serial in the high 32 bits of every window handle this process gives
// out. Each process of a device has its own.
uint32_t ProcessSerial();

// ---- Screen ---------------------------------------------------------------

struct Screen {
    int width = 240;
    int height = 320;
    int dpi = 96;
    int quarterTurns = 0;  // the display's orientation, 0-3 turns of 90 degrees
};

// "WxH" or "WxH@DPI"; false (out untouched) for anything else or for values
// outside 1..10000 pixels and 24..1000 DPI.
PLATFORM_API bool ParseScreenDesc(const char *text, Screen *out);
PLATFORM_API Screen GetScreen();
// Sets size, DPI and orientation; when they changed, every top-level window
// of the process gets WM_SETTINGCHANGE (SETTINGCHANGE_RESET, 0).
PLATFORM_API void SetScreen(const Screen &screen);
// Swaps width and height, turns the orientation by 90 degrees and sends
// WM_SETTINGCHANGE (SETTINGCHANGE_RESET, 0) to every top-level window of the
// process.
PLATFORM_API void Rotate();
// Every top-level window of the process hears the message: at once on the
// calling thread, and when their thread next takes messages elsewhere, so no
// thread waits on another.
PLATFORM_API void NotifyTopLevels(UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Input ----------------------------------------------------------------
// Input is queued for the process like a user's and routed when a thread
// takes it from its queue: mouse input goes to the capture window, else to
// the deepest visible child under the point in the topmost visible
// top-level window there (nowhere when that window is disabled); keys go to
// a tracked popup menu (HoldKeys), else to the focus window of the active
// window's thread. A click on an inactive
// top-level window activates it first (WA_CLICKACTIVE); a press on a window
// scroll bar becomes WM_VSCROLL/WM_HSCROLL codes. None of these pump: call
// RunUntilIdle (or run a message loop on the windows' threads) afterwards.

PLATFORM_API void MouseDown(POINT screen);
PLATFORM_API void MouseMove(POINT screen);
PLATFORM_API void MouseUp(POINT screen);
// Button down and up at a screen point.
PLATFORM_API void Click(POINT screen);
// A press the shell takes for a tap-and-hold, then the release.
PLATFORM_API void TapAndHold(POINT screen);
// Whether the press now being handled is such a press.
bool IsHoldPress();
// Whether input is queued that no thread took yet.
bool InputWaiting();
// Button down and up at the centre of a window's client area; false for a
// bad handle.
PLATFORM_API bool ClickWindow(HWND hwnd);
// Down at from, `steps` moves along the line (at least one), up at to.
PLATFORM_API void Drag(POINT from, POINT to, int steps);
PLATFORM_API void KeyDown(UINT vk);
PLATFORM_API void KeyUp(UINT vk);
PLATFORM_API void KeyPress(UINT vk);
// Per character WM_KEYDOWN/WM_CHAR/WM_KEYUP, the WM_CHAR coming from
// TranslateMessage; a character no key gives arrives as WM_CHAR alone.
PLATFORM_API void TypeText(LPCWSTR text);
// While a popup menu's loop runs, every stroke of the process goes to the
// menu's window, whichever window is active or has the focus, or none: a
// tracked menu holds the keyboard. The innermost holder that still exists
// takes them. Held and released by the modal loop.
void HoldKeys(HWND hwnd);
void ReleaseKeys(HWND hwnd);

// The key typing a character uses (0 for none).
UINT KeyForChar(WCHAR ch);

// ---- Running --------------------------------------------------------------

// Dispatches the calling thread's sent and posted messages, input, paints
// and due timers until none is left. A WM_QUIT found on the way stays
// pending and ends the run.
PLATFORM_API void RunUntilIdle();
// True when the calling thread has nothing to take from its queue.
PLATFORM_API bool IsIdle();
// Runs work on the calling thread when it next looks at its whole queue and
// finds nothing to take (PeekMessageW, GetMessageW), before it would wait.
void RunWhenIdle(std::function<void()> work);

// ---- Window scroll bars ---------------------------------------------------

// The parts of a window's scroll bar on the screen; false when the window
// shows no such bar. The thumb is empty when the track is too short for it.
struct ScrollBarParts {
    RECT bar;
    RECT lineUp;    // the up or left arrow
    RECT lineDown;  // the down or right arrow
    RECT thumb;
};
PLATFORM_API bool GetScrollBarParts(HWND hwnd, int bar, ScrollBarParts *parts);

// ---- Hooks for the rest of the platform -----------------------------------

// The client area's screen origin and its size; false for a bad handle.
bool GetClientArea(HWND hwnd, POINT *screenOrigin, SIZE *size);
// Registers or replaces a class every instance finds after its own classes
// ("Dialog", the standard controls).
PLATFORM_API bool RegisterSystemClass(const WNDCLASSW &wc);
// Whether a message from another process may reach the window: the fixed
// set (WM_NULL, WM_CLOSE, WM_COMMAND, WM_SETTINGCHANGE with lParam 0) and
// what the window allowed with ChangeWindowMessageFilterEx.
PLATFORM_API bool AcceptsForeignMessage(HWND hwnd, UINT msg, LPARAM lParam);
// The window's text as stored, read as another process reads it: without
// asking the window, whose procedure may answer WM_GETTEXT wrongly (a
// framework's dialog procedure answers it through DWLP_MSGRESULT, which
// reads as no text).
std::u16string StoredText(HWND hwnd);
// The shell's window, which shows the active window's title and suits the
// input panel to the focus: it is posted `message` (once while one waits)
// when the active window, a thread's focus or a top-level window's title
// changes.
void SetShellWindow(HWND hwnd, UINT message);

// The shell's soft-key bars take keys before the focus: asked, with the
// window manager's lock held (so it must call no window function), for each
// visible top-level window the active window owns, from the top down,
// whether that window is a bar and takes this stroke of the key. The first
// that does gets the stroke as its own key message. When the active window
// has no bar showing, the bar on screen is its owner's: the road asks the
// owner's windows next, and so on up the owner chain, but never past an
// owner a modal window keeps disabled. Mouse input is not asked.
enum class KeyTake { NotABar, Passes, Takes };
using KeyTaker = KeyTake (*)(HWND owned, UINT vk, bool down);
void SetKeyTaker(KeyTaker taker);

// The shell's bars follow the windows they serve: told on the window's
// thread, outside the lock, when a window hears WM_SHOWWINDOW or WM_DESTROY,
// before its procedure does.
using WindowWatcher = void (*)(HWND hwnd, UINT msg, WPARAM wParam);
void SetWindowWatcher(WindowWatcher watcher);


// ---- Modal loop -----------------------------------------------------------

// What a modal window shows, as the automation presents it to responders.
struct ModalButton {
    int id = 0;
    std::u16string label;
};
struct ModalWindow {
    HWND hwnd = nullptr;
    int kind = 0;  // AUTO_MODAL_MESSAGEBOX, ...
    std::u16string caption;
    std::u16string text;
    UINT flags = 0;
    std::vector<ModalButton> buttons;
    int defaultButton = 0;
    HMENU menu = nullptr;       // the tracked menu of an AUTO_MODAL_MENU
    bool keysToWindow = false;  // keys go to the modal window, not the focus
    HWND servedWindow = nullptr;  // when set, its going ends the loop as the window's own would
};

// Runs the calling thread's messages until the modal window is ended or
// destroyed. The owner (may be null) stays disabled meanwhile; at the end it
// is enabled again, and activated when the modal window was active. A
// WM_QUIT ends the loop and is posted again. Each time the queue runs dry
// the automation is shown the window. The result is the one given to
// EndModal, or 0 when the window went without being ended.
PLATFORM_API INT_PTR RunModalLoop(const ModalWindow &modal, HWND owner);
// Ends the loop running the window with a result; false when no loop runs it
// or it was already ended.
PLATFORM_API bool EndModal(HWND modal, INT_PTR result);
// Whether the calling thread is inside a modal loop.
PLATFORM_API bool InModalLoop();

// Defined by the automation layer. Idle: the loop running the modal window
// ran dry. Ended: the loop is over, with how it ended (ended through
// EndModal, or the window went first, or a WM_QUIT came).
enum class ModalOutcome { Ended, Destroyed, Quit };
void AutomationModalIdle(const ModalWindow &modal);
void AutomationModalEnded(const ModalWindow &modal, INT_PTR result, ModalOutcome outcome);

}  // namespace plat::wm
