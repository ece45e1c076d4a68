/*
 * Plays one drawing in a child window and turns the player bar's commands into calls on the shared
 * SVG view. Create makes the window and then the bar; LoadFile needs that window and an open form,
 * decodes a still first frame, opens the drawing in the shared view and starts it with a posted
 * play command. OnPlayerCommand is the one road for taps on the bar, for LoadFile and for the
 * pause on lost focus, so the buttons are kept in step there. The view's own state decides what a
 * command may do. A link comes back as a message and may replace the drawing through LoadFile.
 */
#include "forms/read/viewers/SvgLargeView.h"

#include <iterator>

#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/MediaTypes.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/LinkPolicy.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/ImageDispatch.h"
#include "media/SvgView.h"
#include "platform/commctrl.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr DWORD kSvgLargeViewStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kSvgToolbarStyle = WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | TBSTYLE_TOOLTIPS;
// White, given both to the decoder and to the SVG view, so the still frame and the live drawing
// stand on the same ground.
constexpr COLORREF kDrawingBackdrop = 0xFFFFFF;
// The drawing's margins left and right, and the bar's lift when moved.
constexpr int kDrawingMargin = 2;
constexpr int kSvgBarLift = 2;
constexpr int kSvgImageUnits = 16;
// What CreateToolbarEx is told; the platform cuts the strip by its width.
constexpr int kSvgBitmapCount = 6;
// No is the default button, so a key pressed by habit does not follow the link.
constexpr DWORD kLinkQuestionFlags = MB_YESNO | MB_DEFBUTTON2;

// Fills the TBBUTTON fields in their declared order. Only the pan button passes another style, so
// that it stays down after a tap.
constexpr TBBUTTON SvgButton(int image, int command, BYTE style = TBSTYLE_BUTTON)
{
    return TBBUTTON{image, command, TBSTATE_ENABLED, style, {}, 0, 0};
}

// For a separator the first field is a width in pixels, not an image index; 0 leaves the width to
// the toolbar.
constexpr TBBUTTON kSvgSeparator{0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0};

// Six buttons and two separators. The six are what SVGLARGEVIEW_TIP_COUNT counts, so a new button
// also needs a tip in its place and a command in the message map.
constexpr TBBUTTON kSvgButtons[] = {
    SvgButton(PLAYER_IMAGE_PLAY, IDM_PLAYER_PLAY),
    SvgButton(PLAYER_IMAGE_STOP, IDM_PLAYER_STOP),
    kSvgSeparator,
    SvgButton(PLAYER_IMAGE_ZOOM_IN, IDM_PLAYER_ZOOM_IN),
    SvgButton(PLAYER_IMAGE_ZOOM_OUT, IDM_PLAYER_ZOOM_OUT),
    SvgButton(PLAYER_IMAGE_PAN, IDM_PLAYER_PAN, TBSTYLE_CHECK),
    kSvgSeparator,
    SvgButton(PLAYER_IMAGE_RESTART, IDM_PLAYER_RESTART),
};

// In the buttons' order; the first is the pause tip while playing.
constexpr UINT kSvgTips[SVGLARGEVIEW_TIP_COUNT] = {IDS_TIP_PLAY,     IDS_TIP_STOP, IDS_TIP_ZOOM_IN,
                                                IDS_TIP_ZOOM_OUT, IDS_TIP_PAN,  IDS_TIP_RESTART};

// The player commands share one handler, which reads the command back from wParam. Pause has an
// entry though no button below is built with it: OnKillFocus posts it.
const MSGMAP_ENTRY kSvgLargeViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSVGLargeView::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CSVGLargeView::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CSVGLargeView::OnSettingChange>(WM_SETTINGCHANGE),
    MsgMap_Message<&CSVGLargeView::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CSVGLargeView::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CSVGLargeView::OnPlayDone>(WM_MMS_PLAY_DONE),
    MsgMap_Message<&CSVGLargeView::OnLink>(WM_MMS_SVG_LINK),
    MsgMap_Command<&CSVGLargeView::OnPlayerCommand>(IDM_PLAYER_PLAY),
    MsgMap_Command<&CSVGLargeView::OnPlayerCommand>(IDM_PLAYER_PAUSE),
    MsgMap_Command<&CSVGLargeView::OnPlayerCommand>(IDM_PLAYER_STOP),
    MsgMap_Command<&CSVGLargeView::OnPlayerCommand>(IDM_PLAYER_ZOOM_IN),
    MsgMap_Command<&CSVGLargeView::OnPlayerCommand>(IDM_PLAYER_ZOOM_OUT),
    MsgMap_Command<&CSVGLargeView::OnPlayerCommand>(IDM_PLAYER_PAN),
    MsgMap_Command<&CSVGLargeView::OnPlayerCommand>(IDM_PLAYER_RESTART),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CSVGLargeView::s_messageMap = {&CBaseWnd::s_messageMap, kSvgLargeViewEntries};

