// CPointerList: a doubly linked list of untyped pointers. Nodes come from
// blocks of m_nBlockSize nodes and are recycled through a free list; every
// block goes back to the heap at once when the list becomes empty. The list
// never owns what its data pointers point at. Owners read the fields
// directly (m_nCount, m_pHead, ...), so they are public, in their order.
#pragma once

#include "platform/windows.h"

struct LIST_NODE {
    LIST_NODE *pNext;
    LIST_NODE *pPrev;
    void *data;
};

class CPointerList {
public:
    explicit CPointerList(int blockSize = 10);
    ~CPointerList();
    CPointerList(const CPointerList &) = delete;
    CPointerList &operator=(const CPointerList &) = delete;

    // A node with the given links, cleared data and the count raised; the
    // caller links it in. Null when no block could be allocated.
    LIST_NODE *NewNode(LIST_NODE *prev, LIST_NODE *next);
    // After node, or at the tail when node is null.
    LIST_NODE *InsertAfter(LIST_NODE *node, void *data);
    // Before node, or at the head when node is null.
    LIST_NODE *InsertBefore(LIST_NODE *node, void *data);
    void RemoveAt(LIST_NODE *node);
    // Data of the first node, which is removed; callers test m_nCount first.
    void *RemoveHead();
    void RemoveAll();
    // Node i from the head; null when out of range or a node is unreadable.
    LIST_NODE *FindIndex(int index) const;

    LIST_NODE *m_pHead = nullptr;
    LIST_NODE *m_pTail = nullptr;
    int m_nCount = 0;
    LIST_NODE *m_pFree = nullptr;
    // Each block's first word points at the block allocated before it.
    void *m_pBlocks = nullptr;
    int m_nBlockSize;
};
