/*
 * Turns scroll requests on a bare vertical scroll bar into signed movements for the parent window.
 * A request arrives through the message map with its kind and the sender's own position; the new
 * position is worked out from that, kept within the bar's range and written to the bar. The parent
 * is told last, so the bar already stands at its new position when the parent scrolls its content.
 */
#include "forms/compose/ComposerScrollWnd.h"

#include <algorithm>

#include "core/framework/Global.h"
#include "platform/loader.h"

namespace {

constexpr DWORD kScrollHostStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL;

// The gesture interface's enable entry: every gesture, for this window only.
typedef BOOL (*PFN_ENABLE_GESTURES)(HWND hwnd, ULONGLONG flags, UINT scope);
constexpr ULONGLONG kAllGestures = ~0ULL;
constexpr UINT kWindowScope = 0;

const MSGMAP_ENTRY kComposerScrollEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CComposerScrollWnd::OnVScroll>(WM_VSCROLL),
    MsgMap_End(),
};

}  // namespace

constinit const MSGMAP CComposerScrollWnd::s_messageMap = {&CBaseWnd::s_messageMap, kComposerScrollEntries};

const MSGMAP *CComposerScrollWnd::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CComposerScrollWnd::Create(HWND parent, const RECT &rect, HINSTANCE module)
{
    if (!CBaseWnd::Create(COMPOSER_SCROLL_CLASS, u"", kScrollHostStyle, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, module, parent, nullptr, reinterpret_cast<HBRUSH>(-1)))
        return FALSE;
    QVR_Global *global = QVR_Global::GetGlobal();
    if (global && global->m_bGestures) {
        auto enable = ProcAs<PFN_ENABLE_GESTURES>(global->m_pfnGesture[GESTURE_ENABLE]);
        if (enable)
            enable(m_hWnd, kAllGestures, kWindowScope);
    }
    return TRUE;
}

LRESULT CComposerScrollWnd::OnVScroll(WPARAM wParam, LPARAM)
{
    if (!IsWindow())
        return 0;
    const int code = LOWORD(wParam);
    // The sender passes the position it scrolls from; the compose window
    // keeps its own in step with the bar.
    const int from = HIWORD(wParam);
    RECT client{};
    GetClientRect(&client);
    const int height = client.bottom - client.top;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (!GetScrollInfo(m_hWnd, SB_VERT, &info))
        return 0;
    // The highest position the thumb can reach, since the page takes up the end of the range: nMax
    // 299 with nPage 100 gives 200.
    const int last = info.nMax - int(info.nPage) + 1;
    int to = 0;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: {
        if (from <= info.nMin)
            return 0;
        // A line is a tenth of the visible height and a page is all of it, so a 200 pixel host
        // steps by 20 or 200.
        const int step = code == SB_LINEUP ? height / 10 : height;
        to = std::max(from - step, info.nMin);
        break;
    }
    case SB_LINEDOWN:
    case SB_PAGEDOWN: {
        if (from >= last)
            return 0;
        const int step = code == SB_LINEDOWN ? height / 10 : height;
        to = std::min(from + step, last);
        break;
    }
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        to = from != 0 ? from + 1 : from;
        // The lower limit is applied last, so a page longer than the range, which puts last below
        // nMin, still ends at nMin.
        to = std::max(std::min(to, last), info.nMin);
        break;
    default:
        return 0;
    }
    // The distance sent is measured from the bar's own position, not from the sender's: a bar at
    // 100 that goes to 120 sends 20, and upward moves are negative.
    const int old = info.nPos;
    if (to == old)
        return 0;
    SCROLLINFO moved{};
    moved.cbSize = sizeof(moved);
    moved.fMask = SIF_POS;
    moved.nPos = to;
    SetScrollInfo(m_hWnd, SB_VERT, &moved, TRUE);
    return ::SendMessageW(CBaseWnd::GetParent(), WM_VSCROLL, 1, LPARAM(to - old));
}
