/*
 * Offers the filled fields of an appointment, task or contact as check boxes and returns the
 * ticked ones as lines of label and value. PoomFields_Choose runs the dialog; during its
 * initialization BuildFields reads the values and makes a box for each one that is not empty. One
 * row index ties together a table entry, its value and its box. The tables are global and also
 * hold the live window handles, so only one dialog of a kind can use them at a time. A separate
 * scroll window drives the boxes through WM_VSCROLL, and OnOK gathers the result.
 */
#include "forms/compose/PoomFieldsDlg.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/pim/Poom.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/compose/MessageTexts.h"
#include "forms/compose/PoomScollWnd.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"

namespace {

// Only the label is fixed at compile time. BuildFields fills in the box, its place and its
// previous window procedure while a dialog is up.
constexpr POOM_FIELD_ENTRY Row(UINT labelId)
{
    return POOM_FIELD_ENTRY{labelId, nullptr, RECT{}, nullptr};
}

}  // namespace

// The order is a contract: row i labels the string at index i of the values array, and kNameRow
// and kAddressRow index into it too. Moving a row without moving its string would put a wrong
// label on a value.
POOM_FIELD_ENTRY CONTACT_FIELD_TABLE[59] = {
    Row(40964), Row(40965), Row(40966), Row(40967), Row(40968), Row(40969), Row(40970), Row(40971), Row(40972),
    Row(40973), Row(40974), Row(40975), Row(41076), Row(40976), Row(40977), Row(40978), Row(40979), Row(40980),
    Row(40981), Row(40982), Row(40983), Row(40984), Row(40985), Row(40986), Row(41077), Row(40987), Row(40988),
    Row(40989), Row(40990), Row(40991), Row(40992), Row(41078), Row(40993), Row(40994), Row(40995), Row(40996),
    Row(40997), Row(40998), Row(40999), Row(41000), Row(41001), Row(41002), Row(41003), Row(41004), Row(41005),
    Row(41006), Row(41007), Row(41008), Row(41009), Row(41010), Row(41011), Row(41012), Row(41013), Row(41014),
    Row(41015), Row(41016), Row(41017), Row(41018), Row(41019),
};

POOM_FIELD_ENTRY APPOINTMENT_FIELD_TABLE[11] = {
    Row(41020), Row(41021), Row(41022), Row(41023), Row(41024), Row(41025), Row(40992), Row(41026), Row(41027),
    Row(41028), Row(41019),
};

POOM_FIELD_ENTRY TASK_FIELD_TABLE[9] = {
    Row(41020), Row(41029), Row(41027), Row(41022), Row(41030), Row(41025), Row(40992), Row(41028), Row(41019),
};

namespace {

// The values array is allocated with these counts and walked in step with the tables, so a row
// added on one side alone has to stop the build.
static_assert(std::size(CONTACT_FIELD_TABLE) == POOM_CONTACT_STRINGS);
static_assert(std::size(APPOINTMENT_FIELD_TABLE) == POOM_APPOINTMENT_STRINGS);
static_assert(std::size(TASK_FIELD_TABLE) == POOM_TASK_STRINGS);

// Full screen, with the title bar's cancel button.
constexpr DWORD kInitFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_CANCELBUTTON;
constexpr DWORD kCheckBoxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_MULTILINE | BS_AUTOCHECKBOX;
constexpr DWORD kScrollWndStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
constexpr int kTitleFontKind = 0;
constexpr int kTitleFontPoints = 12;
// The bars above and below the dialog, and the band over the boxes.
constexpr int kBarHeight = 26;
constexpr int kBandHeight = 21;
constexpr int kBoxLeft = 10;
constexpr int kBoxTop = 28;
constexpr int kBoxStep = 20;
constexpr int kBoxWidth = 180;
constexpr int kBoxHeight = 16;
// The contact values offered for a contact without item.
constexpr int kNameRow = 0;
constexpr int kAddressRow = 20;
constexpr int kDialogAccepted = IDOK;

const MSGMAP_ENTRY kPoomFieldsDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPoomFieldsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CPoomFieldsDlg::OnCtlColorStatic>(WM_CTLCOLORSTATIC),
    MsgMap_Command<&CPoomFieldsDlg::OnOK>(IDOK),
    MsgMap_Command<&CPoomFieldsDlg::OnOK>(IDM_POOM_FIELDS_INSERT),
    MsgMap_Command<&CPoomFieldsDlg::OnSelectAll>(IDM_POOM_FIELDS_ALL),
    MsgMap_Command<&CPoomFieldsDlg::OnClearAll>(IDM_POOM_FIELDS_NONE),
    MsgMap_Message<&CPoomFieldsDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CPoomFieldsDlg::OnShowCaret>(WM_MMS_SHOW_CARET),
    MsgMap_End(),
};

