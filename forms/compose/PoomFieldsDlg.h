// The PIM item field chooser: the non-empty fields of a contact, an
// appointment or a task as check boxes in a full-screen dialog that scrolls
// when they do not fit; the ticked ones become "label: value" lines for a
// slide's text.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "platform/windows.h"

class CMenuBar;
class CPoomScollWnd;

// One row of a field table: the label of the i-th value string of its kind,
// and while the chooser is open the row's check box, where it was made (in
// the dialog's client area) and the procedure it had before.
struct POOM_FIELD_ENTRY {
    UINT labelId;
    HWND checkBox;
    RECT position;
    WNDPROC previousProc;
};

// The tables are shared, so there is one chooser at a time.
extern POOM_FIELD_ENTRY CONTACT_FIELD_TABLE[59];
extern POOM_FIELD_ENTRY APPOINTMENT_FIELD_TABLE[11];
extern POOM_FIELD_ENTRY TASK_FIELD_TABLE[9];

// Runs the chooser over parent for the item of kind (poom_type) and id.
// TRUE when the user confirmed, with the lines of the ticked fields in *text
// (empty when none was ticked); FALSE leaves *text as it was. A contact
// without item (id 0) is handed over in *text as "name\r\naddress": that
// text is taken as the two fields offered and *text is emptied.
BOOL PoomFields_Choose(HWND parent, int kind, LONG itemId, CString *text);

// The check boxes' procedure: keeps the focused box in view, and wraps Up on
// the first box to the last and Down on the last to the first.
LRESULT PoomField_SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class CPoomFieldsDlg : public CBaseDialog {
public:
    CPoomFieldsDlg(int kind, LONG itemId);
    ~CPoomFieldsDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // Builds the text of the ticked fields and ends with IDOK.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // A turned screen: the scroll window again, the layout, the scroll bar
    // and the boxes back where they were made. 0.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectAll(WPARAM wParam, LPARAM lParam);
    LRESULT OnClearAll(WPARAM wParam, LPARAM lParam);
    // lParam the distance the boxes move down (negative: up).
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    // wParam the window that lost the focus to the scroll window.
    LRESULT OnShowCaret(WPARAM wParam, LPARAM lParam);

    // The rows of the table that have a check box: the first and the last;
    // -1 when there is none.
    int FirstBoxRow() const;
    int LastBoxRow() const;
    // The row whose check box is hwnd; -1 when none is.
    int RowOf(HWND hwnd) const;
    // The scroll bar's largest position (range maximum less page plus one).
    int MaxScrollPos() const;
    // Keeps row's box within the area below the band (WM_SETFOCUS of a box).
    void ScrollIntoView(int row);
    // The presets of a contact without item.
    void SetPreset(const CString &name, const CString &value);

    int m_nKind;
    LONG m_nItemId;
    HBRUSH m_hStaticBrush = nullptr;
    CMenuBar *m_pMenuBar = nullptr;
    CPoomScollWnd *m_pScrollWnd = nullptr;
    HFONT m_hTitleFont = nullptr;
    int m_nTitleX = 0;
    int m_nTitleY = 0;
    CString m_strResult;
    int m_nContentHeight = 0;
    CString *m_pValues = nullptr;
    POOM_FIELD_ENTRY *m_pTable = nullptr;
    UINT m_nCount = 0;
    CString m_strPresetName;
    CString m_strPresetValue;

protected:
    static const MSGMAP s_messageMap;

private:
    void BuildFields();
    void CreateScrollWnd();
    void SetupScrollBar();
    void Layout();
    void DestroyCheckBoxes();
};
