/*
 * Shows a message's properties on a scrolling child page inside a full-screen dialog.
 * MsgDetailsDlg_Show runs the dialog, whose OnInitDialog makes the title strip, then the page,
 * then the menu bar. The page picks a mode from the message, records where its controls stand,
 * fills them and lays them out below the strip. Scrolling offsets those recorded controls, and
 * subclassed fields scroll themselves into view on focus. Both classes borrow the message, which
 * must outlive the dialog; the dialog owns the page and takes it down before it ends.
 */
#include "forms/read/MsgDetailsDlg.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

#include "core/address/Address.h"
#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/net/MessageTime.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/read/DetailsListDlg.h"
#include "forms/read/MsgTextDlg.h"
#include "forms/read/TextViewDlg.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/TopMenu.h"
#include "platform/commctrl.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/MsgProps.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kDetailsInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
constexpr WPARAM kDetailsSettingOrientation = 0x3002;

// The title strip and its one item.
constexpr int kDetailsStripHeight = 20;
constexpr int kDetailsTitleLeft = 8;
constexpr int kDetailsTitleRight = 240;
constexpr UINT kDetailsTitleCommand = 1;
// Style bytes 6 and 0x21: the text centred on its line.
constexpr UINT kDetailsTitleStyle = 0x2106;

// What the page leaves of the screen: a band the width of the scroll bar,
// the navigation and soft-key bars, and the title strip.
constexpr int kDetailsScrollBand = 24;
constexpr int kDetailsBarHeight = 26;
constexpr int kDetailsScrollLine = 10;
// The height of the delivery-status row, which a page without it closes up.
constexpr int kDetailsStatusRowHeight = 18;
// A square screen: the values end short of the markers, which move clear of
// the scroll bar.
constexpr int kDetailsSquareLayoutClass = 2;
constexpr int kDetailsSquareValueShift = 6;
constexpr int kDetailsSquareMarkerShift = 8;

constexpr int kDetailsLabelFontKind = 0;
constexpr int kDetailsLabelFontPoints = 12;

constexpr WORD kDetailsStatusMask = 0xFFFF;
// The report summary of recipients whose statuses differ.
constexpr int kDetailsStatusesDiffer = 128;

constexpr int kReceivedLabels[] = {IDC_DETAILS_SENDER_LABEL, IDC_DETAILS_RECEIVED_LABEL};
constexpr int kSentLabels[] = {IDC_DETAILS_BCC_LABEL, IDC_DETAILS_STATUS_LABEL};
constexpr int kCommonLabels[] = {IDC_DETAILS_TO_LABEL,      IDC_DETAILS_CC_LABEL,   IDC_DETAILS_SUBJECT_LABEL,
                                 IDC_DETAILS_PLAYING_LABEL, IDC_DETAILS_SIZE_LABEL, IDC_DETAILS_DATE_LABEL,
                                 IDC_DETAILS_CLASS_LABEL};

// The rows below the delivery status.
constexpr int kBelowStatus[] = {IDC_DETAILS_CLASS_LABEL,   IDC_DETAILS_CLASS, IDC_DETAILS_PLAYING_LABEL,
                                IDC_DETAILS_PLAYING,       IDC_DETAILS_SIZE_LABEL, IDC_DETAILS_SIZE,
                                IDC_DETAILS_DATE_LABEL,    IDC_DETAILS_DATE};
// Recorded for scrolling on sent pages only; an unsent page has the row hidden, so its place does
// not matter there.
constexpr int kStatusRow[] = {IDC_DETAILS_STATUS_LABEL, IDC_DETAILS_STATUS, IDC_DETAILS_ADDRESSES};

// The controls each page places, in order.
constexpr int kCommonPlaces[] = {
    IDC_DETAILS_TO_LABEL,      IDC_DETAILS_TO,         IDC_DETAILS_CC_LABEL,   IDC_DETAILS_CC,
    IDC_DETAILS_SUBJECT_LABEL, IDC_DETAILS_SUBJECT,    IDC_DETAILS_PLAYING_LABEL, IDC_DETAILS_PLAYING,
    IDC_DETAILS_SIZE_LABEL,    IDC_DETAILS_SIZE,       IDC_DETAILS_DATE_LABEL, IDC_DETAILS_DATE,
    IDC_DETAILS_CLASS_LABEL,   IDC_DETAILS_CLASS,      IDC_DETAILS_TO_MARK,    IDC_DETAILS_CC_MARK,
    IDC_DETAILS_SUBJECT_VIEW};
