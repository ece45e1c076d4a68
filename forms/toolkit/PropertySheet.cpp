/*
 * Runs the platform's property sheet with page objects behind its windows. DoModal copies the
 * pages' records into an array, marks the sheet as running and stays in PropertySheetW until the
 * sheet closes. Meanwhile PageCallback notes which page is about to be made, PageDialogProc ties
 * that object to its new window, and SheetCallback subclasses the sheet. These steps meet in one
 * static SHEET_STATE without a lock, so sheets must run on one thread.
 */
#include "forms/toolkit/PropertySheet.h"

#include <utility>

#include "core/framework/FrameworkDialogs.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"

namespace {

constexpr int kSheetVersion = 0x20E;
// The platform's title buffer of PSCB_GETTITLE, terminator included.
constexpr int kTitleBufferLength = 260;
constexpr int kInputPanelGap = 23;
// PSH_PROPSHEETPAGE makes the platform read ppsp as an array of page records; without
// PSH_USECALLBACK it would not call SheetCallback.
constexpr DWORD kSheetFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_MAXIMIZE;

// What the running sheet shares with the platform's callbacks, which carry
// no object of their own.
struct SHEET_STATE {
    CString caption;
    // The platform's own procedure of the sheet window, to which SheetWndProc passes messages on.
    WNDPROC previousSheetProc = nullptr;
    // Set at PSPCB_CREATE and cleared once the page has its window, or when the page is released
    // first.
    CPropertyPage *pageBeingCreated = nullptr;
    // The innermost sheet inside DoModal, null while none runs.
    CPropertySheet *running = nullptr;
};

SHEET_STATE &Sheet()
{
    static SHEET_STATE state;
    return state;
}

// Sent, not posted, so the form has dealt with the change before the sheet goes on. A sheet
// reports its window and 1 when it opens, and 0, 0 when it is destroyed.
void TellForm(WPARAM dialog, LPARAM active)
{
    if (HWND form = QVR_Global::GetGlobal()->m_hFormWnd)
        SendMessageW(form, WM_MMS_DIALOG_ACTIVE, dialog, active);
}

void PutTabsAtBottom(HWND sheet)
{
    auto tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    if (tabs)
        SetWindowLongW(tabs, GWL_STYLE, LONG(GetWindowLongW(tabs, GWL_STYLE) | TCS_BOTTOM));
}

const MSGMAP_ENTRY kPageEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPropertyPage::OnNotify>(WM_NOTIFY),
    MsgMap_End(),
};

}  // namespace

// ---- CPropertyPage -----------------------------------------------------------

const MSGMAP CPropertyPage::s_messageMap = {&CBaseDialog::s_messageMap, kPageEntries};

CPropertyPage::CPropertyPage(UINT templateId, UINT titleId) : m_psp{}
{
    InitPageHeader(templateId, titleId);
}

CPropertyPage::~CPropertyPage()
{
    DetachFromForm();
    // The bar is made in OnInitPage, so a page whose window was never created has null here, which
    // delete accepts.
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
}

void CPropertyPage::InitPageHeader(UINT templateId, UINT titleId)
{
    m_psp = PROPSHEETPAGEW{};
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_USECALLBACK;
    // With a template id of 0 the record has no template yet; m_psp must be given one before
    // BuildPageArray copies it.
    if (templateId) {
        m_psp.hInstance = Res_GetStringModule();
        m_psp.pszTemplate = MAKEINTRESOURCEW(templateId);
    }
    m_psp.pfnDlgProc = &CPropertyPage::PageDialogProc;
    m_psp.pfnCallback = &CPropertyPage::PageCallback;
    // This is how PageCallback gets back from the record to the object, so a page must not move or
    // die while a sheet uses it.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (titleId) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_strTitle = Res_LoadUiString(titleId);
        // The record points into m_strTitle and its copies share that pointer, so the string must
        // stay unchanged while the sheet is up.
        m_psp.pszTitle = m_strTitle;
    }
}

LRESULT CPropertyPage::DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Once PageDialogProc has replaced the window's procedure, unhandled messages must go to the
    // saved one, or the page would lose its dialog behaviour.
    if (m_pfnDialogWndProc)
        return CallWindowProcW(m_pfnDialogWndProc, hwnd, msg, wParam, lParam);
    return CBaseDialog::DefWindowProc(hwnd, msg, wParam, lParam);
}

