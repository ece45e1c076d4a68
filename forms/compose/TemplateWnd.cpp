/*
 * Shows one page of the template store as a grid of cells, each a picture window with a caption
 * below it, and handles selection, scrolling, keys and deletion. Its lasting state is the selected
 * item and the first visible one, both indexes into the store's list; the cells are a mere view of
 * these and are made anew when the page changes. Grid size, first visible item and rebuild must be
 * worked out in this order, as each step uses the numbers of the one before. A tap or the Return
 * key reports the choice to the parent as IDOK.
 */
#include "forms/compose/TemplateWnd.h"

#include <algorithm>
#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/compose/SubAlbumWnd.h"
#include "forms/compose/TemplateStore.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/Bitmap.h"
#include "media/ImageDispatch.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr LPCWSTR kTemplateGridClass = u"TemplateWnd";
constexpr DWORD kTemplateGridStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
constexpr DWORD kCaptionStyle = WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX;
// The sizes from here to kCaptionCutMargin are unscaled; they go through Ui_ScaleX or Ui_ScaleY
// where they are used.
constexpr int kTemplateGap = 3;
constexpr int kTemplateInset = 4;
constexpr int kCaptionHeight = 16;
constexpr int kCaptionMargin = 6;
constexpr int kCaptionCutMargin = 15;
constexpr int kCaptionFontKind = 0;
constexpr int kCaptionPoints = 12;
constexpr UINT kWrapKey = 131;
constexpr LPCWSTR kEllipsis = u"...";
constexpr COLORREF kPreviewBackground = RGB(0xFF, 0xFF, 0xFF);

const MSGMAP_ENTRY kTemplateGridEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CTemplateWnd::OnGetDlgCode>(WM_GETDLGCODE),
    MsgMap_Message<&CTemplateWnd::OnCellTap>(WM_MMS_CELL_TAPPED),
    MsgMap_Message<&CTemplateWnd::OnVScroll>(WM_VSCROLL),
    MsgMap_Command<&CTemplateWnd::OnDeleteTemplate>(IDM_TEMPLATE_DELETE),
    MsgMap_Message<&CTemplateWnd::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CTemplateWnd::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CTemplateWnd::OnOrientation>(WM_MMS_ORIENTATION_CHANGED),
    MsgMap_End(),
};

int TextWidth(HDC dc, const CString &text, int length)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text, length, &size);
    return size.cx;
}

}  // namespace

const MSGMAP CTemplateWnd::s_messageMap = {&CBaseWnd::s_messageMap, kTemplateGridEntries};

const MSGMAP *CTemplateWnd::GetMessageMap() const
{
    return &s_messageMap;
}

CTemplateWnd::CTemplateWnd(CTemplateStore *store) : m_pStore(store) {}

CTemplateWnd::~CTemplateWnd()
{
    // The captions were given these fonts by WM_SETFONT, which does not hand over ownership, so
    // they go before the fonts are deleted.
    FreeCells();
    if (m_hNormalFont)
        DeleteObject(m_hNormalFont);
    if (m_hCustomFont)
        DeleteObject(m_hCustomFont);
}

BOOL CTemplateWnd::Create(HINSTANCE instance, HWND dialog, const RECT *rect)
{
    return CBaseWnd::Create(kTemplateGridClass, u"", kTemplateGridStyle, rect->left, rect->top,
                            rect->right - rect->left, rect->bottom - rect->top, instance, dialog, nullptr,
                            reinterpret_cast<HBRUSH>(-1));
}

int CTemplateWnd::GetCount() const
{
    return m_pStore ? m_pStore->GetCount() : 0;
}

BOOL CTemplateWnd::OnCreate()
{
    // SetGridSize chooses by this flag, so it has to be set first.
    m_bPortrait = Ui_IsPortrait();
    SetGridSize();
    // Both fonts must exist before Rebuild, which measures the captions with them. Without a
    // module they stay unset and the captions keep their default font.
    if (CResModule *resources = Res_GetProcessModule()) {
        m_hNormalFont = resources->CreateFont(kCaptionFontKind, TRUE, kCaptionPoints, FALSE);
        m_hCustomFont = resources->CreateFont(kCaptionFontKind, TRUE, kCaptionPoints, TRUE);
    }
    ComputeFirstVisible();
    Rebuild();
    return TRUE;
}

