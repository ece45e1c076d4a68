// Heaps on the C heap. A block is a plain malloc block, so it can pass between
// libraries and be given to free(); a side table remembers the size asked for
// (HeapSize and LocalSize answer it exactly) and the lock count of a moveable
// global block.

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/heap.h"
#include "platform/kernel.h"

namespace plat {
namespace {

struct BlockInfo {
    size_t size = 0;
    bool moveable = false;
    unsigned locks = 0;
};

class BlockTable {
public:
    static BlockTable &Get()
    {
        static BlockTable *table = new BlockTable;
        return *table;
    }

    void *Alloc(size_t bytes, bool zero, bool moveable)
    {
        // Every block is distinct, even an empty one.
        void *p = zero ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
        if (!p) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::lock_guard lock(m_mutex);
        m_blocks[p] = {bytes, moveable, 0};
        return p;
    }

    // Keeps the block as it is when it cannot be resized.
    void *ReAlloc(void *p, size_t bytes, bool zero)
    {
        BlockInfo info = Take(p);
        void *q = realloc(p, bytes ? bytes : 1);
        if (!q) {
            Put(p, info);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (zero && bytes > info.size)
            memset(static_cast<char *>(q) + info.size, 0, bytes - info.size);
        info.size = bytes;
        Put(q, info);
        return q;
    }

    // Shrinks in place; the block keeps its address.
    void Shrink(void *p, size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_blocks.find(p);
        if (it != m_blocks.end())
            it->second.size = bytes;
        else
            m_blocks[p] = {bytes, false, 0};
    }

    void Free(void *p)
    {
        {
            std::lock_guard lock(m_mutex);
            m_blocks.erase(p);
        }
        free(p);
    }

    // A block this table never saw (or one already given to free() and
    // reused by malloc) answers what the C heap knows.
    size_t Size(void *p)
    {
        size_t usable = malloc_usable_size(p);
        std::lock_guard lock(m_mutex);
        auto it = m_blocks.find(p);
        return it != m_blocks.end() && it->second.size <= usable ? it->second.size : usable;
    }

    void Lock(void *p)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_blocks.find(p);
        if (it != m_blocks.end() && it->second.moveable)
            ++it->second.locks;
    }

    // True while the block stays locked.
    bool Unlock(void *p)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_blocks.find(p);
        if (it == m_blocks.end() || !it->second.moveable || it->second.locks == 0) {
            SetLastError(ERROR_NOT_LOCKED);
            return false;
        }
        if (--it->second.locks > 0)
            return true;
        SetLastError(NO_ERROR);
        return false;
    }

private:
    // Takes a block's entry out; a block the table never saw gets one from
    // what the C heap knows.
    BlockInfo Take(void *p)
    {
        size_t usable = malloc_usable_size(p);
        std::lock_guard lock(m_mutex);
        auto it = m_blocks.find(p);
        if (it == m_blocks.end())
            return {usable, false, 0};
        BlockInfo info = it->second;
        m_blocks.erase(it);
        if (info.size > usable)
            info = {usable, false, 0};
        return info;
    }

    void Put(void *p, const BlockInfo &info)
    {
        std::lock_guard lock(m_mutex);
        m_blocks[p] = info;
    }

    std::mutex m_mutex;
    std::unordered_map<void *, BlockInfo> m_blocks;
};

char g_processHeap;

bool IsProcessHeap(HANDLE heap)
{
    if (heap == &g_processHeap)
        return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

bool IsBadRange(LPCVOID p, UINT_PTR bytes)
{
    if (bytes == 0)
        return false;
    return !p || uintptr_t(p) + (bytes - 1) < uintptr_t(p);
}

}  // namespace
}  // namespace plat

extern "C" {

PLATFORM_API HANDLE GetProcessHeap()
{
    return &plat::g_processHeap;
}

PLATFORM_API LPVOID HeapAlloc(HANDLE heap, DWORD flags, size_t bytes)
{
    if (!plat::IsProcessHeap(heap))
        return nullptr;
    return plat::BlockTable::Get().Alloc(bytes, (flags & HEAP_ZERO_MEMORY) != 0, false);
}

PLATFORM_API LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID p, size_t bytes)
{
    if (!plat::IsProcessHeap(heap))
        return nullptr;
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return plat::BlockTable::Get().ReAlloc(p, bytes, (flags & HEAP_ZERO_MEMORY) != 0);
}

PLATFORM_API BOOL HeapFree(HANDLE heap, DWORD, LPVOID p)
{
    if (!plat::IsProcessHeap(heap))
        return FALSE;
    if (p)
        plat::BlockTable::Get().Free(p);
    return TRUE;
}

PLATFORM_API size_t HeapSize(HANDLE heap, DWORD, LPCVOID p)
{
    if (!plat::IsProcessHeap(heap))
        return size_t(-1);
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return size_t(-1);
    }
    return plat::BlockTable::Get().Size(const_cast<void *>(p));
}

// Moveable local memory is handed out fixed: the handle is the address.
PLATFORM_API HLOCAL LocalAlloc(UINT flags, size_t bytes)
{
    return plat::BlockTable::Get().Alloc(bytes, (flags & LMEM_ZEROINIT) != 0, false);
}

// Without LMEM_MOVEABLE a block may only stay where it is, so it can shrink
// but not grow.
PLATFORM_API HLOCAL LocalReAlloc(HLOCAL p, size_t bytes, UINT flags)
{
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    plat::BlockTable &table = plat::BlockTable::Get();
    if (flags & LMEM_MOVEABLE)
        return table.ReAlloc(p, bytes, (flags & LMEM_ZEROINIT) != 0);
    if (bytes > table.Size(p)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    table.Shrink(p, bytes);
    return p;
}

PLATFORM_API HLOCAL LocalFree(HLOCAL p)
{
    if (p)
        plat::BlockTable::Get().Free(p);
    return nullptr;
}

PLATFORM_API size_t LocalSize(HLOCAL p)
{
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return plat::BlockTable::Get().Size(p);
}

// A global handle is the block's address; moveable blocks count their locks.
PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    return plat::BlockTable::Get().Alloc(bytes, (flags & GMEM_ZEROINIT) != 0, (flags & GMEM_MOVEABLE) != 0);
}

PLATFORM_API LPVOID GlobalLock(HGLOBAL h)
{
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    plat::BlockTable::Get().Lock(h);
    return h;
}

PLATFORM_API BOOL GlobalUnlock(HGLOBAL h)
{
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return plat::BlockTable::Get().Unlock(h) ? TRUE : FALSE;
}

PLATFORM_API size_t GlobalSize(HGLOBAL h)
{
    return LocalSize(h);
}

PLATFORM_API HGLOBAL GlobalFree(HGLOBAL h)
{
    return LocalFree(h);
}

PLATFORM_API BOOL IsBadReadPtr(LPCVOID p, UINT_PTR bytes)
{
    return plat::IsBadRange(p, bytes) ? TRUE : FALSE;
}

PLATFORM_API BOOL IsBadWritePtr(LPVOID p, UINT_PTR bytes)
{
    return plat::IsBadRange(p, bytes) ? TRUE : FALSE;
}

}  // extern "C"
