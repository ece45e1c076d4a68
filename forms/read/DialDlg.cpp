/*
 * Shows a phone number for the user to change and places the call. OnInitDialog puts the number in
 * the edit box, and the Call and Talk keys both lead to OnDial, which closes the dialog only when
 * Phone_Dial reports success. The rest keeps the controls within reach as the input panel or a
 * turn changes the height: the window is fitted first, then UpdateScrollBar measures it, then
 * RestoreControls undoes any scrolling. The last two depend on the places OnInitDialog recorded.
 */
#include "forms/read/DialDlg.h"

#include <iterator>
#include <memory>
#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Full-screen size with the input panel down, and no OK button: Call and
// Cancel are the soft keys.
constexpr DWORD kDialInitFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
constexpr int kDialScrollLine = 10;
constexpr WPARAM kDialSettingOrientation = 0x3002;
constexpr WPARAM kDialSettingInputPanelAlt = 250;
// The Talk key goes no further than the bar, which tells the dialog.
constexpr LPARAM kDialTalkOverride =
    MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);

// RestoreControls pairs these by index with the recorded rectangles, so both lists must keep the
// same order.
constexpr int kDialMovedIds[] = {IDC_DIAL_LABEL, IDC_DIAL_NUMBER, IDC_DIAL_HINT};

const MSGMAP_ENTRY kDialDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CDialDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CDialDlg::OnHotKey>(WM_HOTKEY),
    MsgMap_Command<&CDialDlg::OnDial>(IDM_DIAL_CALL),
    MsgMap_Command<&CBaseDialog::OnCancel>(IDM_DIAL_CANCEL),
    MsgMap_Message<&CDialDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CDialDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

// The edit's whole text, however long.
CString DialReadNumber(HWND edit)
{
    CString text;
    const int length = edit ? GetWindowTextLengthW(edit) : 0;
    // One place more for the closing null; a missing or empty edit box gives an empty string.
    LPWSTR buffer = length > 0 ? text.GetBuffer(length + 1) : nullptr;
    if (!buffer)
        return text;
    GetWindowTextW(edit, buffer, length + 1);
    text.ReleaseBuffer();
    return text;
}

}  // namespace

const MSGMAP CDialDlg::s_messageMap = {&CBaseDialog::s_messageMap, kDialDlgEntries};

int CDialDlg::Show(HWND owner, const CString &number)
{
    std::unique_ptr<CDialDlg> dialog(new (std::nothrow) CDialDlg);
    if (!dialog)
        return 0;
    dialog->m_strNumber = number;
    dialog->DoModal(Res_GetStringModule(), IDD_DIAL, owner);
    // Says that the dialog was run, not that a call was placed.
    return 1;
}

CDialDlg::~CDialDlg()
{
    DetachFromForm();
}

const MSGMAP *CDialDlg::GetMessageMap() const
{
    return &s_messageMap;
}

bool CDialDlg::StillOpen() const
{
    // Asked after a message box, whose own message loop can let the dialog or the form be closed
    // meanwhile.
    HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    return m_hWnd && ::IsWindow(m_hWnd) && form && ::IsWindow(form);
}

LRESULT CDialDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kDialInitFlags);
    m_bSipShrunk = FALSE;
    m_bPortrait = Ui_IsPortrait();
    ::SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_DIAL_CAPTION));

    // Taken after the shell has sized the dialog and before any scrolling, as RestoreControls
    // returns the controls to exactly these places.
    m_rcLabel = Ui_GetDlgItemClientRect(m_hWnd, IDC_DIAL_LABEL);
    m_rcNumber = Ui_GetDlgItemClientRect(m_hWnd, IDC_DIAL_NUMBER);
    m_rcHint = Ui_GetDlgItemClientRect(m_hWnd, IDC_DIAL_HINT);

    Ui_CreateMenuBar(m_hWnd, IDM_DIAL);

    HWND number = GetDlgItem(IDC_DIAL_NUMBER);
    ::SetWindowTextW(number, m_strNumber);
    ::SendMessageW(number, EM_SETSEL, 0, -1);
    ::SetFocus(number);

    // The key is claimed through the bar, so the bar has to exist by now; without one the claim is
    // skipped.
    if (HWND bar = SHFindMenuBar(m_hWnd))
        ::SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TTALK, kDialTalkOverride);
    // A screen too short for the hint shows the bar that reaches it from the
    // start.
    UpdateScrollBar();
    return 1;
}

