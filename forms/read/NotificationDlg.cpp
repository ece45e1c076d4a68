/*
 * Shows the notification of a message and lets the user download or reject it. CNotificationDlg is
 * the modal host; it makes one CNotificationPage, which brings the fields, the soft keys and the
 * commands. UpdateDownloadState puts the message's state into m_bBusy and m_bInInbox, and
 * CanDownload joins them with the push policy for both the soft key and the menu. The page records
 * its control places once in m_places and returns to them after a turn. A download is started by a
 * mark on the message, other requests are posted to the main frame, and EndContainer then closes
 * the host.
 */
#include "forms/read/NotificationDlg.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>

#include "core/address/Address.h"
#include "core/address/ContactFinder.h"
#include "core/framework/FrameworkDialogs.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "core/net/Cdma.h"
#include "core/net/MessageTime.h"
#include "core/net/Network.h"
#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/read/MsgTextDlg.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kNotifyDlgFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// The soft-key bar and the task bar, in 96-DPI units.
constexpr int kNotifyBarUnits = 26;
// What a hidden note leaves between the rows that close up.
constexpr int kNotifyCloseUpUnits = 5;
constexpr int kNotifyScrollLineUnits = 10;
// The labels' font: bold, 12 points, of the first kind.
constexpr int kNotifyLabelFontKind = 0;
constexpr int kNotifyLabelFontPoints = 12;
// Screens of this layout class are square (other than 320 x 320).
constexpr int kNotifySquareScreenClass = 2;
constexpr int kNotifySquareHintShift = 2;
constexpr int kNotifySquareEdgeUnits = 1;
// The encapsulation's class values, personal to auto.
constexpr int kNotifyClassPersonal = 128;
// The class texts from personal on: personal, advertisement,
// informational, auto.
constexpr UINT kNotifyClassTexts[] = {IDS_SENDOPT_CLASS_PERSONAL, IDS_SENDOPT_CLASS_ADVERTISEMENT,
                                      IDS_SENDOPT_CLASS_INFORMATIONAL, IDS_SENDOPT_CLASS_AUTO};

// Every placed control, in the order their places are kept; the scroll and
// the closing up move them all.
constexpr int kNotifyPlacedIds[NOTIFY_PLACE_COUNT] = {
    IDC_NOTIFY_FROM_LABEL,   IDC_NOTIFY_FROM,   IDC_NOTIFY_SUBJECT_LABEL, IDC_NOTIFY_SUBJECT,
    IDC_NOTIFY_CLASS_LABEL,  IDC_NOTIFY_CLASS,  IDC_NOTIFY_SIZE_LABEL,    IDC_NOTIFY_SIZE,
    IDC_NOTIFY_DATE_LABEL,   IDC_NOTIFY_DATE,   IDC_NOTIFY_EXPIRY_LABEL,  IDC_NOTIFY_EXPIRY,
    IDC_NOTIFY_ROAMING,      IDC_NOTIFY_HINT,   IDC_NOTIFY_FROM_MARK,     IDC_NOTIFY_SUBJECT_MARK,
};
// The labels and the title on the band.
constexpr int kNotifyLabelIds[] = {IDC_NOTIFY_FROM_LABEL, IDC_NOTIFY_SUBJECT_LABEL, IDC_NOTIFY_EXPIRY_LABEL,
                                   IDC_NOTIFY_DATE_LABEL, IDC_NOTIFY_SIZE_LABEL,    IDC_NOTIFY_CLASS_LABEL,
                                   IDC_NOTIFY_TITLE};
// On a square screen these go to the right edge, and the values beside
// them end where the first of them begins; the ids of other read pages
// that lay out the same way are passed over when missing.
constexpr int kNotifySquareMarkers[] = {1335, IDC_NOTIFY_FROM_MARK, 1348, 1328, IDC_NOTIFY_SUBJECT_MARK, 1396};
constexpr int kNotifySquareValues[] = {1314, IDC_NOTIFY_FROM, 1315, 1311, IDC_NOTIFY_SUBJECT, 1304};

