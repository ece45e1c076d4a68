// The growable array: capacity rounding, the growth steps and removal.
#include "forms/toolkit/GrowArray.h"

#include <gtest/gtest.h>

namespace {

// Capacities are rounded up to a multiple of eight, so 10 and 12 both give 16. Zero is accepted
// only while the array is empty, and an array without Init, which has no element size, is refused.
TEST(GrowArray, CapacityRoundsUpToEights)
{
    CGrowArray array;
    array.Init(4, 0);
    EXPECT_EQ(array.SetCapacity(10), GROWARRAY_OK);
    EXPECT_EQ(array.GetCapacity(), 16);
    EXPECT_EQ(array.SetCapacity(12), GROWARRAY_OK);
    EXPECT_EQ(array.GetCapacity(), 16);
    EXPECT_EQ(array.SetCapacity(0), GROWARRAY_OK);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.SetCapacity(-1), GROWARRAY_BAD_SIZE);
    int value = 7;
    ASSERT_EQ(array.Append(&value), 0);
    EXPECT_EQ(array.SetCapacity(0), GROWARRAY_BAD_SIZE) << "an array with elements keeps its storage";
    CGrowArray unsized;
    EXPECT_EQ(unsized.SetCapacity(8), GROWARRAY_BAD_SIZE);
}

TEST(GrowArray, AppendsGrowByTheSteps)
{
    CGrowArray array;
    array.Init(12, 0);
    // Each row names the append that no longer fits the capacity before it: the 33rd element takes
    // 32 to 64. The array grows by 32 up to 96, then by 320, to 416 and 736.
    const struct {
        int append, capacity;
    } steps[] = {{1, 32}, {33, 64}, {65, 96}, {97, 416}, {417, 736}};
    int appended = 0;
    for (const auto &s : steps) {
        int element[3] = {0, 0, 0};
        while (appended < s.append) {
            element[0] = appended;
            ASSERT_EQ(array.Append(element), appended);
            ++appended;
        }
        EXPECT_EQ(array.GetCapacity(), s.capacity) << "after append " << s.append;
    }
    // Each element's first int is its index, so this shows that the contents survive the later
    // growth.
    EXPECT_EQ(reinterpret_cast<int *>(array.GetAt(200))[0], 200);
}

TEST(GrowArray, RemoveAtMovesTheRestDownAndRefusesRunsOutside)
{
    CGrowArray array;
    array.Init(4, 0);
    for (int i = 0; i < 5; ++i)
        array.Append(&i);
    // With five elements, 3 + 3 and 0 + 6 run past the end.
    const struct {
        int index, count;
    } refused[] = {{-1, 1}, {5, 1}, {0, 0}, {3, 3}, {0, 6}};
    for (const auto &r : refused)
        EXPECT_EQ(array.RemoveAt(r.index, r.count), GROWARRAY_BAD_SIZE) << r.index << ", " << r.count;
    // 0, 1, 2, 3, 4 becomes 0, 3, 4, so index 1 now holds 3.
    EXPECT_EQ(array.RemoveAt(1, 2), GROWARRAY_OK);
    ASSERT_EQ(array.GetCount(), 3);
    EXPECT_EQ(*reinterpret_cast<int *>(array.GetAt(1)), 3);
    EXPECT_EQ(array.RemoveAt(1, 2), GROWARRAY_OK) << "a run that ends the array";
    EXPECT_EQ(array.GetCount(), 1);
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
}

}  // namespace
