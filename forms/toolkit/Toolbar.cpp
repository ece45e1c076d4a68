/*
 * Builds toolbars out of the platform's toolbar control and puts child windows of its own on them:
 * a time bar and a text field. Toolbar_CreatePlayerBar picks a button layout by mode, creates the
 * control, moves it to the bottom of the parent and then adds the time bar, whose height comes
 * from the finished toolbar. CToolbar owns both the control and the child objects, so pointers to
 * children are good only while the toolbar object lives. Position reports enter through
 * SetPosition, which stores them and invalidates; the texts and the filled part are worked out
 * again from the stored values at each paint.
 */
#include "forms/toolkit/Toolbar.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/Theme.h"
#include "resources/tessaly_res.h"

namespace {

// The player bar's window: child, visible, placed by its maker, with tips.
constexpr DWORD kPlayerBarStyle = WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | TBSTYLE_TOOLTIPS;
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE;
// Sizes ending in Units, and the lift, go through Ui_ScaleX or Ui_ScaleY before use. The font
// points are handed to CreateFont as they are.
constexpr int kPlayerImageUnits = 16;
constexpr int kPlayerBarLift = 2;
constexpr int kTimeTextUnits = 35;
constexpr int kTimeFontPoints = 12;
// Bounds both arrays of a layout. A layout with more buttons or tips than this does not compile.
constexpr int kMaxPlayerButtons = 6;

constexpr TBBUTTON PlayerButton(int image, int command)
{
    return TBBUTTON{image, command, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0};
}

// Takes a place in the button array but has no command and gets no tooltip, so tip indexes and
// button indexes differ after it.
constexpr TBBUTTON kPlayerSeparator{0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0};

// One layout of the player bar. The strip holds every image at once, so
// the platform cuts it by its width whatever bitmapCount says.
struct PLAYER_LAYOUT {
    int bitmapCount;
    int buttonCount;
    // Only the first buttonCount entries are given to the control; the rest stay zero.
    TBBUTTON buttons[kMaxPlayerButtons];
    // Where the time bar starts, at 96 DPI.
    int progressX;
    // The tooltips of the buttons that are no separators; IDS_TIP_PLAY
    // stands for the play button, whose tip may be the pause tip.
    int tipCount;
    UINT tips[kMaxPlayerButtons];
};

// The index is the mode callers pass: 0 has previous, next, play and stop; 1 has play and stop
// alone; 2 adds full screen. A change in the buttons needs matching changes in buttonCount,
// progressX and the tips. Mode 0 shows the difference in counts: five buttons with the separator,
// but four tips.
constexpr PLAYER_LAYOUT kPlayerLayouts[] = {
    {4,
     5,
     {PlayerButton(PLAYER_IMAGE_PREVIOUS, IDM_PLAYER_PREVIOUS), PlayerButton(PLAYER_IMAGE_NEXT, IDM_PLAYER_NEXT),
      kPlayerSeparator, PlayerButton(PLAYER_IMAGE_PLAY, IDM_PLAYER_PLAY),
      PlayerButton(PLAYER_IMAGE_STOP, IDM_PLAYER_STOP)},
     2 + 6 * 16,
     4,
     {IDS_TIP_PREVIOUS, IDS_TIP_NEXT, IDS_TIP_PLAY, IDS_TIP_STOP}},
    {2,
     2,
     {PlayerButton(PLAYER_IMAGE_PLAY, IDM_PLAYER_PLAY), PlayerButton(PLAYER_IMAGE_STOP, IDM_PLAYER_STOP)},
     3 * 16,
     2,
     {IDS_TIP_PLAY, IDS_TIP_STOP}},
    {5,
     6,
     {PlayerButton(PLAYER_IMAGE_PREVIOUS, IDM_PLAYER_PREVIOUS), PlayerButton(PLAYER_IMAGE_NEXT, IDM_PLAYER_NEXT),
      kPlayerSeparator, PlayerButton(PLAYER_IMAGE_FULL_SCREEN, IDM_PLAYER_FULL_SCREEN),
      PlayerButton(PLAYER_IMAGE_PLAY, IDM_PLAYER_PLAY), PlayerButton(PLAYER_IMAGE_STOP, IDM_PLAYER_STOP)},
     10 + 7 * 16,
     5,
     {IDS_TIP_PREVIOUS, IDS_TIP_NEXT, IDS_TIP_FULL_SCREEN, IDS_TIP_PLAY, IDS_TIP_STOP}},
};

// Null for a mode outside the table, which both callers turn into a failure.
const PLAYER_LAYOUT *PlayerLayout(int mode)
{
    return mode >= 0 && mode < int(std::size(kPlayerLayouts)) ? &kPlayerLayouts[mode] : nullptr;
}

const MSGMAP_ENTRY kProgressBarEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CToolbarProgressBar::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_End(),
};

