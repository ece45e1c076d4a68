// The recipient field. The model (m_recipients) and the EDIT's text always
// say the same thing: plain typing and single deletions inside typed text
// let the EDIT change its own text, everything structural rebuilds the text
// from the model.
#include "forms/toolkit/RecipientEdit.h"

#include <algorithm>
#include <new>

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/StringHelpers.h"
#include "platform/shell.h"
#include "platform/wstring.h"

namespace {

// Puts a recipient list behind a plain EDIT by subclassing it: typed recipients hold single
// characters, resolved ones a display string that is selected and deleted whole. SubclassProc
// finds the field through the window's user data and passes the message to Route; a handler that
// answers 0 lets the EDIT act as well, any other answer ends the message. A change alters the list
// first, then ShiftStarts moves the later m_start values so that recipients stay end to end, and
// UpdateText rewrites the EDIT where its own edit would not match. ';' closes a recipient, and an
// open one is meant to stand last.
constexpr WCHAR kSeparator = u';';

// The EDIT class's own procedure, as the last Attach found it.
WNDPROC g_editProc = nullptr;

// A null node gives a null token, so what FindTokenAt leaves unset can be passed straight in.
// CharOf has no such test and needs a real node.
CRecipientToken *TokenOf(LIST_NODE *node)
{
    return node ? static_cast<CRecipientToken *>(node->data) : nullptr;
}

WCHAR CharOf(LIST_NODE *node)
{
    return static_cast<CRecipientChar *>(node->data)->m_ch;
}

// One past the last character, ';' included: a recipient starting at 3 with "ab;" ends at 6, which
// is where the next one starts.
int EndOf(const CRecipientToken *token)
{
    return token->m_start + token->GetLength();
}

void DeleteCharNode(CPointerList *chars, LIST_NODE *node)
{
    // The character is freed before its node goes, because the pointer to it is read from the
    // node.
    delete static_cast<CRecipientChar *>(node->data);
    chars->RemoveAt(node);
}

void DeleteCharAt(CPointerList *chars, int index)
{
    if (LIST_NODE *node = chars->FindIndex(index))
        DeleteCharNode(chars, node);
}

void DeleteChars(CPointerList *chars)
{
    // Removing the nodes does not delete what they point to, so the characters are deleted first.
    // SplitAt relies on the same split of duties when it moves characters between lists without
    // freeing them.
    for (LIST_NODE *node = chars->m_pHead; node; node = node->pNext)
        delete static_cast<CRecipientChar *>(node->data);
    chars->RemoveAll();
}

CString WithoutSeparator(const CString &text)
{
    // Takes off one ';' at most: "12;" gives "12", while "12" and the empty text come back as they
    // are.
    if (!text.IsEmpty() && text[text.GetLength() - 1] == kSeparator)
        return text.Left(text.GetLength() - 1);
    return text;
}

bool SameText(const CString &a, const CString &b)
{
    // Case counts here, unlike the lstrcmpiW that ParseEntry uses for stored mail addresses.
    return lstrcmpW(a, b) == 0;
}

CString WithSeparator(const CString &text)
{
    // Empty text stays empty instead of becoming ";", so an absent value never looks like a
    // recipient.
    if (text.IsEmpty() || text[text.GetLength() - 1] == kSeparator)
        return text;
    return text + kSeparator;
}

// Input and editing messages: while no form is current they would change
// the text behind the model's back, so they go nowhere.
bool IsEditingInput(UINT message)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
        return true;
    default:
        return false;
    }
}

// A person's edits of the text. A read-only field takes none of them, so
// neither its text nor its model changes; the caret, the selection and
// copying (Ctrl+C) still work.
bool IsPersonsEdit(UINT message, WPARAM wParam)
{
    // EM_REPLACESEL is not in this list, so program code can still put text into a read-only field
    // through Route. The 3 is the character Ctrl+C produces.
    switch (message) {
    case WM_CHAR:
        return LOWORD(wParam) != 3;
    case WM_KEYDOWN:
        return wParam == VK_DELETE;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        return true;
    default:
        return false;
    }
}

BOOL FormIsCurrent()
{
    // No global object counts the same as no form, so messages that arrive before or after a
    // form's life take the restricted path in SubclassProc.
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_hFormWnd;
}

}  // namespace

// ---- CRecipientChar -----------------------------------------------------------

BOOL CRecipientChar::IsIgnored(WCHAR ch)
{
    // OnChar and InsertChar drop these values: the null character, DEL and 0xFFFF. None of them
    // can become part of a recipient.
    return ch == 0 || ch == 127 || ch == 0xFFFF;
}

BOOL CRecipientChar::IsClipboardKey(WCHAR ch)
{
    // The characters Ctrl+C, Ctrl+V and Ctrl+X produce. OnChar answers 0 for them, which hands
    // them to the EDIT before its general test for control characters would swallow them.
    return ch == 3 || ch == 22 || ch == 24;
}

// ---- CRecipientToken ----------------------------------------------------------

CRecipientToken::CRecipientToken()
    : m_maxPhoneChars(int(Config_GetDword(SETTING_DWORD_MAX_PHONE_CHARS))),
      m_maxEmailChars(int(Config_GetDword(SETTING_DWORD_MAX_EMAIL_CHARS))),
      m_chars(10)
{
    // Each recipient reads the tag and its display text when it is made. Both are stored with a
    // closing ';' because Resolve and AppendRecipient compare them with text that has one.
    Config_GetAlphaTag(&m_alphaTag, &m_alphaDisplay);
    m_alphaTag = WithSeparator(m_alphaTag);
    m_alphaDisplay = WithSeparator(m_alphaDisplay);
}

CRecipientToken::~CRecipientToken()
{
    DeleteChars(&m_chars);
}

int CRecipientToken::GetLength() const
{
    // A resolved recipient counts its display text, not its address, since m_start and the ends
    // are positions in the text the EDIT shows.
    return IsResolved() ? m_display.GetLength() : m_chars.m_nCount;
}

BOOL CRecipientToken::IsTerminated() const
{
    // Reads the last character without a length test, so a resolved recipient must have a
    // non-empty m_display. An empty typed recipient has no tail and counts as open.
    if (IsResolved())
        return m_display[m_display.GetLength() - 1] == kSeparator;
    return m_chars.m_pTail && CharOf(m_chars.m_pTail) == kSeparator;
}

BOOL CRecipientToken::IsFull() const
{
    // The limit depends on what has been typed so far: text that still passes as a phone number is
    // held to m_maxPhoneChars, anything else to m_maxEmailChars. ';' is not counted, so closing a
    // recipient never uses up a place.
    CString text = GetTypedText();
    text.Remove(kSeparator);
    int limit = Addr_IsValidPhoneOrDotted(text, FALSE, -1, -1) ? m_maxPhoneChars : m_maxEmailChars;
    return text.GetLength() >= limit;
}

BOOL CRecipientToken::IsValid() const
{
    // Resolved and empty recipients pass without a check. Typed text is tested without its ';',
    // first as a phone number or dotted form, then as a mail address.
    if (IsResolved() || !m_chars.m_nCount)
        return TRUE;
    CString text = WithoutSeparator(GetTypedText());
    return Addr_IsValidPhoneOrDotted(text, TRUE, -1, -1) || Addr_IsValidEmail(text, TRUE, -1, -1);
}

