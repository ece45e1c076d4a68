// CGrowArray: a growable array of fixed-size elements, copied byte-wise. The
// owner sets the element size with Init before the first use.
#pragma once

#include "platform/windows.h"

#define GROWARRAY_OK 0
#define GROWARRAY_BAD_SIZE 2
#define GROWARRAY_NO_MEMORY 4

class CGrowArray {
public:
    CGrowArray() = default;
    virtual ~CGrowArray();
    CGrowArray(const CGrowArray &) = delete;
    CGrowArray &operator=(const CGrowArray &) = delete;

    // Forgets the storage (the caller freed it or never had any) and starts
    // empty with the given element size; flag is kept for the owner.
    void Init(int elementSize, int flag);
    // Marks the array empty; SetCapacity(0) then frees the storage.
    void RemoveAll() { m_nUpperBound = -1; }
    // Room for n elements, rounded up to a multiple of 8; GROWARRAY_*.
    int SetCapacity(int n);
    // The new element's index, or -1 when the storage could not grow.
    int Append(const void *element);
    // GROWARRAY_OK, or GROWARRAY_BAD_SIZE for a run outside the array.
    int RemoveAt(int index, int count);

    int GetCount() const { return m_nUpperBound + 1; }
    int GetCapacity() const { return m_nCapacity; }
    int GetElementSize() const { return m_nElementSize; }
    int GetFlag() const { return m_nFlag; }
    // Element i, for 0 <= i < GetCount().
    BYTE *GetAt(int index) const { return m_pData + index * m_nElementSize; }

private:
    // The next capacity of a full array: small arrays grow little at a
    // time, large ones by bounded steps.
    static int GrowthStep(int capacity);

    BYTE *m_pData = nullptr;
    int m_nCapacity = 0;
    int m_nUpperBound = -1;
    int m_nElementSize = 0;
    int m_nFlag = 0;
};
