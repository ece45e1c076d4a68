// A recipient field: an EDIT whose text is a row of recipients separated by
// ';', with a model of those recipients kept beside the text. A recipient is
// typed (characters as the user typed them) or resolved (an address with an
// optional name, shown as one unit "name"<address>;). Resolved recipients are
// atoms: the caret never stops inside one, a tap selects all of it, and
// Backspace or Delete take it out whole. Typed text is edited by the EDIT
// itself, the model following along.
#pragma once

#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "platform/windows.h"

// One typed character of a recipient.
class CRecipientChar {
public:
    explicit CRecipientChar(WCHAR ch) : m_ch(ch) {}
    virtual ~CRecipientChar() = default;

    // Characters a field never takes: 0, 127 and 0xFFFF.
    static BOOL IsIgnored(WCHAR ch);
    // The characters of Ctrl+C, Ctrl+V and Ctrl+X (3, 22, 24).
    static BOOL IsClipboardKey(WCHAR ch);

    WCHAR m_ch;
};

// Fields GetField and CRecipientEdit::GetRecipients take.
enum {
    RECIPIENT_FIELD_ADDRESS = 1,
    RECIPIENT_FIELD_NAME = 2,
    RECIPIENT_FIELD_DISPLAY = 3,   // any other value too
};

// One recipient of a field.
class CRecipientToken {
public:
    // Reads the alpha tag and the length limits of the settings.
    CRecipientToken();
    virtual ~CRecipientToken();
    CRecipientToken(const CRecipientToken &) = delete;
    CRecipientToken &operator=(const CRecipientToken &) = delete;

    BOOL IsResolved() const { return !m_display.IsEmpty(); }
    // Characters it shows: its display text, or its typed characters.
    int GetLength() const;
    // Its display text or its last typed character is ';'.
    BOOL IsTerminated() const;
    // Its typed text without ';' has reached the longest phone number (when
    // it is phone-like) or the longest e-mail address.
    BOOL IsFull() const;
    // Resolved and empty recipients are; a typed one is when it is a phone
    // number (also with every '.' removed) or an e-mail address.
    BOOL IsValid() const;
    // The typed characters as text.
    CString GetTypedText() const;
    // What it shows in the EDIT.
    CString GetVisibleText() const;
    // RECIPIENT_FIELD_*; a typed recipient gives its typed text whatever the
    // field.
    CString GetField(int field) const;
    // Whether ch may go in at text position pos; *split set when it is a ';'
    // that cuts the recipient in two there.
    BOOL CanInsert(WCHAR ch, int pos, BOOL *split) const;
    // Inserts ch at text position pos (front when pos is at its start); with
    // terminate a closing ';' is added when missing. FALSE when memory ran out.
    BOOL InsertCharAt(WCHAR ch, int pos, BOOL terminate);
    // A new typed recipient of this one's characters from text position pos
    // on, which this one loses; null when memory ran out.
    CRecipientToken *SplitAt(int pos);
    // Folds full-width characters, drops spaces and a lone ';'.
    void Normalize();
    // Appends ';' to typed text that does not end with one.
    void Terminate();
    // Empties a resolved recipient, or drops every typed character.
    void Clear();

    CString m_address;
    CString m_name;
    CString m_display;
    CString m_alphaTag;       // with ';' when set
    CString m_alphaDisplay;   // with ';' when set
    int m_start = 0;
    int m_maxPhoneChars;
    int m_maxEmailChars;
    CPointerList m_chars;     // CRecipientChar*, owned
};

// Binds to an EDIT with Attach and routes its messages through the model
// while a form window is current; the text is the recipients in order after
// every edit, and a read-only EDIT takes no edit at all. The hooks from
// IsRecipientLimitReached on are for derived fields; the base refuses every
// new recipient, deletes through the model and leaves every other key to the
// EDIT.
class CRecipientEdit {
public:
    CRecipientEdit();
    // Puts the EDIT's own procedure back when the window still exists, so
    // nothing reaches a deleted field.
    virtual ~CRecipientEdit();
    CRecipientEdit(const CRecipientEdit &) = delete;
    CRecipientEdit &operator=(const CRecipientEdit &) = delete;

