/*
 * Lets the user pick a call from the phone's call log and hands back its number and name.
 * CallLogDlg_Choose runs the dialog; OnInitDialog builds the title strip, the soft keys and the
 * list, and FillList reads the log into m_records with one row per kept call. A row carries a bare
 * pointer to its record, which OnDrawItem and OnOK read, so the list must go before the records. A
 * tap, Return or the Select key leads to OnOK, which stores the choice in the dialog's members
 * before it ends; CallLogDlg_Choose copies them from there.
 */
#include "forms/compose/CallLogDlg.h"

#include <iterator>
#include <new>
#include <utility>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/TopMenu.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr UINT kSelectCommand = IDM_PICKER_SELECT;
constexpr UINT kCancelCommand = IDM_PICKER_CANCEL;
constexpr UINT kSoftKeys = IDM_EMOTICON_PICKER;
// Full screen, with the title bar's cancel button.
constexpr DWORD kInitFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_CANCELBUTTON;
constexpr WPARAM kSettingOrientation = 0x3002;
constexpr WPARAM kSettingInputPanel = SPI_SETSIPINFO;
constexpr WPARAM kSettingWorkArea = 250;

constexpr int kStripHeight = 20;
constexpr int kTitleLeft = 8;
constexpr int kTitleRight = 200;
// Owner-drawn report rows without a header, one selected at a time and the
// selection shown while another window has the focus.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                             LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER;
// The extended style the shell's own full-screen lists are made with.
constexpr DWORD kListExStyle = 0x00100000;
// The image list is never drawn: its height is the rows' height.
constexpr int kRowHeight = 35;
constexpr int kFirstColumnPercent = 70;
constexpr int kSecondColumnPercent = 30;

constexpr int kFontKind = 1;
constexpr int kFontPoints = 12;
// Line 1 and 2 start right of the call's icon.
constexpr int kTextLeft = 44 + 4;
constexpr int kTimeGap = 4;
constexpr int kTimeRightMargin = 20;
constexpr COLORREF kRowLine = RGB(0xC0, 0xC0, 0xC0);

struct CALL_ICON {
    int elementId;
    UINT iconId;
};

// By call type: missed, incoming, outgoing.
constexpr CALL_ICON kCallIcons[] = {
    {2, IDI_CALL_MISSED},
    {0, IDI_CALL_INCOMING},
    {1, IDI_CALL_OUTGOING},
};

const MSGMAP_ENTRY kCallLogDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CCallLogDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CCallLogDlg::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Message<&CCallLogDlg::OnNotify>(WM_NOTIFY),
    MsgMap_Command<&CCallLogDlg::OnOK>(kSelectCommand),
    // The soft-key bar's Cancel, as the title bar's.
    MsgMap_Command<&CCallLogDlg::OnCancel>(kCancelCommand),
    MsgMap_Message<&CCallLogDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

// A number as the phone dials it: without the brackets, hyphens and blanks
// people write numbers with.
CString DialableNumber(LPCWSTR written)
{
    // "+1 (555) 010-0199" becomes "+15550100199": just the four listed characters are dropped, so
    // a plus sign or a letter stays. Null gives an empty number.
    CString number;
    for (LPCWSTR c = written ? written : u""; *c; ++c)
        if (*c != u'(' && *c != u')' && *c != u'-' && *c != u' ')
            number += *c;
    return number;
}

bool HasText(LPCWSTR text)
{
    return text && *text;
}

// The call's time when it was today, else its date; empty when its start
// cannot be read as a local time.
CString CallTimeText(const FILETIME &start)
{
    CString text;
    FILETIME local{};
    SYSTEMTIME call{};
    // Converted to local time before it is split, so that the day compared below is the user's
    // day. A call from 23:50 yesterday shows its date even at 00:10, twenty minutes later.
    if (!FileTimeToLocalFileTime(&start, &local) || !FileTimeToSystemTime(&local, &call))
        return text;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CResModule *resources = Res_GetProcessModule();
    if (!resources)
        return text;
    if (call.wYear == now.wYear && call.wMonth == now.wMonth && call.wDay == now.wDay)
        resources->FormatTime(&text, call.wHour, call.wMinute, call.wSecond);
    else
        resources->FormatDate(&text, call.wYear, call.wMonth, call.wDay);
    return text;
}

