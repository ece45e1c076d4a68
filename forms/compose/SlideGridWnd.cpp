/*
 * Shows a message's slides as a scrolling grid of thumbnail cells, each with a spin bar below it,
 * and lets the user select, time, reorder, add and delete slides. m_rows holds records for about
 * one page only, and they are reused: record i shows slide m_nFirst + i, where m_nFirst is the
 * first slide of a grid row. Handlers change the model or the scroll position and then bring the
 * windows in line through Refresh, while a tap or a spin step touches only the cells or bar
 * concerned. The duration labels share one edit box; m_nEditIndex names the slide it belongs to,
 * and losing the focus stores its number through CommitEdit. OnCreate has to size the grid and
 * make the records before the other handlers have anything to show.
 */
#include "forms/compose/SlideGridWnd.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeConfig.h"
#include "forms/compose/SlideCellWnd.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/compose/SpinBar.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/MenuBar.h"
#include "media/SvgFiles.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/SlideModel.h"
#include "store/SmilMeasure.h"

namespace {

constexpr LPCWSTR kGridClass = u"CpSlideWnd";
// The id that OnTimer compares with, so ticks of other timers do not scroll the grid.
constexpr UINT_PTR kAutoScrollTimer = 8226;
constexpr UINT kAutoScrollMs = 1000;
// The floor of GetMediaLength: a slide without media, or with a sound of 1500 ms, counts as 2000
// ms.
constexpr int kShortestMediaMs = 2000;
// This and the sizes below are unscaled units; they go through Ui_ScaleX or Ui_ScaleY where they
// are used.
constexpr int kGap = 3;
constexpr int kSpinHeight = 16;
constexpr int kDragZone = 6;
constexpr int kPictureInset = 4;
constexpr int kEditWidth = 45;
constexpr int kEditHeight = 16;
// Pressing this key sets m_bRocker, which makes the next arrow key step one slide at a time and
// wrap round at both ends.
constexpr UINT kRockerKey = 131;
constexpr COLORREF kPreviewBackground = RGB(0xFF, 0xFF, 0xFF);

// The duration editor's previous procedure; there is one editor at a time.
WNDPROC g_editProc = nullptr;

const MSGMAP_ENTRY kGridEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CpSlideWnd::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Message<&CpSlideWnd::OnGetDlgCode>(WM_GETDLGCODE),
    MsgMap_Message<&CpSlideWnd::OnSpin>(WM_MMS_SPIN),
    MsgMap_Message<&CpSlideWnd::OnCellTapped>(WM_MMS_CELL_TAPPED),
    MsgMap_Message<&CpSlideWnd::OnSelectionChanged>(WM_MMS_SELECTION_CHANGED),
    MsgMap_Message<&CpSlideWnd::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CpSlideWnd::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CpSlideWnd::OnDragStart>(WM_MMS_DRAG_START),
    MsgMap_Message<&CpSlideWnd::OnMouseMove>(WM_MOUSEMOVE),
    MsgMap_Message<&CpSlideWnd::OnDragMove>(WM_MMS_DRAG_MOVE),
    MsgMap_Message<&CpSlideWnd::OnLButtonUp>(WM_LBUTTONUP),
    MsgMap_Message<&CpSlideWnd::OnDragDrop>(WM_MMS_DRAG_DROP),
    MsgMap_Command<&CpSlideWnd::OnAddSlide>(IDM_SLIDE_ADD),
    MsgMap_Command<&CpSlideWnd::OnDeleteSlide>(IDM_SLIDE_DELETE),
    MsgMap_Command<&CpSlideWnd::OnMoveLater>(IDM_SLIDE_LATER),
    MsgMap_Command<&CpSlideWnd::OnMoveEarlier>(IDM_SLIDE_EARLIER),
    MsgMap_Command<&CpSlideWnd::OnMediaLength>(IDM_SLIDE_MEDIA_LENGTH),
    MsgMap_Message<&CpSlideWnd::OnOrientationChanged>(WM_MMS_ORIENTATION_CHANGED),
    MsgMap_Message<&CpSlideWnd::OnSettingChange>(WM_SETTINGCHANGE),
    MsgMap_Message<&CpSlideWnd::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CpSlideWnd::OnTimer>(WM_TIMER),
    MsgMap_Message<&CpSlideWnd::OnShowEditor>(WM_MMS_SHOW_DURATION_EDITOR),
    MsgMap_Message<&CpSlideWnd::OnLabelTapped>(WM_MMS_DURATION_LABEL_TAPPED),
    MsgMap_Message<&CpSlideWnd::OnHideEditor>(WM_MMS_HIDE_DURATION_EDITOR),
    MsgMap_End(),
};

// Returns null when the window carries no object or one of another class, so callers have to test
// the result.
CpSlideWnd *GridOf(HWND hwnd)
{
    return dynamic_cast<CpSlideWnd *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

// The editor raises the input panel when it gets the focus and gives its
// number to the grid when it loses it.
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The edit control handles the message first, so its own focus handling is done before the
    // input panel is raised or the number is read.
    const LRESULT result = g_editProc ? CallWindowProcW(g_editProc, hwnd, msg, wParam, lParam)
                                      : DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_SETFOCUS) {
        SHSipPreference(hwnd, SIP_UP);
    } else if (msg == WM_KILLFOCUS) {
        // This is the usual way a typed number reaches the slide: whatever takes the focus from
        // the editor, be it a tap, a scroll that hides it or the grid's own SetFocus, ends in
        // CommitEdit.
        if (CpSlideWnd *grid = GridOf(GetParent(hwnd)))
            grid->CommitEdit();
    }
    return result;
}

// A failed query counts as a hidden panel. cbSize has to be filled in before the call, as the
// system uses it to recognise the structure.
bool InputPanelShown()
{
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    return SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0) && (sip.fdwFlags & SIPF_ON);
}

