/*
 * Runs a modeless pane on which the user picks one of two message kinds, video or multimedia, and
 * reports back to its parent window by posted messages. Initialisation sizes the pane, builds the
 * menu bar and preselects video; the arrow keys then move the choice, kept in m_nChoice as 0 for
 * video and 1 for multimedia. Neither OK nor Cancel destroys the pane here: each only posts to the
 * parent kept by Create.
 */
#include "forms/compose/ComposeRadioPane.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// The compose window's close command.
constexpr WORD kCloseCommand = 1143;
constexpr DWORD kInitFlags = SHIDIF_CANCELBUTTON | SHIDIF_SIPDOWN | SHIDIF_SIZEDLGFULLSCREEN;
// Differs from the initial flags only in leaving out SHIDIF_CANCELBUTTON.
constexpr DWORD kRotateFlags = SHIDIF_SIPDOWN | SHIDIF_SIZEDLGFULLSCREEN;

const MSGMAP_ENTRY kComposeRadioPaneEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CComposeRadioPane::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CComposeRadioPane::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Command<&CBaseDialog::OnOK>(IDM_KIND_OK),
    MsgMap_Command<&CBaseDialog::OnCancel>(IDCANCEL),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CComposeRadioPane::s_messageMap = {&CBaseDialog::s_messageMap, kComposeRadioPaneEntries};

CComposeRadioPane::~CComposeRadioPane()
{
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
}

const MSGMAP *CComposeRadioPane::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CComposeRadioPane::Create(HWND parent, HINSTANCE module)
{
    if (!parent)
        return FALSE;
    // Kept because OnOK and OnCancel post to this window later; both check that it still exists
    // first.
    m_hParent = parent;
    return CBaseDialog::Create(module, parent, IDD_COMPOSE_KIND);
}

LRESULT CComposeRadioPane::OnInitDialog(WPARAM, LPARAM)
{
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    m_bPortrait = Ui_IsPortrait();
    MakeMenuBar();
    CheckRadioButton(m_hWnd, IDC_KIND_VIDEO, IDC_KIND_MULTIMEDIA, IDC_KIND_VIDEO);
    m_nChoice = 0;
    return 1;
}

void CComposeRadioPane::MakeMenuBar()
{
    // Also runs after a rotation, so the previous bar is deleted before a new one is made. If the
    // allocation fails, the pointer is null and the pane goes on without a bar.
    delete m_pMenuBar;
    m_pMenuBar = new (std::nothrow) CMenuBar;
    if (m_pMenuBar) {
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_COMPOSE_KIND, nullptr, FALSE, 0, 0);
        m_pMenuBar->Show(SW_SHOW);
    }
    ::ShowWindow(GetDlgItem(IDC_KIND_BUTTON), SW_HIDE);
}

LRESULT CComposeRadioPane::OnKeyDown(WPARAM wParam, LPARAM)
{
    // Up and Down do the same: with two choices, either key flips the selection.
    if (wParam != VK_UP && wParam != VK_DOWN)
        return 0;
    if (IsDlgButtonChecked(m_hWnd, IDC_KIND_VIDEO) == BST_CHECKED) {
        CheckRadioButton(m_hWnd, IDC_KIND_VIDEO, IDC_KIND_MULTIMEDIA, IDC_KIND_MULTIMEDIA);
        m_nChoice = 1;
    } else {
        CheckRadioButton(m_hWnd, IDC_KIND_VIDEO, IDC_KIND_MULTIMEDIA, IDC_KIND_VIDEO);
        m_nChoice = 0;
    }
    return 0;
}

LRESULT CComposeRadioPane::OnOK(WPARAM, LPARAM)
{
    // Read from the buttons again, since a tap can change them without passing through OnKeyDown.
    // The posted message carries no choice, so m_nChoice must be set before it goes out.
    m_nChoice = IsDlgButtonChecked(m_hWnd, IDC_KIND_VIDEO) == BST_CHECKED ? 0 : 1;
    if (m_hParent && ::IsWindow(m_hParent))
        PostMessageW(m_hParent, WM_MMS_KIND_CHOSEN, 0, 0);
    return 0;
}

LRESULT CComposeRadioPane::OnCancel(WPARAM, LPARAM)
{
    // The form clears its window when it starts closing: it is leaving
    // already.
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && global->m_hFormWnd && m_hParent && ::IsWindow(m_hParent))
        PostMessageW(m_hParent, WM_COMMAND, kCloseCommand, 0);
    return 0;
}

LRESULT CComposeRadioPane::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kRotateFlags);
    MakeMenuBar();
    return 0;
}
