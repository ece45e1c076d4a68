/*
 * Runs the dialog that edits one MMS server profile: name, gateway, centre address, port, WAP
 * version, size limits and connection. OnInitDialog fills the controls from the profile handed to
 * the constructor, and Save reads them back, checks them, stores the profile and closes the
 * dialog. The WAP version ties several fields together: it picks the size tables on show and the
 * default port, and on saving it is worked out from the port. The rest keeps the form usable on a
 * small screen, where UpdateScrollRange, OnVScroll and OnSettingChange share the content height
 * and the recorded control places.
 */
#include "settings/ServerDlg.h"

#include <cstring>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/com.h"
#include "platform/connmgr.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "settings/SettingsSheet.h"
#include "store/Mm1Config.h"
#include "store/OperatorProfile.h"

#include "settings/SettingsLayout.h"

using namespace settings_layout;

namespace {

// The order matters: m_places[i] holds the place of the i-th id here. OnVScroll also moves exactly
// these controls, so one left out would stay put while the rest scroll.
constexpr int kServerDlgPlacedIds[CServerDlg::kPlaceCount] = {
    IDC_SERVER_NAME_LABEL, IDC_SERVER_NAME,       IDC_SERVER_GATEWAY_LABEL,   IDC_SERVER_GATEWAY,
    IDC_SERVER_MMSC_LABEL, IDC_SERVER_MMSC,       IDC_SERVER_PORT_LABEL,      IDC_SERVER_PORT,
    IDC_SERVER_SEND_SIZE_LABEL, IDC_SERVER_SEND_SIZE, IDOK,                   IDCANCEL,
    IDC_SERVER_CONNECTION_LABEL, IDC_SERVER_CONNECTION, IDC_SERVER_WAP_LABEL, IDC_SERVER_WAP,
    IDC_SERVER_RECV_SIZE_LABEL, IDC_SERVER_RECV_SIZE};
constexpr int kServerDlgBoldIds[] = {IDC_SERVER_NAME_LABEL,       IDC_SERVER_GATEWAY_LABEL,  IDC_SERVER_MMSC_LABEL,
                            IDC_SERVER_SEND_SIZE_LABEL,  IDC_SERVER_RECV_SIZE_LABEL, IDC_SERVER_PORT_LABEL,
                            IDC_SERVER_CONNECTION_LABEL, IDC_SERVER_WAP_LABEL,      IDOK,
                            IDCANCEL};
// Disabled when the settings forbid editing or the profile may not be changed. IDCANCEL is left
// out so that the dialog can still be dismissed.
constexpr int kLockedIds[] = {IDC_SERVER_NAME,      IDC_SERVER_GATEWAY,   IDC_SERVER_MMSC,
                              IDC_SERVER_PORT,      IDC_SERVER_SEND_SIZE, IDC_SERVER_RECV_SIZE,
                              IDOK,                 IDC_SERVER_CONNECTION, IDC_SERVER_WAP};

// Bits of HiddenMask(); a set bit takes the matching control out of use.
constexpr DWORD kHideWapVersion = 0x80;
constexpr DWORD kHideRecvSize = 0x20;
constexpr DWORD kHideSendSize = 0x100000;
constexpr int kNameLimit = 25;
constexpr int kAddressLimit = 63;
constexpr int kPortLimit = 5;
// Characters ItemText reads, terminator included, so it fits the 63 that kAddressLimit lets the
// user type.
constexpr int kFieldChars = 64;
constexpr int kRowHeight = 35;
constexpr int kMaxSizes = 5;
// A size from this value up is shown as the no-limit text instead of a number of kilobytes.
constexpr DWORD kNoLimitFrom = 99999999;
// In bytes, 102400 / 1024 = 100 KB: stored for the WAP version a new profile was not saved with.
constexpr DWORD kOtherVersionSize = 102400;
constexpr DWORD kLogOption = 2;
constexpr WCHAR kLogFolder[] = u"\\My Documents\\UAContents\\MMS Log\\";

// The procedures the two controls had before ServerDlg_ControlProc replaced them. They are shared
// by the whole process and set again each time the dialog is initialised.
WNDPROC g_nameProc;
WNDPROC g_sendSizeProc;

const MSGMAP_ENTRY kServerDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CServerDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CServerDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Command<&CServerDlg::OnOK>(IDM_BLACKLIST_DONE),
    MsgMap_Command<&CServerDlg::OnCancel>(IDM_BLACKLIST_CANCEL),
    MsgMap_Message<&CServerDlg::OnHelpMessage>(WM_HELP),
    MsgMap_Command<&CServerDlg::OnCancel>(IDCANCEL),
    MsgMap_End(),
};


