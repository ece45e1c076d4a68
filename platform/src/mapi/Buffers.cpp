// Buffers handed to callers: a parent block carries the blocks allocated
// "more" on it, and freeing the parent frees them all.
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/mapi.h"

namespace {

// Sits directly in front of the memory the caller sees. The 16-byte alignment also rounds its size
// to a multiple of 16, so the memory after it stays as well aligned as the header.
struct alignas(16) BlockHeader {
    std::vector<void *> *children;
    ULONG magic;
};

constexpr ULONG kMagic = 0x4D415049;

// Steps back one header from the caller's pointer. Blocks from MAPIAllocateMore carry no header,
// so they can be neither parents here nor freed on their own.
BlockHeader *HeaderOf(LPVOID buffer)
{
    auto *header = reinterpret_cast<BlockHeader *>(static_cast<BYTE *>(buffer) - sizeof(BlockHeader));
    return header->magic == kMagic ? header : nullptr;
}

}  // namespace

PLATFORM_API SCODE MAPIAllocateBuffer(ULONG cb, LPVOID *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    void *raw = std::calloc(1, sizeof(BlockHeader) + cb);
    if (!raw)
        return E_OUTOFMEMORY;
    auto *header = new (raw) BlockHeader{nullptr, kMagic};
    *out = header + 1;
    return S_OK;
}

PLATFORM_API SCODE MAPIAllocateMore(ULONG cb, LPVOID parent, LPVOID *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    BlockHeader *header = parent ? HeaderOf(parent) : nullptr;
    if (!header)
        return E_INVALIDARG;
    // An empty request still takes one byte, so a null result can only mean that memory ran out.
    void *block = std::calloc(1, cb ? cb : 1);
    if (!block)
        return E_OUTOFMEMORY;
    if (!header->children)
        header->children = new (std::nothrow) std::vector<void *>();
    if (!header->children) {
        // The block is not yet on the parent's list, so nothing else would free it.
        std::free(block);
        return E_OUTOFMEMORY;
    }
    header->children->push_back(block);
    *out = block;
    return S_OK;
}

PLATFORM_API ULONG MAPIFreeBuffer(LPVOID buffer)
{
    if (!buffer)
        return S_OK;
    BlockHeader *header = HeaderOf(buffer);
    if (!header)
        return ULONG(E_INVALIDARG);
    if (header->children) {
        for (void *child : *header->children)
            std::free(child);
        delete header->children;
    }
    header->magic = 0;
    std::free(header);
    return S_OK;
}

PLATFORM_API void FreeProws(LPSRowSet rows)
{
    if (!rows)
        return;
    // The rows go first, because their pointers are read from the block freed last.
    for (ULONG i = 0; i < rows->cRows; ++i)
        MAPIFreeBuffer(rows->aRow[i].lpProps);
    MAPIFreeBuffer(rows);
}