// Forgets the handles without destroying any window. previousProc may stay, because RowOf finds no
// row without a box and so the old procedure is not reached.
void ClearTable(POOM_FIELD_ENTRY *table, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        table[i].checkBox = nullptr;
        table[i].position = RECT{};
    }
}

RECT ClientRectOf(HWND dialog, HWND control)
{
    RECT rect{};
    ::GetWindowRect(control, &rect);
    Ui_ScreenToClientRect(dialog, &rect);
    return rect;
}

CPoomFieldsDlg *DialogOf(HWND checkBox)
{
    return reinterpret_cast<CPoomFieldsDlg *>(GetWindowLongPtrW(checkBox, GWLP_USERDATA));
}

}  // namespace

// For a contact without an item, text is also input: it is split into a name and a value, and
// emptied. A cancelled dialog then leaves it empty, while in the other cases a cancel leaves it
// untouched.
BOOL PoomFields_Choose(HWND parent, int kind, LONG itemId, CString *text)
{
    if (!text || kind < POOM_APPOINTMENTS || kind > POOM_CONTACTS)
        return FALSE;
    std::unique_ptr<CPoomFieldsDlg> dialog(new (std::nothrow) CPoomFieldsDlg(kind, itemId));
    if (!dialog)
        return FALSE;
    if (!text->IsEmpty() && kind == POOM_CONTACTS && itemId == 0) {
        // Looks for the first \r that is followed by \n and skips lone ones. "A\rB\r\nC" is tried
        // at 1, then split at 3, giving the name "A\rB" and, from index 5, the value "C". Without
        // such a pair the whole text is the name.
        int split = text->Find(u'\r');
        while (split >= 0 && (*text)[split + 1] != u'\n')
            split = text->Find(u'\r', split + 1);
        if (split < 0)
            dialog->SetPreset(*text, CString());
        else
            dialog->SetPreset(text->Left(split), text->Mid(split + 2));
        text->Empty();
    }
    if (dialog->DoModal(Res_GetStringModule(), IDD_POOM_FIELDS, parent) != kDialogAccepted)
        return FALSE;
    *text = dialog->m_strResult;
    return TRUE;
}