// A sent page records the most: 17 common places, 3 from here and 3 of the status row, 23 in all.
// The room in m_places must keep up with these tables.
constexpr int kSentPlaces[] = {IDC_DETAILS_BCC_LABEL, IDC_DETAILS_BCC, IDC_DETAILS_BCC_MARK};
constexpr int kReceivedPlaces[] = {IDC_DETAILS_SENDER_LABEL, IDC_DETAILS_SENDER, IDC_DETAILS_RECEIVED_LABEL,
                                   IDC_DETAILS_RECEIVED, IDC_DETAILS_SENDER_MARK};

// What a square screen moves.
constexpr int kSquareValues[] = {IDC_DETAILS_TO, IDC_DETAILS_CC, IDC_DETAILS_SUBJECT, IDC_DETAILS_BCC,
                                 IDC_DETAILS_SENDER};
constexpr int kSquareMarkers[] = {IDC_DETAILS_TO_MARK, IDC_DETAILS_CC_MARK, IDC_DETAILS_SUBJECT_VIEW,
                                  IDC_DETAILS_BCC_MARK, IDC_DETAILS_SENDER_MARK};

// The fields in the order a person moves through them; the first and the
// last scroll the page to its ends.
constexpr int kReceivedFields[MSGDETAILS_FIELD_COUNT] = {
    IDC_DETAILS_SENDER, IDC_DETAILS_TO,   IDC_DETAILS_CC,       IDC_DETAILS_SUBJECT, IDC_DETAILS_CLASS,
    IDC_DETAILS_PLAYING, IDC_DETAILS_SIZE, IDC_DETAILS_RECEIVED, IDC_DETAILS_DATE};
constexpr int kSentFields[MSGDETAILS_FIELD_COUNT] = {
    IDC_DETAILS_TO,    IDC_DETAILS_CC,      IDC_DETAILS_BCC,  IDC_DETAILS_SUBJECT, IDC_DETAILS_STATUS,
    IDC_DETAILS_CLASS, IDC_DETAILS_PLAYING, IDC_DETAILS_SIZE, IDC_DETAILS_DATE};

// A class value and its string; FillClass leaves the field blank for a value the table lacks.
struct DETAILS_CLASS_TEXT {
    int mmsClass;
    UINT textId;
};

constexpr DETAILS_CLASS_TEXT kClassTexts[] = {
    {128, IDS_SENDOPT_CLASS_PERSONAL},
    {129, IDS_SENDOPT_CLASS_ADVERTISEMENT},
    {130, IDS_SENDOPT_CLASS_INFORMATIONAL},
    {131, IDS_SENDOPT_CLASS_AUTO},
};

const MSGMAP_ENTRY kPageEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMsgDetailsPage::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CMsgDetailsPage::OnVScroll>(WM_VSCROLL),
    MsgMap_Command<&CMsgDetailsPage::OnAddressList>(IDC_DETAILS_ADDRESSES),
    MsgMap_Command<&CMsgDetailsPage::OnSubject>(IDC_DETAILS_SUBJECT_VIEW),
    MsgMap_End(),
};

const MSGMAP_ENTRY kDialogEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMsgDetailsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CMsgDetailsDlg::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CMsgDetailsDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CMsgDetailsDlg::OnOK>(IDM_DETAILS_DONE),
    MsgMap_Command<&CMsgDetailsDlg::OnMessageText>(IDM_DETAILS_MESSAGE_TEXT),
    MsgMap_Command<&CMsgDetailsDlg::OnForward>(IDM_DETAILS_PLAY),
    MsgMap_Command<&CMsgDetailsDlg::OnForward>(IDM_DETAILS_PREVIOUS_SLIDE),
    MsgMap_Command<&CMsgDetailsDlg::OnForward>(IDM_DETAILS_NEXT_SLIDE),
    MsgMap_Command<&CMsgDetailsDlg::OnForward>(IDM_DETAILS_SHOW),
    MsgMap_Command<&CMsgDetailsDlg::OnForward>(IDM_DETAILS_OBJECTS),
    MsgMap_Command<&CMsgDetailsDlg::OnForward>(IDM_DETAILS_REPLY_SMS),
    MsgMap_Command<&CMsgDetailsDlg::OnForward>(IDM_DETAILS_REPLY_MMS),
    MsgMap_End(),
};

void ShowControl(HWND dialog, int id, BOOL show)
{
    ::ShowWindow(::GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE);
}

