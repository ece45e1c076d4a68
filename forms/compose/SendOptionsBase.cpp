/*
 * Moves a message's send options into dialog controls and back, with m_options as the working copy
 * between them. Two settings decide separately whether expiry and delivery are points in time,
 * shown in date and time pickers, or durations, shown in lists; template, filling and reading all
 * follow these settings. LoadOptions fills the controls, Collect reads and checks them, and only
 * OnOK writes the result to the message. A time of 0 means no expiry or immediate delivery
 * throughout, and the sorted lists keep that choice last.
 */
#include "forms/compose/SendOptionsBase.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/net/MessageTime.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/MenuBar.h"
#include "platform/commctrl.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"

namespace {

constexpr int kFontKind = 1;
constexpr int kFontPoints = 12;
// A list of more choices than anyone scrolls through is a broken registry
// value, not a list.
constexpr int kMaxChoices = 64;
// Only the first choices count when one time pushes the other on.
constexpr int kDependentChoices = 5;
constexpr DWORD kSecondsPerHour = 3600;

// Done and Cancel name the base class members. OnOK is virtual, so the pointer still reaches the
// override in this class.
const MSGMAP_ENTRY kSendOptionsBaseEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSendOptionsBase::OnNotify>(WM_NOTIFY),
    MsgMap_Command<&CSendOptionsBase::OnImmediateToggled>(IDC_SENDOPT_IMMEDIATE),
    MsgMap_Command<&CSendOptionsBase::OnNoExpiryToggled>(IDC_SENDOPT_NO_EXPIRY),
    MsgMap_Command<&CSendOptionsBase::OnExpirySelChange>(IDC_SENDOPT_EXPIRY),
    MsgMap_Command<&CSendOptionsBase::OnSaveAsDefault>(IDM_SENDOPT_SAVE_DEFAULT),
    MsgMap_Command<&CSendOptionsBase::OnResetDefaults>(IDM_SENDOPT_RESET_DEFAULTS),
    MsgMap_Command<&CBaseDialog::OnOK>(IDM_SENDOPT_DONE),
    MsgMap_Command<&CBaseDialog::OnCancel>(IDM_SENDOPT_CANCEL),
    MsgMap_End(),
};

BOOL ExpiryIsAbsolute()
{
    return Config_GetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE) != 0;
}

BOOL DeliveryIsAbsolute()
{
    return Config_GetDword(SETTING_DWORD_SEND_DELIVERY_TIME_IN_ABSOLUTE) != 0;
}

// The numbered choices of the list, sorted; empty when there are none.
std::vector<DWORD> LoadChoices(int countId, int listId)
{
    // The cast comes before the limit: a stored count above the int range turns negative and gives
    // an empty list instead of a huge one.
    const int count = std::min(int(Config_GetDword(countId)), kMaxChoices);
    if (count <= 0)
        return {};
    std::vector<DWORD> choices(size_t(count), 0);
    // A failed read yields no choices at all; the zeros in the vector would otherwise show up as
    // real "never" or "immediately" items.
    if (!Config_GetNumberedDwords(choices.data(), count, listId))
        return {};
    SendOptions_SortChoices(&choices);
    return choices;
}

CString ChoiceText(DWORD seconds, UINT noneText)
{
    if (seconds == 0)
        return Res_LoadUiString(noneText);
    // Whole hours only: 5400 seconds shows as 1 hour.
    const DWORD hours = seconds / kSecondsPerHour;
    CString text;
    text.Format(u"%d %s", int(hours), LPCWSTR(Res_LoadUiString(hours == 1 ? IDS_SENDOPT_HOUR : IDS_SENDOPT_HOURS)));
    return text;
}

void FillList(HWND list, const std::vector<DWORD> &choices, UINT noneText)
{
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // Items are added in the order of the vector, because SelectedChoice uses the list's index to
    // look up the seconds.
    for (DWORD choice : choices)
        SendMessageW(list, CB_ADDSTRING, 0, LPARAM(LPCWSTR(ChoiceText(choice, noneText))));
}

DWORD ClampToSeconds(LONGLONG seconds)
{
    // Sums and differences are made in 64 bits and limited here, so a negative point becomes 0 and
    // a too large one the maximum instead of wrapping around.
    return DWORD(std::clamp<LONGLONG>(seconds, 0, 0xFFFFFFFFLL));
}

}  // namespace