// The first and the last field, subclassed so that the focus scrolls the
// page; only one notification dialog is open at a time.
constexpr int kNotifyFocusFields[2] = {IDC_NOTIFY_FROM, IDC_NOTIFY_EXPIRY};
// The procedures the two fields had before FieldProc, by the index of kNotifyFocusFields. They are
// kept outside the page because a window procedure gets no object, and a second open page would
// overwrite them.
WNDPROC g_notifyFieldProcs[2] = {};

const MSGMAP_ENTRY kNotifyPageEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CNotificationPage::OnCtlColorBtnMessage>(WM_CTLCOLORBTN),
    MsgMap_Message<&CNotificationPage::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CNotificationPage::OnCtlColorStatic>(WM_CTLCOLORSTATIC),
    MsgMap_Message<&CNotificationPage::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CNotificationPage::OnDownload>(IDM_NOTIFY_DOWNLOAD),
    MsgMap_Command<&CNotificationPage::OnReject>(IDM_NOTIFY_REJECT),
    MsgMap_Command<&CNotificationPage::OnDone>(IDM_NOTIFY_DONE),
    MsgMap_Command<&CNotificationPage::OnMessageText>(IDM_NOTIFY_MESSAGE_TEXT),
    MsgMap_Message<&CNotificationPage::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CNotificationPage::OnPolicyChanged>(WM_MMS_POLICY_CHANGED),
    MsgMap_End(),
};

const MSGMAP_ENTRY kNotifyDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CNotificationDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

// Goes through the MMS global when there is one and falls back to the plain box, so a message can
// be shown without it.
int NotifyBox(HWND owner, UINT textId, UINT flags)
{
    if (CMMSGlobal *global = Forms_GetMMSGlobal())
        return global->MessageBoxW(owner, textId, flags);
    return Ui_MessageBoxId(owner, textId, flags);
}

// The structure starts zeroed, so a page whose scroll bar gives no data reads as position 0 in a
// range of 0 to 0.
SCROLLINFO NotifyPageScroll(HWND page)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    Ui_GetScrollInfo(page, SB_VERT, SIF_RANGE | SIF_POS, &info);
    return info;
}

}  // namespace

// ---- CNotificationPage ----

const MSGMAP CNotificationPage::s_messageMap = {&CBaseDialog::s_messageMap, kNotifyPageEntries};

const MSGMAP *CNotificationPage::GetMessageMap() const
{
    return &s_messageMap;
}

CNotificationPage::~CNotificationPage()
{
    for (int i = 0; i < 2; ++i) {
        HWND field = m_hWnd ? ::GetDlgItem(m_hWnd, kNotifyFocusFields[i]) : nullptr;
        // The old procedure goes back only while FieldProc is still the field's current one. If
        // something subclassed the field later, restoring here would cut that procedure out of the
        // chain.
        if (field && g_notifyFieldProcs[i] &&
            GetWindowLongPtrW(field, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CNotificationPage::FieldProc))
            SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_notifyFieldProcs[i]));
    }
    if (m_hLabelFont)
        DeleteObject(m_hLabelFont);
    m_hLabelFont = nullptr;
    m_pMenuBar.reset();
}

BOOL CNotificationPage::Create(CMMSMessage *message, HWND container)
{
    // Stored before the window is made, because WM_INITDIALOG arrives during creation and
    // OnInitDialog already reads the message.
    m_pMessage = message;
    return CBaseDialog::Create(Res_GetStringModule(), container, IDD_NOTIFICATION_PAGE);
}

HWND CNotificationPage::Container() const
{
    return m_hWnd ? ::GetParent(m_hWnd) : nullptr;
}

