/*
 * Draws a bar of two arrow bitmaps, an optional mark and a STATIC label, and turns taps into
 * messages for the parent window. It changes no duration itself: an arrow tap sends WM_MMS_SPIN
 * with the bar's index, and new values come in through SetState, SetText and SetSound. The label
 * is subclassed so that a tap on it posts the same message as a tap on the text area around it.
 * Drawing and hit testing use the same rectangles from Layout, which has to run again after a
 * change of size.
 */
#include "forms/compose/SpinBar.h"

#include <algorithm>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"

namespace {

constexpr LPCWSTR kSpinBarClass = u"SpinBar";
constexpr COLORREF kArtKey = RGB(0xC0, 0xC0, 0xC0);
// One less than m_szText holds, which leaves room for the closing zero.
constexpr int kMaxText = 19;

// Every label shares one previous procedure: they are all "STATIC"s.
WNDPROC g_labelProc = nullptr;

const MSGMAP_ENTRY kSpinBarEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSpinBar::OnLButtonDown>(WM_LBUTTONDOWN),
    // A quick second tap on an arrow is one more second, not a double-click.
    MsgMap_Message<&CSpinBar::OnLButtonDown>(WM_LBUTTONDBLCLK),
    MsgMap_End(),
};

CSpinBar *SpinBarOf(HWND hwnd)
{
    // The cast gives null for a window object of another class and for a window with no object, so
    // callers have to test the result.
    return dynamic_cast<CSpinBar *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

// Once the main form's window is gone, painting or tapping the bar destroys it instead of going
// on.
bool FormGone()
{
    return !IsWindow(QVR_Global::GetGlobal()->m_hFormWnd);
}

// A tap on a label asks the grid for the editor over it.
LRESULT LabelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The tap ends here even when the bar is inactive, so the STATIC's own procedure does not see
    // it.
    if (msg == WM_LBUTTONDOWN) {
        HWND bar = GetParent(hwnd);
        CSpinBar *spin = SpinBarOf(bar);
        if (spin && spin->m_nState != SPIN_INACTIVE)
            PostMessageW(GetParent(bar), WM_MMS_DURATION_LABEL_TAPPED, WPARAM(hwnd), LPARAM(spin->m_nIndex));
        return 0;
    }
    return g_labelProc ? CallWindowProcW(g_labelProc, hwnd, msg, wParam, lParam)
                       : DefWindowProcW(hwnd, msg, wParam, lParam);
}

void DrawArt(HDC dc, UINT id, const RECT &area)
{
    CResModule *resources = Res_GetProcessModule();
    HBITMAP bitmap = resources ? resources->LoadBitmap(id) : nullptr;
    if (!bitmap)
        return;
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    // A bitmap lower than its area is centred in height: 10 rows in an area from 0 to 20 start at
    // 5. A taller one starts at the top edge.
    int y = area.top;
    if (area.bottom - area.top > info.bmHeight)
        y += (area.bottom - area.top - info.bmHeight) / 2;
    Ui_DrawTransparentBitmap(dc, area.left, y, bitmap, kArtKey);
    // Loaded anew by each call, so without this every repaint would leak a bitmap.
    DeleteObject(bitmap);
}

// Right and bottom edges are outside, as for every rectangle.
bool SpinAreaHolds(const RECT &rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

const MSGMAP CSpinBar::s_messageMap = {&CBaseWnd::s_messageMap, kSpinBarEntries};

const MSGMAP *CSpinBar::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CSpinBar::Create(HINSTANCE instance, HWND grid, const RECT *rect)
{
    // No WS_VISIBLE: the bar stays hidden until it is shown explicitly.
    return CBaseWnd::Create(kSpinBarClass, u"", WS_CHILD, rect->left, rect->top, rect->right - rect->left,
                            rect->bottom - rect->top, instance, grid, nullptr, reinterpret_cast<HBRUSH>(-1));
}

BOOL CSpinBar::OnCreate()
{
    m_hLabel = CreateWindowExW(0, u"STATIC", u"", SPIN_LABEL_STYLE, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
    if (!m_hLabel)
        return FALSE;
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hLabel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelProc)));
    // Storing LabelProc as its own predecessor would make it call itself without end.
    if (previous != &LabelProc)
        g_labelProc = previous;
    Layout();
    return TRUE;
}

