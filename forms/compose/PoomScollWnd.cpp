/*
 * Turns scroll bar commands into a clamped position and tells the parent how far its content has
 * to move. OnVScroll reads range, page and position from the bar itself and stores the new
 * position there before it sends the distance, so this class holds no copy of its own. Focus that
 * lands here is handed on to the parent by a posted message.
 */
#include "forms/compose/PoomScollWnd.h"

#include <algorithm>

#include "core/framework/UiUtils.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/toolkit/UiHelpers.h"

namespace {

constexpr int kScrollLine = 10;

const MSGMAP_ENTRY kPoomScrollEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPoomScollWnd::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CPoomScollWnd::OnSetFocus>(WM_SETFOCUS),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CPoomScollWnd::s_messageMap = {&CBaseWnd::s_messageMap, kPoomScrollEntries};

const MSGMAP *CPoomScollWnd::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CPoomScollWnd::OnVScroll(WPARAM wParam, LPARAM)
{
    SCROLLINFO info{};
    if (!IsWindow() || !Ui_GetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, &info))
        return 0;
    RECT client{};
    GetClientRect(&client);
    const int page = client.bottom - client.top;
    const int position = info.nPos;
    int next = position;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        next = position - Ui_ScaleY(kScrollLine);
        break;
    case SB_LINEDOWN:
        next = position + Ui_ScaleY(kScrollLine);
        break;
    case SB_PAGEUP:
        next = position - page;
        break;
    case SB_PAGEDOWN:
        next = position + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        next = short(HIWORD(wParam));
        break;
    default:
        break;
    }
    // The largest position still shows a full page: range 0 to 299 with page 100 gives 200. The
    // max keeps the bounds in order for std::clamp when the page exceeds the range.
    const int last = std::max(info.nMin, info.nMax - int(info.nPage) + 1);
    next = std::clamp(next, info.nMin, last);
    if (next == position)
        return 0;
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, next, 0, 0, 0, 0);
    // Going from 200 to 150 sends 50: the content moves down.
    HWND parent = GetParent();
    if (::IsWindow(parent))
        ::SendMessageW(parent, WM_VSCROLL, 0, LPARAM(position - next));
    return 0;
}

LRESULT CPoomScollWnd::OnSetFocus(WPARAM wParam, LPARAM)
{
    HWND parent = GetParent();
    if (::IsWindow(parent))
        ::PostMessageW(parent, WM_MMS_SHOW_CARET, wParam, 0);
    return 0;
}
