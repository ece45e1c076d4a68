/*
 * Connects platform windows to C++ objects and routes their messages. CreateInClass registers the
 * class and passes the object as the creation parameter; WindowProc stores it in the window's user
 * data on the creation message and fetches it from there for each later one. DispatchMessage then
 * walks the message maps from the most derived class to the base, and OnCommand does the same walk
 * for command ids. What no entry takes goes to the virtual DefWindowProc. The destructor cuts the
 * link before it destroys the window.
 */
#include "core/framework/BaseWnd.h"

#include "core/framework/Global.h"

namespace {

// The redraw flags repaint the whole window when its size changes; without CS_DBLCLKS its windows
// would get no double-click messages.
constexpr UINT kFrameworkClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
// The platform's system-colour flag with COLOR_BTNFACE + 1: the class paints
// in whatever the button face colour is when it paints.
const HBRUSH kButtonFaceBrush = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(0x40000000 | (COLOR_BTNFACE + 1)));

// The object a creation message carries: CREATESTRUCT's parameter for a
// window, the first word of the dialog's parameter block for a dialog.
CBaseWnd *ObjectFromCreateMessage(UINT msg, LPARAM lParam)
{
    if (!lParam)
        return nullptr;
    // The two messages carry different things: WM_CREATE points at a CREATESTRUCTW, whereas
    // WM_INITDIALOG hands over the dialog's own parameter, whose first word is the object.
    if (msg == WM_CREATE)
        return static_cast<CBaseWnd *>(reinterpret_cast<const CREATESTRUCTW *>(lParam)->lpCreateParams);
    return *reinterpret_cast<CBaseWnd *const *>(lParam);
}

// Null before the creation message has stored the object, and again once the destructor has
// cleared it.
CBaseWnd *ObjectOfWindow(HWND hwnd)
{
    return reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Travels through the enumeration callbacks as their LPARAM: the class to look for going in, the
// answer coming out.
struct CLASS_SEARCH {
    LPCWSTR className;
    HINSTANCE instance;
    BOOL found;
};

// Compares without regard to case, as the platform does with class names, and then by instance,
// since two modules may each register the same name.
BOOL IsWindowOfClass(HWND hwnd, const CLASS_SEARCH &search)
{
    WCHAR name[256];
    if (!GetClassNameW(hwnd, name, 256) || lstrcmpiW(name, search.className) != 0)
        return FALSE;
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)) == search.instance;
}

BOOL FindClassChild(HWND hwnd, LPARAM lParam)
{
    auto *search = reinterpret_cast<CLASS_SEARCH *>(lParam);
    // Overwritten at each window, yet a hit is not lost: returning FALSE stops the enumeration at
    // once.
    search->found = IsWindowOfClass(hwnd, *search);
    return !search->found;
}

BOOL FindClassWindow(HWND hwnd, LPARAM lParam)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    if (processId != GetCurrentProcessId())
        return TRUE;
    auto *search = reinterpret_cast<CLASS_SEARCH *>(lParam);
    search->found = IsWindowOfClass(hwnd, *search);
    // EnumWindows visits top-level windows only, so the descendants of each need a search of their
    // own; EnumChildWindows goes down through all levels.
    if (!search->found)
        EnumChildWindows(hwnd, FindClassChild, lParam);
    return !search->found;
}

// Classes belong to a process and an instance, so only this process's
// windows of the same class and instance count; a window of that name in
// another process or of another library's class says nothing about ours.
BOOL ClassHasWindow(const WNDCLASSW &wc)
{
    // A class given by atom has no text to compare. The answer FALSE makes RegisterClass register
    // it anew.
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName))
        return FALSE;
    CLASS_SEARCH search{wc.lpszClassName, wc.hInstance, FALSE};
    EnumWindows(FindClassWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

const MSGMAP_ENTRY kBaseWndEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CBaseWnd::OnPaint>(WM_PAINT),
    MsgMap_Message<&CBaseWnd::OnCommand>(WM_COMMAND),
    MsgMap_Message<&CBaseWnd::OnHelp>(WM_HELP),
    MsgMap_End(),
};

}  // namespace

