// The attachments dialog: the parts of the message being composed that no
// slide uses (files attached to the message as a whole, vCards and
// vCalendars) in a list with their type, date and size, full screen over the
// compose form. Adding and removing act on the form's slide model at once.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "platform/commctrl.h"
#include "platform/windows.h"

class CListView;
class CMenuBar;
class CPTopMenu;
class CSlideModel;

// Runs the dialog over parent on the form's slide model; 1 when it ended
// with Done, 0 otherwise and at once without a parent or model.
BOOL AttachmentsDlg_Show(HWND parent, CSlideModel *model);

class CAttachmentsDlg : public CBaseDialog {
public:
    explicit CAttachmentsDlg(CSlideModel *model);
    ~CAttachmentsDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // The empty text, when there is no attachment to list.
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    // A turn of the screen, the input panel or the work area: laid out again.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    // Cancels a contact chooser open over the dialog, lets go of the model
    // and the controls, then closes.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    // The icon id of a part's type; for a file of no known kind, whether the
    // any-file picker would show it.
    static UINT IconForType(LPCWSTR path, MEDIA_TYPE type);

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    // A contact as a vCard.
    LRESULT OnAddFile(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddContact(WPARAM wParam, LPARAM lParam);
    // An appointment or a task as a vCalendar.
    LRESULT OnAddPimItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnRemove(WPARAM wParam, LPARAM lParam);
    LRESULT OnRemoveAll(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    // A hold on a row offers the list's context menu.
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    // What follows the pick of a file to attach: the creation-mode check,
    // then a copy in the part folder as an attachment (a vCard or vCalendar
    // as such, under its usual name). 1 when it was attached.
    BOOL AddPickedFile(LPCWSTR path);
    // What follows the choice of a contact (kind 2: by its object id, else
    // a simple vCard of name and value), an appointment (0) or a task (1):
    // exported into the part folder, checked and attached. 1 when attached.
    BOOL AttachPimItem(int kind, LONG oid, const CString &name, const CString &value);

    CSlideModel *m_pModel;
    CListView *m_pList = nullptr;
    CMenuBar *m_pMenuBar = nullptr;
    CPTopMenu *m_pTopStrip = nullptr;
    RECT m_rcStrip{};
    HIMAGELIST m_hImageList = nullptr;
    BOOL m_bEmpty = TRUE;
    BOOL m_bSipShrunk = FALSE;
    BOOL m_bOrientationChanged = FALSE;
    int m_nFullHeight = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    // The dialog and a form are still there after a modal step.
    BOOL StillOpen() const;
    BOOL CreateTopStrip();
    BOOL CreateList();
    void FillList();
    void AppendRow(LIST_NODE *node);
    void Layout();
    void SetColumnWidths();
    // The dialog's height above the input panel; TRUE when it changed.
    BOOL FitAboveInputPanel();
    void UpdateEmptyState();
    void FocusFirstRow();
    int RowCount() const;
    int SelectedRow() const;
    // After every change of the attachments: the model is changed and the
    // message size checked against the limit.
    void AfterChange();
    void ReleaseControls();
};
