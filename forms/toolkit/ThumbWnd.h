// The thumbnail grid: the items of a file list as a page of rows x columns
// cells, each a small child window with the item's thumbnail or a caption.
// The grid scrolls by whole rows, moves a focus cell with the arrow keys,
// pages with a pan gesture and tells a derived class about taps, Enter and
// the painting of each cell through its virtual hooks. UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "core/framework/BaseWnd.h"
#include "forms/toolkit/FileList.h"
#include "platform/windows.h"

#define THUMB_WND_CLASS u"CLS_QVR_THUMBWND"
#define THUMBNAIL_CLASS u"CLS_QVR_THUMBNAIL"

// The key some devices send ahead of an arrow from a wheel: the arrow then
// wraps from the last item to the first and back.
#define THUMB_KEY_WRAP 131

class CThumbWnd;

// What the caption hooks get: the cell's DC, the caption, the visible cell
// index and the cell's content rectangle.
struct THUMB_CELL_TEXT {
    HDC hdc;
    CString text;
    int cell;
    RECT rect;
};

// The paging cursor of the grid over its list. The item at visible
// (row, column) is list index (first row + row) x columns + column.
class CGridPager {
public:
    CGridPager(int rows, int columns);

    // Negative rows are ignored.
    void SetFirstRow(int row);
    // The rows actually moved; 0 for n < 0 or when nothing moved.
    int ScrollUp(int n);
    int ScrollDown(int n);
    // Attaches the list and makes index visible; 1 when index is an item,
    // else 0 with the first row 0 (and 0 for a null list, which is not
    // attached).
    BOOL SetList(CFileList *list, int index);
    // The first visible row; a row the list no longer reaches, or any row of
    // a list that fits on one page, is reset to 0 first.
    int GetFirstRow();
    // ceil(count / columns); 0 without a list.
    int GetRowCount() const;
    // Null outside the page or the list.
    CFileItem *GetItemAt(int row, int column);
    // A new page shape that keeps list index visible.
    void Setup(int rows, int columns, int index);
    // Removes the item at the visible place, with deleteFile also its file
    // (or a folder with its contents). The visible cell to focus next, or -1
    // when there is no item there, the item is neither file nor folder, or
    // its file could not be deleted (the list then unchanged).
    int DeleteItemAt(int row, int column, BOOL deleteFile);

    CFileList *m_pList = nullptr;
    int m_nRows;
    int m_nColumns;
    int m_nFirstRow = 0;
};

// One cell of the grid.
class CThumbnail : public CBaseWnd {
public:
    CThumbnail();

    // A hidden child of the grid at rect (grid client coordinates).
    BOOL Create(CThumbWnd *grid, int cellIndex, const RECT *rect, HINSTANCE instance, int inset);

    void MoveToRect(RECT *rect) override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // The client rectangle shrunk by the inset on every side.
    void GetContentRect(RECT *rect);
    // The shown item's thumbnail at the size of rect (5/7 of its height for
    // a video); null for anything but a file item that has one.
    PACKED_DIB *LoadThumbnail(const RECT *rect);
    // Paints the whole cell, focused or not, through a memory bitmap.
    void Paint(HDC dc, BOOL focused);
    // The cell now shows item (null: none): it takes the item's entry kind
    // and, as its window text, the name a person reads on it, which is
    // never painted but lets the cell be found by what it shows.
    void TakeItem(CFileItem *item);

    // Keys go on to the grid.
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnGesture(WPARAM wParam, LPARAM lParam);

    int m_inset = 5;
    BOOL m_clickEnabled = TRUE;
    int m_entryKind = FILE_ENTRY_FILE;
    int m_cellIndex = -1;
    RECT m_rcPressed{};
    CThumbWnd *m_pGrid = nullptr;
    BOOL m_cellMode = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    void DrawFrame(HDC dc, COLORREF color);
    void DrawFocusFrame(HDC dc);
    void DrawContent(HDC dc);
    // The centred box a valid thumbnail is drawn in.
    void PictureBox(const RECT &content, const PACKED_DIB *dib, RECT *box) const;
    CFileItem *Item() const;
};

class CThumbWnd : public CBaseWnd {
public:
    // The grid has a vertical scroll bar; cellMode: framed cells without grid
    // lines.
    CThumbWnd(BOOL hasScrollBar, BOOL cellMode);
    ~CThumbWnd() override;

    void MoveToRect(RECT *rect) override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // Moves the window (repainting) and lays the page out for the screen
    // (GetScreenShape).
    virtual void Move(const RECT *rect);
    // Rows x columns of a page on the screen as it is now: 4 x 3 in
    // portrait, 3 x 4 in landscape; 5 x 3 and 3 x 5 on the 480 x 800 class;
    // 2 x 3 on the square 240 x 240 class.
    static void GetScreenShape(int *rows, int *columns);

