// The automation interface: how tests and headless runs act as the user of
// this process's windows. The system's own code never calls it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/testing.h"
#include "platform/user.h"

// ---- Finding windows and reading them --------------------------------------

// The first top-level window of this process with the class (without case)
// and the title (exact); a null argument matches any. Null when none.
PLATFORM_API HWND Auto_FindWindow(LPCWSTR className, LPCWSTR title);
// The same searched in this process first, then among the top-level windows
// of every other live process of the device. Null when none.
PLATFORM_API HWND Auto_FindDeviceWindow(LPCWSTR className, LPCWSTR title);
// The first window inside parent, depth first, with the control id (-1 for
// any), class and text (null for any). Null when none.
PLATFORM_API HWND Auto_FindChild(HWND parent, int id, LPCWSTR className, LPCWSTR text);

// Text and the rectangle also work on another process's window (its
// process reads a child window's, and any window's rectangle), class on
// another process's top-level window; the calls below serve this process's
// windows only.
PLATFORM_API std::u16string Auto_GetText(HWND hwnd);
PLATFORM_API std::u16string Auto_GetClass(HWND hwnd);
// The window rectangle on the screen; empty for a bad handle or a process
// that does not answer in time.
PLATFORM_API RECT Auto_GetRect(HWND hwnd);
PLATFORM_API DWORD Auto_GetStyle(HWND hwnd);
PLATFORM_API DWORD Auto_GetExStyle(HWND hwnd);

struct AUTO_WINDOW_STATE {
    bool exists;
    bool visible;  // the window and all its parents
    bool enabled;
    bool active;   // the process's active window is this one
    bool focused;  // the focus of the window's thread is this one
    bool checked = false;  // a BUTTON whose BM_GETCHECK is BST_CHECKED
};
PLATFORM_API AUTO_WINDOW_STATE Auto_GetState(HWND hwnd);

// ---- Input -----------------------------------------------------------------
// Called on a thread owning windows, outside a modal loop, these run the
// thread until idle before returning; elsewhere the input waits for the
// windows' threads to take it.

// A click at the centre of the window's client area; false for a bad handle.
PLATFORM_API BOOL Auto_Click(HWND hwnd);
PLATFORM_API void Auto_ClickAt(POINT screen);
PLATFORM_API void Auto_Drag(POINT from, POINT to, int steps);
// A pen press held until the shell recognises a tap-and-hold, then the
// release: SHRecognizeGesture answers GN_CONTEXTMENU while the press is
// handled. At the centre of the window's client area (false for a bad
// handle) or at a screen point.
PLATFORM_API BOOL Auto_TapAndHold(HWND hwnd);
PLATFORM_API void Auto_TapAndHold(POINT screen);
PLATFORM_API void Auto_KeyPress(UINT vk);
PLATFORM_API void Auto_TypeText(LPCWSTR text);
// Activates the window's top-level window; false for a bad handle.
PLATFORM_API BOOL Auto_Activate(HWND hwnd);

// ---- Windows of any process of the device -----------------------------------
// On a window of this process these are the calls above. On another
// process's window of the device they ask that process, which reads its
// window, or hands the input to the window's thread to queue exactly as the
// calls above do; they return once it is queued (within 5000 ms of real
// time), so input given in turn is taken in turn, as a person's is, inside a
// modal loop too. FALSE (null, a state of all false) for a bad handle, a key
// or button that is not there, or a process that does not answer in time.