const MSGMAP *CPropertyPage::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnApply()
{
    // OK does the page's work; ending is the sheet's, once every page has
    // agreed, so a page after this one may still refuse.
    const BOOL outer = std::exchange(m_bApplying, TRUE);
    // OnOK may end in EndDialog(IDOK), which does nothing while m_bApplying is set.
    OnOK(0, 0);
    // The earlier value is put back instead of FALSE, so a nested apply does not clear the flag
    // for the outer one.
    m_bApplying = outer;
    return TRUE;
}

void CPropertyPage::EndDialog(int result)
{
    // Only IDOK is held back; any other result still ends the dialog, even during an apply.
    if (m_bApplying && result == IDOK)
        return;
    CBaseDialog::EndDialog(result);
}

void CPropertyPage::OnInitPage()
{
    AttachToForm();
    // The bar is made once, even if the page is initialised again.
    if (!m_pMenuBar) {
        m_pMenuBar = new CMenuBar;
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, 0, nullptr, FALSE, 0, 0);
    }
    // The page lays itself out once it is in place.
    PostMessage(WM_SETTINGCHANGE, 0, 0);
}

LRESULT CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (!header)
        return 0;
    LRESULT result = 0;
    switch (header->code) {
    case PSN_SETACTIVE:
        OnSetActive();
        break;
    case PSN_KILLACTIVE:
        OnKillActive();
        break;
    case PSN_APPLY:
        // An override of OnApply that returns FALSE keeps the sheet open on this page.
        result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        break;
    case PSN_HELP:
        SendMessage(WM_HELP, 0, 0);
        break;
    default:
        break;
    }
    // The platform's procedure sees each notification after the page has handled it. Its return
    // value is dropped so that the answer to PSN_APPLY is the page's own.
    DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
    return result;
}

void CPropertyPage::FitAboveInputPanel()
{
    HWND sheet = GetParent();
    if (!::IsWindow(m_hWnd) || !::IsWindow(sheet))
        return;
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0))
        return;
    Ui_InitScreenDpi();
    RECT sheetRect{}, pageRect{};
    ::GetWindowRect(sheet, &sheetRect);
    ::GetWindowRect(m_hWnd, &pageRect);
    // With the input panel up the page must end above the panel's top edge; with it down the
    // panel's bottom edge is the limit.
    int bottom = (sip.fdwFlags & SIPF_ON) ? sip.rcSipRect.top : sip.rcSipRect.bottom;
    // Screen coordinates: with the panel's top at 200 and no scaling, the page ends at 200 - 23 =
    // 177.
    RECT fitted{sheetRect.left, pageRect.top, sheetRect.right, bottom - Ui_ScaleY(kInputPanelGap)};
    // The page is a child of the sheet, so MoveWindow expects coordinates relative to the sheet's
    // client area.
    Ui_ScreenToClientRect(sheet, &fitted);
    MoveWindow(m_hWnd, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top, TRUE);
}

INT_PTR CPropertyPage::PageDialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM)
{
    CPropertyPage *page = Sheet().pageBeingCreated;
    // Messages that arrive before WM_INITDIALOG get FALSE, the dialog's default handling. So do
    // later ones, which still come here by way of the saved procedure.
    if (msg != WM_INITDIALOG || !page)
        return FALSE;
    page->m_hWnd = hwnd;
    // The object pointer is stored before the procedure is exchanged, so the new procedure never
    // runs for this window without it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page));
    page->m_pfnDialogWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CBaseWnd::GetWindowProc())));
    page->OnInitPage();
    // Cleared so that the next WM_INITDIALOG cannot bind another window to this page.
    Sheet().pageBeingCreated = nullptr;
    return TRUE;
}

UINT CPropertyPage::PageCallback(HWND, UINT msg, PROPSHEETPAGEW *page)
{
    switch (msg) {
    case PSPCB_CREATE:
        Sheet().pageBeingCreated = reinterpret_cast<CPropertyPage *>(page->lParam);
        // A 0 here would make the platform refuse the page.
        return 1;
    case PSPCB_RELEASE:
        // A page released before its window was initialised must not leave its pointer behind for
        // the next page.
        if (Sheet().pageBeingCreated == reinterpret_cast<CPropertyPage *>(page->lParam))
            Sheet().pageBeingCreated = nullptr;
        return 0;
    default:
        return 0;
    }
}