    virtual BOOL Attach(HWND edit);
    // The shell's input class of the EDIT (e.g. "phone"); 0 without window
    // or value.
    virtual BOOL SetInputClass(void *value);
    // The field of every recipient, each ending in ';'. 1 when not empty.
    virtual BOOL GetRecipients(CString *out, int field);
    virtual BOOL SetRecipients(const CString &list, BOOL refreshOnly, BOOL noLookup);
    virtual BOOL AddRecipient(const CString &address, const CString &name, BOOL ownAlphaTag);
    virtual BOOL ResolveAll(BOOL placeCaret);
    virtual int GetTokenCount();
    virtual BOOL HasInvalidRecipient();
    // kind 1: before a new recipient starts.
    virtual BOOL IsRecipientLimitReached(int kind);
    virtual LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    virtual LRESULT HandleReturnKey(UINT key, LPARAM lParam);
    virtual LRESULT HandleArrowKey(UINT key, LPARAM lParam);
    virtual LRESULT HandleDeleteKey(UINT key, LPARAM lParam);
    virtual LRESULT HandleEscapeKey(UINT key, LPARAM lParam);
    virtual LRESULT HandleTabKey(UINT key, LPARAM lParam);

    // The selection end (the caret); *start its start. 0 without window.
    int GetSel(int *start);
    BOOL SetSel(int start, int end);
    // Rebuilds the EDIT's text from the model and selects start..end (-1:
    // the end of the text).
    BOOL UpdateText(int start, int end);
    // The recipients around a text position: *left the one ending at or
    // containing it, *right the one starting at or containing it; left's
    // recipient, or null.
    CRecipientToken *FindTokenAt(int pos, LIST_NODE **left, LIST_NODE **right);
    // 0: the EDIT may apply a one-character deletion itself; else handled.
    LRESULT DeleteRange(int start, int end, BOOL backspace, BOOL letEditApply);
    // Moves the caret over resolved recipients; 0 leaves the key to the EDIT.
    LRESULT OnArrowKey(UINT key);
    // Inserts at the caret; silent lets the EDIT insert a plain character
    // itself (result 0). Else handled.
    LRESULT InsertChar(WCHAR ch, BOOL silent);
    BOOL MergeOpenRecipients();
    BOOL Resolve(CRecipientToken *token, BOOL *empty);
    void ParseEntry(const CString &entry, BOOL noLookup, CString *address, CString *name);
    BOOL AppendRecipient(const CString &address, const CString &name, BOOL format);
    // Moves the starts of the recipients after node by delta.
    void ShiftStarts(LIST_NODE *after, int delta);

    HWND GetEditWindow() const { return m_hEdit; }
    HWND GetOwnerWindow() const { return m_hOwner; }

protected:
    static LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Route(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled);

    HWND m_hEdit = nullptr;
    HWND m_hOwner = nullptr;
    CPointerList m_recipients;   // CRecipientToken*, owned, in text order
    int m_anchorStart = 0;
    int m_anchorEnd = 0;
    int m_compositionBytes = 0;
    int m_imeInsertPos = -1;
    WCHAR *m_compositionText = nullptr;

private:
    // Gives the EDIT its own procedure back and forgets the windows.
    void Detach();
    void DeleteAllRecipients();
    int GetTextLength() const;
    CString BuildText() const;
    // The resolved recipient holding pos strictly inside, or null.
    CRecipientToken *ResolvedAround(int pos);
    int LineFromChar(int pos);
    LRESULT OnKeyDown(UINT key, LPARAM lParam);
    LRESULT OnChar(WCHAR ch);
    // Puts ch into the model at the caret: 1 when it went in. *structural
    // when a new recipient came with its own ';'.
    int PlaceChar(WCHAR ch, int caret, BOOL limit, BOOL *structural);
    BOOL AddTypedRecipient(WCHAR ch, int caret, LIST_NODE *before, BOOL terminate);
    BOOL InsertIntoRecipient(LIST_NODE *node, WCHAR ch, int caret);
    BOOL SplitRecipient(LIST_NODE *node, int caret);
    LRESULT OnPenDown(LPARAM lParam);
    LRESULT OnPenMove(LPARAM lParam);
    LRESULT OnCut();
    LRESULT OnPaste();
    void ReplaceSelection(LPCWSTR text);
    void OnImeStart();
    void OnImeComposition(LPARAM lParam);
    void OnImeEnd(LPARAM lParam);
    void FreeComposition();
    // Deletes what one recipient loses to a deletion; the characters it
    // removed, *delta the caret move of a Backspace.
    static int DeleteFromToken(CRecipientToken *token, int start, int end, BOOL backspace, int *delta);

    WNDPROC m_editProc = nullptr;   // the EDIT's own procedure
};
