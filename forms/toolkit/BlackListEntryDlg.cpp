/*
 * Lets the user edit one black-list entry, a name and an address, and adds a proposed sender to
 * the stored list. The dialog borrows its entry: it fills two edits from it, and Done writes them
 * back, a refused value keeping the dialog open. AddSender wraps this in a full cycle: propose,
 * edit, reload the list, add, save and tell the transport window. The control places recorded at
 * the start are the reference that a later layout returns to, after scrolling or a turn of the
 * screen.
 */
#include "forms/toolkit/BlackListEntryDlg.h"

#include <memory>
#include <new>
#include <string_view>

#include "core/address/Address.h"
#include "core/address/ContactFinder.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr int kTextLimit = 100;
// What Done reads of an edit: more than its limit, so nothing is cut.
constexpr int kReadChars = 260;
constexpr int kFontKind = 1;
constexpr int kFontPoints = 12;
constexpr int kScrollLine = 10;
constexpr WCHAR kEmptyName[] = u"\r\n";

// In the order of the recorded places.
constexpr int kPlacedIds[CBlackListEntryDlg::kPlaceCount] = {
    IDC_BLACKLIST_NAME_LABEL, IDC_BLACKLIST_ADDRESS_LABEL, IDC_BLACKLIST_NAME, IDC_BLACKLIST_ADDRESS, IDOK,
    IDCANCEL};
constexpr int kBoldIds[] = {IDC_BLACKLIST_NAME_LABEL, IDC_BLACKLIST_ADDRESS_LABEL, IDOK, IDCANCEL};

// The soft keys name the base class's OnOK, but that method is virtual, so Done still arrives at
// this class's OnOK with its checks.
const MSGMAP_ENTRY kBlackListEntryDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CBlackListEntryDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CBlackListEntryDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Command<&CBaseDialog::OnOK>(IDM_BLACKLIST_DONE),
    MsgMap_Command<&CBaseDialog::OnCancel>(IDM_BLACKLIST_CANCEL),
    MsgMap_End(),
};

bool SameText(const CString &a, LPCWSTR b)
{
    return std::u16string_view(a, size_t(a.GetLength())) == std::u16string_view(b);
}

// The edit's text, as much as Done takes of it.
CString ReadEdit(HWND edit)
{
    WCHAR text[kReadChars + 1] = {};
    GetWindowTextW(edit, text, kReadChars + 1);
    return CString(text);
}

void FillEdit(HWND edit, const CString &text)
{
    if (!edit)
        return;
    // EM_LIMITTEXT holds back typing beyond 100 characters but not SetWindowTextW, so a longer
    // stored text is not cut to that limit. With everything selected, the first key typed replaces
    // the text.
    SendMessageW(edit, EM_LIMITTEXT, kTextLimit, 0);
    SetWindowTextW(edit, text);
    SendMessageW(edit, EM_SETSEL, 0, LPARAM(GetWindowTextLengthW(edit)));
}

// The name proposed for an address: its contact's, when it has one.
CString ProposedName(const CString &address)
{
    CString display;
    Addr_FormatWithContactNames(address, &display, FALSE, FALSE);
    const std::u16string_view shown(display, size_t(display.GetLength()));
    // A result that contains the address itself brought no contact name, so none is proposed: for
    // the address 123, "123;" gives nothing, while "Ann;" gives "Ann" once the separator is cut.
    // An empty address ends here too, since an empty string is found in any text.
    if (shown.empty() || shown.find(std::u16string_view(address, size_t(address.GetLength()))) !=
                             std::u16string_view::npos)
        return CString();
    if (shown.back() == u';')
        return display.Left(display.GetLength() - 1);
    return display;
}

void TellTransport()
{
    HWND transport = FindWindowW(MMS_TRANSPORT_WND_CLASS, u"");
    if (transport && IsWindow(transport))
        PostMessageW(transport, WM_MMS_BLACKLIST_CHANGED, 0, 0);
}

}  // namespace

const MSGMAP CBlackListEntryDlg::s_messageMap = {&CBaseDialog::s_messageMap, kBlackListEntryDlgEntries};

CBlackListEntryDlg::CBlackListEntryDlg(BOOL attachToForm) : m_bAttachToForm(attachToForm) {}

