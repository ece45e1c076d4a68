// A thumbnail cell of the slide timing grid: a tap makes its slide current
// and starts a drag, a hold opens the slide popup.
#pragma once

#include "forms/compose/SubAlbumWnd.h"

class CSlideModel;

class CSlideCellWnd : public CSubAlbumWnd {
public:
    explicit CSlideCellWnd(CSlideModel *model) : m_pModel(model) {}
    ~CSlideCellWnd() override = default;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam) override;
    // The picture, else the type icon, else the empty slide image.
    BOOL DrawContent(HDC dc) override;
    // While dragging, the grid hears where the pen is.
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);

    CSlideModel *m_pModel;
    BOOL m_bDragging = FALSE;

protected:
    static const MSGMAP s_messageMap;
};

// Greys the popup's slide commands the model does not allow now: delete for
// a lone empty slide, earlier for the first, later for the last.
void SlidePopup_GreyCommands(HMENU popup, const CSlideModel *model);
