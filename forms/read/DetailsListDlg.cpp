/*
 * Lists the recipients of one message in two owner-drawn columns, a name or address and the words
 * for its delivery status. DetailsListDlg_Show hands the message to the dialog before the modal
 * loop, because OnInitDialog already fills the list from it. The strip's rectangle is set first,
 * since the strip and the list are both placed by it. FillList stores a row's status character as
 * the item's data, and OnDrawItem turns it into words when the row is painted. A turn of the
 * screen rebuilds strip and list by the same methods.
 */
#include "forms/read/DetailsListDlg.h"

#include <new>

#include "core/address/Address.h"
#include "core/address/ContactFinder.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/TopMenu.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/commctrl.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kListInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;

constexpr int kListStripHeight = 20;
constexpr int kListTitleLeft = 8;
// The theme's width of a title item.
constexpr int kListThemeTitleRight = 4;
// Byte 1 0x21: the text centred on its line; the low byte is not read.
constexpr UINT kListTitleStyle = 0x2106;

// Owner-drawn report rows without a header, sorted by their text, one
// selected at a time and the selection shown while another window has the
// focus.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                             LVS_SORTASCENDING | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER;
constexpr DWORD kListExStyle = LVS_EX_NOHSCROLL | LVS_EX_FULLROWSELECT;
// Tenths of the list's width.
constexpr int kListRecipientTenths = 7;
// With the seven tenths above these make up the width: 240 gives 168 and 72. Both divisions round
// down, so 245 gives 171 and 73 and leaves one pixel over.
constexpr int kListStatusTenths = 3;

constexpr int kListFontKind = 1;
constexpr int kListFontPoints = 12;
constexpr int kListCellMargin = 4;

struct RECIPIENT_STATUS_TEXT {
    WCHAR status;
    UINT textId;
};

// '4' and '5' share one text. A character without an entry needs none, as the lookup falls back to
// the unknown text.
constexpr RECIPIENT_STATUS_TEXT kListStatusTexts[] = {
    {u'0', IDS_RECIPIENT_STATUS_EXPIRED},   {u'1', IDS_RECIPIENT_STATUS_RETRIEVED},
    {u'2', IDS_RECIPIENT_STATUS_REJECTED},  {u'3', IDS_RECIPIENT_STATUS_DEFERRED},
    {u'4', IDS_RECIPIENT_STATUS_UNDECIDED}, {u'5', IDS_RECIPIENT_STATUS_UNDECIDED},
    {u'6', IDS_RECIPIENT_STATUS_FORWARDED}, {u'7', IDS_RECIPIENT_STATUS_READ},
    {u'8', IDS_RECIPIENT_STATUS_DELETED},
};

const MSGMAP_ENTRY kDetailsListDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CDetailsListDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CDetailsListDlg::OnDrawItem>(WM_DRAWITEM),
    MsgMap_End(),
};

// A cell of a row: the column's width from its left, less the margins.
RECT CellRect(const RECT &row, int left, int width)
{
    return RECT{left + Ui_ScaleX(kListCellMargin), row.top, left + width - Ui_ScaleX(kListCellMargin), row.bottom};
}

