/*
 * Implements three small modal dialogs and the functions that show the first two and turn their
 * outcome into a plain int. Each class has its own message table, chained to the one of
 * CBaseDialog. WM_INITDIALOG attaches the dialog to the form, makes the face brush and places the
 * window; the destructor detaches it and deletes the brush. A show function fills the dialog's
 * fields before DoModal, reads its results afterwards and only then deletes it.
 */
#include "core/framework/FrameworkDialogs.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"

namespace {

constexpr int kCaptionBlanks = 40;
constexpr UINT kRotation = 0x3002;

HBRUSH FaceBrush()
{
    return CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
}

RECT WindowRect(HWND hwnd)
{
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
}

void MoveWindowTo(HWND hwnd, int left, int top, int width, int height)
{
    // SWP_NOACTIVATE matters here, because a change of activation can end these dialogs.
    // SWP_NOZORDER makes the null window argument ignored.
    SetWindowPos(hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOnScreen(HWND hwnd, int width, int height)
{
    // A dialog 200 wide on a screen 240 wide gets left 20. One 300 wide gets -30, so it is cut
    // equally on both sides.
    MoveWindowTo(hwnd, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                 width, height);
}

void DeleteBrush(HBRUSH *brush)
{
    // The caller's handle is cleared as well, so a second call does nothing.
    if (*brush)
        DeleteObject(*brush);
    *brush = nullptr;
}

void HideControl(HWND dialog, int id)
{
    if (HWND control = GetDlgItem(dialog, id))
        ShowWindow(control, SW_HIDE);
}

// The command entry names the base class's virtual method; calling it through the member pointer
// reaches the override in CMessageDialog.
const MSGMAP_ENTRY kMessageEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMessageDialog::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CMessageDialog::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CMessageDialog::OnCtlColorFace>(WM_CTLCOLORBTN),
    MsgMap_Message<&CBaseWnd::OnCommand>(WM_COMMAND),
    MsgMap_End(),
};

// All five buttons share one handler, which tells them apart by the id in the low word of wParam.
// A button missing from this table would not set m_nResult.
const MSGMAP_ENTRY kChoiceEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CChoiceDialog::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CChoiceDialog::OnCtlColorFace>(WM_CTLCOLORBTN),
    MsgMap_Message<&CChoiceDialog::OnActivate>(WM_ACTIVATE),
    MsgMap_Command<&CChoiceDialog::OnButton>(IDC_CHOICE_RETRIEVE),
    MsgMap_Command<&CChoiceDialog::OnButton>(IDC_CHOICE_KEEP),
    MsgMap_Command<&CChoiceDialog::OnButton>(IDC_CHOICE_DELETE),
    MsgMap_Command<&CChoiceDialog::OnButton>(IDC_CHOICE_LATER),
    MsgMap_Command<&CChoiceDialog::OnButton>(IDC_CHOICE_SKIP),
    MsgMap_End(),
};

const MSGMAP_ENTRY kSimpleEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSimpleDialog::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CSimpleDialog::OnCtlColorFace>(WM_CTLCOLORBTN),
    MsgMap_Message<&CBaseWnd::OnCommand>(WM_COMMAND),
    MsgMap_End(),
};

}  // namespace

// ---- CMessageDialog ----------------------------------------------------------

const MSGMAP CMessageDialog::s_messageMap = {&CBaseDialog::s_messageMap, kMessageEntries};

CMessageDialog::~CMessageDialog()
{
    DetachFromForm();
    DeleteBrush(&m_hFaceBrush);
}

const MSGMAP *CMessageDialog::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CMessageDialog::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    m_hFaceBrush = FaceBrush();
    SetDlgItemTextW(m_hWnd, IDC_MESSAGE_TEXT, m_strText);
    SetWindowTextW(m_hWnd, m_strCaption);
    // Remembered so that OnSettingChange can tell a real rotation from other setting changes.
    m_bPortrait = Ui_IsPortrait();
    Layout();
    if (m_bForeground)
        SetForegroundWindow(m_hWnd);
    // SetCursor returns the cursor it replaces; Ui_ShowMessageDialog puts that one back after the
    // dialog has ended.
    m_hSavedCursor = SetCursor(nullptr);
    return 0;
}