// Finds the first choice at least as long as value, and relies on the order made by
// SendOptions_SortChoices. With {3600, 86400, 0}, 7200 gives index 1, while 100000 and 0 both give
// index 2, the last. An empty list gives -1, which as a CB_SETCURSEL argument clears the
// selection.
int SendOptions_ChoiceIndex(const std::vector<DWORD> &choices, LONGLONG value)
{
    const int last = int(choices.size()) - 1;
    if (value < 1 || choices.empty())
        return last;
    for (int i = 0; i <= last; ++i)
        if (LONGLONG(choices[size_t(i)]) >= value)
            return i;
    return last;
}

void SendOptions_SortChoices(std::vector<DWORD> *choices)
{
    if (!choices)
        return;
    auto &a = *choices;
    // An exchange sort that is ascending except that 0 counts as the largest value: {0, 86400,
    // 3600} becomes {3600, 86400, 0}. Comparisons by index, as in OnExpirySelChange, need this
    // order, since a higher index must mean a longer time.
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = i + 1; j < a.size(); ++j)
            if ((a[i] > a[j] && a[j] != 0) || a[i] == 0)
                std::swap(a[i], a[j]);
}

// The template has to match the two settings, since the filling code addresses pickers or lists by
// the same settings. full selects between the two families of templates.
UINT SendOptions_TemplateId(BOOL full)
{
    const BOOL expiry = ExpiryIsAbsolute();
    const BOOL delivery = DeliveryIsAbsolute();
    if (expiry && delivery)
        return full ? IDD_MSG_OPTIONS_ABSOLUTE : IDD_SEND_OPTIONS_ABSOLUTE;
    if (expiry)
        return full ? IDD_MSG_OPTIONS_ABSOLUTE_EXPIRY : IDD_SEND_OPTIONS_ABSOLUTE_EXPIRY;
    if (delivery)
        return full ? IDD_MSG_OPTIONS_ABSOLUTE_DELIVERY : IDD_SEND_OPTIONS_ABSOLUTE_DELIVERY;
    return full ? IDD_MSG_OPTIONS : IDD_SEND_OPTIONS;
}

const MSGMAP CSendOptionsBase::s_messageMap = {&CBaseDialog::s_messageMap, kSendOptionsBaseEntries};

CSendOptionsBase::CSendOptionsBase(CMMSMessage *message, UINT templateId) : m_pMessage(message), m_nTemplate(templateId)
{
}

CSendOptionsBase::~CSendOptionsBase()
{
    DetachFromForm();
    FreeResources();
}

const MSGMAP *CSendOptionsBase::GetMessageMap() const
{
    return &s_messageMap;
}

// Runs from OnCloseRequest and again from the destructor, so the pointers and the font handle are
// reset to keep the second run from releasing them twice.
void CSendOptionsBase::FreeResources()
{
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
    m_expiryChoices.clear();
    m_deliveryChoices.clear();
}

CMsgProps *CSendOptionsBase::Props() const
{
    return m_pMessage ? m_pMessage->GetProps() : nullptr;
}

BOOL CSendOptionsBase::IsChecked(int id) const
{
    return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

// True only for a delivery at a point in time with an expiry given as a duration. The choice of
// expiry then has to be checked against the current time, which RequiredExpiryIndex does.
BOOL CSendOptionsBase::TimesDependOnEachOther()
{
    return DeliveryIsAbsolute() && !ExpiryIsAbsolute();
}

void CSendOptionsBase::LoadOptions(std::span<const int> boldIds)
{
    CResModule *resources = Res_GetProcessModule();
    m_hFont = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    // WM_SETFONT does not hand over ownership: the controls go on using m_hFont, so it must stay
    // alive while they do.
    if (m_hFont)
        for (int id : boldIds)
            SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, WPARAM(m_hFont), TRUE);

    if (m_pMessage)
        m_pMessage->GetSendOptions(&m_options);
    const INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
    InitCommonControlsEx(&init);
    FillDelivery(m_options.deliveryTime);
    FillExpiry(m_options.expiry, TRUE);
    CheckDlgButton(m_hWnd, IDC_SENDOPT_DELIVERY_REPORT, m_options.deliveryReport ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_SENDOPT_READ_REPORT, m_options.readReport ? BST_CHECKED : BST_UNCHECKED);
}