// Centred on the row's height, which takes one line; an address is no
// prefix text.
void DrawCell(HDC dc, RECT cell, const CString &text)
{
    Ui_DrawTextEllipsis(dc, &cell, text, -1, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

CString *Msg_GetRecipientStatusText(WCHAR status, CString *out)
{
    if (!out)
        return out;
    // Emptied before the search, so that the test after the loop sees what this call found and not
    // text the caller left there.
    out->Empty();
    for (const RECIPIENT_STATUS_TEXT &entry : kListStatusTexts) {
        if (entry.status == status) {
            *out = Res_LoadUiString(entry.textId);
            break;
        }
    }
    if (out->IsEmpty())
        *out = Res_LoadUiString(IDS_VALUE_UNKNOWN);
    return out;
}

int DetailsListDlg_Show(HWND parent, CMMSMessage *message)
{
    if (!parent || !message)
        return 0;
    std::unique_ptr<CDetailsListDlg> dialog(new (std::nothrow) CDetailsListDlg);
    if (!dialog)
        return 0;
    // Borrowed, not owned: the message has to outlive the modal loop, which reads it again when
    // the screen turns.
    dialog->m_pMessage = message;
    return dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent) == 1 ? 1 : 0;
}

const MSGMAP CDetailsListDlg::s_messageMap = {&CBaseDialog::s_messageMap, kDetailsListDlgEntries};

CDetailsListDlg::~CDetailsListDlg()
{
    DetachFromForm();
    m_pMessage = nullptr;
    m_pList.reset();
    m_pTopStrip.reset();
    m_pMenuBar.reset();
}

const MSGMAP *CDetailsListDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CDetailsListDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    // The shell sizes the dialog to the full screen here, so the client area is measured only
    // after this.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kListInitFlags);
    m_bPortrait = Ui_IsPortrait();
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_ADDRESS_LIST_TITLE));
    SetStripRect();
    const BOOL strip = CreateTopStrip();
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    const BOOL bar = m_pMenuBar && m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, 0, nullptr, FALSE, 0, 0);
    // The list is tried only when the strip and the bar exist. If one of the three fails, the
    // dialog ends with IDCANCEL, which DetailsListDlg_Show returns as 0.
    if (!strip || !bar || !CreateList()) {
        EndDialog(IDCANCEL);
        return 0;
    }
    SelectFirstRow();
    return 0;
}

void CDetailsListDlg::SetStripRect()
{
    ::GetClientRect(m_hWnd, &m_rcStrip);
    m_rcStrip.bottom = m_rcStrip.top + Ui_ScaleY(kListStripHeight);
}

BOOL CDetailsListDlg::CreateTopStrip()
{
    m_pTopStrip.reset(new (std::nothrow) CPTopMenu);
    if (!m_pTopStrip || !m_pTopStrip->Create(Res_GetStringModule(), m_hWnd, &m_rcStrip, u"CPTopMenu"))
        return FALSE;
    m_pTopStrip->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    const CString title = Res_LoadUiString(IDS_ADDRESS_LIST_TITLE);
    TOPMENU_ITEM item{};
    item.command = 0;
    item.text = title;
    item.style = kListTitleStyle;
    item.rect = RECT{Ui_ScaleX(kListTitleLeft), 0, Ui_ScaleX(Theme_GetValue(kListThemeTitleRight)),
                     m_rcStrip.bottom - m_rcStrip.top};
    m_pTopStrip->SetItems(&item, 1);
    m_pTopStrip->ShowWindow(SW_SHOW);
    m_pTopStrip->UpdateWindow();
    return TRUE;
}

BOOL CDetailsListDlg::CreateList()
{
    m_pList.reset(new (std::nothrow) CListView);
    RECT area{};
    ::GetClientRect(m_hWnd, &area);
    area.top = m_rcStrip.bottom;
    if (!m_pList || !m_pList->Create(m_hWnd, Res_GetStringModule(), &area, kListStyle, IDC_ADDRESS_LIST, 0))
        return FALSE;
    // A mask of 0 makes the list take the whole extended style from the last argument, not just
    // chosen bits.
    SendMessageW(m_pList->GetHwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, kListExStyle);
    const int width = area.right - area.left;
    m_pList->InsertColumn(0, width * kListRecipientTenths / 10, FALSE, nullptr);
    m_pList->InsertColumn(1, width * kListStatusTenths / 10, FALSE, nullptr);
    FillList();
    return TRUE;
}