// A count setting taken unsigned and held to the lists' five values: the
// default -1 gives five.
int SizeCount(int setting)
{
    const DWORD count = Config_GetDword(setting);
    return int(count > DWORD(kMaxSizes) ? DWORD(kMaxSizes) : count);
}

// Text beyond kFieldChars - 1 characters is cut off; a missing control gives an empty string.
CString ItemText(HWND dialog, int id)
{
    WCHAR text[kFieldChars] = {};
    GetDlgItemTextW(dialog, id, text, kFieldChars);
    return CString(text);
}

// Only the plain space counts, so TrimField keeps tabs and other white space.
bool IsBlank(WCHAR c)
{
    return c == u' ';
}

// The braced form that CLSIDFromString parses, which FillConnections relies on to find the saved
// connection again.
CString GuidText(const GUID &guid)
{
    CString text;
    text.Format(u"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned long>(guid.Data1),
                guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// The length is bounded by the array, so a description that fills it without a terminator is still
// read correctly.
CString DestinationName(const CONNMGR_DESTINATION_INFO &info)
{
    int length = 0;
    while (length < CONNMGR_MAX_DESC && info.szDescription[length])
        ++length;
    return CString(info.szDescription, length);
}


}  // namespace

// Stands in front of the name field and the send-size list. When either gets the focus in a
// scrolling dialog, it asks for the top or the bottom of the form, then lets the control's own
// procedure handle the message as usual.
LRESULT ServerDlg_ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND dialog = ::GetParent(hwnd);
    const bool isName = ::GetDlgItem(dialog, IDC_SERVER_NAME) == hwnd;
    WNDPROC saved = isName ? g_nameProc : g_sendSizeProc;
    if (msg == WM_SETFOCUS && (GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL)) {
        const int position = isName ? 0 : VerticalScroll(dialog).nMax;
        // Posted, not sent, so that the scroll happens after the focus change has been handled.
        PostMessageW(dialog, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
    }
    return saved ? CallWindowProcW(saved, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

CServerDlg::CServerDlg(CMm1Config *profile, BOOL isNew, int network)
    : m_pProfile(profile), m_bNew(isNew), m_nNetwork(network)
{
}

// The font, the menu bar and the size tables belong to the dialog and are released here. The
// profile belongs to the caller, so only the pointer is dropped.
CServerDlg::~CServerDlg()
{
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    FreeSizeTables();
    m_pProfile = nullptr;
}

const MSGMAP *CServerDlg::GetMessageMap() const
{
    static const MSGMAP map = {&CBaseDialog::s_messageMap, kServerDlgEntries};
    return &map;
}

LRESULT CServerDlg::OnHelpMessage(WPARAM, LPARAM)
{
    return Settings_OnHelp();
}

LRESULT CServerDlg::OnInitDialog(WPARAM, LPARAM)
{
    Ui_InitScreenDpi();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Taken before Ui_ShInitDialog makes the dialog full screen, since it must be the height the
    // controls need and not that of the screen.
    m_nContentHeight = client.bottom - client.top;
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN);
    Settings_Windows().serverDialog = m_hWnd;
    if (!m_pProfile) {
        EndDialog(IDCANCEL);
        return 0;
    }

    CString text;
    // A new profile starts with the WAP2 default port, in step with the WAP2 entry preselected
    // below.
    text.Format(u"%ld", long(m_bNew ? Config_GetDword(SETTING_DWORD_WAP2_DEFAULT_PORT) : m_pProfile->GetPort()));
    SendDlgItemMessageW(m_hWnd, IDC_SERVER_PORT, EM_LIMITTEXT, kPortLimit, 0);
    SetDlgItemTextW(m_hWnd, IDC_SERVER_PORT, text);

    // Must come before the FillSizeList calls, which add nothing while the tables are null.
    LoadSizeTables();

    m_pProfile->GetProfileName(&text);
    SendDlgItemMessageW(m_hWnd, IDC_SERVER_NAME, EM_LIMITTEXT, kNameLimit, 0);
    SetDlgItemTextW(m_hWnd, IDC_SERVER_NAME, text);
    m_pProfile->GetGateway(&text);
    SendDlgItemMessageW(m_hWnd, IDC_SERVER_GATEWAY, EM_LIMITTEXT, kAddressLimit, 0);
    SetDlgItemTextW(m_hWnd, IDC_SERVER_GATEWAY, text);
    m_pProfile->GetMmscUri(&text);
    if (text.IsEmpty())
        text = Res_LoadUiString(IDS_SERVER_MMSC_START);
    SendDlgItemMessageW(m_hWnd, IDC_SERVER_MMSC, EM_LIMITTEXT, kAddressLimit, 0);
    SetDlgItemTextW(m_hWnd, IDC_SERVER_MMSC, text);

    FillConnections(Config_GetDword(SETTING_DWORD_CONNECT_VIA_MATCH_BY_ID) != 0);

    HWND wap = ::GetDlgItem(m_hWnd, IDC_SERVER_WAP);
    SendMessageW(wap, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(Res_LoadUiString(IDS_SERVER_WAP1))));
    SendMessageW(wap, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(Res_LoadUiString(IDS_SERVER_WAP2))));
    // Entry 0 is WAP1 and entry 1 is WAP2; the other methods test for 1. It has to be selected
    // before FillSizeList, which reads it to choose a table.
    SendMessageW(wap, CB_SETCURSEL, m_bNew ? 1 : (m_pProfile->GetWap2() ? 1 : 0), 0);
    const DWORD mask = HiddenMask();
    if (mask & kHideWapVersion) {
        ::ShowWindow(wap, SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SERVER_WAP_LABEL), SW_HIDE);
        m_nContentHeight -= Ui_ScaleY(kRowHeight);
    }
    // Without the receive-size row the WAP row moves up one row to close the gap, and the content
    // gets a row shorter. With the WAP row hidden as well, the two blocks together take off 2 * 35
    // = 70 units before scaling.
    if (mask & kHideRecvSize) {
        Ui_OffsetDlgItem(m_hWnd, IDC_SERVER_WAP_LABEL, 0, -Ui_ScaleY(kRowHeight));
        Ui_OffsetDlgItem(m_hWnd, IDC_SERVER_WAP, 0, -Ui_ScaleY(kRowHeight));
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SERVER_RECV_SIZE_LABEL), SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SERVER_RECV_SIZE), SW_HIDE);
        m_nContentHeight -= Ui_ScaleY(kRowHeight);
    } else {
        FillSizeList(FALSE);
    }
    FillSizeList(TRUE);

    CResModule *resources = Res_GetProcessModule();
    m_hFont = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    if (m_hFont)
        for (int id : kServerDlgBoldIds)
            SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, WPARAM(m_hFont), TRUE);

    // Recorded after the hidden rows are closed up and before any scrolling, so that
    // MoveControlsToPlaces brings back this layout.
    for (int i = 0; i < kPlaceCount; ++i)
        Ui_GetDlgItemPlace(kServerDlgPlacedIds[i], m_hWnd, &m_places[i]);
    if (!Ui_IsPortrait()) {
        UpdateScrollRange();
        MoveControlsToPlaces();
    }
    m_bPortrait = Ui_IsPortrait();

    if (!Config_GetDword(SETTING_DWORD_ENABLE_SERVER_EDIT) || !m_pProfile->IsChangeable())
        for (int id : kLockedIds)
            ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);

    UpdateScrollRange();
    CreateMenuBar();

    if (HWND name = ::GetDlgItem(m_hWnd, IDC_SERVER_NAME))
        g_nameProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(name, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ServerDlg_ControlProc)));
    if (HWND send = ::GetDlgItem(m_hWnd, IDC_SERVER_SEND_SIZE))
        g_sendSizeProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(send, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ServerDlg_ControlProc)));
    // Handled once initialisation is over: OnSettingChange then fits the window to the input
    // panel's present state.
    PostMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    return 1;
}

