// The hypertext control's links in use: the focus and its drawing, taps,
// keys, gestures and scrolling. A handler that sends to the parent keeps
// the window handle first and touches no member afterwards unless the
// window still exists: the parent may destroy the control in its handler.
#include <algorithm>

#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/GestureInfo.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "platform/shell.h"

namespace {

// DT_VCENTER only works together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in the
// text from becoming an underline.
constexpr DWORD kInputDrawFlags = DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE;

// All four edges count as inside, unlike PtInRect, which leaves out the right and bottom ones.
// Where two runs touch, the earlier one in row order gets the hit.
bool Inside(const RECT &rect, POINT point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// Relies on the LINK_TYPE values from FTP to PHONE being contiguous. A link that passes is
// reported to the parent with a screen point even when it was only tapped.
bool HasType(const CHyperLink &link)
{
    return link.type >= LINK_TYPE_FTP && link.type <= LINK_TYPE_PHONE;
}

// Each channel lowered by 5; channels below 6 become 0.
COLORREF FrameColour(COLORREF colour)
{
    // The test has to come before the subtraction: a channel of 3 would otherwise wrap to 254 in
    // the byte. 6 gives 1 and 255 gives 250.
    auto lower = [](BYTE c) { return BYTE(c < 6 ? 0 : c - 5); };
    return RGB(lower(GetRValue(colour)), lower(GetGValue(colour)), lower(GetBValue(colour)));
}

// The point is passed by value, so the caller's copy stays in client coordinates.
LPARAM ScreenPoint(HWND hwnd, POINT point)
{
    ClientToScreen(hwnd, &point);
    return MAKELPARAM(point.x, point.y);
}

}  // namespace

// Redraws every run chained to m_pFocusRun, in focus or plain link look, so a link wrapped over
// several rows changes as a whole. Does nothing without a focused run.
void CHyperTextCtrl::DrawLinkRuns(HDC dc, bool focused)
{
    if (!m_pFocusRun)
        return;
    HT_RUN *run = m_pFocusRun;
    while (run->prev)
        run = run->prev;
    DWORD style = DWORD(GetWindowLongW(m_hWnd, GWL_STYLE));
    LPCWSTR text = m_links.GetText();
    HBRUSH background = CreateSolidBrush(m_bkColor);
    for (; run; run = run->next) {
        // Run rectangles are in text coordinates; subtracting the scroll offsets gives client
        // coordinates. HitRun does the reverse.
        RECT rect{run->rect.left - m_nHOffset, run->rect.top - m_nVOffset, run->rect.right - m_nHOffset,
                  run->rect.bottom - m_nVOffset};
        // The text is drawn transparently, so the old glyphs and any focus frame must be painted
        // over first.
        FillRect(dc, &rect, background);
        SelectedObject font(dc, focused ? m_focusFont.Get() : m_linkFont.Get());
        SetBkColor(dc, m_bkColor);
        SetTextColor(dc, focused ? m_focusColor : m_linkColor);
        int mode = SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text + run->firstChar, run->charCount, &rect, kInputDrawFlags);
        SetBkMode(dc, mode);
        if (focused && (style & HTS_FRAME_FOCUS)) {
            PenHandle pen(CreatePen(PS_DASH, 1, FrameColour(m_focusColor)));
            // Declared after the pen and therefore destroyed before it; a pen must not be deleted
            // while it is selected into a DC.
            SelectedObject selected(dc, pen.Get());
            // FillRect leaves out the right and bottom edges, so a run from 10 to 50 is filled up
            // to column 49. The frame uses 49 as well, which lets the next fill erase it.
            RECT frame{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
            Gdi_DrawRectOutline(dc, &frame);
        }
    }
    DeleteObject(background);
}

// The old link is redrawn plain before m_pFocusRun changes, because DrawLinkRuns finds its runs
// through that member. Passing the run already focused does nothing; callers that need it drawn
// again set m_pFocusRun to null first.
void CHyperTextCtrl::SetFocusLink(HT_RUN *run)
{
    if (!run) {
        ClearFocusLink();
        return;
    }
    if (run == m_pFocusRun)
        return;
    if (m_pFocusRun)
        ClearFocusLink();
    m_pFocusRun = run;
    m_pFocusLink = run->segment.link;
    if (m_bPainting) {
        DrawLinkRuns(m_memDc.Get(), true);
        return;
    }
    HDC dc = GetDC(m_hWnd);
    DrawLinkRuns(dc, true);
    ReleaseDC(m_hWnd, dc);
}

void CHyperTextCtrl::ClearFocusLink()
{
    if (!m_pFocusRun)
        return;
    HDC dc = m_bPainting ? m_memDc.Get() : GetDC(m_hWnd);
    DrawLinkRuns(dc, false);
    if (!m_bPainting)
        ReleaseDC(m_hWnd, dc);
    // With link navigation the run is kept, so the arrow keys can go on from it; only the drawing
    // changes. m_pFocusLink keeps its value in both modes.
    if (!Navigates())
        m_pFocusRun = nullptr;
}

// Searches rows firstRow up to but not including endRow, which may exceed the number of rows.
// Links are compared by address, and a null link finds nothing. The result points into m_runs and
// must not be kept across a change of those vectors.
HT_RUN *CHyperTextCtrl::FindRunOfLink(size_t firstRow, size_t endRow, const CHyperLink *link)
{
    for (size_t i = firstRow; link && i < std::min(endRow, m_runs.size()); ++i)
        for (HT_RUN &run : m_runs[i])
            if (run.segment.link == link)
                return &run;
    return nullptr;
}

HT_RUN *CHyperTextCtrl::FindFirstOtherLinkRun(size_t firstRow, size_t endRow)
{
    // Only the focused run itself is skipped, not its link: another run of the same wrapped link
    // can be returned.
    for (size_t i = firstRow; i < std::min(endRow, m_runs.size()); ++i)
        for (HT_RUN &run : m_runs[i])
            if (run.segment.link && &run != m_pFocusRun)
                return &run;
    return nullptr;
}

HT_RUN *CHyperTextCtrl::HitRun(POINT point)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // While the mouse is captured, points outside the client area arrive too; they must not hit
    // runs lying beyond its edge.
    if (!Inside(client, point))
        return nullptr;
    // Runs are laid out before the automatic scroll moves them.
    point.x += m_nHOffset;
    point.y += m_nVOffset;
    for (auto &row : m_runs)
        for (HT_RUN &run : row)
            if (run.segment.link && Inside(run.rect, point))
                return &run;
    return nullptr;
}

