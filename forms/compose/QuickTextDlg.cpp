/*
 * Runs a modal list of stored texts and hands the picked one back through m_strResult, which
 * QuickText_Choose copies once the dialog has ended. OnInitDialog measures the window, loads the
 * texts and gives the view a plain pointer to the list, so the list has to outlive the view. The
 * selection drives the Insert button, and the button's state in turn drives the popup menu.
 * Changes of the input panel or the orientation lead to new rectangles, which reach the view by
 * posted messages.
 */
#include "forms/compose/QuickTextDlg.h"

#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/TextMediaView.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/StringList.h"
#include "forms/toolkit/TopMenu.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Full screen with a Cancel button.
constexpr DWORD kInitFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_CANCELBUTTON;
constexpr int kStripHeight = 20;
constexpr WPARAM kSettingOrientation = 0x3002;
constexpr WPARAM kSettingInputPanelAlt = 250;

const MSGMAP_ENTRY kQuickTextEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CQuickTextDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CQuickTextDlg::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CQuickTextDlg::OnSelectionChanged>(WM_MMS_SELECTION_CHANGED),
    MsgMap_Message<&CQuickTextDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CQuickTextDlg::OnInsert>(IDM_QUICKTEXT_INSERT),
    MsgMap_Command<&CQuickTextDlg::OnCancelKey>(IDM_QUICKTEXT_CANCEL),
    MsgMap_Command<&CQuickTextDlg::OnViewCommand>(IDM_QUICKTEXT_DELETE),
    MsgMap_Command<&CQuickTextDlg::OnViewCommand>(IDM_QUICKTEXT_NEW),
    MsgMap_Command<&CQuickTextDlg::OnViewCommand>(IDM_QUICKTEXT_EDIT),
    MsgMap_Message<&CQuickTextDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

int WindowHeight(HWND hwnd)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
}

}  // namespace

BOOL QuickText_Choose(HWND parent, CString *result)
{
    // Emptied before anything can fail, so a FALSE return leaves the caller an empty text.
    if (result)
        result->Empty();
    std::unique_ptr<CQuickTextDlg> dialog(new (std::nothrow) CQuickTextDlg);
    if (!dialog)
        return FALSE;
    if (dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent) != IDOK)
        return FALSE;
    if (result)
        *result = dialog->m_strResult;
    return TRUE;
}

const MSGMAP CQuickTextDlg::s_messageMap = {&CBaseDialog::s_messageMap, kQuickTextEntries};

CQuickTextDlg::CQuickTextDlg() = default;

CQuickTextDlg::~CQuickTextDlg()
{
    FreeParts();
    DetachFromForm();
}

const MSGMAP *CQuickTextDlg::GetMessageMap() const
{
    return &s_messageMap;
}

void CQuickTextDlg::FreeParts()
{
    m_pMenuBar.reset();
    // The view's rows point at the list's nodes: the view goes first.
    m_pView.reset();
    if (m_pTexts)
        m_pTexts->RemoveAll();
    m_pTexts.reset();
    m_pTopStrip.reset();
}

void CQuickTextDlg::ComputeRects()
{
    TopMenu_SplitClient(m_hWnd, kStripHeight, &m_rcStrip, &m_rcView);
}

BOOL CQuickTextDlg::FitAboveInputPanel()
{
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    const int panel = Ui_InputPanelHeight();
    int height = r.bottom - r.top;
    // The height is computed from m_nFullHeight, not from the current height, and m_bSipShrunk
    // keeps a panel that stays open from being subtracted again. With a full height of 300 and a
    // panel of 80 the first call gives 220, a second call changes nothing, and a panel height of 0
    // restores 300.
    if (panel > 0 && !m_bSipShrunk) {
        height = m_nFullHeight - panel;
        m_bSipShrunk = TRUE;
    } else if (panel == 0) {
        height = m_nFullHeight;
        m_bSipShrunk = FALSE;
    }
    if (height == r.bottom - r.top)
        return FALSE;
    ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, height, FALSE);
    return TRUE;
}

void CQuickTextDlg::CreateTitleStrip()
{
    m_pTopStrip = TopMenu_CreateTitleStrip(m_hWnd, m_rcStrip, Res_LoadUiString(IDS_QUICKTEXT_TITLE));
}

BOOL CQuickTextDlg::CreateMenuBar()
{
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    return m_pMenuBar && m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_QUICKTEXT, nullptr, FALSE, 0, 0);
}

BOOL CQuickTextDlg::LoadTexts()
{
    m_pTexts.reset(new (std::nothrow) CStringList);
    if (!m_pTexts)
        return FALSE;
    CString path;
    Config_GetFolder(SETTING_FOLDER_CANNED_TEXT, &path);
    // No file yet is an empty list: the first new text makes the file.
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        // Any other error falls through to LoadFromFile, whose result then decides whether the
        // dialog opens.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return TRUE;
    }
    return m_pTexts->LoadFromFile(path);
}

LRESULT CQuickTextDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    m_bPortrait = Ui_IsPortrait();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    m_bSipShrunk = FALSE;
    // The full height must be known before the first fit, which subtracts the panel from it, and
    // the rectangles must follow the fit because they split the resized client area.
    m_nFullHeight = WindowHeight(m_hWnd);
    FitAboveInputPanel();
    ComputeRects();

    if (!LoadTexts()) {
        // Without its texts the dialog ends before the view or the menu bar is made; the later
        // handlers test those pointers for null.
        m_pTexts.reset();
        EndDialog(IDCANCEL);
        return 0;
    }
    CreateMenuBar();
    CreateTitleStrip();
    m_pView.reset(new (std::nothrow) CTextMediaView);
    if (m_pView) {
        // Emoticons that do not load leave the list drawing plain text.
        m_pView->Create(Res_GetStringModule(), m_hWnd, &m_rcView);
        // A view without a window is dropped, so that a non-null m_pView means it had one when the
        // dialog was set up.
        if (m_pView->IsWindow())
            m_pView->SetList(m_pTexts.get());
        else
            m_pView.reset();
    }
    return 0;
}

