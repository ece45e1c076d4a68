/*
 * Runs the short send options dialog for one message, driving the shared base with tables of
 * controls to embolden, hide and remember. SendOptions_Show picks the template and runs the dialog
 * modally; OnInitDialog loads the options, hides the groups and records where the remaining
 * controls stand. OnSettingChange puts them back at those places after a turn of the screen, so
 * recording has to follow hiding. On OK, CollectOwn supplies the values that have no control here.
 */
#include "forms/compose/SendOptionsDlg.h"

#include <memory>
#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FrameworkExt.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/SendDefaults.h"

namespace {

constexpr DWORD kInitFlags = SHIDIF_SIZEDLGFULLSCREEN;
// Each mask is a single bit, so the groups combine: 0x2800000 hides both the expiry and the
// delivery time.
constexpr DWORD kHideReadReport = 0x10;
constexpr DWORD kHideExpiry = 0x800000;
constexpr DWORD kHideDeliveryReport = 0x1000000;
constexpr DWORD kHideDeliveryTime = 0x2000000;
constexpr BYTE kSenderHidden = 128;
constexpr BYTE kSenderShown = 129;

const MSGMAP_ENTRY kSendOptionsDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSendOptionsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_End(),
};

constexpr int kBoldIds[] = {IDC_SENDOPT_IMMEDIATE,       IDC_SENDOPT_EXPIRY_LABEL, IDC_SENDOPT_PRIORITY_LABEL,
                            IDC_SENDOPT_DELIVERY_REPORT, IDC_SENDOPT_READ_REPORT,  IDC_SENDOPT_NO_EXPIRY,
                            IDC_SENDOPT_DELIVERY_LABEL};

// OK and Cancel are listed although no row hides them, because RestorePlaces puts back just the
// controls recorded from this table.
constexpr int kPlaceIds[] = {
    IDC_SENDOPT_IMMEDIATE,
    IDC_SENDOPT_DELIVERY_DATE,
    IDC_SENDOPT_DELIVERY_TIME,
    IDC_SENDOPT_EXPIRY_LABEL,
    IDC_SENDOPT_EXPIRY,
    IDC_SENDOPT_DELIVERY_REPORT,
    IDC_SENDOPT_READ_REPORT,
    IDOK,
    IDCANCEL,
    IDC_SENDOPT_EXPIRY_DATE,
    IDC_SENDOPT_EXPIRY_TIME,
    IDC_SENDOPT_DELIVERY,
    IDC_SENDOPT_NO_EXPIRY,
    IDC_SENDOPT_DELIVERY_LABEL,
};

