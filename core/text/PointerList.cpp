/*
 * Keeps a doubly linked list whose nodes are carved out of malloc blocks. The insert methods take
 * a node from NewNode, which refills the free list when it is empty, and then link it to its
 * neighbours or to the list's ends. RemoveAt puts the node back on the free list, and removing the
 * last one releases the blocks through RemoveAll, so no node pointer may be used after that.
 */
#include "core/text/PointerList.h"

#include <cstdlib>

#include "core/text/CString.h"
#include "core/text/StringFunctions.h"

namespace {

// A block is this chain word followed by the nodes.
struct NODE_BLOCK {
    NODE_BLOCK *pPrevBlock;
    LIST_NODE *Nodes() { return reinterpret_cast<LIST_NODE *>(this + 1); }
};
// The nodes start right behind the chain word, so its size must preserve their alignment.
static_assert(sizeof(NODE_BLOCK) % alignof(LIST_NODE) == 0);

size_t BlockBytes(int nodes)
{
    return sizeof(NODE_BLOCK) + static_cast<size_t>(nodes) * sizeof(LIST_NODE);
}

}  // namespace

// NewNode takes a node straight after adding a block, so a block must hold at least one.
CPointerList::CPointerList(int blockSize) : m_nBlockSize(blockSize > 0 ? blockSize : 1)
{
}

CPointerList::~CPointerList()
{
    RemoveAll();
}

LIST_NODE *CPointerList::NewNode(LIST_NODE *prev, LIST_NODE *next)
{
    if (!m_pFree) {
        auto *block = static_cast<NODE_BLOCK *>(malloc(BlockBytes(m_nBlockSize)));
        if (!block)
            return nullptr;
        block->pPrevBlock = static_cast<NODE_BLOCK *>(m_pBlocks);
        m_pBlocks = block;
        // Threaded from the last node to the first, so the first is taken first.
        LIST_NODE *nodes = block->Nodes();
        // With a block size of 3 the free list ends up as nodes 0, 1, 2.
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            nodes[i].pNext = m_pFree;
            m_pFree = &nodes[i];
        }
    }
    LIST_NODE *node = m_pFree;
    m_pFree = node->pNext;
    node->pNext = next;
    node->pPrev = prev;
    node->data = nullptr;
    ++m_nCount;
    return node;
}

LIST_NODE *CPointerList::InsertAfter(LIST_NODE *node, void *data)
{
    // In an empty list both links come out null, so the new node becomes head and tail.
    LIST_NODE *added = NewNode(node ? node : m_pTail, node ? node->pNext : nullptr);
    if (!added)
        return nullptr;
    added->data = data;
    if (added->pNext)
        added->pNext->pPrev = added;
    else
        m_pTail = added;
    if (added->pPrev)
        added->pPrev->pNext = added;
    else
        m_pHead = added;
    return added;
}

LIST_NODE *CPointerList::InsertBefore(LIST_NODE *node, void *data)
{
    LIST_NODE *added = NewNode(node ? node->pPrev : nullptr, node ? node : m_pHead);
    if (!added)
        return nullptr;
    added->data = data;
    if (added->pPrev)
        added->pPrev->pNext = added;
    else
        m_pHead = added;
    if (added->pNext)
        added->pNext->pPrev = added;
    else
        m_pTail = added;
    return added;
}

void CPointerList::RemoveAt(LIST_NODE *node)
{
    if (!node)
        return;
    if (node->pPrev)
        node->pPrev->pNext = node->pNext;
    else
        m_pHead = node->pNext;
    if (node->pNext)
        node->pNext->pPrev = node->pPrev;
    else
        m_pTail = node->pPrev;
    // This overwrites the link to the next node, so a loop that removes while walking must fetch
    // pNext beforehand.
    node->pNext = m_pFree;
    m_pFree = node;
    if (--m_nCount <= 0)
        RemoveAll();
}

void *CPointerList::RemoveHead()
{
    if (!m_pHead)
        return nullptr;
    // The data is read first because removing the last node frees the memory it lies in.
    void *data = m_pHead->data;
    RemoveAt(m_pHead);
    return data;
}

void CPointerList::RemoveAll()
{
    m_pHead = nullptr;
    m_pTail = nullptr;
    m_nCount = 0;
    m_pFree = nullptr;
    auto *block = static_cast<NODE_BLOCK *>(m_pBlocks);
    while (block) {
        // The chain word is inside the block and has to be read before the block is freed.
        NODE_BLOCK *prev = block->pPrevBlock;
        free(block);
        block = prev;
    }
    m_pBlocks = nullptr;
}

LIST_NODE *CPointerList::FindIndex(int index) const
{
    if (index < 0 || index >= m_nCount)
        return nullptr;
    LIST_NODE *node = m_pHead;
    for (int i = 0; i < index; ++i) {
        // Guards the step to the next node against a null link; the node finally returned is not
        // tested.
        if (!Mem_IsAccessible(node, sizeof(LIST_NODE), TRUE))
            return nullptr;
        node = node->pNext;
    }
    return node;
}
