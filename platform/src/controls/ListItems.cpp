/*
 * Keeps the rows in one vector, with the selection and the top row held as plain indexes into it.
 * Add only picks a position and leaves the insertion to Insert, so both share its range check and
 * its LB_ERRSPACE answer. Insert and Delete then shift the selection.
 */
#include "controls/ListItems.h"

#include <algorithm>
#include <new>

#include "platform/wstring.h"

namespace plat::controls {

namespace {

std::u16string TextOrEmpty(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

bool StartsWith(const std::u16string &text, const std::u16string &prefix)
{
    return prefix.size() <= text.size() && _wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

int ListItems::Add(LPCWSTR text, bool sorted)
{
    std::u16string value = TextOrEmpty(text);
    int index = Count();
    if (sorted) {
        auto after = std::find_if(m_items.begin(), m_items.end(), [&](const Item &item) {
            return lstrcmpiW(item.text.c_str(), value.c_str()) > 0;
        });
        index = int(after - m_items.begin());
    }
    return Insert(index, value.c_str());
}

int ListItems::Insert(int index, LPCWSTR text)
{
    if (index == -1)
        index = Count();
    if (index < 0 || index > Count())
        return LB_ERR;
    try {
        m_items.insert(m_items.begin() + index, Item{TextOrEmpty(text), 0});
    } catch (const std::bad_alloc &) {
        return LB_ERRSPACE;
    }
    // Reached only once the row is in, so a failed insertion leaves the selection alone.
    Placed(index);
    return index;
}

// The selection stays on its row when a row goes in before it.
void ListItems::Placed(int index)
{
    // With nothing selected, -1 is below every valid index and stays -1.
    if (m_selection >= index)
        ++m_selection;
}

int ListItems::Delete(int index)
{
    if (!Valid(index))
        return LB_ERR;
    m_items.erase(m_items.begin() + index);
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    // The top stays on an existing row, or 0 once the list is empty.
    m_top = std::min(m_top, std::max(Count() - 1, 0));
    return Count();
}

void ListItems::Reset()
{
    m_items.clear();
    m_selection = -1;
    m_top = 0;
}

int ListItems::Find(int start, LPCWSTR text, bool exact) const
{
    if (start < -1 || start >= Count())
        start = -1;
    std::u16string wanted = TextOrEmpty(text);
    // With 5 rows and start 3 this tries 4, 0, 1, 2, then 3 itself last; an empty list never
    // reaches the modulo.
    for (int n = 1; n <= Count(); ++n) {
        int index = (start + n) % Count();
        const std::u16string &candidate = Text(index);
        if (exact ? lstrcmpiW(candidate.c_str(), wanted.c_str()) == 0 : StartsWith(candidate, wanted))
            return index;
    }
    return LB_ERR;
}

void ListItems::SetTop(int top, int visible)
{
    // 10 rows with 4 visible give 6 at most; a page under one row counts as one.
    int highest = std::max(Count() - std::max(visible, 1), 0);
    m_top = std::clamp(top, 0, highest);
}

}  // namespace plat::controls