LRESULT CNotificationPage::OnInitDialog(WPARAM, LPARAM)
{
    RECT client{};
    GetClientRect(&client);
    // Starts as the height of the page as created; each CloseUp takes its part off, and
    // SetUpScrollRange compares the rest with the visible height. It has to be read before
    // PlaceWindow resizes the page.
    m_nContentHeight = client.bottom - client.top;

    CResModule *resources = Res_GetProcessModule();
    m_hLabelFont =
        resources ? resources->CreateFont(kNotifyLabelFontKind, TRUE, kNotifyLabelFontPoints, FALSE) : nullptr;
    if (m_hLabelFont)
        for (int id : kNotifyLabelIds)
            SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, WPARAM(m_hLabelFont), TRUE);

    // The note says why nothing comes in by itself while roaming.
    const BOOL roamingNote = Net_IsRoaming(FALSE) && !Config_GetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP) &&
                             Config_GetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY);
    if (!roamingNote)
        CloseUp(IDC_NOTIFY_ROAMING);

    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar)
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_NOTIFICATION, nullptr, FALSE, 0, 0);

    // Stands between two steps that need it there: the menu bar must exist for its button to be
    // enabled, and the test below reads the m_bBusy and m_bInInbox set here.
    UpdateDownloadState();
    if (m_bBusy || !m_bInInbox) {
        // The note keeps its place above the hint's.
        const int moved = CloseUp(IDC_NOTIFY_HINT);
        // CloseUp has just moved the roaming note up with everything else; this moves it down
        // again by the same amount.
        Ui_OffsetDlgItem(m_hWnd, IDC_NOTIFY_ROAMING, 0, moved);
    }

    // Recorded after the notes are closed up and before any scrolling, so a later turn returns to
    // the closed-up layout at scroll position 0.
    RecordPlaces();
    if (Ui_GetScreenLayoutClass() == kNotifySquareScreenClass)
        for (DLGITEM_PLACE &place : m_places)
            if (place.id == IDC_NOTIFY_HINT) {
                // Only the recorded place changes here; the control itself moves when the places
                // are applied below, and again after each turn.
                place.left -= Ui_ScaleX(kNotifySquareHintShift);
                place.right -= Ui_ScaleX(kNotifySquareHintShift);
            }
    PlaceWindow();
    FillFields();

    m_bPortrait = Ui_IsPortrait();
    // A portrait start sets up no scroll range; OnSettingChange does it when the screen turns to
    // landscape.
    if (!m_bPortrait) {
        SetUpScrollRange();
        StretchBand();
    }
    // Runs before the square layout, which would otherwise lose its marker positions and value
    // widths to the recorded places.
    Ui_MoveDlgItemsToPlaces(m_hWnd, m_places, NOTIFY_PLACE_COUNT);
    ApplySquareScreenLayout();

    m_policy.Start(m_hWnd);
    for (int i = 0; i < 2; ++i)
        if (HWND field = GetDlgItem(kNotifyFocusFields[i]))
            g_notifyFieldProcs[i] = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CNotificationPage::FieldProc)));
    ShowWindow(SW_SHOW);
    return 1;
}

// Hides a note and moves the placed controls up by its height plus the gap, returning that
// distance as a positive number. A note 30 high with a gap of 5 gives 35, and a content height of
// 300 becomes 265. Controls above the note move too, so the caller has to put those back.
int CNotificationPage::CloseUp(int controlId)
{
    const RECT rect = Ui_GetDlgItemClientRect(m_hWnd, controlId);
    const int height = rect.bottom - rect.top + Ui_ScaleY(kNotifyCloseUpUnits);
    ::ShowWindow(GetDlgItem(controlId), SW_HIDE);
    OffsetControls(-height);
    m_nContentHeight -= height;
    return height;
}

// Moves the controls from where they stand now and leaves m_places alone, which is why the
// recorded places stay free of scrolling.
void CNotificationPage::OffsetControls(int dy)
{
    for (int id : kNotifyPlacedIds)
        Ui_OffsetDlgItem(m_hWnd, id, 0, dy);
}

void CNotificationPage::RecordPlaces()
{
    for (int i = 0; i < NOTIFY_PLACE_COUNT; ++i)
        Ui_GetDlgItemPlace(kNotifyPlacedIds[i], m_hWnd, &m_places[i]);
}

