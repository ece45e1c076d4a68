// The slide layout chooser: four places for a slide's picture and text as
// radio buttons over a preview of the checked one, in a portrait and a
// landscape template, kept above the input panel.
#pragma once

#include "forms/toolkit/FrameworkExt.h"
#include "platform/windows.h"

class CMenuBar;

// Runs the chooser over parent from the templates of module. The layout
// chosen after OK, the one given after cancel; a given value other than 1,
// 3, 4 or 5 counts as 3, and 3 comes back when no dialog could be made.
int SlideLayout_Choose(HINSTANCE module, HWND parent, int layout);

class CSlideLayoutDlg : public CTwoTemplateDialog {
public:
    ~CSlideLayoutDlg() override;

    const MSGMAP *GetMessageMap() const override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    // The checked choice's layout, then ends with 1.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // A turn of the screen re-places the controls from the other template
    // and leaves the refit for the next activation; the input panel coming
    // or going refits at once.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // A radio button: its preview.
    LRESULT OnChoice(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    // The dialog's height above the input panel; TRUE when it moved.
    BOOL FitAboveInputPanel();
    void SetScrollBar();
    // The controls back at their saved places, the radio buttons widened.
    void RestorePositions();
    void SaveControlRects();
    void SetTexts();
    void LoadPreview(int radioId);
    // The id of the checked radio button.
    int CheckedChoice();

    static constexpr int kControlCount = 7;

    HBITMAP m_hPreview = nullptr;
    HFONT m_hFont = nullptr;
    CMenuBar *m_pMenuBar = nullptr;
    int m_nLayout = 3;
    // Template places, in client coordinates: the preview area, the two
    // labels, the four radio buttons.
    RECT m_rcControls[kControlCount]{};
    BOOL m_bShrunk = FALSE;
    BOOL m_bRelayoutPending = FALSE;

protected:
    static const MSGMAP s_messageMap;
};
