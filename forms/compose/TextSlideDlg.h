// The slide text editor: a full-screen dialog in which the user writes the
// current slide's text and chooses its text colour, background colour and
// font size. Texts from the other choosers (emoticons, favourites, quick
// texts, contact, appointment and task fields) go in at the caret through
// the soft-key menu or the insert toolbar.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "platform/windows.h"

class CMenuBar;
class CSlideModel;
class CToolbar;

// One colour command of the editor's menu and the colour it gives.
struct TEXT_SLIDE_COLOR {
    UINT command;
    COLORREF color;
};

// Looked up from the first row; the text colours begin with black, which
// the background colours leave out.
extern const TEXT_SLIDE_COLOR TEXT_COLOR_TABLE[13];
extern const TEXT_SLIDE_COLOR BACKGROUND_COLOR_TABLE[12];

// Lets the user edit the text of the model's current slide over parent.
// 1 when accepted: *text then holds the edited text (as it came when
// untouched), and the style values that differ from the slide's are in the
// model. 0 when cancelled, or at once when parent is no window. A text
// longer than the character limit is cut to it on opening, even when the
// user then cancels.
BOOL TextSlideDlg_Edit(HWND parent, CString *text, CSlideModel *model);

// The edit's procedure: Enter puts a line break in rather than closing the
// dialog, the arrows stay in the edit, double taps are dropped.
LRESULT TextSlideEdit_SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class CTextSlideDlg : public CBaseDialog {
public:
    explicit CTextSlideDlg(CString *text);
    ~CTextSlideDlg() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Accepts, as the soft key Done does.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // The input panel or a turn of the screen: the toolbar stays above the
    // panel and the edit fills the rest.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    // The form closes: a contact chooser over the dialog is cancelled and
    // the model forgotten, so nothing is written to it afterwards.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorEdit(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelKey(WPARAM wParam, LPARAM lParam);
    LRESULT OnInsert(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddToQuickText(WPARAM wParam, LPARAM lParam);

    // The current slide's style as the dialog starts from; after IDOK the
    // values that differ go back, each with its flag, the model marked
    // modified. Nothing without a model.
    void LoadSlideStyle();
    void StoreSlideStyle();
    // Whether a favourite put in at the selection needs a blank before and
    // after it, from the characters around the selection.
    void GetLinkSpacing(BOOL *spaceBefore, BOOL *spaceAfter);

    CSlideModel *m_pModel = nullptr;
    CMenuBar *m_pMenuBar = nullptr;
    CToolbar *m_pToolbar = nullptr;
    HWND m_hEdit = nullptr;
    HWND m_hSipPref = nullptr;
    HBRUSH m_hBackgroundBrush = nullptr;
    HFONT m_hFont = nullptr;
    DWORD m_charLimit;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_backgroundColor = RGB(255, 255, 255);
    int m_fontSize = 12;
    CString *m_pText;
    BOOL m_bChanged = FALSE;
    CString m_tooltipStrings[5];
    LPCWSTR m_tooltipTexts[5] = {};
    BOOL m_bTooltipShown = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    BOOL CreateMenuBar();
    BOOL CreateToolbar();
    BOOL CreateEdit();
    void ApplyFont();
    void ApplyBackground();
    // The toolbar's insert buttons usable or greyed (their greyed images).
    void EnableInsertCommands(BOOL enable);
    int EditLength() const;
    // The dialog and the form it belongs to are still there.
    BOOL StillOpen() const;
    void FreeParts();
};