const MSGMAP_ENTRY kStaticTextEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CToolbarStaticText::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CToolbarStaticText::OnLButtonDown>(WM_LBUTTONDOWN),
    MsgMap_End(),
};

// Whole seconds, to the nearest; anything from 1 to 999 ms shows as one
// second rather than none.
int RoundedSeconds(int milliseconds)
{
    // Zero and negative times give 0, so only a time that really exists is raised to one second.
    if (milliseconds <= 0)
        return 0;
    // The sum is done in 64 bits because adding 500 near the top of int would overflow. 1499 gives
    // 1, 1500 gives 2, and 400 would give 0 but is raised to 1.
    return std::max(1, int((int64_t(milliseconds) + 500) / 1000));
}

// An opaque text output with no text fills the rectangle with the background colour, so no brush
// has to be made and freed. The DC's former background colour is put back.
void FillColour(HDC dc, const RECT &rect, COLORREF colour)
{
    COLORREF old = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

}  // namespace

// ---- Time bar ------------------------------------------------------------------

const MSGMAP CToolbarProgressBar::s_messageMap = {&CBaseWnd::s_messageMap, kProgressBarEntries};

const MSGMAP *CToolbarProgressBar::GetMessageMap() const
{
    return &s_messageMap;
}

// The margins are scaled and the system colour is read here, once; a later change of either is not
// picked up by this object.
CToolbarProgressBar::CToolbarProgressBar()
    : CToolbarProgressBar(Ui_ScaleX(5), Ui_ScaleY(8), GetSysColor(COLOR_BTNFACE), 0, PROGRESSBAR_STYLE_TWO_LINES)
{
}

CToolbarProgressBar::CToolbarProgressBar(int marginX, int marginY, COLORREF background, int total, UINT style)
    : m_total(total), m_marginX(marginX), m_marginY(marginY), m_bkColor(background), m_style(style)
{
}

// The layout needs the client rectangle, so it waits until the window exists. Painting uses the
// stored rectangles and does not compute them again.
BOOL CToolbarProgressBar::OnCreate()
{
    Layout();
    return TRUE;
}

void CToolbarProgressBar::Layout()
{
    RECT client{};
    GetClientRect(&client);
    int timeWidth = Ui_ScaleX(kTimeTextUnits);
    // The right side keeps room for the time text. In a client 200 wide and 24 high, with margins
    // 5 and 8 and a text width of 35, the bar covers x 5 to 160 and y 8 to 16.
    m_rcBar = RECT{client.left + m_marginX, client.top + m_marginY, client.right - timeWidth - m_marginX,
                   client.bottom - m_marginY};
    LayoutTimes();
}

// Starts from the right edge of m_rcBar, so the bar must be laid out first. With the bar ending at
// 160 in a client 200 wide and a margin of 5, the texts run from 165 to 195. One line gets the
// full height; two lines get half each, elapsed above total.
void CToolbarProgressBar::LayoutTimes()
{
    RECT client{};
    GetClientRect(&client);
    LONG height = client.bottom - client.top;
    LONG left = m_rcBar.right + m_marginX;
    LONG right = client.right - m_marginX;
    if (m_style == PROGRESSBAR_STYLE_ONE_LINE) {
        m_rcTime1 = RECT{left, 0, right, height};
        m_rcTime2 = RECT{};
        return;
    }
    m_rcTime1 = RECT{left, 0, right, height / 2};
    m_rcTime2 = RECT{left, height / 2, right, height};
}

// The bar does not depend on the style, so only the text rectangles are redone. No repaint is
// asked for here.
void CToolbarProgressBar::SetStyle(UINT style)
{
    m_style = style;
    LayoutTimes();
}

// A value other than zero makes painting show this one time in place of elapsed and total; zero
// brings those back. It is seen at the next paint.
void CToolbarProgressBar::SetTimeTextMode(int milliseconds)
{
    m_singleTime = milliseconds;
}