// Runs in place of each check box's own procedure. It scrolls a newly focused box into view and
// wraps the focus between the first and last box on the up and down keys; everything is still
// handed on to the previous procedure. A window that belongs to no row gets default handling.
LRESULT PoomField_SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CPoomFieldsDlg *dialog = DialogOf(hwnd);
    const int row = dialog ? dialog->RowOf(hwnd) : -1;
    if (row < 0)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    const WNDPROC previous = dialog->m_pTable[row].previousProc;
    const int first = dialog->FirstBoxRow();
    const int last = dialog->LastBoxRow();

    switch (msg) {
    case WM_SETFOCUS:
        dialog->ScrollIntoView(row);
        break;
    case WM_GETDLGCODE: {
        // The dialog moves the focus on arrow keys itself; the boxes at the
        // ends take theirs, so that the wrap below is the one that happens.
        const LRESULT code = previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam) : 0;
        // Null when the dialog manager asks in general and not about a particular key; the answer
        // is then the box's own.
        const MSG *keyMsg = reinterpret_cast<const MSG *>(lParam);
        if (keyMsg && keyMsg->message == WM_KEYDOWN &&
            ((keyMsg->wParam == VK_UP && row == first) || (keyMsg->wParam == VK_DOWN && row == last)))
            return code | DLGC_WANTARROWS;
        return code;
    }
    case WM_KEYDOWN:
        // Reached for the end boxes because WM_GETDLGCODE claimed the arrow there. With a single
        // box first and last are the same row, and the focus stays on it.
        if (wParam == VK_UP && row == first && last >= 0)
            ::SetFocus(dialog->m_pTable[last].checkBox);
        else if (wParam == VK_DOWN && row == last && first >= 0)
            ::SetFocus(dialog->m_pTable[first].checkBox);
        break;
    default:
        break;
    }
    return previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam)
                    : DefWindowProcW(hwnd, msg, wParam, lParam);
}

const MSGMAP CPoomFieldsDlg::s_messageMap = {&CBaseDialog::s_messageMap, kPoomFieldsDlgEntries};

CPoomFieldsDlg::CPoomFieldsDlg(int kind, LONG itemId) : m_nKind(kind), m_nItemId(itemId)
{
    switch (kind) {
    case POOM_CONTACTS:
        m_pTable = CONTACT_FIELD_TABLE;
        m_nCount = POOM_CONTACT_STRINGS;
        break;
    case POOM_TASKS:
        m_pTable = TASK_FIELD_TABLE;
        m_nCount = POOM_TASK_STRINGS;
        break;
    // Appointments are the fallback, so m_pTable and m_nCount are set for any kind.
    default:
        m_pTable = APPOINTMENT_FIELD_TABLE;
        m_nCount = POOM_APPOINTMENT_STRINGS;
        break;
    }
}

// The tables outlive the dialog, so their rows are reset here; otherwise they would keep handles
// and procedures of a dialog that is gone.
CPoomFieldsDlg::~CPoomFieldsDlg()
{
    DetachFromForm();
    DestroyCheckBoxes();
    if (m_hStaticBrush)
        DeleteObject(m_hStaticBrush);
    m_hStaticBrush = nullptr;
    if (m_hTitleFont)
        DeleteObject(m_hTitleFont);
    m_hTitleFont = nullptr;
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    delete[] m_pValues;
    m_pValues = nullptr;
    delete m_pScrollWnd;
    m_pScrollWnd = nullptr;
}

const MSGMAP *CPoomFieldsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Has to be called before DoModal, since BuildFields reads both strings while the dialog
// initializes. A preset that is not empty also keeps the item from being read from the store.
void CPoomFieldsDlg::SetPreset(const CString &name, const CString &value)
{
    m_strPresetName = name;
    m_strPresetValue = value;
}

void CPoomFieldsDlg::DestroyCheckBoxes()
{
    for (UINT i = 0; i < m_nCount; ++i) {
        POOM_FIELD_ENTRY &row = m_pTable[i];
        // After a modal run the boxes are normally gone along with their parent, and only the row
        // needs resetting.
        if (row.checkBox && ::IsWindow(row.checkBox)) {
            // The box's own procedure sees its end, not ours.
            if (row.previousProc)
                SetWindowLongPtrW(row.checkBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(row.previousProc));
            SetWindowLongPtrW(row.checkBox, GWLP_USERDATA, 0);
            ::DestroyWindow(row.checkBox);
        }
        row.checkBox = nullptr;
        row.position = RECT{};
        row.previousProc = nullptr;
    }
}