// Auto_FindChild in the parent's process.
PLATFORM_API HWND Auto_FindDeviceChild(HWND parent, int id, LPCWSTR className, LPCWSTR text);
PLATFORM_API AUTO_WINDOW_STATE Auto_GetDeviceState(HWND hwnd);
PLATFORM_API BOOL Auto_DeviceClick(HWND hwnd);
// Auto_KeyPress and Auto_TypeText in the window's process: the strokes go
// where a person's go there, to the focus of the active window's thread.
// The key is a virtual key from 1 to 254; text of any length.
PLATFORM_API BOOL Auto_DeviceKeyPress(HWND hwnd, UINT vk);
PLATFORM_API BOOL Auto_DeviceTypeText(HWND hwnd, LPCWSTR text);
// Auto_ChooseSoftKeyCommand; with a popup key, TRUE once the popup that
// opened chose the command.
PLATFORM_API BOOL Auto_DeviceChooseSoftKeyCommand(HWND parent, int command);
// The navigation bar's title-bar button, while it shows one for the
// window's top-level window.
PLATFORM_API BOOL Auto_DevicePressTitleButton(HWND hwnd);
struct AUTO_LIST_ITEM;
struct AUTO_TOOLBAR_BUTTON;
// Auto_ListGetItems and Auto_ToolbarGetButtons read in the window's process,
// one row or button per request: a toolbar's first 64 buttons, and lParam 0,
// as the item data means nothing in another process. Empty for a bad handle
// or a window that is no list or toolbar.
PLATFORM_API std::vector<AUTO_LIST_ITEM> Auto_DeviceListGetItems(HWND list);
PLATFORM_API std::vector<AUTO_TOOLBAR_BUTTON> Auto_DeviceToolbarGetButtons(HWND toolbar);
// Auto_ListTapItem and Auto_ToolbarTap as input: FALSE for a row or a
// visible button of the command that is not there.
PLATFORM_API BOOL Auto_DeviceListTapItem(HWND list, int index);
PLATFORM_API BOOL Auto_DeviceToolbarTap(HWND toolbar, int command);
// The active window of the thread owning the window (any window of a
// process): the window a person sees and types into there, a dialog or box
// over the window too. Null for a bad handle, or while the active window of
// that process is another thread's.
PLATFORM_API HWND Auto_GetDeviceActiveWindow(HWND any);
struct AUTO_SOFTKEY;
// Auto_GetSoftKeys in the parent's process, one key per request.
PLATFORM_API std::vector<AUTO_SOFTKEY> Auto_GetDeviceSoftKeys(HWND parent);
// Auto_ClickAt in the window's process: a tap at the screen point, which
// meets whatever window lies there, drawn items that are no windows too.
// FALSE also for a point beyond 16 signed bits a coordinate.
PLATFORM_API BOOL Auto_DeviceClickAt(HWND hwnd, POINT screen);
// ---- Tabs, combo boxes and held rows of another process ----
// Auto_TabTap, Auto_ComboChoose and Auto_ListHoldItem as input in the
// window's process. The combo box's row count is read first, so a row that
// is not there leaves the box closed; its field is tapped, and once that tap
// was taken the row of the list it dropped. FALSE as Auto_DeviceListTapItem.
PLATFORM_API BOOL Auto_DeviceTabTap(HWND tab, int index);
PLATFORM_API BOOL Auto_DeviceComboChoose(HWND combo, int index);
PLATFORM_API BOOL Auto_DeviceListHoldItem(HWND list, int index);
// ---- END of tabs, combo boxes and held rows

// ---- Another application taking the screen ---------------------------------
// A window standing for another application, as an incoming call brings one
// up: a topmost top-level window of class AUTO_FOREIGN_CLASS, not one of
// this process's own classes, covering the work area. It lives on a thread
// of the automation's own, so no thread of the process counts it among its
// windows, and input goes to that thread while the window is active.

#define AUTO_FOREIGN_CLASS u"AutoForeignWindow"

// Shows such a window with the title; it takes the activation from this
// process's active window, which gets WM_ACTIVATE (WA_INACTIVE) and loses
// the focus in Win32 order before this returns. Null on failure.
PLATFORM_API HWND Auto_ShowForeignWindow(LPCWSTR title);
// Closes a window Auto_ShowForeignWindow showed; the activation moves on as
// when any active window goes (its owner, else the topmost visible, enabled
// top-level window). False for any other handle or one already closed.
PLATFORM_API BOOL Auto_CloseForeignWindow(HWND hwnd);

// ---- Screen, clock and running ---------------------------------------------