// Hidden, and disabled so that no key reaches it.
void RemoveControl(HWND dialog, int id)
{
    ShowControl(dialog, id, FALSE);
    ::EnableWindow(::GetDlgItem(dialog, id), FALSE);
}

// Whether every entry of a list is the device's own number; an empty list
// counts too.
BOOL AllOwnNumber(const CString &list)
{
    // Addr_CountOwnNumber takes a pointer to a list it may change, so it gets a copy. Two
    // recipients of which one is the own number compare 2 with 1 and give FALSE.
    CString copy = list;
    return Addr_CountRecipients(list) == Addr_CountOwnNumber(&copy);
}

// Adds a semicolon only where one is lacking: "A;B" becomes "A;B;", while "A;" and an empty text
// stay as they are.
void EndWithSeparator(CString *text)
{
    if (!text->IsEmpty() && (*text)[text->GetLength() - 1] != u';')
        *text += u";";
}

// "<date> <time>" of message seconds; empty when they do not convert.
CString DateTimeText(DWORD seconds, CMsgProps *props)
{
    std::unique_ptr<SYSTEMTIME> time(Time_SecondsToSystemTime(seconds, props));
    return time ? Ui_FormatDateTime(*time) : CString();
}

}  // namespace

// ---- CMsgDetailsPage ----

const MSGMAP CMsgDetailsPage::s_messageMap = {&CBaseDialog::s_messageMap, kPageEntries};

CMsgDetailsPage::~CMsgDetailsPage()
{
    // A field outliving the page would otherwise find no page to hand its
    // messages on.
    const int *fields = m_nMode == MSGDETAILS_RECEIVED ? kReceivedFields : kSentFields;
    for (int i = 0; i < MSGDETAILS_FIELD_COUNT; ++i) {
        HWND field = m_hWnd ? ::GetDlgItem(m_hWnd, fields[i]) : nullptr;
        // The old procedure goes back only while FieldProc is still the installed one; a procedure
        // put on top later would otherwise be cut off.
        if (field && m_fieldProcs[i] &&
            GetWindowLongPtrW(field, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CMsgDetailsPage::FieldProc))
            SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_fieldProcs[i]));
    }
    if (m_hLabelFont)
        DeleteObject(m_hLabelFont);
    m_hLabelFont = nullptr;
    if (m_hStatusBitmap)
        DeleteObject(m_hStatusBitmap);
    m_hStatusBitmap = nullptr;
}

const MSGMAP *CMsgDetailsPage::GetMessageMap() const
{
    return &s_messageMap;
}

// The mode, message and container are set before the base creates the window, because OnInitDialog
// reads them. A message without properties or a container without a window gives FALSE.
BOOL CMsgDetailsPage::Create(CMMSMessage *message, CMsgDetailsDlg *container)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props || !container || !container->IsWindow())
        return FALSE;
    m_pMessage = message;
    m_pContainer = container;
    CString location;
    props->GetContentLocation(&location);
    // A content location marks a received message, even one with a date. Without it a non-zero
    // date means sent and 0 means unsent; both of these use the sent template.
    if (!location.IsEmpty())
        m_nMode = MSGDETAILS_RECEIVED;
    else
        m_nMode = props->GetDate() ? MSGDETAILS_SENT : MSGDETAILS_UNSENT;
    const UINT templateId = m_nMode == MSGDETAILS_RECEIVED ? IDD_DETAILS_RECEIVED : IDD_DETAILS_SENT;
    return CBaseDialog::Create(Res_GetStringModule(), container->m_hWnd, templateId);
}

BOOL CMsgDetailsPage::ShowsDeliveryStatus() const
{
    return m_nMode == MSGDETAILS_SENT && Config_GetDword(SETTING_DWORD_SUPPORT_SENT_STATUS) != 0;
}

// Order matters here: the status row is closed up before RecordPlaces, so Layout later restores
// the closed-up rows, and the fields are subclassed after filling and layout are done. Returning 1
// asks the dialog manager to set the initial focus.
LRESULT CMsgDetailsPage::OnInitDialog(WPARAM, LPARAM)
{
    RECT client{};
    GetClientRect(&client);
    // Measured while the page still has its template size; Layout resizes the window, after which
    // the client height says nothing about the content.
    m_nContentHeight = client.bottom - client.top;
    SetLabelFont();
    if (m_nMode != MSGDETAILS_RECEIVED && !ShowsDeliveryStatus())
        HideDeliveryStatus();
    if (ShowsDeliveryStatus())
        SetDlgItemTextW(m_hWnd, IDC_DETAILS_DATE_LABEL, Res_LoadUiString(IDS_DETAILS_SENT_LABEL));
    RecordPlaces();
    FillAddresses();
    FillSubject();
    if (ShowsDeliveryStatus())
        FillDeliveryStatus();
    FillClass();
    FillPlayingTime();
    FillSize();
    FillDates();
    m_bPortrait = Ui_IsPortrait();
    Layout();
    CResModule *resources = Res_GetProcessModule();
    m_hStatusBitmap = resources ? resources->LoadBitmap(IDB_DETAILS_STATUS) : nullptr;
    ShowWindow(SW_SHOW);
    SubclassFields();
    return 1;
}