LRESULT CPoomFieldsDlg::OnInitDialog(WPARAM, LPARAM)
{
    CWaitCursor wait;
    AttachToForm();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);

    HWND title = ::GetDlgItem(m_hWnd, IDC_POOM_FIELDS_TITLE);
    RECT titleRect{};
    ::GetWindowRect(title, &titleRect);
    m_nTitleX = titleRect.left;
    // Turns a screen position into a client one: Layout puts the dialog at x 0 and one bar below
    // the top of the screen. At 96 DPI a title at screen y 30 is kept as 30 - 26 = 4. Both values
    // are stored because every later layout reuses them.
    m_nTitleY = titleRect.top - Ui_ScaleY(kBarHeight);
    CResModule *resources = Res_GetProcessModule();
    m_hTitleFont = resources ? resources->CreateFont(kTitleFontKind, TRUE, kTitleFontPoints, FALSE) : nullptr;
    if (m_hTitleFont)
        ::SendMessageW(title, WM_SETFONT, WPARAM(m_hTitleFont), TRUE);
    m_hStaticBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    m_pMenuBar = new (std::nothrow) CMenuBar;
    if (m_pMenuBar) {
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_POOM_FIELDS, nullptr, TRUE, 0, 0);
        m_pMenuBar->Show(SW_SHOW);
    }

    // BuildFields leaves the rows of empty values untouched, so a handle left from an earlier
    // dialog would count as a box of this one.
    ClearTable(CONTACT_FIELD_TABLE, std::size(CONTACT_FIELD_TABLE));
    ClearTable(APPOINTMENT_FIELD_TABLE, std::size(APPOINTMENT_FIELD_TABLE));
    ClearTable(TASK_FIELD_TABLE, std::size(TASK_FIELD_TABLE));
    BuildFields();
    m_bPortrait = Ui_IsPortrait();
    // Laid out first: the scroll window takes its place from the client area.
    Layout();
    CreateScrollWnd();
    SetupScrollBar();
    return 1;
}

// Sets the title first, so it shows even when there is no store or no memory; the dialog then has
// no boxes and OnOK gives an empty result.
void CPoomFieldsDlg::BuildFields()
{
    UINT titleId = IDS_POOM_FIELDS_APPOINTMENT;
    CMMSGlobal *global = Forms_GetMMSGlobal();
    QVR_Poom *store = nullptr;
    if (m_nKind == POOM_CONTACTS) {
        titleId = IDS_POOM_FIELDS_CONTACT;
        store = global ? global->GetContactPoom() : nullptr;
    } else if (m_nKind == POOM_TASKS) {
        titleId = IDS_POOM_FIELDS_TASK;
        store = global ? global->GetTaskPoom() : nullptr;
    } else {
        store = global ? global->GetAppointmentPoom() : nullptr;
    }
    SetDlgItemTextW(m_hWnd, IDC_POOM_FIELDS_TITLE, Res_LoadUiString(titleId));
    if (!store)
        return;
    m_pValues = new (std::nothrow) CString[m_nCount];
    if (!m_pValues)
        return;
    // The store is asked only for a real item without a preset. A contact otherwise gets just the
    // two preset rows; other kinds without an item start from empty values.
    if (m_nItemId != 0 && m_strPresetName.IsEmpty() && m_strPresetValue.IsEmpty()) {
        store->GetPoomItemString(poom_type(m_nKind), m_nItemId, m_pValues);
    } else if (m_nKind == POOM_CONTACTS) {
        m_pValues[kNameRow] = m_strPresetName;
        m_pValues[kAddressRow] = m_strPresetValue;
    }
    // Formatted before the boxes are made, so that a box is made exactly for
    // the values that give a line.
    if (m_nKind == POOM_APPOINTMENTS)
        Pim_FormatItemFields(PIM_FIELDS_APPOINTMENT, m_pValues);
    else if (m_nKind == POOM_TASKS)
        Pim_FormatItemFields(PIM_FIELDS_TASK, m_pValues);

    HINSTANCE instance = HINSTANCE(GetWindowLongPtrW(m_hWnd, GWLP_HINSTANCE));
    int made = 0;
    for (UINT i = 0; i < m_nCount; ++i) {
        if (m_pValues[i].IsEmpty())
            continue;
        POOM_FIELD_ENTRY &row = m_pTable[i];
        const int x = Ui_ScaleX(kBoxLeft);
        // Counts the boxes made and not the table rows, so skipped fields leave no gap. At 96 DPI,
        // values in rows 0, 3 and 20 get boxes at y 28, 48 and 68.
        const int y = Ui_ScaleX(kBoxTop) + Ui_ScaleY(kBoxStep) * made;
        const int width = Ui_ScaleX(kBoxWidth);
        const int height = Ui_ScaleY(kBoxHeight);
        HWND box = CreateWindowExW(0, u"TTBUTTON", Res_LoadUiString(row.labelId), kCheckBoxStyle, x, y, width, height,
                                   m_hWnd, nullptr, instance, nullptr);
        if (!box)
            continue;
        ::SendMessageW(box, BM_SETCHECK, 0, 0);
        // The row and the user data are set before the procedure is replaced, because
        // PoomField_SubclassProc needs both to find its dialog and row.
        row.checkBox = box;
        row.position = RECT{x, y, x + width, y + height};
        SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        row.previousProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PoomField_SubclassProc)));
        ++made;
    }
    // One step is counted for each box, so three boxes at 96 DPI need 28 + 3 * 20 = 88.
    // SetupScrollBar compares this height with the client area.
    m_nContentHeight = std::max(m_nContentHeight, Ui_ScaleX(kBoxTop) + Ui_ScaleY(kBoxStep) * made);
}