// Also called after a rotation, so the previous bar is deleted first; at the first call that
// pointer is null.
void CServerDlg::CreateMenuBar()
{
    delete m_pMenuBar;
    m_pMenuBar = new CMenuBar;
    m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_BLACKLIST_ENTRY, nullptr, FALSE, 0, 0);
}

// The pointers are reset as well because IsSizeListUsable takes null to mean there is no table,
// and because the destructor calls this again.
void CServerDlg::FreeSizeTables()
{
    for (DWORD **table : {&m_pWap1SendSizes, &m_pWap2SendSizes, &m_pWap1RecvSizes, &m_pWap2RecvSizes}) {
        delete[] *table;
        *table = nullptr;
    }
}

// Loads the tables of the lists that are not hidden, all or nothing: if one count is 0, the tables
// already loaded are freed too. For example, with send counts of 3 and 3 and receive counts of 2
// and 0, all four pointers end up null and neither list is usable.
void CServerDlg::LoadSizeTables()
{
    const DWORD mask = HiddenMask();
    if ((mask & kHideSendSize) && (mask & kHideRecvSize))
        return;
    auto load = [](DWORD **table, int countSetting, int listId) {
        const int count = SizeCount(countSetting);
        if (count <= 0)
            return false;
        *table = new DWORD[size_t(count)]();
        Config_GetNumberedDwords(*table, count, listId);
        return true;
    };
    bool loaded = true;
    if (!(mask & kHideSendSize))
        loaded = load(&m_pWap1SendSizes, SETTING_DWORD_WAP1_SEND_COUNT, 0) &&
                 load(&m_pWap2SendSizes, SETTING_DWORD_WAP2_SEND_COUNT, 1);
    if (loaded && !(mask & kHideRecvSize))
        loaded = load(&m_pWap1RecvSizes, SETTING_DWORD_WAP1_RECV_COUNT, 2) &&
                 load(&m_pWap2RecvSizes, SETTING_DWORD_WAP2_RECV_COUNT, 3);
    if (!loaded)
        FreeSizeTables();
}

