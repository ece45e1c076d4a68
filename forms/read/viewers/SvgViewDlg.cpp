/*
 * Runs a full-screen modal dialog whose client area is filled by one CSVGLargeView. Show sets the
 * path before the dialog runs; OnInitDialog makes the soft-key bar and then the view, which loads
 * the drawing and plays it. A turn of the screen builds both anew, so the drawing starts from the
 * beginning. Activation and lost focus are passed on to the view, and OnOK and OnCloseRequest drop
 * the view before the dialog ends.
 */
#include "forms/read/viewers/SvgViewDlg.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kSvgDlgFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// The navigation bar above and the soft-key bar below.
constexpr int kSvgDlgBandUnits = 26;

// A cancelled mode, as when a message box comes up, shares the lost-focus handler and so pauses a
// playing drawing.
const MSGMAP_ENTRY kSvgViewDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSVGViewDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CSVGViewDlg::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CSVGViewDlg::OnKillFocus>(WM_CANCELMODE),
    MsgMap_Message<&CSVGViewDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CSVGViewDlg::OnTooltipClosed>(WM_MMS_TOOLTIP_CLOSED),
    MsgMap_End(),
};

// Falls back to the module of the running program while the global instance is not set.
HINSTANCE LargeViewModule()
{
    HINSTANCE module = QVR_Global::GetGlobal()->m_hInstance;
    return module ? module : GetModuleHandleW(nullptr);
}

}  // namespace

const MSGMAP CSVGViewDlg::s_messageMap = {&CBaseDialog::s_messageMap, kSvgViewDlgEntries};

// The input panel goes down even when there is nothing to show. 0 means a null or empty path or no
// memory; otherwise 1, whatever the dialog's own result.
int CSVGViewDlg::Show(HWND parent, LPCWSTR path, MEDIA_TYPE type)
{
    SipShowIM(SIPF_OFF);
    if (!path || !*path)
        return 0;
    std::unique_ptr<CSVGViewDlg> dialog(new (std::nothrow) CSVGViewDlg);
    if (!dialog)
        return 0;
    dialog->m_strPath = path;
    dialog->m_dwType = type;
    dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent);
    return 1;
}

CSVGViewDlg::CSVGViewDlg() = default;

CSVGViewDlg::~CSVGViewDlg()
{
    DetachFromForm();
    m_pView.reset();
    m_pMenuBar.reset();
}

const MSGMAP *CSVGViewDlg::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CSVGViewDlg::CreateMenuBar()
{
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (!m_pMenuBar)
        return FALSE;
    m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, 0, nullptr, TRUE, 0, 0);
    return TRUE;
}

BOOL CSVGViewDlg::CreateView()
{
    // The old view's destructor closes the drawing in the shared view, which has to be over before
    // the new one loads its file.
    m_pView.reset();
    m_pView.reset(new (std::nothrow) CSVGLargeView);
    if (!m_pView)
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    if (m_pView->Create(LargeViewModule(), &client, m_hWnd)) {
        // Key releases reach the view, and through it the player, only while it has the focus.
        m_pView->SetFocus();
        m_pView->LoadFile(m_strPath, TRUE);
    }
    return TRUE;
}

LRESULT CSVGViewDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kSvgDlgFlags);
    // The navigation bar stays: its Done button is the way out.
    m_bPortrait = Ui_IsPortrait();
    if (!CreateMenuBar()) {
        EndDialog(IDCANCEL);
        return 0;
    }
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_SVG_TITLE));
    if (!CreateView())
        EndDialog(IDCANCEL);
    return 0;
}

void CSVGViewDlg::Relayout()
{
    const int band = Ui_ScaleY(kSvgDlgBandUnits);
    // On a screen of 240 by 320 with a band of 26, the dialog starts at 26 and is 320 - 52 = 268
    // high. This comes first because CreateView takes its size from the client area.
    MoveWindow(m_hWnd, 0, band, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * band, TRUE);
    CreateMenuBar();
    CreateView();
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_SVG_TITLE));
}

LRESULT CSVGViewDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait))
        Relayout();
    return 0;
}

LRESULT CSVGViewDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (m_pView)
        m_pView->PostMessage(WM_ACTIVATE, wParam, lParam);
    return 0;
}

LRESULT CSVGViewDlg::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    if (m_pView)
        m_pView->PostMessage(WM_KILLFOCUS, wParam, lParam);
    return 0;
}

LRESULT CSVGViewDlg::OnTooltipClosed(WPARAM, LPARAM)
{
    SetActiveWindow(m_hWnd);
    return 0;
}

LRESULT CSVGViewDlg::OnOK(WPARAM, LPARAM)
{
    m_pMenuBar.reset();
    m_pView.reset();
    EndDialog(IDOK);
    return 0;
}

LRESULT CSVGViewDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    m_pMenuBar.reset();
    m_pView.reset();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
