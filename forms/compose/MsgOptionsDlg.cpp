/*
 * Shows a message's sending options in a modal dialog and keeps the user's choices in m_options.
 * MsgOptions_Show picks the template; OnInitDialog fills the controls, removes the rows that
 * settings hide, and records where the remaining controls stand. That order matters: the recorded
 * m_places, with m_nLastPlace as the index of the lowest control, give UpdateScrollRange the
 * height of the content. CollectOwn reads the controls into m_options, and ShowResetOwn goes the
 * other way. Activation, a turn of the screen and the input panel can each change the dialog's
 * height, after which the scroll range is worked out again.
 */
#include "forms/compose/MsgOptionsDlg.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <span>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/SendDefaults.h"

namespace {

// Full screen with the input panel down at the start; full screen after a
// turn of the screen.
constexpr DWORD kInitFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
constexpr DWORD kTurnFlags = SHIDIF_SIZEDLGFULLSCREEN;
// The two wParam values that OnSettingChange compares, beside SPI_SETSIPINFO: the first leads to a
// new full-screen layout, the second only to a new fit above the input panel.
constexpr WPARAM kSettingOrientation = 0x3002;
constexpr WPARAM kSettingInputPanel = 250;
constexpr int kScrollLine = 10;

// Bits of SETTING_BITS_HIDE_DLG_CONTROL; a set bit hides the option. OnInitDialog also tests the
// read report's and the sender's bits itself, to find the control that ends the page.
constexpr DWORD kHideReadReport = 0x10;
constexpr DWORD kHideSender = 0x40;
constexpr DWORD kHideClass = 0x40000;
constexpr DWORD kHideExpiry = 0x800000;
constexpr DWORD kHideDeliveryReport = 0x1000000;
constexpr DWORD kHideDeliveryTime = 0x2000000;

constexpr BYTE kSenderHidden = 128;
constexpr BYTE kSenderShown = 129;

// Entries of m_places: the delivery report, the read report, the sender.
constexpr int kPlaceDeliveryReport = 9;
// These are indexes into kPlaceIds and must change with it: counted from 0, the read report is
// entry 10 and the sender box entry 13, with IDOK and IDCANCEL between them.
constexpr int kPlaceReadReport = 10;
constexpr int kPlaceSender = 13;

// OnCommand and OnSettingChange have no entry here; the sender box is the one control whose
// command is mapped to a handler of its own.
const MSGMAP_ENTRY kMsgOptionsDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMsgOptionsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Command<&CMsgOptionsDlg::OnHideSenderToggled>(IDC_SENDOPT_HIDE_SENDER),
    MsgMap_Message<&CMsgOptionsDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CMsgOptionsDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

constexpr int kBoldIds[] = {IDC_SENDOPT_IMMEDIATE,       IDC_SENDOPT_EXPIRY_LABEL, IDC_SENDOPT_PRIORITY_LABEL,
                            IDC_SENDOPT_DELIVERY_REPORT, IDC_SENDOPT_READ_REPORT,  IDC_SENDOPT_NO_EXPIRY,
                            IDC_SENDOPT_DELIVERY_LABEL,  IDC_SENDOPT_HIDE_SENDER,  IDC_SENDOPT_CLASS_LABEL};

// Entry 14 stays empty.
constexpr int kPlaceIds[] = {
    IDC_SENDOPT_IMMEDIATE,
    IDC_SENDOPT_DELIVERY_DATE,
    IDC_SENDOPT_DELIVERY_TIME,
    IDC_SENDOPT_EXPIRY_LABEL,
    IDC_SENDOPT_EXPIRY,
    IDC_SENDOPT_PRIORITY_LABEL,
    IDC_SENDOPT_PRIORITY,
    IDC_SENDOPT_CLASS_LABEL,
    IDC_SENDOPT_CLASS,
    IDC_SENDOPT_DELIVERY_REPORT,
    IDC_SENDOPT_READ_REPORT,
    IDOK,
    IDCANCEL,
    IDC_SENDOPT_HIDE_SENDER,
    0,
    IDC_SENDOPT_EXPIRY_DATE,
    IDC_SENDOPT_EXPIRY_TIME,
    IDC_SENDOPT_DELIVERY,
    IDC_SENDOPT_NO_EXPIRY,
    IDC_SENDOPT_DELIVERY_LABEL,
};

// The same controls as kPlaceIds without its empty entry. A control added to a template belongs in
// both lists; one left out here would stay in place while the others scroll past it.
constexpr int kScrolledIds[] = {
    IDC_SENDOPT_IMMEDIATE,
    IDC_SENDOPT_DELIVERY_DATE,
    IDC_SENDOPT_DELIVERY_TIME,
    IDC_SENDOPT_EXPIRY_LABEL,
    IDC_SENDOPT_EXPIRY,
    IDC_SENDOPT_PRIORITY_LABEL,
    IDC_SENDOPT_PRIORITY,
    IDC_SENDOPT_CLASS_LABEL,
    IDC_SENDOPT_CLASS,
    IDC_SENDOPT_DELIVERY_REPORT,
    IDC_SENDOPT_READ_REPORT,
    IDC_SENDOPT_HIDE_SENDER,
    IDOK,
    IDCANCEL,
    IDC_SENDOPT_EXPIRY_DATE,
    IDC_SENDOPT_EXPIRY_TIME,
    IDC_SENDOPT_DELIVERY,
    IDC_SENDOPT_NO_EXPIRY,
    IDC_SENDOPT_DELIVERY_LABEL,
};

// A hiding row of whichever template takes it.
struct HIDE_PART {
    // The mask is a kHide bit, or 0 for a row that no setting hides, as with the priority. Where
    // two controls share a mask as a pair, closesGap is set on the second alone, so that the pair
    // asks for one gap to be closed and not two.
    int controlId;
    DWORD mask;
    BOOL closesGap;
};

// The two times come as a label and a list, or as dates and times with their
// immediate and no-expiry boxes.
constexpr HIDE_PART kDeliveryListRows[] = {
    {IDC_SENDOPT_DELIVERY_LABEL, kHideDeliveryTime, FALSE},
    {IDC_SENDOPT_DELIVERY, kHideDeliveryTime, TRUE},
};
constexpr HIDE_PART kDeliveryDateRows[] = {
    {IDC_SENDOPT_IMMEDIATE, kHideDeliveryTime, TRUE},
    {IDC_SENDOPT_DELIVERY_DATE, kHideDeliveryTime, FALSE},
    {IDC_SENDOPT_DELIVERY_TIME, kHideDeliveryTime, TRUE},
};
constexpr HIDE_PART kExpiryListRows[] = {
    {IDC_SENDOPT_EXPIRY_LABEL, kHideExpiry, FALSE},
    {IDC_SENDOPT_EXPIRY, kHideExpiry, TRUE},
};
constexpr HIDE_PART kExpiryDateRows[] = {
    {IDC_SENDOPT_NO_EXPIRY, kHideExpiry, TRUE},
    {IDC_SENDOPT_EXPIRY_DATE, kHideExpiry, FALSE},
    {IDC_SENDOPT_EXPIRY_TIME, kHideExpiry, TRUE},
};
// Below the times every template has the same rows.
constexpr HIDE_PART kLowerRows[] = {
    {IDC_SENDOPT_PRIORITY_LABEL, 0, FALSE},
    {IDC_SENDOPT_PRIORITY, 0, TRUE},
    {IDC_SENDOPT_CLASS_LABEL, kHideClass, FALSE},
    {IDC_SENDOPT_CLASS, kHideClass, TRUE},
    {IDC_SENDOPT_DELIVERY_REPORT, kHideDeliveryReport, TRUE},
    {IDC_SENDOPT_READ_REPORT, kHideReadReport, TRUE},
    {IDC_SENDOPT_HIDE_SENDER, kHideSender, TRUE},
};

// The spans own nothing and point into the tables above, so a group of rows must have static
// storage.
struct TEMPLATE_ROWS {
    UINT templateId;
    std::span<const HIDE_PART> firstTime;
    std::span<const HIDE_PART> secondTime;
};

// Each template's rows top to bottom: its two times, then priority, class,
// reports and sender.
constexpr TEMPLATE_ROWS kTemplateRows[] = {
    {IDD_MSG_OPTIONS, kDeliveryListRows, kExpiryListRows},
    {IDD_MSG_OPTIONS_ABSOLUTE, kDeliveryDateRows, kExpiryDateRows},
    {IDD_MSG_OPTIONS_ABSOLUTE_EXPIRY, kExpiryDateRows, kDeliveryListRows},
    {IDD_MSG_OPTIONS_ABSOLUTE_DELIVERY, kDeliveryDateRows, kExpiryListRows},
};

// Sizes the table at compile time. The lower rows number 7, so the four templates give 2+2+7,
// 3+3+7, 3+2+7 and 3+2+7, that is 11 + 13 + 12 + 12 = 48.
constexpr size_t HideRowCount()
{
    size_t count = 0;
    for (const TEMPLATE_ROWS &rows : kTemplateRows)
        count += rows.firstTime.size() + rows.secondTime.size() + std::size(kLowerRows);
    return count;
}

// Flattens the groups into one table whose rows each carry their template's id. The loops must
// visit exactly what HideRowCount counts: a row too many would index past the array, which fails
// to compile because kHideRows is constexpr, and a row too few would leave zeroed entries at the
// end.
constexpr std::array<SENDOPT_HIDE_ROW, HideRowCount()> HideRows()
{
    std::array<SENDOPT_HIDE_ROW, HideRowCount()> table{};
    size_t next = 0;
    for (const TEMPLATE_ROWS &rows : kTemplateRows)
        for (std::span<const HIDE_PART> parts : {rows.firstTime, rows.secondTime, std::span<const HIDE_PART>(kLowerRows)})
            for (const HIDE_PART &part : parts)
                table[next++] = SENDOPT_HIDE_ROW{rows.templateId, part.controlId, part.mask, part.closesGap};
    return table;
}

constexpr std::array<SENDOPT_HIDE_ROW, HideRowCount()> kHideRows = HideRows();

int WindowHeight(HWND hwnd)
{
    // Zeroed first, so a window whose rectangle cannot be read has height 0.
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    return rect.bottom - rect.top;
}

// Emptying the list first keeps a second call from doubling the entries. The order of texts is
// part of the contract: callers turn a list index into an option value by adding the lowest value,
// so a list that sorted its entries would store wrong choices.
void AddItems(HWND list, std::initializer_list<UINT> texts)
{
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (UINT text : texts)
        SendMessageW(list, CB_ADDSTRING, 0, LPARAM(LPCWSTR(Res_LoadUiString(text))));
}

// A changed scroll bar style shows only once the frame is computed again; SWP_FRAMECHANGED forces
// that while size, position and order stay.
void RedrawFrame(HWND hwnd)
{
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

// Gives -1 without a message, 0 when the dialog cannot be allocated, otherwise what DoModal
// returns. The constructor and DoModal must get the same template id, since the hiding rows are
// chosen per template.
int MsgOptions_Show(HWND parent, CMMSMessage *message)
{
    if (!message)
        return -1;
    const UINT templateId = SendOptions_TemplateId(TRUE);
    std::unique_ptr<CMsgOptionsDlg> dialog(new (std::nothrow) CMsgOptionsDlg(message, templateId));
    if (!dialog)
        return 0;
    return dialog->DoModal(Res_GetStringModule(), templateId, parent);
}

const MSGMAP CMsgOptionsDlg::s_messageMap = {&CSendOptionsBase::s_messageMap, kMsgOptionsDlgEntries};

CMsgOptionsDlg::CMsgOptionsDlg(CMMSMessage *message, UINT templateId) : CSendOptionsBase(message, templateId) {}

const MSGMAP *CMsgOptionsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CMsgOptionsDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    m_hStringModule = Res_GetStringModule();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    // The full height has to be measured between these two calls: after the dialog was sized to
    // full screen and before FitAboveInputPanel may shrink it.
    m_nFullHeight = WindowHeight(m_hWnd);
    FitAboveInputPanel();

    LoadOptions(kBoldIds);
    AddItems(::GetDlgItem(m_hWnd, IDC_SENDOPT_PRIORITY),
             {IDS_SENDOPT_PRIORITY_LOW, IDS_SENDOPT_PRIORITY_NORMAL, IDS_SENDOPT_PRIORITY_HIGH});
    // The automatic class goes without reports, so both boxes are cleared and locked.
    if (m_options.mmsClass == MMS_CLASS_AUTO) {
        CheckDlgButton(m_hWnd, IDC_SENDOPT_DELIVERY_REPORT, BST_UNCHECKED);
        CheckDlgButton(m_hWnd, IDC_SENDOPT_READ_REPORT, BST_UNCHECKED);
        EnableWindow(::GetDlgItem(m_hWnd, IDC_SENDOPT_DELIVERY_REPORT), FALSE);
        EnableWindow(::GetDlgItem(m_hWnd, IDC_SENDOPT_READ_REPORT), FALSE);
    }
    CheckDlgButton(m_hWnd, IDC_SENDOPT_HIDE_SENDER,
                   m_options.senderVisibility == kSenderHidden ? BST_CHECKED : BST_UNCHECKED);
    AddItems(::GetDlgItem(m_hWnd, IDC_SENDOPT_CLASS), {IDS_SENDOPT_CLASS_PERSONAL, IDS_SENDOPT_CLASS_ADVERTISEMENT,
                                                       IDS_SENDOPT_CLASS_INFORMATIONAL, IDS_SENDOPT_CLASS_AUTO});
    if (m_options.mmsClass < MMS_CLASS_PERSONAL || m_options.mmsClass > MMS_CLASS_AUTO)
        m_options.mmsClass = MMS_CLASS_AUTO;
    // The list starts at MMS_CLASS_PERSONAL, so personal is index 0 and each later class one more.
    SendDlgItemMessageW(m_hWnd, IDC_SENDOPT_CLASS, CB_SETCURSEL, WPARAM(m_options.mmsClass - MMS_CLASS_PERSONAL), 0);
    ShowPriority();

    // The sender row lies below the read report, so its test comes second and overrides the first.
    // When both are hidden, m_nLastPlace keeps the value it had.
    if (!Config_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, kHideReadReport))
        m_nLastPlace = kPlaceReadReport;
    if (!Config_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, kHideSender)) {
        m_nLastPlace = kPlaceSender;
    } else {
        // With its row hidden the user could not undo a hidden sender, so the option is forced to
        // shown.
        CheckDlgButton(m_hWnd, IDC_SENDOPT_HIDE_SENDER, BST_UNCHECKED);
        m_options.senderVisibility = kSenderShown;
    }

    // Hiding moves rows up to close gaps, so places are recorded only afterwards; the scroll range
    // then reads those places.
    HideOptionGroups(kHideRows);
    RecordPlaces(kPlaceIds);
    UpdateScrollRange(FALSE);
    m_bPortrait = Ui_IsPortrait();
    if (!m_bPortrait)
        RestorePlaces();
    CreateMenuBar();
    return 1;
}

