/*
 * Puts a title strip, a grid of templates and a bottom band with a check box on a full-screen
 * dialog, over a template store opened in OnInitDialog. OK, cancel and close tell the parent by
 * posted messages and leave the window standing, so GetSelection can still be asked afterwards;
 * only OK in a modal run ends the dialog here. ComputeRects has to run before anything is placed,
 * both at the start and after a turn of the screen. The grid works on the dialog's store, which
 * therefore has to outlive it.
 */
#include "forms/compose/TemplateChooserDlg.h"

#include <algorithm>
#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeConfig.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/compose/SubAlbumWnd.h"
#include "forms/compose/TemplateStore.h"
#include "forms/compose/TemplateWnd.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/TopMenu.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"

namespace {

// Full screen with the input panel down and the title bar's cancel button.
constexpr DWORD kChooserInitFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_CANCELBUTTON;
constexpr int kStripHeight = 20;
constexpr int kBandHeight = 20;
constexpr int kStripTextLeft = 8;
constexpr int kCheckHeight = 20;
constexpr int kCheckFontKind = 0;
constexpr int kCheckPoints = 12;
constexpr UINT kStripCommand = 1;
constexpr UINT kCancelForNew = 1143;
constexpr WPARAM kSettingOrientation = 0x3002;

const MSGMAP_ENTRY kTemplateChooserEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CTemplateChooserDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CTemplateChooserDlg::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CTemplateChooserDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Command<&CTemplateChooserDlg::OnOK>(IDM_PICKER_SELECT),
    MsgMap_Command<&CTemplateChooserDlg::OnCancel>(IDM_PICKER_CANCEL),
    MsgMap_Message<&CTemplateChooserDlg::OnCtlColorStatic>(WM_CTLCOLORSTATIC),
    MsgMap_End(),
};

BOOL TemplateChangeUnderWay()
{
    const CMMSGlobal *global = Forms_GetMMSGlobal();
    // Without the global object this counts as no change.
    return global && global->m_bTemplateChange;
}

}  // namespace

const MSGMAP CTemplateChooserDlg::s_messageMap = {&CBaseDialog::s_messageMap, kTemplateChooserEntries};

const MSGMAP *CTemplateChooserDlg::GetMessageMap() const
{
    return &s_messageMap;
}

CTemplateChooserDlg::CTemplateChooserDlg() = default;

CTemplateChooserDlg::~CTemplateChooserDlg()
{
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    delete m_pTopStrip;
    m_pTopStrip = nullptr;
    // The grid holds a pointer to the store, so it goes before the store does.
    delete m_pGrid;
    m_pGrid = nullptr;
    delete m_pStore;
    m_pStore = nullptr;
    if (m_hCheckFont)
        DeleteObject(m_hCheckFont);
    m_hCheckFont = nullptr;
}

BOOL CTemplateChooserDlg::Show(HWND parent, HINSTANCE module, LPCWSTR customName)
{
    if (!parent)
        return FALSE;
    // Tells OnOK to post its result, since EndDialog is for modal dialogs. This and the name are
    // set before Create because WM_INITDIALOG arrives during that call and the store is opened
    // with the name there.
    m_bModal = FALSE;
    m_strCustomName = customName ? customName : u"";
    return Create(module, parent, IDD_TEMPLATE_CHOOSER);
}

void CTemplateChooserDlg::ComputeRects()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_rcStrip = client;
    // With a client area 300 high at scale 1, the strip is 0 to 20, the grid 20 to 280 and the
    // band the last 20 rows.
    m_rcStrip.bottom = client.top + Ui_ScaleY(kStripHeight);
    m_rcGrid = client;
    m_rcGrid.top = m_rcStrip.bottom;
    // On a very low screen the grid shrinks to height 0 instead of turning upside down.
    m_rcGrid.bottom = std::max(m_rcGrid.top, client.bottom - Ui_ScaleY(kBandHeight));
}

BOOL CTemplateChooserDlg::CreateMenuBar()
{
    // Called again after each turn, so the former bar is freed first. If the allocation fails the
    // member is null, not dangling; if Create fails the object stays in it for the next call or
    // the destructor to free.
    delete m_pMenuBar;
    m_pMenuBar = new (std::nothrow) CMenuBar;
    if (!m_pMenuBar)
        return FALSE;
    if (!m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_EMOTICON_PICKER, nullptr, TRUE, 0, 0))
        return FALSE;
    m_pMenuBar->Show(SW_SHOW);
    return TRUE;
}

