/*
 * Runs a modal dialog for one delivery or read report and tells the caller whether its deletion
 * was requested. ReportView_Show hands over the message before DoModal, since OnInitDialog needs
 * it to build the soft-key bar and fill the texts. The control places and the margin recorded at
 * the first layout serve later turns of the screen too. A delete, from the soft key or from Done,
 * goes through RequestDelete, which posts it to the main frame and notes the outcome in two fields
 * that ReportView_Show reads once the dialog has ended.
 */
#include "forms/read/ReportView.h"

#include <iterator>
#include <memory>
#include <new>

#include "core/address/Address.h"
#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "core/net/MessageTime.h"
#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kReportInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// The navigation bar above the view and the soft-key bar below it, in
// 96-DPI units.
constexpr int kReportBarUnits = 26;
// The labels' font: bold, 12 points, of the first kind.
constexpr int kReportLabelFontKind = 0;
constexpr int kReportLabelFontPoints = 12;
// The status byte of the report's MMS field.
constexpr int kReportStatusMask = 0xFF;

// Layout takes the last entry as the report text when it works out the margin, so the text's id
// has to stay at the end.
constexpr int kReportPlacedIds[REPORT_PLACE_COUNT] = {IDC_REPORT_TITLE, IDC_REPORT_STATUS, IDC_REPORT_TEXT};

// A row is found by kind and status together, as the numbers overlap: 128 is expired for a
// delivery report but read for a read report.
struct REPORT_TEXTS {
    int kind;
    int status;
    UINT statusText;
    UINT reportText;
};

// The delivery report's statuses are those of the encapsulation's
// delivery-report field from expired on; the read report's of its
// read-status field.
constexpr REPORT_TEXTS kReportTexts[] = {
    {MMS_KIND_DELIVERY_REPORT, 128, IDS_REPORT_STATUS_EXPIRED, IDS_REPORT_TEXT_EXPIRED},
    {MMS_KIND_DELIVERY_REPORT, 129, IDS_REPORT_STATUS_RETRIEVED, IDS_REPORT_TEXT_RETRIEVED},
    {MMS_KIND_DELIVERY_REPORT, 130, IDS_REPORT_STATUS_REJECTED, IDS_REPORT_TEXT_REJECTED},
    {MMS_KIND_DELIVERY_REPORT, 131, IDS_REPORT_STATUS_DEFERRED, IDS_REPORT_TEXT_DEFERRED},
    {MMS_KIND_DELIVERY_REPORT, 132, IDS_REPORT_STATUS_UNRECOGNISED, IDS_REPORT_TEXT_UNRECOGNISED},
    {MMS_KIND_READ_REPORT, 128, IDS_REPORT_STATUS_READ, IDS_REPORT_TEXT_READ},
    {MMS_KIND_READ_REPORT, 129, IDS_REPORT_STATUS_DELETED_UNREAD, IDS_REPORT_TEXT_DELETED_UNREAD},
};

const MSGMAP_ENTRY kReportViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CReportView::OnCtlColorBtnMessage>(WM_CTLCOLORBTN),
    MsgMap_Message<&CReportView::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CReportView::OnCtlColorStatic>(WM_CTLCOLORSTATIC),
    MsgMap_Message<&CReportView::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CReportView::OnPolicyChanged>(WM_MMS_POLICY_CHANGED),
    MsgMap_Command<&CReportView::OnDelete>(IDM_REPORT_DELETE),
    MsgMap_End(),
};

BOOL DeleteAfterRead()
{
    return Config_GetDword(SETTING_DWORD_DELETE_REPORT_AFTER_READ) != 0;
}

// The reported message's recipients as the user knows them, without the
// list's last ';'.
CString ReportRecipients(CMsgProps *props)
{
    CString to;
    props->GetRecipients(&to, nullptr, nullptr);
    if (Config_GetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE))
        Addr_StripCountryCode(&to);
    Addr_ShowAlphaTag(&to);
    CString named;
    Addr_FormatWithContactNames(to, &named, TRUE, TRUE);
    if (!named.IsEmpty() && named[named.GetLength() - 1] == u';')
        named.Delete(named.GetLength() - 1, 1);
    return named;
}

// The report's sentence from its template: the subject quoted and followed
// by a blank, the recipients, the report's date and time.
CString ReportSentence(CMsgProps *props, UINT templateId)
{
    CString text = Res_LoadUiString(templateId);
    CString subject;
    props->GetSubject(&subject);
    if (!subject.IsEmpty())
        subject = u"\"" + subject + u"\" ";
    CString date, time;
    CResModule *resources = Res_GetProcessModule();
    // The pointer owns the SYSTEMTIME and frees it on return. When there is none, or no resource
    // module, date and time stay empty and the sentence is still expanded.
    std::unique_ptr<SYSTEMTIME> sent(Time_SecondsToSystemTime(props->GetDate(), props));
    if (sent && resources) {
        resources->FormatTime(&time, sent->wHour, sent->wMinute, sent->wSecond);
        resources->FormatDate(&date, sent->wYear, sent->wMonth, sent->wDay);
    }
    Report_ExpandText(&text, subject, ReportRecipients(props), date, time);
    return text;
}

}  // namespace