// Worked out from the screen, not from the page's window, so PlaceWindow can use it to size that
// window. Besides the host's strip it takes off two bars of 26 units, 52 in all at 96 DPI.
int CNotificationPage::VisibleHeight() const
{
    return GetSystemMetrics(SM_CYSCREEN) - Ui_ScaleY(PAGE_HOST_STRIP_UNITS) - Ui_ScaleY(2 * kNotifyBarUnits);
}

void CNotificationPage::PlaceWindow()
{
    MoveWindow(m_hWnd, 0, Ui_ScaleY(PAGE_HOST_STRIP_UNITS), GetSystemMetrics(SM_CXSCREEN), VisibleHeight(), FALSE);
}

// Gives the page a scroll bar only when the content is higher than the visible part. The range
// ends at the difference: content of 260 in 200 visible gives 0 to 60, so the last position shows
// the bottom edge.
void CNotificationPage::SetUpScrollRange()
{
    const int visible = VisibleHeight();
    if (m_nContentHeight <= visible) {
        Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
        return;
    }
    Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE);
    // Goes back to the top through OnVScroll while the old range and position still stand, so that
    // the controls move along with the bar.
    SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE, 0, 0, m_nContentHeight - visible, 0, 0);
}

void CNotificationPage::StretchBand()
{
    HWND band = GetDlgItem(IDC_NOTIFY_BAND);
    const RECT rect = Ui_GetDlgItemClientRect(m_hWnd, IDC_NOTIFY_BAND);
    if (band)
        MoveWindow(band, rect.left, rect.top, GetSystemMetrics(SM_CXSCREEN), rect.bottom - rect.top, FALSE);
}

// Moves the markers to the right edge and ends the values where the first marker found begins. In
// a client 240 wide, with an edge of 1 and a scroll bar of 13, the right limit is 226. A marker 16
// wide then starts at 210, and a value that starts at 60 becomes 150 wide.
void CNotificationPage::ApplySquareScreenLayout()
{
    if (GetSystemMetrics(SM_CXSCREEN) != GetSystemMetrics(SM_CYSCREEN))
        return;
    RECT client{};
    GetClientRect(&client);
    // Room for the vertical scroll bar is kept whether or not the page shows one.
    const int right = client.right - Ui_ScaleX(kNotifySquareEdgeUnits) - GetSystemMetrics(SM_CXVSCROLL);
    int firstLeft = -1;
    for (int id : kNotifySquareMarkers) {
        HWND marker = GetDlgItem(id);
        if (!marker)
            continue;
        const RECT rect = Ui_GetDlgItemClientRect(m_hWnd, id);
        const int left = right - (rect.right - rect.left);
        MoveWindow(marker, left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
        if (firstLeft < 0)
            firstLeft = left;
    }
    // With no marker on the page there is nothing to make room for, and the values keep their
    // widths.
    if (firstLeft < 0)
        return;
    for (int id : kNotifySquareValues) {
        HWND value = GetDlgItem(id);
        if (!value)
            continue;
        const RECT rect = Ui_GetDlgItemClientRect(m_hWnd, id);
        // A value that starts to the right of the marker would get a negative width; it is held at
        // 0.
        MoveWindow(value, rect.left, rect.top, std::max(0, int(firstLeft - rect.left)), rect.bottom - rect.top,
                   FALSE);
    }
}

// The policy is a parameter because OnPolicyChanged has the new value in its message, while the
// other callers read it from the settings. A policy of 0 forbids the download.
BOOL CNotificationPage::CanDownload(int policy) const
{
    return !m_bBusy && m_bInInbox && policy != 0;
}

void CNotificationPage::UpdateDownloadState()
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    HWND transport = nullptr;
    // Busy is assumed until the transport has answered, so without a running transport or the
    // message's properties the download stays disabled.
    m_bBusy = TRUE;
    if (Transport_EnsureRunning(&transport) && transport && props) {
        const LPARAM key = LPARAM(props->GetKey());
        m_bBusy = FALSE;
        // Asks about each kind of job in turn and stops asking at the first one queued. The calls
        // are sent, not posted, because the answer is needed at once.
        for (int type : {TRANSPORT_JOB_RETRIEVE, TRANSPORT_JOB_REJECT, TRANSPORT_JOB_EXPIRED})
            if (!m_bBusy)
                m_bBusy = SendMessageW(transport, WM_MMS_IS_JOB_QUEUED, WPARAM(type), key) != 0;
    }
    ULONG folder = 0;
    if (m_pMessage)
        m_pMessage->GetParentFolderTag(&folder);
    // Without a message, folder is still 0 here.
    m_bInInbox = folder == PR_STORE_INBOX_ENTRYID || folder == PR_MMS_NEWBOX_ENTRYID;
    if (m_pMenuBar)
        m_pMenuBar->EnableButton(IDM_NOTIFY_DOWNLOAD,
                                 CanDownload(int(Config_GetDword(SETTING_DWORD_PUSH_POLICY))));
}