void CTemplateChooserDlg::PlaceStrip()
{
    // A strip that could not be created is passed over, and the chooser runs without a title.
    if (!m_pTopStrip || !m_pTopStrip->IsWindow())
        return;
    ::MoveWindow(m_pTopStrip->m_hWnd, m_rcStrip.left, m_rcStrip.top, m_rcStrip.right - m_rcStrip.left,
                 m_rcStrip.bottom - m_rcStrip.top, TRUE);
    const CString title = Res_LoadUiString(IDS_TEMPLATE_CHOOSER_TITLE);
    TOPMENU_ITEM item{};
    item.command = kStripCommand;
    item.text = title;
    item.style = TOPMENU_ALIGN_CENTER;
    // Relative to the strip, so it starts at 0. Its right edge is the strip's width, which a turn
    // changes, so the item is set anew with each move.
    item.rect = RECT{Ui_ScaleX(kStripTextLeft), 0, m_rcStrip.right - m_rcStrip.left, m_rcStrip.bottom - m_rcStrip.top};
    m_pTopStrip->SetItems(&item, 1);
}

void CTemplateChooserDlg::LayOutBottomBand()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The line is one unscaled pixel high and sits just above the grid's lower edge: for a grid
    // ending at 280 at scale 1 it is at 278.
    if (HWND separator = ::GetDlgItem(m_hWnd, IDC_TEMPLATE_SEPARATOR))
        ::MoveWindow(separator, client.left, m_rcGrid.bottom - Ui_ScaleY(2), client.right - client.left, 1, TRUE);
    if (HWND check = ::GetDlgItem(m_hWnd, IDC_TEMPLATE_ALWAYS_CUSTOM)) {
        // In a client area of 240 by 300 at scale 1 the check box gets left 1, top 279, width 238
        // and height 20, which leaves a margin of 1 at the sides and below.
        const int left = client.left + Ui_ScaleX(1);
        const int bottom = client.bottom - Ui_ScaleY(1);
        ::MoveWindow(check, left, bottom - Ui_ScaleY(kCheckHeight), client.right - Ui_ScaleX(1) - left,
                     Ui_ScaleY(kCheckHeight), TRUE);
    }
}

LRESULT CTemplateChooserDlg::OnInitDialog(WPARAM, LPARAM)
{
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kChooserInitFlags);
    m_bPortrait = Ui_IsPortrait();
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_TEMPLATE_CHOOSER_TITLE));

    m_pStore = new (std::nothrow) CTemplateStore;
    // The dialog stays up without strip, grid or menu bar, which is why the other methods test
    // those pointers before use.
    if (!m_pStore)
        return 1;
    CString folder;
    Config_GetFolder(SETTING_FOLDER_TEMPLATES, &folder);
    m_pStore->Open(folder, m_strCustomName, Template_GetIndexFileName(folder));

    CreateMenuBar();
    // The client area is measured only now, after the dialog has been brought to full screen.
    ComputeRects();

    m_pTopStrip = new (std::nothrow) CPTopMenu;
    if (m_pTopStrip && m_pTopStrip->Create(Res_GetStringModule(), m_hWnd, &m_rcStrip, u"CPTopMenu")) {
        PlaceStrip();
        m_pTopStrip->ShowWindow(SW_SHOW);
    }

    // Made after the store has been opened, as it is given the store to work on.
    m_pGrid = new (std::nothrow) CTemplateWnd(m_pStore);
    if (m_pGrid && m_pGrid->Create(Res_GetStringModule(), m_hWnd, &m_rcGrid)) {
        m_pGrid->ShowWindow(SW_SHOW);
        m_pGrid->UpdateWindow();
    }

    LayOutBottomBand();
    // The box starts from the saved setting; StoreCheckBox writes it back on OK and on cancel.
    if (HWND check = ::GetDlgItem(m_hWnd, IDC_TEMPLATE_ALWAYS_CUSTOM)) {
        ::SendMessageW(check, BM_SETCHECK, Config_GetAlwaysChooseCustom() ? BST_CHECKED : BST_UNCHECKED, 0);
        if (CResModule *resources = Res_GetProcessModule())
            m_hCheckFont = resources->CreateFont(kCheckFontKind, TRUE, kCheckPoints, FALSE);
        // Without the font the check box keeps the one it has. The box does not own a font set
        // this way, so the destructor deletes it.
        if (m_hCheckFont)
            ::SendMessageW(check, WM_SETFONT, WPARAM(m_hCheckFont), TRUE);
    }
    return 1;
}

LRESULT CTemplateChooserDlg::OnSetFocus(WPARAM, LPARAM)
{
    if (m_pGrid && m_pGrid->IsWindow()) {
        // The selected cell's own window gets the keys. With nothing selected, or a cell that has
        // no window, the grid takes them.
        if (TEMPLATE_CELL *cell = m_pGrid->CellOfItem(m_pGrid->m_nSelected); cell && cell->pView)
            cell->pView->SetFocus();
        else
            m_pGrid->SetFocus();
    }
    return 0;
}