// WM_SETFONT hands over no ownership, so the font must live as long as the labels use it; the
// destructor deletes it. When no font can be made, the labels keep the one they have.
void CMsgDetailsPage::SetLabelFont()
{
    CResModule *resources = Res_GetProcessModule();
    m_hLabelFont = resources ? resources->CreateFont(kDetailsLabelFontKind, TRUE, kDetailsLabelFontPoints, FALSE) : nullptr;
    if (!m_hLabelFont)
        return;
    auto set = [this](int id) { SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, WPARAM(m_hLabelFont), TRUE); };
    std::for_each(std::begin(kCommonLabels), std::end(kCommonLabels), set);
    if (m_nMode == MSGDETAILS_RECEIVED)
        std::for_each(std::begin(kReceivedLabels), std::end(kReceivedLabels), set);
    else
        std::for_each(std::begin(kSentLabels), std::end(kSentLabels), set);
}

void CMsgDetailsPage::HideDeliveryStatus()
{
    Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
    for (int id : kStatusRow)
        ShowControl(m_hWnd, id, FALSE);
    const int up = Ui_ScaleY(kDetailsStatusRowHeight);
    for (int id : kBelowStatus)
        Ui_OffsetDlgItem(m_hWnd, id, 0, -up);
    // Nothing is left to scroll to below the last row.
    m_nContentHeight -= up;
}

// Saves each control's rectangle at scroll position 0. OnVScroll and Layout move only what is
// saved here, so a control missing from the place tables stays put while the rest scrolls.
void CMsgDetailsPage::RecordPlaces()
{
    m_nPlaces = 0;
    auto record = [this](int id) { Ui_GetDlgItemPlace(id, m_hWnd, &m_places[m_nPlaces++]); };
    std::for_each(std::begin(kCommonPlaces), std::end(kCommonPlaces), record);
    if (m_nMode == MSGDETAILS_RECEIVED) {
        std::for_each(std::begin(kReceivedPlaces), std::end(kReceivedPlaces), record);
    } else {
        std::for_each(std::begin(kSentPlaces), std::end(kSentPlaces), record);
        if (m_nMode == MSGDETAILS_SENT)
            std::for_each(std::begin(kStatusRow), std::end(kStatusRow), record);
    }
    if (Ui_GetScreenLayoutClass() != kDetailsSquareLayoutClass)
        return;
    for (int i = 0; i < m_nPlaces; ++i) {
        DLGITEM_PLACE &place = m_places[i];
        if (std::find(std::begin(kSquareValues), std::end(kSquareValues), place.id) != std::end(kSquareValues)) {
            // Only the right edge moves, which narrows the value. A marker moves both edges and
            // keeps its width: at scale 1, one from 200 to 216 goes to 192 to 208.
            place.right -= Ui_ScaleX(kDetailsSquareValueShift);
        } else if (std::find(std::begin(kSquareMarkers), std::end(kSquareMarkers), place.id) !=
                   std::end(kSquareMarkers)) {
            place.left -= Ui_ScaleX(kDetailsSquareMarkerShift);
            place.right -= Ui_ScaleX(kDetailsSquareMarkerShift);
        }
    }
}

// A sender who is the device's own number loses the marker; an empty one also has it disabled and
// shows the no-sender text.
void CMsgDetailsPage::FillSender()
{
    CMsgProps *props = m_pMessage->GetProps();
    CString sender;
    props->GetFrom(&sender);
    // Tested on the stored address, before Addr_ShowAlphaTag gets the chance to alter it.
    if (AllOwnNumber(sender))
        ShowControl(m_hWnd, IDC_DETAILS_SENDER_MARK, FALSE);
    Addr_ShowAlphaTag(&sender);
    CString text;
    Addr_FormatWithContactNames(sender, &text, TRUE, TRUE);
    if (text.IsEmpty()) {
        RemoveControl(m_hWnd, IDC_DETAILS_SENDER_MARK);
        text = Res_LoadUiString(IDS_READ_NO_SENDER);
    }
    SetDlgItemTextW(m_hWnd, IDC_DETAILS_SENDER, text);
}