// Rows without runs are skipped; 0 when nothing is laid out.
int CHyperTextCtrl::FirstVisibleChar() const
{
    for (const auto &row : m_runs)
        if (!row.empty())
            return row.front().firstChar;
    return 0;
}

void CHyperTextCtrl::TapAt(POINT point, BOOL hold)
{
    HWND self = m_hWnd;
    HWND parent = ::GetParent(self);
    HT_RUN *run = HitRun(point);
    if (!run) {
        // Posted, not sent, so the parent acts only after this handler has returned.
        if (::IsWindow(parent))
            ::PostMessageW(parent, WM_HYPERTEXT_CLICK, 0, 0);
        return;
    }
    // The parent gets a copy on the stack, since its focus handler below may already change or
    // destroy the control's links.
    CHyperLink copy = *run->segment.link;
    if (Navigates()) {
        // Forces SetFocusLink to draw even when the same run is tapped again. The previous link is
        // not redrawn plain here; the repaint of the whole window takes care of it.
        m_pFocusRun = nullptr;
        SetFocusLink(run);
        if (m_pFocusLink)
            ::SendMessageW(parent, WM_HYPERTEXT_FOCUS, reinterpret_cast<WPARAM>(m_pFocusLink), 0);
        if (!::IsWindow(self))
            return;
        ::InvalidateRect(self, nullptr, FALSE);
    }
    if (GetCapture() != self)
        ::SetCapture(self);
    SHRGINFO gesture{sizeof gesture, self, point, SHRG_RETURNCMD};
    // A hold gesture is already known to be one, so the recognizer, which waits on the pen, runs
    // only for plain taps.
    bool held = hold || SHRecognizeGesture(&gesture) == GN_CONTEXTMENU;
    // An untyped link reports a point only when held; a plain tap on it sends 0.
    LPARAM at = held || HasType(copy) ? ScreenPoint(self, point) : 0;
    ::SendMessageW(parent, WM_HYPERTEXT_LINK, reinterpret_cast<WPARAM>(&copy), at);
}

LRESULT CHyperTextCtrl::OnMouseMove(WPARAM, LPARAM lParam)
{
    HT_RUN *run = HitRun(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (run)
        SetFocusLink(run);
    else
        ClearFocusLink();
    return 0;
}

LRESULT CHyperTextCtrl::OnLButtonDown(WPARAM, LPARAM lParam)
{
    // With the gesture interface taps arrive as gestures.
    if (!Gesture_LoadedGlobal())
        TapAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, FALSE);
    return 0;
}