void CMessageDialog::Layout()
{
    Ui_InitScreenDpi();
    RECT rect = WindowRect(m_hWnd);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    // The tall height is a fixed 82 scaled units rather than the window's present height, so
    // running this again after a rotation does not make it grow. The text keeps 8 units free on
    // each side, hence the 16, and ends at 7 + 52 = 59.
    if (m_bTall) {
        height = Ui_ScaleY(82);
        if (HWND text = GetDlgItem(IDC_MESSAGE_TEXT))
            MoveWindowTo(text, Ui_ScaleX(8), Ui_ScaleY(7), width - Ui_ScaleX(16), Ui_ScaleY(52));
    }
    CentreOnScreen(m_hWnd, width, height);
}

LRESULT CMessageDialog::OnActivate(WPARAM wParam, LPARAM)
{
    // Ending a dialog also deactivates it. Without the m_bEnded test, the message that follows a
    // button press could replace the chosen answer with the default.
    if (LOWORD(wParam) == WA_INACTIVE && !m_bEnded)
        EndDialog(m_nDefaultResult);
    return 0;
}

LRESULT CMessageDialog::OnCtlColorFace(WPARAM, LPARAM)
{
    // The system paints with the returned brush but does not own it, so one brush is kept for the
    // dialog's life instead of a new one being made per message.
    return LRESULT(m_hFaceBrush);
}

LRESULT CMessageDialog::OnCommand(WPARAM wParam, LPARAM)
{
    // Must be set before EndDialog, since OnActivate can run while that call is closing the
    // window.
    m_bEnded = TRUE;
    EndDialog(LOWORD(wParam));
    return 0;
}

LRESULT CMessageDialog::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait))
        Layout();
    return 0;
}

// ---- CChoiceDialog -----------------------------------------------------------

const MSGMAP CChoiceDialog::s_messageMap = {&CBaseDialog::s_messageMap, kChoiceEntries};

CChoiceDialog::~CChoiceDialog()
{
    DetachFromForm();
    DeleteBrush(&m_hFaceBrush);
}

const MSGMAP *CChoiceDialog::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CChoiceDialog::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    m_hFaceBrush = FaceBrush();
    m_bPortraitNow = Ui_IsPortrait();
    // Without m_bFirst the question is about expiry, whatever m_bSecond says. With m_bFirst it is
    // about size, and m_bSecond picks the sweep wording.
    UINT prompt = !m_bFirst ? IDS_CHOICE_EXPIRED : m_bSecond ? IDS_CHOICE_TOO_LARGE_SWEEP : IDS_CHOICE_TOO_LARGE;
    CString caption = Res_LoadUiString(IDS_APP_NAME);
    for (int i = 0; i < kCaptionBlanks; ++i)
        caption += u' ';
    SetWindowTextW(m_hWnd, caption);
    SetDlgItemTextW(m_hWnd, IDC_CHOICE_PROMPT, Res_LoadUiString(prompt));
    // Three buttons stay visible either way: Retrieve with Later and Skip when both flags are set,
    // otherwise Retrieve with Keep and Delete.
    if (m_bFirst && m_bSecond) {
        HideControl(m_hWnd, IDC_CHOICE_KEEP);
        HideControl(m_hWnd, IDC_CHOICE_DELETE);
    } else {
        HideControl(m_hWnd, IDC_CHOICE_LATER);
        HideControl(m_hWnd, IDC_CHOICE_SKIP);
    }
    CentreHorizontally();
    if (m_bForeground)
        SetForegroundWindow(m_hWnd);
    return 0;
}

void CChoiceDialog::CentreHorizontally()
{
    RECT rect = WindowRect(m_hWnd);
    int width = rect.right - rect.left;
    // Only the left edge changes; the top stays where the window already is, unlike in
    // CentreOnScreen.
    MoveWindowTo(m_hWnd, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, rect.top, width, rect.bottom - rect.top);
}

LRESULT CChoiceDialog::OnCtlColorFace(WPARAM, LPARAM)
{
    return LRESULT(m_hFaceBrush);
}

LRESULT CChoiceDialog::OnActivate(WPARAM wParam, LPARAM)
{
    if (LOWORD(wParam) != WA_INACTIVE || m_bPressed)
        return 0;
    // Losing the activation counts as the mildest answer, Later or Keep. These become codes 3 and
    // 1 in Ui_ShowChoiceDialog, the same ones it returns when no dialog can be shown.
    m_nResult = m_bSecond ? IDC_CHOICE_LATER : IDC_CHOICE_KEEP;
    EndDialog(m_nResult);
    return 0;
}

LRESULT CChoiceDialog::OnButton(WPARAM wParam, LPARAM)
{
    m_nResult = LOWORD(wParam);
    // Set before EndDialog, so that the deactivation it causes leaves m_nResult as the button set
    // it.
    m_bPressed = TRUE;
    EndDialog(m_nResult);
    return 0;
}