// Size and DPI, the orientation back to DMDO_DEFAULT; top-level windows hear
// of a change by WM_SETTINGCHANGE.
PLATFORM_API void Auto_SetScreen(int width, int height, int dpi);
// Swaps width and height and turns the orientation by 90 degrees (DMDO_90
// after DMDO_DEFAULT, and on round), announced by WM_SETTINGCHANGE.
PLATFORM_API void Auto_Rotate();
// Advances the driven platform clock, then runs this thread until idle.
PLATFORM_API void Auto_AdvanceClock(ULONGLONG ms);
// Runs this thread's sent and posted messages, input, paints and due timers
// until none is left.
PLATFORM_API void Auto_RunUntilIdle();
// Runs this thread until the predicate holds or timeoutMs of real time
// passed; whether it held.
PLATFORM_API bool Auto_WaitFor(const std::function<bool()> &done, DWORD timeoutMs);
// Waits the same way for a top-level window of this process; null when none
// came in time.
PLATFORM_API HWND Auto_WaitForWindow(LPCWSTR className, LPCWSTR title, DWORD timeoutMs);
// The same for a window of any process of the device, as
// Auto_FindDeviceWindow finds it.
PLATFORM_API HWND Auto_WaitForDeviceWindow(LPCWSTR className, LPCWSTR title, DWORD timeoutMs);

// ---- Controls ----------------------------------------------------------------

// A row of a LISTBOX, a COMBOBOX's list or a list view as a person sees it.
// A row of an owner-drawn list view gives the texts its owner drew into it
// at its last WM_DRAWITEM, left to right; a row never drawn its item texts.
struct AUTO_LIST_ITEM {
    int index = 0;
    std::vector<std::u16string> texts;  // one per column; one for a list box
    UINT state = 0;                     // LVIS_ bits; LVIS_SELECTED for a list box's selection
    LPARAM lParam = 0;                  // the item data
    RECT screen{};                      // where the row is now, visible or not
};
// The rows of a list control of this process, in display order; empty for
// any other window.
PLATFORM_API std::vector<AUTO_LIST_ITEM> Auto_ListGetItems(HWND list);
// Scrolls the row into view as the list's scroll bar would, then taps it, or
// holds the pen on it until the shell recognises a tap-and-hold. FALSE for a
// window that is no list or a row that is not there.
PLATFORM_API BOOL Auto_ListTapItem(HWND list, int index);
PLATFORM_API BOOL Auto_ListHoldItem(HWND list, int index);
// Taps the combo box's field, then the item in the list that drops.
PLATFORM_API BOOL Auto_ComboChoose(HWND combo, int index);
// Taps an EDIT at the character's position (EM_POSFROMCHAR), which puts the
// caret before it; FALSE for a window that is no EDIT or an index past the
// text.
PLATFORM_API BOOL Auto_TapEditChar(HWND edit, int index);

// ---- Modal windows ---------------------------------------------------------

#define AUTO_MODAL_MESSAGEBOX 1
// A dialog from a template: its caption is its title, its text the texts of
// its visible STATIC controls one per line, its buttons its visible BUTTON
// controls (labels without their '&' marks) and its default button the id
// of its default push button (0 for none). Pressing a button sends the
// dialog WM_COMMAND(MAKEWPARAM(id, BN_CLICKED), the button); when nobody
// answers, the dialog gets WM_COMMAND IDCANCEL.
#define AUTO_MODAL_DIALOG 2
// A popup menu from TrackPopupMenuEx: its buttons are the enabled commands of
// the menu and its cascades, labels without '&' marks and accelerators, and
// its text those labels one per line (no caption). Pressing one chooses it;
// when nobody answers, nothing is chosen.
#define AUTO_MODAL_MENU 3
// The contact chooser: its caption is its title, its buttons its rows
// (labelled "<file-as>" or "<file-as>: <value>") and IDCANCEL "Cancel", which
// is also its default. Pressing a row chooses it.
#define AUTO_MODAL_CONTACTS 4

struct AUTO_BUTTON {
    int id;
    std::u16string label;
};

// A modal window as responders see it.
struct AUTO_MODAL {
    HWND hwnd;
    int kind;
    std::u16string caption;
    std::u16string text;
    UINT flags;  // MB_ flags for a message box
    std::vector<AUTO_BUTTON> buttons;
    int defaultButton;
    HMENU menu = nullptr;  // the tracked menu of an AUTO_MODAL_MENU
};

enum class AUTO_REPLY {
    Answered,  // press `button`
    Wait,      // show me the window again at the next idle
    Pass,      // let the next responder decide
};
struct AUTO_ANSWER {
    AUTO_REPLY reply;
    int button;
};