CString CRecipientToken::GetTypedText() const
{
    // The buffer is sized by the node count and filled by hand, so ReleaseBuffer must be told the
    // length. A buffer that cannot be had gives an empty text.
    CString text;
    LPWSTR buffer = text.GetBuffer(m_chars.m_nCount);
    if (!buffer)
        return text;
    int length = 0;
    for (LIST_NODE *node = m_chars.m_pHead; node; node = node->pNext)
        buffer[length++] = CharOf(node);
    text.ReleaseBuffer(length);
    return text;
}

CString CRecipientToken::GetVisibleText() const
{
    return IsResolved() ? m_display : GetTypedText();
}

CString CRecipientToken::GetField(int field) const
{
    // A typed recipient has no separate name or address yet, so each field gives the typed text,
    // with its ';' if it has one.
    if (!IsResolved())
        return GetTypedText();
    switch (field) {
    case RECIPIENT_FIELD_ADDRESS:
        return m_address;
    case RECIPIENT_FIELD_NAME:
        return m_name;
    default:
        return m_display;
    }
}

BOOL CRecipientToken::CanInsert(WCHAR ch, int pos, BOOL *split) const
{
    *split = FALSE;
    // Resolved text takes no characters at all; PlaceChar puts a new recipient in front of it
    // instead.
    if (IsResolved())
        return FALSE;
    // ';' passes even when the recipient is full, otherwise a full one could not be closed by
    // typing.
    if (ch != kSeparator && IsFull())
        return FALSE;
    int end = EndOf(this);
    if (pos < m_start || pos > end)
        return FALSE;
    // Refuses a ';' that would leave an empty recipient. With "ab;" starting at 0, positions 0, 2
    // and 3 are refused, and position 1 reports a split into "a;" and "b;".
    if (ch == kSeparator) {
        if (pos == m_start)
            return FALSE;
        if (IsTerminated() && (pos == end || pos == end - 1))
            return FALSE;
        *split = TRUE;
    }
    return TRUE;
}

BOOL CRecipientToken::InsertCharAt(WCHAR ch, int pos, BOOL terminate)
{
    auto *added = new (std::nothrow) CRecipientChar(ch);
    if (!added)
        return FALSE;
    // Turns the text position into a list index. With m_start 10 and pos 12 the character goes
    // after the one at index 1; index 0 goes to the front, and an index past the end falls back to
    // the tail.
    int index = pos - m_start;
    LIST_NODE *before = index > 0 ? m_chars.FindIndex(index - 1) : nullptr;
    if (index > 0 && !before)
        before = m_chars.m_pTail;
    // Until the list accepts it, the new character belongs to this method, which must delete it on
    // failure. Later recipients are not moved here; the caller runs ShiftStarts.
    LIST_NODE *node = before ? m_chars.InsertAfter(before, added) : m_chars.InsertBefore(nullptr, added);
    if (!node) {
        delete added;
        return FALSE;
    }
    if (terminate)
        Terminate();
    return TRUE;
}

CRecipientToken *CRecipientToken::SplitAt(int pos)
{
    auto *tail = new (std::nothrow) CRecipientToken;
    if (!tail)
        return nullptr;
    // Works in two passes: the new list first gets pointers to the same characters, then this list
    // drops its nodes. A failure in the first pass therefore leaves this recipient unchanged. For
    // a short while both lists point to the same characters, so neither may delete them.
    LIST_NODE *first = m_chars.FindIndex(pos - m_start);
    for (LIST_NODE *node = first; node; node = node->pNext) {
        if (!tail->m_chars.InsertAfter(nullptr, node->data)) {
            // The characters are still this one's.
            tail->m_chars.RemoveAll();
            delete tail;
            return nullptr;
        }
    }
    while (first) {
        LIST_NODE *next = first->pNext;
        m_chars.RemoveAt(first);
        first = next;
    }
    // pos is the place in the text as it stands with the ';' already inserted, so SplitRecipient
    // passes caret + 1.
    tail->m_start = pos;
    return tail;
}

void CRecipientToken::Normalize()
{
    // Folds full-width characters first and tests for a space afterwards, so a wide space that
    // folds to a plain one goes too. The next node is read before the current one can be removed.
    // "1 2;" becomes "12;".
    for (LIST_NODE *node = m_chars.m_pHead; node;) {
        LIST_NODE *next = node->pNext;
        auto *ch = static_cast<CRecipientChar *>(node->data);
        ch->m_ch = Str_FullWidthCharToAscii(ch->m_ch);
        if (ch->m_ch == u' ')
            DeleteCharNode(&m_chars, node);
        node = next;
    }
    // A ';' left alone is no recipient. Emptying the list here is what lets Resolve report the
    // recipient as empty.
    if (m_chars.m_nCount == 1 && CharOf(m_chars.m_pHead) == kSeparator)
        DeleteChars(&m_chars);
}

void CRecipientToken::Terminate()
{
    // Safe to call twice: an empty, resolved or already closed recipient is left alone. Nothing
    // reports a failed allocation, so callers that depend on the ';' check GetLength or
    // IsTerminated afterwards.
    if (IsResolved() || !m_chars.m_nCount || IsTerminated())
        return;
    auto *separator = new (std::nothrow) CRecipientChar(kSeparator);
    if (separator && !m_chars.InsertAfter(nullptr, separator))
        delete separator;
}

void CRecipientToken::Clear()
{
    // With the display text and the characters both gone the recipient has length 0.
    // DeleteFromToken therefore takes the length before it calls this and returns the old value.
    m_address.Empty();
    m_name.Empty();
    m_display.Empty();
    DeleteChars(&m_chars);
}

// ---- CRecipientEdit: binding to the EDIT ------------------------------------------

CRecipientEdit::CRecipientEdit() : m_recipients(10) {}

CRecipientEdit::~CRecipientEdit()
{
    // The EDIT is let go first, so that no message can reach this object while its recipients are
    // being freed.
    Detach();
    FreeComposition();
    DeleteAllRecipients();
}

void CRecipientEdit::Detach()
{
    // Another field may have attached itself to the same EDIT since, and then the user data is no
    // longer this one and the window is left alone.
    if (m_hEdit && IsWindow(m_hEdit) &&
        GetWindowLongPtrW(m_hEdit, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
        SetWindowLongPtrW(m_hEdit, GWLP_USERDATA, 0);
        // The old procedure goes back only if SubclassProc is still on top. If someone subclassed
        // the window later, putting it back would cut them out; SubclassProc then stays in the
        // chain and, finding no field, passes messages on.
        if (m_editProc && GetWindowLongPtrW(m_hEdit, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SubclassProc))
            SetWindowLongPtrW(m_hEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_editProc));
    }
    m_hEdit = nullptr;
    m_hOwner = nullptr;
}

BOOL CRecipientEdit::Attach(HWND edit)
{
    if (!IsWindow(edit))
        return FALSE;
    // Moving to another EDIT gives the first one its own procedure back, so one field never serves
    // two windows.
    if (m_hEdit && m_hEdit != edit)
        Detach();
    // A second Attach to the same EDIT must not take this procedure for the
    // EDIT's own.
    if (GetWindowLongPtrW(edit, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&SubclassProc)) {
        auto own = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
        g_editProc = own;
        m_editProc = own;
    } else if (!m_editProc) {
        m_editProc = g_editProc;
    }
    m_hEdit = edit;
    m_hOwner = GetParent(edit);
    // From here on messages reach this object. It must therefore outlive the window or call
    // Detach, which its destructor does.
    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return TRUE;
}