// Layout classes 2 and 3 get 3 by 2 cells whichever way the screen is turned. Otherwise portrait
// gives 3 columns with 3 rows, or 4 rows in class 5, and landscape gives 4 columns with 2 rows; a
// page thus holds 6, 9, 12 or 8 cells.
void CTemplateWnd::SetGridSize()
{
    const int screen = Ui_GetScreenLayoutClass();
    if (screen == 2 || screen == 3) {
        m_nColumns = 3;
        m_nRowsPerPage = 2;
    } else if (m_bPortrait) {
        m_nColumns = 3;
        m_nRowsPerPage = screen == 5 ? 4 : 3;
    } else {
        m_nColumns = 4;
        m_nRowsPerPage = 2;
    }
    m_nCellsPerPage = m_nColumns * m_nRowsPerPage;
}

int CTemplateWnd::MaxFirst() const
{
    // The first item of the last full page, always the start of a row. With 7 rows, 3 on a page
    // and 3 columns it is (7 - 3) * 3 = 12; when everything fits it is 0.
    return std::max(0, m_nTotalRows - m_nRowsPerPage) * m_nColumns;
}

void CTemplateWnd::ComputeFirstVisible()
{
    const int count = GetCount();
    // Rounds up, so 20 items in 3 columns make 7 rows.
    m_nTotalRows = (count + m_nColumns - 1) / m_nColumns;
    if (count <= m_nCellsPerPage) {
        m_nFirstVisible = 0;
    } else {
        const int row = m_nSelected / m_nColumns;
        // Puts the selected row on top unless that would leave empty rows below. With 20 items in
        // 3 columns and 3 rows a page, item 10 is in row 3 and the page starts at 9; item 16 is in
        // row 5, and since 3 + 5 is more than 7 the page starts at 12.
        m_nFirstVisible = m_nRowsPerPage + row <= m_nTotalRows ? row * m_nColumns : MaxFirst();
    }
    UpdateScrollBar();
}

void CTemplateWnd::UpdateScrollBar()
{
    // The bar counts rows, not items: its range is the number of rows that do not fit, and first
    // item 9 in 3 columns is position 3.
    const int range = std::max(0, m_nTotalRows - m_nRowsPerPage);
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, m_nFirstVisible / std::max(1, m_nColumns), 0,
                     range, 1, 0);
}

void CTemplateWnd::FreeCells()
{
    while (m_cells.m_nCount > 0) {
        auto *cell = static_cast<TEMPLATE_CELL *>(m_cells.RemoveHead());
        if (!cell)
            continue;
        // The picture belongs to the cell's view but is freed here, and the pointer is cleared so
        // that deleting the view meets no stale one.
        if (cell->pView) {
            Image_FreeDib(cell->pView->m_pPicture);
            cell->pView->m_pPicture = nullptr;
            delete cell->pView;
        }
        // Destroying the grid's window destroys its child windows too, so the caption may be gone
        // already.
        if (cell->hCaption && ::IsWindow(cell->hCaption))
            DestroyWindow(cell->hCaption);
        delete cell;
    }
}

void CTemplateWnd::Rebuild()
{
    // Cells are child windows and need the grid's own window as their parent.
    if (!IsWindow())
        return;
    MakeCells();
    LoadPictures();
    InvalidateRect(nullptr, TRUE);
}

