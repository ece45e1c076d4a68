/*
 * Keeps fixed-size elements in one block from the C heap and moves them byte by byte, so it suits
 * only trivially copyable records. Init sets the element size that the offsets depend on; Append
 * then grows a full block through SetCapacity, by the step GrowthStep picks.
 */
#include "forms/toolkit/GrowArray.h"

#include <cstdlib>
#include <cstring>

CGrowArray::~CGrowArray()
{
    std::free(m_pData);
}

void CGrowArray::Init(int elementSize, int flag)
{
    std::free(m_pData);
    m_pData = nullptr;
    m_nCapacity = 0;
    m_nUpperBound = -1;
    m_nElementSize = elementSize;
    m_nFlag = flag;
}

int CGrowArray::SetCapacity(int n)
{
    if (m_nUpperBound < 0 && n == 0) {
        std::free(m_pData);
        m_pData = nullptr;
        m_nCapacity = 0;
        return GROWARRAY_OK;
    }
    if (n <= 0 || n <= m_nUpperBound || m_nElementSize <= 0 || n > INT32_MAX - 7)
        return GROWARRAY_BAD_SIZE;
    // Rounds up to a multiple of 8, so 33 gives 40; the limit on n above keeps n + 7 from
    // overflowing.
    int rounded = (n + 7) & ~7;
    if (rounded <= m_nUpperBound + 1 || rounded == m_nCapacity)
        return GROWARRAY_OK;
    // The result goes into a local first, so a failed realloc leaves the old block and its
    // elements in place.
    void *grown = std::realloc(m_pData, size_t(rounded) * size_t(m_nElementSize));
    if (!grown)
        return GROWARRAY_NO_MEMORY;
    m_pData = static_cast<BYTE *>(grown);
    m_nCapacity = rounded;
    return GROWARRAY_OK;
}

// Starting from nothing, the capacity runs 0, 32, 64, 96, 416.
int CGrowArray::GrowthStep(int capacity)
{
    if (capacity <= 64)
        return 32;
    if (capacity <= 1024)
        return 320;
    if (capacity <= 5120)
        return 1024;
    if (capacity <= 20480)
        return 512;
    if (capacity <= 204800)
        return 128;
    return 32;
}

int CGrowArray::Append(const void *element)
{
    if (m_nUpperBound + 1 >= m_nCapacity && SetCapacity(m_nCapacity + GrowthStep(m_nCapacity)) != GROWARRAY_OK)
        return -1;
    ++m_nUpperBound;
    std::memcpy(GetAt(m_nUpperBound), element, size_t(m_nElementSize));
    return m_nUpperBound;
}

int CGrowArray::RemoveAt(int index, int count)
{
    if (index < 0 || index > m_nUpperBound || count < 1 || count > m_nUpperBound + 1 - index)
        return GROWARRAY_BAD_SIZE;
    int behind = m_nUpperBound + 1 - (index + count);
    if (behind > 0)
        std::memmove(GetAt(index), GetAt(index + count), size_t(behind) * size_t(m_nElementSize));
    m_nUpperBound -= count;
    return GROWARRAY_OK;
}
