// One tab of the appointment and task picker: a date filter over an
// owner-drawn list of the device's items that fall on or after it. The tab
// that is current when the sheet is accepted writes its selected item's
// object id to the caller's slot.
#pragma once

#include "core/text/CString.h"
#include "forms/toolkit/PropertySheet.h"
#include "platform/commctrl.h"
#include "platform/windows.h"

class CPimListPage : public CPropertyPage {
public:
    CPimListPage(LONG *resultOid, UINT titleId, UINT templateId);
    ~CPimListPage() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    BOOL OnApply() override;
    void OnInitPage() override;

    virtual void CreateColumns();
    virtual void FillList();
    virtual void LayoutList();
    // WM_DRAWITEM of the list; the message's result.
    virtual LRESULT DrawListItem(WPARAM wParam, DRAWITEMSTRUCT *item);

    // The row's text however long; the length the list reported.
    int GetItemText(HWND list, int row, int column, CString *out);

    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);

    LONG *m_pResultOid;
    HWND m_hList = nullptr;
    // Empty; its height is the list's row height.
    HIMAGELIST m_hImageList = nullptr;

protected:
    // What both tabs share: two text columns, rows side units square (96
    // DPI), the list stretched below the filter, and a row drawn with the
    // subject alone or over its time text.
    void CreateTextColumns(int side);
    void LayoutBelowFilter();
    void AppendRow(LPCWSTR subject, LONG oid, const SYSTEMTIME &time);
    LRESULT DrawRow(DRAWITEMSTRUCT *item, BOOL withTime);

    static const MSGMAP s_messageMap;
};