void CMsgOptionsDlg::ShowPriority()
{
    // A message that never had a priority shows the normal one rather than
    // none, so that OK cannot write a value outside the three.
    int priority = m_options.priority;
    // The fallback stays in the local variable; m_options.priority changes only when CollectOwn
    // reads the list.
    if (priority < MMS_PRIORITY_LOW || priority > MMS_PRIORITY_HIGH)
        priority = MMS_PRIORITY_NORMAL;
    SendDlgItemMessageW(m_hWnd, IDC_SENDOPT_PRIORITY, CB_SETCURSEL, WPARAM(priority - MMS_PRIORITY_LOW), 0);
}

// CB_GETCURSEL gives -1 for a list without a selection; the stored priority or class is then kept.
// A sender option hidden by the setting is stored as shown, whatever its box holds.
void CMsgOptionsDlg::CollectOwn()
{
    if (Config_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, kHideSender))
        m_options.senderVisibility = kSenderShown;
    else
        m_options.senderVisibility = IsChecked(IDC_SENDOPT_HIDE_SENDER) ? kSenderHidden : kSenderShown;
    const int priority = int(SendDlgItemMessageW(m_hWnd, IDC_SENDOPT_PRIORITY, CB_GETCURSEL, 0, 0));
    if (priority >= 0)
        m_options.priority = BYTE(priority + MMS_PRIORITY_LOW);
    const int mmsClass = int(SendDlgItemMessageW(m_hWnd, IDC_SENDOPT_CLASS, CB_GETCURSEL, 0, 0));
    if (mmsClass >= 0)
        m_options.mmsClass = BYTE(mmsClass + MMS_CLASS_PERSONAL);
}