void DrawLine(HDC dc, HFONT font, RECT area, const CString &text, UINT flags)
{
    if (text.IsEmpty())
        return;
    SelectedObject selected(dc, font);
    // DT_NOPREFIX keeps an ampersand in a contact's name from being taken as an underline mark.
    Ui_DrawTextEllipsis(dc, &area, text, -1, flags | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void FreeText(LPWSTR *text)
{
    // The texts of a log entry are LocalAlloc memory that belongs to the record. The pointer is
    // cleared afterwards, so a second call does nothing.
    if (*text)
        LocalFree(*text);
    *text = nullptr;
}

}  // namespace

CCallRecord::CCallRecord()
{
    // The size must be set before the entry is passed to PhoneGetCallLogEntry, which tells the
    // structure's layout by it.
    entry.cbSize = sizeof(entry);
}

CCallRecord::~CCallRecord()
{
    // A record that was never filled, such as the one in hand when the log ends, goes through here
    // too; FreeText passes over its null texts.
    FreeText(&entry.pszNumber);
    FreeText(&entry.pszName);
    FreeText(&entry.pszNameType);
    FreeText(&entry.pszNote);
}

// The return value does not tell a choice from a cancel: both give TRUE. On a cancel number and
// name stay as they were, so a caller that must know has to clear them first. Either pointer may
// be null when that text is not wanted.
BOOL CallLogDlg_Choose(HWND parent, CString *number, CString *name)
{
    if (!parent)
        return FALSE;
    std::unique_ptr<CCallLogDlg> dialog(new (std::nothrow) CCallLogDlg);
    if (!dialog)
        return TRUE;
    if (dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent) == int(kSelectCommand)) {
        if (number)
            *number = dialog->m_strNumber;
        if (name)
            *name = dialog->m_strName;
    }
    return TRUE;
}

const MSGMAP CCallLogDlg::s_messageMap = {&CBaseDialog::s_messageMap, kCallLogDlgEntries};

CCallLogDlg::CCallLogDlg()
{
    // The starting point for OnSettingChange, which compares a later orientation with this one.
    m_bPortrait = Ui_IsPortrait();
}

CCallLogDlg::~CCallLogDlg()
{
    DetachFromForm();
    // The list goes before the calls its rows point at; what it tells while
    // it goes finds no list.
    delete std::exchange(m_pList, nullptr);
    m_records.clear();
    delete m_pTopStrip;
    delete m_pMenuBar;
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
}

const MSGMAP *CCallLogDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CCallLogDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    m_bSipShrunk = FALSE;
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // Measured before the window is fitted above the input panel, because this is the height it
    // returns to when the panel goes. The client area is read after the fitting, so that the strip
    // and the list get the space that is really there.
    m_nFullHeight = window.bottom - window.top;
    FitAboveInputPanel();

    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_rcStrip = client;
    m_rcStrip.bottom = client.top + Ui_ScaleY(kStripHeight);

    const BOOL strip = CreateTopStrip();
    m_pMenuBar = new (std::nothrow) CMenuBar;
    const BOOL bar = m_pMenuBar && m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, kSoftKeys, nullptr, FALSE, 0, 0);
    const BOOL list = CreateList();
    // The three parts are needed together. When one is missing the dialog ends without a choice,
    // and the destructor frees those that were made.
    if (!strip || !bar || !list) {
        EndDialog(IDCANCEL);
        return 0;
    }
    FillList();
    ::SetFocus(m_pList->GetHwnd());
    // The list reports the new selection as LVN_ITEMCHANGED, and OnNotify then sets the Select key
    // to match.
    m_pList->SelectItem(0);
    return 0;
}