// Needs the tables of both WAP versions, since the user can switch version while the dialog is
// open.
BOOL CServerDlg::IsSizeListUsable(BOOL send) const
{
    HWND list = ::GetDlgItem(m_hWnd, send ? IDC_SERVER_SEND_SIZE : IDC_SERVER_RECV_SIZE);
    if (!list || (HiddenMask() & (send ? kHideSendSize : kHideRecvSize)))
        return FALSE;
    return send ? (m_pWap1SendSizes && m_pWap2SendSizes) : (m_pWap1RecvSizes && m_pWap2RecvSizes);
}

// Appends the sizes for the selected WAP version and selects the one stored for this profile. It
// does not clear the list, so a caller refilling it must do that first.
void CServerDlg::FillSizeList(BOOL send)
{
    if (!IsSizeListUsable(send))
        return;
    HWND list = ::GetDlgItem(m_hWnd, send ? IDC_SERVER_SEND_SIZE : IDC_SERVER_RECV_SIZE);
    const bool wap2 = SendDlgItemMessageW(m_hWnd, IDC_SERVER_WAP, CB_GETCURSEL, 0, 0) == 1;
    CString id;
    m_pProfile->GetProfileId(&id);
    // Slots of the per-profile sizes: 0 and 1 for sending, 3 and 4 for receiving, WAP1 before
    // WAP2. Save writes with the same numbers.
    const int index = send ? (wap2 ? 1 : 0) : (wap2 ? 4 : 3);
    const DWORD stored = Config_GetProfileSize(index, id);
    const DWORD *sizes = send ? (wap2 ? m_pWap2SendSizes : m_pWap1SendSizes)
                              : (wap2 ? m_pWap2RecvSizes : m_pWap1RecvSizes);
    // Must be the setting that sized the table in LoadSizeTables, because it bounds the index into
    // it.
    const int count = SizeCount(send ? (wap2 ? SETTING_DWORD_WAP2_SEND_COUNT : SETTING_DWORD_WAP1_SEND_COUNT)
                                     : (wap2 ? SETTING_DWORD_WAP2_RECV_COUNT : SETTING_DWORD_WAP1_RECV_COUNT));
    int selected = -1;
    for (int i = 0; i < count; ++i) {
        CString text;
        // 307200 shows as 300 KB; the division drops any remainder, so 1500 shows as 1.
        if (sizes[i] < kNoLimitFrom)
            text.Format(Res_LoadUiString(IDS_SIZE_KB), int(sizes[i] / 1024));
        else
            text = Res_LoadUiString(IDS_SERVER_NO_LIMIT);
        // Entries go in table order, because Save uses the selected index to look the size up in
        // the table.
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)));
        // With duplicate sizes the first match is selected; with no match the first entry is.
        if (selected < 0 && sizes[i] == stored)
            selected = i;
    }
    SendMessageW(list, CB_SETCURSEL, WPARAM(selected < 0 ? 0 : selected), 0);
}

