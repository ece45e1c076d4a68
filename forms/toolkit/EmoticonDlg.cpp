/*
 * Shows the emoticon set in a full-screen grid and hands the chosen code back through
 * EmoticonDlg_Choose. Opening the dialog and turning the screen both run Layout, which rebuilds
 * the soft keys, title strip and grid but keeps a set already loaded. A pick in the grid, the
 * Select key and Enter end in OnChoose, which stores the focused item's code and closes with 1.
 * Leaving by Cancel or a failed layout closes with another result, and the caller's string stays
 * untouched.
 */
#include "forms/toolkit/EmoticonDlg.h"

#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/EmoticonSet.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/TopMenu.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr int kStripHeight = 20;
constexpr int kCellGap = 2;
// Theme value: the width of a dialog's title in its strip.
constexpr int kThemeTitleWidth = 4;
constexpr int kLargeScreenClass = 1;
constexpr UINT kSoftKeySelect = 40092;
constexpr UINT kSoftKeyCancel = 40151;

// The number of cells the grid is created with; turning the screen changes both values, so the
// grid is made anew.
struct GRID_SHAPE {
    int rows;
    int columns;
};

// The large screen's cells hold the same pictures, so it takes more of them.
GRID_SHAPE ShapeForScreen()
{
    const bool portrait = Ui_IsPortrait() != FALSE;
    if (Ui_GetScreenLayoutClass() == kLargeScreenClass)
        return portrait ? GRID_SHAPE{9, 8} : GRID_SHAPE{6, 11};
    return portrait ? GRID_SHAPE{7, 7} : GRID_SHAPE{5, 9};
}

const MSGMAP_ENTRY kEmoticonDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CEmoticonDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Command<&CEmoticonDlg::OnChoose>(kSoftKeySelect),
    MsgMap_Command<&CEmoticonDlg::OnCancel>(kSoftKeyCancel),
    MsgMap_Command<&CEmoticonDlg::OnChoose>(IDC_EMOTICON_PICKED),
    MsgMap_End(),
};

}  // namespace

CEmoticonPickList::CEmoticonPickList() : CThumbWnd(TRUE, TRUE) {}

void CEmoticonPickList::OnItemActivate()
{
    HWND parent = GetParent();
    // The message has the shape of a menu command, so the dialog's map routes it to OnChoose as it
    // does the Select key. The send is synchronous: OnChoose has run when it returns.
    if (parent)
        ::SendMessageW(parent, WM_COMMAND, IDC_EMOTICON_PICKED, 0);
}

const MSGMAP CEmoticonDlg::s_messageMap = {&CBaseDialog::s_messageMap, kEmoticonDlgEntries};

CEmoticonDlg::CEmoticonDlg()
{
    // Recorded before the first layout so that OnSettingChange has an orientation to compare with.
    m_bPortrait = Ui_IsPortrait();
}

CEmoticonDlg::~CEmoticonDlg()
{
    DetachFromForm();
    m_pMenuBar.reset();
    m_pTopMenu.reset();
    // The grid shows the set's items: it goes first.
    m_pGrid.reset();
    m_pSet.reset();
}

const MSGMAP *CEmoticonDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CEmoticonDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    // EmoticonDlg_Choose then returns FALSE, as for a dialog the user cancelled.
    if (!Layout())
        EndDialog(IDCANCEL);
    return 0;
}

LRESULT CEmoticonDlg::OnOK(WPARAM wParam, LPARAM lParam)
{
    // Like Select, only while there is a code to give back.
    if (!m_pMenuBar || !m_pMenuBar->IsButtonEnabled(kSoftKeySelect))
        return 0;
    return OnChoose(wParam, lParam);
}

LRESULT CEmoticonDlg::OnCancel(WPARAM, LPARAM)
{
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CEmoticonDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    // The layout runs only when the orientation test succeeds; other setting changes leave the
    // windows as they are.
    if (Ui_OrientationChanged(wParam, &m_bPortrait) && !Layout())
        EndDialog(IDCANCEL);
    return 0;
}