LRESULT CTemplateChooserDlg::OnActivate(WPARAM wParam, LPARAM)
{
    // The grid, not the check box, takes the keys when the chooser comes up.
    if (LOWORD(wParam) != WA_INACTIVE)
        OnSetFocus(0, 0);
    return 0;
}

LRESULT CTemplateChooserDlg::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
    // The brush returned fills the control's background, so the separator, a static one pixel
    // high, shows as a black line. Stock brushes need no freeing, so they can be handed out at
    // each call.
    if (HWND(lParam) == ::GetDlgItem(m_hWnd, IDC_TEMPLATE_SEPARATOR))
        return LRESULT(GetStockObject(BLACK_BRUSH));
    return LRESULT(GetStockObject(WHITE_BRUSH));
}

BOOL CTemplateChooserDlg::GetSelection(CString *contentPath, CString *name) const
{
    // With no grid or no selected cell both strings stay as they were, and the result is TRUE all
    // the same; a caller that needs to know has to clear them first. Either pointer may be null
    // when that string is not wanted.
    const TEMPLATE_CELL *cell = m_pGrid ? m_pGrid->SelectedCell() : nullptr;
    if (cell) {
        if (contentPath)
            *contentPath = cell->strContentPath;
        if (name)
            *name = cell->strName;
    }
    return TRUE;
}

void CTemplateChooserDlg::StoreCheckBox()
{
    const LRESULT state = ::SendDlgItemMessageW(m_hWnd, IDC_TEMPLATE_ALWAYS_CUSTOM, BM_GETCHECK, 0, 0);
    // Any state other than checked is saved as 0.
    Config_SetAlwaysChooseCustom(state == BST_CHECKED ? 1 : 0);
}

LRESULT CTemplateChooserDlg::OnOK(WPARAM, LPARAM)
{
    StoreCheckBox();
    // Only the modal run ends here. Otherwise the window stays and the parent is told, with lParam
    // saying whether a template change is under way.
    if (m_bModal) {
        EndDialog(IDOK);
        return 0;
    }
    if (HWND parent = GetParent(); parent && ::IsWindow(parent))
        ::PostMessageW(parent, WM_MMS_TEMPLATE_CHOSEN, 0, TemplateChangeUnderWay());
    return 0;
}

LRESULT CTemplateChooserDlg::OnCancel(WPARAM, LPARAM)
{
    // The check box is a setting of its own, so it is kept even when the choice of template is
    // dropped.
    StoreCheckBox();
    if (HWND parent = GetParent(); parent && ::IsWindow(parent)) {
        // Giving up a change of template has its own message; in the other case the parent gets a
        // command, as if from one of its own menus.
        if (TemplateChangeUnderWay())
            ::PostMessageW(parent, WM_MMS_TEMPLATE_CHANGE_ABANDONED, 0, 0);
        else
            ::PostMessageW(parent, WM_COMMAND, kCancelForNew, 0);
    }
    // Cleared in both cases, also when there was no parent to tell.
    if (CMMSGlobal *global = Forms_GetMMSGlobal())
        global->m_bTemplatePending = FALSE;
    return 0;
}

LRESULT CTemplateChooserDlg::OnCloseRequest(WPARAM, LPARAM)
{
    // Closing is left to the parent. The message is posted, so this handler has returned before
    // the parent acts on it.
    if (HWND parent = GetParent(); parent && ::IsWindow(parent))
        ::PostMessageW(parent, WM_MMS_CLOSE, 0, 0);
    return 0;
}

LRESULT CTemplateChooserDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    // Other settings, the input panel among them, leave the layout alone. The orientation is
    // compared with m_bPortrait, which goes to the grid below.
    if (wParam != kSettingOrientation || !Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    // The same order as at the start: full screen, menu bar, rectangles, then the windows placed
    // from them. Placing anything before ComputeRects would use the sizes from before the turn.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kChooserInitFlags);
    CreateMenuBar();
    ComputeRects();
    PlaceStrip();
    if (m_pGrid && m_pGrid->IsWindow()) {
        ::MoveWindow(m_pGrid->m_hWnd, m_rcGrid.left, m_rcGrid.top, m_rcGrid.right - m_rcGrid.left,
                     m_rcGrid.bottom - m_rcGrid.top, TRUE);
        // Posted, so the grid deals with the turn after it has its new size and this handler is
        // done.
        m_pGrid->PostMessage(WM_MMS_ORIENTATION_CHANGED, m_bPortrait, 0);
    }
    LayOutBottomBand();
    return 0;
}