CSVGLargeView::CSVGLargeView() = default;

// The shared view outlives this window and was given its handle by SetLayout, so the drawing has
// to be closed here.
CSVGLargeView::~CSVGLargeView()
{
    m_pFirstFrame.reset();
    if (m_pSvgView)
        m_pSvgView->CloseFile();
    m_pToolbar.reset();
}

const MSGMAP *CSVGLargeView::GetMessageMap() const
{
    return &s_messageMap;
}

// A null rect counts as a failure. The bar is a child of the window and so comes second; when only
// the bar fails, the window already exists and goes with this object.
BOOL CSVGLargeView::Create(HINSTANCE module, const RECT *rect, HWND parent)
{
    if (!rect || !CBaseWnd::Create(SVGLARGEVIEW_CLASS, u"", kSvgLargeViewStyle, rect->left, rect->top,
                                   rect->right - rect->left, rect->bottom - rect->top, module, parent, nullptr,
                                   reinterpret_cast<HBRUSH>(-1)))
        return FALSE;
    return CreateToolbar();
}

// The bar is stored in m_pToolbar only once its control was made, so the other methods may take a
// null pointer to mean that there is no bar.
BOOL CSVGLargeView::CreateToolbar()
{
    m_pToolbar.reset();
    auto toolbar = std::make_unique<CToolbar>();
    CResModule *resources = Res_GetProcessModule();
    HMODULE library = resources ? resources->GetResourceLibrary() : nullptr;
    if (!toolbar->Create(m_hWnd, IDC_PLAYER_TOOLBAR, kSvgBitmapCount, library, IDB_PLAYER_STRIP, kSvgButtons,
                         int(std::size(kSvgButtons)), kSvgToolbarStyle, 0, 0, Ui_ScaleX(kSvgImageUnits),
                         Ui_ScaleY(kSvgImageUnits)))
        return FALSE;
    m_pToolbar = std::move(toolbar);
    // Does nothing without m_pToolbar, so it must follow the assignment above.
    ShowPlaying(FALSE);
    RECT client{}, bar{};
    GetClientRect(&client);
    ::GetWindowRect(m_pToolbar->m_hToolbar, &bar);
    const int height = bar.bottom - bar.top;
    // CCS_NOPARENTALIGN keeps the control from placing itself, so it is put at the bottom by hand.
    // With a client area 200 high, a bar of 26 and a border of 1, its top is 200 - 1 - 0 - 26 =
    // 173.
    MoveWindow(m_pToolbar->m_hToolbar, 0, client.bottom - GetSystemMetrics(SM_CYBORDER) - client.top - height,
               client.right - client.left, height, TRUE);
    return TRUE;
}

// Without a bar the area reaches the bottom edge. A client area of 240 by 200 with a bar of 26
// gives left 2, top 0, right 238 and bottom 174 unscaled.
RECT CSVGLargeView::DrawingArea(BOOL scaled) const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int bar = m_pToolbar ? m_pToolbar->GetHeight() : 0;
    const int margin = scaled ? Ui_ScaleX(kDrawingMargin) : kDrawingMargin;
    return RECT{client.left + margin, client.top, client.right - margin, client.bottom - bar};
}

// The checks come before the first change, so a refused call leaves the path and the drawing as
// they were.
BOOL CSVGLargeView::LoadFile(LPCWSTR path, BOOL play)
{
    if (!path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES || !IsWindow() ||
        !QVR_Global::GetGlobal()->m_hFormWnd)
        return FALSE;
    m_strPath = path;
    const RECT area = DrawingArea(FALSE);
    SIZE box{area.right - area.left, area.bottom - area.top};
    // Decoded for the size of the drawing area. When this yields nothing the pointer is null and
    // OnDraw falls back to the icon.
    m_pFirstFrame.reset(Image_DecodeFile(m_strPath, &box, MEDIA_TYPE_UNKNOWN, kDrawingBackdrop));
    if (!m_pSvgView)
        m_pSvgView = CSvgView::GetInstance(nullptr);
    if (m_pSvgView) {
        // Set at each load and before the file opens, since the view is shared and may last have
        // been laid out for another window.
        m_pSvgView->SetLayout(m_hWnd, area.left, area.top, area.right, area.bottom, kDrawingBackdrop);
        // The first frame, or the placeholder, stands for a drawing that
        // does not open.
        if (m_pSvgView->OpenFile(m_strPath, SVG_OPEN_FIT) != 0)
            return TRUE;
    }
    // Posted, so that playing starts after this call has returned and switches the button just as
    // a tap does.
    if (play)
        PostMessage(WM_COMMAND, IDM_PLAYER_PLAY, 0);
    return TRUE;
}