BOOL CCallLogDlg::CreateTopStrip()
{
    m_pTopStrip = new (std::nothrow) CPTopMenu;
    if (!m_pTopStrip || !m_pTopStrip->Create(Res_GetStringModule(), m_hWnd, &m_rcStrip, u"CPTopMenu"))
        return FALSE;
    m_pTopStrip->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    const CString title = Res_LoadUiString(IDS_CALLLOG_TITLE);
    TOPMENU_ITEM item{};
    item.command = 0;
    item.text = title;
    item.style = TOPMENU_ALIGN_CENTER | TOPMENU_BITMAP_AFTER_TEXT;
    item.rect = RECT{Ui_ScaleX(kTitleLeft), 0, Ui_ScaleX(kTitleRight), m_rcStrip.bottom - m_rcStrip.top};
    m_pTopStrip->SetItems(&item, 1);
    m_pTopStrip->ShowWindow(SW_SHOW);
    return TRUE;
}

RECT CCallLogDlg::ListRect() const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Relies on m_rcStrip being up to date, which is why OnInitDialog and Layout set it before
    // they ask for this rectangle.
    client.top = m_rcStrip.bottom;
    return client;
}

BOOL CCallLogDlg::CreateList()
{
    m_pList = new (std::nothrow) CListView;
    const RECT area = ListRect();
    if (!m_pList ||
        !m_pList->Create(m_hWnd, Res_GetStringModule(), &area, kListStyle, IDC_CALLLOG_LIST, kListExStyle))
        return FALSE;
    HWND list = m_pList->GetHwnd();
    // With a mask of 0 the last argument replaces the whole extended list view style instead of
    // changing one bit of it.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_NOHSCROLL);
    m_hImageList = ImageList_Create(Ui_ScaleY(kRowHeight), Ui_ScaleY(kRowHeight), ILC_MASK, 0, 0);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImageList));
    RECT inside{};
    ::GetClientRect(list, &inside);
    const int width = inside.right - inside.left;
    // Shares of the width inside the border, rounded down: 240 pixels give 168 and 72, while 235
    // give 164 and 70 and leave one pixel over.
    m_pList->InsertColumn(0, width * kFirstColumnPercent / 100, FALSE, nullptr);
    m_pList->InsertColumn(1, width * kSecondColumnPercent / 100, FALSE, nullptr);
    return TRUE;
}

void CCallLogDlg::FillList()
{
    HWND list = m_pList->GetHwnd();
    // Rows first, records second: in the other order a repaint in between could draw from a freed
    // record.
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    m_records.clear();
    HANDLE log = nullptr;
    if (SUCCEEDED(PhoneOpenCallLog(&log))) {
        for (;;) {
            auto record = std::unique_ptr<CCallRecord>(new (std::nothrow) CCallRecord);
            // S_FALSE after the last call; an error ends the list where it is.
            if (!record || PhoneGetCallLogEntry(log, &record->entry) != S_OK)
                break;
            // A call without a number has nothing to give back, so it gets no row; its record is
            // freed on the way to the next pass.
            if (!HasText(record->entry.pszNumber))
                continue;
            // Counted from the kept records, not from the log's entries, so a skipped call leaves
            // no gap: if the second of three has no number, the third becomes row 1.
            const int row = int(m_records.size());
            // The row gets the record's address before the record is moved into m_records. That
            // holds, because moving the unique_ptr leaves the record itself where it is. If no row
            // can be added, the record is freed and the list ends with the calls it has.
            if (m_pList->AddItem(row, 0, u"", -1, reinterpret_cast<LPARAM>(record.get())) < 0)
                break;
            m_records.push_back(std::move(record));
        }
        PhoneCloseCallLog(log);
    }
    // A log that cannot be opened ends up here as well and looks like an empty one: the key is
    // off, the list hidden, and OnPaint draws the notice in its place.
    if (m_records.empty())
        EnableSelectKey(FALSE);
    m_bEmpty = m_records.empty();
    ::ShowWindow(list, m_bEmpty ? SW_HIDE : SW_SHOW);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CCallLogDlg::EnableSelectKey(BOOL enable)
{
    Ui_EnableToolbarButton(SHFindMenuBar(m_hWnd), kSelectCommand, enable);
}

void CCallLogDlg::UpdateSelectKey()
{
    const HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    // Starting from -1 includes the first row in the search. The answer is the row's index, with 0
    // a valid one, or -1 when none is selected.
    EnableSelectKey(list && SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) >= 0);
}