LRESULT CRecipientEdit::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<CRecipientEdit *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Read before routing: a handler may delete the field.
    WNDPROC own = self && self->m_editProc ? self->m_editProc : g_editProc;
    if (!own)
        return DefWindowProcW(window, message, wParam, lParam);
    // WM_DESTROY is the last message a window hears: the field lets go of
    // it, and the EDIT frees its own state whether or not a form is current.
    if (message == WM_DESTROY) {
        if (self)
            self->Detach();
        return CallWindowProcW(own, window, message, wParam, lParam);
    }
    // Without a form nothing is routed to the model: editing messages are swallowed, and all
    // others, painting and WM_SETTEXT among them, go to the EDIT alone.
    if (!FormIsCurrent()) {
        if (IsEditingInput(message))
            return 0;
        return CallWindowProcW(own, window, message, wParam, lParam);
    }
    if (!self)
        return CallWindowProcW(own, window, message, wParam, lParam);
    BOOL handled = FALSE;
    self->Route(message, wParam, lParam, &handled);
    // A handler may also have closed the window.
    if (handled || !IsWindow(window))
        return 0;
    return CallWindowProcW(own, window, message, wParam, lParam);
}

LRESULT CRecipientEdit::Route(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    LRESULT result = 0;
    // Tested before the switch, so that no handler gets to change the model of a read-only field.
    if ((GetWindowLongW(m_hEdit, GWL_STYLE) & ES_READONLY) && IsPersonsEdit(message, wParam)) {
        *handled = TRUE;
        return 1;
    }
    switch (message) {
    case WM_SETFOCUS:
        result = OnSetFocus(wParam, lParam);
        break;
    case WM_KILLFOCUS:
        result = OnKillFocus(wParam, lParam);
        break;
    // UpdateText sets the window text and so passes through here too, which is how the owner hears
    // of each rebuild. The notice is posted, so it is handled after the EDIT has its new text, and
    // the result stays 0 so that the EDIT does set it.
    case WM_SETTEXT:
        if (m_hOwner)
            PostMessageW(m_hOwner, WM_MMS_RECIPIENT_TEXT_CHANGED, WPARAM(GetDlgCtrlID(m_hEdit)), 0);
        break;
    case WM_SETCURSOR:
        SetFocus(m_hEdit);
        break;
    case EM_REPLACESEL:
        ReplaceSelection(reinterpret_cast<LPCWSTR>(lParam));
        result = 1;
        break;
    case WM_KEYDOWN:
        result = OnKeyDown(UINT(wParam), lParam);
        break;
    case WM_CHAR:
        result = OnChar(WCHAR(LOWORD(wParam)));
        break;
    case WM_IME_STARTCOMPOSITION:
        OnImeStart();
        break;
    case WM_IME_COMPOSITION:
        OnImeComposition(lParam);
        break;
    case WM_IME_ENDCOMPOSITION:
        OnImeEnd(lParam);
        break;
    case WM_LBUTTONDOWN:
        result = OnPenDown(lParam);
        break;
    case WM_MOUSEMOVE:
        // The pen only drags a selection while it is down.
        if (wParam & MK_LBUTTON)
            result = OnPenMove(lParam);
        break;
    case WM_CUT:
        result = OnCut();
        break;
    case WM_PASTE:
        result = OnPaste();
        break;
    case WM_CLEAR: {
        // The model rebuilds the text itself, so the EDIT never sees it.
        int start = 0;
        int end = GetSel(&start);
        if (start < end)
            DeleteRange(start, end, TRUE, FALSE);
        result = 1;
        break;
    }
    case WM_UNDO:
    case EM_UNDO:
        // The EDIT's undo record knows nothing of the model's rebuilds: what
        // it would restore is not the recipients.
        result = 1;
        break;
    default:
        break;
    }
    *handled = result != 0;
    return result;
}

// ---- Hooks --------------------------------------------------------------------

BOOL CRecipientEdit::SetInputClass(void *value)
{
    if (!m_hEdit || !IsWindow(m_hEdit) || !value)
        return FALSE;
    SHSetInputContext(m_hEdit, SHIC_FEATURE_CLASS, value);
    return TRUE;
}

BOOL CRecipientEdit::IsRecipientLimitReached(int)
{
    // While this answers TRUE, PlaceChar starts no new recipient and splits none, and AddRecipient
    // returns FALSE. Characters can still go into an open or typed recipient that is already
    // there.
    return TRUE;
}

