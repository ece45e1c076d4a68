// CStringList: texts in insertion order, as the quick texts and the reply
// texts are kept, and the small binary file they are saved in: the marker
// byte 0xEF, then per text a 32-bit character count and its UTF-16LE
// characters without a terminator, to the end of the file. Empty texts are
// never written.
#pragma once

#include "core/text/CString.h"
#include "core/text/PointerList.h"

class CStringList {
public:
    CStringList() = default;
    ~CStringList();
    CStringList(const CStringList &) = delete;
    CStringList &operator=(const CStringList &) = delete;

    // A node after the tail holding a copy of text; null when memory is short.
    LIST_NODE *AddTail(const CString &text);
    // Frees every text and node; the list is empty and usable again.
    void RemoveAll();
    // 1 when added: 0 for a null text or one already listed in the same
    // letter case.
    BOOL AddUnique(LPCWSTR text);
    // Unlinks a node of this list and frees its text; the last node's removal
    // frees every node block, as RemoveAll does. A null node does nothing.
    void RemoveNode(LIST_NODE *node);
    // Writes every non-empty text in order. The file is replaced only when
    // every write succeeded, so a failed save leaves the old list; 1 then.
    BOOL SaveToFile(LPCWSTR path) const;
    // Appends the file's texts; 1 when the whole file was read. A file not
    // starting with the marker appends nothing; a damaged one keeps the texts
    // before the damage, and a text the file ends inside is kept as far as
    // it goes.
    BOOL LoadFromFile(LPCWSTR path);

    int GetCount() const { return m_nodes.m_nCount; }
    LIST_NODE *GetHead() const { return m_nodes.m_pHead; }
    // The text a node of this list holds.
    static const CString &GetText(const LIST_NODE *node) { return *static_cast<const CString *>(node->data); }

private:
    // A node from the block allocator with its links set and an empty text;
    // the caller links it in. Null when memory is short.
    LIST_NODE *NewNode(LIST_NODE *previous, LIST_NODE *next);

    // The nodes' data are the texts, which the list owns.
    CPointerList m_nodes{10};
};

// 1 when a node of the list other than skipNode holds text (same letter
// case); 0 for a null or empty list or a null text.
BOOL List_ContainsText(const CStringList *list, LPCWSTR text, const LIST_NODE *skipNode);