// ---- CPropertySheet ----------------------------------------------------------

CPropertySheet::CPropertySheet(UINT captionId, HWND parent, UINT startPage) : m_psh{}
{
    // PSCB_GETTITLE reads the caption from the shared state, so the title shown is that of the
    // sheet constructed last.
    Sheet().caption = Res_LoadUiString(captionId);
    InitHeader(parent, startPage);
}

CPropertySheet::~CPropertySheet()
{
    if (Sheet().running == this)
        Sheet().running = nullptr;
    // The platform's sheet owns its window; it is gone once DoModal returns.
    m_hWnd = nullptr;
}

void CPropertySheet::InitHeader(HWND parent, UINT startPage)
{
    m_psh = PROPSHEETHEADERW{};
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = kSheetFlags;
    m_psh.hwndParent = parent;
    m_psh.hInstance = Res_GetStringModule();
    m_psh.nStartPage = startPage;
    m_psh.pfnCallback = &CPropertySheet::SheetCallback;
}

void CPropertySheet::AddPage(CPropertyPage *page)
{
    // The destructor deletes no pages; whoever made them keeps them alive until the sheet is done.
    m_pages.push_back(page);
    // Before the sheet is up the list is enough, because DoModal builds the array from it. A
    // running sheet has to be sent the page.
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    HPROPSHEETPAGE added = CreatePropertySheetPageW(&page->m_psp);
    // The sheet takes over the handle when it accepts the page; a refused one must be destroyed
    // here or it would leak.
    if (added && !SendMessageW(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(added)))
        DestroyPropertySheetPage(added);
}

void CPropertySheet::BuildPageArray()
{
    // Emptied first so that a second DoModal does not list each page twice.
    m_pageRecords.clear();
    for (CPropertyPage *page : m_pages)
        m_pageRecords.push_back(page->m_psp);
    m_psh.nPages = UINT(m_pageRecords.size());
    // Taken after the last push_back, since growing the vector may move its records.
    m_psh.ppsp = m_pageRecords.data();
}

INT_PTR CPropertySheet::DoModal()
{
    BuildPageArray();
    // Remembered so that a sheet opened from within another hands the running mark back when it
    // closes.
    CPropertySheet *outer = Sheet().running;
    Sheet().running = this;
    INT_PTR result = PropertySheetW(&m_psh);
    Sheet().running = outer;
    m_hWnd = nullptr;
    return result;
}

int CPropertySheet::SheetCallback(HWND hwnd, UINT msg, LPARAM lParam)
{
    switch (msg) {
    case PSCB_INITIALIZED:
        TellForm(reinterpret_cast<WPARAM>(hwnd), 1);
        if (CPropertySheet *sheet = Sheet().running)
            sheet->m_hWnd = hwnd;
        // From here on the sheet's messages pass through SheetWndProc, which needs this saved
        // procedure to forward them.
        Sheet().previousSheetProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CPropertySheet::SheetWndProc)));
        PutTabsAtBottom(hwnd);
        return 0;
    case PSCB_GETVERSION:
        return kSheetVersion;
    case PSCB_GETTITLE:
        if (lParam)
            lstrcpynW(reinterpret_cast<LPWSTR>(lParam), Sheet().caption, kTitleBufferLength);
        return 0;
    default:
        return 0;
    }
}

LRESULT CPropertySheet::SheetWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MMS_CLOSE) {
        // Closing goes through the Cancel command, so the platform ends the sheet as if the user
        // had cancelled.
        SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    if (msg == WM_DESTROY) {
        TellForm(0, 0);
        // The handle is compared so that the end of one sheet window does not unbind an object
        // that holds another.
        if (CPropertySheet *sheet = Sheet().running; sheet && sheet->m_hWnd == hwnd)
            sheet->m_hWnd = nullptr;
    }
    return CallWindowProcW(Sheet().previousSheetProc, hwnd, msg, wParam, lParam);
}