LRESULT CHyperTextCtrl::OnLButtonUp(WPARAM, LPARAM)
{
    // Releasing the capture sends WM_CAPTURECHANGED, whose handler takes the focus look off the
    // link.
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    return 0;
}

LRESULT CHyperTextCtrl::OnCaptureChanged(WPARAM, LPARAM)
{
    ClearFocusLink();
    return 0;
}

LRESULT CHyperTextCtrl::OnActivateLink(WPARAM wParam, LPARAM)
{
    // Scroll sends the same message to its parent with wParam 2; the test for 1 keeps that from
    // counting as an activation.
    if (wParam != 1 || !Navigates() || !m_pFocusRun || !m_pFocusLink)
        return 0;
    CHyperLink copy = *m_pFocusLink;
    // A key press has no pen position, so the lower left corner of the focused run stands in,
    // converted to client coordinates.
    const POINT corner{m_pFocusRun->rect.left - m_nHOffset, m_pFocusRun->rect.bottom - m_nVOffset};
    LPARAM at = HasType(copy) ? ScreenPoint(m_hWnd, corner) : 0;
    ::SendMessageW(::GetParent(m_hWnd), WM_HYPERTEXT_LINK, reinterpret_cast<WPARAM>(&copy), at);
    return 0;
}

LRESULT CHyperTextCtrl::OnKeyDown(WPARAM wParam, LPARAM)
{
    // Enter acts on release, but only if its press arrived here too; a release left over from
    // another window activates nothing.
    if (wParam == VK_RETURN && Navigates())
        m_bEnterPressed = TRUE;
    return 0;
}

BOOL CHyperTextCtrl::ScrollLine(BOOL up)
{
    HWND self = m_hWnd;
    ::SendMessageW(self, WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN, 0);
    return ::IsWindow(self);
}

LRESULT CHyperTextCtrl::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    HWND self = m_hWnd;
    if (!::IsWindow(self))
        return 0;
    HWND parent = ::GetParent(self);
    UINT key = UINT(wParam);
    bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
    // With this flag the left and right arrows go to the parent even when link navigation is on;
    // Enter, up and down stay here.
    if ((m_dwFlags & HTF_KEYS_TO_PARENT) && key != VK_RETURN && key != VK_UP && key != VK_DOWN)
        return ::SendMessageW(parent, WM_KEYUP, wParam, lParam);
    if (!Navigates()) {
        if (key == VK_LEFT || key == VK_RIGHT)
            return ::SendMessageW(parent, WM_KEYUP, wParam, lParam);
        if (key == VK_UP || key == VK_DOWN) {
            ScrollLine(key == VK_UP);
            return 0;
        }
        return DefWindowProc(self, WM_KEYUP, wParam, lParam);
    }
    if (key == VK_RETURN) {
        if (m_pFocusLink && m_bEnterPressed) {
            // Cleared before the send, because the parent may destroy the control while handling
            // the link.
            m_bEnterPressed = FALSE;
            ::SendMessageW(self, WM_HYPERTEXT_ACTIVATE, 1, 0);
        }
        return 0;
    }
    if (!arrow)
        return 0;
    BOOL backward = key == VK_LEFT || key == VK_UP;
    // The focused link may have been scrolled out of the runs. It is brought back first, so that
    // the step below starts from it.
    if (m_pFocusLink && !FindRunOfLink(0, m_runs.size(), m_pFocusLink)) {
        BringIntoView(m_pFocusLink);
        if (!::IsWindow(self))
            return 0;
    }
    if (m_pFocusRun)
        Navigate(backward);
    else
        ScrollLine(backward);
    return 0;
}

// Scrolls from the end the link lies towards until one of its runs shows,
// and focuses it there.
void CHyperTextCtrl::BringIntoView(CHyperLink *link)
{
    HWND self = m_hWnd;
    HT_RUN *other = FindFirstOtherLinkRun(0, m_runs.size());
    // Compares list positions when some link shows, else text positions. With link 2 wanted and
    // link 5 showing, it jumps to the top and then steps down line by line.
    bool earlier = other ? m_links.IndexOf(link) < m_links.IndexOf(other->segment.link)
                         : link->start < FirstVisibleChar();
    ::SendMessageW(self, WM_VSCROLL, earlier ? SB_TOP : SB_BOTTOM, 0);
    while (::IsWindow(self)) {
        if (HT_RUN *run = FindRunOfLink(0, m_runs.size(), link)) {
            SetFocusLink(run);
            return;
        }
        int before = GetScrollPos(self, SB_VERT);
        // An unchanged scroll position means the end is reached, which ends the loop even if the
        // link never shows.
        if (!ScrollLine(!earlier) || GetScrollPos(self, SB_VERT) == before)
            return;
    }
}