const MSGMAP CReportView::s_messageMap = {&CBaseDialog::s_messageMap, kReportViewEntries};

const MSGMAP *CReportView::GetMessageMap() const
{
    return &s_messageMap;
}

// Frees the font and brush this view created; the message is merely forgotten, as it belongs to
// the caller. ReportView_Show destroys the view after DoModal has returned, when the controls no
// longer draw with the two handles.
CReportView::~CReportView()
{
    DetachFromForm();
    m_pMessage = nullptr;
    m_hParent = nullptr;
    if (m_hLabelFont)
        DeleteObject(m_hLabelFont);
    m_hLabelFont = nullptr;
    m_pMenuBar.reset();
    if (m_hBackBrush)
        DeleteObject(m_hBackBrush);
    m_hBackBrush = nullptr;
}

LRESULT CReportView::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kReportInitFlags);

    const BOOL deleteAfterRead = DeleteAfterRead();
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar) {
        // Done deletes by itself: the bar stays empty.
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, deleteAfterRead ? 0 : IDM_REPORT_VIEW, nullptr, TRUE, 0,
                           0);
        ULONG folder = 0;
        // The tag is compared only after it could be read. A report already in the wastebasket
        // gets its Delete key disabled.
        if (!deleteAfterRead && m_pMessage && m_pMessage->GetParentFolderTag(&folder) &&
            folder == PR_IPM_WASTEBASKET_ENTRYID)
            m_pMenuBar->EnableButton(IDM_REPORT_DELETE, FALSE);
    }

    // Made once and kept, because OnCtlColorStatic returns this handle for painting and the system
    // does not free it.
    m_hBackBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    CResModule *resources = Res_GetProcessModule();
    m_hLabelFont =
        resources ? resources->CreateFont(kReportLabelFontKind, TRUE, kReportLabelFontPoints, FALSE) : nullptr;
    if (m_hLabelFont)
        for (int id : {IDC_REPORT_TITLE, IDC_REPORT_STATUS})
            SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, WPARAM(m_hLabelFont), TRUE);

    // Must come before Layout, which moves these controls and takes the margin from the recorded
    // report text.
    for (int i = 0; i < REPORT_PLACE_COUNT; ++i)
        Ui_GetDlgItemPlace(kReportPlacedIds[i], m_hWnd, &m_places[i]);

    FillTexts();
    Layout();
    m_policy.Start(m_hWnd);
    return 1;
}

// Picks the title by kind and the other two texts by kind and status. Without a message or its
// properties, or for a pair missing from kReportTexts, the controls concerned keep what they
// already hold.
void CReportView::FillTexts()
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    if (!props)
        return;
    const int kind = props->GetState();
    // The low byte alone is compared: a stored 0x181 would give 0x81, which is 129, the row for
    // retrieved.
    const int status = props->GetReportStatus() & kReportStatusMask;
    if (kind == MMS_KIND_DELIVERY_REPORT || kind == MMS_KIND_READ_REPORT)
        SetDlgItemTextW(m_hWnd, IDC_REPORT_TITLE,
                        Res_LoadUiString(kind == MMS_KIND_DELIVERY_REPORT ? IDS_REPORT_TITLE_DELIVERY
                                                                          : IDS_REPORT_TITLE_READ));
    for (const REPORT_TEXTS &texts : kReportTexts)
        if (texts.kind == kind && texts.status == status) {
            SetDlgItemTextW(m_hWnd, IDC_REPORT_STATUS, Res_LoadUiString(texts.statusText));
            SetDlgItemTextW(m_hWnd, IDC_REPORT_TEXT, ReportSentence(props, texts.reportText));
        }
}

int CReportView::PlacedWidth() const
{
    return GetSystemMetrics(SM_CXSCREEN) - m_nMargin;
}

void CReportView::StretchBand()
{
    HWND band = GetDlgItem(IDC_REPORT_BAND);
    const RECT rect = Ui_GetDlgItemClientRect(m_hWnd, IDC_REPORT_BAND);
    if (band)
        MoveWindow(band, rect.left, rect.top, GetSystemMetrics(SM_CXSCREEN), rect.bottom - rect.top, FALSE);
}

// Starts from the recorded places rather than from where the controls now stand, so turning the
// screen back and forth adds up no error. Nothing is repainted here; OnSettingChange invalidates
// the window afterwards.
void CReportView::PlaceControls()
{
    const int width = PlacedWidth();
    for (const DLGITEM_PLACE &place : m_places)
        if (HWND control = GetDlgItem(place.id))
            MoveWindow(control, place.left, place.top, width, place.bottom - place.top, FALSE);
}