void CNotificationPage::FillFields()
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    if (!props)
        return;

    CString from;
    props->GetFrom(&from);
    CString own = from;
    // The mark goes when the sender's addresses are all the user's own: one address that is the
    // own number compares 1 with 1. The count works on a copy since it takes a pointer to the
    // string, and from is still needed below.
    if (Addr_CountRecipients(from) == Addr_CountOwnNumber(&own))
        ::ShowWindow(GetDlgItem(IDC_NOTIFY_FROM_MARK), SW_HIDE);
    Addr_ShowAlphaTag(&from);
    CString sender;
    Addr_FormatWithContactNames(from, &sender, TRUE, TRUE);
    if (sender.IsEmpty()) {
        ::ShowWindow(GetDlgItem(IDC_NOTIFY_FROM_MARK), SW_HIDE);
        ::EnableWindow(GetDlgItem(IDC_NOTIFY_FROM_MARK), FALSE);
        sender = Res_LoadUiString(IDS_READ_NO_SENDER);
    }
    SetDlgItemTextW(m_hWnd, IDC_NOTIFY_FROM, sender);

    CString subject;
    props->GetSubject(&subject);
    if (subject.IsEmpty()) {
        ::ShowWindow(GetDlgItem(IDC_NOTIFY_SUBJECT_MARK), SW_HIDE);
        ::EnableWindow(GetDlgItem(IDC_NOTIFY_SUBJECT_MARK), FALSE);
    }
    SetDlgItemTextW(m_hWnd, IDC_NOTIFY_SUBJECT, subject);

    // The date the notification came; the expiry counts from the date the
    // message was sent.
    if (std::unique_ptr<SYSTEMTIME> received{Time_SecondsToSystemTime(props->GetTimestamp(), props)})
        SetDlgItemTextW(m_hWnd, IDC_NOTIFY_DATE, Ui_FormatDateTime(*received));
    if (DWORD expiry = props->GetExpiry()) {
        // A relative expiry is a number of seconds after the message's date: 86400 with a date of
        // 1000000 gives 1086400. An expiry of 0 skips the whole block and leaves the field as it
        // was.
        if (!props->GetExpiryAbsolute())
            expiry += props->GetDate();
        std::unique_ptr<SYSTEMTIME> time{Time_SecondsToSystemTime(DWORD(std::abs(int(expiry))), props)};
        if (time) {
            Time_ApplyCdmaTimeStamp(time.get(), props);
            SetDlgItemTextW(m_hWnd, IDC_NOTIFY_EXPIRY, Ui_FormatDateTime(*time));
        }
    }

    CString size;
    Ui_FormatSizeText(props->GetSize(), &size);
    SetDlgItemTextW(m_hWnd, IDC_NOTIFY_SIZE, size);

    const int mmsClass = props->GetMmsClass();
    CString classText;
    // Class 128 gives index 0 and class 131 gives index 3. Any other value falls outside the
    // table, and the field is set to an empty text.
    const int index = mmsClass - kNotifyClassPersonal;
    if (index >= 0 && index < int(std::size(kNotifyClassTexts)))
        classText = Res_LoadUiString(kNotifyClassTexts[index]);
    SetDlgItemTextW(m_hWnd, IDC_NOTIFY_CLASS, classText);
}

