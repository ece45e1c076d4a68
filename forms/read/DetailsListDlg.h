// The address list of a sent message: every recipient (To, Cc and Bcc
// together) in a full-screen list of two columns, the recipient as the user
// knows it and the delivery status of the message for that recipient. The
// message details page opens it when a message went to more than one
// recipient.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"

class CListView;
class CMenuBar;
class CMMSMessage;
class CPTopMenu;

// The text of a recipient's status character as the reports left it: '0'-'6'
// for a delivery status, '7' read and '8' deleted unread; any other
// character, and one whose text is missing, reads as unknown. Sets *out and
// returns it.
CString *Msg_GetRecipientStatusText(WCHAR status, CString *out);

class CDetailsListDlg : public CBaseDialog {
public:
    CDetailsListDlg() = default;
    ~CDetailsListDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // A turn of the screen makes the strip and the list again over the new
    // client area, the first row selected.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);

    CMMSMessage *m_pMessage = nullptr;
    std::unique_ptr<CListView> m_pList;
    std::unique_ptr<CPTopMenu> m_pTopStrip;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    // The client width, 20 units high at the top.
    RECT m_rcStrip{};

protected:
    static const MSGMAP s_messageMap;

private:
    void SetStripRect();
    BOOL CreateTopStrip();
    // The list below the strip, its columns and its rows.
    BOOL CreateList();
    void FillList();
    void SelectFirstRow();
};

// Shows the message's recipients modally over parent: 1 when the dialog was
// closed with Done, else 0; 0 without a parent or a message.
int DetailsListDlg_Show(HWND parent, CMMSMessage *message);
