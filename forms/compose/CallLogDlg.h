// The call-log picker: a full-screen list of the phone's calls that have a
// number, newest first, each with the kind of call, who it was and when.
// Choosing a call gives its number, cleaned of the characters people write
// numbers with, and its name.
#pragma once

#include <memory>
#include <vector>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "platform/commctrl.h"
#include "platform/comms.h"

class CListView;
class CMenuBar;
class CPTopMenu;

// One call as the phone library gave it; its texts go back to the library's
// allocator with the record.
class CCallRecord {
public:
    CCallRecord();
    ~CCallRecord();
    CCallRecord(const CCallRecord &) = delete;
    CCallRecord &operator=(const CCallRecord &) = delete;

    CALLLOGENTRY entry{};
};

class CCallLogDlg : public CBaseDialog {
public:
    CCallLogDlg();
    ~CCallLogDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // The message shown while there are no calls to choose from.
    LRESULT OnPaint(WPARAM wParam, LPARAM lParam) override;
    // The selected call becomes the choice; nothing happens without one.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;
    // A turn of the screen waits for the next activation to lay out; the
    // input panel coming or going refits at once.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    // The dialog's height above the input panel; TRUE when it changed.
    BOOL FitAboveInputPanel();
    // Strip, list and columns over the client area as it is now.
    void Layout();

    CListView *m_pList = nullptr;
    CPTopMenu *m_pTopStrip = nullptr;
    CMenuBar *m_pMenuBar = nullptr;
    RECT m_rcStrip{};
    CString m_strNumber;
    CString m_strName;
    HIMAGELIST m_hImageList = nullptr;
    BOOL m_bEmpty = TRUE;
    BOOL m_bSipShrunk = FALSE;
    BOOL m_bRelayoutPending = FALSE;
    int m_nFullHeight = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    BOOL CreateTopStrip();
    BOOL CreateList();
    void FillList();
    // Select enabled only while a row is selected.
    void UpdateSelectKey();
    void EnableSelectKey(BOOL enable);
    // The rows' calls and the list go; the dialog ends with result.
    void FreeRowsAndEnd(int result);
    void SetColumnWidths();
    RECT ListRect() const;

    // The calls the rows show; each row's item data points at one.
    std::vector<std::unique_ptr<CCallRecord>> m_records;
};

// Lets the user choose a call. 0 without a parent window; else 1, with the
// chosen number and name copied out when a call was chosen, and the out
// values left as they were when the user cancelled.
BOOL CallLogDlg_Choose(HWND parent, CString *number, CString *name);