// Colours only the title and the band, so that the title blends into the band behind it; other
// statics keep the default handling.
LRESULT CNotificationPage::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    if (id != IDC_NOTIFY_TITLE && id != IDC_NOTIFY_BAND)
        return DefWindowProc(m_hWnd, WM_CTLCOLORSTATIC, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    if (m_hLabelFont)
        SelectObject(dc, m_hLabelFont);
    // The system's brush: the page keeps none of its own.
    return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CNotificationPage::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    if (Config_GetDword(SETTING_DWORD_DEFINE_MARBEK_VERSION)) {
        // Trimmed once only: the second deletion goes by position, so repeating it at the next
        // opening would take another item off the menu.
        if (!m_bMenuTrimmed) {
            DeleteMenu(menu, IDM_NOTIFY_REJECT, MF_BYCOMMAND);
            DeleteMenu(menu, 0, MF_BYPOSITION);
            m_bMenuTrimmed = TRUE;
        }
        return 0;
    }
    const UINT state = CanDownload(int(Config_GetDword(SETTING_DWORD_PUSH_POLICY))) ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(menu, IDM_NOTIFY_REJECT, MF_BYCOMMAND | state);
    // The menu's own download item goes as the soft key does.
    EnableMenuItem(menu, IDM_NOTIFY_DOWNLOAD, MF_BYCOMMAND | state);
    return 0;
}

LRESULT CNotificationPage::OnPolicyChanged(WPARAM wParam, LPARAM)
{
    // Uses the policy carried by the message together with the m_bBusy and m_bInInbox found when
    // the page was made; the transport is not asked again.
    if (m_pMenuBar)
        m_pMenuBar->EnableButton(IDM_NOTIFY_DOWNLOAD, CanDownload(int(wParam)));
    m_policy.OnChanged(Container());
    return 0;
}

LRESULT CNotificationPage::OnVScroll(WPARAM wParam, LPARAM)
{
    const SCROLLINFO info = NotifyPageScroll(m_hWnd);
    int position =
        Ui_ScrollRequestPosition(m_hWnd, wParam, info, Ui_ScaleY(kNotifyScrollLineUnits), UI_THUMB_TRACK_LINES);
    // The upper bound is raised to nMin if need be, because std::clamp requires its bounds to be
    // in order.
    position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax));
    if (position == info.nPos)
        return 0;
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, position, 0, 0, 0, 0);
    // Controls move against the scroll position: going from 0 to 40 offsets them by -40.
    OffsetControls(info.nPos - position);
    InvalidateRect(nullptr, TRUE);
    return 0;
}

// Scrolls the page when the focus reaches its first or last field: the sender brings the top into
// view, the expiry the end of the range. Each message, WM_SETFOCUS included, still goes on to the
// field's earlier procedure.
LRESULT CNotificationPage::FieldProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const int slot = GetDlgCtrlID(hwnd) == kNotifyFocusFields[0] ? 0 : 1;
    WNDPROC previous = g_notifyFieldProcs[slot];
    if (msg == WM_SETFOCUS) {
        HWND page = ::GetParent(hwnd);
        const int target = slot == 0 ? 0 : NotifyPageScroll(page).nMax;
        // Posted, not sent, so the page scrolls after the field has finished handling its focus
        // change.
        PostMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, target), 0);
    }
    return previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CNotificationPage::OnSettingChange(WPARAM, LPARAM)
{
    // Only a turn counts, whatever the parameters say.
    const BOOL portrait = Ui_IsPortrait();
    if (portrait == m_bPortrait)
        return 0;
    m_bPortrait = portrait;
    PlaceWindow();
    if (!portrait)
        SetUpScrollRange();
    StretchBand();
    // The recorded places belong to scroll position 0. For landscape SetUpScrollRange has already
    // scrolled to the top; for portrait the position is reset just below.
    Ui_MoveDlgItemsToPlaces(m_hWnd, m_places, NOTIFY_PLACE_COUNT);
    if (portrait) {
        Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, 0, 0, 0, 0, 0);
        Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
    }
    InvalidateRect(nullptr, TRUE);
    return 0;
}