LRESULT CQuickTextDlg::OnSetFocus(WPARAM, LPARAM)
{
    if (m_pMenuBar && m_pMenuBar->MissesScreenWidth()) {
        // A new bar does not know the selection, so the Insert button is set again right after it
        // is made.
        CreateMenuBar();
        OnSelectionChanged(0, 0);
    }
    return 0;
}

LRESULT CQuickTextDlg::OnSelectionChanged(WPARAM, LPARAM)
{
    if (!m_pMenuBar)
        return 0;
    CString text;
    if (m_pView)
        m_pView->GetCurrentText(&text);
    // An empty text stands for no usable selection. OnInitMenuPopup reads this button state back,
    // so it has to be current before the menu opens.
    m_pMenuBar->EnableButton(IDM_QUICKTEXT_INSERT, !text.IsEmpty());
    return 0;
}

LRESULT CQuickTextDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    // Edit and Delete need a selected text just as Insert does, so they follow its button; without
    // a menu bar both are grayed.
    const bool enabled = m_pMenuBar && m_pMenuBar->IsButtonEnabled(IDM_QUICKTEXT_INSERT);
    const UINT flags = MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, IDM_QUICKTEXT_EDIT, flags);
    EnableMenuItem(menu, IDM_QUICKTEXT_DELETE, flags);
    return 0;
}

LRESULT CQuickTextDlg::OnInsert(WPARAM, LPARAM)
{
    if (!m_pView) {
        EndDialog(IDOK);
        return 0;
    }
    CString text;
    m_pView->GetCurrentText(&text);
    // With nothing selected the dialog stays open. The result is stored before EndDialog because
    // the caller reads it after the modal loop.
    if (!text.IsEmpty()) {
        m_strResult = text;
        EndDialog(IDOK);
    }
    return 0;
}

LRESULT CQuickTextDlg::OnOK(WPARAM, LPARAM)
{
    // Sent as a command so that Enter takes the same path as the menu key, including the check for
    // an empty selection in OnInsert.
    SendMessage(WM_COMMAND, IDM_QUICKTEXT_INSERT, 0);
    return 0;
}

LRESULT CQuickTextDlg::OnCancelKey(WPARAM, LPARAM)
{
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CQuickTextDlg::OnViewCommand(WPARAM wParam, LPARAM lParam)
{
    // New, Edit and Delete are passed on unchanged: the view carries them out, and wParam still
    // holds the command id.
    if (m_pView)
        m_pView->SendMessage(WM_COMMAND, wParam, lParam);
    return 0;
}

LRESULT CQuickTextDlg::OnActivate(WPARAM wParam, LPARAM)
{
    if (LOWORD(wParam) != WA_ACTIVE)
        return 0;
    const BOOL changed = FitAboveInputPanel();
    // An activation that changed nothing skips the layout. m_bOrientationChanged forces one pass
    // after a turn even when the window height stayed the same.
    if (!Wnd_HasVScroll(m_hWnd) && !m_bOrientationChanged && !changed)
        return 0;
    ComputeRects();
    CreateTitleStrip();
    // The message is handled after this method returns, so it carries the address of a member; a
    // local rectangle would be gone by then.
    if (m_pView)
        m_pView->PostMessage(WM_MMS_INPUT_PANEL_CHANGED, SPI_SETSIPINFO, reinterpret_cast<LPARAM>(&m_rcView));
    m_bOrientationChanged = FALSE;
    return 0;
}

LRESULT CQuickTextDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kSettingOrientation && Ui_IsPortrait() != m_bPortrait) {
        m_bPortrait = Ui_IsPortrait();
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
        // The full-screen setup has just been repeated for the turned screen, so an earlier shrink
        // no longer counts; the next fit may subtract the panel again.
        m_bSipShrunk = FALSE;
        Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
        ComputeRects();
        if (m_pView)
            m_pView->PostMessage(WM_MMS_ORIENTATION_CHANGED, m_bPortrait, reinterpret_cast<LPARAM>(&m_rcView));
        m_bOrientationChanged = TRUE;
        CreateTitleStrip();
        // Replaces the height of the old orientation, which a later FitAboveInputPanel would
        // otherwise restore.
        m_nFullHeight = WindowHeight(m_hWnd);
    } else if (wParam == SPI_SETSIPINFO || wParam == kSettingInputPanelAlt) {
        FitAboveInputPanel();
        ComputeRects();
        if (m_pView)
            m_pView->PostMessage(WM_MMS_INPUT_PANEL_CHANGED, SPI_SETSIPINFO, reinterpret_cast<LPARAM>(&m_rcView));
    }
    return 0;
}

LRESULT CQuickTextDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // The request may come while the view waits in a message box of its
    // own: its windows go now, the object itself with the dialog.
    m_pMenuBar.reset();
    m_pTopStrip.reset();
    const LRESULT result = CBaseDialog::OnCloseRequest(wParam, lParam);
    // Only the entries go here; the list object stays until FreeParts.
    if (m_pTexts)
        m_pTexts->RemoveAll();
    return result;
}