void CMsgOptionsDlg::ShowResetOwn()
{
    CheckDlgButton(m_hWnd, IDC_SENDOPT_HIDE_SENDER,
                   m_options.senderVisibility != kSenderShown ? BST_CHECKED : BST_UNCHECKED);
    ShowPriority();
    // As in ShowPriority, a class out of range is replaced for display only, and m_options keeps
    // its value.
    int mmsClass = m_options.mmsClass;
    if (mmsClass < MMS_CLASS_PERSONAL || mmsClass > MMS_CLASS_AUTO)
        mmsClass = MMS_CLASS_AUTO;
    SendDlgItemMessageW(m_hWnd, IDC_SENDOPT_CLASS, CB_SETCURSEL, WPARAM(mmsClass - MMS_CLASS_PERSONAL), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so OnCommand does not run here and the report boxes
    // must be enabled or locked by hand.
    const BOOL reports = mmsClass != MMS_CLASS_AUTO;
    EnableWindow(::GetDlgItem(m_hWnd, IDC_SENDOPT_DELIVERY_REPORT), reports);
    EnableWindow(::GetDlgItem(m_hWnd, IDC_SENDOPT_READ_REPORT), reports);
}

LRESULT CMsgOptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_SENDOPT_CLASS && HIWORD(wParam) == CBN_SELCHANGE) {
        const BOOL automatic =
            SendDlgItemMessageW(m_hWnd, IDC_SENDOPT_CLASS, CB_GETCURSEL, 0, 0) == MMS_CLASS_AUTO - MMS_CLASS_PERSONAL;
        // Choosing the automatic class clears the marks for good: going back to another class
        // unlocks the boxes but does not bring the marks back.
        if (automatic) {
            CheckDlgButton(m_hWnd, IDC_SENDOPT_DELIVERY_REPORT, BST_UNCHECKED);
            CheckDlgButton(m_hWnd, IDC_SENDOPT_READ_REPORT, BST_UNCHECKED);
        }
        EnableWindow(::GetDlgItem(m_hWnd, IDC_SENDOPT_DELIVERY_REPORT), !automatic);
        EnableWindow(::GetDlgItem(m_hWnd, IDC_SENDOPT_READ_REPORT), !automatic);
    }
    // The base gets every command, including the class change just handled.
    return CSendOptionsBase::OnCommand(wParam, lParam);
}