// Both arguments are in milliseconds. FALSE means the report was refused: either both values are
// -1 or the window is disabled. TRUE also covers a repeat of the present values, which is answered
// without a repaint.
BOOL CToolbarProgressBar::SetPosition(int position, int total)
{
    if (position == -1 && total == -1)
        return FALSE;
    // A disabled bar belongs to a clip that is not playing: late progress
    // reports must not move it.
    if (IsWindow() && !IsWindowEnabled(m_hWnd))
        return FALSE;
    if (position == m_position && total == m_total)
        return TRUE;
    if (position < m_position)
        m_eraseBar = TRUE;
    m_position = position;
    m_total = total;
    // The window's text reads as the bar does, for those who cannot see it.
    if (IsWindow())
        SetWindowTextW(m_hWnd, ElapsedText() + u" / " + TotalText());
    InvalidateRect(nullptr, FALSE);
    return TRUE;
}

// Claims the erase as done, because OnDraw copies a full picture over the client area and erasing
// first would flicker.
LRESULT CToolbarProgressBar::OnEraseBkgnd(WPARAM, LPARAM)
{
    return 1;
}

CString CToolbarProgressBar::TimeText(int seconds)
{
    WCHAR text[16];
    // Minutes wrap at 100 to keep two digits: 3725 seconds read 62:05, and 6000 read 00:00.
    wsprintfW(text, u"%02d:%02d", seconds / 60 % 100, seconds % 60);
    return CString(text);
}

CString CToolbarProgressBar::ElapsedText() const
{
    // A position past the end counts as the end. Before it, seconds are cut off rather than
    // rounded: with a total of 2600, position 2599 reads 00:02, and 2600 reads 00:03 like the
    // total. A negative position reads 00:00.
    const int position = std::min(m_position, m_total);
    // At the end both read the same, whatever the rounding of the total.
    return TimeText(position < m_total ? std::max(position, 0) / 1000 : RoundedSeconds(m_total));
}

CString CToolbarProgressBar::TotalText() const
{
    return TimeText(RoundedSeconds(m_total));
}

void CToolbarProgressBar::DrawTimeText(HDC dc, const CString &text, const RECT &rect)
{
    RECT place = rect;
    DrawTextW(dc, text, -1, &place, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

void CToolbarProgressBar::DrawTime(HDC dc)
{
    CResModule *resources = Res_GetProcessModule();
    FontHandle font(resources ? resources->CreateFont(FONT_KIND_DEFAULT, FALSE, kTimeFontPoints, FALSE) : nullptr);
    if (!font)
        return;
    // This writes to the stored position, and OnDraw calls it before it measures the filled part.
    if (m_position > m_total)
        m_position = m_total;
    SelectedObject selected(dc, font.Get());
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, m_bkColor);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTimeText(dc, ElapsedText(), m_rcTime1);
    if (m_style != PROGRESSBAR_STYLE_ONE_LINE)
        DrawTimeText(dc, TotalText(), m_rcTime2);
}

void CToolbarProgressBar::DrawSingleTime(HDC dc)
{
    CResModule *resources = Res_GetProcessModule();
    FontHandle font(resources ? resources->CreateFont(FONT_KIND_DEFAULT, FALSE, kTimeFontPoints, FALSE) : nullptr);
    if (!font)
        return;
    SelectedObject selected(dc, font.Get());
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, m_bkColor);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTimeText(dc, TimeText(RoundedSeconds(m_singleTime)), m_rcTime1);
}