// The label's leading number; more digits than 32 bits hold count as the
// largest value.
DWORD ReadSeconds(LPCWSTR text)
{
    // The 64-bit value is checked after each digit, so it cannot wrap. "12s" gives 12 because
    // reading stops at the unit, and a null, empty or non-numeric text gives 0.
    uint64_t value = 0;
    for (; text && *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + uint64_t(*text - u'0');
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return DWORD(value);
}

// Labels carry the unit, the editor does not. ReadSeconds reads both forms back.
CString Seconds(int seconds, bool withUnit)
{
    CString text;
    text.Format(withUnit ? u"%ds" : u"%d", seconds);
    return text;
}

// An entry in the slot is not enough; it must also have a part, because the callers go on to use
// the part's file name and type.
bool HasMedia(const MMS_SLIDE *slide, int slot)
{
    return slide && slide->media[slot] && slide->media[slot]->part;
}

// Right and bottom edges are outside, as for every rectangle.
bool GridZoneHolds(const RECT &rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

// Chained to the base class map, which covers the messages that have no entry here.
const MSGMAP CpSlideWnd::s_messageMap = {&CBaseWnd::s_messageMap, kGridEntries};

const MSGMAP *CpSlideWnd::GetMessageMap() const
{
    return &s_messageMap;
}

CpSlideWnd::CpSlideWnd(CMMSMessage *message, CSlideModel *model, BOOL signatureSlide)
    : m_pMessage(message), m_pModel(model), m_bSignatureSlide(signatureSlide)
{
}

CpSlideWnd::~CpSlideWnd()
{
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    // FreeRows also frees the pictures and child objects; removing the list nodes alone would leak
    // them.
    FreeRows();
    if (m_hEdit && ::IsWindow(m_hEdit))
        DestroyWindow(m_hEdit);
    m_hEdit = nullptr;
    StopAutoScroll();
    m_rows.RemoveAll();
}

// The message handlers ask this before they touch the model. TRUE means the compose form's window
// no longer exists and the grid has destroyed its own window, so the caller must return at once.
BOOL CpSlideWnd::FormGone()
{
    if (::IsWindow(QVR_Global::GetGlobal()->m_hFormWnd))
        return FALSE;
    if (IsWindow())
        DestroyWindow(m_hWnd);
    return TRUE;
}

BOOL CpSlideWnd::Create(HINSTANCE instance, HWND dialog, const RECT *rect)
{
    // Set before the window is created because OnCreate chooses the number of columns and rows
    // from it.
    m_bPortrait = Ui_IsPortrait();
    return CBaseWnd::Create(kGridClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect->left, rect->top,
                            rect->right - rect->left, rect->bottom - rect->top, instance, dialog, nullptr,
                            reinterpret_cast<HBRUSH>(-1));
}

// Paints only the background; cells and spin bars are child windows with their own drawing.
BOOL CpSlideWnd::OnDraw(HDC dc, PAINTSTRUCT *)
{
    RECT client{};
    GetClientRect(&client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return TRUE;
}

// Sets columns, rows and page size for the layout class and orientation, without regard to the
// input panel. OnSettingChange later changes only the rows, so both must keep m_nPageSize equal to
// m_nCols * m_nRows.
void CpSlideWnd::SetGridSize()
{
    const int screen = Ui_GetScreenLayoutClass();
    if (screen == 2 || screen == 3) {
        m_nCols = 3;
        m_nRows = 2;
    } else if (m_bPortrait) {
        m_nCols = 3;
        m_nRows = screen == 5 ? 4 : 3;
    } else {
        m_nCols = 4;
        m_nRows = 2;
    }
    m_nPageSize = m_nCols * m_nRows;
}

// Also run again by OnOrientationChanged, so each step must cope with what an earlier run left:
// the editor is kept, the menu bar is replaced and the rows are rebuilt.
BOOL CpSlideWnd::OnCreate()
{
    if (!m_hEdit) {
        m_hEdit = CreateWindowExW(0, u"EDIT", u"", SPIN_LABEL_STYLE, 0, 0, Ui_ScaleX(kEditWidth),
                                  Ui_ScaleY(kEditHeight), m_hWnd, nullptr, nullptr, nullptr);
        if (m_hEdit) {
            WNDPROC previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(m_hEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
            // g_editProc must never become EditProc itself, or CallWindowProcW would call EditProc
            // without end.
            if (previous != &EditProc)
                g_editProc = previous;
            ::ShowWindow(m_hEdit, SW_HIDE);
        }
    }
    SetGridSize();

    delete m_pMenuBar;
    m_pMenuBar = new (std::nothrow) CMenuBar;
    if (m_pMenuBar) {
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_SLIDE_TIMING, nullptr, FALSE, 0, 0);
        m_pMenuBar->Show(SW_SHOW);
    }

    const int count = m_pModel->GetSlideCount();
    m_nTotalRows = (m_nCols + count - 1) / m_nCols;
    // The inner max keeps the upper limit at 0 for an empty model; std::clamp needs its limits in
    // order.
    const int current = std::clamp(m_pModel->m_nCurrentSlide, 0, std::max(0, count - 1));
    // Starts at the row of the current slide, then moves back if that would leave empty rows
    // below. With 20 slides in 3 columns and 3 rows, slide 19 gives 18 at first; only one row
    // remains from there, so m_nFirst becomes (7 - 3) * 3 = 12.
    m_nFirst = current / m_nCols * m_nCols;
    if (count <= m_nPageSize)
        m_nFirst = 0;
    else if ((count - m_nFirst + m_nCols - 1) / m_nCols < m_nRows)
        m_nFirst = std::max(0, m_nTotalRows - m_nRows) * m_nCols;

    MakeRows();
    UpdateScrollBar();
    Refresh();
    // Not a change of selection here: the handler sets the add button of the new menu bar from the
    // slide count.
    SendMessage(WM_MMS_SELECTION_CHANGED, 0, 0);
    SetFocus();
    return TRUE;
}

// The grid owns the cells' pictures, so each is freed here before its cell is deleted, and the
// pointer is cleared so that the cell does not go away holding a freed one.
void CpSlideWnd::FreeRows()
{
    while (m_rows.m_nCount > 0) {
        auto *row = static_cast<SLIDE_ROW *>(m_rows.RemoveHead());
        if (!row)
            continue;
        if (row->pCell) {
            Image_FreeDib(row->pCell->m_pPicture);
            row->pCell->m_pPicture = nullptr;
        }
        delete row->pCell;
        delete row->pSpin;
        delete row;
    }
}

// Makes one record per place on the page, not per slide. The new windows are empty and have no
// size; Layout places them and Refresh fills them. When memory runs out the list just stays
// shorter, and Refresh and RowOfSlide work with the records there are.
void CpSlideWnd::MakeRows()
{
    FreeRows();
    HINSTANCE instance = Res_GetStringModule();
    for (int i = 0; i < m_nPageSize; ++i) {
        auto *row = new (std::nothrow) SLIDE_ROW{nullptr, nullptr, FALSE};
        if (!row)
            return;
        row->pSpin = new (std::nothrow) CSpinBar;
        row->pCell = new (std::nothrow) CSlideCellWnd(m_pModel);
        const RECT empty{};
        if (row->pSpin) {
            row->pSpin->Create(instance, m_hWnd, &empty);
            row->pSpin->SetState(SPIN_BOTH);
        }
        if (row->pCell)
            row->pCell->Create(instance, 0, 0, 0, 0, m_hWnd);
        // A record that did not get into the list has no other owner, so it is deleted on the
        // spot.
        if (!m_rows.InsertAfter(nullptr, row)) {
            delete row->pCell;
            delete row->pSpin;
            delete row;
            return;
        }
    }
}

// Gives null for a slide that is not on the page, which callers treat as nothing to update. With
// m_nFirst at 6 and a page of 9, slide 8 is record 2 and slide 15 has none.
SLIDE_ROW *CpSlideWnd::RowOfSlide(int index) const
{
    const int i = index - m_nFirst;
    if (i < 0 || i >= m_nPageSize)
        return nullptr;
    LIST_NODE *node = m_rows.FindIndex(i);
    return node ? static_cast<SLIDE_ROW *>(node->data) : nullptr;
}

CString CpSlideWnd::PartPath(const MMS_SLIDE *slide, int slot) const
{
    CString path;
    if (!HasMedia(slide, slot) || !m_pMessage)
        return path;
    m_pMessage->GetPartFolder(&path);
    // No separator is added here; the folder text has to end with one.
    path += slide->media[slot]->part->fileName;
    return path;
}

// The longest playing time among the slide's sound, picture and video in milliseconds, never below
// kShortestMediaMs. Of the pictures only GIF and SVG files can add time; other types leave the
// result to the remaining media.
int CpSlideWnd::GetMediaLength(const MMS_SLIDE *slide) const
{
    LONG longest = 0;
    if (HasMedia(slide, SLIDE_SLOT_AUDIO))
        longest = std::max(longest, SmilMeasure_SoundLength(PartPath(slide, SLIDE_SLOT_AUDIO)));
    if (HasMedia(slide, SLIDE_SLOT_IMAGE)) {
        const CString path = PartPath(slide, SLIDE_SLOT_IMAGE);
        const MEDIA_TYPE type = slide->media[SLIDE_SLOT_IMAGE]->part->type;
        if (type == MEDIA_TYPE_GIF) {
            longest = std::max(longest, SmilMeasure_GifPlayTime(path));
        } else if (type == MEDIA_TYPE_SVG) {
            int width = 0, height = 0, playTime = 0, size = 0;
            if (Svg_GetFileInfo(path, &width, &height, &playTime, &size))
                longest = std::max<LONG>(longest, playTime);
        }
    }
    if (HasMedia(slide, SLIDE_SLOT_VIDEO))
        longest = std::max(longest, SmilMeasure_VideoLength(PartPath(slide, SLIDE_SLOT_VIDEO)));
    return longest <= kShortestMediaMs ? kShortestMediaMs : int(longest);
}

// Media longer than the configured limit raise the bound, so that they can play to their end: a
// limit of 10000 ms and a video of 14000 ms give 14000.
int CpSlideWnd::GetUpperBound(const MMS_SLIDE *slide) const
{
    // Capped before the cast, since a larger DWORD would turn into a negative int and lose against
    // any media length.
    const DWORD configured = std::min<DWORD>(Config_GetMaxDuration(), 0x7FFFFFFF);
    return std::max(int(configured), GetMediaLength(slide));
}

// Places the page's windows without repainting them; Refresh invalidates the ones it shows. It
// also sets the strips at the top and bottom edge where a drag scrolls the grid, so it has to run
// again whenever the client area or the row count changes.
void CpSlideWnd::Layout()
{
    RECT client{};
    GetClientRect(&client);
    const int zone = Ui_ScaleY(kDragZone);
    m_rcTopZone = RECT{client.left, client.top, client.right, client.top + zone};
    m_rcBottomZone = RECT{client.left, client.bottom - zone, client.right, client.bottom};
    const int W = client.right - client.left, H = client.bottom - client.top;
    const int gx = Ui_ScaleX(kGap), gy = Ui_ScaleY(kGap);
    // With a width of 240, 3 columns and a gap of 3 this is (240 - 12) / 3 = 76, so cells start at
    // 6, 82 and 158 and the last ends at 234.
    const int cellWidth = (W - (m_nCols + 1) * gx) / m_nCols;
    const int pitch = (H - (m_nRows + 2) * gy) / m_nRows;
    const int spinHeight = Ui_ScaleY(kSpinHeight);
    // One pitch holds the cell, a gap and the spin bar: a pitch of 61 with a gap of 3 and a bar of
    // 16 leaves 42 for the cell. On a very low window, as with the input panel up, the max keeps
    // the height from going negative.
    const int cellHeight = std::max(0, pitch - gy - spinHeight);
    const int inset = Ui_ScaleX(kPictureInset);
    int i = 0;
    for (LIST_NODE *node = m_rows.m_pHead; node; node = node->pNext, ++i) {
        auto *row = static_cast<SLIDE_ROW *>(node->data);
        const int r = i / m_nCols, c = i % m_nCols;
        const int x = 2 * gx + c * cellWidth, y = 2 * gy + r * pitch;
        if (row->pCell && row->pCell->IsWindow()) {
            MoveWindow(row->pCell->m_hWnd, x, y, cellWidth, cellHeight, FALSE);
            row->pCell->SetInnerRect(inset, inset, std::max(inset, cellWidth - inset),
                                     std::max(inset, cellHeight - inset));
        }
        if (row->pSpin && row->pSpin->IsWindow()) {
            MoveWindow(row->pSpin->m_hWnd, x, y + cellHeight + gy, cellWidth, spinHeight, FALSE);
            row->pSpin->Layout();
        }
    }
}

// Brings all records in line with the model: picture, selection, duration limits, label and spin
// state. It reloads the pictures from their files, so handlers that change just one row update
// that row instead. It can also change a slide's duration to fit its limits.
void CpSlideWnd::Refresh()
{
    const int count = m_pModel->GetSlideCount();
    if (count <= 0)
        return;
    HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    UpdateScrollBar();
    // Must come before the loop, because pictures are loaded at the size of the cells' inner
    // rectangles.
    Layout();

    // Notes which slide's label has the focus; once the records are refilled, that slide is stored
    // and the grid takes the focus itself.
    int focusIndex = -1;
    HWND focus = GetFocus();
    int i = 0;
    for (LIST_NODE *node = m_rows.m_pHead; node; node = node->pNext, ++i)
        if (auto *row = static_cast<SLIDE_ROW *>(node->data); row->pSpin && focus && focus == row->pSpin->m_hLabel)
            focusIndex = m_nFirst + i;

    const DWORD maxDuration = std::min<DWORD>(Config_GetMaxDuration(), 0x7FFFFFFF);
    int upper = int(maxDuration);
    bool typedShown = false;
    i = 0;
    for (LIST_NODE *node = m_rows.m_pHead; node; node = node->pNext, ++i) {
        auto *row = static_cast<SLIDE_ROW *>(node->data);
        CSlideCellWnd *cell = row->pCell;
        CSpinBar *spin = row->pSpin;
        if (!cell || !spin)
            continue;
        // The old picture is freed before SetItem drops the pointer to it. The item index of -1
        // also marks the cell as empty for the drag handlers, should no slide follow.
        Image_FreeDib(cell->m_pPicture);
        cell->SetItem(nullptr, -1, 0, nullptr, SUBALBUM_NO_TYPE);
        const int index = m_nFirst + i;
        // The list can be longer than the page after the input panel has taken rows away, so
        // records past m_nPageSize are hidden just like those past the last slide.
        MMS_SLIDE *slide = index < count && i < m_nPageSize ? m_pModel->GetSlide(index) : nullptr;
        if (!slide) {
            cell->ShowWindow(SW_HIDE);
            spin->ShowWindow(SW_HIDE);
            continue;
        }
        row->bSound = HasMedia(slide, SLIDE_SLOT_AUDIO);
        // A picture is preferred to a video as the thumbnail; a slide with neither keeps its index
        // and is drawn without one.
        const int slot = HasMedia(slide, SLIDE_SLOT_IMAGE) ? SLIDE_SLOT_IMAGE
                         : HasMedia(slide, SLIDE_SLOT_VIDEO) ? SLIDE_SLOT_VIDEO
                                                             : -1;
        if (slot >= 0) {
            const CString path = PartPath(slide, slot);
            const MEDIA_TYPE type = slide->media[slot]->part->type;
            SIZE size{cell->m_rcInner.right - cell->m_rcInner.left, cell->m_rcInner.bottom - cell->m_rcInner.top};
            // A preview: a protected picture keeps its rights.
            PACKED_DIB *picture = Media_LoadPreviewBitmap(path, &size, TRUE, type, kPreviewBackground);
            cell->SetItem(picture, index, slot == SLIDE_SLOT_VIDEO ? 2 : 0, nullptr, type);
        } else {
            cell->SetItem(nullptr, index, 0, nullptr, SUBALBUM_NO_TYPE);
        }
        cell->InvalidateRect(nullptr, TRUE);
        cell->ShowWindow(SW_SHOW);
        spin->ShowWindow(SW_SHOW);
        cell->SetSelectState(index == m_pModel->m_nCurrentSlide ? SUBALBUM_SELECTED : SUBALBUM_NORMAL);

        if (index == m_nEditIndex) {
            typedShown = true;
            // Posted, not sent, so that the editor is placed over the label and given the focus
            // only after the refresh is complete.
            PostMessage(WM_MMS_SHOW_DURATION_EDITOR, WPARAM(spin->m_hLabel), LPARAM(index));
        }
        upper = std::max(upper, GetMediaLength(slide));
        // A slide with sound but no picture or text may stay shorter than time2; others are raised
        // to it.
        const bool soundOnly = row->bSound && !HasMedia(slide, SLIDE_SLOT_IMAGE) && !HasMedia(slide, SLIDE_SLOT_TEXT);
        if (slide->duration < slide->time2 && !soundOnly)
            slide->duration = slide->time2;
        if (slide->duration >= upper)
            slide->duration = upper;
        const int state = slide->duration <= slide->time2 ? SPIN_AT_MINIMUM
                          : slide->duration >= upper      ? SPIN_AT_MAXIMUM
                                                          : SPIN_BOTH;
        spin->SetState(state);
        // Rounded to the nearest second: 2499 ms shows as 2s and 2500 ms as 3s.
        spin->SetText(Seconds((slide->duration + 500) / 1000, true));
        spin->SetIndex(index);
        spin->SetSound(row->bSound);
        spin->InvalidateRect(nullptr, TRUE);
    }
    // The slide being edited is no longer on the page, so the editor has no label to cover.
    if (!typedShown && m_nEditIndex >= 0)
        PostMessage(WM_MMS_HIDE_DURATION_EDITOR, 0, 0);
    if (focusIndex >= 0) {
        m_nFocusIndex = focusIndex;
        SetFocus();
    }
    SetCursor(previousCursor);
}

// Positions are row numbers, the first visible row being the usual one. afterKey lets ShowCurrent
// put the thumb at the top when the first slide is current.
void CpSlideWnd::UpdateScrollBar(BOOL afterKey)
{
    const int count = m_pModel->GetSlideCount();
    m_nTotalRows = (m_nCols + count - 1) / m_nCols;
    const int top = std::max(0, m_nTotalRows - m_nRows);
    int position = m_nFirst / std::max(1, m_nCols);
    if (m_pModel->m_nCurrentSlide == count - 1)
        position = top;
    else if (afterKey && m_pModel->m_nCurrentSlide == 0)
        position = 0;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = top;
    // With a page of 1 the thumb can reach nMax itself, so nMax has to be the last valid first row
    // and not the last row of the grid.
    info.nPage = 1;
    info.nPos = std::min(position, top);
    SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

// Moves m_nFirst by whole rows within the valid range and does not redraw. FALSE means nothing
// moved, which ends the loops in ShowCurrent and saves OnTimer a refresh. With 20 slides, 3
// columns and 3 rows, going 2 rows down from 9 stops at 12.
BOOL CpSlideWnd::ScrollRows(int rows)
{
    const int count = m_pModel->GetSlideCount();
    m_nTotalRows = (m_nCols + count - 1) / m_nCols;
    const int last = std::max(0, m_nTotalRows - m_nRows) * m_nCols;
    const int first = std::clamp(m_nFirst + rows * m_nCols, 0, std::max(last, 0));
    if (first == m_nFirst)
        return FALSE;
    m_nFirst = first;
    return TRUE;
}

// Scrolls row by row until the current slide is on the page. Without refresh it redraws only if it
// scrolled, which is enough after a key has merely moved the selection.
void CpSlideWnd::ShowCurrent(BOOL refresh)
{
    const int count = m_pModel->GetSlideCount();
    const int current = m_pModel->m_nCurrentSlide;
    bool scrolled = false;
    while (current < m_nFirst && ScrollRows(-1))
        scrolled = true;
    while (current >= m_nFirst + m_nPageSize && ScrollRows(1))
        scrolled = true;
    // Takes back a row that has become empty at the bottom, as after a delete: with 3 columns, a
    // page of 9, m_nFirst at 3 and 9 slides left, 3 + 9 - 3 reaches 9 and the grid scrolls up to
    // 0.
    if (!scrolled && m_nFirst >= m_nCols && m_nFirst + m_nPageSize - m_nCols >= count)
        scrolled = ScrollRows(-1);
    UpdateScrollBar(TRUE);
    if (scrolled || refresh)
        Refresh();
}

void CpSlideWnd::StopAutoScroll()
{
    if (m_nScrollTimer && IsWindow())
        KillTimer(kAutoScrollTimer);
    m_nScrollTimer = 0;
}

// The commands are greyed each time a popup opens, so they follow the selection and slide count of
// that moment.
LRESULT CpSlideWnd::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    if (FormGone())
        return 0;
    SlidePopup_GreyCommands(reinterpret_cast<HMENU>(wParam), m_pModel);
    return 0;
}

// 1 is DLGC_WANTARROWS: without it the dialog would use the arrow keys to move the focus and
// OnKeyUp would not see them.
LRESULT CpSlideWnd::OnGetDlgCode(WPARAM, LPARAM)
{
    return 1;
}

// Steps from the number the label shows, not from the stored milliseconds, so the slide ends on a
// whole second. Only a slide on the page can be stepped, since the label is the source.
LRESULT CpSlideWnd::OnSpin(WPARAM wParam, LPARAM lParam)
{
    if (FormGone())
        return 0;
    const int index = int(lParam);
    MMS_SLIDE *slide = m_pModel->GetSlide(index);
    SLIDE_ROW *row = RowOfSlide(index);
    if (!slide || !row || !row->pSpin)
        return 0;
    WCHAR text[20]{};
    GetWindowTextW(row->pSpin->m_hLabel, text, 20);
    int64_t value = ReadSeconds(text);
    value += DWORD(wParam) == VK_UP ? -1 : (DWORD(wParam) == VK_DOWN ? 1 : 0);
    const int upper = GetUpperBound(slide);
    // The bound is rounded as Refresh rounds its label, so 2600 ms allows 3 s. The 64-bit sum
    // keeps a bound near the int limit from overflowing when 500 is added.
    value = std::min<int64_t>(value, (int64_t(upper) + 500) / 1000);
    const int seconds = int(value);
    const int state = seconds <= slide->time2 / 1000 ? SPIN_AT_MINIMUM
                      : seconds >= upper / 1000      ? SPIN_AT_MAXIMUM
                                                     : SPIN_BOTH;
    row->pSpin->SetState(state);
    row->pSpin->SetText(Seconds(seconds, true));
    slide->duration = seconds * 1000;
    m_pModel->m_bModified = TRUE;
    return 0;
}

// Moves the selection by restyling the two cells involved, without reloading pictures. Either may
// be off the page, as when a key leads to a slide not shown yet; OnKeyUp then scrolls with
// ShowCurrent. A tap on the current slide changes nothing.
LRESULT CpSlideWnd::OnCellTapped(WPARAM wParam, LPARAM)
{
    if (FormGone())
        return 0;
    const int index = int(wParam);
    const int old = m_pModel->m_nCurrentSlide;
    if (index < 0 || index >= m_pModel->GetSlideCount() || index == old)
        return 0;
    m_pModel->m_nCurrentSlide = index;
    if (SLIDE_ROW *row = RowOfSlide(index); row && row->pCell)
        row->pCell->SetSelectState(SUBALBUM_SELECTED);
    if (SLIDE_ROW *row = RowOfSlide(old); row && row->pCell)
        row->pCell->SetSelectState(SUBALBUM_NORMAL);
    return 0;
}

// Adding is allowed only while the count is below the general limit and, when both CDMA conditions
// hold, below the second limit too. The result depends on the count, so add and delete send this
// message as well.
LRESULT CpSlideWnd::OnSelectionChanged(WPARAM, LPARAM)
{
    if (FormGone())
        return 0;
    const int count = m_pModel->GetSlideCount();
    bool enable = count < int(Config_GetDword(SETTING_DWORD_MAX_SLIDES));
    if (Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) && QVR_Global::GetGlobal()->m_bAllowVideo)
        enable = enable && count < int(Config_GetDword(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT));
    if (m_pMenuBar)
        m_pMenuBar->EnableButton(IDM_SLIDE_ADD, enable);
    return 0;
}

LRESULT CpSlideWnd::OnKeyDown(WPARAM wParam, LPARAM)
{
    if (FormGone())
        return 0;
    if (wParam == kRockerKey)
        m_bRocker = TRUE;
    m_bKeyDown = TRUE;
    return 0;
}

// Acts on the release of a key, and only if the grid also saw a press. A key pressed while another
// window had the focus therefore moves nothing when it is let go here.
LRESULT CpSlideWnd::OnKeyUp(WPARAM wParam, LPARAM)
{
    if (FormGone())
        return 0;
    if (!m_bKeyDown)
        return 0;
    m_bKeyDown = FALSE;
    const int n = m_pModel->GetSlideCount();
    const int c = m_pModel->m_nCurrentSlide;
    const int k = std::max(1, m_nCols);
    const bool rocker = m_bRocker;
    int next = -1;
    switch (wParam) {
    case VK_RETURN:
        m_bRocker = FALSE;
        ::SendMessageW(GetParent(), WM_COMMAND, IDOK, 0);
        return 0;
    case VK_LEFT:
        next = rocker && c == 0 ? n - 1 : c - 1;
        break;
    case VK_RIGHT:
        next = rocker && c == n - 1 ? 0 : std::min(c + 1, n - 1);
        break;
    case VK_UP:
        next = rocker ? (c == 0 ? n - 1 : c - 1) : c - k;
        break;
    case VK_DOWN:
        if (rocker) {
            next = c == n - 1 ? 0 : std::min(c + 1, n - 1);
        } else if (n % k != 0) {
            next = c >= n - n % k ? -1 : std::min(c + k, n - 1);
        } else {
            // The last row is full: with 9 slides in 3 columns, slides 6 to 8 stay where they are.
            next = c >= n - k ? -1 : c + k;
        }
        break;
    default:
        // m_bRocker is kept here, so letting go of the rocker key itself does not cancel the mode
        // before the arrow key arrives.
        return 0;
    }
    m_bRocker = FALSE;
    if (next < 0 || next >= n)
        return 0;
    SendMessage(WM_MMS_CELL_TAPPED, WPARAM(next), 0);
    // Compared with the slide from before the message, so the grid scrolls only if the tap handler
    // accepted the move.
    if (m_pModel->m_nCurrentSlide != c)
        ShowCurrent(FALSE);
    return 0;
}

LRESULT CpSlideWnd::OnDragStart(WPARAM, LPARAM)
{
    if (FormGone())
        return 0;
    // With the capture, moves and the release reach the grid even when the pen is over a child
    // window or outside the grid.
    SetCapture();
    m_bDragging = TRUE;
    return 0;
}

LRESULT CpSlideWnd::OnMouseMove(WPARAM, LPARAM lParam)
{
    if (FormGone() || !m_bDragging)
        return 0;
    // The shorts keep the sign: with the mouse captured, points left of or above the client area
    // are negative.
    POINT screen{short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(m_hWnd, &screen);
    SendMessage(WM_MMS_DRAG_MOVE, 0, MAKELPARAM(screen.x, screen.y));
    return 0;
}

// Takes a screen point, so that the sender's own client coordinates do not matter. It starts or
// stops the edge scrolling and marks the cell under the pen as the drop target; the current
// slide's cell keeps its selected look.
LRESULT CpSlideWnd::OnDragMove(WPARAM, LPARAM lParam)
{
    if (FormGone())
        return 0;
    const POINT screen{short(LOWORD(lParam)), short(HIWORD(lParam))};
    POINT client = screen;
    ScreenToClient(m_hWnd, &client);
    if (GridZoneHolds(m_rcBottomZone, client) || GridZoneHolds(m_rcTopZone, client)) {
        m_bScrollUp = GridZoneHolds(m_rcTopZone, client);
        // Started only once: setting the timer again on each move would restart its second, and a
        // pen that keeps moving would never scroll.
        if (!m_nScrollTimer)
            m_nScrollTimer = SetTimer(kAutoScrollTimer, kAutoScrollMs, nullptr);
    } else {
        StopAutoScroll();
    }
    HWND under = WindowFromPoint(screen);
    for (LIST_NODE *node = m_rows.m_pHead; node; node = node->pNext) {
        CSlideCellWnd *cell = static_cast<SLIDE_ROW *>(node->data)->pCell;
        if (!cell || cell->m_nItem < 0 || cell->m_nItem == m_pModel->m_nCurrentSlide)
            continue;
        const int state = cell->m_hWnd == under ? SUBALBUM_DROP_TARGET : SUBALBUM_NORMAL;
        // Set only on a change, as this runs for each move of the pen.
        if (cell->m_nState != state)
            cell->SetSelectState(state);
    }
    return 0;
}

LRESULT CpSlideWnd::OnLButtonUp(WPARAM, LPARAM lParam)
{
    if (FormGone() || !m_bDragging)
        return 0;
    POINT screen{short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(m_hWnd, &screen);
    // The drop is handled while the capture is still held; after that the capture and the drag
    // flag are given up.
    SendMessage(WM_MMS_DRAG_DROP, 0, MAKELPARAM(screen.x, screen.y));
    ReleaseCapture();
    m_bDragging = FALSE;
    return 0;
}

// Exchanges the current slide with the one under the pen; the slides between them keep their
// places. The moved slide stays current. Refresh also runs when nothing was swapped, which removes
// the drop mark.
LRESULT CpSlideWnd::OnDragDrop(WPARAM, LPARAM lParam)
{
    if (FormGone())
        return 0;
    StopAutoScroll();
    SetFocus();
    const POINT screen{short(LOWORD(lParam)), short(HIWORD(lParam))};
    HWND under = WindowFromPoint(screen);
    int target = -1;
    for (LIST_NODE *node = m_rows.m_pHead; node; node = node->pNext) {
        CSlideCellWnd *cell = static_cast<SLIDE_ROW *>(node->data)->pCell;
        if (!cell)
            continue;
        // Cleared in all cells, because the grid held the capture and the cell where the drag
        // began may not have seen the release.
        cell->m_bDragging = FALSE;
        if (cell->m_hWnd == under && cell->IsWindow() && IsWindowVisible(cell->m_hWnd))
            target = cell->m_nItem;
    }
    const int count = m_pModel->GetSlideCount();
    const int current = m_pModel->m_nCurrentSlide;
    if (target >= 0 && target < count && target != current && count >= 2 &&
        m_pModel->SwapSlides(current, target)) {
        m_pModel->m_nCurrentSlide = target;
        m_pModel->m_bModified = TRUE;
    }
    Refresh();
    return 0;
}

// After a successful insert the selection moves on by one, ShowCurrent scrolls to it and redraws,
// and the message at the end switches the add button off once the limit is reached.
LRESULT CpSlideWnd::OnAddSlide(WPARAM, LPARAM)
{
    if (FormGone())
        return 0;
    SetFocus();
    const BOOL before = Config_GetDword(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE) && m_bSignatureSlide && m_pModel->IsLastSlide();
    MMS_SLIDE *slide = nullptr;
    if (!m_pModel->InsertSlide(m_pModel->m_nCurrentSlide, before ? 1 : 0, &slide))
        return 0;
    ++m_pModel->m_nCurrentSlide;
    m_pModel->m_bModified = TRUE;
    UpdateScrollBar();
    ShowCurrent(TRUE);
    SendMessage(WM_MMS_SELECTION_CHANGED, 0, 0);
    return 0;
}

// The last remaining slide is emptied and gets the default duration instead of being removed, so
// the model keeps at least one slide. Otherwise the slide is detached, stripped of its media and
// deleted.
LRESULT CpSlideWnd::OnDeleteSlide(WPARAM, LPARAM)
{
    if (FormGone())
        return 0;
    const int count = m_pModel->GetSlideCount();
    const int current = m_pModel->m_nCurrentSlide;
    if (count == 1) {
        MMS_SLIDE *slide = m_pModel->GetSlide(0);
        if (slide) {
            for (int kind = 1; kind <= 4; ++kind)
                m_pModel->RemoveMediaFromSlide(slide, kind, TRUE, TRUE);
            slide->duration = slide->time2 = int(Smil_GetDefaultSlideDuration());
        }
    } else if (count > 1) {
        // Asked before the slide is detached; afterwards the answer would be about a different
        // slide.
        const BOOL wasLast = m_pModel->IsLastSlide();
        MMS_SLIDE *slide = m_pModel->DetachSlide(current);
        if (!slide)
            return 0;
        if (Config_GetDword(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE) && m_bSignatureSlide && wasLast)
            m_bSignatureSlide = FALSE;
        for (int kind = 1; kind <= 4; ++kind)
            m_pModel->RemoveMediaFromSlide(slide, kind, TRUE, TRUE);
        // Once detached, the slide belongs to this handler, so it has to be freed here.
        MmsSlide_Delete(slide);
        // Deleting the last of five slides leaves index 4 past the end, so 3 becomes current. In
        // other places the index stays and now names the slide that followed.
        if (m_pModel->m_nCurrentSlide > m_pModel->GetSlideCount() - 1)
            --m_pModel->m_nCurrentSlide;
    } else {
        return 0;
    }
    m_pModel->m_bModified = TRUE;
    UpdateScrollBar();
    ShowCurrent(TRUE);
    SendMessage(WM_MMS_SELECTION_CHANGED, 0, 0);
    m_nEditIndex = -1;
    SetFocus();
    return 0;
}

LRESULT CpSlideWnd::OnMoveLater(WPARAM, LPARAM)
{
    MoveCurrentBy(1);
    return 0;
}

LRESULT CpSlideWnd::OnMoveEarlier(WPARAM, LPARAM)
{
    MoveCurrentBy(-1);
    return 0;
}

// Swaps the current slide with its neighbour and keeps it current. At either end, or if the model
// refuses the swap, nothing changes and the message is not marked as modified.
void CpSlideWnd::MoveCurrentBy(int step)
{
    if (FormGone())
        return;
    const int current = m_pModel->m_nCurrentSlide;
    const int next = current + step;
    if (next < 0 || next >= m_pModel->GetSlideCount() || !m_pModel->SwapSlides(current, next))
        return;
    m_pModel->m_nCurrentSlide = next;
    m_pModel->m_bModified = TRUE;
    ShowCurrent(TRUE);
}

// Sets the current slide's duration to the playing time of its media, at least 2000 ms. The
// duration is stored in any case, but label and spin state are updated only if the slide is on the
// page.
LRESULT CpSlideWnd::OnMediaLength(WPARAM, LPARAM)
{
    if (FormGone())
        return 0;
    const int current = m_pModel->m_nCurrentSlide;
    MMS_SLIDE *slide = m_pModel->GetSlide(current);
    if (!slide)
        return 0;
    const int length = GetMediaLength(slide);
    const int upper = GetUpperBound(slide);
    slide->duration = length;
    if (SLIDE_ROW *row = RowOfSlide(current); row && row->pSpin) {
        row->pSpin->SetText(Seconds((length + 500) / 1000, true));
        row->pSpin->SetState(length <= slide->time2 ? SPIN_AT_MINIMUM
                             : length >= upper      ? SPIN_AT_MAXIMUM
                                                    : SPIN_BOTH);
    }
    m_pModel->m_bModified = TRUE;
    return 0;
}

LRESULT CpSlideWnd::OnOrientationChanged(WPARAM wParam, LPARAM)
{
    if (FormGone())
        return 0;
    m_bPortrait = wParam != 0;
    // A new orientation can change the number of columns, so m_nFirst and the rows are worked out
    // afresh.
    OnCreate();
    return 0;
}

// Follows the input panel: while it is up the grid shows fewer rows, and the columns stay as they
// are, so m_nFirst remains the start of a row.
LRESULT CpSlideWnd::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (FormGone())
        return 0;
    if (wParam != SPI_SETSIPINFO)
        return 0;
    const int screen = Ui_GetScreenLayoutClass();
    const bool portrait = Ui_IsPortrait();
    if (InputPanelShown()) {
        if (screen == 2)
            m_nRows = 1;
        else if (screen == 5)
            m_nRows = portrait ? 3 : 1;
        else
            m_nRows = portrait ? 2 : 1;
    } else {
        if (screen == 5 && portrait)
            m_nRows = 4;
        else if (screen == 2 || screen == 5)
            m_nRows = 2;
        else
            m_nRows = portrait ? 3 : 2;
        // Takes the focus from the editor when the panel goes away, which stores the typed number.
        SetFocus();
    }
    m_nPageSize = m_nCols * m_nRows;
    // Records are only added, never taken away, when the page size changes; Refresh hides the
    // surplus.
    if (m_rows.m_nCount < m_nPageSize)
        MakeRows();
    const int count = m_pModel->GetSlideCount();
    // Keeps the edited slide visible above the panel: when a page of 9 shrinks to 6 with m_nFirst
    // at 0, slide 7 would be cut off, so one row is scrolled and slides 3 to 8 show.
    if (m_nEditIndex >= 0 && IsWindowVisible(m_hEdit) && m_nEditIndex >= m_nFirst + m_nPageSize)
        ScrollRows(1);
    // The reverse case: with 8 slides, m_nFirst at 3 and the page back at 9, all of them fit from
    // 0, so the row is given back.
    if (m_nFirst - m_nCols + m_nPageSize >= count && m_nFirst >= m_nCols)
        ScrollRows(-1);
    Refresh();
    return 0;
}

LRESULT CpSlideWnd::OnVScroll(WPARAM wParam, LPARAM)
{
    if (FormGone())
        return 0;
    const int count = m_pModel->GetSlideCount();
    m_nTotalRows = (m_nCols + count - 1) / m_nCols;
    const int lastFirst = std::max(0, m_nTotalRows - m_nRows) * m_nCols;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        ScrollRows(-1);
        break;
    case SB_LINEDOWN:
        ScrollRows(1);
        break;
    case SB_PAGEUP:
        // Paging moves by whole pages, which are whole rows, so m_nFirst stays at the start of a
        // row.
        m_nFirst = std::max(0, m_nFirst - m_nPageSize);
        break;
    case SB_PAGEDOWN:
        m_nFirst = std::min(m_nFirst + m_nPageSize, lastFirst);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb gives an absolute row and ScrollRows wants a difference: with m_nFirst at 6, 3
        // columns and the thumb at 4, that is 4 - 2 = 2 rows down.
        ScrollRows(short(HIWORD(wParam)) - m_nFirst / m_nCols);
        break;
    default:
        return 0;
    }
    UpdateScrollBar();
    Refresh();
    return 0;
}

// Scrolls one row per tick while the pen stays in an edge strip. At the end of the grid the ticks
// go on without a redraw until the pen leaves the strip or the slide is dropped.
LRESULT CpSlideWnd::OnTimer(WPARAM wParam, LPARAM)
{
    if (FormGone())
        return 0;
    if (wParam != kAutoScrollTimer)
        return 0;
    if (ScrollRows(m_bScrollUp ? -1 : 1)) {
        UpdateScrollBar();
        Refresh();
    }
    return 0;
}

// Lays the editor exactly over a label and shows it. Without refill the text already typed is
// kept. If the label no longer exists the editor appears at its previous place.
void CpSlideWnd::PlaceEditor(HWND label, int index, BOOL refill)
{
    MMS_SLIDE *slide = m_pModel->GetSlide(index);
    if (!slide || !m_hEdit)
        return;
    if (refill) {
        SetWindowTextW(m_hEdit, Seconds(slide->duration / 1000, false));
        // Puts the caret behind the number, with nothing selected.
        const int length = GetWindowTextLengthW(m_hEdit);
        ::SendMessageW(m_hEdit, EM_SETSEL, WPARAM(length), LPARAM(length));
    }
    if (label && ::IsWindow(label)) {
        RECT rect{};
        ::GetWindowRect(label, &rect);
        POINT corner{rect.left, rect.top};
        // The editor is a child of the grid, so the label's screen position has to be turned into
        // grid coordinates.
        ScreenToClient(m_hWnd, &corner);
        MoveWindow(m_hEdit, corner.x, corner.y, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
    ::ShowWindow(m_hEdit, SW_SHOW);
}

LRESULT CpSlideWnd::OnShowEditor(WPARAM wParam, LPARAM lParam)
{
    if (FormGone())
        return 0;
    // Set before the focus moves, so that a later loss of focus commits to this slide.
    m_nEditIndex = int(lParam);
    PlaceEditor(reinterpret_cast<HWND>(wParam), m_nEditIndex, TRUE);
    ::SetFocus(m_hEdit);
    return 0;
}

// A tap on another label first stores the number typed for the previous slide. A second tap on the
// same label keeps what has been typed and just brings the panel back.
LRESULT CpSlideWnd::OnLabelTapped(WPARAM wParam, LPARAM lParam)
{
    if (FormGone())
        return 0;
    const int index = int(lParam);
    if (m_nEditIndex >= 0 && m_nEditIndex != index)
        CommitEdit();
    // Read after CommitEdit, which resets m_nEditIndex to -1; a move to another label therefore
    // counts as changed and refills the editor.
    const BOOL changed = m_nEditIndex != index;
    m_nEditIndex = index;
    PlaceEditor(reinterpret_cast<HWND>(wParam), index, changed);
    // An editor that already has the focus gets no new WM_SETFOCUS, so EditProc would not raise
    // the panel.
    if (GetFocus() == m_hEdit)
        SHSipPreference(m_hEdit, SIP_UP);
    else
        ::SetFocus(m_hEdit);
    return 0;
}

// Leaves m_nEditIndex alone: if the editor has the focus, hiding it takes the focus away and
// CommitEdit still needs the index to store the number.
LRESULT CpSlideWnd::OnHideEditor(WPARAM, LPARAM)
{
    if (FormGone())
        return 0;
    if (m_hEdit)
        ::ShowWindow(m_hEdit, SW_HIDE);
    return 0;
}

// Stores the editor's number in the slide it was opened for, even if that slide has been scrolled
// off the page; the spin bar is updated only when it is visible. A call with no edit in progress
// does nothing, so it may run twice for one edit.
void CpSlideWnd::CommitEdit()
{
    const int index = m_nEditIndex;
    MMS_SLIDE *slide = index >= 0 ? m_pModel->GetSlide(index) : nullptr;
    if (!slide || !m_hEdit) {
        m_nEditIndex = -1;
        return;
    }
    // Forgotten first: hiding the editor takes its focus away again.
    m_nEditIndex = -1;
    WCHAR text[32]{};
    GetWindowTextW(m_hEdit, text, 32);
    // An empty editor leaves the duration as it was.
    if (text[0]) {
        const int upper = GetUpperBound(slide);
        int64_t seconds = ReadSeconds(text);
        // Held between the slide's lower limit and its bound: with a bound of 60000 and time2 of
        // 3000, "90" becomes 60 and "1" becomes 3. Text without a leading digit reads as 0 and
        // ends at the lower limit too.
        seconds = std::min<int64_t>(seconds, (int64_t(upper) + 500) / 1000);
        seconds = std::max<int64_t>(seconds, slide->time2 / 1000);
        const int ms = int(seconds * 1000);
        // Opening and leaving the editor without a real change must not mark the message as
        // modified.
        if (ms != slide->duration) {
            slide->duration = ms;
            m_pModel->m_bModified = TRUE;
        }
        if (SLIDE_ROW *row = RowOfSlide(index); row && row->pSpin) {
            const int maxDuration = int(std::min<DWORD>(Config_GetMaxDuration(), 0x7FFFFFFF));
            row->pSpin->SetText(Seconds(slide->duration / 1000, true));
            row->pSpin->SetState(slide->duration <= slide->time2 ? SPIN_AT_MINIMUM
                                 : slide->duration >= maxDuration ? SPIN_AT_MAXIMUM
                                                                  : SPIN_BOTH);
        }
    }
    ::ShowWindow(m_hEdit, SW_HIDE);
}
