/*
 * Lets the user climb from the current folder to one of its parents through a small drop-down
 * list. Create keeps the rectangle and makes the window, OnInitDialog prepares the list, and
 * SetPath then adds the rows, captures the pen and sizes the window. Row number and path level are
 * the same thing here: drawing indents by it, and OnNotify cuts m_strPath after that many levels.
 * Whatever ends the drop-down goes through Close, which posts to the picker, and the picker
 * fetches the result with GetPath.
 */
#include "forms/picker/FolderPopup.h"

#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"

namespace {

// The shell shows the list without animating it.
constexpr LONG kPopupListNoAnimation = 0x04000000;
// The row icon's square; every deeper level is indented one step further.
constexpr int kPopupIconSide = 16;
constexpr int kPopupLevelIndent = 8;
// Each row's share of the drop-down's height; the image list makes the
// list's rows as high.
constexpr int kPopupRowHeight = 18;
constexpr int kPopupColumnWidth = 160;
constexpr int kPopupFontPoints = 12;
// Either state makes OnDrawItem paint the row as selected.
constexpr UINT kPopupRowStates = LVIS_SELECTED | LVIS_DROPHILITED;
constexpr int kPopupMaxText = MAX_PATH;

const MSGMAP_ENTRY kFolderPopupEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CFolderPopup::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CFolderPopup::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Message<&CFolderPopup::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CFolderPopup::OnLButtonDown>(WM_LBUTTONDOWN),
    MsgMap_End(),
};

bool PopupFormIsOpen()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_hFormWnd;
}

// A point of a mouse message: signed, as a captured pen reports points left
// of or above the window.
POINT PopupPointOf(LPARAM lParam)
{
    // The casts to short keep the sign: a low word of 0xFFFB becomes -5 and not 65531.
    return POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
}

}  // namespace

const MSGMAP CFolderPopup::s_messageMap = {&CBaseDialog::s_messageMap, kFolderPopupEntries};

CFolderPopup::~CFolderPopup()
{
    if (m_hFont)
        DeleteObject(m_hFont);
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
}

const MSGMAP *CFolderPopup::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CFolderPopup::DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The base class has to answer first, as its result is the value stored below.
    const LRESULT result = CBaseDialog::DefWindowProc(hwnd, msg, wParam, lParam);
    // A message the dialog procedure took is answered with DWLP_MSGRESULT.
    if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH)
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return result;
}

BOOL CFolderPopup::Create(const RECT &rect, HINSTANCE module, HWND parent)
{
    // Kept for SetPath, which places the window once it knows the number of rows.
    m_rect = rect;
    return CBaseDialog::Create(module, parent, IDD_FOLDER_POPUP);
}

LRESULT CFolderPopup::OnInitDialog(WPARAM, LPARAM)
{
    // The template's caption names the window for those who look for it;
    // the drop-down itself shows neither a caption nor a frame.
    SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) & ~LONG(WS_CAPTION | WS_BORDER));
    // SWP_FRAMECHANGED makes the window work out its frame again; without it the style change
    // above would not show in the window's layout.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    m_hList = GetDlgItem(IDC_FOLDER_POPUP_LIST);
    if (!m_hList)
        return TRUE;
    SetWindowLongW(m_hList, GWL_EXSTYLE, GetWindowLongW(m_hList, GWL_EXSTYLE) | kPopupListNoAnimation);
    // No pictures go in: the list only takes its row height from it.
    m_hImageList = ImageList_Create(Ui_ScaleX(kPopupIconSide), Ui_ScaleY(kPopupRowHeight), ILC_COLOR, 1, 0);
    if (m_hImageList)
        ::SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImageList));
    if (!m_hFont) {
        CResModule *resources = Res_GetProcessModule();
        m_hFont = resources ? resources->CreateFont(FONT_KIND_NORMAL, TRUE, kPopupFontPoints, FALSE) : nullptr;
    }
    if (m_hFont)
        ::SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
    // A writable array, because pszText is not a pointer to const and cannot take a literal.
    WCHAR noTitle[] = u"";
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_IMAGE;
    column.cx = Ui_ScaleX(kPopupColumnWidth);
    column.pszText = noTitle;
    ::SendMessageW(m_hList, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    return TRUE;
}

// Every backslash ends one level, which is why the path needs one at its end. "\My Documents\Pics"
// becomes "\My Documents\Pics\" with backslashes at 0, 13 and 18, giving three rows: the root's
// name for the empty text before the first, then "My Documents" and "Pics".
BOOL CFolderPopup::SetPath(LPCWSTR folder)
{
    if (!IsWindow() || !m_hList || !PopupFormIsOpen())
        return FALSE;
    m_strPath = Path_WithBackslash(folder ? folder : u"");
    // With the capture, presses outside the window also reach OnLButtonDown, which closes the
    // drop-down on them.
    SetCapture();
    ::SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);

    int rows = 0;
    for (int start = 0, end; (end = m_strPath.Find(u'\\', start)) >= 0; start = end + 1, ++rows) {
        // The root, and any level without a name, goes by the device's name.
        CString text = end > start ? m_strPath.Mid(start, end - start) : Res_LoadUiString(IDS_FOLDER_ROOT);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = rows;
        // The control copies the text on insertion, so the string may go at the end of the pass.
        item.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(text));
        item.lParam = rows;
        ::SendMessageW(m_hList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW first{};
    first.state = first.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(m_hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));

    // m_rect is relative to the parent's client area, but a popup is placed in screen coordinates.
    // The height comes from the rows: three rows at an unscaled 18 make 54.
    POINT origin{m_rect.left, m_rect.top};
    ClientToScreen(GetParent(), &origin);
    ::MoveWindow(m_hWnd, origin.x, origin.y, m_rect.right - m_rect.left, Ui_ScaleY(kPopupRowHeight) * rows, TRUE);
    RECT client{};
    GetClientRect(&client);
    ::MoveWindow(m_hList, 0, 0, client.right, client.bottom, TRUE);
    return TRUE;
}