// Composes everything in a memory bitmap and copies it over in one step. If the memory DC or the
// bitmap cannot be made, it returns FALSE with nothing drawn.
BOOL CToolbarProgressBar::OnDraw(HDC dc, PAINTSTRUCT *)
{
    RECT client{};
    GetClientRect(&client);
    MemoryDc memory(CreateCompatibleDC(dc));
    BitmapHandle bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
    if (!memory || !bitmap)
        return FALSE;
    {
        SelectedObject target(memory.Get(), bitmap.Get());
        HDC to = memory.Get();
        FillColour(to, client, m_bkColor);
        // One pixel larger than the bar on each side, so that later fills of m_rcBar leave the
        // border alone.
        RECT frame{m_rcBar.left - 1, m_rcBar.top - 1, m_rcBar.right + 1, m_rcBar.bottom + 1};
        FillColour(to, frame, RGB(255, 255, 255));
        PenHandle pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_ACTIVEBORDER)));
        {
            SelectedObject framePen(to, pen.Get());
            // Right and bottom of a RECT lie outside it, hence the -1. The first corner is
            // repeated to close the outline.
            const POINT edges[] = {{frame.left, frame.top},
                                   {frame.right - 1, frame.top},
                                   {frame.right - 1, frame.bottom - 1},
                                   {frame.left, frame.bottom - 1},
                                   {frame.left, frame.top}};
            Polyline(to, edges, int(std::size(edges)));
        }
        if (m_singleTime)
            DrawSingleTime(to);
        else
            DrawTime(to);
        // With no total, or at position 0, the bar is plain white.
        if (m_total && m_position) {
            if (m_eraseBar)
                FillColour(to, m_rcBar, RGB(255, 255, 255));
            // The multiplication is done in 64 bits, since a width times milliseconds can exceed
            // int. A bar 101 wide has a span of 100, so 30000 of 120000 fills 25 pixels from left
            // + 1; at the end the fill reaches exactly m_rcBar.right.
            int64_t span = std::max(0, int(m_rcBar.right - m_rcBar.left) - 1);
            int64_t position = std::clamp(m_position, 0, std::max(m_total, 0));
            int64_t filled = m_total > 0 ? span * position / m_total : 0;
            FillColour(to, RECT{m_rcBar.left + 1, m_rcBar.top, LONG(m_rcBar.left + 1 + filled), m_rcBar.bottom},
                       GetSysColor(COLOR_HIGHLIGHT));
        } else {
            FillColour(to, m_rcBar, RGB(255, 255, 255));
        }
        m_eraseBar = FALSE;
        BitBlt(dc, 0, 0, client.right, client.bottom, to, 0, 0, SRCCOPY);
    }
    return TRUE;
}

// ---- Static text ---------------------------------------------------------------

const MSGMAP CToolbarStaticText::s_messageMap = {&CBaseWnd::s_messageMap, kStaticTextEntries};

const MSGMAP *CToolbarStaticText::GetMessageMap() const
{
    return &s_messageMap;
}

// A null text leaves the old text and format in place. The repaint erases first, because OnDraw
// paints only behind the new text and remains of a longer one would stay.
void CToolbarStaticText::SetText(LPCWSTR text, UINT format)
{
    if (!text)
        return;
    m_text = text;
    m_format = format;
    InvalidateRect(nullptr, TRUE);
}

BOOL CToolbarStaticText::OnDraw(HDC dc, PAINTSTRUCT *)
{
    RECT client{};
    GetClientRect(&client);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, m_text, m_text.GetLength(), &client, m_format);
    return TRUE;
}

LRESULT CToolbarStaticText::OnEraseBkgnd(WPARAM wParam, LPARAM)
{
    RECT client{};
    GetClientRect(&client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
}

// Reports the tap to the parent as a WM_COMMAND whose lParam is the screen point, not a control
// handle. Each coordinate is packed into 16 bits, so a receiver has to read them back as signed
// values.
LRESULT CToolbarStaticText::OnLButtonDown(WPARAM, LPARAM lParam)
{
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(m_hWnd, &point);
    HWND parent = GetParent();
    if (parent)
        SendMessageW(parent, WM_COMMAND, IDM_TOOLBAR_TEXT_TAPPED, MAKELPARAM(point.x, point.y));
    return 1;
}

// ---- Toolbar -------------------------------------------------------------------

LRESULT Toolbar_SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Create keeps the control's own window procedure in the window's user data, so nothing else
    // may use that slot while this procedure is installed.
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam)
                              : DefWindowProcW(hwnd, msg, wParam, lParam);
    // After the control had its say, so that the parent ends up with the
    // keys whatever the control did with the focus.
    if (msg == WM_SETFOCUS) {
        HWND parent = GetParent(hwnd);
        if (parent)
            SetFocus(parent);
    }
    return result;
}

CToolbar::~CToolbar()
{
    // The children go before the control, because destroying the toolbar window would destroy
    // their windows while the objects still exist.
    while (m_children.m_nCount > 0)
        delete static_cast<CBaseWnd *>(m_children.RemoveHead());
    m_children.RemoveAll();
    // The parent may have destroyed the toolbar window already, along with its other children.
    if (m_hToolbar && IsWindow(m_hToolbar))
        DestroyWindow(m_hToolbar);
    m_hToolbar = nullptr;
    m_pProgressBar = nullptr;
}