// The window moves first, because the bar and the drawing are both placed from its new client
// area.
void CSVGLargeView::MoveToRect(RECT *rect)
{
    if (!rect || !m_pToolbar)
        return;
    MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    RECT client{};
    GetClientRect(&client);
    const int height = m_pToolbar->GetHeight();
    // With a client area 300 high, a bar of 26 and a lift scaled to 4, the top is 300 - 4 - 0 - 26
    // = 270.
    MoveWindow(m_pToolbar->m_hToolbar, 0, client.bottom - Ui_ScaleY(kSvgBarLift) - client.top - height,
               client.right - client.left, height, TRUE);
    // The SVG view's own window has to be moved too, but only while a drawing is open in it.
    if (m_pSvgView && m_pSvgView->GetState() != SVG_STATE_CLOSED && m_pSvgView->GetHwnd()) {
        const RECT area = DrawingArea(FALSE);
        MoveWindow(m_pSvgView->GetHwnd(), area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    }
}

// m_pszTips points into the texts of m_strTips, so the two are renewed together; a text changed
// alone could leave a stale pointer. Both are members, so the pointers outlast the call. While
// playing only the first tip differs.
void CSVGLargeView::ShowPlaying(BOOL playing)
{
    if (!m_pToolbar)
        return;
    m_pToolbar->ShowPlaying(playing);
    for (int i = 0; i < SVGLARGEVIEW_TIP_COUNT; ++i) {
        m_strTips[i] = Res_LoadUiString(i == 0 && playing ? IDS_TIP_PAUSE : kSvgTips[i]);
        m_pszTips[i] = m_strTips[i];
    }
    m_pToolbar->SetToolTips(m_pszTips, SVGLARGEVIEW_TIP_COUNT);
}

// Without a view both zoom buttons are disabled. The pan check is cleared as well, so the pan
// command sets it again after calling this.
void CSVGLargeView::UpdateZoomButtons()
{
    if (!m_pToolbar || !m_pToolbar->m_hToolbar)
        return;
    const BOOL in = m_pSvgView && m_pSvgView->CanZoom(TRUE);
    const BOOL out = m_pSvgView && m_pSvgView->CanZoom(FALSE);
    SendMessageW(m_pToolbar->m_hToolbar, TB_ENABLEBUTTON, IDM_PLAYER_ZOOM_IN, MAKELONG(in, 0));
    SendMessageW(m_pToolbar->m_hToolbar, TB_ENABLEBUTTON, IDM_PLAYER_ZOOM_OUT, MAKELONG(out, 0));
    m_pToolbar->CheckButton(IDM_PLAYER_PAN, FALSE);
}

// Covers the null check too: after true a caller may use m_pSvgView directly.
bool CSVGLargeView::CanMove() const
{
    if (!m_pSvgView)
        return false;
    const int state = m_pSvgView->GetState();
    return state != SVG_STATE_CLOSED && state != SVG_STATE_OPEN;
}

// The caller has checked m_pSvgView. The answer is the state read after the attempt, so a drawing
// that was open already and one opened just now pass the same test.
bool CSVGLargeView::Reopen()
{
    if (m_pSvgView->GetState() == SVG_STATE_CLOSED)
        m_pSvgView->OpenFile(m_strPath, SVG_OPEN_FIT);
    return m_pSvgView->GetState() != SVG_STATE_CLOSED;
}

LRESULT CSVGLargeView::OnPlayerCommand(WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case IDM_PLAYER_PLAY:
        if (m_pSvgView && Reopen())
            m_pSvgView->Play();
        ShowPlaying(TRUE);
        break;
    case IDM_PLAYER_PAUSE:
        // A pause posted by OnKillFocus can arrive when the drawing has stopped meanwhile; the
        // button then stays as it is.
        if (!m_pSvgView || m_pSvgView->GetState() != SVG_STATE_PLAYING)
            break;
        m_pSvgView->Pause();
        ShowPlaying(FALSE);
        break;
    case IDM_PLAYER_STOP:
        if (m_pSvgView)
            m_pSvgView->Stop();
        ShowPlaying(FALSE);
        UpdateZoomButtons();
        break;
    case IDM_PLAYER_ZOOM_IN:
    case IDM_PLAYER_ZOOM_OUT:
        if (!CanMove())
            break;
        m_pSvgView->Zoom(LOWORD(wParam) == IDM_PLAYER_ZOOM_IN);
        UpdateZoomButtons();
        break;
    case IDM_PLAYER_PAN:
        if (CanMove()) {
            if (m_pSvgView->GetInteractionMode() == SVG_MODE_PAN) {
                m_pSvgView->LeavePanMode();
            } else {
                m_pSvgView->EnterPanMode();
                UpdateZoomButtons();
            }
        }
        // The button turns itself over when tapped: it shows the mode the
        // drawing is in, whatever came of the tap.
        if (m_pToolbar)
            m_pToolbar->CheckButton(IDM_PLAYER_PAN, m_pSvgView && m_pSvgView->GetInteractionMode() == SVG_MODE_PAN);
        break;
    case IDM_PLAYER_RESTART: {
        if (!m_pSvgView)
            break;
        CWaitCursor wait;
        // Closing and opening again brings back the fitted start. Play is posted, so it runs after
        // the wait cursor has gone, and a drawing still closed by then gets another try from
        // Reopen.
        m_pSvgView->CloseFile();
        m_pSvgView->OpenFile(m_strPath, SVG_OPEN_FIT);
        UpdateZoomButtons();
        PostMessage(WM_COMMAND, IDM_PLAYER_PLAY, 0);
        break;
    }
    default:
        break;
    }
    return 0;
}