// With fromRecord the value is of the kind m_options.expiryAbsolute names and is converted if the
// dialog shows the other kind. Without it the value is taken as already fitting the dialog, as
// after a reset. For a message dated 1000000, a duration of 86400 is shown as the point 1086400,
// and that point is shown as the duration 86400.
void CSendOptionsBase::FillExpiry(DWORD expiry, BOOL fromRecord)
{
    if (ExpiryIsAbsolute()) {
        const BOOL never = expiry == 0;
        CheckDlgButton(m_hWnd, IDC_SENDOPT_NO_EXPIRY, never ? BST_CHECKED : BST_UNCHECKED);
        EnablePickers(IDC_SENDOPT_EXPIRY_DATE, IDC_SENDOPT_EXPIRY_TIME, !never);
        if (never)
            return;
        // A message whose expiry is a duration expires that long after its date.
        LONGLONG point = expiry;
        if (fromRecord && !m_options.expiryAbsolute)
            point += m_options.date;
        SetPickers(IDC_SENDOPT_EXPIRY_DATE, IDC_SENDOPT_EXPIRY_TIME, ClampToSeconds(point));
        return;
    }
    m_expiryChoices = LoadChoices(SETTING_DWORD_EXPIRATION_COUNT, SETTING_NUMBERED_EXPIRATION);
    HWND list = ::GetDlgItem(m_hWnd, IDC_SENDOPT_EXPIRY);
    FillList(list, m_expiryChoices, IDS_SENDOPT_NEVER_EXPIRES);
    LONGLONG duration = expiry;
    if (fromRecord && m_options.expiryAbsolute)
        duration -= LONGLONG(m_options.date);
    // An absolute expiry of 0 less the date is negative, which selects the last item just as a
    // plain 0 does. The index is remembered so that a refused selection can be put back.
    m_nExpiryPrevSel = SendOptions_ChoiceIndex(m_expiryChoices, duration);
    SendMessageW(list, CB_SETCURSEL, WPARAM(m_nExpiryPrevSel), 0);
}

void CSendOptionsBase::FillDelivery(DWORD deliveryTime)
{
    if (DeliveryIsAbsolute()) {
        const BOOL immediate = deliveryTime == 0;
        CheckDlgButton(m_hWnd, IDC_SENDOPT_IMMEDIATE, immediate ? BST_CHECKED : BST_UNCHECKED);
        EnablePickers(IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME, !immediate);
        if (!immediate)
            SetPickers(IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME, deliveryTime);
        return;
    }
    m_deliveryChoices = LoadChoices(SETTING_DWORD_DELIVERY_TIME_COUNT, SETTING_NUMBERED_DELIVERY_TIME);
    HWND list = ::GetDlgItem(m_hWnd, IDC_SENDOPT_DELIVERY);
    FillList(list, m_deliveryChoices, IDS_SENDOPT_IMMEDIATELY);
    SendMessageW(list, CB_SETCURSEL, WPARAM(SendOptions_ChoiceIndex(m_deliveryChoices, deliveryTime)), 0);
}

void CSendOptionsBase::SetPickers(int dateId, int timeId, DWORD seconds)
{
    // The returned SYSTEMTIME is owned here and freed on leaving. Both pickers receive the whole
    // value, though one shows the date and the other the time; if the conversion gives null they
    // keep what they show.
    std::unique_ptr<SYSTEMTIME> time(Time_SecondsToSystemTime(seconds, Props()));
    if (!time)
        return;
    SendDlgItemMessageW(m_hWnd, dateId, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(time.get()));
    SendDlgItemMessageW(m_hWnd, timeId, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(time.get()));
}

void CSendOptionsBase::EnablePickers(int dateId, int timeId, BOOL enable)
{
    EnableWindow(::GetDlgItem(m_hWnd, dateId), enable);
    EnableWindow(::GetDlgItem(m_hWnd, timeId), enable);
}