BOOL CToolbar::Create(HWND parent, UINT id, int bitmapCount, HINSTANCE instance, UINT bitmapId,
                      const TBBUTTON *buttons, int buttonCount, DWORD style, int buttonWidth, int buttonHeight,
                      int bitmapWidth, int bitmapHeight)
{
    if (!parent)
        return FALSE;
    HWND toolbar = CreateToolbarEx(parent, style, id, bitmapCount, instance, bitmapId, buttons, buttonCount,
                                   buttonWidth, buttonHeight, bitmapWidth, bitmapHeight, sizeof(TBBUTTON));
    if (!toolbar)
        return FALSE;
    m_hToolbar = toolbar;
    m_hResInstance = instance;
    LONG_PTR previous = GetWindowLongPtrW(toolbar, GWLP_WNDPROC);
    // Stored before the procedure is switched, so that the first message to reach
    // Toolbar_SubclassProc already finds where to pass it on.
    SetWindowLongPtrW(toolbar, GWLP_USERDATA, previous);
    SetWindowLongPtrW(toolbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Toolbar_SubclassProc));
    return TRUE;
}

BOOL CToolbar::SetToolTips(LPCWSTR *texts, int count)
{
    if (!m_hToolbar || !texts || count <= 0)
        return FALSE;
    return SendMessageW(m_hToolbar, TB_SETTOOLTIPS, WPARAM(count), reinterpret_cast<LPARAM>(texts)) != 0;
}

BOOL CToolbar::SetToolTips(int count, LPCWSTR *texts)
{
    return SetToolTips(texts, count);
}

BOOL CToolbar::CheckButton(UINT command, BOOL check)
{
    if (!m_hToolbar)
        return FALSE;
    return SendMessageW(m_hToolbar, TB_CHECKBUTTON, command, MAKELPARAM(check ? TRUE : FALSE, 0)) != 0;
}

// One button serves as play and pause by changing its command and image together. It is looked up
// by the command it has now, so asking twice for the same state finds no button the second time
// and returns FALSE with the button unchanged.
BOOL CToolbar::ShowPlaying(BOOL playing)
{
    if (playing)
        return SetButtonInfo(IDM_PLAYER_PLAY, TBIF_COMMAND | TBIF_IMAGE, IDM_PLAYER_PAUSE, PLAYER_IMAGE_PAUSE, 0, 0, 0,
                             0, nullptr, 0);
    return SetButtonInfo(IDM_PLAYER_PAUSE, TBIF_COMMAND | TBIF_IMAGE, IDM_PLAYER_PLAY, PLAYER_IMAGE_PLAY, 0, 0, 0, 0,
                         nullptr, 0);
}

BOOL CToolbar::IsButtonChecked(UINT command)
{
    if (!m_hToolbar)
        return FALSE;
    return SendMessageW(m_hToolbar, TB_ISBUTTONCHECKED, command, 0) != 0;
}

// The control takes over only the fields named in mask; the arguments for the others are ignored
// and may be 0. Here command finds the button, and newCommand is what it gets if mask has
// TBIF_COMMAND.
BOOL CToolbar::SetButtonInfo(UINT command, DWORD mask, int newCommand, int image, BYTE state, BYTE style,
                             WORD width, LPARAM data, LPWSTR text, int textLength)
{
    if (!m_hToolbar)
        return FALSE;
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = mask;
    info.idCommand = newCommand;
    info.iImage = image;
    info.fsState = state;
    info.fsStyle = style;
    info.cx = width;
    info.lParam = DWORD_PTR(data);
    info.pszText = text;
    info.cchText = textLength;
    return SendMessageW(m_hToolbar, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info)) != 0;
}

int CToolbar::GetHeight()
{
    RECT client{};
    if (!m_hToolbar || !GetClientRect(m_hToolbar, &client))
        return 0;
    return client.bottom - client.top;
}