// The profile's connection name is either a GUID in text form (byId) or a destination's
// description, compared without regard to case. If nothing matches, the first destination is
// selected.
void CServerDlg::FillConnections(BOOL byId)
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_SERVER_CONNECTION);
    if (!list)
        return;
    CString name;
    m_pProfile->GetConnectionName(&name);
    GUID wanted{};
    // A name that is no GUID is searched for as the zero GUID.
    if (byId && FAILED(CLSIDFromString(name, &wanted)))
        wanted = GUID{};
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    int selected = 0;
    // The enumeration has no count: it runs until an index fails. List positions equal destination
    // indexes, which lets Save pass the selection back to ConnMgrEnumDestinations.
    for (int index = 0;; ++index) {
        CONNMGR_DESTINATION_INFO info{};
        if (FAILED(ConnMgrEnumDestinations(index, &info)))
            break;
        const CString description = DestinationName(info);
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(description)));
        const bool match = byId ? (info.guid.Data1 == wanted.Data1 && info.guid.Data2 == wanted.Data2 &&
                                   info.guid.Data3 == wanted.Data3)
                                : lstrcmpiW(description, name) == 0;
        if (match && selected == 0)
            selected = index;
    }
    SendMessageW(list, CB_SETCURSEL, WPARAM(selected), 0);
}

// Reacts to the notifications it needs, then passes every command on to the base class.
LRESULT CServerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == CBN_SELCHANGE && id == IDC_SERVER_WAP)
        OnWapVersionChanged();
    else if (HIWORD(wParam) == EN_KILLFOCUS &&
             (id == IDC_SERVER_NAME || id == IDC_SERVER_GATEWAY || id == IDC_SERVER_MMSC))
        TrimField(id);
    return CBaseDialog::OnCommand(wParam, lParam);
}

// Strips spaces at both ends. For "  ab " (length 5) first becomes 2 and last 4, leaving the two
// characters "ab"; a field of spaces only ends with first equal to last and becomes empty.
void CServerDlg::TrimField(int id)
{
    const CString text = ItemText(m_hWnd, id);
    int first = 0, last = text.GetLength();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    if (first == 0 && last == text.GetLength())
        return;
    SetDlgItemTextW(m_hWnd, id, CString(static_cast<LPCWSTR>(text) + first, last - first));
}

