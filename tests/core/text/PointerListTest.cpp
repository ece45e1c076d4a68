/*
 * Exercises a doubly linked list of pointers whose nodes are carved out of larger blocks. The
 * tests call the insert, remove and find methods, then read the list's own fields to see the
 * links, the count and the block chain. The stored values are small integers cast to pointers,
 * which are compared and never dereferenced. One walk follows the nodes and checks both link
 * directions, the tail and the count together; another follows the blocks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/text/PointerList.h"

namespace {

void *Item(intptr_t n)
{
    return reinterpret_cast<void *>(n);
}

int BlockCount(const CPointerList &list)
{
    int blocks = 0;
    // The first pointer-sized word of a block holds the address of the next block, and null ends
    // the chain.
    for (void *block = list.m_pBlocks; block; block = *static_cast<void **>(block))
        ++blocks;
    return blocks;
}

// The data in order, checking the links both ways and the count on the way.
std::vector<intptr_t> Items(const CPointerList &list)
{
    std::vector<intptr_t> items;
    const LIST_NODE *prev = nullptr;
    for (const LIST_NODE *node = list.m_pHead; node; node = node->pNext) {
        EXPECT_EQ(node->pPrev, prev);
        items.push_back(reinterpret_cast<intptr_t>(node->data));
        prev = node;
    }
    EXPECT_EQ(list.m_pTail, prev);
    EXPECT_EQ(static_cast<int>(items.size()), list.m_nCount);
    return items;
}

TEST(CPointerList, BlocksAreAllocatedAsNeededAndFreedWhenEmpty)
{
    CPointerList list(10);
    std::vector<LIST_NODE *> nodes;
    // Blocks hold 10 nodes, so the 11th insertion is the one that needs a second block.
    for (int i = 0; i < 11; ++i)
        nodes.push_back(list.InsertAfter(nullptr, Item(i)));
    EXPECT_EQ(list.m_nCount, 11);
    EXPECT_EQ(BlockCount(list), 2);

    // nodes[10] came from the second block. Removing it puts it on the free list but keeps its
    // block, though no node there is in use.
    list.RemoveAt(nodes[10]);
    EXPECT_EQ(BlockCount(list), 2);
    // The freed node is the next one handed out: no new block.
    EXPECT_EQ(list.InsertBefore(nullptr, Item(-1)), nodes[10]);
    EXPECT_EQ(BlockCount(list), 2);

    // Blocks are given back together, and only when the last node goes, so with one item left the
    // chain must still be there.
    while (list.m_nCount > 1)
        list.RemoveAt(list.m_pTail);
    EXPECT_NE(list.m_pBlocks, nullptr);
    list.RemoveAt(list.m_pHead);
    EXPECT_EQ(list.m_pBlocks, nullptr);
    EXPECT_EQ(list.m_pFree, nullptr);
    EXPECT_EQ(list.m_pHead, nullptr);
    EXPECT_EQ(list.m_pTail, nullptr);

    list.InsertAfter(nullptr, Item(1));
    EXPECT_EQ(BlockCount(list), 1);
}

TEST(CPointerList, BlockHandsOutItsFirstNodeFirst)
{
    CPointerList list(3);
    LIST_NODE *first = list.NewNode(nullptr, nullptr);
    LIST_NODE *second = list.NewNode(nullptr, nullptr);
    // The nodes follow the link word at the start of the block, hence the step of one pointer.
    auto *nodes = reinterpret_cast<LIST_NODE *>(static_cast<void **>(list.m_pBlocks) + 1);
    EXPECT_EQ(first, &nodes[0]);
    EXPECT_EQ(second, &nodes[1]);
    EXPECT_EQ(first->data, nullptr);
    // NewNode itself raises the count.
    EXPECT_EQ(list.m_nCount, 2);
    list.RemoveAll();
    EXPECT_EQ(list.m_nCount, 0);
}

TEST(CPointerList, InsertBeforeAndAfter)
{
    CPointerList list;
    LIST_NODE *two = list.InsertBefore(nullptr, Item(2));   // into an empty list
    EXPECT_EQ(list.m_pHead, two);
    EXPECT_EQ(list.m_pTail, two);
    list.InsertAfter(nullptr, Item(4));                       // tail
    list.InsertBefore(nullptr, Item(1));                      // head
    LIST_NODE *three = list.InsertAfter(two, Item(3));        // middle
    list.InsertBefore(three, Item(25));
    list.InsertAfter(list.m_pTail, Item(5));
    list.InsertBefore(list.m_pHead, Item(0));
    // 25 was inserted before 3, so it lands between 2 and 3.
    EXPECT_EQ(Items(list), (std::vector<intptr_t>{0, 1, 2, 25, 3, 4, 5}));
}

TEST(CPointerList, RemoveHeadReturnsDataInOrder)
{
    CPointerList list;
    for (int i = 1; i <= 12; ++i)
        list.InsertAfter(nullptr, Item(i));
    list.RemoveAt(list.FindIndex(5));   // the 6th
    std::vector<intptr_t> removed;
    while (list.m_nCount > 0)
        removed.push_back(reinterpret_cast<intptr_t>(list.RemoveHead()));
    EXPECT_EQ(removed, (std::vector<intptr_t>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}));
    // Emptying the list through RemoveHead frees the blocks just as RemoveAt does.
    EXPECT_EQ(list.m_pBlocks, nullptr);
}

TEST(CPointerList, FindIndex)
{
    CPointerList list;
    EXPECT_EQ(list.FindIndex(0), nullptr);
    for (int i = 0; i < 4; ++i)
        list.InsertAfter(nullptr, Item(i * 10));
    EXPECT_EQ(list.FindIndex(0), list.m_pHead);
    EXPECT_EQ(list.FindIndex(3), list.m_pTail);
    EXPECT_EQ(list.FindIndex(2)->data, Item(20));
    EXPECT_EQ(list.FindIndex(4), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    // A count that runs past the links stops at the missing node.
    list.m_nCount = 6;
    EXPECT_EQ(list.FindIndex(5), nullptr);
    list.m_nCount = 4;
}

}  // namespace