// Both arrays belong to the caller and need room for the layout's tipCount, five in mode 2. The
// entries of texts point into strings, so they hold only as long as those strings are left
// unchanged. With playTip FALSE the play button gets the pause tip.
BOOL CToolbar::SetPlayerToolTips(CString *strings, LPCWSTR *texts, BOOL playTip, int mode)
{
    const PLAYER_LAYOUT *layout = PlayerLayout(mode);
    if (!layout || !m_hToolbar || !strings || !texts)
        return FALSE;
    for (int i = 0; i < layout->tipCount; ++i) {
        UINT id = layout->tips[i];
        if (id == IDS_TIP_PLAY && !playTip)
            id = IDS_TIP_PAUSE;
        strings[i] = Res_LoadUiString(id);
        texts[i] = strings[i];
    }
    return SetToolTips(texts, layout->tipCount);
}

// Takes ownership of child, which must not be null, from the first line: on failure it is deleted,
// and the caller's pointer is dead.
bool CToolbar::AddChild(CBaseWnd *child, LPCWSTR className, int x, int width)
{
    std::unique_ptr<CBaseWnd> owned(child);
    int height = GetHeight();
    if (!m_hToolbar || !child->Create(className, u"", kChildStyle, x, 0, width, height, m_hResInstance, m_hToolbar,
                                      nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))))
        return false;
    if (!m_children.InsertAfter(nullptr, child))
        return false;
    // Given up only once the list holds the child, since from then on the destructor of CToolbar
    // deletes it.
    owned.release();
    return true;
}

// The toolbar keeps ownership of the returned bar, so callers must not delete it. Null when the
// window could not be made; m_pProgressBar then keeps its former value.
CToolbarProgressBar *CToolbar::AddProgressBar(int x, int width, int)
{
    auto *bar = new CToolbarProgressBar();
    if (!AddChild(bar, TOOLBAR_PROGRESSBAR_CLASS, x, width))
        return nullptr;
    m_pProgressBar = bar;
    return bar;
}

CToolbarStaticText *CToolbar::AddStaticText(int x, int width)
{
    auto *text = new CToolbarStaticText();
    return AddChild(text, TOOLBAR_STATICTEXT_CLASS, x, width) ? text : nullptr;
}

// ---- Player bar ----------------------------------------------------------------

void Toolbar_FollowTooltip(HWND view, const NMHDR *header, BOOL *shown)
{
    if (!header || !shown)
        return;
    if (header->code == UINT(TTN_SHOW)) {
        *shown = TRUE;
    } else if (header->code == UINT(TTN_POP) && *shown) {
        *shown = FALSE;
        HWND parent = GetParent(view);
        if (IsWindow(parent))
            PostMessageW(parent, WM_MMS_TOOLTIP_CLOSED, 0, 0);
    }
}

// The caller owns the returned toolbar. Null means a bad mode or a control that could not be made.
// A null progressOut gives a bar without a time bar; if only the time bar fails, the toolbar is
// still returned and *progressOut is null.
CToolbar *Toolbar_CreatePlayerBar(HWND parent, HINSTANCE instance, CToolbarProgressBar **progressOut, int mode)
{
    if (progressOut)
        *progressOut = nullptr;
    const PLAYER_LAYOUT *layout = PlayerLayout(mode);
    if (!layout)
        return nullptr;
    auto toolbar = std::make_unique<CToolbar>();
    if (!toolbar->Create(parent, IDC_PLAYER_TOOLBAR, layout->bitmapCount, instance, IDB_PLAYER_STRIP,
                         layout->buttons, layout->buttonCount, kPlayerBarStyle, 0, 0, Ui_ScaleX(kPlayerImageUnits),
                         Ui_ScaleY(kPlayerImageUnits)))
        return nullptr;
    RECT client{};
    RECT bar{};
    GetClientRect(parent, &client);
    GetWindowRect(toolbar->m_hToolbar, &bar);
    // GetWindowRect gives screen coordinates, so only the difference is used. In a parent 320
    // high, a bar 26 high with a lift of 2 gets its top at 292.
    int height = bar.bottom - bar.top;
    MoveWindow(toolbar->m_hToolbar, 0, client.bottom - Ui_ScaleY(kPlayerBarLift) - height, client.right, height,
               TRUE);
    if (progressOut) {
        // The time bar takes all the width right of the buttons: in mode 0 with no scaling it
        // starts at 98, which leaves 382 in a parent 480 wide.
        int x = Ui_ScaleX(layout->progressX);
        *progressOut = toolbar->AddProgressBar(x, client.right - x);
    }
    return toolbar.release();
}