void CSpinBar::Layout()
{
    RECT client{};
    GetClientRect(&client);
    const int l = client.left, t = client.top, r = client.right, b = client.bottom;
    // At scale 1 and a width of 80, decrease is 0 to 6, text 8 to 58 and increase 72 to 79. The
    // gap before the increase arrow is for the sound mark, which OnDraw starts 11 to the left of
    // it, at 61.
    m_rcDecrease = RECT{l, t, l + Ui_ScaleX(6), b};
    m_rcIncrease = RECT{r - Ui_ScaleX(8), t, r - Ui_ScaleX(1), b};
    m_rcText = RECT{l + Ui_ScaleX(8), t, r - Ui_ScaleX(22), b};
    // A bar too narrow for its margins would give a negative width, so that is held at 0.
    if (m_hLabel)
        MoveWindow(m_hLabel, m_rcText.left, m_rcText.top, std::max<int>(0, m_rcText.right - m_rcText.left),
                   m_rcText.bottom - m_rcText.top, TRUE);
}

BOOL CSpinBar::OnDraw(HDC dc, PAINTSTRUCT *)
{
    if (FormGone()) {
        DestroyWindow(m_hWnd);
        return TRUE;
    }
    // At the maximum only decrease is live, at the minimum only increase; an inactive bar shows
    // both greyed.
    const bool decreaseOn = m_nState == SPIN_BOTH || m_nState == SPIN_AT_MAXIMUM;
    const bool increaseOn = m_nState == SPIN_BOTH || m_nState == SPIN_AT_MINIMUM;
    DrawArt(dc, decreaseOn ? IDB_SPIN_DECREASE : IDB_SPIN_DECREASE_OFF, m_rcDecrease);
    DrawArt(dc, increaseOn ? IDB_SPIN_INCREASE : IDB_SPIN_INCREASE_OFF, m_rcIncrease);
    if (m_bSound) {
        const RECT mark{m_rcIncrease.left - Ui_ScaleX(11), m_rcIncrease.top + Ui_ScaleY(2), m_rcIncrease.left,
                        m_rcIncrease.bottom};
        CResModule *resources = Res_GetProcessModule();
        HBITMAP bitmap = resources ? resources->LoadBitmap(IDB_SLIDE_SOUND_MARK) : nullptr;
        if (bitmap) {
            Ui_DrawTransparentBitmap(dc, mark.left, mark.top, bitmap, kArtKey);
            DeleteObject(bitmap);
        }
    }
    return TRUE;
}

LRESULT CSpinBar::OnLButtonDown(WPARAM, LPARAM lParam)
{
    if (FormGone()) {
        DestroyWindow(m_hWnd);
        return 0;
    }
    if (m_nState == SPIN_INACTIVE)
        return 0;
    // Going through short keeps the sign: 0xFFFF becomes -1 and not 65535.
    const POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
    HWND grid = GetParent();
    // Decrease travels as VK_UP and increase as VK_DOWN. A greyed arrow matches no branch and
    // sends nothing, but the bar still takes the focus below.
    if (SpinAreaHolds(m_rcDecrease, point) && m_nState != SPIN_AT_MINIMUM)
        ::SendMessageW(grid, WM_MMS_SPIN, VK_UP, LPARAM(m_nIndex));
    else if (SpinAreaHolds(m_rcIncrease, point) && m_nState != SPIN_AT_MAXIMUM)
        ::SendMessageW(grid, WM_MMS_SPIN, VK_DOWN, LPARAM(m_nIndex));
    else if (SpinAreaHolds(m_rcText, point)) {
        // A label that lets taps through to its bar.
        ::PostMessageW(grid, WM_MMS_DURATION_LABEL_TAPPED, WPARAM(m_hLabel), LPARAM(m_nIndex));
        return 0;
    }
    // The spin message was sent, not posted, so the grid has already acted on it; the window is
    // checked again before it gets the focus.
    if (IsWindow())
        SetFocus();
    return 0;
}

void CSpinBar::SetState(int state)
{
    if (m_nState == state)
        return;
    m_nState = state;
    InvalidateRect(nullptr, TRUE);
}

void CSpinBar::SetText(LPCWSTR text)
{
    int length = 0;
    // Null text leaves the length at 0 and so empties the label.
    while (text && text[length] && length < kMaxText) {
        m_szText[length] = text[length];
        ++length;
    }
    m_szText[length] = 0;
    // With the focus on the label, "12s" is shown as "12", leaving just the digits.
    if (length > 0 && m_szText[length - 1] == u's' && m_hLabel && GetFocus() == m_hLabel)
        m_szText[length - 1] = 0;
    if (m_hLabel)
        SetWindowTextW(m_hLabel, m_szText);
}

void CSpinBar::SetSound(BOOL sound)
{
    if (m_bSound == sound)
        return;
    m_bSound = sound;
    InvalidateRect(nullptr, TRUE);
}