LRESULT CRecipientEdit::OnSetFocus(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CRecipientEdit::OnKillFocus(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CRecipientEdit::HandleReturnKey(UINT, LPARAM)
{
    // 0 hands the key to the EDIT. The other key and focus hooks here that return 0 work the same
    // way; Route takes any other value as handled.
    return 0;
}

LRESULT CRecipientEdit::HandleArrowKey(UINT, LPARAM)
{
    return 0;
}

LRESULT CRecipientEdit::HandleDeleteKey(UINT, LPARAM)
{
    // The EDIT alone would delete behind the model's back.
    int start = 0;
    // With no selection start equals end, and DeleteRange removes what follows the caret because
    // backspace is FALSE. Its answer is 0 when the EDIT may make the same deletion itself.
    const int end = GetSel(&start);
    return DeleteRange(start, end, FALSE, TRUE);
}

LRESULT CRecipientEdit::HandleEscapeKey(UINT, LPARAM)
{
    return 0;
}

LRESULT CRecipientEdit::HandleTabKey(UINT, LPARAM)
{
    return 0;
}

LRESULT CRecipientEdit::OnKeyDown(UINT key, LPARAM lParam)
{
    switch (key) {
    case VK_RETURN:
        return HandleReturnKey(key, lParam);
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return HandleArrowKey(key, lParam);
    case VK_DELETE:
        return HandleDeleteKey(key, lParam);
    case VK_ESCAPE:
        return HandleEscapeKey(key, lParam);
    case VK_TAB:
        return HandleTabKey(key, lParam);
    default:
        return 0;
    }
}

// ---- Text and selection ----------------------------------------------------------

int CRecipientEdit::GetSel(int *start)
{
    // *start is set even without an EDIT, so callers see an empty selection at 0. The return value
    // is the end, which equals *start when only a caret is there.
    if (start)
        *start = 0;
    if (!m_hEdit)
        return 0;
    DWORD from = 0;
    DWORD to = 0;
    SendMessageW(m_hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    if (start)
        *start = int(from);
    return int(to);
}

BOOL CRecipientEdit::SetSel(int start, int end)
{
    if (!m_hEdit)
        return FALSE;
    // EM_SETSEL gives negative values a meaning of their own, such as -1 as the end for everything
    // up to the end of the text, so they are raised to 0 first.
    SendMessageW(m_hEdit, EM_SETSEL, WPARAM(std::max(start, 0)), LPARAM(std::max(end, 0)));
    return IsWindow(m_hEdit);
}

CString CRecipientEdit::BuildText() const
{
    CString text;
    for (LIST_NODE *node = m_recipients.m_pHead; node; node = node->pNext)
        text += TokenOf(node)->GetVisibleText();
    return text;
}

int CRecipientEdit::GetTextLength() const
{
    // Taken from the last recipient of the model, not from the EDIT, so it is right only while the
    // m_start values are.
    return m_recipients.m_pTail ? EndOf(TokenOf(m_recipients.m_pTail)) : 0;
}

BOOL CRecipientEdit::UpdateText(int start, int end)
{
    if (!m_hEdit)
        return FALSE;
    CString text = BuildText();
    // Setting the text loses the selection, so it is set again afterwards. -1 for start or end
    // stands for the end of the new text. The result is nonzero while the window lives, which
    // handlers return as "handled".
    SetWindowTextW(m_hEdit, text);
    int length = text.GetLength();
    return SetSel(start == -1 ? length : start, end == -1 ? length : end);
}

int CRecipientEdit::LineFromChar(int pos)
{
    return int(SendMessageW(m_hEdit, EM_LINEFROMCHAR, WPARAM(pos), 0));
}

void CRecipientEdit::ShiftStarts(LIST_NODE *after, int delta)
{
    // Moves only the recipients after the given node, never that node itself; null moves all of
    // them. Whatever changes a recipient's length in the middle of the list has to call this with
    // the difference, or later lookups by position hit the wrong one.
    for (LIST_NODE *node = after ? after->pNext : m_recipients.m_pHead; node; node = node->pNext)
        TokenOf(node)->m_start += delta;
}

CRecipientToken *CRecipientEdit::FindTokenAt(int pos, LIST_NODE **left, LIST_NODE **right)
{
    // For "ab;" at 0 and "cd;" at 3: position 3 gives the first as left and the second as right,
    // position 4 gives the second as both, and position 0 has no left. Callers use left == right
    // to tell "inside" from "between".
    LIST_NODE *foundLeft = nullptr;
    LIST_NODE *foundRight = nullptr;
    for (LIST_NODE *node = m_recipients.m_pHead; node; node = node->pNext) {
        const CRecipientToken *token = TokenOf(node);
        int start = token->m_start;
        int end = EndOf(token);
        bool inside = start < pos && pos < end;
        if (end == pos || inside)
            foundLeft = node;
        if (start == pos || inside)
            foundRight = node;
    }
    if (left)
        *left = foundLeft;
    if (right)
        *right = foundRight;
    return TokenOf(foundLeft);
}

CRecipientToken *CRecipientEdit::ResolvedAround(int pos)
{
    LIST_NODE *left = nullptr;
    LIST_NODE *right = nullptr;
    FindTokenAt(pos, &left, &right);
    CRecipientToken *token = TokenOf(left);
    // Strictly inside only. At either edge the caret may stand and text may be typed, so an edge
    // gives null.
    if (left && left == right && token->IsResolved() && token->m_start < pos && pos < EndOf(token))
        return token;
    return nullptr;
}

// ---- Typing -----------------------------------------------------------------------

LRESULT CRecipientEdit::OnChar(WCHAR ch)
{
    // Return and Tab make no text here; their work is left to the WM_KEYDOWN hooks.
    if (ch == u'\r' || ch == u'\t')
        return 1;
    if (CRecipientChar::IsClipboardKey(ch))
        return 0;
    if (CRecipientChar::IsIgnored(ch))
        return 1;
    int start = 0;
    int end = GetSel(&start);
    if (ch == u'\b')
        return DeleteRange(start, end, TRUE, TRUE);
    // The EDIT makes no text of other control characters (Ctrl+Z undoes),
    // so the model takes none either.
    if (ch < 0x20)
        return 1;
    // The selection goes first and the EDIT is rebuilt at once, because InsertChar reads the caret
    // back from the EDIT and refuses to work on a selection.
    if (start != end)
        DeleteRange(start, end, TRUE, FALSE);
    return InsertChar(ch, TRUE);
}

LRESULT CRecipientEdit::InsertChar(WCHAR ch, BOOL silent)
{
    // Pasted and composed text is held to what typing may enter.
    if (ch < 0x20 || CRecipientChar::IsIgnored(ch))
        return 1;
    int start = 0;
    int caret = GetSel(&start);
    if (start != caret)
        return 1;
    // A full EDIT would drop the character the model took; rebuilt text can
    // stand past the limit, so the length is compared, not tested for equality.
    if (m_hEdit && GetWindowTextLengthW(m_hEdit) >= static_cast<int>(SendMessageW(m_hEdit, EM_GETLIMITTEXT, 0, 0)))
        return 1;
    // Asked once per character; PlaceChar uses the answer only where a new recipient would come
    // into being.
    BOOL limit = IsRecipientLimitReached(1);
    const WCHAR folded = Str_FullWidthCharToAscii(ch);
    BOOL structural = FALSE;
    // caret moves by what the model accepted, 1 or 0, not by how much the text grew: a recipient
    // started in front of a resolved one adds two characters but moves the caret by one.
    int moved = PlaceChar(folded, caret, limit, &structural);
    caret += moved;
    // The EDIT inserts the character itself only when it is the very one the
    // model took.
    if (silent && !structural && (!moved || folded == ch))
        return moved ? 0 : 1;
    // Reached for pasted and composed text, for structural changes and for folded characters. A
    // full-width digit, for example, is kept in its ASCII form, so the EDIT must not insert the
    // one that was typed.
    return UpdateText(caret, caret);
}

int CRecipientEdit::PlaceChar(WCHAR ch, int caret, BOOL limit, BOOL *structural)
{
    LIST_NODE *leftNode = nullptr;
    LIST_NODE *rightNode = nullptr;
    // The cases below go by neighbours: none at all, a resolved one on the right, nothing on the
    // right, and a typed one on the right. At a border between two typed recipients the right one
    // takes the character: 'x' at 3 in "ab;cd;" gives "ab;xcd;".
    FindTokenAt(caret, &leftNode, &rightNode);
    CRecipientToken *left = TokenOf(leftNode);
    CRecipientToken *right = TokenOf(rightNode);
    const bool separator = ch == kSeparator;
    BOOL split = FALSE;
    // No neighbour is expected only in an empty field, and the count is tested to be sure of it. A
    // leading ';' is refused, since it would close nothing.
    if (!left && !right)
        return !separator && !limit && !m_recipients.m_nCount && AddTypedRecipient(ch, caret, nullptr, FALSE);
    if (right && right->IsResolved()) {
        // Never inside a resolved recipient; in front of one, a new recipient
        // with its own ';'.
        if (separator || limit || leftNode == rightNode || !AddTypedRecipient(ch, caret, rightNode, TRUE))
            return 0;
        *structural = TRUE;
        return 1;
    }
    if (!right) {
        // After a closed last recipient a character starts a new one, which stays open. After an
        // open one it is added to that one, and the split that CanInsert reports for ';' is not
        // needed because nothing follows the caret.
        if (left->IsResolved() || left->IsTerminated())
            return !separator && !limit && AddTypedRecipient(ch, caret, nullptr, FALSE);
        // ';' at the end of an open recipient closes it.
        return left->CanInsert(ch, caret, &split) && InsertIntoRecipient(leftNode, ch, caret);
    }
    if (!right->CanInsert(ch, caret, &split))
        return 0;
    if (!split)
        return InsertIntoRecipient(rightNode, ch, caret);
    // No rebuild is asked for: "abcd" with ';' at 2 becomes "ab;" and "cd", which reads the same
    // as the EDIT's own insertion of ';'.
    return !limit && SplitRecipient(rightNode, caret);
}

BOOL CRecipientEdit::AddTypedRecipient(WCHAR ch, int caret, LIST_NODE *before, BOOL terminate)
{
    auto *token = new (std::nothrow) CRecipientToken;
    if (!token)
        return FALSE;
    token->m_start = caret;
    LIST_NODE *node = nullptr;
    // The length test catches a ';' that could not be allocated: 'a' with terminate must come to
    // 2. Without it an open recipient could end up in front of a resolved one.
    if (token->InsertCharAt(ch, caret, terminate) && token->GetLength() == (terminate ? 2 : 1))
        node = before ? m_recipients.InsertBefore(before, token) : m_recipients.InsertAfter(nullptr, token);
    if (!node) {
        delete token;
        return FALSE;
    }
    ShiftStarts(node, token->GetLength());
    return TRUE;
}

BOOL CRecipientEdit::InsertIntoRecipient(LIST_NODE *node, WCHAR ch, int caret)
{
    if (!TokenOf(node)->InsertCharAt(ch, caret, FALSE))
        return FALSE;
    ShiftStarts(node, 1);
    return TRUE;
}

// The recipient keeps its characters before the caret and gets a ';'; the
// rest becomes a new recipient right after it.
BOOL CRecipientEdit::SplitRecipient(LIST_NODE *node, int caret)
{
    CRecipientToken *token = TokenOf(node);
    // ';' goes in first and the cut is made after it. "abcd" at 0 with the caret at 2 becomes
    // "ab;cd", and SplitAt(3) leaves "ab;" here and gives "cd" the start 3.
    if (!token->InsertCharAt(kSeparator, caret, FALSE))
        return FALSE;
    CRecipientToken *tail = token->SplitAt(caret + 1);
    LIST_NODE *tailNode = tail ? m_recipients.InsertAfter(node, tail) : nullptr;
    if (!tailNode) {
        if (tail) {
            // The nodes the split freed take the characters back.
            for (LIST_NODE *ch = tail->m_chars.m_pHead; ch; ch = ch->pNext)
                token->m_chars.InsertAfter(nullptr, ch->data);
            tail->m_chars.RemoveAll();
            delete tail;
        }
        // Undoes the inserted ';' in both failure cases. The recipient then has its old text, and
        // since ShiftStarts has not run yet, no other start needs correcting.
        DeleteCharAt(&token->m_chars, caret - token->m_start);
        return FALSE;
    }
    // The new recipient already has its right start; only those after it move, by the one ';' that
    // was added.
    ShiftStarts(tailNode, 1);
    return TRUE;
}

void CRecipientEdit::ReplaceSelection(LPCWSTR text)
{
    int start = 0;
    int end = GetSel(&start);
    if (start < end)
        DeleteRange(start, end, TRUE, FALSE);
    // Each character rebuilds the text and sets the caret, and the next InsertChar reads that
    // caret. Null text simply deletes the selection.
    for (; text && *text; ++text)
        InsertChar(*text, FALSE);
}

// ---- Deleting ----------------------------------------------------------------------

int CRecipientEdit::DeleteFromToken(CRecipientToken *token, int start, int end, BOOL backspace, int *delta)
{
    *delta = 0;
    // The three cases are a range, Backspace and Delete, told apart by start != end and the
    // backspace flag. The result is the number of characters that left the text, while *delta is
    // how far a collapsed caret moves and is set only for Backspace.
    const int first = token->m_start;
    const int last = EndOf(token);
    const int length = token->GetLength();
    int removed = 0;
    if (start != end) {
        int from = std::max(start, first);
        int to = std::min(end, last);
        if (from >= to)
            return 0;
        // Touching a resolved recipient anywhere with a range removes it whole, so more characters
        // can go than the range covered.
        if (token->IsResolved()) {
            token->Clear();
            return length;
        }
        // The index stays the same in every round, because the remaining characters move down as
        // each one is removed.
        for (int i = from; i < to; ++i)
            DeleteCharAt(&token->m_chars, from - first);
        removed = to - from;
    } else if (backspace) {
        int pos = start;
        // The recipient that ends at the caret is the one to lose a character, not the one that
        // starts there. This is the mirror of the test for Delete below.
        if (!(first < pos && pos <= last))
            return 0;
        // Backspace takes a resolved recipient only from directly behind it.
        if (token->IsResolved()) {
            if (pos != last)
                return 0;
            token->Clear();
            *delta = -length;
            return length;
        }
        // Behind the ';' the character before it goes and the ';' stays. "ab;" with the caret at 3
        // becomes "a;" with the caret at 1, hence a delta of -2 for one character removed.
        if (pos == last && token->IsTerminated()) {
            if (length < 2)
                return 0;
            DeleteCharAt(&token->m_chars, length - 2);
            *delta = -2;
        } else {
            DeleteCharAt(&token->m_chars, pos - first - 1);
            *delta = -1;
        }
        removed = 1;
    } else {
        int pos = start;
        if (!(first <= pos && pos < last))
            return 0;
        if (token->IsResolved()) {
            if (pos != first)
                return 0;
            token->Clear();
            return length;
        }
        LIST_NODE *node = token->m_chars.FindIndex(pos - first);
        // Delete does not remove a ';', so two typed recipients are joined only by deleting a
        // range that holds it.
        if (!node || CharOf(node) == kSeparator)
            return 0;
        DeleteCharNode(&token->m_chars, node);
        removed = 1;
    }
    // When the last character goes, its ';' goes too and is counted. Deleting the 'a' of "a;"
    // therefore removes 2, and DeleteRange sees that the whole recipient is gone.
    if (token->m_chars.m_nCount == 1 && CharOf(token->m_chars.m_pHead) == kSeparator) {
        DeleteChars(&token->m_chars);
        ++removed;
    }
    return removed;
}

LRESULT CRecipientEdit::DeleteRange(int start, int end, BOOL backspace, BOOL letEditApply)
{
    // With no recipients the answer is 0 and the EDIT handles the key itself.
    if (!m_recipients.m_nCount)
        return 0;
    const bool collapsed = start == end;
    int caret = start;
    // A range that begins inside a resolved recipient takes all of it, so
    // the caret goes where that recipient began.
    if (!collapsed)
        if (CRecipientToken *cut = ResolvedAround(start))
            caret = cut->m_start;
    int removedTotal = 0;
    int deltaTotal = 0;
    for (LIST_NODE *node = m_recipients.m_pHead; node;) {
        // The next node and the old length are taken before the deletion, because this node may be
        // removed and its length is what tells whether it should be.
        LIST_NODE *next = node->pNext;
        CRecipientToken *token = TokenOf(node);
        const int length = token->GetLength();
        int delta = 0;
        int removed = DeleteFromToken(token, start, end, backspace, &delta);
        if (removed) {
            // The later recipients have just moved left, so the range moves with them. For 1 to 4
            // in "ab;cd;": the first loses "b;", the range becomes -1 to 2, the second now starts
            // at 1 and loses 'c'. That leaves "a" and "d;", which are joined to "ad;".
            start -= removed;
            end -= removed;
            ShiftStarts(node, -removed);
            if (removed >= length) {
                m_recipients.RemoveAt(node);
                delete token;
            }
            removedTotal += removed;
            deltaTotal += delta;
        }
        node = next;
    }
    // Only Backspace moves the caret. Delete leaves it where it is, and a range leaves it at the
    // start chosen above.
    if (backspace && collapsed)
        caret += deltaTotal;
    BOOL merged = MergeOpenRecipients();
    // Nothing could be deleted, as with Delete in front of a ';'. The answer 1 keeps the EDIT from
    // deleting it on its own.
    if (!removedTotal)
        return 1;
    // The EDIT may make the deletion itself only if its result would be the same: one character,
    // at the usual place, with no joining. A delta of -2 means it would have taken the ';' instead
    // of the character before it.
    if (removedTotal == 1 && deltaTotal != -2 && letEditApply && !merged)
        return 0;
    return UpdateText(caret, caret);
}

BOOL CRecipientEdit::MergeOpenRecipients()
{
    BOOL merged = FALSE;
    // The last recipient is not looked at, since it may stay open.
    for (LIST_NODE *node = m_recipients.m_pHead; node && node->pNext;) {
        CRecipientToken *token = TokenOf(node);
        if (token->IsTerminated()) {
            node = node->pNext;
            continue;
        }
        LIST_NODE *nextNode = node->pNext;
        CRecipientToken *next = TokenOf(nextNode);
        merged = TRUE;
        if (next->IsResolved()) {
            // A resolved recipient is never swallowed: the one before it
            // gets its ';' back.
            token->Terminate();
            // The added ';' lengthens the text, so those behind it move by one. Terminate may have
            // failed to allocate, hence the test first.
            if (token->IsTerminated())
                ShiftStarts(node, 1);
            node = nextNode;
            continue;
        }
        // The characters are copied because next deletes its own when it is freed. No start
        // changes, since the same text now belongs to one recipient. The loop stays on this node,
        // as the joined recipient may itself still be open.
        for (LIST_NODE *ch = next->m_chars.m_pHead; ch; ch = ch->pNext) {
            auto *copy = new (std::nothrow) CRecipientChar(static_cast<CRecipientChar *>(ch->data)->m_ch);
            if (copy && !token->m_chars.InsertAfter(nullptr, copy))
                delete copy;
        }
        m_recipients.RemoveAt(nextNode);
        delete next;
    }
    return merged;
}

// ---- Caret movement ------------------------------------------------------------

LRESULT CRecipientEdit::OnArrowKey(UINT key)
{
    if (!m_hEdit)
        return 0;
    const int caret = GetSel(nullptr);
    const bool back = key == VK_LEFT || key == VK_UP;
    // At the ends of the text there is nothing to jump over, and 0 leaves the key to the EDIT.
    if ((back && caret == 0) || (!back && caret >= GetTextLength()))
        return 0;
    LIST_NODE *leftNode = nullptr;
    LIST_NODE *rightNode = nullptr;
    FindTokenAt(caret, &leftNode, &rightNode);
    CRecipientToken *left = TokenOf(leftNode);
    CRecipientToken *right = TokenOf(rightNode);
    int target = -1;

    if (key == VK_LEFT || key == VK_RIGHT) {
        // From inside, the caret goes to the near edge. From an edge it jumps the whole length:
        // with a resolved recipient of 11 characters starting at 3, Right at 3 gives 14 and Left
        // at 14 gives 3.
        if (leftNode && leftNode == rightNode && left->IsResolved())
            target = key == VK_LEFT ? left->m_start : EndOf(left);
        else if (key == VK_LEFT && left && left->IsResolved())
            target = caret - left->GetLength();
        else if (key == VK_RIGHT && right && right->IsResolved())
            target = caret + right->GetLength();
    } else if (key == VK_DOWN) {
        int line = LineFromChar(caret);
        int next = int(SendMessageW(m_hEdit, EM_LINEINDEX, WPARAM(line + 1), 0));
        if (next < 0)
            return 0;
        // The same column on the next line: with line starts 0 and 20, a caret at 5 would land at
        // 25. A line number past the last gives a negative index, which returned above.
        int below = caret + (next - int(SendMessageW(m_hEdit, EM_LINEINDEX, WPARAM(line), 0)));
        // A resolved recipient that starts at the caret and runs on to a later line is passed as a
        // whole. Otherwise only a landing place inside a resolved recipient is corrected, to its
        // start if that is already on a lower line, else to its end, so that the caret does leave
        // the line.
        if (right && right->IsResolved() && LineFromChar(EndOf(right)) > line) {
            target = EndOf(right);
        } else if (CRecipientToken *under = ResolvedAround(below)) {
            target = LineFromChar(under->m_start) > line ? under->m_start : EndOf(under);
        }
    } else if (key == VK_UP) {
        int line = LineFromChar(caret);
        if (line <= 0)
            return 0;
        int previous = int(SendMessageW(m_hEdit, EM_LINEINDEX, WPARAM(line - 1), 0));
        int above = caret - (int(SendMessageW(m_hEdit, EM_LINEINDEX, WPARAM(line), 0)) - previous);
        if (left && left->IsResolved() && LineFromChar(left->m_start) < line) {
            target = left->m_start;
        } else if (CRecipientToken *over = ResolvedAround(above)) {
            target = LineFromChar(EndOf(over)) < line ? EndOf(over) : over->m_start;
        }
    }
    // -1 means no resolved recipient is in the way, and the EDIT moves the caret itself.
    if (target < 0)
        return 0;
    SetSel(target, target);
    return 1;
}

// ---- Pen ---------------------------------------------------------------------------

LRESULT CRecipientEdit::OnPenDown(LPARAM lParam)
{
    int pos = LOWORD(SendMessageW(m_hEdit, EM_CHARFROMPOS, 0, lParam));
    if (pos == 0xFFFF)
        return 1;
    // A tap inside a resolved recipient selects all of it and keeps the message from the EDIT,
    // which would put a caret in the middle. Both edges are kept as the anchor, so a drag in
    // either direction still covers it.
    if (CRecipientToken *token = ResolvedAround(pos)) {
        m_anchorStart = token->m_start;
        m_anchorEnd = EndOf(token);
        SetSel(m_anchorStart, m_anchorEnd);
        return 1;
    }
    // In typed text the anchor is a single point and the EDIT places the caret.
    m_anchorStart = m_anchorEnd = pos;
    return 0;
}

LRESULT CRecipientEdit::OnPenMove(LPARAM lParam)
{
    int pos = LOWORD(SendMessageW(m_hEdit, EM_CHARFROMPOS, 0, lParam));
    if (pos == 0xFFFF)
        return 1;
    // A drag takes in resolved recipients whole. With the anchor at 10 to 20 and the pen inside
    // one from 20 to 31, the selection becomes 10 to 31.
    if (CRecipientToken *token = ResolvedAround(pos)) {
        int start = token->m_start;
        int end = EndOf(token);
        if (start == m_anchorStart && end == m_anchorEnd)
            SetSel(start, end);
        else if (pos > m_anchorEnd)
            SetSel(m_anchorStart, end);
        else if (pos < m_anchorStart)
            SetSel(start, m_anchorEnd);
        else
            return 0;
        return 1;
    }
    if (pos > m_anchorEnd)
        SetSel(m_anchorStart, pos);
    else if (pos < m_anchorStart)
        SetSel(pos, m_anchorEnd);
    else
        return 0;
    return 1;
}

// ---- Clipboard ---------------------------------------------------------------------

LRESULT CRecipientEdit::OnCut()
{
    int start = 0;
    int end = GetSel(&start);
    // The EDIT cuts first, because it fills the clipboard from its own selection, which a rebuild
    // by the model would lose. start and end were read before for the same reason.
    CallWindowProcW(m_editProc ? m_editProc : g_editProc, m_hEdit, WM_CUT, 0, 0);
    if (start < end)
        DeleteRange(start, end, TRUE, TRUE);
    return 1;
}

LRESULT CRecipientEdit::OnPaste()
{
    if (!OpenClipboard(m_hEdit))
        return 0;
    CString text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
        text = static_cast<LPCWSTR>(block);
    CloseClipboard();
    if (text.IsEmpty())
        return 0;
    // The model rebuilds the text, whatever the pasted characters do.
    int start = 0;
    int end = GetSel(&start);
    if (start < end)
        DeleteRange(start, end, TRUE, FALSE);
    for (int i = 0; i < text.GetLength(); ++i)
        InsertChar(text[i], FALSE);
    return 1;
}

// ---- Input method ------------------------------------------------------------------

void CRecipientEdit::FreeComposition()
{
    // Leaves no text and a count of 0, and may be called with nothing stored.
    delete[] m_compositionText;
    m_compositionText = nullptr;
    m_compositionBytes = 0;
}

void CRecipientEdit::OnImeStart()
{
    m_compositionBytes = 0;
    int start = 0;
    int end = GetSel(&start);
    if (start < end)
        DeleteRange(start, end, TRUE, FALSE);
    FreeComposition();
    // Remembered because the caret may move while the input method composes; OnImeEnd puts the
    // result back at this position.
    GetSel(&m_imeInsertPos);
}

void CRecipientEdit::OnImeComposition(LPARAM lParam)
{
    // Only finished text is collected, the result string before its reading. Messages about text
    // still being composed return here and go on to the EDIT.
    DWORD kind = 0;
    if (DWORD(lParam) & GCS_RESULTSTR)
        kind = GCS_RESULTSTR;
    else if (DWORD(lParam) & GCS_RESULTREADSTR)
        kind = GCS_RESULTREADSTR;
    if (!kind)
        return;
    HIMC context = ImmGetContext(m_hEdit);
    if (!context)
        return;
    LONG bytes = ImmGetCompositionStringW(context, kind, nullptr, 0);
    if (bytes >= 0) {
        // The lengths are in bytes and one character is added for the ending null. 6 bytes give a
        // buffer of 4 characters, with the null at index 3.
        auto *text = new (std::nothrow) WCHAR[size_t(bytes) / sizeof(WCHAR) + 1];
        if (text) {
            LONG read = bytes ? ImmGetCompositionStringW(context, kind, text, DWORD(bytes)) : 0;
            // A negative value reports an error and is taken as no text, so that it cannot become
            // an index.
            read = std::max<LONG>(read, 0);
            text[size_t(read) / sizeof(WCHAR)] = 0;
            FreeComposition();
            m_compositionText = text;
            m_compositionBytes = int(read);
        }
    }
    ImmReleaseContext(m_hEdit, context);
    // A result came without a start message. The end message is posted to this window with the
    // caret in lParam, so OnImeEnd runs after the EDIT is done with the present message.
    if (m_imeInsertPos == -1) {
        int start = 0;
        GetSel(&start);
        PostMessageW(m_hEdit, WM_IME_ENDCOMPOSITION, 0, LPARAM(start));
    }
}

void CRecipientEdit::OnImeEnd(LPARAM lParam)
{
    if (!m_compositionText)
        return;
    // The stored position wins, and lParam counts only for the message posted by OnImeComposition.
    // The position is set back to -1 so that it serves one composition.
    int pos = m_imeInsertPos != -1 ? m_imeInsertPos : int(lParam);
    m_imeInsertPos = -1;
    SetSel(pos, pos);
    int count = m_compositionBytes / int(sizeof(WCHAR));
    for (int i = 0; i < count; ++i)
        InsertChar(m_compositionText[i], FALSE);
    FreeComposition();
    if (m_hOwner)
        PostMessageW(m_hOwner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hEdit), EN_CHANGE), 0);
    // Rebuilds once more even if the model took none of the characters, so that text the EDIT
    // inserted on its own does not stay.
    int start = 0;
    int end = GetSel(&start);
    UpdateText(start, end);
}

// ---- The recipients ----------------------------------------------------------------

void CRecipientEdit::DeleteAllRecipients()
{
    for (LIST_NODE *node = m_recipients.m_pHead; node; node = node->pNext)
        delete TokenOf(node);
    m_recipients.RemoveAll();
}

BOOL CRecipientEdit::GetRecipients(CString *out, int field)
{
    if (!out)
        return FALSE;
    out->Empty();
    // An empty field adds nothing, not even a ';'. A list of names can therefore have fewer
    // entries than the list of addresses, and positions in the two need not match.
    for (LIST_NODE *node = m_recipients.m_pHead; node; node = node->pNext)
        *out += WithSeparator(TokenOf(node)->GetField(field));
    return !out->IsEmpty();
}

int CRecipientEdit::GetTokenCount()
{
    return m_recipients.m_nCount;
}

BOOL CRecipientEdit::HasInvalidRecipient()
{
    for (LIST_NODE *node = m_recipients.m_pHead; node; node = node->pNext)
        if (!TokenOf(node)->IsValid())
            return TRUE;
    return FALSE;
}

BOOL CRecipientEdit::Resolve(CRecipientToken *token, BOOL *empty)
{
    *empty = FALSE;
    // TRUE means the recipient is resolved on return. FALSE with *empty set means that nothing was
    // left of it and the caller should remove it; FALSE alone means it stays as typed text, closed
    // with ';'.
    if (token->IsResolved())
        return TRUE;
    CString text = WithSeparator(token->GetTypedText());
    CString address;
    CString name;
    // Text that already carries a name is taken apart first, before Normalize would strip the
    // spaces from the name. With name Ann and address 123 the field shows "Ann"<123>; and keeps
    // 123; as the address.
    if (Addr_SplitNameAndAddress(text, &address, &name)) {
        DeleteChars(&token->m_chars);
        token->m_address = WithSeparator(address);
        token->m_name = name;
        token->m_display.Format(u"\"%s\"<%s>;", static_cast<LPCWSTR>(name), static_cast<LPCWSTR>(address));
        return TRUE;
    }
    token->Normalize();
    if (!token->m_chars.m_nCount) {
        *empty = TRUE;
        return FALSE;
    }
    // text was read before Normalize, so it still has its spaces and a tag that contains spaces
    // can match. m_name stays empty in this case.
    if (SameText(text, token->m_alphaTag) && !token->m_alphaDisplay.IsEmpty()) {
        DeleteChars(&token->m_chars);
        token->m_address = token->m_alphaTag;
        token->m_display = token->m_alphaDisplay;
        return TRUE;
    }
    CString formatted;
    // Looks for a contact last. The formatted text must also split into name and address,
    // otherwise the recipient stays as typed.
    if (Addr_FormatWithContactNames(text, &formatted, TRUE, TRUE) &&
        Addr_SplitNameAndAddress(formatted, &address, &name)) {
        DeleteChars(&token->m_chars);
        token->m_address = WithSeparator(address);
        token->m_name = name;
        token->m_display.Format(u"\"%s\"<%s>;", static_cast<LPCWSTR>(name), static_cast<LPCWSTR>(address));
        return TRUE;
    }
    token->Terminate();
    return FALSE;
}

BOOL CRecipientEdit::ResolveAll(BOOL)
{
    if (!m_recipients.m_nCount)
        return FALSE;
    // Kept for comparison, so that the EDIT is rewritten, and its owner told, only if the visible
    // text changed.
    CString before = BuildText();
    for (LIST_NODE *node = m_recipients.m_pHead; node;) {
        LIST_NODE *next = node->pNext;
        CRecipientToken *token = TokenOf(node);
        const int length = token->GetLength();
        BOOL empty = FALSE;
        Resolve(token, &empty);
        if (empty) {
            // Uses the length from before Resolve, since Normalize has already emptied the
            // recipient.
            ShiftStarts(node, -length);
            m_recipients.RemoveAt(node);
            delete token;
        } else {
            // The difference may be negative, for example when Normalize removed spaces. It also
            // covers the ';' that Terminate adds.
            ShiftStarts(node, token->GetLength() - length);
        }
        node = next;
    }
    // The EDIT keeps showing what the model holds.
    if (m_hEdit && !SameText(BuildText(), before)) {
        int start = 0;
        int end = GetSel(&start);
        UpdateText(start, end);
    }
    return TRUE;
}

void CRecipientEdit::ParseEntry(const CString &entry, BOOL noLookup, CString *address, CString *name)
{
    // A name written in the entry wins and no contact is looked up.
    if (Addr_SplitNameAndAddress(entry, address, name))
        return;
    *address = entry;
    // From here the entry is a complete answer without a name, so the later returns need set
    // nothing.
    name->Empty();
    if (noLookup)
        return;
    CONTACT_INFO info;
    if (Addr_IsEmail(entry)) {
        if (!Contact_FindByEmail(entry, &info))
            return;
        *name = info.name;
        // Takes over the contact's own spelling of the address where only the case differs.
        for (const CString *stored : {&info.email1, &info.email2, &info.email3})
            if (!stored->IsEmpty() && lstrcmpiW(*stored, entry) == 0)
                *address = *stored;
    } else if (Addr_IsValidPhoneOrDotted(entry, TRUE, -1, -1)) {
        // The second lookup, with the flag TRUE, runs only if the first finds nobody.
        if (Contact_FindByPhone(entry, &info, FALSE) || Contact_FindByPhone(entry, &info, TRUE))
            *name = info.name;
    }
}

BOOL CRecipientEdit::AppendRecipient(const CString &address, const CString &name, BOOL format)
{
    auto *token = new (std::nothrow) CRecipientToken;
    if (!token)
        return FALSE;
    // A new recipient goes to the end, so no other start has to move. The one before it must be
    // closed already, or their texts would run together.
    token->m_start = GetTextLength();
    // A name makes the recipient resolved at once; without one the address goes in as typed
    // characters.
    if (!name.IsEmpty()) {
        token->m_address = WithSeparator(address);
        // The tag's own display text is used only when format is FALSE, and only if the address is
        // the tag. Otherwise the name and the address are written out, without a second ';'.
        if (!format && SameText(token->m_address, token->m_alphaTag) && !token->m_alphaDisplay.IsEmpty()) {
            token->m_display = token->m_alphaDisplay;
        } else {
            token->m_name = name;
            token->m_display.Format(u"\"%s\"<%s>;", static_cast<LPCWSTR>(name),
                                    static_cast<LPCWSTR>(WithoutSeparator(address)));
        }
    } else {
        // IsFull is asked again before each character, because the limit can change as the text
        // stops looking like a phone number. Characters past the limit are dropped.
        for (int i = 0; i < address.GetLength(); ++i) {
            WCHAR ch = Str_FullWidthCharToAscii(address[i]);
            // ';' only ever closes a recipient.
            if (ch == kSeparator || token->IsFull())
                continue;
            token->InsertCharAt(ch, EndOf(token), FALSE);
        }
        token->Terminate();
    }
    // One test for several failures: an empty address, a ';' that could not be allocated, or a
    // list that took no node. The recipient is still owned here and is deleted.
    if (!token->GetLength() || !token->IsTerminated() || !m_recipients.InsertAfter(nullptr, token)) {
        delete token;
        return FALSE;
    }
    return TRUE;
}

BOOL CRecipientEdit::SetRecipients(const CString &list, BOOL refreshOnly, BOOL noLookup)
{
    // Only writes the model's text to the EDIT again, keeping the selection; list is not looked
    // at.
    if (refreshOnly) {
        int start = 0;
        int end = GetSel(&start);
        return UpdateText(start, end);
    }
    // An empty list changes nothing; the recipients already there stay.
    if (list.IsEmpty())
        return FALSE;
    DeleteAllRecipients();
    CString alphaTag;
    CString alphaDisplay;
    Config_GetAlphaTag(&alphaTag, &alphaDisplay);
    CString source = WithSeparator(list);
    int from = 0;
    // Each round takes the text between two ';', and the one added at the end closes the last
    // entry. "a;;b" becomes "a;;b;" and gives "a", an empty entry that is skipped, and "b".
    for (int at = source.Find(kSeparator); at >= 0; from = at + 1, at = source.Find(kSeparator, from)) {
        CString entry = source.Mid(from, at - from);
        if (entry.IsEmpty())
            continue;
        // The display text is recognised before ParseEntry, which would take it for an address.
        // The recipient gets the tag behind it instead.
        if (!alphaDisplay.IsEmpty() && SameText(entry, alphaDisplay)) {
            AppendRecipient(alphaTag, alphaDisplay, FALSE);
            continue;
        }
        CString address;
        CString name;
        ParseEntry(entry, noLookup, &address, &name);
        AppendRecipient(address, name, TRUE);
    }
    return UpdateText(-1, -1);
}

BOOL CRecipientEdit::AddRecipient(const CString &address, const CString &name, BOOL ownAlphaTag)
{
    if (IsRecipientLimitReached(1))
        return FALSE;
    if (!ownAlphaTag && address.IsEmpty())
        return FALSE;
    CString added = address;
    CString shown = name;
    if (ownAlphaTag)
        Config_GetAlphaTag(&added, &shown);
    // Closes or resolves what has been typed so far and removes empty recipients. Without this an
    // open last recipient would run into the new one.
    ResolveAll(FALSE);
    // format is FALSE for the own tag, which lets AppendRecipient show its display text instead of
    // name and address.
    AppendRecipient(added, shown, !ownAlphaTag);
    return UpdateText(-1, -1);
}