// Both lists are emptied first because FillSizeList only appends. The port is replaced with the
// new version's default, overwriting what was typed, which matters because Save derives the
// version from the port.
void CServerDlg::OnWapVersionChanged()
{
    SendDlgItemMessageW(m_hWnd, IDC_SERVER_SEND_SIZE, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageW(m_hWnd, IDC_SERVER_RECV_SIZE, CB_RESETCONTENT, 0, 0);
    FillSizeList(TRUE);
    FillSizeList(FALSE);
    const bool wap2 = SendDlgItemMessageW(m_hWnd, IDC_SERVER_WAP, CB_GETCURSEL, 0, 0) == 1;
    CString port;
    port.Format(u"%d", int(Config_GetDword(wap2 ? SETTING_DWORD_WAP2_DEFAULT_PORT : SETTING_DWORD_WAP1_DEFAULT_PORT)));
    SetDlgItemTextW(m_hWnd, IDC_SERVER_PORT, port);
}

// Save ends the dialog itself when it succeeds; otherwise the dialog stays open for another try.
LRESULT CServerDlg::OnOK(WPARAM, LPARAM)
{
    Save();
    return 0;
}

LRESULT CServerDlg::OnCancel(WPARAM, LPARAM)
{
    EndDialog(IDCANCEL);
    return 0;
}

// Checks and setters alternate, so an early return leaves the values set so far in the profile
// object, while SaveProfile has not yet been called. TRUE means the profile was stored and the
// dialog ended.
BOOL CServerDlg::Save()
{
    if (!m_pProfile)
        return FALSE;
    const CString name = ItemText(m_hWnd, IDC_SERVER_NAME);
    if (name.IsEmpty()) {
        Ui_MessageBoxId(m_hWnd, IDS_SERVER_NO_NAME, 0);
        return FALSE;
    }
    m_pProfile->SetProfileName(name);
    // A new profile must not take a name already in use, compared without regard to case. Profiles
    // that fail to load are skipped.
    if (m_bNew) {
        const int count = Mm1Config_GetProfileCount();
        for (int i = 0; i < count; ++i) {
            CMm1Config other;
            CString otherName;
            if (!other.LoadProfile(i))
                continue;
            other.GetProfileName(&otherName);
            if (lstrcmpiW(otherName, name) == 0) {
                Ui_MessageBoxId(m_hWnd, IDS_SERVER_NAME_USED, 0);
                ::SetFocus(::GetDlgItem(m_hWnd, IDC_SERVER_NAME));
                return FALSE;
            }
        }
    }

    const CString portText = ItemText(m_hWnd, IDC_SERVER_PORT);
    // Reads digits up to the first other character: "8080x" gives 8080, while an empty field,
    // "abc" or "-0" gives 0 and so falls back to the WAP2 default. A negative number such as "-5"
    // ends the save without a message.
    const bool negative = !portText.IsEmpty() && portText[0] == u'-';
    long port = 0;
    for (int i = negative ? 1 : 0; i < portText.GetLength() && portText[i] >= u'0' && portText[i] <= u'9'; ++i)
        port = port * 10 + (portText[i] - u'0');
    if (negative && port > 0)
        return FALSE;
    if (port == 0)
        port = long(Config_GetDword(SETTING_DWORD_WAP2_DEFAULT_PORT));
    m_pProfile->SetPort(DWORD(port));
    // The port decides the version: only the WAP1 default port means WAP1. If that default were
    // 9201, then 9201 would be saved as WAP1 and 8080 as WAP2, whatever the list showed.
    const BOOL wap2 = DWORD(port) != Config_GetDword(SETTING_DWORD_WAP1_DEFAULT_PORT);
    m_pProfile->SetWap2(wap2);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so OnWapVersionChanged does not run and the port and
    // size selections stay as they are.
    SendDlgItemMessageW(m_hWnd, IDC_SERVER_WAP, CB_SETCURSEL, wap2 ? 1 : 0, 0);

    DWORD sendSize = 0;
    if (IsSizeListUsable(TRUE)) {
        const int selected = int(SendDlgItemMessageW(m_hWnd, IDC_SERVER_SEND_SIZE, CB_GETCURSEL, 0, 0));
        sendSize = (wap2 ? m_pWap2SendSizes : m_pWap1SendSizes)[selected < 0 ? 0 : selected];
        m_pProfile->SetMaxSendSize(sendSize);
    }
    // Unlike the send size, this has a configured fallback, and the profile's receive limit is set
    // even when the list is hidden.
    DWORD recvSize = Config_GetMaxRecvSize();
    if (IsSizeListUsable(FALSE)) {
        const int selected = int(SendDlgItemMessageW(m_hWnd, IDC_SERVER_RECV_SIZE, CB_GETCURSEL, 0, 0));
        recvSize = (wap2 ? m_pWap2RecvSizes : m_pWap1RecvSizes)[selected < 0 ? 0 : selected];
    }
    m_pProfile->SetMaxRecvSize(recvSize);

    // An emptied gateway means none: the profile then goes to the centre
    // directly.
    m_pProfile->SetOrClearGateway(ItemText(m_hWnd, IDC_SERVER_GATEWAY));

    const CString mmsc = ItemText(m_hWnd, IDC_SERVER_MMSC);
    if (mmsc.IsEmpty() || lstrcmpW(mmsc, u"http://") == 0 || lstrcmpW(mmsc.Left(8), u"http:// ") == 0) {
        Ui_MessageBoxId(m_hWnd, IDS_SERVER_BAD_MMSC, 0);
        return FALSE;
    }
    m_pProfile->SetMmscUri(mmsc);

    // Stored in the form FillConnections will look for: the GUID text when matching by id,
    // otherwise the description. If the selection cannot be read, the profile keeps its connection
    // name.
    if (HWND connection = ::GetDlgItem(m_hWnd, IDC_SERVER_CONNECTION)) {
        const int selected = int(SendMessageW(connection, CB_GETCURSEL, 0, 0));
        if (Config_GetDword(SETTING_DWORD_CONNECT_VIA_MATCH_BY_ID)) {
            CONNMGR_DESTINATION_INFO info{};
            if (SUCCEEDED(ConnMgrEnumDestinations(selected, &info)))
                m_pProfile->SetConnectionName(GuidText(info.guid));
        } else if (selected >= 0) {
            WCHAR text[CONNMGR_MAX_DESC + 1] = {};
            // CB_GETLBTEXT takes no buffer size, so the length is checked first; the extra element
            // holds the terminator.
            if (SendMessageW(connection, CB_GETLBTEXTLEN, WPARAM(selected), 0) <= CONNMGR_MAX_DESC) {
                SendMessageW(connection, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text));
                m_pProfile->SetConnectionName(text);
            }
        }
    }

    // One field with two uses: the HTTPS port for WAP2, the WAP timeout for WAP1.
    m_pProfile->SetPortOrTimeout(
        Config_GetDword(wap2 ? SETTING_DWORD_HTTPS_DEFAULT_PORT : SETTING_DWORD_WAP_DEFAULT_TIMEOUT));
    m_pProfile->SetLogOption(kLogOption);
    m_pProfile->SetLogFolder(kLogFolder);
    m_pProfile->SetNetwork(DWORD(m_nNetwork));
    if (!m_pProfile->SaveProfile(0))
        return FALSE;

    CString id;
    m_pProfile->GetProfileId(&id);
    const bool wap2Chosen = SendDlgItemMessageW(m_hWnd, IDC_SERVER_WAP, CB_GETCURSEL, 0, 0) == 1;
    // Sizes are written only after SaveProfile has succeeded, so a failed save leaves no size
    // entries behind.
    if (!id.IsEmpty()) {
        const int send = wap2Chosen ? 1 : 0, recv = wap2Chosen ? 4 : 3;
        Config_SetProfileSize(send, id, sendSize);
        Config_SetProfileSize(recv, id, recvSize);
        // A new profile also gets sizes for the other version: with WAP2 chosen, slots 0 and 3
        // receive 102400. An existing profile keeps what it had there.
        if (m_bNew) {
            Config_SetProfileSize(wap2Chosen ? 0 : 1, id, kOtherVersionSize);
            Config_SetProfileSize(wap2Chosen ? 3 : 4, id, kOtherVersionSize);
        }
    }
    EndDialog(IDOK);
    return TRUE;
}

