// The grid of the slide timing dialog: a page of slide thumbnails, each with
// its duration control, scrolled by rows. Everything it changes goes into
// the slide model at once and marks it modified.
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "platform/windows.h"

class CMMSMessage;
class CSlideModel;
class CMenuBar;
class CSlideCellWnd;
class CSpinBar;
struct MMS_SLIDE;

// One visible grid slot; the grid owns both windows.
struct SLIDE_ROW {
    CSlideCellWnd *pCell;
    CSpinBar *pSpin;
    BOOL bSound;
};

class CpSlideWnd : public CBaseWnd {
public:
    CpSlideWnd(CMMSMessage *message, CSlideModel *model, BOOL signatureSlide);
    ~CpSlideWnd() override;

    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // A visible child "CpSlideWnd" of the dialog over the rectangle.
    BOOL Create(HINSTANCE instance, HWND dialog, const RECT *rect);

    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    LRESULT OnSpin(WPARAM wParam, LPARAM lParam);
    LRESULT OnCellTapped(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnDragStart(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnDragMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnDragDrop(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddSlide(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteSlide(WPARAM wParam, LPARAM lParam);
    LRESULT OnMoveLater(WPARAM wParam, LPARAM lParam);
    LRESULT OnMoveEarlier(WPARAM wParam, LPARAM lParam);
    LRESULT OnMediaLength(WPARAM wParam, LPARAM lParam);
    LRESULT OnOrientationChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowEditor(WPARAM wParam, LPARAM lParam);
    LRESULT OnLabelTapped(WPARAM wParam, LPARAM lParam);
    LRESULT OnHideEditor(WPARAM wParam, LPARAM lParam);

    // Stores what is typed in the editor for its slide and hides it.
    void CommitEdit();
    void Refresh();
    // How long the slide's media play, at least 2000 ms.
    int GetMediaLength(const MMS_SLIDE *slide) const;
    // The larger of "MaxDuration" and the slide's media length.
    int GetUpperBound(const MMS_SLIDE *slide) const;
    // The row showing the slide, null when it is not on the page.
    SLIDE_ROW *RowOfSlide(int index) const;

    CPointerList m_rows{10};
    CMMSMessage *m_pMessage;
    CSlideModel *m_pModel;
    CMenuBar *m_pMenuBar = nullptr;
    int m_nFirst = 0;
    int m_nPageSize = 0;
    RECT m_rcTopZone{};
    RECT m_rcBottomZone{};
    BOOL m_bScrollUp = FALSE;
    UINT_PTR m_nScrollTimer = 0;
    BOOL m_bDragging = FALSE;
    BOOL m_bKeyDown = FALSE;
    int m_nTotalRows = 0;
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nFocusIndex = -1;
    BOOL m_bPortrait = TRUE;
    BOOL m_bRocker = FALSE;
    HWND m_hEdit = nullptr;
    int m_nEditIndex = -1;
    BOOL m_bSignatureSlide;

protected:
    static const MSGMAP s_messageMap;

private:
    // When the form window has gone the grid destroys itself: TRUE then.
    BOOL FormGone();
    void SetGridSize();
    void MakeRows();
    void FreeRows();
    void Layout();
    void UpdateScrollBar(BOOL afterKey = FALSE);
    // Scrolls so that the current slide shows; refreshes when it scrolled
    // or when asked.
    void ShowCurrent(BOOL refresh);
    // Swaps the current slide with its neighbour step places away (later or
    // earlier by one) and follows it.
    void MoveCurrentBy(int step);
    BOOL ScrollRows(int rows);
    void StopAutoScroll();
    void PlaceEditor(HWND label, int index, BOOL refill);
    CString PartPath(const MMS_SLIDE *slide, int slot) const;
};