void CHyperTextCtrl::Navigate(BOOL backward)
{
    if (!Navigates() || !m_pFocusRun)
        return;
    HWND self = m_hWnd;
    HT_RUN *first = m_pFocusRun;
    while (first->prev)
        first = first->prev;
    HT_RUN *last = m_pFocusRun;
    while (last->next)
        last = last->next;
    CHyperLink *link = m_pFocusLink;
    bool startsAbove = link->start < first->firstChar;
    bool endsBelow = last->rect.bottom > m_nClientHeight || link->end >= last->firstChar + last->charCount;
    // While part of the link still lies outside the view in the key's direction, the key scrolls
    // one line and the focus stays. For a link over characters 10 to 29 whose last run ends at 19,
    // 29 >= 20 means more follows below.
    if (backward ? startsAbove : endsBelow) {
        ScrollLine(backward);
        if (::IsWindow(self))
            ::InvalidateRect(self, nullptr, FALSE);
        return;
    }
    // Going back from the first link gives -1, and going on from the last runs off the list; both
    // leave node null, and the key just scrolls.
    int index = m_links.IndexOf(link) + (backward ? -1 : 1);
    LIST_NODE *node = index >= 0 ? m_links.GetHead() : nullptr;
    for (int i = 0; node && i < index; ++i)
        node = node->pNext;
    if (!node) {
        ScrollLine(backward);
        return;
    }
    auto *target = static_cast<CHyperLink *>(node->data);
    HT_RUN *run = FindRunOfLink(0, m_runs.size(), target);
    if (!run) {
        if (!ScrollLine(backward) || m_runs.empty())
            return;
        // After one line of scrolling the target can only have entered at the edge scrolled
        // towards, so just that row is searched. If it is not there, the focus does not move on to
        // it.
        size_t row = backward ? 0 : m_runs.size() - 1;
        run = FindRunOfLink(row, row + 1, target);
    }
    if (run) {
        m_pFocusRun = nullptr;
        SetFocusLink(run);
        ::SendMessageW(::GetParent(self), WM_HYPERTEXT_FOCUS, reinterpret_cast<WPARAM>(m_pFocusLink), 0);
    }
    if (::IsWindow(self))
        ::InvalidateRect(self, nullptr, FALSE);
}

LRESULT CHyperTextCtrl::OnGesture(WPARAM wParam, LPARAM lParam)
{
    QVR_Global *global = Gesture_LoadedGlobal();
    GESTUREINFO info;
    if (!global || !Gesture_Read(global, lParam, &info))
        return DefWindowProc(m_hWnd, WM_GESTURE, wParam, lParam);
    POINT point{info.ptsLocation.x, info.ptsLocation.y};
    ScreenToClient(m_hWnd, &point);
    // A tap may end with the control gone (its parent's choice).
    HWND self = m_hWnd;
    switch (info.dwID) {
    case GID_PAN:
        if (GetWindowLongW(m_hWnd, GWL_STYLE) & WS_VSCROLL)
            Pan(info);
        break;
    case GID_SCROLL:
        break;
    case GID_HOLD:
    case GID_SELECT:
        TapAt(point, info.dwID == GID_HOLD);
        // No pen-up follows a gesture to release the capture the tap took,
        // and a kept capture would swallow the next press anywhere.
        if (::IsWindow(self) && GetCapture() == self)
            ReleaseCapture();
        break;
    default:
        // A gesture passed on must not be closed here; DefWindowProc takes over its handle. Those
        // handled above reach Gesture_Close.
        return DefWindowProc(m_hWnd, WM_GESTURE, wParam, lParam);
    }
    Gesture_Close(global, lParam);
    return 0;
}