// Shows or removes the scroll bar by comparing the content with the screen height less a kPageTop
// band at top and bottom. With 200 visible and 250 of content, the page is 200 * 200 / 250 = 160
// and the maximum 250 - 200 + 160 - 1 = 209. HighestPosition then gives 209 - 159 = 50, exactly
// the part that does not fit.
void CServerDlg::UpdateScrollRange()
{
    const int visible = GetSystemMetrics(SM_CYSCREEN) - 2 * Ui_ScaleY(kPageTop);
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    if (m_nContentHeight > visible) {
        SetWindowLongW(m_hWnd, GWL_STYLE, style | WS_VSCROLL);
        // Sent, not posted, so that the controls are back at the top before the new range is set
        // with position 0.
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        const UINT page = UINT(visible * visible / m_nContentHeight);
        Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE, 0, 0, m_nContentHeight - visible + int(page) - 1,
                         page, 0);
    } else {
        SetWindowLongW(m_hWnd, GWL_STYLE, style & ~WS_VSCROLL);
    }
}

void CServerDlg::MoveControlsToPlaces()
{
    Ui_MoveDlgItemsToPlaces(m_hWnd, m_places, kPlaceCount);
}

// A scroll bar with a page stops short of its maximum by the page less one; with no page or a page
// of 1, the maximum itself can be reached.
int CServerDlg::HighestPosition() const
{
    const SCROLLINFO info = VerticalScroll(m_hWnd);
    return info.nPage >= 2 ? info.nMax - int(info.nPage - 1) : info.nMax;
}