// Gives the name whole when it fits the width less a small margin, else its beginning with three
// dots. The name comes back uncut when there is no device context to measure with.
CString CTemplateWnd::FitCaption(const CString &name, HFONT font, int width) const
{
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return name;
    // Widths depend on the font, so the caption's own font is selected for measuring and the old
    // one put back before the context is released.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const int length = name.GetLength();
    const int nameWidth = TextWidth(dc, name, length);
    CString text = name;
    if (length > 0 && nameWidth > width - Ui_ScaleX(kCaptionMargin)) {
        // A first guess from the average width, grown while it still fits.
        int kept = std::clamp(width * length / std::max(1, nameWidth) - 3, 0, length);
        auto cut = [&](int n) { return CString(static_cast<LPCWSTR>(name), n) + kEllipsis; };
        // Tries one letter more each time; the 3 added to the length stands for the dots.
        while (kept < length && TextWidth(dc, cut(kept + 1), kept + 1 + 3) < width - Ui_ScaleX(kCaptionCutMargin))
            ++kept;
        text = cut(kept);
    }
    if (old)
        SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return text;
}

// Makes cells for the current page only, stopping at the end of the list or when memory runs out.
// A page may therefore hold fewer cells than m_nCellsPerPage, and CellOfItem checks against the
// real count.
void CTemplateWnd::MakeCells()
{
    FreeCells();
    RECT client{};
    GetClientRect(&client);
    const int gap = Ui_ScaleX(kTemplateGap);
    const int width = client.right - client.left, height = client.bottom - client.top;
    // Columns have a gap on both sides of each: a width of 240 with gap 3 and 3 columns leaves
    // (240 - 12) / 3 = 76 for a cell. The height gives up one gap more than that pattern needs.
    const int cellWidth = std::max(0, (width - (m_nColumns + 1) * gap) / m_nColumns);
    const int cellHeight = std::max(0, (height - (m_nRowsPerPage + 2) * gap) / m_nRowsPerPage);
    const int captionHeight = Ui_ScaleY(kCaptionHeight);
    const int viewHeight = std::max(0, cellHeight - captionHeight);
    const int insetX = Ui_ScaleX(kTemplateInset), insetY = Ui_ScaleY(kTemplateInset);
    HINSTANCE instance = Res_GetStringModule();
    const int count = GetCount();
    for (int i = 0; i < m_nCellsPerPage && m_nFirstVisible + i < count; ++i) {
        const int item = m_nFirstVisible + i;
        auto *cell = new (std::nothrow) TEMPLATE_CELL{};
        if (!cell)
            return;
        // LoadPictures and CellOfItem take a cell's place in the list as its distance from
        // m_nFirstVisible, so the cells must be listed in item order.
        if (!m_cells.InsertAfter(nullptr, cell)) {
            delete cell;
            return;
        }
        // Cells fill row by row. With 3 columns, cell 4 is column 1 of row 1; a gap of 3 and a
        // width of 76 put its left edge at 3 + 79 = 82.
        const int x = gap + (i % m_nColumns) * (cellWidth + gap);
        const int y = gap + (i / m_nColumns) * (cellHeight + gap);
        cell->rect = RECT{x, y, x + cellWidth, y + cellHeight};
        m_pStore->GetAt(item, &cell->strName, &cell->strContentPath, &cell->strPreviewPath, nullptr);

        cell->pView = new (std::nothrow) CSubAlbumWnd;
        if (cell->pView && cell->pView->Create(instance, x, y, x + cellWidth, y + viewHeight, m_hWnd)) {
            SetWindowLongPtrW(cell->pView->m_hWnd, GWLP_ID, TEMPLATE_CELL_ID_BASE + i);
            cell->pView->SetInnerRect(insetX, insetY, std::max(insetX, cellWidth - insetX),
                                      std::max(insetY, viewHeight - insetY));
            cell->pView->SetItem(nullptr, item, 0, nullptr, SUBALBUM_NO_TYPE);
        }
        HFONT font = item == 0 ? m_hCustomFont : m_hNormalFont;
        // Must come before the blank entry's name is emptied below, or that cell would have no
        // caption.
        const CString caption = FitCaption(cell->strName, font, cellWidth);
        cell->hCaption = CreateWindowExW(0, u"STATIC", caption, kCaptionStyle, x, y + viewHeight, cellWidth,
                                         captionHeight, m_hWnd,
                                         reinterpret_cast<HMENU>(INT_PTR(TEMPLATE_CAPTION_ID_BASE + i)), instance,
                                         nullptr);
        if (cell->hCaption && font)
            ::SendMessageW(cell->hCaption, WM_SETFONT, WPARAM(font), FALSE);
        // The blank entry stands for no template: it reads back as nothing.
        if (item == 0)
            cell->strName.Empty();
    }
}