// Asked after a box has been up and after a request is posted. A box runs its own message loop, in
// which the page or the main form can go away, and the handler must then stop.
BOOL CNotificationPage::StillShown() const
{
    return m_hWnd && ::IsWindow(m_hWnd) && QVR_Global::GetGlobal()->m_hFormWnd;
}

// Callers return straight afterwards, because the host may be closing by the time this comes back.
void CNotificationPage::EndContainer(int result)
{
    HWND container = Container();
    if (!container)
        return;
    // Sent as the OK command so that the host's own handling of it runs. IDOK is 1, so the calls
    // that pass 1 take this path as well.
    if (result == IDOK)
        SendMessageW(container, WM_COMMAND, IDOK, 0);
    else
        ::EndDialog(container, result);
}

LRESULT CNotificationPage::OnDone(WPARAM, LPARAM)
{
    EndContainer(IDOK);
    return 0;
}

LRESULT CNotificationPage::OnMessageText(WPARAM, LPARAM)
{
    MsgTextDlg_Show(m_hWnd, m_pMessage);
    return 0;
}

// Posts the message's key and folder, not a pointer, so the request doesn't depend on this
// dialog's message object staying alive. TRUE means only that the request was posted, not that it
// was carried out. The caller must have checked m_pMessage, which is used here without a test.
BOOL CNotificationPage::PostRequest(UINT msg)
{
    CMsgProps *props = m_pMessage->GetProps();
    ULONG folder = 0;
    m_pMessage->GetParentFolderTag(&folder);
    HWND transport = Wnd_FindMainFrame();
    if (transport && props && PostMessageW(transport, msg, WPARAM(props->GetKey()), LPARAM(folder)))
        return TRUE;
    // Closing would tell the user the notification is dealt with while it
    // stays as it was.
    NotifyBox(m_hWnd, IDS_NOTIFY_SERVICE_DOWN, MB_ICONEXCLAMATION);
    return FALSE;
}

LRESULT CNotificationPage::OnDownload(WPARAM, LPARAM)
{
    // Only a notice: once it is closed and the page is still there, the download goes on.
    if (Net_IsPhoneRadioOff()) {
        NotifyBox(m_hWnd, IDS_RETRIEVE_RADIO_OFF, 0);
        if (!StillShown())
            return 0;
    }
    if (!m_pMessage)
        return 0;
    CMsgProps *props = m_pMessage->GetProps();
    // Stays 0 when the message is neither expired nor over the limit, and 0 is the value that lets
    // the download continue below.
    int choice = 0;
    if (m_pMessage->IsExpired())
        choice = Ui_ShowChoiceDialog(m_hWnd, FALSE, FALSE);
    else if (m_pMessage->IsOverReceiveLimit())
        choice = Ui_ShowChoiceDialog(m_hWnd, TRUE, FALSE);
    if (!StillShown())
        return 0;
    // Choices 2 and 6 both get rid of the notification, and the page closes only if the request
    // was posted. Any other choice but 0 leaves the page open with nothing changed.
    if (choice == 2 || choice == 6) {
        // Choice 6 becomes an expire request only while the setting is on; with it off, 6 is
        // posted as a plain delete, the same as 2.
        const BOOL expire = choice == 6 && Config_GetDword(SETTING_DWORD_SEND_EXPIRED_PDU);
        if (PostRequest(expire ? WM_MMS_EXPIRE_NOTIFICATION : WM_MMS_DELETE_NOTIFICATION) && StillShown())
            EndContainer(1);
        return 0;
    }
    if (choice != 0 || !props)
        return 0;

    if (Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) == 1) {
        const int current = Net_GetCurrentNetwork();
        const DWORD flags = props->GetFlags() & 0xFFFF;
        // The GSM mark is tested first and wins if both are set. A message with neither mark gives
        // 0, so the question is asked unless the current network is 0 too.
        const int network = (flags & MSGFLAG_GSM) ? NET_GSM : (flags & MSGFLAG_CDMA) ? NET_CDMA : 0;
        if (network != current) {
            const int answer = NotifyBox(
                m_hWnd, current == NET_CDMA ? IDS_OTHER_NETWORK_ON_CDMA : IDS_OTHER_NETWORK_ON_GSM, MB_YESNO);
            if (!StillShown())
                return 0;
            // No takes the download mark off and closes the page; Yes falls through to the lines
            // that set it.
            if (answer == IDNO) {
                props->SetInitFlag(FALSE);
                EndContainer(IDOK);
                return 0;
            }
        }
    }
    // The transport's store watcher sees the mark and queues the download.
    props->SetInitFlag(TRUE);
    EndContainer(IDOK);
    return 0;
}