LRESULT CMsgOptionsDlg::OnHideSenderToggled(WPARAM wParam, LPARAM)
{
    // Only switching the box on asks for confirmation; switching it off passes silently.
    if (HIWORD(wParam) != BN_CLICKED || !IsChecked(IDC_SENDOPT_HIDE_SENDER))
        return 0;
    const int answer = Ui_MessageBoxId(m_hWnd, IDS_SENDOPT_HIDE_SENDER_ASK, MB_YESNO | MB_ICONINFORMATION);
    // The message box runs its own message loop, in which the dialog may be destroyed, hence the
    // test before its control is touched.
    if (IsWindow() && answer != IDYES)
        CheckDlgButton(m_hWnd, IDC_SENDOPT_HIDE_SENDER, BST_UNCHECKED);
    return 0;
}

// Shows or removes the scroll bar by comparing the recorded bottom of the last control with the
// client height. With fromActivate no scroll request is sent, since OnActivate puts the controls
// back itself through RestorePlaces.
void CMsgOptionsDlg::UpdateScrollRange(BOOL fromActivate)
{
    if (m_nLastPlace < 0 || size_t(m_nLastPlace) >= m_places.size())
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int contentBottom = m_places[size_t(m_nLastPlace)].bottom;
    const int clientHeight = client.bottom - client.top;
    if (contentBottom <= clientHeight) {
        // The controls of a scrolled page come back before the bar goes.
        if (!fromActivate && Wnd_HasVScroll(m_hWnd))
            SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        if (Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE))
            RedrawFrame(m_hWnd);
        return;
    }
    if (!fromActivate) {
        if (Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE))
            RedrawFrame(m_hWnd);
        // Scrolls back to the top while the old range still holds, so the controls stand at their
        // recorded places before the new range applies.
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    }
    // Positions run from 0 to the content's bottom less the client height.
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE, 0, 0, contentBottom - 1, UINT(clientHeight), 0);
    if (fromActivate)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CMsgOptionsDlg::OnVScroll(WPARAM wParam, LPARAM)
{
    SCROLLINFO info{};
    if (!Ui_GetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, &info))
        return 0;
    const int line = std::max(Ui_ScaleY(kScrollLine), 1);
    int position = Ui_ScrollRequestPosition(m_hWnd, wParam, info, line, UI_THUMB_TRACK_LINES);
    // With content 300 high and a client height of 200, the range is 0 to 299 and the page 200, so
    // the last position is 299 - 200 + 1 = 100. A page larger than the range leaves only nMin.
    const int last = std::max(info.nMin, info.nMax - int(info.nPage) + 1);
    position = std::clamp(position, info.nMin, last);
    if (position == info.nPos)
        return 0;
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, position, 0, 0, 0, 0);
    // Controls move by the difference from the old position: scrolling from 0 to 30 moves each by
    // -30, upwards. Position and controls must change together, or later scrolls would start from
    // a wrong offset.
    for (int id : kScrolledIds)
        Ui_OffsetDlgItem(m_hWnd, id, 0, info.nPos - position);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