// Decodes the previews of the cells MakeCells has just made, marks the selected one and gives it
// the focus. When the selected item is scrolled out of the page, no cell is marked and the focus
// is not set.
void CTemplateWnd::LoadPictures()
{
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const int count = GetCount();
    int i = 0;
    HWND focus = nullptr;
    for (LIST_NODE *node = m_cells.m_pHead; node; node = node->pNext, ++i) {
        auto *cell = static_cast<TEMPLATE_CELL *>(node->data);
        CSubAlbumWnd *view = cell ? cell->pView : nullptr;
        if (!view || !view->IsWindow())
            continue;
        Image_FreeDib(view->m_pPicture);
        view->m_pPicture = nullptr;
        const int item = m_nFirstVisible + i;
        if (item >= count) {
            view->ShowWindow(SW_HIDE);
            continue;
        }
        if (!cell->strPreviewPath.IsEmpty()) {
            // The picture is decoded for the view's inner rectangle; an empty rectangle or a
            // missing preview path leaves the cell without a picture.
            SIZE box{view->m_rcInner.right - view->m_rcInner.left, view->m_rcInner.bottom - view->m_rcInner.top};
            if (box.cx > 0 && box.cy > 0)
                view->m_pPicture = Image_DecodeFile(cell->strPreviewPath, &box, SUBALBUM_NO_TYPE, kPreviewBackground);
        }
        view->ShowWindow(SW_SHOW);
        view->SetSelectState(item == m_nSelected ? SUBALBUM_SELECTED : SUBALBUM_NORMAL);
        view->InvalidateRect(nullptr, TRUE);
        if (item == m_nSelected)
            focus = view->m_hWnd;
    }
    if (focus)
        ::SetFocus(focus);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

BOOL CTemplateWnd::OnDraw(HDC dc, PAINTSTRUCT *)
{
    RECT client{};
    GetClientRect(&client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const RECT line{client.left, client.bottom - 1, client.right, client.bottom};
    FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return TRUE;
}

TEMPLATE_CELL *CTemplateWnd::CellOfItem(int item) const
{
    // Item numbers count through the whole list, cells only through the page: with first item 9,
    // item 11 is cell 2. Items off the page give null, which callers have to expect.
    const int i = item - m_nFirstVisible;
    if (i < 0 || i >= m_cells.m_nCount)
        return nullptr;
    LIST_NODE *node = m_cells.FindIndex(i);
    return node ? static_cast<TEMPLATE_CELL *>(node->data) : nullptr;
}

// Asks the cells for their state rather than m_nSelected, so it gives null while the selected item
// is scrolled out of view.
TEMPLATE_CELL *CTemplateWnd::SelectedCell() const
{
    for (LIST_NODE *node = m_cells.m_pHead; node; node = node->pNext) {
        auto *cell = static_cast<TEMPLATE_CELL *>(node->data);
        if (cell && cell->pView && cell->pView->m_nState == SUBALBUM_SELECTED)
            return cell;
    }
    return nullptr;
}

LRESULT CTemplateWnd::OnGetDlgCode(WPARAM, LPARAM)
{
    // Tells the dialog manager to leave the arrow keys to this window instead of moving the focus
    // with them.
    return DLGC_WANTARROWS;
}

// wParam is the item's index in the list and lParam the tapped point in screen coordinates. The
// item is selected first, so that both IDOK and the delete command find it as the selection.
LRESULT CTemplateWnd::OnCellTap(WPARAM wParam, LPARAM lParam)
{
    const int item = int(wParam);
    if (item < 0 || item >= GetCount())
        return 0;
    if (TEMPLATE_CELL *old = CellOfItem(m_nSelected); old && old->pView)
        old->pView->SetSelectState(SUBALBUM_NORMAL);
    m_nSelected = item;
    if (TEMPLATE_CELL *cell = CellOfItem(item); cell && cell->pView)
        cell->pView->SetSelectState(SUBALBUM_SELECTED);

    // Taken through short, because screen coordinates can be negative.
    POINT screen{short(LOWORD(lParam)), short(HIWORD(lParam))};
    POINT client = screen;
    ScreenToClient(m_hWnd, &client);
    SHRGINFO gesture{};
    gesture.cbSize = sizeof(gesture);
    gesture.hwndClient = m_hWnd;
    gesture.ptDown = client;
    gesture.dwFlags = SHRG_RETURNCMD;
    // Holding the pen down asks for the context menu; any other touch counts as choosing the
    // template.
    if (SHRecognizeGesture(&gesture) != GN_CONTEXTMENU) {
        ::SendMessageW(GetParent(), WM_COMMAND, IDOK, 0);
        return 0;
    }
    CResModule *resources = Res_GetProcessModule();
    HMENU menu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
    HMENU popup = menu ? GetSubMenu(menu, IDM_FORMS_CONTEXT_TEMPLATE) : nullptr;
    if (popup) {
        // Entry 0 is the blank entry and cannot be deleted; OnDeleteTemplate turns it down as
        // well.
        EnableMenuItem(popup, IDM_TEMPLATE_DELETE, MF_BYCOMMAND | (item == 0 ? MF_GRAYED : MF_ENABLED));
        TrackPopupMenuEx(popup, 0, screen.x, screen.y, m_hWnd, nullptr);
    }
    // Destroying the menu takes its submenu with it, so popup needs no call of its own.
    if (menu)
        DestroyMenu(menu);
    return 0;
}

// Each step moves by whole rows, so m_nFirstVisible stays the first item of a row. Line steps past
// either end return early and spare the rebuild; the selection does not move with the scrolling.
LRESULT CTemplateWnd::OnVScroll(WPARAM wParam, LPARAM)
{
    const int maxFirst = MaxFirst();
    int first = m_nFirstVisible;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        if (first - m_nColumns < 0)
            return 0;
        first -= m_nColumns;
        break;
    case SB_LINEDOWN:
        if (first + m_nColumns > maxFirst)
            return 0;
        first += m_nColumns;
        break;
    case SB_PAGEUP:
        first = std::max(0, first - m_nCellsPerPage);
        break;
    case SB_PAGEDOWN:
        first = std::min(maxFirst, first + m_nCellsPerPage);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The thumb position is in rows, so the way from the present row is turned into items:
        // from first item 3 in 3 columns, thumb position 4 means 3 rows on, item 12.
        const int rows = int(short(HIWORD(wParam))) - first / std::max(1, m_nColumns);
        first = std::clamp(first + rows * m_nColumns, 0, maxFirst);
        break;
    }
    default:
        return 0;
    }
    m_nFirstVisible = first;
    UpdateScrollBar();
    Rebuild();
    return 0;
}