// The arrays run in parallel as To, Cc and Bcc. A received page stops after two, since it places
// no Bcc controls.
void CMsgDetailsPage::FillAddresses()
{
    if (m_nMode == MSGDETAILS_RECEIVED)
        FillSender();
    CMsgProps *props = m_pMessage->GetProps();
    CString stored[3];
    props->GetRecipientNames(&stored[0], &stored[1], &stored[2]);
    // To names were built without the contacts when the message says so.
    const BOOL noLookup[3] = {props->GetKindral(), FALSE, FALSE};
    const int values[3] = {IDC_DETAILS_TO, IDC_DETAILS_CC, IDC_DETAILS_BCC};
    const int marks[3] = {IDC_DETAILS_TO_MARK, IDC_DETAILS_CC_MARK, IDC_DETAILS_BCC_MARK};
    const int lists = m_nMode == MSGDETAILS_RECEIVED ? 2 : 3;
    for (int i = 0; i < lists; ++i) {
        CString names;
        Addr_SplitRecipientList(stored[i], nullptr, nullptr, &names, FALSE, noLookup[i]);
        // The marker depends on the stored list and not on the names made from it. The empty case
        // comes first because AllOwnNumber accepts an empty list too, and the marker would then be
        // hidden but not disabled.
        if (stored[i].IsEmpty())
            RemoveControl(m_hWnd, marks[i]);
        else if (AllOwnNumber(stored[i]))
            ShowControl(m_hWnd, marks[i], FALSE);
        EndWithSeparator(&names);
        SetDlgItemTextW(m_hWnd, values[i], names);
    }
}

void CMsgDetailsPage::FillSubject()
{
    CString subject;
    m_pMessage->GetProps()->GetSubject(&subject);
    SetDlgItemTextW(m_hWnd, IDC_DETAILS_SUBJECT, subject);
    if (subject.IsEmpty())
        RemoveControl(m_hWnd, IDC_DETAILS_SUBJECT_VIEW);
}

// Shows one text for all recipients: the differing text when there are several and the summary
// says so, else the status of the first recipient, which stands for the rest. OnAddressList calls
// this again.
void CMsgDetailsPage::FillDeliveryStatus()
{
    CMsgProps *props = m_pMessage->GetProps();
    CString to, cc, bcc;
    props->GetRecipients(&to, &cc, &bcc);
    // Empty lists leave bare separators, as in ";;B" for a message with Bcc only, where the text
    // before the first separator is empty. The list is therefore normalized before it is counted
    // and split.
    CString all = to + u";" + cc + u";" + bcc;
    Addr_NormalizeList(&all, TRUE);
    CString text;
    const BOOL several = Addr_CountList(all) > 1;
    ShowControl(m_hWnd, IDC_DETAILS_ADDRESSES, several);
    if (several && (props->GetReportSummary() & kDetailsStatusMask) == kDetailsStatusesDiffer)
        text = Res_LoadUiString(IDS_DETAILS_STATUS_DIFFERS);
    // Also reached with several recipients whose statuses agree, and when the loaded string is
    // empty.
    if (text.IsEmpty()) {
        const int end = all.Find(u';');
        const CString first = end < 0 ? all : all.Left(end);
        Msg_GetRecipientStatusText(WCHAR(props->GetRecipientStatus(first) & kDetailsStatusMask), &text);
    }
    SetDlgItemTextW(m_hWnd, IDC_DETAILS_STATUS, text);
}

void CMsgDetailsPage::FillClass()
{
    CString text;
    const int mmsClass = m_pMessage->GetProps()->GetMmsClass();
    for (const DETAILS_CLASS_TEXT &entry : kClassTexts)
        if (entry.mmsClass == mmsClass)
            text = Res_LoadUiString(entry.textId);
    SetDlgItemTextW(m_hWnd, IDC_DETAILS_CLASS, text);
}

void CMsgDetailsPage::FillPlayingTime()
{
    // Integer division drops a part second: 5900 shows as 5.
    const int seconds = Slide_GetTotalDuration(m_pMessage->GetContent(FALSE)) / 1000;
    CString text;
    text.Format(Res_LoadUiString(IDS_DETAILS_PLAYING_TIME), seconds);
    SetDlgItemTextW(m_hWnd, IDC_DETAILS_PLAYING, text);
}