void CMsgOptionsDlg::SetHeight(int height)
{
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - rect.left, std::max(height, 0),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// TRUE only when the height was changed, which OnActivate takes as a reason to lay out again.
BOOL CMsgOptionsDlg::FitAboveInputPanel()
{
    const int panel = Ui_InputPanelHeight();
    if (panel > 0) {
        // With a full height of 320 and a panel of 80 the dialog is 240 high; a second call finds
        // 240 + 80 = 320 and does nothing. A panel grown to 100 no longer matches, and the height
        // becomes 220.
        if (m_bShrunk && WindowHeight(m_hWnd) + panel == m_nFullHeight)
            return FALSE;
        SetHeight(m_nFullHeight - panel);
        m_bShrunk = TRUE;
        return TRUE;
    }
    if (!m_bShrunk)
        return FALSE;
    SetHeight(m_nFullHeight);
    m_bShrunk = FALSE;
    return TRUE;
}

LRESULT CMsgOptionsDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == WA_ACTIVE) {
        const BOOL resized = FitAboveInputPanel();
        // A dialog that has its scroll bar and kept its height is left alone, so coming back from
        // another window does not lose the scrolled position.
        if (!Wnd_HasVScroll(m_hWnd) || m_bRelayoutPending || resized) {
            UpdateScrollRange(TRUE);
            RestorePlaces();
            m_bRelayoutPending = FALSE;
        }
    }
    return DefWindowProc(m_hWnd, WM_ACTIVATE, wParam, lParam);
}

LRESULT CMsgOptionsDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kSettingOrientation) {
        if (!Ui_OrientationChanged(wParam, &m_bPortrait))
            return 0;
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kTurnFlags);
        // The dialog was just sized to full screen, so it no longer counts as shrunk, and its
        // height now is the new full height.
        m_bShrunk = FALSE;
        // Makes the next activation lay out again even if the scroll bar is there and the height
        // did not change.
        m_bRelayoutPending = TRUE;
        m_nFullHeight = WindowHeight(m_hWnd);
        UpdateScrollRange(FALSE);
    } else if (wParam == SPI_SETSIPINFO || wParam == kSettingInputPanel) {
        // The height must be settled before the range is computed from it; the controls go back to
        // their recorded places last.
        FitAboveInputPanel();
        UpdateScrollRange(FALSE);
        RestorePlaces();
    }
    return 0;
}