BOOL CFolderPopup::GetPath(CString *out)
{
    if (out)
        *out = m_strPath;
    return TRUE;
}

LRESULT CFolderPopup::OnDrawItem(WPARAM, LPARAM lParam)
{
    const auto *draw = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    if (!draw || !m_hList || draw->hwndItem != m_hList)
        return 0;
    HDC dc = draw->hDC;
    // Saving the whole DC lets RestoreDC put back the font, text colour and background mode
    // together.
    const int saved = SaveDC(dc);
    if (m_hFont)
        SelectObject(dc, m_hFont);
    const int row = int(draw->itemID);
    const UINT state = UINT(::SendMessageW(m_hList, LVM_GETITEMSTATE, WPARAM(row), kPopupRowStates));
    const bool selected = (state & kPopupRowStates) != 0;
    Ui_PaintListRow(dc, &draw->rcItem, selected);
    SetBkMode(dc, TRANSPARENT);

    RECT text = draw->rcItem;
    // Room for the icon is kept on all rows, though only the last one has it. Unscaled, row 2
    // starts its text 2 * 8 + 16 = 32 from the left, and its icon goes at 16.
    text.left += Ui_ScaleX(kPopupLevelIndent) * row + Ui_ScaleX(kPopupIconSide);
    const int rowCount = int(::SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0));
    if (row == rowCount - 1) {
        // Centres the icon in the row: between 36 and 54, a 16 high icon starts at 37.
        const int top = (draw->rcItem.top + draw->rcItem.bottom - Ui_ScaleY(kPopupIconSide)) / 2;
        Ui_DrawSmallIconResource(dc, selected ? IDI_FOLDER_CURRENT_SELECTED : IDI_FOLDER_CURRENT,
                                 text.left - Ui_ScaleX(kPopupIconSide), top);
    }
    WCHAR name[kPopupMaxText + 1] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = name;
    item.cchTextMax = kPopupMaxText;
    ::SendMessageW(m_hList, LVM_GETITEMTEXT, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    // A deep level can use up the width: in a row 160 wide, the indent of row 18 reaches 18 * 8 +
    // 16 = 160 and no text is drawn.
    if (text.right > text.left)
        Ui_DrawTextEllipsis(dc, &text, name, -1, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    RestoreDC(dc, saved);
    return TRUE;
}

LRESULT CFolderPopup::OnNotify(WPARAM, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (!header || header->idFrom != IDC_FOLDER_POPUP_LIST)
        return 0;
    switch (header->code) {
    case NM_CLICK:
    case NM_RETURN: {
        const int mark = int(::SendMessageW(m_hList, LVM_GETSELECTIONMARK, 0, 0));
        if (mark >= 0) {
            // The levels down to the row chosen, each with its backslash.
            int end = -1;
            for (int level = 0; level <= mark; ++level) {
                const int next = m_strPath.Find(u'\\', end + 1);
                if (next < 0)
                    break;
                end = next;
            }
            m_strPath = m_strPath.Left(end + 1);
        }
        Close();
        break;
    }
    // The path is left as it is, so the picker reads back the folder it had.
    case NM_KILLFOCUS:
        Close();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CFolderPopup::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    if (!PopupFormIsOpen())
        return 0;
    POINT at = PopupPointOf(lParam);
    // Converted to screen coordinates to compare with the window's rectangle, whose right and
    // bottom edges already lie outside.
    ClientToScreen(m_hWnd, &at);
    RECT window{};
    GetWindowRect(&window);
    if (at.x < window.left || at.x >= window.right || at.y < window.top || at.y >= window.bottom) {
        Close();
        return 0;
    }
    // The pen is the drop-down's while it is open: a press on its list is
    // handed on, so the list takes the pen and tells the release.
    HWND under = WindowFromPoint(at);
    // A press posted to this window itself would only come back here.
    if (!under || under == m_hWnd)
        return 0;
    // The receiving window expects the point relative to its own client area.
    ScreenToClient(under, &at);
    ::PostMessageW(under, WM_LBUTTONDOWN, wParam, MAKELPARAM(at.x, at.y));
    return 0;
}

// The order of the two messages matters: the picker reads the path on the first and deletes this
// object on the second. They are posted, not sent, so the deletion cannot happen while OnNotify or
// OnLButtonDown is still running on the object.
void CFolderPopup::Close()
{
    ReleaseCapture();
    HWND parent = GetParent();
    if (!::IsWindow(parent))
        return;
    ::PostMessageW(parent, WM_MMS_PICKER_OPEN_FOLDER, 0, 0);
    ::PostMessageW(parent, WM_MMS_PICKER_POPUP_CLOSED, 0, 0);
}