// Makes the window anew each time, since its place follows from the client area. It covers a strip
// at the right edge below the band: with a client width of 240 and a scroll bar of 13 at 96 DPI it
// starts at 226 and is 14 wide. On failure the pointer is null, and the scrolling methods do
// nothing.
void CPoomFieldsDlg::CreateScrollWnd()
{
    delete m_pScrollWnd;
    m_pScrollWnd = new (std::nothrow) CPoomScollWnd;
    if (!m_pScrollWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int left = client.right - Ui_ScaleX(1) - GetSystemMetrics(SM_CXVSCROLL);
    const int top = client.top + Ui_ScaleY(kBandHeight);
    HINSTANCE instance = HINSTANCE(GetWindowLongPtrW(m_hWnd, GWLP_HINSTANCE));
    if (!m_pScrollWnd->Create(POOM_SCROLL_CLASS, u"", kScrollWndStyle, left, top, client.right - left,
                              client.bottom - top, instance, m_hWnd, nullptr, reinterpret_cast<HBRUSH>(-1))) {
        delete m_pScrollWnd;
        m_pScrollWnd = nullptr;
    }
}

void CPoomFieldsDlg::SetupScrollBar()
{
    if (!m_pScrollWnd || !m_pScrollWnd->IsWindow())
        return;
    HWND scroll = m_pScrollWnd->m_hWnd;
    RECT client{}, scrollClient{};
    ::GetClientRect(m_hWnd, &client);
    ::GetClientRect(scroll, &scrollClient);
    const int height = client.bottom - client.top;
    const int scrollHeight = scrollClient.bottom - scrollClient.top;
    if (m_nContentHeight > height && height > 0) {
        ::ShowWindow(scroll, SW_SHOW);
        ::SendMessageW(scroll, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        // A scroll bar stops at its maximum less the page plus 1, so the page is added to the
        // range to make the last position equal the hidden height. With content 400, client 200
        // and scroll window 179, the page is 89, the maximum 288 and the last position 288 - 89 +
        // 1 = 200.
        const UINT page = UINT(scrollHeight * height / m_nContentHeight);
        Ui_SetScrollInfo(scroll, SB_VERT, SIF_RANGE | SIF_PAGE, 0, 0, m_nContentHeight - height + int(page) - 1,
                         page, 0);
    } else {
        ::ShowWindow(scroll, SW_HIDE);
    }
}

// Places the dialog between the two bars: a screen of 240 by 320 at 96 DPI gives y 26 and a height
// of 268. Title and band are stretched to the new client width and keep their heights.
void CPoomFieldsDlg::Layout()
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int bar = Ui_ScaleY(kBarHeight);
    ::MoveWindow(m_hWnd, 0, bar, width, GetSystemMetrics(SM_CYSCREEN) - 2 * bar, TRUE);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int clientWidth = client.right - client.left;
    for (int id : {IDC_POOM_FIELDS_TITLE, IDC_POOM_FIELDS_BAND}) {
        HWND control = ::GetDlgItem(m_hWnd, id);
        const RECT place = ClientRectOf(m_hWnd, control);
        const int x = id == IDC_POOM_FIELDS_TITLE ? m_nTitleX : 0;
        const int y = id == IDC_POOM_FIELDS_TITLE ? m_nTitleY : 0;
        ::MoveWindow(control, x, y, clientWidth, place.bottom - place.top, TRUE);
    }
}

int CPoomFieldsDlg::FirstBoxRow() const
{
    for (UINT i = 0; i < m_nCount; ++i)
        if (m_pTable[i].checkBox)
            return int(i);
    return -1;
}

int CPoomFieldsDlg::LastBoxRow() const
{
    // Counts down with i one above the row, because an unsigned index could not go below 0 to end
    // the loop.
    for (UINT i = m_nCount; i > 0; --i)
        if (m_pTable[i - 1].checkBox)
            return int(i - 1);
    return -1;
}

int CPoomFieldsDlg::RowOf(HWND hwnd) const
{
    // Rows without a box hold a null handle, so a null argument would otherwise match the first of
    // them.
    if (!hwnd)
        return -1;
    for (UINT i = 0; i < m_nCount; ++i)
        if (m_pTable[i].checkBox == hwnd)
            return int(i);
    return -1;
}

// The last position the bar can reach, undoing the page that SetupScrollBar added to the range; 0
// without a scroll window.
int CPoomFieldsDlg::MaxScrollPos() const
{
    SCROLLINFO info{};
    if (!m_pScrollWnd || !Ui_GetScrollInfo(m_pScrollWnd->m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE, &info))
        return 0;
    return std::max(info.nMin, info.nMax - int(info.nPage) + 1);
}

void CPoomFieldsDlg::ScrollIntoView(int row)
{
    // A hidden scroll window means that all boxes fit, so there is nothing to scroll.
    if (!m_pScrollWnd || !m_pScrollWnd->IsWindow() || !::IsWindowVisible(m_pScrollWnd->m_hWnd))
        return;
    HWND scroll = m_pScrollWnd->m_hWnd;
    SCROLLINFO info{};
    if (!Ui_GetScrollInfo(scroll, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, &info))
        return;
    const int maxPos = MaxScrollPos();
    // Stays -1 for a box that is fully visible, and then no message is sent. The first and last
    // rows go to the very ends, which also brings the margins into view.
    int target = -1;
    if (row == FirstBoxRow()) {
        target = 0;
    } else if (row == LastBoxRow()) {
        target = maxPos;
    } else {
        RECT area{};
        ::GetClientRect(m_hWnd, &area);
        area.top += Ui_ScaleY(kBandHeight);
        const RECT box = ClientRectOf(m_hWnd, m_pTable[row].checkBox);
        // Measured from the box's present place, so the distance is added to the current position:
        // at position 100, a box at 1 under a band ending at 21 gives 80. A box below the area is
        // also brought to the top, but no further than maxPos.
        if (box.top < area.top)
            target = info.nPos + (box.top - area.top);
        else if (box.bottom > area.bottom)
            target = std::min(info.nPos + (box.top - area.top), maxPos);
    }
    if (target >= 0)
        ::SendMessageW(scroll, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(target)), 0);
}

