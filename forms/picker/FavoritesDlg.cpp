/*
 * Runs the favourites chooser as a modal dialog and hands the chosen address back to the caller.
 * OnInitDialog builds the menu bar, the title strip and the list from top to bottom of the setup,
 * and the list then posts WM_MMS_SELECTION_CHANGED whenever the Select button has to be set again.
 * Select, Enter and a pick in the list all end in OnChoose, which stores the address in
 * m_strResult before it closes the dialog. On a turn the bar and the strip are rebuilt, while the
 * list is kept and told its new rectangle.
 */
#include "forms/picker/FavoritesDlg.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/picker/FavoriteList.h"
#include "forms/picker/MediaPicker.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/TopMenu.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Full screen with a Cancel button and the input panel down: nothing here
// is typed, and the panel would hide the lower rows.
constexpr DWORD kChooserFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_CANCELBUTTON;
constexpr int kChooserStripHeight = 20;
constexpr WPARAM kChooserSettingOrientation = 0x3002;

const MSGMAP_ENTRY kChooserFavoritesDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CFavoritesDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CFavoritesDlg::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CFavoritesDlg::OnSelectionChanged>(WM_MMS_SELECTION_CHANGED),
    MsgMap_Message<&CFavoritesDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CFavoritesDlg::OnChoose>(IDM_PICKER_SELECT),
    MsgMap_Command<&CFavoritesDlg::OnCancelKey>(IDM_PICKER_CANCEL),
    MsgMap_End(),
};

}  // namespace

// Empties url first, so it stays empty on FALSE. TRUE takes both IDOK and a non-empty result; url
// may be null when only the answer matters.
BOOL FavoritesDlg_Choose(HWND parent, CString *url)
{
    if (url)
        url->Empty();
    std::unique_ptr<CFavoritesDlg> dialog(new (std::nothrow) CFavoritesDlg);
    if (!dialog)
        return FALSE;
    if (dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent) != IDOK ||
        dialog->m_strResult.IsEmpty())
        return FALSE;
    if (url)
        *url = dialog->m_strResult;
    return TRUE;
}

const MSGMAP CFavoritesDlg::s_messageMap = {&CBaseDialog::s_messageMap, kChooserFavoritesDlgEntries};

CFavoritesDlg::CFavoritesDlg() = default;

// Defined here because the header only declares the classes behind the three pointers, and
// deleting them needs their full types. DetachFromForm undoes the AttachToForm of OnInitDialog.
CFavoritesDlg::~CFavoritesDlg()
{
    DetachFromForm();
    m_pMenuBar.reset();
    m_pTopStrip.reset();
    m_pList.reset();
}

const MSGMAP *CFavoritesDlg::GetMessageMap() const
{
    return &s_messageMap;
}

void CFavoritesDlg::ComputeRects()
{
    TopMenu_SplitClient(m_hWnd, kChooserStripHeight, &m_rcStrip, &m_rcList);
}

// A rebuilt bar knows nothing of the old one's button state, so Select has to be set again
// afterwards through OnSelectionChanged.
void CFavoritesDlg::CreateMenuBar()
{
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar)
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_FAVORITES, nullptr, TRUE, 0, 0);
}

void CFavoritesDlg::CreateTitleStrip()
{
    m_pTopStrip = TopMenu_CreateTitleStrip(m_hWnd, m_rcStrip, Res_LoadUiString(IDS_FAVORITES_TITLE));
}

LRESULT CFavoritesDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    m_bPortrait = Ui_IsPortrait();
    // The strip shows the title; the window carries it too, so that the
    // chooser can be told apart among the form's dialogs.
    ::SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_FAVORITES_TITLE));
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kChooserFlags);
    SHFullScreen(m_hWnd, SHFS_HIDETASKBAR);
    // The rectangles are taken from the client area after the dialog has its full-screen size, and
    // before the strip and the list, which are placed by them.
    ComputeRects();
    CreateMenuBar();
    CreateTitleStrip();
    m_pList.reset(new (std::nothrow) CFavoriteList);
    if (!m_pList)
        return 0;
    if (!m_pList->Create(QVR_Global::GetGlobal()->m_hInstance, m_hWnd, &m_rcList)) {
        m_pList.reset();
        // Ends the dialog as cancelled, so FavoritesDlg_Choose returns FALSE.
        EndDialog(IDCANCEL);
        return 0;
    }
    m_pList->Fill();
    // Select waits for a favourite with an address, also when the list
    // stays empty.
    OnSelectionChanged(0, 0);
    return 0;
}

// Catches up on a turn that came while the dialog was not visible, when OnSettingChange leaves the
// bar alone.
LRESULT CFavoritesDlg::OnSetFocus(WPARAM, LPARAM)
{
    if (m_pMenuBar && m_pMenuBar->MissesScreenWidth()) {
        CreateMenuBar();
        OnSelectionChanged(0, 0);
    }
    return 0;
}

LRESULT CFavoritesDlg::OnSelectionChanged(WPARAM, LPARAM)
{
    if (!m_pMenuBar)
        return 0;
    CString url;
    if (m_pList)
        m_pList->GetSelection(&url);
    m_pMenuBar->EnableButton(IDM_PICKER_SELECT, !url.IsEmpty());
    return 0;
}

// Edit and Delete follow the Select button, so both are grey when the selected favourite has no
// address.
LRESULT CFavoritesDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    if (!menu || !m_pMenuBar)
        return 0;
    const UINT flags = MF_BYCOMMAND | (m_pMenuBar->IsButtonEnabled(IDM_PICKER_SELECT) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, IDM_FAVORITES_EDIT, flags);
    EnableMenuItem(menu, IDM_FAVORITES_DELETE, flags);
    return 0;
}

LRESULT CFavoritesDlg::OnChoose(WPARAM, LPARAM)
{
    // Without a list there is nothing to choose.
    if (!m_pList) {
        EndDialog(IDCANCEL);
        return 0;
    }
    // The selection is read afresh instead of relying on the button's state, since Enter arrives
    // here even while Select is disabled. An empty address leaves the dialog open.
    CString url;
    m_pList->GetSelection(&url);
    if (!url.IsEmpty()) {
        m_strResult = url;
        EndDialog(IDOK);
    }
    return 0;
}

LRESULT CFavoritesDlg::OnOK(WPARAM, LPARAM)
{
    SendMessage(WM_COMMAND, IDM_PICKER_SELECT, 0);
    return 0;
}

LRESULT CFavoritesDlg::OnCancelKey(WPARAM, LPARAM)
{
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CFavoritesDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam != kChooserSettingOrientation || !Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kChooserFlags);
    SHSipPreference(m_hWnd, SIP_DOWN);
    Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
    ComputeRects();
    if (::IsWindowVisible(m_hWnd))
        CreateMenuBar();
    CreateTitleStrip();
    // The message carries the address of m_rcList, not a copy. That works for a posted message
    // because the rectangle is a member of the dialog that owns the list. The list's answer,
    // WM_MMS_SELECTION_CHANGED, also sets Select on the new bar.
    if (m_pList && m_pList->IsWindow())
        m_pList->PostMessage(WM_MMS_ROTATE_LAYOUT, m_bPortrait, reinterpret_cast<LPARAM>(&m_rcList));
    return 0;
}