void CReportView::Layout()
{
    m_bPortrait = Ui_IsPortrait();
    // The room the portrait screen leaves around the report text; a
    // landscape screen is as high as the portrait one is wide.
    const DLGITEM_PLACE &text = m_places[REPORT_PLACE_COUNT - 1];
    // On a 240 by 320 screen with a report text 220 wide, both orientations give 240 - 220 = 20.
    // PlacedWidth then yields 220 in portrait and 320 - 20 = 300 in landscape.
    const int portraitWidth = GetSystemMetrics(m_bPortrait ? SM_CXSCREEN : SM_CYSCREEN);
    m_nMargin = portraitWidth - (text.right - text.left);
    if (!m_bPortrait)
        StretchBand();
    PlaceControls();
}

LRESULT CReportView::OnSettingChange(WPARAM wParam, LPARAM)
{
    const BOOL portrait = Ui_IsPortrait();
    if (wParam != SETTINGCHANGE_RESET || portrait == m_bPortrait)
        return 0;
    m_bPortrait = portrait;
    const int bar = Ui_ScaleY(kReportBarUnits);
    // One bar height stays free at the top and one at the bottom: with a scaled bar of 26 on a
    // 320-high screen the view starts at 26 and is 320 - 52 = 268 high.
    MoveWindow(m_hWnd, 0, bar, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * bar, TRUE);
    StretchBand();
    PlaceControls();
    if (portrait)
        Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
    InvalidateRect(nullptr, TRUE);
    return 0;
}

LRESULT CReportView::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    if (id != IDC_REPORT_TITLE && id != IDC_REPORT_BAND)
        return DefWindowProc(m_hWnd, WM_CTLCOLORSTATIC, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    if (m_hLabelFont)
        SelectObject(dc, m_hLabelFont);
    return LRESULT(m_hBackBrush);
}

LRESULT CReportView::OnPolicyChanged(WPARAM, LPARAM)
{
    m_policy.OnChanged(m_hWnd);
    return 0;
}

LRESULT CReportView::OnActivate(WPARAM wParam, LPARAM lParam)
{
    m_policy.OnActivate(m_hWnd, wParam);
    return DefWindowProc(m_hWnd, WM_ACTIVATE, wParam, lParam);
}

// Asked after RequestDelete, whose message box runs its own message loop: the view or the form can
// be closed during it, and EndDialog must then not be called.
BOOL CReportView::StillShown() const
{
    return m_hWnd && ::IsWindow(m_hWnd) && QVR_Global::GetGlobal()->m_hFormWnd;
}

BOOL CReportView::RequestDelete()
{
    if (!m_pMessage)
        return FALSE;
    CMsgProps *props = m_pMessage->GetProps();
    ULONG folder = 0;
    m_pMessage->GetParentFolderTag(&folder);
    HWND transport = Wnd_FindMainFrame();
    // Posting returns as soon as the message is queued, so TRUE means that the delete was asked
    // for, not that it has happened.
    if (transport && props && PostMessageW(transport, WM_MMS_DELETE_MESSAGE, WPARAM(props->GetKey()), LPARAM(folder))) {
        // Set together and only here, so a result of 0 from ReportView_Show comes with a folder of
        // 0.
        m_nFolderTag = folder;
        m_bDeleted = 1;
        return TRUE;
    }
    // Reporting the delete as done would have the Inbox switch as after a
    // delete while the report stays where it is.
    Ui_MessageBoxId(m_hWnd, IDS_REPORT_NOT_DELETED, MB_ICONEXCLAMATION);
    return FALSE;
}

LRESULT CReportView::OnDelete(WPARAM, LPARAM)
{
    // A delete not taken leaves the view open, to be tried again or left.
    if (RequestDelete() && StillShown())
        EndDialog(1);
    return 0;
}

LRESULT CReportView::OnOK(WPARAM, LPARAM)
{
    if (DeleteAfterRead()) {
        // The result is not looked at: unlike OnDelete, Done closes the view even when the request
        // was not taken, and m_bDeleted then tells the caller so.
        RequestDelete();
        if (!StillShown())
            return 0;
    }
    EndDialog(1);
    return 0;
}

int ReportView_Show(CMMSMessage *message, HWND parent, ULONG *folderTag)
{
    if (!message)
        return 0;
    std::unique_ptr<CReportView> view(new (std::nothrow) CReportView);
    if (!view)
        return 0;
    view->m_pMessage = message;
    view->m_hParent = parent;
    // Returns when the dialog has ended. Its own result is dropped, since Done and Delete both end
    // with 1; the view's fields say whether a delete was requested.
    view->DoModal(Res_GetStringModule(), IDD_REPORT_VIEW, parent);
    if (folderTag)
        *folderTag = view->m_nFolderTag;
    return view->m_bDeleted;
}