    // Sets the mark word of list item index.
    virtual void SetItemMark(int index, int mark);
    // For a visible cell index: paints the cell focused and gives it the
    // focus.
    virtual void FocusItem(int index);
    // Shows the cells from a visible index to the page's end and focuses the
    // one after it.
    virtual void ShowFrom(int index);

    // Painting hooks, called while cell `cell` paints. The background of
    // the region: white in cell mode, and a film strip under a video.
    virtual void DrawCellBackground(HDC dc, HRGN region, HWND cellWnd, int cell);
    // A file without a thumbnail, and one whose thumbnail failed.
    virtual void DrawItemContent(HDC dc, const RECT *rect, int cell);
    virtual void DrawItemNoThumbnail(HDC dc, const RECT *rect, int cell);
    // A sub-folder or the ".." entry, with its caption.
    virtual void DrawFolderCaption(const THUMB_CELL_TEXT *text);
    // A take-photo (kind3) or record-video entry.
    virtual void DrawSpecialEntry(const THUMB_CELL_TEXT *text, BOOL kind3);
    // Over the white of an unfocused cell without cell mode.
    virtual void DrawUnfocusedBackground(HDC dc, int cell);
    // After the cell's content, over its client rectangle.
    virtual void DrawCellOverlay(HDC dc, const RECT *rect, int cell);

    // The focus moved: tap is the tap's screen point with the button-down's
    // wParam (the gesture id under the gesture interface), or null after a
    // key, a scroll or a refresh.
    virtual void OnFocusChanged(const POINT *tap, int code);
    // A tap released on its cell, or Enter.
    virtual void OnItemActivate();

    // A child window of style WS_CHILD | WS_VISIBLE with the pager's shape;
    // 0 on failure.
    BOOL Create(HWND parent, const RECT *rect, HINSTANCE instance, int rows, int columns);
    // Shows the list with list index index visible; the cells are made by
    // the first call. 1 on success.
    BOOL SetFileList(CFileList *list, int index, int inset, BOOL clickEnabled);
    // Scroll bar and its position, cell contents, and the focus to the
    // focused cell.
    void Refresh();
    // Removes the focused item (deleteFile: its file too) and refocuses.
    BOOL DeleteFocusedItem(BOOL deleteFile);
    // The item of a visible cell; null when the cell shows none.
    CFileItem *GetVisibleItem(int cell);
    // The focused item's list index; -1 when the focused cell shows none.
    int GetFocusedItemIndex();
    void GetCellSize(int *width, int *height);
    // One-pixel lines of 0xC0C0C0 below every row and after every column but
    // the last, for cells of that size in the client rectangle.
    void DrawGridLines(HDC dc, const RECT *client, int cellWidth, int cellHeight);
    void GoToLast();
    void GoToFirst();
    // A new page shape keeping the focused item visible.
    void Relayout(int rows, int columns);
    // When a marked item loses the focus: both cells repainted and the parent
    // told (WM_MMS_THUMB_MARK_LEFT, wParam old, lParam new list index).
    void NotifyFocusMove(int oldIndex, int newIndex);

    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    LRESULT OnGesture(WPARAM wParam, LPARAM lParam);

    CGridPager *m_pPager = nullptr;
    int m_nFocused = 0;
    std::vector<std::unique_ptr<CThumbnail>> m_cells;
    CFileList *m_pList = nullptr;
    HINSTANCE m_hInstance = nullptr;
    BOOL m_keyPressed = FALSE;
    BOOL m_hasScrollBar;
    BOOL m_wrap = FALSE;
    BOOL m_cellMode;
    int m_panY = 0;
    BOOL m_panArmed = FALSE;

protected:
    static const MSGMAP s_messageMap;

    // The cell's rectangle in the client area for cells of that size.
    void GetCellRect(int cell, int cellWidth, int cellHeight, RECT *rect) const;
    // Every cell to its place; cells with an item fetch its thumbnail and
    // are shown, the others hidden.
    void LayoutCells();
    // Range 0..max(0, rows of the list - rows of a page), page 1; with
    // setPosition the position becomes the first row.
    void UpdateScrollBar(BOOL setPosition);
private:
    int PageCells() const;
    BOOL HasWork() const;
    // The cell's thumbnail fetched ahead at its content size.
    void PrefetchThumbnail(CThumbnail &cell, CFileItem *item);
    // The focus to a visible cell, telling of a marked item left.
    void MoveFocus(int oldIndex, int cell);
    void Navigate(UINT key);
    void AfterScroll();
    void FillStrip(HDC dc, HRGN region, const RECT &box);
};