LRESULT CPoomFieldsDlg::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control != ::GetDlgItem(m_hWnd, IDC_POOM_FIELDS_TITLE) && control != ::GetDlgItem(m_hWnd, IDC_POOM_FIELDS_BAND))
        return 0;
    // The text background and the returned brush use the same system colour, so no patch shows
    // behind the text. The brush belongs to the dialog and is freed in the destructor.
    SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
    return LRESULT(m_hStaticBrush);
}

// Adds a line "label: value" ended by \r\n for each ticked box, in table order. With nothing
// ticked the dialog still ends with IDOK, and the caller gets TRUE with an empty text.
LRESULT CPoomFieldsDlg::OnOK(WPARAM, LPARAM)
{
    m_strResult.Empty();
    for (UINT i = 0; m_pValues && i < m_nCount; ++i) {
        const POOM_FIELD_ENTRY &row = m_pTable[i];
        if (!row.checkBox || !(::SendMessageW(row.checkBox, BM_GETCHECK, 0, 0) & 1) || m_pValues[i].IsEmpty())
            continue;
        m_strResult += Res_LoadUiString(row.labelId);
        m_strResult += u": ";
        m_strResult += m_pValues[i];
        m_strResult += u"\r\n";
    }
    EndDialog(IDOK);
    return 0;
}

