// Heap, local and global blocks on the C heap.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/heap.h"
#include "platform/kernel.h"

namespace {

// Allocates, resizes, locks and frees real blocks through the heap, local and global calls, then
// reads back their size and content. The tests write a known pattern before a resize, so that kept
// bytes and newly zeroed ones can be told apart with AllZero. The last test checks address ranges
// by their bounds alone.
bool AllZero(const void *p, size_t n)
{
    const auto *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

TEST(Heap, BlocksKeepTheirExactSizeAndZeroWhenAsked)
{
    HANDLE heap = GetProcessHeap();
    // An odd size would expose any rounding in HeapSize.
    auto *p = static_cast<char *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 37));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 37));
    EXPECT_EQ(HeapSize(heap, 0, p), 37u);
    memset(p, 'x', 37);

    p = static_cast<char *>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 1000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeapSize(heap, 0, p), 1000u);
    EXPECT_EQ(std::string(p, 37), std::string(37, 'x'));
    // Only the 963 added bytes are zeroed; the first 37 keep their pattern.
    EXPECT_TRUE(AllZero(p + 37, 1000 - 37));
    EXPECT_TRUE(HeapFree(heap, 0, p));

    void *empty = HeapAlloc(heap, 0, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(HeapSize(heap, 0, empty), 0u);
    // Blocks are plain C heap blocks.
    free(empty);

    int notAHeap = 0;
    SetLastError(0);
    EXPECT_EQ(HeapAlloc(&notAHeap, 0, 8), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Heap, LocalBlockGrowsOnlyWhenMoveable)
{
    auto *p = static_cast<char *>(LocalAlloc(LPTR, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 16));
    EXPECT_EQ(LocalSize(p), 16u);
    memcpy(p, "0123456789abcdef", 16);

    SetLastError(0);
    // Growing may need a move, which a call without LMEM_MOVEABLE does not permit. The failure
    // leaves p valid, and shrinking then works in place.
    EXPECT_EQ(LocalReAlloc(p, 64, LMEM_ZEROINIT), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(LocalReAlloc(p, 8, 0), p);
    EXPECT_EQ(LocalSize(p), 8u);

    p = static_cast<char *>(LocalReAlloc(p, 64, LMEM_MOVEABLE | LMEM_ZEROINIT));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LocalSize(p), 64u);
    EXPECT_EQ(std::string(p, 8), "01234567");
    // Bytes 8 to 15 held "89abcdef" before the shrink, so they must be cleared too, not only those
    // past 16.
    EXPECT_TRUE(AllZero(p + 8, 56));
    EXPECT_EQ(LocalFree(p), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST(Heap, MoveableGlobalBlockCountsItsLocks)
{
    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 10u);
    void *p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 10));
    EXPECT_EQ(GlobalLock(h), p);

    EXPECT_TRUE(GlobalUnlock(h));
    // A stale value shows that the unlock itself writes NO_ERROR.
    SetLastError(99);
    // Dropping the last lock returns FALSE just like unlocking a block that is not locked; only
    // the last error separates them.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// Ten bytes from UINTPTR_MAX - 9 end exactly on the last address; an eleventh wraps round to zero.
TEST(Heap, OnlyNullAndWrappingRangesAreBad)
{
    char buffer[16];
    struct Case {
        const void *p;
        UINT_PTR bytes;
        BOOL bad;
    } cases[] = {
        {nullptr, 0, FALSE},
        {nullptr, 1, TRUE},
        {buffer, sizeof buffer, FALSE},
        {reinterpret_cast<void *>(UINTPTR_MAX - 9), 10, FALSE},
        {reinterpret_cast<void *>(UINTPTR_MAX - 9), 11, TRUE},
        {buffer, UINTPTR_MAX, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " + " << c.bytes);
        EXPECT_EQ(IsBadReadPtr(c.p, c.bytes), c.bad);
        EXPECT_EQ(IsBadWritePtr(const_cast<void *>(c.p), c.bytes), c.bad);
    }
}

}  // namespace