using AUTO_RESPONDER = std::function<AUTO_ANSWER(const AUTO_MODAL &)>;

// Responders are asked in the order they were added, on the thread running
// the modal loop, each time that loop runs dry. Returns an id for removal.
PLATFORM_API DWORD Auto_AddResponder(AUTO_RESPONDER responder);
PLATFORM_API void Auto_RemoveResponder(DWORD id);
PLATFORM_API void Auto_ClearResponders();

// Responders that press a button by id, or by its label (without case);
// they pass on windows without such a button.
PLATFORM_API AUTO_RESPONDER Auto_PressButton(int id);
PLATFORM_API AUTO_RESPONDER Auto_PressButtonLabeled(LPCWSTR label);

// Queues an answer for the next modal window whose caption equals `match`
// or whose text contains it. Queued answers are taken in order, after the
// responders passed; each is used once.
PLATFORM_API void Auto_QueueAnswer(LPCWSTR match, int button);
PLATFORM_API void Auto_ClearAnswerQueue();

// The device's answer queue, shared by every process of the device and
// matched the same way. A process tries it when its responders passed and
// its own queue had no answer for the window, before the window's default.
// Answers are taken in order, each by one process once. FALSE when the
// device has no run database, whose processes keep to their own queues.
PLATFORM_API BOOL Auto_QueueDeviceAnswer(LPCWSTR match, int button);
// The button of a device answer that leaves the window to a person: the
// process that takes it presses nothing and applies no default, and the
// window waits for input given to it from anywhere (the Auto_Device* calls)
// to end it; it is journalled as having ended itself (AUTO_HOW::Window).
#define AUTO_PERSON_ANSWERS (-1)
PLATFORM_API void Auto_ClearDeviceAnswerQueue();
// ---- Menu answers of the device ----
// The next popup menu of any process of the device chooses the enabled
// command at the label path: cascade labels, then the command's, joined by
// '>', compared without case or '&' marks ("Reply>MMS"). A path that names
// no enabled command chooses nothing. The answer goes before the queued
// answers matched by text, and Auto_ClearDeviceAnswerQueue clears it too.
// FALSE when the device has no run database.
PLATFORM_API BOOL Auto_QueueDeviceMenuAnswer(LPCWSTR path);
// ---- END of the menu answers

// How a modal window got its answer.
enum class AUTO_HOW {
    Responder,    // a responder answered
    Queue,        // a queued answer
    Default,      // nobody answered: the window's default applied
    Forced,       // still open at the idle after its default: ended by force
    Window,       // the window ended itself (input, a message from elsewhere)
    Destroyed,    // the window went before being ended
    Quit,         // WM_QUIT ended the loop
    DeviceQueue,  // an answer from the device's queue
};

struct AUTO_MODAL_EVENT {
    DWORD process;
    int kind;
    std::u16string caption;
    std::u16string text;
    UINT flags;
    INT_PTR answer;
    AUTO_HOW how;
};
// This process's modal windows since the last clear, in the order they
// ended.
PLATFORM_API std::vector<AUTO_MODAL_EVENT> Auto_ReadModalJournal();
PLATFORM_API void Auto_ClearModalJournal();
// Every process's modal windows on the device since the last clear, in the
// order they ended; each process writes there what it journals itself.
// Empty on a device without a run database.
PLATFORM_API std::vector<AUTO_MODAL_EVENT> Auto_ReadDeviceModalJournal();
PLATFORM_API void Auto_ClearDeviceModalJournal();

// ---- Notification bubbles ------------------------------------------------------

enum class AUTO_BUBBLE_STATE {
    Tray,   // in the tray only
    Shown,  // on screen
    Off,    // sent off the screen by a dismissing key; kept until removed
};

struct AUTO_BUBBLE_COMMAND {
    UINT id = 0;
    DWORD flags = 0;      // a soft key's NOTIF_SOFTKEY_FLAGS_*
    std::u16string text;  // a menu item's or the button's title
    bool link = false;    // from a "cmd:N" link of the HTML
};