LRESULT CChoiceDialog::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortraitNow))
        CentreHorizontally();
    return 0;
}

// ---- CSimpleDialog -----------------------------------------------------------

const MSGMAP CSimpleDialog::s_messageMap = {&CBaseDialog::s_messageMap, kSimpleEntries};

CSimpleDialog::~CSimpleDialog()
{
    DetachFromForm();
    DeleteBrush(&m_hFaceBrush);
}

const MSGMAP *CSimpleDialog::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CSimpleDialog::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    m_hFaceBrush = FaceBrush();
    CenterOnScreen();
    SetWindowTextW(m_hWnd, u"");
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_APP_NAME));
    return 0;
}

void CSimpleDialog::CenterOnScreen()
{
    RECT rect = WindowRect(m_hWnd);
    CentreOnScreen(m_hWnd, rect.right - rect.left, rect.bottom - rect.top);
}

LRESULT CSimpleDialog::OnCtlColorFace(WPARAM, LPARAM)
{
    return LRESULT(m_hFaceBrush);
}

// Every button of the caller's template ends the dialog, its id the answer.
LRESULT CSimpleDialog::OnCommand(WPARAM wParam, LPARAM)
{
    EndDialog(LOWORD(wParam));
    return 0;
}

LRESULT CSimpleDialog::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait))
        CenterOnScreen();
    return 0;
}

// ---- Show functions ------------------------------------------------------------

int Ui_ShowMessageDialog(HWND parent, LPCWSTR text, LPCWSTR caption, int type, int defaultResult, BOOL foreground,
                         int variant)
{
    if (!text)
        return defaultResult;
    // Only Yes/No, and OK with a nonzero variant, have a template; any other request gets the
    // default answer without a window.
    UINT templateId;
    if (type == MB_OK && variant != 0)
        templateId = IDD_MESSAGE_OK;
    else if (type == MB_YESNO)
        templateId = variant != 0 ? IDD_MESSAGE_YESNO : IDD_QUESTION_YESNO;
    else
        return defaultResult;
    if (!Res_GetProcessModule())
        return defaultResult;

    auto *dialog = new (std::nothrow) CMessageDialog;
    if (!dialog)
        return defaultResult;
    dialog->m_strCaption = caption ? CString(caption) : Res_LoadUiString(IDS_APP_NAME);
    dialog->m_strText = text;
    dialog->m_nDefaultResult = defaultResult;
    // Variants 1 and 2 use the same template; only 2 turns on the tall layout.
    dialog->m_bTall = variant == 2;
    dialog->m_bForeground = foreground;
    int result = dialog->DoModal(Res_GetStringModule(), templateId, parent);
    // Copied out now because the object is deleted before the cursor is set.
    HCURSOR cursor = dialog->m_hSavedCursor;
    delete dialog;
    // After a failed DoModal the saved cursor may still be null, and setting that would hide the
    // pointer.
    if (result != -1)
        SetCursor(cursor);
    // A dialog that could not be made answers nothing: the caller's default
    // stands, never -1.
    return result == -1 ? defaultResult : result;
}

int Ui_ShowChoiceDialog(HWND parent, BOOL a, BOOL b)
{
    int failed = b ? 3 : 1;
    if (!Res_GetProcessModule())
        return failed;
    auto *dialog = new (std::nothrow) CChoiceDialog;
    if (!dialog)
        return failed;
    dialog->m_bForeground = parent == nullptr;
    dialog->m_bFirst = a;
    dialog->m_bSecond = b;
    int run = dialog->DoModal(Res_GetStringModule(), IDD_CHOICE, parent);
    // The answer is taken from the field, not from DoModal's result, and must be read before the
    // delete.
    int button = dialog->m_nResult;
    delete dialog;
    // A dialog that could not be made gave no answer; reading its empty
    // result as one would invent an answer to the too-large question.
    if (run == -1)
        return failed;
    // Delete gives 2 for a message that is too large and 6 for an expired one. Skip falls to the
    // default and gives 4, as does a dialog that ended with m_nResult still 0. Code 5 is not
    // returned.
    switch (button) {
    case IDC_CHOICE_RETRIEVE:
        return 0;
    case IDC_CHOICE_KEEP:
        return 1;
    case IDC_CHOICE_DELETE:
        return a ? 2 : 6;
    case IDC_CHOICE_LATER:
        return 3;
    default:
        return 4;
    }
}