void CMsgDetailsPage::FillSize()
{
    CString text;
    Ui_FormatSizeText(m_pMessage->GetProps()->GetSize(), &text);
    SetDlgItemTextW(m_hWnd, IDC_DETAILS_SIZE, text);
}

void CMsgDetailsPage::FillDates()
{
    // A message never sent has no date, rather than the first of 1970.
    CMsgProps *props = m_pMessage->GetProps();
    if (const DWORD sent = props->GetDate())
        SetDlgItemTextW(m_hWnd, IDC_DETAILS_DATE, DateTimeText(sent, props));
    if (m_nMode != MSGDETAILS_RECEIVED)
        return;
    if (const DWORD received = props->GetTimestamp())
        SetDlgItemTextW(m_hWnd, IDC_DETAILS_RECEIVED, DateTimeText(received, props));
}

// Fits the page below the title strip, sets up scrolling and puts the controls back where
// RecordPlaces found them. It runs at creation and after a change of orientation, and it returns
// the page to the top.
void CMsgDetailsPage::Layout()
{
    if (!m_pContainer || !m_pContainer->IsWindow())
        return;
    RECT client{};
    ::GetClientRect(m_pContainer->m_hWnd, &client);
    const int top = m_pContainer->GetStripHeight();
    MoveWindow(m_hWnd, client.left, client.top + top, client.right - client.left, client.bottom - client.top - top,
               TRUE);
    // The visible height is worked out from the screen, not from the client area. At scale 1 a
    // screen 320 high leaves 320 - 24 - 52 - 20 = 224; content of 300 then gives a range of 0 to
    // 76.
    const int visible = GetSystemMetrics(SM_CYSCREEN) - Ui_ScaleX(kDetailsScrollBand) - Ui_ScaleY(2 * kDetailsBarHeight) -
                        Ui_ScaleY(kDetailsStripHeight);
    if (m_nContentHeight <= visible) {
        Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
        Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0);
    } else {
        Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE);
        // Sent while the old range still stands, so OnVScroll returns the position to 0 before the
        // range changes. The recorded places belong to position 0, and a bar left elsewhere would
        // disagree with the controls moved below.
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE, 0, 0, m_nContentHeight - visible, 0, 0);
    }
    for (int i = 0; i < m_nPlaces; ++i) {
        const DLGITEM_PLACE &place = m_places[i];
        MoveWindow(::GetDlgItem(m_hWnd, place.id), place.left, place.top, place.right - place.left,
                   place.bottom - place.top, TRUE);
    }
}

// Stores each field's former procedure under its index in the field table, which FieldIndex finds
// again; the mode must not change after this.
void CMsgDetailsPage::SubclassFields()
{
    const int *fields = m_nMode == MSGDETAILS_RECEIVED ? kReceivedFields : kSentFields;
    for (int i = 0; i < MSGDETAILS_FIELD_COUNT; ++i) {
        if (HWND field = GetDlgItem(fields[i]))
            m_fieldProcs[i] = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CMsgDetailsPage::FieldProc)));
    }
}

int CMsgDetailsPage::FieldIndex(int controlId) const
{
    const int *fields = m_nMode == MSGDETAILS_RECEIVED ? kReceivedFields : kSentFields;
    const int *found = std::find(fields, fields + MSGDETAILS_FIELD_COUNT, controlId);
    return found == fields + MSGDETAILS_FIELD_COUNT ? -1 : int(found - fields);
}

// Serves the subclassed fields. The page is found through the parent's user data, and a message
// that finds no page or no stored procedure gets the default handling, so nothing is called
// through a null pointer.
LRESULT CMsgDetailsPage::FieldProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *page = reinterpret_cast<CMsgDetailsPage *>(GetWindowLongPtrW(::GetParent(hwnd), GWLP_USERDATA));
    const int index = page ? page->FieldIndex(GetDlgCtrlID(hwnd)) : -1;
    if (index < 0 || !page->m_fieldProcs[index])
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_SETFOCUS)
        page->ScrollIntoView(hwnd, index);
    return CallWindowProcW(page->m_fieldProcs[index], hwnd, msg, wParam, lParam);
}