struct AUTO_BUBBLE {
    CLSID clsid{};
    DWORD id = 0;
    DWORD process = 0;  // the adding process's serial on the device
    DWORD priority = 0;
    DWORD duration = 0;
    DWORD flags = 0;
    HWND sink = nullptr;
    UINT iconId = 0;  // 0 for an icon not loaded by resource id
    std::u16string title;
    std::u16string html;
    AUTO_BUBBLE_STATE state = AUTO_BUBBLE_STATE::Tray;
    std::vector<AUTO_BUBBLE_COMMAND> commands;
};

struct AUTO_BUBBLE_EVENT {
    std::string time;  // UTC, "2024-05-14T09:30:00Z"
    DWORD process;
    std::string call;  // "add", "update" or "remove"
    CLSID clsid;
    DWORD id;
    DWORD mask;
    DWORD flags;
    std::u16string title;
    std::u16string html;
};

// The device's bubbles of live processes, oldest first.
PLATFORM_API std::vector<AUTO_BUBBLE> Auto_ListBubbles();
// Posts WM_COMMAND (command, 0) to the bubble's sink; a soft key or button
// with NOTIF_SOFTKEY_FLAGS_HIDE moves the bubble to the tray, one with
// NOTIF_SOFTKEY_FLAGS_DISMISS sends it off the screen. FALSE for a bubble
// that is not there or has no such command.
PLATFORM_API BOOL Auto_PressBubbleCommand(const CLSID &clsid, DWORD id, UINT command);
// Every bubble call of the device, oldest first.
PLATFORM_API std::vector<AUTO_BUBBLE_EVENT> Auto_ReadBubbleJournal();

// ---- Screenshots -------------------------------------------------------------

// Writes the process's screen image (the visible top-level windows over the
// desktop, at the screen's size) as a PNG file at a host path given in UTF-8.
// FALSE when the file cannot be written.
PLATFORM_API BOOL Auto_SaveScreenshot(const char *hostPath);
// One pixel of that image; CLR_INVALID outside the screen.
PLATFORM_API COLORREF Auto_GetScreenPixel(int x, int y);

// ---- Screens of other processes ----------------------------------------------

// A process's screen image: width x height COLORREF pixels, rows top first.
struct AUTO_SCREEN_IMAGE {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
};

// The screen image of the process owning a top-level window, which may be
// another process of the device: that process's window thread paints what is
// pending and composes its visible top-level windows over the desktop. For a
// window of this process, the image Auto_SaveScreenshot writes. FALSE with
// ERROR_INVALID_WINDOW_HANDLE when the window is gone, ERROR_TIMEOUT when its
// process does not answer within 5000 ms of real time.
PLATFORM_API BOOL Auto_CaptureProcessScreen(HWND window, AUTO_SCREEN_IMAGE *out);
// That image as a PNG file at a host path given in UTF-8.
PLATFORM_API BOOL Auto_SaveProcessScreenshot(HWND window, const char *hostPath);

// The device's clipboard text as a program pasting would read it; empty when
// there is none.
PLATFORM_API std::u16string Auto_GetClipboardText();
// Another program of the device copying text: the clipboard is emptied and
// holds that text. FALSE with ERROR_ACCESS_DENIED while a thread holds it open.
PLATFORM_API BOOL Auto_SetClipboardText(LPCWSTR text);
// The input class SHSetInputContext recorded for a window of this process;
// empty when none was.
PLATFORM_API std::u16string Auto_GetInputClass(HWND hwnd);
// A person composing text with the input method: WM_IME_STARTCOMPOSITION,
// WM_IME_COMPOSITION (GCS_RESULTSTR | GCS_RESULTREADSTR) and
// WM_IME_ENDCOMPOSITION sent to the focus window, while
// ImmGetCompositionStringW answers result and reading. FALSE when no window
// has the focus.
PLATFORM_API BOOL Auto_ImeCompose(LPCWSTR result, LPCWSTR reading);

// ---- Shell: navigation bar and input panel -------------------------------------