// The message box runs its own message loop, so target and folder must be the caller's copies and
// not members of this view.
void CSVGLargeView::AskAndOpen(LPCWSTR target, LPCWSTR folder)
{
    CString question;
    question.Format(Res_LoadUiString(IDS_SVG_OPEN_LINK), target);
    // The view may go while the question is open (the form closing): only
    // the handle is used after it.
    HWND self = m_hWnd;
    if (Ui_MessageBoxText(self, question, kLinkQuestionFlags) != IDYES)
        return;
    if (::IsWindow(self) && QVR_Global::GetGlobal()->m_hFormWnd)
        Link_OpenReceived(self, target, folder);
}

LRESULT CSVGLargeView::OnLink(WPARAM wParam, LPARAM lParam)
{
    const auto *target = reinterpret_cast<LPCWSTR>(wParam);
    if (!target || !lParam)
        return 0;
    // Copies: the view's path may change below.
    CString folder;
    Path_SplitDirAndFile(m_strPath, &folder, nullptr);
    const CString link(target);
    CString resolved;
    switch (Link_ClassifyReceived(link, folder, &resolved)) {
    case LINK_RECEIVED_PART:
        // Only a drawing is shown in place: a link to a second SVG file loads here, while one to a
        // picture in the same folder goes to the question.
        if (Media_TypeFromExtension(resolved, TRUE) == MEDIA_TYPE_SVG) {
            // Another drawing of the message takes this one's place.
            LoadFile(resolved, TRUE);
            break;
        }
        AskAndOpen(link, folder);
        break;
    case LINK_RECEIVED_WEB:
        AskAndOpen(link, folder);
        break;
    case LINK_RECEIVED_REFUSED:
        // No question is put for a link already refused; it is handed on as it came, not in its
        // resolved form.
        Link_OpenReceived(m_hWnd, link, folder);
        break;
    default:
        // Nothing to follow; a mail address has no road from a drawing.
        break;
    }
    return 0;
}

LRESULT CSVGLargeView::OnActivate(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CSVGLargeView::OnPlayDone(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CSVGLargeView::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    if (!m_pSvgView)
        return 0;
    // The SVG view turns keys into the player's.
    return SendMessageW(m_pSvgView->GetHwnd(), WM_KEYUP, wParam, lParam);
}

// Posted, so the pause is carried out after the focus change is over. OnSettingChange uses this as
// well, so the parameters must stay unused.
LRESULT CSVGLargeView::OnKillFocus(WPARAM, LPARAM)
{
    if (m_pSvgView && m_pSvgView->GetState() == SVG_STATE_PLAYING)
        PostMessage(WM_COMMAND, IDM_PLAYER_PAUSE, 0);
    return 0;
}

// The input panel changing its state pauses the drawing just as lost focus does; other settings
// are ignored.
LRESULT CSVGLargeView::OnSettingChange(WPARAM wParam, LPARAM lParam)
{
    if (wParam == SPI_SETSIPINFO)
        return OnKillFocus(wParam, lParam);
    return 0;
}

// The helper keeps its state between notifications in m_bTooltipShown. The default procedure still
// gets the message, and its answer is the one returned.
LRESULT CSVGLargeView::OnNotify(WPARAM wParam, LPARAM lParam)
{
    Toolbar_FollowTooltip(m_hWnd, reinterpret_cast<const NMHDR *>(lParam), &m_bTooltipShown);
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

BOOL CSVGLargeView::OnDraw(HDC dc, PAINTSTRUCT *)
{
    // Painting takes the scaled margins, while LoadFile and MoveToRect place the SVG view's window
    // by the unscaled ones.
    const RECT area = DrawingArea(TRUE);
    if (m_pFirstFrame) {
        // The SVG view's own window covers it while the drawing is open.
        if (m_pSvgView)
            Dib_DrawCentered(dc, &area, m_pFirstFrame.get());
        return TRUE;
    }
    Ui_DrawMediaTypeIcon(dc, &area, m_strPath, nullptr, 0, TRUE);
    return TRUE;
}