// Both rectangles are in screen coordinates, so their difference is a scroll distance. With the
// position at 30, a field whose bottom is 250 on a page ending at 230 asks for 50; one that starts
// 20 above the page's top asks for 10. A field fully in view leaves target at -1 and nothing
// moves.
void CMsgDetailsPage::ScrollIntoView(HWND field, int index)
{
    RECT control{}, page{};
    ::GetWindowRect(field, &control);
    GetWindowRect(&page);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    Ui_GetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_POS, &info);
    int target = -1;
    if (control.top < page.top)
        target = index == 0 ? 0 : info.nPos + (control.top - page.top);
    else if (control.bottom > page.bottom)
        target = index == MSGDETAILS_FIELD_COUNT - 1 ? info.nMax : info.nPos + (control.bottom - page.bottom);
    // Posted, so the page moves after the field has dealt with its focus message.
    if (target >= 0)
        PostMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::max(target, 0)), 0);
}

// Turns a scroll request into a position, then shifts the recorded controls by the old position
// less the new one: from 0 to 10 they go up by 10.
LRESULT CMsgDetailsPage::OnVScroll(WPARAM wParam, LPARAM)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    Ui_GetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_POS, &info);
    int position = Ui_ScrollRequestPosition(m_hWnd, wParam, info, Ui_ScaleY(kDetailsScrollLine), UI_THUMB_TRACK_LINES);
    // std::clamp needs a lower bound no greater than the upper one, which the inner max ensures.
    position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax));
    // At either end a further request changes nothing and is dropped without a repaint.
    if (position == info.nPos)
        return 0;
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, position, 0, 0, 0, 0);
    for (int i = 0; i < m_nPlaces; ++i)
        Ui_OffsetDlgItem(m_hWnd, m_places[i].id, 0, info.nPos - position);
    InvalidateRect(nullptr, TRUE);
    return 0;
}

// Gives the address-list button its picture when the page paints, but only while the button shows.
// The bitmap remains the page's and is deleted in the destructor.
BOOL CMsgDetailsPage::OnDraw(HDC, PAINTSTRUCT *)
{
    HWND button = GetDlgItem(IDC_DETAILS_ADDRESSES);
    if (m_nMode != MSGDETAILS_RECEIVED && m_hStatusBitmap && button && ::IsWindowVisible(button))
        ::SendMessageW(button, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(m_hStatusBitmap));
    return TRUE;
}

LRESULT CMsgDetailsPage::OnOK(WPARAM, LPARAM)
{
    // The dialog deletes the page while it ends: nothing of the page may be
    // touched after the send.
    if (m_pContainer && m_pContainer->IsWindow())
        ::SendMessageW(m_pContainer->m_hWnd, WM_COMMAND, IDOK, 0);
    return 0;
}

LRESULT CMsgDetailsPage::OnAddressList(WPARAM, LPARAM)
{
    DetailsListDlg_Show(m_pContainer->m_hWnd, m_pMessage);
    // The list runs modally: the form may have closed, and the page with it.
    if (!::IsWindow(m_hWnd) || !QVR_Global::GetGlobal()->m_hFormWnd || !ShowsDeliveryStatus())
        return 0;
    FillDeliveryStatus();
    return 0;
}

LRESULT CMsgDetailsPage::OnSubject(WPARAM, LPARAM)
{
    CString subject;
    m_pMessage->GetProps()->GetSubject(&subject);
    // The subject whole, as it was written: no emoticons.
    TextViewDlg_Show(m_hWnd, subject, 0, 0, 1, 0);
    return 0;
}

LRESULT CMsgDetailsPage::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait))
        Layout();
    return 0;
}

// ---- CMsgDetailsDlg ----

const MSGMAP CMsgDetailsDlg::s_messageMap = {&CBaseDialog::s_messageMap, kDialogEntries};

// OnOK, OnCancel and a page that could not be made all end the dialog with 1, so that result does
// not tell whether the details were seen. A null message or a lack of memory gives 0.
int MsgDetailsDlg_Show(HWND parent, CMMSMessage *message)
{
    if (!message)
        return 0;
    std::unique_ptr<CMsgDetailsDlg> dialog(new (std::nothrow) CMsgDetailsDlg);
    if (!dialog)
        return 0;
    dialog->m_pMessage = message;
    return dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent) == 1 ? 1 : 0;
}

// The page's window is destroyed before its object, because FieldProc reaches the object through
// that window and the labels use the page's font. After EndWithPageGone there is no page left and
// this step is skipped.
CMsgDetailsDlg::~CMsgDetailsDlg()
{
    DetachFromForm();
    if (m_pPage && m_pPage->IsWindow())
        DestroyWindow(m_pPage->m_hWnd);
    m_pPage.reset();
    m_pTopStrip.reset();
    m_pMenuBar.reset();
}