struct AUTO_SHELL_STATE {
    bool navigationBar = false;    // the navigation bar is on the screen
    std::u16string title;          // the active window's title it shows
    int titleButton = 0;           // its title-bar button: 0, IDOK or IDCANCEL
    bool sipButtonHidden = false;  // SHFullScreen hid the panel button for the active window
    bool panelOn = false;
    RECT sipRect{};
    RECT visibleDesktop{};
};
// The shell as this process shows it; the bar is off before the process's
// first shell call.
PLATFORM_API AUTO_SHELL_STATE Auto_GetShellState();
// Taps the navigation bar's title-bar button; FALSE when it shows none.
PLATFORM_API BOOL Auto_PressTitleButton();
// Raises or lowers the input panel as its button on the soft-key bar does.
PLATFORM_API void Auto_SetInputPanel(BOOL on);


// ---- Soft-key bars -------------------------------------------------------------
// The soft-key bar SHFindMenuBar finds for a window of this process, read
// and tapped as a person would. Called on the bar's thread, outside a modal
// loop, the taps run the thread until idle before returning.

struct AUTO_SOFTKEY {
    int index = 0;        // 0 is the left key
    int command = 0;      // 0 for a popup key
    std::u16string text;  // as shown
    bool enabled = false;  // not grey
    bool popup = false;
};

// The bar's keys left to right; empty without a bar.
PLATFORM_API std::vector<AUTO_SOFTKEY> Auto_GetSoftKeys(HWND parent);
// Taps the key, grey or not; FALSE when the window has no visible bar or
// the bar no such key.
PLATFORM_API BOOL Auto_PressSoftKey(HWND parent, int index);
// Taps the enabled command key of the command, or else the enabled popup key
// whose menu holds it and chooses the command in the popup that opens (that
// popup is answered once, whatever it holds). TRUE when the command was
// chosen.
PLATFORM_API BOOL Auto_ChooseSoftKeyCommand(HWND parent, int command);


// ---- Toolbars ------------------------------------------------------------------

// A toolbar button as a person sees it; the tooltip its hold would show.
struct AUTO_TOOLBAR_BUTTON {
    int index = 0;
    int command = 0;
    int image = 0;
    BYTE state = 0;   // TBSTATE_
    BYTE style = 0;   // TBSTYLE_
    RECT screen{};    // empty for a hidden button
    std::u16string tooltip;
};
// The buttons of a toolbar of this process in order; empty for any other
// window.
PLATFORM_API std::vector<AUTO_TOOLBAR_BUTTON> Auto_ToolbarGetButtons(HWND toolbar);
// Taps the button of the command, or holds the pen on it until the shell
// recognises a tap-and-hold. FALSE when no visible button has the command.
PLATFORM_API BOOL Auto_ToolbarTap(HWND toolbar, int command);
PLATFORM_API BOOL Auto_ToolbarHold(HWND toolbar, int command);


// ---- Tabs, up-down controls and date-time pickers ------------------------------

// Taps the tab of a tab control of this process; FALSE for a window that is
// no tab control or a tab that is not there.
PLATFORM_API BOOL Auto_TabTap(HWND tab, int index);

// Taps the up-down's upper half (up) or lower half; the right half or the
// left with UDS_HORZ. FALSE for a window that is no up-down control.
PLATFORM_API BOOL Auto_UpDownTap(HWND control, bool up);
// Enters the date (a date picker) or the time of day (a time picker) field
// by field: a tap on each field, then its digits typed, years first so a
// day is never refused for its month; AM/PM with the Up key. Whether the
// picker then shows that date or time; FALSE for a window that is no
// picker.
PLATFORM_API BOOL Auto_DateTimeEnter(HWND picker, const SYSTEMTIME &time);


// ---- HTML views ----------------------------------------------------------------
// A link of an HTML view (DISPLAYCLASS) as a person sees it: its target, its
// text and where its first line is on the screen, shown or scrolled away;
// an empty rectangle for a link with nothing to show.
struct AUTO_HTML_LINK {
    std::u16string href;
    std::u16string text;
    RECT screen{};
};
// The links of a view of this process in document order; empty for any other
// window.
PLATFORM_API std::vector<AUTO_HTML_LINK> Auto_HtmlGetLinks(HWND view);
// The text the view shows, its lines joined by CR LF.
PLATFORM_API std::u16string Auto_HtmlGetText(HWND view);
// The URLs the view was asked to show (DTM_NAVIGATE), in order, shown or not.
PLATFORM_API std::vector<std::u16string> Auto_HtmlGetNavigations(HWND view);