LRESULT CTemplateWnd::OnDeleteTemplate(WPARAM, LPARAM)
{
    if (m_nSelected <= 0 || m_nSelected >= GetCount())
        return 0;
    TEMPLATE_CELL *cell = CellOfItem(m_nSelected);
    if (!cell)
        return 0;
    // A copy, because the cell can be freed while the question is open.
    const CString name = cell->strName;
    // The form can close under the question, taking this grid with it.
    const HWND self = m_hWnd;
    const int answer = Ui_MessageBoxId(GetParent(), IDS_TEMPLATE_DELETE, MB_YESNO | MB_ICONQUESTION);
    if (!::IsWindow(self) || !QVR_Global::GetGlobal()->m_hFormWnd || answer != IDYES)
        return 0;
    if (!m_pStore->RemoveTemplate(name))
        return 0;
    // The entry before the deleted one becomes the selection; deleting item 1 selects the blank
    // entry.
    m_nSelected = std::max(0, m_nSelected - 1);
    ComputeFirstVisible();
    Rebuild();
    return 0;
}

LRESULT CTemplateWnd::OnKeyDown(WPARAM wParam, LPARAM)
{
    // OnKeyUp acts only after a press seen here, so a release whose press went to another window
    // does nothing.
    m_bKeyDown = TRUE;
    if (wParam == kWrapKey)
        m_bWrapNext = TRUE;
    return 0;
}