const MSGMAP *CMsgDetailsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CMsgDetailsDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kDetailsInitFlags);
    m_bPortrait = Ui_IsPortrait();
    // The strip comes before the page, because creating the page runs its Layout, which asks this
    // dialog for the strip height.
    CreateTopStrip();
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_DETAILS_TITLE));
    m_pPage.reset(new (std::nothrow) CMsgDetailsPage);
    if (!m_pPage || !m_pPage->Create(m_pMessage, this)) {
        m_pPage.reset();
        EndDialog(1);
        return 0;
    }
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar)
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_DETAILS, nullptr, TRUE, 0, 0);
    return 0;
}

// Used at the start and again after a turn of the screen. Failure leaves the strip empty, which
// GetStripHeight makes up for with the same scaled height, so the page still starts at the same
// place.
void CMsgDetailsDlg::CreateTopStrip()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    client.bottom = client.top + Ui_ScaleY(kDetailsStripHeight);
    m_pTopStrip.reset(new (std::nothrow) CPTopMenu);
    if (!m_pTopStrip || !m_pTopStrip->Create(Res_GetStringModule(), m_hWnd, &client, u"CPTopMenu")) {
        m_pTopStrip.reset();
        return;
    }
    const UINT titleId = Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) ? IDS_READ_TITLE_VOICEMAIL
                                                                             : IDS_READ_TITLE_MESSAGE;
    const CString title = Res_LoadUiString(titleId);
    TOPMENU_ITEM item{};
    item.command = kDetailsTitleCommand;
    item.text = title;
    item.style = kDetailsTitleStyle;
    item.rect = RECT{Ui_ScaleX(kDetailsTitleLeft), 0, Ui_ScaleX(kDetailsTitleRight), Ui_ScaleY(kDetailsStripHeight)};
    m_pTopStrip->SetItems(&item, 1);
    m_pTopStrip->ShowWindow(SW_SHOW);
    m_pTopStrip->UpdateWindow();
}

int CMsgDetailsDlg::GetStripHeight() const
{
    return m_pTopStrip ? m_pTopStrip->GetHeight() : Ui_ScaleY(kDetailsStripHeight);
}

// A pop counts only after a show was seen, and the flag is then cleared, so one tip hands the
// activation back once. The notifications still go on to the default handling.
LRESULT CMsgDetailsDlg::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header && header->code == UINT(TTN_SHOW)) {
        m_bMenuTipShown = TRUE;
    } else if (header && header->code == UINT(TTN_POP) && m_bMenuTipShown) {
        // The tip took the activation while it showed.
        m_bMenuTipShown = FALSE;
        SetActiveWindow(m_hWnd);
    }
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

LRESULT CMsgDetailsDlg::OnInitMenuPopup(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CMsgDetailsDlg::OnMessageText(WPARAM, LPARAM)
{
    MsgTextDlg_Show(m_hWnd, m_pMessage);
    return 0;
}

// Passes the command with its parameters unchanged to the parent window. It is posted, so this
// handler need not wait for the parent to act, and the dialog does not end itself here.
LRESULT CMsgDetailsDlg::OnForward(WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent();
    if (parent && ::IsWindow(parent))
        ::PostMessageW(parent, WM_COMMAND, wParam, lParam);
    return 0;
}

// The reset leaves m_pPage null, so a later call or the destructor does not destroy the window a
// second time.
void CMsgDetailsDlg::EndWithPageGone()
{
    if (m_pPage && m_pPage->IsWindow())
        DestroyWindow(m_pPage->m_hWnd);
    m_pPage.reset();
    EndDialog(1);
}

LRESULT CMsgDetailsDlg::OnOK(WPARAM, LPARAM)
{
    EndWithPageGone();
    return 0;
}

LRESULT CMsgDetailsDlg::OnCancel(WPARAM, LPARAM)
{
    EndWithPageGone();
    return 0;
}

LRESULT CMsgDetailsDlg::OnSettingChange(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kDetailsSettingOrientation)
        return 0;
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kDetailsInitFlags);
    m_bPortrait = Ui_IsPortrait();
    // The strip made for the old width goes, the new one is created, and only then is the page
    // told, since its Layout reads the strip height.
    m_pTopStrip.reset();
    CreateTopStrip();
    if (m_pPage)
        m_pPage->SendMessage(WM_SETTINGCHANGE, wParam, lParam);
    // The dialog's own paint for its new size is still to come, and the new
    // strip was not there to be told it covers it.
    InvalidateRect(nullptr, TRUE);
    return 0;
}