CBlackListEntryDlg::~CBlackListEntryDlg()
{
    DetachFromForm();
    RemoveMenuBar();
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
}

const MSGMAP *CBlackListEntryDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CBlackListEntryDlg::OnInitDialog(WPARAM, LPARAM)
{
    if (m_bAttachToForm)
        AttachToForm();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN);
    if (m_phWindowSlot)
        *m_phWindowSlot = m_hWnd;
    // Without an entry there is nothing to edit, so the dialog cancels itself before it fills the
    // edits or makes the font and the bar.
    if (!m_pEntry) {
        EndDialog(IDCANCEL);
        return 1;
    }

    CString name = m_pEntry->name;
    if (SameText(name, kEmptyName))
        name.Empty();
    // The placeholder is an ordinary text: accepted unchanged, it is the name.
    if (name.IsEmpty())
        name = Res_LoadUiString(IDS_BLACKLIST_NEW_NAME);
    HWND nameEdit = ::GetDlgItem(m_hWnd, IDC_BLACKLIST_NAME);
    FillEdit(nameEdit, name);
    FillEdit(::GetDlgItem(m_hWnd, IDC_BLACKLIST_ADDRESS), m_pEntry->address);

    CResModule *resources = Res_GetProcessModule();
    m_hFont = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    if (m_hFont)
        for (int id : kBoldIds)
            SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, WPARAM(m_hFont), TRUE);

    // Taken before any layout or scrolling moves the controls, because LayoutControls puts them
    // back from these records and OffsetControls does not update them.
    for (int i = 0; i < kPlaceCount; ++i)
        Ui_GetDlgItemPlace(kPlacedIds[i], m_hWnd, &m_places[i]);
    if (!Ui_IsPortrait())
        LayoutControls();
    m_bPortrait = Ui_IsPortrait();
    ::SetFocus(nameEdit);
    CreateMenuBar();
    return 0;
}

LRESULT CBlackListEntryDlg::OnOK(WPARAM wParam, LPARAM lParam)
{
    if (!m_pEntry)
        return CBaseDialog::OnOK(wParam, lParam);
    if (HWND nameEdit = ::GetDlgItem(m_hWnd, IDC_BLACKLIST_NAME)) {
        // The text goes into the entry before it is checked, so the entry counts as accepted only
        // when the dialog ends with IDOK.
        m_pEntry->name = ReadEdit(nameEdit);
        if (m_pEntry->name.IsEmpty()) {
            Ui_MessageBoxId(m_hWnd, IDS_BLACKLIST_NO_NAME, MB_OK);
            // A close request may have ended the dialog under the box.
            if (m_hWnd && IsWindow(m_hWnd))
                ::SetFocus(::GetDlgItem(m_hWnd, IDC_BLACKLIST_NAME));
            return 1;
        }
    }
    if (HWND addressEdit = ::GetDlgItem(m_hWnd, IDC_BLACKLIST_ADDRESS)) {
        const CString address = ReadEdit(addressEdit);
        if (!ValidateAddress(address))
            return 1;
        m_pEntry->address = address;
    }
    return CBaseDialog::OnOK(wParam, lParam);
}

// A refusal of 0 means accepted. Any '@' selects the e-mail rules: a@b passes, while @b, a@ and
// a@b@c are refused. Without one, each character must be a digit or '+', so +123 passes and "12 3"
// fails at its space, where the loop stops.
BOOL CBlackListEntryDlg::ValidateAddress(const CString &address)
{
    const int length = address.GetLength();
    UINT refusal = 0;
    const int at = address.Find(u'@');
    if (length == 0) {
        refusal = IDS_BLACKLIST_NO_ADDRESS;
    } else if (at >= 0) {
        if (at == 0 || address[length - 1] == u'@' || address.Find(u'@', at + 1) >= 0)
            refusal = IDS_BLACKLIST_BAD_EMAIL;
    } else {
        for (int i = 0; i < length && !refusal; ++i) {
            const WCHAR ch = address[i];
            if (ch != u'+' && (ch < u'0' || ch > u'9'))
                refusal = IDS_BLACKLIST_BAD_NUMBER;
        }
    }
    if (!refusal)
        return TRUE;
    Ui_MessageBoxId(m_hWnd, refusal, MB_OK);
    if (m_hWnd && IsWindow(m_hWnd))
        ::SetFocus(::GetDlgItem(m_hWnd, IDC_BLACKLIST_ADDRESS));
    return FALSE;
}

