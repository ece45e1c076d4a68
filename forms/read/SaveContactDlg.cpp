/*
 * Takes an address found in a message, asks for a name and writes both to a new contact.
 * OnInitDialog records where the four controls stand before anything moves them; scrolling shifts
 * the controls, and RestoreControls brings them back to those places. When the input panel moves,
 * the order is FitAboveSip, UpdateScrollBar, RestoreControls: the scroll range is worked out from
 * the fitted height and starts again at the top. OnOK closes the dialog only when SaveContact has
 * succeeded.
 */
#include "forms/read/SaveContactDlg.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/comref.h"
#include "platform/pim.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Full-screen size with the title bar's OK, which saves.
constexpr DWORD kSaveContactInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
constexpr int kSaveContactNameChars = 100;
constexpr int kSaveContactAddressChars = 1023;
constexpr int kSaveContactScrollLine = 10;
constexpr WPARAM kSaveContactSettingOrientation = 0x3002;
constexpr WPARAM kSaveContactSettingInputPanelAlt = 250;

// In the order of the recorded places; the address is the lowest.
constexpr int kSaveContactPlacedIds[CSaveContactDlg::kPlaceCount] = {
    IDC_SAVE_CONTACT_ADDRESS, IDC_SAVE_CONTACT_NAME_LABEL, IDC_SAVE_CONTACT_NAME, IDC_SAVE_CONTACT_KIND};
// Index into the array above, to be changed along with its order: UpdateScrollBar takes this
// control's bottom as the height of the content.
constexpr int kSaveContactAddressPlace = 0;

// The two commands name the CBaseDialog methods, but a pointer to a virtual member calls the
// override, so Done runs CSaveContactDlg::OnOK.
const MSGMAP_ENTRY kSaveContactDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSaveContactDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Command<&CBaseDialog::OnOK>(IDM_BLACKLIST_DONE),
    MsgMap_Command<&CBaseDialog::OnCancel>(IDM_BLACKLIST_CANCEL),
    MsgMap_Message<&CSaveContactDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CSaveContactDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CSaveContactDlg::OnSetFocus>(WM_SETFOCUS),
    MsgMap_End(),
};

int SaveContactWindowHeight(HWND hwnd)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
}

}  // namespace

const MSGMAP CSaveContactDlg::s_messageMap = {&CBaseDialog::s_messageMap, kSaveContactDlgEntries};

void CSaveContactDlg::Show(HWND owner, const CString &address, BOOL email)
{
    std::unique_ptr<CSaveContactDlg> dialog(new (std::nothrow) CSaveContactDlg(address, email));
    if (dialog)
        dialog->DoModal(Res_GetStringModule(), IDD_SAVE_CONTACT, owner);
}

CSaveContactDlg::CSaveContactDlg(const CString &address, BOOL email) : m_pAddress(&address), m_bEmail(email) {}

CSaveContactDlg::~CSaveContactDlg()
{
    DetachFromForm();
    m_pMenuBar.reset();
}

const MSGMAP *CSaveContactDlg::GetMessageMap() const
{
    return &s_messageMap;
}

bool CSaveContactDlg::StillOpen() const
{
    HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    return m_hWnd && ::IsWindow(m_hWnd) && form && ::IsWindow(form);
}

LRESULT CSaveContactDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kSaveContactInitFlags);
    m_bSipShrunk = FALSE;
    for (int i = 0; i < kPlaceCount; ++i)
        m_places[i] = Ui_GetDlgItemClientRect(m_hWnd, kSaveContactPlacedIds[i]);

    if (!m_pMenuBar) {
        m_pMenuBar.reset(new (std::nothrow) CMenuBar);
        if (m_pMenuBar && m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_BLACKLIST_ENTRY, nullptr, FALSE, 0, 0))
            m_pMenuBar->Show(SW_SHOW);
    }
    m_bPortrait = Ui_IsPortrait();

    ::SetWindowTextW(GetDlgItem(IDC_SAVE_CONTACT_KIND),
                     Res_LoadUiString(m_bEmail ? IDS_SAVE_CONTACT_EMAIL : IDS_SAVE_CONTACT_MOBILE));
    HWND address = GetDlgItem(IDC_SAVE_CONTACT_ADDRESS);
    HWND name = GetDlgItem(IDC_SAVE_CONTACT_NAME);
    ::SendMessageW(address, EM_LIMITTEXT, kSaveContactAddressChars, 0);
    ::SendMessageW(name, EM_LIMITTEXT, kSaveContactNameChars, 0);
    ::SetWindowTextW(address, *m_pAddress);
    ::SetFocus(name);

    // The window is fitted first, because UpdateScrollBar measures the height that results.
    FitAboveSip();
    UpdateScrollBar();
    return 0;
}