// Initialised at compile time, so the map is ready even for a window object used while other
// static objects are still being constructed.
constinit const MSGMAP CBaseWnd::s_messageMap = {nullptr, kBaseWndEntries};

CBaseWnd::~CBaseWnd()
{
    if (!m_hWnd)
        return;
    // From here on the window's messages go to the platform's default procedure, so the WM_DESTROY
    // sent by the next call reaches no map entry. A derived class has to do its cleanup in its own
    // destructor.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

// A non-null m_hWnd is not enough, because WindowProc does not clear it when the window is
// destroyed from elsewhere.
BOOL CBaseWnd::IsWindow() const
{
    return m_hWnd && ::IsWindow(m_hWnd);
}

BOOL CBaseWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return IsWindow() ? PostMessageW(m_hWnd, msg, wParam, lParam) : FALSE;
}

LRESULT CBaseWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return IsWindow() ? SendMessageW(m_hWnd, msg, wParam, lParam) : 0;
}

void CBaseWnd::MoveToRect(RECT *) {}

LRESULT CBaseWnd::OnPaint(WPARAM, LPARAM)
{
    if (!IsWindow())
        return 0;
    PAINTSTRUCT ps;
    // BeginPaint also marks the area as painted; without it the system would keep sending
    // WM_PAINT, even for an OnDraw that draws nothing.
    HDC dc = BeginPaint(m_hWnd, &ps);
    OnDraw(dc, &ps);
    EndPaint(m_hWnd, &ps);
    return 1;
}

// Reached through the WM_COMMAND entry of the base map. The most derived map is searched first, so
// its entry hides one with the same id in a base class. The notification code in the high word of
// wParam is not compared: a handler that cares about it must look for itself.
LRESULT CBaseWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const MSGMAP *map = GetMessageMap();
    if (!map)
        return 0;
    const UINT id = LOWORD(wParam);
    for (; map; map = map->pBase) {
        // The + 1 steps over the MSGMAP_FIRST entry with which a map begins; the loop relies on
        // the closing MSGMAP_END to stop.
        for (const MSGMAP_ENTRY *entry = map->pEntries + 1; entry->kind != MSGMAP_END; ++entry) {
            if (entry->kind == MSGMAP_COMMAND && entry->id == id && entry->handler)
                return entry->handler(*this, wParam, lParam);
        }
    }
    return DefWindowProc(m_hWnd, WM_COMMAND, wParam, lParam);
}

LRESULT CBaseWnd::DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CBaseWnd::GetHelpString(CString *out)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (global)
        *out = global->m_strHelp;
    else
        out->Empty();
}

BOOL CBaseWnd::RegisterClass(WNDCLASSW *wc)
{
    // While a window uses the class, the registration stays as it is and the style, procedure and
    // brush in wc are not applied.
    if (ClassHasWindow(*wc))
        return TRUE;
    // Drops a registration left without windows, so that the new values take effect. The result is
    // ignored, since the class may not have been registered yet.
    UnregisterClassW(wc->lpszClassName, wc->hInstance);
    return RegisterClassW(wc) != 0;
}

BOOL CBaseWnd::OnCreate()
{
    return TRUE;
}

BOOL CBaseWnd::OnDraw(HDC, PAINTSTRUCT *)
{
    return TRUE;
}