void CDetailsListDlg::FillList()
{
    HWND list = m_pList->GetHwnd();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // Without a message or its properties the list stays empty, and CreateList still succeeds.
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    if (!props)
        return;
    CString to, cc, bcc;
    props->GetRecipients(&to, &cc, &bcc);
    // An empty Cc leaves two semicolons in a row, as in a;;b. The loop below skips empty pieces,
    // whatever the normalizing leaves.
    CString all = to + u";" + cc + u";" + bcc;
    Addr_NormalizeList(&all, TRUE);
    // For a;b the first pass takes 0 to 1 and moves start to 2; the second finds no semicolon,
    // takes the end 3 and moves start to 4, past the length, which ends the loop.
    for (int start = 0; start < all.GetLength();) {
        int end = all.Find(u';', start);
        if (end < 0)
            end = all.GetLength();
        const CString entry = all.Mid(start, end - start);
        start = end + 1;
        if (entry.IsEmpty())
            continue;
        // Looked up by the address as it stands in the list, before the text for the row is
        // formatted with contact names.
        const WCHAR status = WCHAR(props->GetRecipientStatus(entry) & 0xFFFF);
        CString text;
        Addr_FormatWithContactNames(entry, &text, TRUE, TRUE);
        if (!text.IsEmpty() && text[text.GetLength() - 1] == u';')
            text = text.Left(text.GetLength() - 1);
        // The count is only a proposed place: the list sorts rows by their text as they come in.
        // The status therefore travels with the item, since a row's number says nothing about its
        // order in the message.
        const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        m_pList->AddItem(count, 0, text, -1, LPARAM(status));
    }
}

void CDetailsListDlg::SelectFirstRow()
{
    ::SetFocus(m_pList->GetHwnd());
    m_pList->SelectItem(0);
}

LRESULT CDetailsListDlg::OnDrawItem(WPARAM, LPARAM lParam)
{
    const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    const HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    if (!item || !list || item->hwndItem != list)
        return 0;
    CResModule *resources = Res_GetProcessModule();
    FontHandle font(resources ? resources->CreateFont(kListFontKind, TRUE, kListFontPoints, FALSE) : nullptr);
    if (!font)
        return 0;
    HDC dc = item->hDC;
    // The saved state puts the old font back at the end. The row's font is released when this
    // method returns, and GDI needs it out of the device context by then.
    const int saved = SaveDC(dc);
    SelectObject(dc, font.Get());

    const int firstWidth = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    const int secondWidth = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    const RECT &row = item->rcItem;
    const RECT first = CellRect(row, row.left, firstWidth);
    const RECT second = CellRect(row, row.left + firstWidth, secondWidth);

    const UINT state = UINT(SendMessageW(list, LVM_GETITEMSTATE, item->itemID, 0xFFFF));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The dialog's client width serves for the row because the list was made just as wide; the
    // highlight and the focus frame then cover both columns.
    const RECT area{client.left, row.top, client.right, row.bottom};
    Ui_PaintListRow(dc, &area, (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0);
    SetBkMode(dc, TRANSPARENT);

    CString text;
    m_pList->GetItemTextString(int(item->itemID), 0, &text);
    DrawCell(dc, first, text);
    CString status;
    // The second column holds no text of its own: its words come from the status character
    // FillList put in the item data.
    DrawCell(dc, second, *Msg_GetRecipientStatusText(WCHAR(item->itemData), &status));

    // Last, because the focus frame inverts the pixels it finds and must meet the finished row.
    if (state & LVIS_FOCUSED)
        DrawFocusRect(dc, &area);
    RestoreDC(dc, saved);
    return TRUE;
}

LRESULT CDetailsListDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kListInitFlags);
    SetStripRect();
    // The rows are not carried over: CreateList reads them from the message again, for columns of
    // the new width.
    m_pList.reset();
    if (!CreateList())
        return 0;
    m_pTopStrip.reset();
    CreateTopStrip();
    SelectFirstRow();
    // The dialog's own paint for its new size is still to come, and the new
    // strip and list were not there to be told it covers them.
    InvalidateRect(nullptr, TRUE);
    return 0;
}
