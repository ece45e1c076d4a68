/*
 * Ties a recipient field to the window that owns it: the limit query, focus changes and keys that
 * leave the field travel to m_hOwner as messages, while caret movement inside the text stays with
 * CRecipientEdit. HasPane comes before each message, so the field also works when the owner is
 * absent or already destroyed. The key handlers return 1 for a key that is dealt with here and
 * otherwise return what OnArrowKey answers.
 */
#include "forms/compose/HeaderRecipientEdit.h"

#include "forms/compose/ComposeMessages.h"

namespace {

// Whether the list still holds the recipient; a remembered one may have been
// freed, so it is compared, never read.
bool StillListed(const CPointerList &list, const CRecipientToken *token)
{
    if (!token)
        return false;
    for (LIST_NODE *node = list.m_pHead; node; node = node->pNext)
        if (node->data == token)
            return true;
    return false;
}

}  // namespace

BOOL CHeaderRecipientEdit::HasPane() const
{
    return m_hOwner && ::IsWindow(m_hOwner);
}

void CHeaderRecipientEdit::ShowCaret()
{
    // Posted, so the owner handles it after the current key: HandleArrowKey asks for the caret
    // first and moves it afterwards.
    if (HasPane())
        ::PostMessageW(m_hOwner, WM_MMS_SHOW_CARET, 0, reinterpret_cast<LPARAM>(m_hEdit));
}

BOOL CHeaderRecipientEdit::Attach(HWND edit)
{
    if (!::IsWindow(edit))
        return FALSE;
    return CRecipientEdit::Attach(edit);
}

BOOL CHeaderRecipientEdit::SetInputClass(void *value)
{
    if (!value)
        return FALSE;
    return CRecipientEdit::SetInputClass(value);
}

BOOL CHeaderRecipientEdit::ResolveAll(BOOL keepCaret)
{
    if (!keepCaret)
        return CRecipientEdit::ResolveAll(keepCaret);
    LIST_NODE *left = nullptr;
    LIST_NODE *right = nullptr;
    int start = 0;
    // The neighbours must be noted before the base class resolves, because resolving can replace
    // recipients and change their positions.
    FindTokenAt(GetSel(&start), &left, &right);
    const CRecipientToken *before = left ? static_cast<const CRecipientToken *>(left->data) : nullptr;
    const CRecipientToken *after = right ? static_cast<const CRecipientToken *>(right->data) : nullptr;

    const BOOL result = CRecipientEdit::ResolveAll(keepCaret);
    int caret = 0;
    // A recipient starting at 5 with 8 characters puts the caret at 13. If neither neighbour
    // survived, the caret goes to 0.
    if (StillListed(m_recipients, before))
        caret = before->m_start + before->GetLength();
    else if (StillListed(m_recipients, after))
        caret = after->m_start;
    UpdateText(caret, caret);
    return result;
}

BOOL CHeaderRecipientEdit::IsRecipientLimitReached(int kind)
{
    if (!HasPane())
        return FALSE;
    if (kind != 1)
        return TRUE;
    // Stays FALSE when the owner does not answer. The owner writes through these pointers to local
    // variables, so the query must be sent, never posted.
    BOOL reached = FALSE;
    int count = 0;  // no message: the user is typing
    ::SendMessageW(m_hOwner, WM_MMS_RECIPIENT_LIMIT_QUERY, reinterpret_cast<WPARAM>(&reached),
                   reinterpret_cast<LPARAM>(&count));
    return reached;
}

LRESULT CHeaderRecipientEdit::OnSetFocus(WPARAM, LPARAM)
{
    if (HasPane())
        ::SendMessageW(m_hOwner, WM_MMS_RECIPIENT_FOCUS, 1, reinterpret_cast<LPARAM>(m_hEdit));
    return 0;
}

LRESULT CHeaderRecipientEdit::OnKillFocus(WPARAM, LPARAM)
{
    if (HasPane())
        ::SendMessageW(m_hOwner, WM_MMS_RECIPIENT_FOCUS, 0, reinterpret_cast<LPARAM>(m_hEdit));
    return 0;
}

LRESULT CHeaderRecipientEdit::HandleReturnKey(UINT, LPARAM lParam)
{
    if (HasPane())
        ::SendMessageW(m_hOwner, WM_KEYDOWN, VK_RETURN, lParam);
    return 1;
}

LRESULT CHeaderRecipientEdit::HandleArrowKey(UINT key, LPARAM lParam)
{
    if (key == VK_LEFT || key == VK_RIGHT) {
        ShowCaret();
        return OnArrowKey(key);
    }
    if (key != VK_UP && key != VK_DOWN)
        return OnArrowKey(key);
    const int lines = int(::SendMessageW(m_hEdit, EM_GETLINECOUNT, 0, 0));
    if (lines > 1) {
        int start = 0;
        const int caret = GetSel(&start);
        const int secondLine = int(::SendMessageW(m_hEdit, EM_LINEINDEX, 1, 0));
        const int lastLine = int(::SendMessageW(m_hEdit, EM_LINEINDEX, WPARAM(lines - 1), 0));
        // With lines starting at 0, 20 and 40, a caret at 25 stays in the field for both keys, Up
        // from 5 goes to the owner, and so does Down from 45.
        if ((key == VK_UP && caret >= secondLine) || (key == VK_DOWN && caret < lastLine)) {
            ShowCaret();
            return OnArrowKey(key);
        }
    }
    if (HasPane())
        ::SendMessageW(m_hOwner, WM_KEYDOWN, key, lParam);
    return 1;
}

LRESULT CHeaderRecipientEdit::HandleEscapeKey(UINT, LPARAM)
{
    return 1;
}

LRESULT CHeaderRecipientEdit::HandleTabKey(UINT, LPARAM)
{
    int start = 0;
    const int end = GetSel(&start);
    if (start != end)
        SetSel(end, end);
    // Sent straight to the owner and not through HandleArrowKey, so Tab leaves the field even from
    // the first of several lines.
    if (HasPane())
        ::SendMessageW(m_hOwner, WM_KEYDOWN, VK_DOWN, 0);
    return 1;
}
