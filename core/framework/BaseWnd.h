// CBaseWnd: the base of every window of the system. One window procedure
// serves every framework window and dialog: it finds the object from the
// window handle, looks the message up in the class's message map (the most
// derived map first, then its bases') and calls the member the entry names;
// whatever no entry takes goes to the object's default procedure.
#pragma once

#include <type_traits>

#include "core/text/CString.h"

// Sent to the current form window when a framework dialog opens (wParam the
// dialog, lParam 1) and when it goes (0, 0).
#define WM_MMS_DIALOG_ACTIVE 1259
// Asks a framework dialog to close.
#define WM_MMS_CLOSE 1268

class CBaseWnd;

// A map entry's handler: called with the object the message is for.
typedef LRESULT (*MSGMAP_HANDLER)(CBaseWnd &wnd, WPARAM wParam, LPARAM lParam);

// The kinds of map entries. A map's entries start with a first entry and end
// with an end entry; both carry a null handler.
enum MSGMAP_KIND : UINT {
    MSGMAP_MESSAGE = 0,  // id is a window message
    MSGMAP_FIRST = 1,
    MSGMAP_END = 2,      // the base class's map is looked at next
    MSGMAP_COMMAND = 3,  // id is compared with LOWORD(wParam) of WM_COMMAND
};

struct MSGMAP_ENTRY {
    UINT kind;
    UINT id;
    // Null: the entry is passed over.
    MSGMAP_HANDLER handler;
};

// One per class, constant: the base class's map (null for none) and the
// class's own entries.
struct MSGMAP {
    const MSGMAP *pBase;
    const MSGMAP_ENTRY *pEntries;
};

namespace msgmap_detail {
template <class M>
struct MemberClass;
template <class T>
struct MemberClass<LRESULT (T::*)(WPARAM, LPARAM)> {
    using type = T;
};

// Calls the member on the object; a virtual member is called virtually, so a
// derived class changes an entry's behaviour by overriding the member.
template <auto Member>
LRESULT Thunk(CBaseWnd &wnd, WPARAM wParam, LPARAM lParam)
{
    using T = typename MemberClass<decltype(Member)>::type;
    static_assert(std::is_base_of_v<CBaseWnd, T>, "a map entry names a member of a window class");
    return (static_cast<T &>(wnd).*Member)(wParam, lParam);
}
}  // namespace msgmap_detail

constexpr MSGMAP_ENTRY MsgMap_First()
{
    return {MSGMAP_FIRST, 0, nullptr};
}

constexpr MSGMAP_ENTRY MsgMap_End()
{
    return {MSGMAP_END, 0, nullptr};
}

// Window message msg → member (LRESULT Class::Member(WPARAM, LPARAM)).
template <auto Member>
constexpr MSGMAP_ENTRY MsgMap_Message(UINT msg)
{
    return {MSGMAP_MESSAGE, msg, &msgmap_detail::Thunk<Member>};
}

// Command id of WM_COMMAND → member.
template <auto Member>
constexpr MSGMAP_ENTRY MsgMap_Command(UINT id)
{
    return {MSGMAP_COMMAND, id, &msgmap_detail::Thunk<Member>};
}

class CBaseWnd {
public:
    CBaseWnd() = default;
    CBaseWnd(const CBaseWnd &) = delete;
    CBaseWnd &operator=(const CBaseWnd &) = delete;

    // The virtual functions keep their order: derived classes append theirs.

    // Clears the window's link to this object, then destroys the window, so
    // that its procedure never reaches an object being deleted, even when the
    // window belongs to another thread.
    virtual ~CBaseWnd();
    // The wrappers act only while m_hWnd is a window, and return 0 otherwise.
    virtual BOOL PostMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // Moves or resizes the window and lays out its children; the base does
    // nothing.
    virtual void MoveToRect(RECT *rect);
    // WM_PAINT: OnDraw between BeginPaint and EndPaint; 1, or 0 without a
    // window.
    virtual LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: the first command entry of the maps for LOWORD(wParam),
    // else the default procedure; 0 for a class without a map.
    virtual LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The help topic WM_HELP shows.
    virtual void GetHelpString(CString *out);
    // Registers the class afresh unless a window of this process already uses
    // it (same name and instance); TRUE when the class is usable.
    virtual BOOL RegisterClass(WNDCLASSW *wc);
    // Called once the window exists; its result is Create's.
    virtual BOOL OnCreate();
    virtual BOOL OnDraw(HDC dc, PAINTSTRUCT *ps);
    virtual const MSGMAP *GetMessageMap() const;

    // The window procedure of every framework window and dialog.
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static WNDPROC GetWindowProc() { return &CBaseWnd::WindowProc; }

    // Looks a window message up in the maps; TRUE with *result when an entry
    // took it.
    BOOL DispatchMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT *result);

    // A brush of (HBRUSH)-1 stands for the white stock brush.
    BOOL Create(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                HINSTANCE instance, HWND parent, HMENU menu, HBRUSH background);
    // The same with an extended style, on a class painted in the button face
    // colour; 0 when no window was made, else OnCreate's result.
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                  int height, HINSTANCE instance, HWND parent, HMENU menuOrId);

    BOOL ShowWindow(int cmd);
    BOOL UpdateWindow();
    BOOL InvalidateRect(const RECT *rect, BOOL erase);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc);
    BOOL KillTimer(UINT_PTR id);
    BOOL GetClientRect(RECT *rect);
    BOOL GetWindowRect(RECT *rect);
    HWND GetHwnd() const { return m_hWnd; }
    HWND GetParent() const;
    HWND GetDlgItem(int id);
    // Of any handle; the object plays no part.
    static BOOL IsWindow(HWND hwnd) { return ::IsWindow(hwnd); }
    BOOL IsWindow() const;
    // Both give the window that had the capture or focus before.
    HWND SetCapture();
    HWND SetFocus();
    // Releases the capture only for an object with a window: without one it
    // cannot hold the capture, so someone else's is left alone.
    BOOL ReleaseCapture();

    // WM_HELP: starts the help program on the help topic, when there is one.
    LRESULT OnHelp(WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;

protected:
    // Each class's own map; a derived class's map points at its base's.
    static const MSGMAP s_messageMap;

private:
    // Registers the class with the framework's procedure and the background,
    // then makes the window with this object as its creation parameter.
    BOOL CreateInClass(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                       int height, HINSTANCE instance, HWND parent, HMENU menu, HBRUSH background);
};