// A ticked box shows the current time in disabled pickers, but that time is display only:
// ReadTimes takes 0 for a ticked box. Clearing the box enables the pickers with the values they
// hold.
void CSendOptionsBase::FollowCheckBox(int boxId, int dateId, int timeId)
{
    if (!IsChecked(boxId)) {
        EnablePickers(dateId, timeId, TRUE);
        return;
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    SendDlgItemMessageW(m_hWnd, dateId, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&now));
    SendDlgItemMessageW(m_hWnd, timeId, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&now));
    EnablePickers(dateId, timeId, FALSE);
}

DWORD CSendOptionsBase::PickerSeconds(int dateId, int timeId) const
{
    SYSTEMTIME day{}, clock{};
    if (SendDlgItemMessageW(m_hWnd, dateId, DTM_GETSYSTEMTIME, 0, LPARAM(&day)) != GDT_VALID ||
        SendDlgItemMessageW(m_hWnd, timeId, DTM_GETSYSTEMTIME, 0, LPARAM(&clock)) != GDT_VALID)
        return 0;
    // The date comes from one picker and the time of day from the other: 5 March 14:10 and a clock
    // of 08:30 give 5 March 08:30. If either has no valid time the result is 0, which callers
    // treat as no time set.
    day.wHour = clock.wHour;
    day.wMinute = clock.wMinute;
    day.wSecond = clock.wSecond;
    day.wMilliseconds = 0;
    return Time_SystemTimeToSeconds(&day, Props());
}

DWORD CSendOptionsBase::SelectedChoice(HWND list, const std::vector<DWORD> &choices)
{
    const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative index when nothing is selected; that and an index beyond the
    // choices both count as 0.
    if (index < 0 || size_t(index) >= choices.size())
        return 0;
    return choices[size_t(index)];
}

// Gives the lowest expiry index that ends after the delivery. For {3600, 86400, 0} and a delivery
// 7200 seconds from now, 3600 is too short and the result is 1; at 90000 seconds no choice fits
// and min(3, 2) gives 2. An empty list gives -1. The comparison is strict, so an expiry at the
// very moment of delivery is not enough.
int CSendOptionsBase::RequiredExpiryIndex(DWORD delivery) const
{
    const int bound = std::min(int(m_expiryChoices.size()), kDependentChoices);
    const LONGLONG now = Msg_GetLocalSeconds(Props());
    for (int i = 0; i < bound; ++i)
        if (now + LONGLONG(m_expiryChoices[size_t(i)]) > LONGLONG(delivery))
            return i;
    // No early choice lasts past the delivery: the last item (no expiry when
    // the list offers it) is the one left that a list can show.
    return std::min(bound, int(m_expiryChoices.size()) - 1);
}

// Reads both times into locals and stores them only when they pass, so a refused pair leaves
// m_options unchanged. Two durations or two points must have the delivery before the expiry: 3600
// against 86400 passes, equal values do not. A 0 on either side cannot clash.
BOOL CSendOptionsBase::ReadTimes()
{
    const BOOL deliveryAbsolute = DeliveryIsAbsolute();
    const BOOL expiryAbsolute = ExpiryIsAbsolute();
    DWORD delivery = 0;
    if (deliveryAbsolute)
        delivery =
            IsChecked(IDC_SENDOPT_IMMEDIATE) ? 0 : PickerSeconds(IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME);
    else
        delivery = SelectedChoice(::GetDlgItem(m_hWnd, IDC_SENDOPT_DELIVERY), m_deliveryChoices);
    DWORD expiry = 0;
    if (expiryAbsolute)
        expiry = IsChecked(IDC_SENDOPT_NO_EXPIRY) ? 0 : PickerSeconds(IDC_SENDOPT_EXPIRY_DATE, IDC_SENDOPT_EXPIRY_TIME);
    else
        expiry = SelectedChoice(::GetDlgItem(m_hWnd, IDC_SENDOPT_EXPIRY), m_expiryChoices);

    // A duration and a point in time cannot be compared here; the network
    // judges those.
    if (deliveryAbsolute == expiryAbsolute && delivery != 0 && expiry != 0 && delivery >= expiry) {
        Ui_MessageBoxId(m_hWnd, IDS_SENDOPT_TIMES_CLASH, MB_OK);
        return FALSE;
    }
    // The flags are stored with the values because they tell whether each number is a duration or
    // a point in time.
    m_options.deliveryTimeAbsolute = deliveryAbsolute;
    m_options.expiryAbsolute = expiryAbsolute;
    m_options.deliveryTime = delivery;
    m_options.expiry = expiry;
    return TRUE;
}

