/*
 * Collects small window, screen and drawing helpers for the user interface. The scaling functions
 * depend on two process-wide DPI values that Ui_InitScreenDpi fills, so it must run before
 * Ui_ScaleX or Ui_ScaleY; until then they return 0 for ordinary sizes. The wait cursor is a nested
 * pair sharing one depth counter, and each begin needs its end. The window search passes its
 * criteria and its result through a structure on the caller's stack.
 */
#include "core/framework/UiUtils.h"

#include "core/framework/Global.h"

int g_nDpiX;
int g_nDpiY;

namespace {

// The layout values of the system are given for this DPI.
constexpr int kBaseDpi = 96;
// WM_SETTINGCHANGE's wParam when the screen was rotated or resized.
constexpr WPARAM kScreenChangedParam = 0x3002;

// The nested wait cursor of the process: the depth of begins, and the cursor
// the outermost begin replaced.
struct WAIT_CURSOR {
    int depth;
    HCURSOR saved;
};
WAIT_CURSOR g_waitCursor;

struct VISIBLE_SEARCH {
    DWORD threadId;
    DWORD processId;
    HWND found;
};

BOOL CanOwnBox(HWND hwnd)
{
    return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) &&
           !(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & WS_EX_NOACTIVATE);
}

BOOL FindVisibleWindow(HWND hwnd, LPARAM lParam)
{
    auto *search = reinterpret_cast<VISIBLE_SEARCH *>(lParam);
    DWORD processId = 0;
    // Returning TRUE continues the enumeration and FALSE ends it, so the first suitable window in
    // enumeration order wins.
    if (GetWindowThreadProcessId(hwnd, &processId) != search->threadId || processId != search->processId)
        return TRUE;
    if (!CanOwnBox(hwnd))
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

}  // namespace

void Ui_SetHelpTopic(LPCWSTR text)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global)
        return;
    global->m_strHelp.Empty();
    if (text)
        global->m_strHelp = text;
}

void Ui_InitScreenDpi()
{
    // A nonzero value means the DPI is already known. If no screen context is available, it stays
    // 0 and a later call tries again.
    if (g_nDpiX != 0)
        return;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return;
    g_nDpiX = GetDeviceCaps(screen, LOGPIXELSX);
    g_nDpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
}

int Ui_ScaleForDpi(int value, int dpi)
{
    // Adding 95 before dividing rounds non-negative values up: 10 at 131 DPI gives 1405 / 96 = 14,
    // while at 96 DPI 10 stays 10.
    return (value * dpi + (kBaseDpi - 1)) / kBaseDpi;
}

int Ui_ScaleX(int value)
{
    return Ui_ScaleForDpi(value, g_nDpiX);
}

int Ui_ScaleY(int value)
{
    return Ui_ScaleForDpi(value, g_nDpiY);
}

BOOL Ui_IsPortrait()
{
    return GetSystemMetrics(SM_CXSCREEN) < GetSystemMetrics(SM_CYSCREEN);
}

BOOL Ui_OrientationChanged(WPARAM wParam, BOOL *lastPortrait)
{
    if (wParam != kScreenChangedParam)
        return FALSE;
    const BOOL portrait = Ui_IsPortrait();
    // A size change that keeps the orientation is not reported. The caller's stored value is
    // updated only on a real flip, so one rotation is reported once per stored value.
    if (portrait == *lastPortrait)
        return FALSE;
    *lastPortrait = portrait;
    return TRUE;
}

BOOL Wnd_SetScrollStyle(HWND hwnd, BOOL vertical, BOOL set)
{
    if (!IsWindow(hwnd))
        return FALSE;
    const DWORD bit = vertical ? WS_VSCROLL : WS_HSCROLL;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD wanted = set ? (style | bit) : (style & ~bit);
    if (wanted == style)
        return FALSE;
    // SetWindowLongW does not reset the last error on success, so an old error would otherwise
    // look like a failure below.
    SetLastError(0);
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    return GetLastError() == 0;
}

BOOL Wnd_HasVScroll(HWND hwnd)
{
    return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_VSCROLL) != 0;
}

ATOM Wnd_RegisterSimpleClass(HINSTANCE instance, LPCWSTR className, WNDPROC proc)
{
    // Any earlier registration is dropped first, so the class gets this window procedure. If
    // windows of the class still exist, it cannot be dropped, and the registration then returns 0.
    UnregisterClassW(className, instance);
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = className;
    return RegisterClassW(&wc);
}

void Ui_BeginWaitCursor()
{
    // Only the outermost begin saves the cursor; a nested one would save the wait cursor itself
    // and lose the original.
    if (g_waitCursor.depth++ == 0)
        g_waitCursor.saved = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void Ui_EndWaitCursor()
{
    // A surplus end is ignored, which keeps the depth from going negative and upsetting the next
    // begin.
    if (g_waitCursor.depth == 0)
        return;
    if (--g_waitCursor.depth == 0)
        SetCursor(g_waitCursor.saved);
}

HWND Wnd_FindVisibleWindowOfSameThread(HWND hwnd)
{
    DWORD processId = 0;
    const DWORD threadId = GetWindowThreadProcessId(hwnd, &processId);
    if (!threadId)
        return nullptr;
    VISIBLE_SEARCH search{threadId, processId, nullptr};
    // EnumWindows also returns FALSE when the callback stops it, so the outcome is read from the
    // structure.
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL Gdi_DrawRectOutline(HDC dc, const RECT *rect)
{
    if (!dc || !rect)
        return FALSE;
    // Polyline does not close a figure by itself, so the first corner is repeated as the fifth
    // point.
    const POINT corners[5] = {
        {rect->left, rect->top},
        {rect->right, rect->top},
        {rect->right, rect->bottom},
        {rect->left, rect->bottom},
        {rect->left, rect->top},
    };
    return Polyline(dc, corners, 5);
}

int Gdi_GetTextHeight(HDC dc, HFONT font)
{
    if (!dc || !font)
        return 0;
    static constexpr WCHAR kSample[] = u"Velmora";
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    int fit = 0;
    GetTextExtentExPointW(dc, kSample, 7, 100, &fit, nullptr, &size);
    // The previous font is put back so that the caller may delete its own font afterwards; a font
    // must not be deleted while selected into a context.
    SelectObject(dc, previous);
    return size.cy;
}