void CCallLogDlg::SetColumnWidths()
{
    HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    if (!list)
        return;
    RECT inside{};
    ::GetClientRect(list, &inside);
    const int width = inside.right - inside.left;
    // The same shares as in CreateList, taken from the list's present width; Layout calls this
    // after it has moved the list.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, width * kFirstColumnPercent / 100);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, width * kSecondColumnPercent / 100);
}

LRESULT CCallLogDlg::OnDrawItem(WPARAM, LPARAM lParam)
{
    const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    const HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    if (!item || !list || item->hwndItem != list || item->CtlType != ODT_LISTVIEW)
        return 0;
    const auto *record = reinterpret_cast<const CCallRecord *>(item->itemData);
    if (!record)
        return 0;
    const CALLLOGENTRY &call = record->entry;
    HDC dc = item->hDC;
    CResModule *resources = Res_GetProcessModule();
    FontHandle bold(resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr);
    FontHandle normal(resources ? resources->CreateFont(kFontKind, FALSE, kFontPoints, FALSE) : nullptr);

    const RECT &row = item->rcItem;
    // Asked of the list rather than taken from itemState, so that a row marked as a drop target is
    // painted like a selected one.
    const UINT state = UINT(SendMessageW(list, LVM_GETITEMSTATE, item->itemID, LVIS_SELECTED | LVIS_DROPHILITED));
    const bool highlighted = (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
    FillRect(dc, &row,
             highlighted ? GetSysColorBrush(COLOR_HIGHLIGHT) : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);

    CString line1, line2;
    // A named call shows the name in bold above the number and its type. Without a name the number
    // moves up to the bold line, and line2 stays empty, which DrawLine skips.
    if (HasText(call.pszName)) {
        line1 = call.pszName;
        line2 = CString(call.pszNumber) + u' ' + CString(HasText(call.pszNameType) ? call.pszNameType : u"");
    } else {
        line1 = call.pszNumber;
    }

    const int firstWidth = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    const int secondWidth = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    // An odd height gives the extra pixel to the lower half: a row from 70 to 105 is split at 87.
    const int middle = row.top + (row.bottom - row.top) / 2;
    const RECT first{row.left, row.top, row.left + firstWidth, row.bottom};

    const int type = int(call.iom);
    // The call type is the index into kCallIcons, not the elementId in it: type 0 finds the entry
    // with element 2. A type outside the table leaves the row without an icon, its text in the
    // usual place.
    if (resources && type >= 0 && type < int(std::size(kCallIcons))) {
        const CALL_ICON &icon = kCallIcons[type];
        resources->DrawElementIcon(icon.elementId, icon.iconId, POINT{first.left, first.top}, dc, first.left,
                                   first.top);
    }
    const int textLeft = first.left + Ui_ScaleX(kTextLeft);
    DrawLine(dc, bold.Get(), RECT{textLeft, first.top, first.right, middle}, line1, DT_LEFT);
    DrawLine(dc, normal.Get(), RECT{textLeft, middle, first.right, first.bottom}, line2, DT_LEFT);

    // Ends at the middle, so the time stands level with the first line. Unscaled, with columns of
    // 168 and 72 in a row starting at 0, it runs from 172 to 220.
    const RECT second{first.right + Ui_ScaleX(kTimeGap), row.top,
                      first.right + secondWidth - Ui_ScaleX(kTimeRightMargin), middle};
    DrawLine(dc, normal.Get(), second, CallTimeText(call.ftStartTime), DT_RIGHT);

    // One pixel high along the bottom of both columns. It has to follow the row's background,
    // which covers that pixel too.
    const RECT line{row.left, row.bottom - 1, first.right + secondWidth, row.bottom};
    BrushHandle grey(CreateSolidBrush(kRowLine));
    FillRect(dc, &line, grey.Get());
    if (item->itemState & ODS_FOCUS)
        DrawFocusRect(dc, &row);
    return TRUE;
}

LRESULT CCallLogDlg::OnNotify(WPARAM, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (!header || header->idFrom != IDC_CALLLOG_LIST)
        return 0;
    switch (header->code) {
    case LVN_ITEMCHANGED:
        UpdateSelectKey();
        break;
    case NM_RETURN:
        // OnOK deletes the very control that sent this notification, so nothing after it in this
        // method may use m_pList or the header.
        OnOK(0, 0);
        break;
    case NM_CLICK:
        UpdateSelectKey();
        // A single tap chooses. OnOK takes the selected row and not the tapped position, so a tap
        // with nothing selected leaves the dialog open.
        OnOK(0, 0);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CCallLogDlg::OnOK(WPARAM, LPARAM)
{
    LVITEMW selected{};
    selected.mask = LVIF_PARAM;
    if (!m_pList || !m_pList->GetSelectedItem(&selected) || selected.iItem < 0)
        return 0;
    const auto *record = reinterpret_cast<const CCallRecord *>(selected.lParam);
    if (!record)
        return 0;
    // Both texts are copied here because FreeRowsAndEnd frees the record they come from. The
    // number loses its punctuation; the name is kept as the log has it.
    m_strNumber = DialableNumber(record->entry.pszNumber);
    m_strName = HasText(record->entry.pszName) ? CString(record->entry.pszName) : CString();
    FreeRowsAndEnd(int(kSelectCommand));
    return 0;
}

LRESULT CCallLogDlg::OnCancel(WPARAM, LPARAM)
{
    FreeRowsAndEnd(0);
    return 0;
}

void CCallLogDlg::FreeRowsAndEnd(int result)
{
    // The control may be the one telling: it copes with going while it
    // tells, and no row may outlive the call it draws.
    delete std::exchange(m_pList, nullptr);
    // The destructor goes through the same two steps later, and by then finds a null list and no
    // records.
    m_records.clear();
    EndDialog(result);
}

LRESULT CCallLogDlg::OnPaint(WPARAM, LPARAM)
{
    if (!IsWindow())
        return 0;
    // BeginPaint and EndPaint run even when there is no notice to draw: they mark the window as
    // painted, and without them WM_PAINT would keep coming.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (m_bEmpty) {
        RECT area{};
        ::GetClientRect(m_hWnd, &area);
        Ui_DrawEmptyNotice(dc, &area, IDS_CALLLOG_EMPTY);
    }
    EndPaint(m_hWnd, &ps);
    return 1;
}

BOOL CCallLogDlg::FitAboveInputPanel()
{
    return Ui_FitAboveInputPanel(m_hWnd, m_nFullHeight, &m_bSipShrunk);
}

void CCallLogDlg::Layout()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The strip's rectangle comes first, since ListRect takes the list's top edge from its bottom.
    m_rcStrip = client;
    m_rcStrip.bottom = client.top + Ui_ScaleY(kStripHeight);
    if (m_pTopStrip && m_pTopStrip->IsWindow())
        ::MoveWindow(m_pTopStrip->m_hWnd, m_rcStrip.left, m_rcStrip.top, m_rcStrip.right - m_rcStrip.left,
                     m_rcStrip.bottom - m_rcStrip.top, TRUE);
    if (HWND list = m_pList ? m_pList->GetHwnd() : nullptr) {
        const RECT area = ListRect();
        ::MoveWindow(list, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        SetColumnWidths();
    }
}

LRESULT CCallLogDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    // The fitting stands first in the condition so that it is done on each such activation, also
    // when a relayout is already pending. The controls are moved when the height changed or a turn
    // of the screen has left them to be placed.
    if (LOWORD(wParam) == WA_ACTIVE && (FitAboveInputPanel() || m_bRelayoutPending)) {
        Layout();
        m_bRelayoutPending = FALSE;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return DefWindowProc(m_hWnd, WM_ACTIVATE, wParam, lParam);
}

LRESULT CCallLogDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kSettingOrientation) {
        if (!Ui_OrientationChanged(wParam, &m_bPortrait))
            return 0;
        // Set up as full screen again for the turned display. That undoes any shrinking for the
        // input panel, hence the cleared flag and the newly measured full height. The controls are
        // not moved here: m_bRelayoutPending leaves that to OnActivate.
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
        m_bSipShrunk = FALSE;
        m_bRelayoutPending = TRUE;
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        m_nFullHeight = window.bottom - window.top;
    } else if (wParam == kSettingInputPanel || wParam == kSettingWorkArea) {
        // The result is not looked at: the controls are laid out again even when the height stayed
        // the same.
        FitAboveInputPanel();
        Layout();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return 0;
}
