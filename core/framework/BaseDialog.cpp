/*
 * Runs dialogs built from resource templates on the framework's shared window procedure. DoModal
 * and Create pass a block holding the object as the creation parameter; CBaseWnd::WindowProc ties
 * the object to the window on WM_INITDIALOG, and later messages reach the members through the map
 * below. AttachToForm and DetachFromForm tell the form window about the dialog and share
 * m_bAttached; neither DoModal nor Create calls them.
 */
#include "core/framework/BaseDialog.h"

#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"

namespace {

// The two command entries are found by CBaseWnd::OnCommand, the message entries by
// DispatchMessage. The members are virtual except OnCtlColorBtnMessage, which forwards to the
// virtual OnCtlColorBtn, so a derived dialog can override them without a map entry of its own.
const MSGMAP_ENTRY kEntries[] = {
    MsgMap_First(),
    MsgMap_Command<&CBaseDialog::OnOK>(IDOK),
    MsgMap_Command<&CBaseDialog::OnCancel>(IDCANCEL),
    MsgMap_Message<&CBaseDialog::OnCtlColorBtnMessage>(WM_CTLCOLORBTN),
    MsgMap_Message<&CBaseDialog::OnSettingChange>(WM_SETTINGCHANGE),
    MsgMap_Message<&CBaseDialog::OnCloseRequest>(WM_MMS_CLOSE),
    MsgMap_End(),
};

// What WM_INITDIALOG's parameter points at: the window procedure takes the
// object from its first word.
struct DIALOG_BLOCK {
    // Must stay the first member, because the window procedure reads a bare object pointer from
    // the block's address.
    CBaseDialog *object;
    UINT_PTR templateId;
};

// Counts a modal dialog for as long as the scope lasts, so that every return from DoModal takes
// the count back. The interlocked calls keep the count right when several threads run dialogs.
class ModalCount {
public:
    ModalCount() { InterlockedIncrement(&QVR_Global::GetGlobal()->m_nModalDialogs); }
    ~ModalCount() { InterlockedDecrement(&QVR_Global::GetGlobal()->m_nModalDialogs); }
    ModalCount(const ModalCount &) = delete;
    ModalCount &operator=(const ModalCount &) = delete;
};

INT_PTR FrameworkDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CBaseWnd::WindowProc(hwnd, msg, wParam, lParam);
}

// Null when any step fails. The template lies in the loaded module's resource data, so the caller
// has nothing to free.
const DLGTEMPLATE *LoadDialogTemplate(HINSTANCE module, UINT templateId)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    return static_cast<const DLGTEMPLATE *>(loaded ? LockResource(loaded) : nullptr);
}

}  // namespace

const MSGMAP CBaseDialog::s_messageMap = {&CBaseWnd::s_messageMap, kEntries};

CBaseDialog::CBaseDialog() : m_bPortrait(Ui_IsPortrait()) {}

CBaseDialog::~CBaseDialog()
{
    if (m_hBrush)
        DeleteObject(m_hBrush);
    m_hBrush = nullptr;
}

LRESULT CBaseDialog::DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const MSGMAP *CBaseDialog::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CBaseDialog::AttachToForm()
{
    HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    if (!m_hWnd || !IsWindow(m_hWnd) || !form)
        return FALSE;
    SendMessageW(form, WM_MMS_DIALOG_ACTIVE, WPARAM(m_hWnd), 1);
    m_bAttached = TRUE;
    return TRUE;
}

BOOL CBaseDialog::DetachFromForm()
{
    // A close request destroys the window before the destructor detaches,
    // and the form must still hear that the dialog went.
    HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    if (!m_bAttached || !form)
        return FALSE;
    // Cleared before the message is sent, so that a second detach made while the form handles it
    // finds nothing to do.
    m_bAttached = FALSE;
    SendMessageW(form, WM_MMS_DIALOG_ACTIVE, 0, 0);
    return TRUE;
}

void CBaseDialog::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
}

LRESULT CBaseDialog::OnOK(WPARAM, LPARAM)
{
    EndDialog(IDOK);
    return 0;
}

LRESULT CBaseDialog::OnCancel(WPARAM, LPARAM)
{
    EndDialog(IDCANCEL);
    return 0;
}

HBRUSH CBaseDialog::OnCtlColorBtn(HDC dc, HWND button)
{
    if (SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED)
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    return m_hBrush;
}

LRESULT CBaseDialog::OnSettingChange(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CBaseDialog::OnCloseRequest(WPARAM, LPARAM)
{
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    // Cleared so that the base destructor does not destroy the window again. m_bAttached stays as
    // it is, which lets a later DetachFromForm still tell the form.
    m_hWnd = nullptr;
    return 0;
}

LRESULT CBaseDialog::OnCtlColorBtnMessage(WPARAM wParam, LPARAM lParam)
{
    return LRESULT(OnCtlColorBtn(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
}

void CBaseDialog::MakeWhiteBrush()
{
    if (!m_hBrush)
        m_hBrush = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
}

int CBaseDialog::DoModal(HINSTANCE module, UINT templateId, HWND parent)
{
    // Made before the window exists, because OnCtlColorBtn hands this brush out as soon as a
    // button is painted.
    MakeWhiteBrush();
    ModalCount counted;
    const DLGTEMPLATE *dialogTemplate = LoadDialogTemplate(module, templateId);
    if (!dialogTemplate)
        return -1;
    // The block can live on the stack: the call below returns only when the dialog has ended.
    DIALOG_BLOCK block{this, templateId};
    return int(DialogBoxIndirectParamW(module, dialogTemplate, parent, &FrameworkDialogProc, LPARAM(&block)));
}

BOOL CBaseDialog::Create(HINSTANCE module, HWND parent, UINT templateId)
{
    MakeWhiteBrush();
    const DLGTEMPLATE *dialogTemplate = LoadDialogTemplate(module, templateId);
    if (!dialogTemplate)
        return FALSE;
    // WM_INITDIALOG reads the block before the call returns.
    DIALOG_BLOCK block{this, templateId};
    // WindowProc has already set m_hWnd during WM_INITDIALOG; this assignment also makes it null
    // when creation fails. OnCreate therefore runs after WM_INITDIALOG has been handled.
    m_hWnd = CreateDialogIndirectParamW(module, dialogTemplate, parent, &FrameworkDialogProc, LPARAM(&block));
    if (!m_hWnd)
        return FALSE;
    return OnCreate();
}