LRESULT CTemplateWnd::OnKeyUp(WPARAM wParam, LPARAM)
{
    if (!m_bKeyDown)
        return 0;
    m_bKeyDown = FALSE;
    const int count = GetCount();
    if (count <= 0)
        return 0;
    const int last = count - 1;
    UINT key = UINT(wParam);
    if (key == VK_RETURN) {
        ::SendMessageW(GetParent(), WM_COMMAND, IDOK, 0);
        return 0;
    }
    // The wrap key's own release leaves here, before m_bWrapNext is cleared, so the flag lasts
    // until the next arrow key is released.
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
        return 0;
    const BOOL wrap = m_bWrapNext;
    m_bWrapNext = FALSE;
    // After the wrap key, up and down step by single items like left and right, and they run on
    // from one end of the list to the other.
    if (wrap && key == VK_UP)
        key = VK_LEFT;
    else if (wrap && key == VK_DOWN)
        key = VK_RIGHT;

    int item = m_nSelected;
    switch (key) {
    case VK_LEFT:
        if (item > 0)
            --item;
        else if (wrap)
            item = last;
        break;
    case VK_RIGHT:
        if (item < last)
            ++item;
        else if (wrap)
            item = 0;
        break;
    case VK_UP:
        if (item - m_nColumns >= 0)
            item -= m_nColumns;
        break;
    case VK_DOWN: {
        // The number of items in the last row, a full row when the division leaves nothing. With
        // 10 items in 3 columns it is 1, so items 0 to 8 can move down, and item 8 lands on 9, the
        // last one, instead of 11.
        const int lastRow = count % m_nColumns ? count % m_nColumns : m_nColumns;
        if (item < count - lastRow)
            item = std::min(item + m_nColumns, last);
        break;
    }
    default:
        break;
    }
    if (item != m_nSelected)
        MoveSelection(item);
    return 0;
}

void CTemplateWnd::MoveSelection(int item)
{
    const int old = m_nSelected;
    // Set before any Rebuild, because LoadPictures marks and focuses the cell of m_nSelected.
    m_nSelected = item;
    // Leaving the page at the top or bottom scrolls by one row and rebuilds, which sets the marks
    // and the focus; a move within the page just changes the two cells concerned.
    if (item < m_nFirstVisible) {
        if (m_nFirstVisible >= m_nColumns) {
            m_nFirstVisible -= m_nColumns;
            UpdateScrollBar();
            Rebuild();
            return;
        }
    } else if (item >= m_nFirstVisible + m_nCellsPerPage) {
        if (m_nFirstVisible < MaxFirst()) {
            m_nFirstVisible += m_nColumns;
            UpdateScrollBar();
            Rebuild();
            return;
        }
    }
    if (TEMPLATE_CELL *cell = CellOfItem(old); cell && cell->pView)
        cell->pView->SetSelectState(SUBALBUM_NORMAL);
    if (TEMPLATE_CELL *cell = CellOfItem(item); cell && cell->pView) {
        cell->pView->SetSelectState(SUBALBUM_SELECTED);
        cell->pView->SetFocus();
    }
}

LRESULT CTemplateWnd::OnOrientation(WPARAM wParam, LPARAM)
{
    // The new column count shifts the items to other rows, so the first visible one is worked out
    // again from the selection, which itself is kept.
    m_bPortrait = wParam != 0;
    SetGridSize();
    ComputeFirstVisible();
    Rebuild();
    return 0;
}