// One page step per pan gesture, against the pen's move.
void CHyperTextCtrl::Pan(const GESTUREINFO &info)
{
    POINT point{info.ptsLocation.x, info.ptsLocation.y};
    if (info.dwFlags & GF_BEGIN) {
        m_ptPan = point;
        m_bPanArmed = TRUE;
        return;
    }
    int dy = point.y - m_ptPan.y;
    m_ptPan = point;
    if (info.dwFlags & GF_END) {
        m_bPanArmed = FALSE;
        return;
    }
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, SB_VERT, &bar);
    int page = int(bar.nPage);
    // The highest reachable position: with a maximum of 99 and a page of 10 it is 90. A page of 0
    // leaves the maximum itself.
    int last = bar.nMax - std::max(page - 1, 0);
    bool atBottom = bar.nPos >= last && dy < 0;
    bool atTop = bar.nPos <= bar.nMin && dy > 0;
    // A move against an end leaves the pan armed, so turning round within the same gesture can
    // still scroll.
    if (!m_bPanArmed || dy == 0 || atBottom || atTop)
        return;
    m_bPanArmed = FALSE;
    int step = std::max(page - 2, 1);
    // Two lines of the old page stay in view: page 10 steps by 8, so 85 goes to 93 and is cut to
    // 90. The inner max keeps the upper bound from falling below the lower, which std::clamp
    // requires.
    int pos = std::clamp(dy < 0 ? bar.nPos + step : bar.nPos - step, bar.nMin, std::max(last, bar.nMin));
    if (pos != bar.nPos)
        ::SendMessageW(m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
}

LRESULT CHyperTextCtrl::OnVScroll(WPARAM wParam, LPARAM)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // A text that fits, with room for a horizontal bar's height, does not scroll: a client height
    // of 200 ignores a text of 180 with a bar of 16, but scrolls one of 190.
    if (client.bottom >= m_nTotalHeight + GetSystemMetrics(SM_CYHSCROLL))
        return 0;
    return Scroll(SB_VERT, wParam);
}

LRESULT CHyperTextCtrl::OnHScroll(WPARAM wParam, LPARAM)
{
    return Scroll(SB_HORZ, wParam);
}

LRESULT CHyperTextCtrl::Scroll(int bar, WPARAM wParam)
{
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, bar, &info);
    int page = int(info.nPage);
    int pos = info.nPos;
    WORD code = LOWORD(wParam);
    switch (code) {
    case SB_LINEUP:
        if (pos <= info.nMin)
            return 0;
        --pos;
        break;
    case SB_LINEDOWN:
        if (pos >= info.nMax)
            return 0;
        ++pos;
        break;
    case SB_PAGEUP:
        pos = std::max(pos - page, info.nMin);
        break;
    case SB_PAGEDOWN:
        pos = std::min(pos + page, info.nMax);
        break;
    case SB_THUMBTRACK:
        // Pan sends this code itself without a thumb being dragged, so the vertical position comes
        // from the message and not from nTrackPos.
        pos = bar == SB_VERT ? std::max(std::min(int(HIWORD(wParam)), info.nMax - (page - 1)), info.nMin)
                             : info.nTrackPos;
        break;
    case SB_TOP:
        pos = info.nMin;
        break;
    case SB_BOTTOM:
        pos = info.nMax;
        break;
    default:
        break;
    }
    // A bar whose range was never set scrolls nowhere.
    int span = info.nMax - info.nMin;
    int percent = span > 0 ? pos * 100 / span : 0;
    (bar == SB_VERT ? m_nVPercent : m_nHPercent) = percent;
    SCROLLINFO moved{sizeof moved, SIF_POS, 0, 0, 0, pos, 0};
    int now = SetScrollInfo(m_hWnd, bar, &moved, TRUE);
    // SetScrollInfo returns the position really set, limited by the page. At 90 of 99 with page
    // 10, a line down asks for 91, gets 90 and ends here. SB_BOTTOM asks for the maximum on
    // purpose, so it is let through.
    if (now != pos && code != SB_BOTTOM)
        return 0;
    CHyperLink *previous = m_pFocusLink;
    BuildRuns();
    if (bar == SB_VERT)
        RefocusAfterScroll(previous);
    HWND self = m_hWnd;
    ::InvalidateRect(self, nullptr, FALSE);
    ::SendMessageW(::GetParent(self), WM_HYPERTEXT_ACTIVATE, 2, bar == SB_VERT ? 1 : 0);
    return 1;
}

void CHyperTextCtrl::RefocusAfterScroll(CHyperLink *previous)
{
    if (!Navigates())
        return;
    HT_RUN *run = FindRunOfLink(0, m_runs.size(), previous);
    // The same link keeps the focus while it shows, else the first link run found takes it. With
    // none, m_pFocusLink survives, and OnKeyUp can bring that link back.
    SetFocusLink(run ? run : FindFirstOtherLinkRun(0, m_runs.size()));
}
