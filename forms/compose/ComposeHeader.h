// The compose header pane: a modeless child dialog of the compose window
// with the To, Cc and Bcc recipient fields, the subject, the attachments
// button and the alpha-tag line. It loads the message's header, grows each
// field with its line count, holds the recipients to their limit, opens the
// contact chooser for a field and writes subject and recipients back when
// the compose window saves or sends. Only one pane exists at a time: the
// subject's own procedure is kept process-wide.
#pragma once

#include "core/framework/BaseDialog.h"
#include "forms/compose/HeaderRecipientEdit.h"

class CMMSMessage;
class CMsgProps;
class CSlideModel;

// What the pane reads of its owner, the compose window: its window and
// pointers to its own fields, so that a message or slide model the window
// dropped is seen as gone.
struct COMPOSE_PANE_OWNER {
    HWND hwnd;
    CMMSMessage **message;
    CSlideModel **slideModel;
    const BOOL *editMode;
    const CString *messageClass;
};

class CComposeHeaderDlg : public CBaseDialog {
public:
    CComposeHeaderDlg();
    ~CComposeHeaderDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // The alpha-tag line's text, the fields' bottom lines and the recipient
    // labels, through a memory bitmap.
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;

    // Keeps the placement and makes the pane from the string module.
    BOOL Create(HWND parent, const RECT &placement);
    // Keeps the owner and the message it posts when laid out, and reads the
    // header as the message holds it now, for RestoreOriginalHeader. 0 for a
    // null owner. Called before Create.
    BOOL SetOwner(const COMPOSE_PANE_OWNER *owner, UINT readyMessage);
    // fromMessage: binds the fields and fills them from the message. Else
    // the fields are refreshed, with relayout around a collapse and a new
    // layout. 0 only when the header cannot be read.
    BOOL LoadFields(BOOL fromMessage, BOOL relayout, BOOL refreshOnly);
    // refreshOnly: each field rebuilds its text; else each resolves what was
    // typed. The subject wraps anew either way.
    void RefreshFields(BOOL refreshOnly);
    // Whether the user changed the header, or the fields differ from it.
    BOOL IsHeaderChanged();
    // Subject and recipients into the message (resolved first unless the
    // recipients are fixed); resetDate clears its date. 1 when anything is
    // not empty; 0 when saving is over or there is no message.
    BOOL SaveToMessage(BOOL resetDate);
    // The header SetOwner read back into the message. 0 without message.
    BOOL RestoreOriginalHeader();
    // The addresses of each field, each list ending in ';' when not empty.
    void GetRecipients(CString *to, CString *cc, CString *bcc);
    // The subject as typed; its length.
    int GetSubject(CString *out);
    // Before close-with-save and send: an invalid typed recipient or more
    // recipients than allowed is refused with its message over owner (0).
    BOOL CheckRecipients(HWND messageOwner);
    // 1282, 1284 or 1286 for the focus in To, Cc or Bcc, else 0.
    int GetFocusedFieldCommand();
    // Shows the attachments button in edit mode while the message has parts,
    // and tells the owner. 0 without window, form, owner or slide model.
    BOOL UpdateAttachmentButton();
    // The owner's scroll position that shows the focused field. 0 for a null
    // info, else 1.
    BOOL ScrollToFocus(BOOL moveDown, SCROLLINFO *info, BOOL moveUp);

    // Layout.
    void LayoutRows();
    void LayoutColumns();
    void FitToScreenWidth();
    void LayoutByLineCounts(BOOL initial);
    void CollapseRows();
    void NotifyRecipientPresence();

    // Message and command handlers.
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnGesture(WPARAM wParam, LPARAM lParam);
    LRESULT OnFieldTextChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnRecipientLimitQuery(WPARAM wParam, LPARAM lParam);
    LRESULT OnRecipientFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowCaret(WPARAM wParam, LPARAM lParam);
    LRESULT OnRelayout(WPARAM wParam, LPARAM lParam);
    LRESULT OnOrientationChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnChooseRecipientsCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnFieldNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddAlphaTag(WPARAM wParam, LPARAM lParam);
    LRESULT OnAttachmentsButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnAttachments(WPARAM wParam, LPARAM lParam);
    LRESULT OnRemoveAttachments(WPARAM wParam, LPARAM lParam);
    // command 1282, 1284 or 1286; the low word of lParam 40921 picks from
    // the call log instead of the contacts.
    LRESULT OnChooseRecipients(int command, LPARAM lParam);

    static LRESULT SubjectEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    int m_nScreenClass;
    RECT m_rcPlacement{};
    COMPOSE_PANE_OWNER m_owner{};
    UINT m_nReadyMessage = 0;
    HBRUSH m_hBackBrush = nullptr;
    HBITMAP m_hAttachBitmap = nullptr;
    HFONT m_hLabelFont = nullptr;
    int m_nCurrentField;
    BOOL m_bLoading = TRUE;
    BOOL m_bModified = FALSE;
    int m_nSipCountdown = 2;
    HWND m_hSipPref = nullptr;
    // Destroyed in reverse: Bcc, Cc, To.
    CHeaderRecipientEdit m_to;
    CHeaderRecipientEdit m_cc;
    CHeaderRecipientEdit m_bcc;
    int m_nToLines = 1;
    int m_nCcLines = 1;
    int m_nBccLines = 1;
    int m_nSubjectLines = 1;
    int m_nRowHeight;
    int m_nLineStep;
    BOOL m_bCanSave = TRUE;
    CString m_strOrigTo;
    CString m_strOrigCc;
    CString m_strOrigBcc;
    CString m_strOrigSubject;
    CString m_strAlphaFormat;
    RECT m_rcBccLabel{};
    RECT m_rcCcLabel{};
    RECT m_rcToLabel{};

protected:
    static const MSGMAP s_messageMap;

private:
    CMMSMessage *Message() const;
    CMsgProps *Props() const;
    CSlideModel *SlideModel() const;
    HWND OwnerWnd() const;
    static BOOL HasFormWindow();
    BOOL IsFixedRecipients() const;
    BOOL IsVoiceMail() const;
    // The limit's message: the voice-mail text names the type and the limit,
    // the other the limit.
    CString LimitText(UINT voiceMailId, UINT otherId, int limit) const;
    int RecipientLimit() const;
    int RecipientTotal();
    // The field of an EDIT or of a choose command, null for others.
    CHeaderRecipientEdit *FieldOfEdit(HWND edit);
    CHeaderRecipientEdit *FieldOfCommand(int command, int *editId);
    int *LineCountOf(int editId);
    BOOL AlphaLineShown();
    // The header as stored: display lists and subject; FALSE without one.
    BOOL ReadHeader(CString *to, CString *cc, CString *bcc, CString *subject);
    void RaiseInputPanel();
    // The controls after editId in the row order, moved by dy.
    void MoveControlsBelow(int editId, int dy);
    RECT ChildRect(int id);
    void MoveChild(int id, int x, int y, int width, int height);
    BOOL ChooseFromCallLog(CString *number, CString *name);
    BOOL RunAttachmentsDialog();
    void ShowMessage(HWND owner, const CString &text);
};
