// Task memory, BSTRs, VARIANTs and storage media: the memory that crosses
// between a server and its caller. Everything comes from the C heap, like
// the platform's other heaps.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "com/TaskMalloc.h"
#include "platform/com.h"

namespace {

// The byte length prefix sits just before the text.
DWORD *PrefixOf(BSTR text)
{
    // Steps back from the text to the start of the malloc block. It holds only for pointers that
    // SysAllocStringLen returned, since only those have the prefix in front.
    return reinterpret_cast<DWORD *>(reinterpret_cast<BYTE *>(text) - sizeof(DWORD));
}

size_t TextLength(const OLECHAR *text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

void ReleaseInterface(IUnknown *unknown)
{
    if (unknown)
        unknown->Release();
}

// CoTaskMemAlloc's heap as an object. The heap is the C heap, which cannot
// tell its own blocks, so DidAlloc answers -1 for any block.
class TaskAllocator final : public IMalloc {
public:
    // No AddRef is needed on success, because the object is static and its count is fixed at 1.
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = (iid == IID_IUnknown || iid == IID_IMalloc) ? static_cast<IMalloc *>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void *Alloc(size_t bytes) override { return CoTaskMemAlloc(bytes); }
    void *Realloc(void *p, size_t bytes) override { return CoTaskMemRealloc(p, bytes); }
    void Free(void *p) override { CoTaskMemFree(p); }
    // Gives the usable size of the block, which can be larger than the size asked for. Null gives
    // size_t(-1).
    size_t GetSize(void *p) override { return p ? malloc_usable_size(p) : size_t(-1); }
    int DidAlloc(void *p) override { return p ? -1 : 0; }
    void HeapMinimize() override {}
};

}  // namespace

namespace plat::com {

IMalloc *TaskMalloc()
{
    static TaskAllocator allocator;
    return &allocator;
}

}  // namespace plat::com

extern "C" {

LPVOID CoTaskMemAlloc(size_t bytes)
{
    // malloc(0) may return null, which callers would read as out of memory, so a request for zero
    // bytes takes one.
    return std::malloc(bytes ? bytes : 1);
}

LPVOID CoTaskMemRealloc(LPVOID p, size_t bytes)
{
    // A size of zero must not reach realloc, which may free the block. A null p allocates afresh,
    // and on failure the old block stays valid and still belongs to the caller.
    return std::realloc(p, bytes ? bytes : 1);
}

void CoTaskMemFree(LPVOID p)
{
    std::free(p);
}

BSTR SysAllocStringLen(const OLECHAR *text, UINT len)
{
    // Keeps prefix, text and terminator together within a DWORD. The limit is (4294967295 - 4) / 2
    // - 1 = 2147483644 characters, for a block of 4294967294 bytes.
    constexpr size_t kMaxChars = (std::numeric_limits<DWORD>::max() - sizeof(DWORD)) / sizeof(OLECHAR) - 1;
    if (len > kMaxChars)
        return nullptr;
    size_t bytes = size_t(len) * sizeof(OLECHAR);
    // The prefix counts the text's bytes without the terminator: two characters give a prefix of 4
    // in a block of 4 + 4 + 2 = 10 bytes.
    auto *block = static_cast<BYTE *>(std::malloc(sizeof(DWORD) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    DWORD prefix = DWORD(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto *out = reinterpret_cast<BSTR>(block + sizeof(DWORD));
    if (text)
        std::memcpy(out, text, bytes);
    else
        std::memset(out, 0, bytes);
    // The length rules, not the first null, so text may hold nulls inside. The terminator serves
    // readers that expect null-terminated text.
    out[len] = 0;
    return out;
}

BSTR SysAllocString(const OLECHAR *text)
{
    if (!text)
        return nullptr;
    size_t len = TextLength(text);
    // Refuses a length that the cast to UINT below would cut short.
    if (len > std::numeric_limits<UINT>::max())
        return nullptr;
    return SysAllocStringLen(text, UINT(len));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(PrefixOf(text));
}

UINT SysStringByteLen(BSTR text)
{
    return text ? *PrefixOf(text) : 0;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

void VariantInit(VARIANTARG *v)
{
    if (!v)
        return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG *v)
{
    if (!v)
        return E_INVALIDARG;
    // Masking VT_BYREF judges a reference by the type it points to. An unlisted type, such as an
    // array, is refused and the variant stays as it was.
    switch (v->vt & ~VT_BYREF) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    // A by-reference variant does not own what it points to, so only the pointer is dropped.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt == VT_BSTR)
            SysFreeString(v->bstrVal);
        else if (v->vt == VT_DISPATCH)
            ReleaseInterface(v->pdispVal);
        else if (v->vt == VT_UNKNOWN)
            ReleaseInterface(v->punkVal);
    }
    // Back to VT_EMPTY, so clearing the same variant again frees nothing twice.
    VariantInit(v);
    return S_OK;
}

void ReleaseStgMedium(STGMEDIUM *medium)
{
    if (!medium)
        return;
    // With an owner set, the global memory or file name is the owner's to free, and only the owner
    // is released. A stream's reference is dropped in both cases.
    IUnknown *owner = medium->pUnkForRelease;
    switch (medium->tymed) {
    case TYMED_HGLOBAL:
        if (!owner && medium->hGlobal)
            GlobalFree(medium->hGlobal);
        break;
    case TYMED_FILE:
        if (!owner)
            CoTaskMemFree(medium->lpszFileName);
        break;
    case TYMED_ISTREAM:
        ReleaseInterface(medium->pstm);
        break;
    default:
        break;
    }
    // Runs for any tymed, so an owner is released even when the medium itself holds nothing to
    // free.
    ReleaseInterface(owner);
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

}  // extern "C"