// Fills a new item and saves it last, so a refused name or address returns before Save is called.
// The ComRef objects release what they hold on each way out.
BOOL CSaveContactDlg::SaveContact(const CString &name)
{
    ComRef<IDispatch> item;
    if (FAILED(Poom_CreateContactItem(item.Out())) || !item)
        return FALSE;
    ComRef<IContact> contact = item.As<IContact>(IID_IContact);
    if (!contact)
        return FALSE;
    // OnOK puts the address in place of a missing name, so this is skipped only when the address
    // is empty too.
    if (!name.IsEmpty()) {
        const Bstr text(name);
        if (FAILED(contact->put_FileAs(text)) || FAILED(contact->put_FirstName(text)))
            return FALSE;
    }
    // The link's own address: the edit only shows it.
    const Bstr address(*m_pAddress);
    const HRESULT put = m_bEmail ? contact->put_Email1Address(address) : contact->put_MobileTelephoneNumber(address);
    return SUCCEEDED(put) && SUCCEEDED(contact->Save());
}

LRESULT CSaveContactDlg::OnOK(WPARAM wParam, LPARAM lParam)
{
    CString name;
    // Room for 100 characters and the terminating null. The first character is cleared so that a
    // failed read gives an empty name, and without a buffer the name is empty as well; both then
    // fall back to the address.
    if (LPWSTR buffer = name.GetBuffer(kSaveContactNameChars + 1)) {
        buffer[0] = 0;
        ::GetWindowTextW(GetDlgItem(IDC_SAVE_CONTACT_NAME), buffer, kSaveContactNameChars + 1);
        name.ReleaseBuffer();
    }
    if (name.IsEmpty())
        name = *m_pAddress;
    if (SaveContact(name))
        return CBaseDialog::OnOK(wParam, lParam);
    // Ending as if it was saved would leave the person looking for a contact
    // that is not there: the dialog stays with the name typed.
    Ui_MessageBoxId(m_hWnd, IDS_SAVE_CONTACT_NOT_SAVED, MB_OK | MB_ICONHAND);
    if (StillOpen())
        ::SetFocus(GetDlgItem(IDC_SAVE_CONTACT_NAME));
    return 0;
}

LRESULT CSaveContactDlg::OnVScroll(WPARAM wParam, LPARAM)
{
    const int dy =
        Ui_ScrollDialogBy(m_hWnd, wParam, Ui_ScaleY(kSaveContactScrollLine), UI_THUMB_TRACK_EXACT, TRUE);
    if (dy == 0)
        return 0;
    // The controls move but m_places does not, which lets RestoreControls undo the scrolling.
    for (int id : kSaveContactPlacedIds)
        Ui_OffsetDlgItem(m_hWnd, id, 0, dy);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

BOOL CSaveContactDlg::FitAboveSip()
{
    return Ui_FitAboveInputPanel(m_hWnd, Ui_FullScreenDialogHeight(), &m_bSipShrunk);
}

void CSaveContactDlg::UpdateScrollBar()
{
    const int bottom = m_places[kSaveContactAddressPlace].bottom;
    const int height = SaveContactWindowHeight(m_hWnd);
    // With the address ending at 200, a window 268 high needs no bar; one 150 high gets a range of
    // 0 to 200 with a page of 150.
    if (height >= bottom) {
        // A changed style bit shows once the frame is worked out anew, hence the SetWindowPos with
        // SWP_FRAMECHANGED.
        Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        return;
    }
    Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE);
    // The thumb goes back to 0, so callers follow with RestoreControls; in OnInitDialog nothing
    // has been scrolled yet.
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, bottom, UINT(height), 0);
}

void CSaveContactDlg::RestoreControls()
{
    for (int i = 0; i < kPlaceCount; ++i) {
        const RECT &r = m_places[i];
        ::MoveWindow(GetDlgItem(kSaveContactPlacedIds[i]), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CSaveContactDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kSaveContactSettingOrientation) {
        if (!Ui_OrientationChanged(wParam, &m_bPortrait))
            return 0;
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kSaveContactInitFlags);
        // Cleared because the dialog has just been made full-screen again. The rest of the layout
        // waits for OnActivate, which looks at m_bRelayoutPending.
        m_bSipShrunk = FALSE;
        m_bRelayoutPending = TRUE;
    } else if (wParam == SPI_SETSIPINFO || wParam == kSaveContactSettingInputPanelAlt) {
        FitAboveSip();
        UpdateScrollBar();
        RestoreControls();
    }
    return 0;
}

LRESULT CSaveContactDlg::OnActivate(WPARAM wParam, LPARAM)
{
    // FitAboveSip stands first in the inner test, so it runs at each such activation, also when a
    // layout is already pending. Activation by a mouse click has another code, WA_CLICKACTIVE, and
    // does nothing here.
    if (LOWORD(wParam) == WA_ACTIVE && (FitAboveSip() || m_bRelayoutPending)) {
        UpdateScrollBar();
        RestoreControls();
        m_bRelayoutPending = FALSE;
    }
    // Not handled: the dialog manager gives the focus back where it was.
    return 0;
}

LRESULT CSaveContactDlg::OnSetFocus(WPARAM, LPARAM)
{
    ::SetFocus(GetDlgItem(IDC_SAVE_CONTACT_NAME));
    return 0;
}