// Where two controls go together (label and list, date and time), the second alone closes the gap,
// so the rows below move up once. With 0x2000000 set in IDD_SEND_OPTIONS, the delivery label is
// hidden in place, then the delivery list is hidden and what lies below moves up. Rows are matched
// by template id, so a new template needs rows of its own.
constexpr SENDOPT_HIDE_ROW kHideRows[] = {
    {IDD_SEND_OPTIONS, IDC_SENDOPT_DELIVERY_LABEL, kHideDeliveryTime, FALSE},
    {IDD_SEND_OPTIONS, IDC_SENDOPT_DELIVERY, kHideDeliveryTime, TRUE},
    {IDD_SEND_OPTIONS, IDC_SENDOPT_EXPIRY_LABEL, kHideExpiry, FALSE},
    {IDD_SEND_OPTIONS, IDC_SENDOPT_EXPIRY, kHideExpiry, TRUE},
    {IDD_SEND_OPTIONS, IDC_SENDOPT_DELIVERY_REPORT, kHideDeliveryReport, TRUE},
    {IDD_SEND_OPTIONS, IDC_SENDOPT_READ_REPORT, kHideReadReport, TRUE},

    {IDD_SEND_OPTIONS_ABSOLUTE, IDC_SENDOPT_IMMEDIATE, kHideDeliveryTime, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE, IDC_SENDOPT_DELIVERY_DATE, kHideDeliveryTime, FALSE},
    {IDD_SEND_OPTIONS_ABSOLUTE, IDC_SENDOPT_DELIVERY_TIME, kHideDeliveryTime, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE, IDC_SENDOPT_NO_EXPIRY, kHideExpiry, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE, IDC_SENDOPT_EXPIRY_DATE, kHideExpiry, FALSE},
    {IDD_SEND_OPTIONS_ABSOLUTE, IDC_SENDOPT_EXPIRY_TIME, kHideExpiry, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE, IDC_SENDOPT_DELIVERY_REPORT, kHideDeliveryReport, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE, IDC_SENDOPT_READ_REPORT, kHideReadReport, TRUE},

    {IDD_SEND_OPTIONS_ABSOLUTE_DELIVERY, IDC_SENDOPT_IMMEDIATE, kHideDeliveryTime, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE_DELIVERY, IDC_SENDOPT_DELIVERY_DATE, kHideDeliveryTime, FALSE},
    {IDD_SEND_OPTIONS_ABSOLUTE_DELIVERY, IDC_SENDOPT_DELIVERY_TIME, kHideDeliveryTime, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE_DELIVERY, IDC_SENDOPT_EXPIRY_LABEL, kHideExpiry, FALSE},
    {IDD_SEND_OPTIONS_ABSOLUTE_DELIVERY, IDC_SENDOPT_EXPIRY, kHideExpiry, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE_DELIVERY, IDC_SENDOPT_DELIVERY_REPORT, kHideDeliveryReport, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE_DELIVERY, IDC_SENDOPT_READ_REPORT, kHideReadReport, TRUE},

    {IDD_SEND_OPTIONS_ABSOLUTE_EXPIRY, IDC_SENDOPT_NO_EXPIRY, kHideExpiry, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE_EXPIRY, IDC_SENDOPT_EXPIRY_DATE, kHideExpiry, FALSE},
    {IDD_SEND_OPTIONS_ABSOLUTE_EXPIRY, IDC_SENDOPT_EXPIRY_TIME, kHideExpiry, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE_EXPIRY, IDC_SENDOPT_DELIVERY_LABEL, kHideDeliveryTime, FALSE},
    {IDD_SEND_OPTIONS_ABSOLUTE_EXPIRY, IDC_SENDOPT_DELIVERY, kHideDeliveryTime, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE_EXPIRY, IDC_SENDOPT_DELIVERY_REPORT, kHideDeliveryReport, TRUE},
    {IDD_SEND_OPTIONS_ABSOLUTE_EXPIRY, IDC_SENDOPT_READ_REPORT, kHideReadReport, TRUE},
};

}  // namespace

int SendOptions_Show(HWND parent, CMMSMessage *message)
{
    if (!message)
        return -1;
    const UINT templateId = SendOptions_TemplateId(FALSE);
    // The object and DoModal must get the same template id: one selects the hiding rows, the other
    // the controls that exist. The nothrow form makes a failed allocation a null pointer, tested
    // below.
    std::unique_ptr<CSendOptionsDlg> dialog(new (std::nothrow) CSendOptionsDlg(message, templateId));
    if (!dialog)
        return 0;
    return dialog->DoModal(Res_GetStringModule(), templateId, parent);
}

const MSGMAP CSendOptionsDlg::s_messageMap = {&CSendOptionsBase::s_messageMap, kSendOptionsDlgEntries};

CSendOptionsDlg::CSendOptionsDlg(CMMSMessage *message, UINT templateId) : CSendOptionsBase(message, templateId) {}

const MSGMAP *CSendOptionsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CSendOptionsDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    m_hStringModule = Res_GetStringModule();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    LoadOptions(kBoldIds);
    if (Config_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, kHideReadReport))
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SENDOPT_READ_REPORT), SW_HIDE);
    HideOptionGroups(kHideRows);
    RecordPlaces(kPlaceIds);
    // Remembered so that OnSettingChange can tell a turn of the screen from other setting changes.
    m_bPortrait = Ui_IsPortrait();
    if (!m_bPortrait)
        RestorePlaces();
    CreateMenuBar();
    return 1;
}

void CSendOptionsDlg::CollectOwn()
{
    // The value already in m_options is passed as the fallback, so the message's options must have
    // been loaded before this runs.
    m_options.priority = BYTE(Msg_ReadSendOptionDefault(SETTING_DWORD_PRIORITY, m_options.priority));
    m_options.mmsClass = BYTE(Msg_ReadSendOptionDefault(SETTING_DWORD_MESSAGE_CLASS, m_options.mmsClass));
    // Unlike the two above, this overwrites the message's own value in either case: a nonzero
    // setting gives 128, zero gives 129.
    m_options.senderVisibility = Config_GetDword(SETTING_DWORD_SEND_ANONYMOUSLY) ? kSenderHidden : kSenderShown;
}

LRESULT CSendOptionsDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    RestorePlaces();
    // Windows keeps a window's old frame after a style change until SWP_FRAMECHANGED has it worked
    // out again; the other flags keep position, size, order and activation as they are.
    if (m_bPortrait && Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE))
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    CreateMenuBar();
    return 0;
}
