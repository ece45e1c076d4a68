// The EDIT's text: the limit, the breaks the caret steps over, and the one
// change it can undo.
#include <algorithm>

#include "controls/Edit.h"

namespace plat::controls::edit {

namespace {

// A cut insertion never ends between CR and LF nor inside a surrogate pair.
std::u16string_view CutTo(std::u16string_view insertion, size_t room)
{
    std::u16string_view kept = insertion.substr(0, room);
    // Replace calls this only when the insertion is longer than room, so insertion[room] exists
    // and is the first character cut off. With room for 2, "a", CR, LF keeps just "a".
    if (!kept.empty() && ((kept.back() == u'\r' && insertion[room] == u'\n') || IsHighSurrogate(kept.back())))
        kept.remove_suffix(1);
    return kept;
}

}  // namespace

void EditText::Set(std::u16string text)
{
    m_text = std::move(text);
    m_undo.reset();
    m_modified = false;
}

EditText::Replaced EditText::Replace(size_t start, size_t end, std::u16string_view insertion, UndoKind undo)
{
    start = std::min(start, m_text.size());
    end = std::clamp(end, start, m_text.size());
    const size_t removed = end - start;
    const size_t kept = m_text.size() - removed;
    // Text already over the limit leaves no room, and comparing first keeps the unsigned
    // subtraction from wrapping. With a limit of 10 and 2 of 9 characters replaced, 7 stay and 3
    // fit.
    const size_t room = m_limit > kept ? m_limit - kept : 0;
    Replaced result;
    if (insertion.size() > room) {
        insertion = CutTo(insertion, room);
        result.truncated = true;
    }
    // The undo and the modified flag stay as they were; truncated may still be set, when the limit
    // let nothing in.
    if (removed == 0 && insertion.empty())
        return result;

    // Typing right where the recorded insertion ends joins it: a record at 3 with 2 characters
    // takes in typing at 5, so one undo removes the whole run. Typing elsewhere or over a
    // selection starts a new record.
    if (undo == UndoKind::Typing && m_undo && removed == 0 && m_undo->start + m_undo->inserted == start)
        m_undo->inserted += insertion.size();
    else if (undo == UndoKind::Forget)
        m_undo.reset();
    else
        m_undo = UndoRecord{start, m_text.substr(start, removed), insertion.size()};

    // The record copies the removed characters, so it has to be made before they are overwritten
    // here.
    m_text.replace(start, removed, insertion);
    m_modified = true;
    result.inserted = insertion.size();
    result.changed = true;
    return result;
}

void EditText::SetLimit(size_t limit)
{
    m_limit = limit == 0 ? kLargestLimit : std::min(limit, kLargestLimit);
}

bool EditText::Undo(size_t *start, size_t *end)
{
    if (!m_undo)
        return false;
    UndoRecord last = std::move(*m_undo);
    std::u16string inserted = m_text.substr(last.start, last.inserted);
    m_text.replace(last.start, last.inserted, last.removed);
    // The reverse of the change just undone, so a second Undo redoes it: undoing "ab" typed at 3
    // records start 3, removed "ab", inserted 0. The limit is not consulted.
    m_undo = UndoRecord{last.start, std::move(inserted), last.removed.size()};
    m_modified = true;
    *start = last.start;
    *end = last.start + last.removed.size();
    return true;
}

bool IsBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

size_t StepBack(std::u16string_view text, size_t pos)
{
    pos = std::min(pos, text.size());
    if (pos == 0)
        return 0;
    if (pos >= 2 && text[pos - 2] == u'\r' && text[pos - 1] == u'\n')
        return pos - 2;
    return pos - 1;
}

size_t StepForward(std::u16string_view text, size_t pos)
{
    if (pos >= text.size())
        return text.size();
    if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
        return pos + 2;
    return pos + 1;
}

std::u16string_view FirstLine(std::u16string_view text)
{
    size_t end = 0;
    while (end < text.size() && !IsBreak(text[end]))
        ++end;
    return text.substr(0, end);
}

}  // namespace plat::controls::edit