LRESULT CBlackListEntryDlg::OnVScroll(WPARAM wParam, LPARAM)
{
    // The controls are moved by the distance the scroll helper reports, while m_places keeps the
    // unscrolled positions.
    const int dy = Ui_ScrollDialogBy(m_hWnd, wParam, Ui_ScaleY(kScrollLine), UI_THUMB_TRACK_LINES, FALSE);
    if (dy != 0)
        OffsetControls(0, dy);
    return 0;
}

LRESULT CBlackListEntryDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    // The shell sizes a full-screen dialog once, when it starts.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN);
    // Comes after the dialog has been sized again, and also undoes any scroll offset the controls
    // had.
    LayoutControls();
    if (m_bPortrait)
        Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
    // CreateMenuBar does nothing while a bar exists, so the old one has to go first.
    RemoveMenuBar();
    CreateMenuBar();
    return 0;
}

void CBlackListEntryDlg::LayoutControls()
{
    Ui_MoveDlgItemsToPlaces(m_hWnd, m_places, kPlaceCount);
}

void CBlackListEntryDlg::OffsetControls(int dx, int dy)
{
    for (int id : kPlacedIds)
        Ui_OffsetDlgItem(m_hWnd, id, dx, dy);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CBlackListEntryDlg::CreateMenuBar()
{
    if (m_pMenuBar)
        return TRUE;
    m_pMenuBar = new (std::nothrow) CMenuBar;
    // The on-screen buttons are hidden only once the bar object exists; when there is no memory
    // for it they stay visible as the way to finish.
    if (!m_pMenuBar)
        return FALSE;
    ::ShowWindow(::GetDlgItem(m_hWnd, IDOK), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDCANCEL), SW_HIDE);
    m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_BLACKLIST_ENTRY, nullptr, FALSE, 0, 0);
    m_pMenuBar->Show(SW_SHOW);
    return TRUE;
}

void CBlackListEntryDlg::RemoveMenuBar()
{
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
}

BOOL CBlackListEntryDlg::AddSender(HWND parent, LPCWSTR text)
{
    std::unique_ptr<CBlackListEntryDlg> dialog(new (std::nothrow) CBlackListEntryDlg(TRUE));
    std::unique_ptr<BLACKLIST_ENTRY> entry(new (std::nothrow) BLACKLIST_ENTRY);
    if (!dialog || !entry)
        return FALSE;

    // One sender: its address alone, without a list's separator.
    CString address(text ? text : u"");
    // Stripped before the lookup, so that the contact is searched by the bare address and the
    // entry stores the same: "Ann"<123> becomes 123.
    Addr_StripDisplayName(&address);
    entry->address = address;
    entry->name = ProposedName(address);

    CString path;
    Config_GetFolder(SETTING_FOLDER_BLACK_LIST, &path);
    QVR_BlackList list(path);
    list.Load();
    dialog->m_pEntry = entry.get();
    dialog->m_pBlackList = &list;
    // Anything but IDOK leaves the file untouched, and the entry is freed on return because the
    // dialog only borrowed it.
    if (dialog->DoModal(Res_GetStringModule(), IDD_BLACKLIST_ENTRY, parent) != IDOK)
        return TRUE;

    // The settings may have written the file while the dialog was open:
    // what they added stays beside the new entry.
    list.Clear();
    list.Load();
    // When the list refuses an address it already holds, the entry still belongs to the unique_ptr
    // and is freed with it.
    if (!list.AddEntry(entry.get())) {
        Ui_MessageBoxId(parent, IDS_BLACKLIST_LISTED, MB_OK);
        return TRUE;
    }
    // The list owns the entry from here on; keeping it in the unique_ptr as well would free it
    // twice. Saving comes before the message, so the file is written by the time the transport
    // hears of the change.
    entry.release();
    list.Save();
    TellTransport();
    return TRUE;
}