BOOL CSendOptionsBase::Collect()
{
    if (!ReadTimes())
        return FALSE;
    // The derived dialog's own options are collected only after the times were accepted.
    CollectOwn();
    m_options.deliveryReport = IsChecked(IDC_SENDOPT_DELIVERY_REPORT);
    m_options.readReport = IsChecked(IDC_SENDOPT_READ_REPORT);
    return TRUE;
}

LRESULT CSendOptionsBase::OnOK(WPARAM, LPARAM)
{
    // Collect may have waited in a message box, during which the dialog can be closed, so the
    // window and the message are tested after it and not before.
    if (!Collect() || !IsWindow() || !m_pMessage)
        return 0;
    m_pMessage->SetSendOptions(&m_options);
    EndDialog(IDOK);
    return 0;
}

LRESULT CSendOptionsBase::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // Cleared first, so that a handler still waiting in a message box finds no message to write to
    // when it goes on.
    m_pMessage = nullptr;
    FreeResources();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}

LRESULT CSendOptionsBase::OnSaveAsDefault(WPARAM, LPARAM)
{
    // Stores the choices as defaults only; the message gets them when the user confirms, and the
    // dialog stays open.
    if (Collect())
        Config_SaveSendOptions(&m_options);
    return 0;
}

LRESULT CSendOptionsBase::OnResetDefaults(WPARAM, LPARAM)
{
    // The factory values are saved as defaults at once, without waiting for OK, while the message
    // itself remains as it was until then.
    Config_LoadFactorySendOptions(&m_options);
    Config_SaveSendOptions(&m_options);
    CheckDlgButton(m_hWnd, IDC_SENDOPT_DELIVERY_REPORT, m_options.deliveryReport ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_SENDOPT_READ_REPORT, m_options.readReport ? BST_CHECKED : BST_UNCHECKED);
    FillExpiry(m_options.expiry, FALSE);
    if (DeliveryIsAbsolute()) {
        CheckDlgButton(m_hWnd, IDC_SENDOPT_IMMEDIATE, BST_CHECKED);
        // Setting the check mark from code sends no click, so the pickers are brought in line by a
        // direct call.
        FollowCheckBox(IDC_SENDOPT_IMMEDIATE, IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME);
    } else {
        // The last item is the immediate one when the list offers it, because the sort puts 0 at
        // the end. An empty list gives -1 and no selection.
        SendDlgItemMessageW(m_hWnd, IDC_SENDOPT_DELIVERY, CB_SETCURSEL, WPARAM(int(m_deliveryChoices.size()) - 1), 0);
    }
    ShowResetOwn();
    return 0;
}

LRESULT CSendOptionsBase::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header && header->code == DTN_DATETIMECHANGE && TimesDependOnEachOther() && !m_expiryChoices.empty()) {
        const int required = RequiredExpiryIndex(PickerSeconds(IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME));
        HWND list = ::GetDlgItem(m_hWnd, IDC_SENDOPT_EXPIRY);
        // A later delivery only ever pushes the expiry to a higher index; an expiry that already
        // lasts long enough stays. CB_SETCURSEL sends no CBN_SELCHANGE, so m_nExpiryPrevSel has to
        // be updated here.
        if (required > int(SendMessageW(list, CB_GETCURSEL, 0, 0))) {
            SendMessageW(list, CB_SETCURSEL, WPARAM(required), 0);
            m_nExpiryPrevSel = required;
        }
    }
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

LRESULT CSendOptionsBase::OnImmediateToggled(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) == BN_CLICKED)
        FollowCheckBox(IDC_SENDOPT_IMMEDIATE, IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME);
    return 0;
}

LRESULT CSendOptionsBase::OnNoExpiryToggled(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) == BN_CLICKED)
        FollowCheckBox(IDC_SENDOPT_NO_EXPIRY, IDC_SENDOPT_EXPIRY_DATE, IDC_SENDOPT_EXPIRY_TIME);
    return 0;
}

