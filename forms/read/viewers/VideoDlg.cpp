/*
 * Runs one video full screen in a modal dialog: the static entry point makes the dialog, blocks in
 * its modal loop and frees it on return. Initialisation builds a child view that loads the file
 * and starts playing; after that the dialog mainly passes interruptions on to it, such as lost
 * activation, lost focus and input panel changes. Done and a close request destroy the view before
 * the dialog itself is gone, so the handlers that can still run test the view pointer first.
 */
#include "forms/read/viewers/VideoDlg.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// The navigation bar above and the soft-key bar below.
constexpr int kBandUnits = 26;
constexpr int kTitleLength = 260;
constexpr WPARAM kSettingOrientation = 0x3002;
// The engine whose playing survives the dialog going inactive.
constexpr int kEngineTypeKeepsPlayingInactive = 5;

const MSGMAP_ENTRY kVideoDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CVideoDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CVideoDlg::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CVideoDlg::OnKillFocus>(WM_CANCELMODE),
    MsgMap_Message<&CVideoDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CVideoDlg::OnTooltipClosed>(WM_MMS_TOOLTIP_CLOSED),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CVideoDlg::s_messageMap = {&CBaseDialog::s_messageMap, kVideoDlgEntries};

int CVideoDlg::Show(LPCWSTR path, HWND parent, BOOL ownedByParent)
{
    if (!path || !*path || !parent)
        return 0;
    std::unique_ptr<CVideoDlg> dialog(new (std::nothrow) CVideoDlg);
    if (!dialog)
        return 0;
    dialog->m_strPath = path;
    return dialog->DoModal(Res_GetStringModule(), IDD_VIDEO_FULLSCREEN,
                           ownedByParent ? parent : ::GetParent(parent));
}

CVideoDlg::CVideoDlg() = default;

CVideoDlg::~CVideoDlg()
{
    // The view goes before the bar, and its destructor unloads the file from the shared engine.
    // After Done or a close request the view is already gone and its reset does nothing.
    DetachFromForm();
    m_pView.reset();
    m_pMenuBar.reset();
}

const MSGMAP *CVideoDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CVideoDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    WCHAR title[kTitleLength + 1] = {};
    GetWindowTextW(GetParent(), title, kTitleLength + 1);
    SetWindowTextW(m_hWnd, title);
    RECT client{};
    GetClientRect(&client);
    m_pView.reset(new (std::nothrow) CVideoView);
    if (m_pView && m_pView->Create(Res_GetStringModule(), &client, m_hWnd)) {
        m_pView->ShowWindow(SW_SHOW);
        m_pView->LoadFile(m_strPath, m_hWnd, TRUE);
    }
    // The layout just made belongs to this rotation. OnSettingChange compares against it, so an
    // orientation message that leaves the rotation unchanged moves nothing.
    m_nRotation = Ui_GetDisplayRotation();
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar)
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, 0, nullptr, FALSE, 0, 0);
    return 1;
}

void CVideoDlg::Relayout()
{
    // One band stays free above and one below: with a scaled band of 26 on a screen 320 high, the
    // dialog starts at row 26 and is 320 - 52 = 268 high. It moves first because the view is then
    // fitted to the new client area.
    const int band = Ui_ScaleY(kBandUnits);
    MoveWindow(m_hWnd, 0, band, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * band, TRUE);
    if (!m_pView)
        return;
    RECT client{};
    GetClientRect(&client);
    m_pView->MoveToRect(&client);
}

LRESULT CVideoDlg::OnSettingChange(WPARAM wParam, LPARAM lParam)
{
    if (wParam == SPI_SETSIPINFO && m_pView && m_pView->IsWindow())
        m_pView->PostMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, lParam);
    if (wParam == kSettingOrientation) {
        const int rotation = Ui_GetDisplayRotation();
        if (rotation != m_nRotation) {
            m_nRotation = rotation;
            Relayout();
        }
    }
    return 0;
}

LRESULT CVideoDlg::OnActivate(WPARAM wParam, LPARAM)
{
    // Only the WA_INACTIVE case matters here. The view receives it as a lost focus and pauses in
    // its own handler, which makes a further exception for another engine type.
    if (QVR_Global::GetGlobal()->m_pVideoEngine &&
        Engine_VideoGetEngineType() != kEngineTypeKeepsPlayingInactive && LOWORD(wParam) == WA_INACTIVE &&
        m_pView)
        m_pView->SendMessage(WM_KILLFOCUS, 0, 0);
    return 0;
}

LRESULT CVideoDlg::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    // The focus that goes with the activation is OnActivate's to act on:
    // the engine that plays on while the dialog is inactive plays on.
    if (GetActiveWindow() != m_hWnd)
        return 0;
    if (m_pView)
        m_pView->SendMessage(WM_KILLFOCUS, wParam, lParam);
    return 0;
}

LRESULT CVideoDlg::OnTooltipClosed(WPARAM, LPARAM)
{
    SetActiveWindow(m_hWnd);
    return 0;
}

LRESULT CVideoDlg::OnOK(WPARAM, LPARAM)
{
    SipShowIM(SIPF_OFF);
    // Dropping the view here unloads the video before the modal loop ends.
    m_pView.reset();
    EndDialog(IDOK);
    return 0;
}

LRESULT CVideoDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    m_pView.reset();
    m_pMenuBar.reset();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
