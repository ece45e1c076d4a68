// The template chooser's grid: a page of template thumbnails with their
// captions, scrolled by rows, the blank entry first. A tap or Enter chooses
// the selected template through the parent dialog; a hold offers to delete
// it.
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "platform/windows.h"

class CSubAlbumWnd;
class CTemplateStore;

// Control ids of a page position's thumbnail and caption: the base plus the
// position, so that a person's view of the page can be found again.
constexpr int TEMPLATE_CELL_ID_BASE = 3000;
constexpr int TEMPLATE_CAPTION_ID_BASE = 3100;

// One grid position; the grid owns all of it.
struct TEMPLATE_CELL {
    CSubAlbumWnd *pView;
    RECT rect;
    // Empty for the blank entry, whatever its caption says.
    CString strName;
    CString strContentPath;
    CString strPreviewPath;
    HWND hCaption;
};

class CTemplateWnd : public CBaseWnd {
public:
    explicit CTemplateWnd(CTemplateStore *store);
    ~CTemplateWnd() override;

    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // A visible bordered child "TemplateWnd" of the dialog over the rectangle.
    BOOL Create(HINSTANCE instance, HWND dialog, const RECT *rect);

    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    // wParam the item, lParam the screen point.
    LRESULT OnCellTap(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteTemplate(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    // wParam the portrait flag.
    LRESULT OnOrientation(WPARAM wParam, LPARAM lParam);

    // The cell showing the item, null when it is not on the page.
    TEMPLATE_CELL *CellOfItem(int item) const;
    // The cell in the selected state, null when none is.
    TEMPLATE_CELL *SelectedCell() const;
    int GetCount() const;

    CPointerList m_cells{10};
    CTemplateStore *m_pStore;
    int m_nFirstVisible = 0;
    int m_nCellsPerPage = 0;
    int m_nTotalRows = 0;
    int m_nRowsPerPage = 0;
    int m_nColumns = 0;
    int m_nSelected = 0;
    BOOL m_bPortrait = TRUE;
    HFONT m_hNormalFont = nullptr;
    HFONT m_hCustomFont = nullptr;
    BOOL m_bKeyDown = FALSE;
    BOOL m_bWrapNext = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    void SetGridSize();
    // The first visible item for the selection, and the scroll bar.
    void ComputeFirstVisible();
    void UpdateScrollBar();
    // Cells, captions and pictures anew.
    void Rebuild();
    void FreeCells();
    void MakeCells();
    void LoadPictures();
    // The caption's text, cut with "..." to the caption's width.
    CString FitCaption(const CString &name, HFONT font, int width) const;
    // Moves the selection and keeps it on the page.
    void MoveSelection(int item);
    int MaxFirst() const;
};