LRESULT CServerDlg::OnVScroll(WPARAM wParam, LPARAM)
{
    const SCROLLINFO info = VerticalScroll(m_hWnd);
    const int position = ScrollRequestPosition(m_hWnd, wParam, info, HighestPosition(), false);
    if (position != info.nPos) {
        SetVerticalPosition(m_hWnd, position);
        // Controls move against the scroll: going from position 20 to 50 shifts each by 20 - 50 =
        // -30, that is, upwards.
        for (int id : kServerDlgPlacedIds)
            Ui_OffsetDlgItem(m_hWnd, id, 0, info.nPos - position);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        m_bScrolled = TRUE;
    }
    return 0;
}

// Scrolls just far enough to show the focused control, and does nothing when the form cannot
// scroll or the focus is not on a direct child of the dialog.
void CServerDlg::EnsureFocusVisible()
{
    const int highest = HighestPosition();
    HWND focus = ::GetFocus();
    if (highest == 0 || !focus || ::GetParent(focus) != m_hWnd)
        return;
    RECT control{}, client{};
    ::GetWindowRect(focus, &control);
    ::GetClientRect(m_hWnd, &client);
    // GetWindowRect gives screen coordinates, so the client area is converted before the two are
    // compared.
    Ui_ClientToScreenRect(m_hWnd, &client);
    const int position = VerticalScroll(m_hWnd).nPos;
    if (control.top < client.top) {
        PostMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position + control.top - client.top), 0);
    } else if (control.bottom > client.bottom) {
        // At position 10, a control ending at 230 in a client area ending at 200 needs position 10
        // + 230 - 200 = 40, held to the highest position.
        int target = position + control.bottom - client.bottom;
        if (target > highest)
            target = highest;
        PostMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, target), 0);
    }
}

// Handles a rotation of the screen and a change of the input panel, then makes sure the focused
// control can still be seen.
LRESULT CServerDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    // The remembered orientation filters out resets that did not turn the screen.
    if (wParam == SETTINGCHANGE_RESET && Ui_IsPortrait() != m_bPortrait) {
        m_bPortrait = Ui_IsPortrait();
        SipShowIM(SIPF_OFF);
        UpdateScrollRange();
        MoveControlsToPlaces();
        CreateMenuBar();
    } else if (wParam == SPI_SETSIPINFO) {
        SIPINFO sip{};
        sip.cbSize = sizeof sip;
        if (!SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0))
            return 1;
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        if (sip.fdwFlags & SIPF_ON) {
            const int panel = sip.rcSipRect.bottom - sip.rcSipRect.top;
            // UpdateScrollRange measures against the whole screen, so the panel's height is lent
            // to the content while the range is set. With 250 of content, 200 visible and a panel
            // of 80, the form can scroll 250 + 80 - 200 = 130. It must be taken off again below,
            // or the content would grow each time the panel opens.
            m_nContentHeight += panel;
            ::MoveWindow(m_hWnd, window.left, window.top, window.right - window.left, sip.rcSipRect.top - window.top,
                       TRUE);
            UpdateScrollRange();
            MoveControlsToPlaces();
            m_nContentHeight -= panel;
        } else {
            ::MoveWindow(m_hWnd, window.left, window.top, window.right - window.left, sip.rcSipRect.bottom - window.top,
                       TRUE);
            UpdateScrollRange();
            // The controls need moving back only if OnVScroll has shifted them since the flag was
            // last cleared.
            if (m_bScrolled) {
                m_bScrolled = FALSE;
                MoveControlsToPlaces();
            }
        }
    }
    EnsureFocusVisible();
    return 0;
}