LRESULT CSendOptionsBase::OnExpirySelChange(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) != CBN_SELCHANGE)
        return 0;
    HWND list = ::GetDlgItem(m_hWnd, IDC_SENDOPT_EXPIRY);
    // The list already reports the new item at this point, so the earlier one is known only from
    // m_nExpiryPrevSel.
    const int selected = int(SendMessageW(list, CB_GETCURSEL, 0, 0));
    if (TimesDependOnEachOther()) {
        const DWORD delivery =
            IsChecked(IDC_SENDOPT_IMMEDIATE) ? 0 : PickerSeconds(IDC_SENDOPT_DELIVERY_DATE, IDC_SENDOPT_DELIVERY_TIME);
        // The indexes can be compared because the choices are sorted: a lower index is a shorter
        // expiry, which would end before the delivery. The window is tested after the message box,
        // as it may have been closed meanwhile.
        if (selected < RequiredExpiryIndex(delivery)) {
            Ui_MessageBoxId(m_hWnd, IDS_SENDOPT_TIMES_CLASH, MB_OK);
            if (IsWindow())
                SendMessageW(list, CB_SETCURSEL, WPARAM(m_nExpiryPrevSel), 0);
            return 0;
        }
    }
    m_nExpiryPrevSel = selected;
    return 0;
}

// Walks the rows of the current template in table order and moves later controls up by the height
// of the hidden ones. With tops at 40, 60 and 80, hiding the first with closesGap set gives a
// shift of 20, so the others go to 40 and 60. The table therefore has to list the controls from
// top to bottom.
void CSendOptionsBase::HideOptionGroups(std::span<const SENDOPT_HIDE_ROW> table)
{
    std::vector<SENDOPT_HIDE_ROW> rows;
    for (const SENDOPT_HIDE_ROW &row : table)
        if (row.templateId == m_nTemplate)
            rows.push_back(row);
    auto topOf = [this](int id) {
        RECT rect{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, id), &rect);
        Ui_ScreenToClientRect(m_hWnd, &rect);
        return rect;
    };
    int shift = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        HWND control = ::GetDlgItem(m_hWnd, rows[i].controlId);
        if (!control)
            continue;
        // Taken before this control is moved. The next row has not been moved yet either, so the
        // distance between the two is the original one.
        const RECT place = topOf(rows[i].controlId);
        if (Config_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, rows[i].mask)) {
            ::ShowWindow(control, SW_HIDE);
            if (rows[i].closesGap && i + 1 < rows.size())
                shift += topOf(rows[i + 1].controlId).top - place.top;
        } else if (shift != 0) {
            SetWindowPos(control, nullptr, place.left, place.top - shift, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void CSendOptionsBase::RecordPlaces(std::span<const int> ids)
{
    // An id of 0 keeps its empty entry, so m_places stays parallel to ids, and RestorePlaces
    // passes over it.
    m_places.assign(ids.size(), DLGITEM_PLACE{});
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] != 0)
            Ui_GetDlgItemPlace(ids[i], m_hWnd, &m_places[i]);
}

void CSendOptionsBase::RestorePlaces()
{
    RECT outer{};
    if (!::GetWindowRect(m_hWnd, &outer))
        return;
    for (const DLGITEM_PLACE &place : m_places) {
        HWND control = place.id ? ::GetDlgItem(m_hWnd, place.id) : nullptr;
        if (!control)
            continue;
        // The places count from the outer corner of the dialog window, so they are turned into
        // screen coordinates and then into client coordinates. With the window at top 26, a place
        // at top 50 is at 76 on the screen.
        POINT at{outer.left + place.left, outer.top + place.top};
        ScreenToClient(m_hWnd, &at);
        SetWindowPos(control, nullptr, at.x, at.y, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The places are those of the unscrolled page.
    if (Wnd_HasVScroll(m_hWnd))
        Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, 0, 0, 0, 0, 0);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSendOptionsBase::CreateMenuBar()
{
    // The old bar goes before the new one is made, so this can be called again; if the allocation
    // fails the dialog is left without a bar and the pointer is null.
    delete m_pMenuBar;
    m_pMenuBar = new (std::nothrow) CMenuBar;
    if (!m_pMenuBar)
        return;
    m_pMenuBar->Create(m_hStringModule, m_hWnd, IDM_SEND_OPTIONS, nullptr, FALSE, 0, 0);
    m_pMenuBar->Show(SW_SHOW);
}
