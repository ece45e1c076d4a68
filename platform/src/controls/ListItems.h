// The rows of a list box and of a combo box's list: texts with their item
// data, the one selection and the first visible row. Indexes out of range
// answer LB_ERR and change nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/user.h"

namespace plat::controls {

class ListItems {
public:
    int Count() const { return int(m_items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }

    // Sorted: after the last row not greater by lstrcmpiW, so an equal text
    // goes after its equals; otherwise at the end. The index, or LB_ERRSPACE.
    int Add(LPCWSTR text, bool sorted);
    // At index, -1 for the end; never sorted.
    int Insert(int index, LPCWSTR text);
    // The rows left, or LB_ERR.
    int Delete(int index);
    void Reset();

    const std::u16string &Text(int index) const { return m_items[size_t(index)].text; }
    LPARAM Data(int index) const { return m_items[size_t(index)].data; }
    void SetData(int index, LPARAM data) { m_items[size_t(index)].data = data; }

    // The first row after `start` (-1: from the first) whose text begins
    // with `text`, or equals it, without case, going round; LB_ERR when none.
    int Find(int start, LPCWSTR text, bool exact) const;

    int Selection() const { return m_selection; }
    // -1 clears it.
    void Select(int index) { m_selection = Valid(index) ? index : -1; }

    int Top() const { return m_top; }
    // Kept so that a page of `visible` rows stays filled where it can.
    void SetTop(int top, int visible);

private:
    struct Item {
        std::u16string text;
        LPARAM data = 0;
    };

    void Placed(int index);

    std::vector<Item> m_items;
    int m_selection = -1;
    int m_top = 0;
};

}  // namespace plat::controls