const MSGMAP *CBaseWnd::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CBaseWnd::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CBaseWnd *wnd;
    // Messages that arrive before these two, such as WM_NCCREATE, find no object and get default
    // handling, so a map entry for them is not reached during creation.
    if (msg == WM_CREATE || msg == WM_INITDIALOG) {
        wnd = ObjectFromCreateMessage(msg, lParam);
        if (!wnd)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        // Set before dispatch, so that handlers of the creation message can already use the
        // wrappers, although the creating call has not returned.
        wnd->m_hWnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(wnd));
    } else {
        wnd = ObjectOfWindow(hwnd);
        if (!wnd)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    LRESULT result = 0;
    if (wnd->DispatchMessage(msg, wParam, lParam, &result))
        return result;
    return wnd->DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL CBaseWnd::DispatchMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    for (const MSGMAP *map = GetMessageMap(); map; map = map->pBase) {
        for (const MSGMAP_ENTRY *entry = map->pEntries + 1; entry->kind != MSGMAP_END; ++entry) {
            // Command entries are skipped because their ids share numbers with window messages:
            // IDOK is 1, as is WM_CREATE, and IDCANCEL is 2, as is WM_DESTROY. Without this test,
            // destroying a dialog would run OnCancel.
            if (entry->kind == MSGMAP_COMMAND || entry->id != msg || !entry->handler)
                continue;
            *result = entry->handler(*this, wParam, lParam);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CBaseWnd::CreateInClass(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                             int width, int height, HINSTANCE instance, HWND parent, HMENU menu, HBRUSH background)
{
    WNDCLASSW wc{};
    wc.style = kFrameworkClassStyle;
    wc.lpfnWndProc = &CBaseWnd::WindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    // The result is not looked at: if the class cannot be used, CreateWindowExW fails and the null
    // handle gives FALSE.
    RegisterClass(&wc);
    m_hWnd = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu, instance, this);
    if (!m_hWnd)
        return FALSE;
    // Runs after WM_CREATE has been handled. When it returns FALSE the window still exists, and
    // m_hWnd keeps it until it is destroyed.
    return OnCreate();
}

BOOL CBaseWnd::Create(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                      HINSTANCE instance, HWND parent, HMENU menu, HBRUSH background)
{
    if (background == reinterpret_cast<HBRUSH>(INVALID_HANDLE_VALUE))
        background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    return CreateInClass(0, className, title, style, x, y, width, height, instance, parent, menu, background);
}

BOOL CBaseWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                        int height, HINSTANCE instance, HWND parent, HMENU menuOrId)
{
    // The menu argument doubles as the control id when the style makes a child window, as
    // CreateWindowExW defines it.
    return CreateInClass(exStyle, className, title, style, x, y, width, height, instance, parent, menuOrId,
                         kButtonFaceBrush);
}

BOOL CBaseWnd::ShowWindow(int cmd)
{
    return IsWindow() ? ::ShowWindow(m_hWnd, cmd) : FALSE;
}

BOOL CBaseWnd::UpdateWindow()
{
    return IsWindow() ? ::UpdateWindow(m_hWnd) : FALSE;
}

BOOL CBaseWnd::InvalidateRect(const RECT *rect, BOOL erase)
{
    return IsWindow() ? ::InvalidateRect(m_hWnd, rect, erase) : FALSE;
}

UINT_PTR CBaseWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    // Here 0 means that no timer was set, whether for want of a window or because the platform
    // call failed.
    return IsWindow() ? ::SetTimer(m_hWnd, id, elapse, proc) : 0;
}

BOOL CBaseWnd::KillTimer(UINT_PTR id)
{
    return IsWindow() ? ::KillTimer(m_hWnd, id) : FALSE;
}

BOOL CBaseWnd::GetClientRect(RECT *rect)
{
    return IsWindow() ? ::GetClientRect(m_hWnd, rect) : FALSE;
}

BOOL CBaseWnd::GetWindowRect(RECT *rect)
{
    return IsWindow() ? ::GetWindowRect(m_hWnd, rect) : FALSE;
}

HWND CBaseWnd::GetParent() const
{
    return ::GetParent(m_hWnd);
}

HWND CBaseWnd::GetDlgItem(int id)
{
    return IsWindow() ? ::GetDlgItem(m_hWnd, id) : nullptr;
}

HWND CBaseWnd::SetCapture()
{
    return IsWindow() ? ::SetCapture(m_hWnd) : nullptr;
}

BOOL CBaseWnd::ReleaseCapture()
{
    return IsWindow() ? ::ReleaseCapture() : FALSE;
}

HWND CBaseWnd::SetFocus()
{
    return IsWindow() ? ::SetFocus(m_hWnd) : nullptr;
}

LRESULT CBaseWnd::OnHelp(WPARAM, LPARAM)
{
    CString topic;
    GetHelpString(&topic);
    // Without a topic the help program is not started.
    if (topic.IsEmpty())
        return 0;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(u"peghelp.exe", topic, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
        // Closing the handles does not end the help program; kept open, they would leak two
        // handles for each help request. They are filled in only when the start succeeds.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return 0;
}