LRESULT CDialDlg::OnDial(WPARAM wParam, LPARAM lParam)
{
    // The edit box is read, not m_strNumber, so the user's changes are what gets dialled.
    HWND number = GetDlgItem(IDC_DIAL_NUMBER);
    if (Phone_Dial(DialReadNumber(number), FALSE))
        return CBaseDialog::OnOK(wParam, lParam);
    // Ending as if the call went would leave the person waiting for a call
    // that never comes: the number stays to be put right.
    Ui_MessageBoxId(m_hWnd, IDS_DIAL_NOT_PLACED, MB_OK | MB_ICONHAND);
    if (StillOpen()) {
        ::SetFocus(number);
        ::SendMessageW(number, EM_SETSEL, 0, -1);
    }
    return 0;
}

LRESULT CDialDlg::OnHotKey(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(lParam) == VK_TTALK && !m_strNumber.IsEmpty())
        return OnDial(0, 0);
    return DefWindowProc(m_hWnd, WM_HOTKEY, wParam, lParam);
}

LRESULT CDialDlg::OnVScroll(WPARAM wParam, LPARAM)
{
    const int dy = Ui_ScrollDialogBy(m_hWnd, wParam, Ui_ScaleY(kDialScrollLine), UI_THUMB_TRACK_LINES, FALSE);
    if (dy == 0)
        return 0;
    for (int id : kDialMovedIds)
        Ui_OffsetDlgItem(m_hWnd, id, 0, dy);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

BOOL CDialDlg::FitAboveSip()
{
    return Ui_FitAboveInputPanel(m_hWnd, Ui_FullScreenDialogHeight(), &m_bSipShrunk);
}

void CDialDlg::UpdateScrollBar()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Compares the hint's recorded bottom, not its present one, which scrolling may have moved.
    if (m_rcHint.bottom <= client.bottom) {
        Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
        return;
    }
    Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE);
    ::SendMessageW(m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    // The range is the hidden part: a hint ending at 300 in a client area 268 high gives 0 to 32.
    SetScrollRange(m_hWnd, SB_VERT, 0, m_rcHint.bottom - client.bottom, FALSE);
}

void CDialDlg::RestoreControls()
{
    const RECT *places[] = {&m_rcLabel, &m_rcNumber, &m_rcHint};
    for (size_t i = 0; i < std::size(kDialMovedIds); ++i) {
        const RECT &r = *places[i];
        ::MoveWindow(GetDlgItem(kDialMovedIds[i]), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CDialDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kDialSettingOrientation) {
        if (!Ui_OrientationChanged(wParam, &m_bPortrait))
            return 0;
        // The shell sizes a full-screen dialog when asked, not when the
        // screen turns.
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kDialInitFlags);
        // The shell has just been asked for the full size again, so the earlier shortening no
        // longer counts.
        m_bSipShrunk = FALSE;
        // The controls are laid out in OnActivate, when the dialog next becomes active.
        m_bRelayoutPending = TRUE;
    } else if (wParam == SPI_SETSIPINFO || wParam == kDialSettingInputPanelAlt) {
        FitAboveSip();
        UpdateScrollBar();
        RestoreControls();
    }
    return 0;
}

LRESULT CDialDlg::OnActivate(WPARAM wParam, LPARAM)
{
    // FitAboveSip stands first so that it runs on each such activation, even when a relayout is
    // pending anyway. Activation by a click, WA_CLICKACTIVE, does not pass this test.
    if (LOWORD(wParam) == WA_ACTIVE && (FitAboveSip() || m_bRelayoutPending)) {
        UpdateScrollBar();
        m_bRelayoutPending = FALSE;
        RestoreControls();
    }
    // Not handled: the dialog manager gives the focus back where it was.
    return 0;
}