// Changes only the ticks; OnOK reads the boxes themselves, so no other state has to follow.
LRESULT CPoomFieldsDlg::OnSelectAll(WPARAM, LPARAM)
{
    for (UINT i = 0; i < m_nCount; ++i)
        if (m_pTable[i].checkBox)
            ::SendMessageW(m_pTable[i].checkBox, BM_SETCHECK, 1, 0);
    return 0;
}

LRESULT CPoomFieldsDlg::OnClearAll(WPARAM, LPARAM)
{
    for (UINT i = 0; i < m_nCount; ++i)
        if (m_pTable[i].checkBox)
            ::SendMessageW(m_pTable[i].checkBox, BM_SETCHECK, 0, 0);
    return 0;
}

LRESULT CPoomFieldsDlg::OnVScroll(WPARAM, LPARAM lParam)
{
    // lParam is a distance in pixels here, not a scroll bar handle: -20 moves every box up by 20.
    // The position kept in the table is not changed, so it remains the unscrolled place that
    // OnSettingChange returns to.
    const int dy = int(lParam);
    for (UINT i = 0; i < m_nCount; ++i) {
        HWND box = m_pTable[i].checkBox;
        if (!box)
            continue;
        const RECT place = ClientRectOf(m_hWnd, box);
        ::MoveWindow(box, place.left, place.top + dy, place.right - place.left, place.bottom - place.top, FALSE);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CPoomFieldsDlg::OnShowCaret(WPARAM wParam, LPARAM)
{
    HWND lost = reinterpret_cast<HWND>(wParam);
    const int row = RowOf(lost);
    if (row < 0)
        return 0;
    // WM_NEXTDLGCTL with 0 moves the focus to the next control and with 1 to the previous one. It
    // is posted so that the move happens after the current message is done. A single box is both
    // first and last, and goes forward.
    if (row == LastBoxRow())
        PostMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
    else if (row == FirstBoxRow())
        PostMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0);
    return 0;
}

LRESULT CPoomFieldsDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    Layout();
    CreateScrollWnd();
    SetupScrollBar();
    // SetupScrollBar has put a shown bar back to its top, so the boxes return to their unscrolled
    // places. This comes after it, so that shifts made while scrolling do not remain.
    for (UINT i = 0; i < m_nCount; ++i) {
        const POOM_FIELD_ENTRY &row = m_pTable[i];
        if (row.checkBox)
            ::MoveWindow(row.checkBox, row.position.left, row.position.top, Ui_ScaleX(kBoxWidth),
                         Ui_ScaleY(kBoxHeight), FALSE);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}