LRESULT CEmoticonDlg::OnChoose(WPARAM, LPARAM)
{
    // Stays empty when no item has the focus, the index lies outside the code table or the code
    // has no bytes.
    m_strCode.Empty();
    const int index = m_pGrid ? m_pGrid->GetFocusedItemIndex() : -1;
    if (m_pSet && index >= 0 && index < m_pSet->GetCodeTable().GetCount()) {
        const BYTE *code = nullptr;
        const int length = m_pSet->GetCode(index, &code);
        if (length > 0) {
            WCHAR wide[EMOTICON_CODE_BYTES] = {};
            // The length is passed explicitly, so the code needs no terminating zero. A failed
            // conversion returns 0 characters and gives an empty string.
            const int chars = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(code), length, wide,
                                                  EMOTICON_CODE_BYTES - 1);
            m_strCode = CString(wide, chars > 0 ? chars : 0);
        }
    }
    EndDialog(1);
    return 0;
}

BOOL CEmoticonDlg::Layout()
{
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_CANCELBUTTON);
    // Read after Ui_ShInitDialog, which sizes the dialog to the full screen; an earlier reading
    // would give the strip and grid the old size.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_rcStrip = client;
    m_rcStrip.bottom = client.top + Ui_ScaleY(kStripHeight);
    m_rcGrid = client;
    m_rcGrid.top = m_rcStrip.bottom;

    if (!CreateMenuBar() || !CreateTopMenu())
        return FALSE;
    // A set that fails to load is dropped again, and the dialog still opens, without a grid and
    // with Select disabled. The next layout then tries to load it once more.
    if (!m_pSet) {
        m_pSet.reset(new (std::nothrow) CEmoticonSet);
        CString folder;
        if (m_pSet && !m_pSet->Load(*Config_GetFolder(SETTING_FOLDER_EMOTICON, &folder)))
            m_pSet.reset();
    }
    if (m_pSet) {
        if (!CreateGrid())
            return FALSE;
        ShowWindow(SW_SHOW);
        // The cells could not take the focus while the dialog was hidden.
        m_pGrid->Refresh();
    }
    // OnOK reads this state back, so Enter follows the same condition as the Select key.
    m_pMenuBar->EnableButton(kSoftKeySelect, m_pSet && m_pSet->GetCodeTable().GetCount() > 0);
    return TRUE;
}

BOOL CEmoticonDlg::CreateMenuBar()
{
    // On a new layout the previous bar is destroyed here, before Create makes the new one's
    // window.
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    return m_pMenuBar &&
           m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_EMOTICON_PICKER, nullptr, TRUE, 0, 0);
}

BOOL CEmoticonDlg::CreateTopMenu()
{
    m_pTopMenu.reset(new (std::nothrow) CPTopMenu);
    if (!m_pTopMenu || !m_pTopMenu->Create(Res_GetStringModule(), m_hWnd, &m_rcStrip, u"CPTopMenu"))
        return FALSE;
    m_pTopMenu->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    const CString title = Res_LoadUiString(IDS_EMOTICON_TITLE);
    TOPMENU_ITEM item{};
    item.command = IDS_EMOTICON_TITLE;
    item.text = title;
    item.style = TOPMENU_ALIGN_CENTER;
    // Relative to the strip, hence the origin at 0 and the strip's height as the bottom.
    item.rect = RECT{0, 0, Ui_ScaleX(Theme_GetValue(kThemeTitleWidth)), m_rcStrip.bottom - m_rcStrip.top};
    m_pTopMenu->SetItems(&item, 1);
    m_pTopMenu->ShowWindow(SW_SHOW);
    m_pTopMenu->UpdateWindow();
    return TRUE;
}

BOOL CEmoticonDlg::CreateGrid()
{
    const GRID_SHAPE shape = ShapeForScreen();
    m_pGrid.reset(new (std::nothrow) CEmoticonPickList);
    // The grid gets a plain pointer while m_pSet keeps the ownership, so the set must stay in
    // place as long as this grid shows it.
    return m_pGrid && m_pGrid->Create(m_hWnd, &m_rcGrid, Res_GetStringModule(), shape.rows, shape.columns) &&
           m_pGrid->SetFileList(m_pSet.get(), 0, Ui_ScaleX(kCellGap), TRUE);
}

BOOL EmoticonDlg_Choose(HWND parent, CString *code)
{
    if (!parent || !IsWindow(parent))
        return FALSE;
    auto *dialog = new (std::nothrow) CEmoticonDlg;
    if (!dialog)
        return FALSE;
    const int result = dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent);
    // Copied before the delete, because the code lives in the dialog object.
    if (result == 1 && code)
        *code = dialog->m_strCode;
    delete dialog;
    return result == 1;
}