LRESULT CNotificationPage::OnReject(WPARAM, LPARAM)
{
    if (!m_pMessage)
        return 0;
    const CString text = Res_LoadUiString(IDS_ASK_REJECT);
    const CString caption = Res_LoadUiString(IDS_APP_NAME);
    // Any answer but Yes leaves the notification and the page as they are.
    if (Ui_ShowMessageDialog(nullptr, text, caption, 4, IDNO, TRUE, 0) != IDYES || !StillShown())
        return 0;
    if (PostRequest(WM_MMS_REJECT_MESSAGE) && StillShown())
        EndContainer(1);
    return 0;
}

// ---- CNotificationDlg ----

const MSGMAP CNotificationDlg::s_messageMap = {&CPageHostDlg::s_messageMap, kNotifyDlgEntries};

CNotificationDlg::CNotificationDlg() : CPageHostDlg(kNotifyDlgFlags) {}

CNotificationDlg::~CNotificationDlg()
{
    m_pPage.reset();
}

const MSGMAP *CNotificationDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Makes the page inside the host, which must already have its message and its window. FALSE covers
// both a lack of memory and a page window that could not be made.
BOOL CNotificationDlg::CreatePage()
{
    m_pPage.reset(new (std::nothrow) CNotificationPage);
    if (!m_pPage || !m_pPage->Create(m_pMessage, m_hWnd))
        return FALSE;
    // The page brings its own soft keys; the empty bar, shown with the
    // dialog, would cover them.
    m_pMenuBar.reset();
    return TRUE;
}

HWND CNotificationDlg::PageWindow() const
{
    // A page object can exist without a window, after a failed Create or once the window is
    // destroyed, so the window is tested as well as the pointer.
    return m_pPage && m_pPage->IsWindow() ? m_pPage->m_hWnd : nullptr;
}

CString CNotificationDlg::GetTitle()
{
    return Res_LoadUiString(Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) ? IDS_READ_TITLE_VOICEMAIL
                                                                                : IDS_READ_TITLE_MESSAGE);
}

// Windows sends activation to the top-level dialog, not to a child page, so the host hands it on
// to the page's policy watcher. Default handling still follows.
LRESULT CNotificationDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (m_pPage)
        m_pPage->m_policy.OnActivate(m_hWnd, wParam);
    return DefWindowProc(m_hWnd, WM_ACTIVATE, wParam, lParam);
}

int NotificationDlg_Show(CMMSMessage *message, HWND parent)
{
    if (!message)
        return 0;
    std::unique_ptr<CNotificationDlg> dialog(new (std::nothrow) CNotificationDlg);
    if (!dialog)
        return 0;
    // Has to be set before DoModal, as CreatePage passes it to the page while the dialog is
    // running.
    dialog->m_pMessage = message;
    return dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent);
}
