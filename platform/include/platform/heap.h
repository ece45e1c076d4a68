// Heaps. Every block comes from the C heap, so blocks pass freely between
// libraries and may also be released with free(). A moveable block is handed
// out fixed: its handle is its address.
#pragma once

#include "platform/types.h"

#define HEAP_ZERO_MEMORY 0x00000008u
#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

#define ERROR_NOT_LOCKED 158L

typedef HANDLE HLOCAL;
typedef HANDLE HGLOBAL;

extern "C" {
PLATFORM_API HANDLE GetProcessHeap();
PLATFORM_API LPVOID HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
PLATFORM_API LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID p, size_t bytes);
PLATFORM_API BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID p);
PLATFORM_API size_t HeapSize(HANDLE heap, DWORD flags, LPCVOID p);
PLATFORM_API HLOCAL LocalAlloc(UINT flags, size_t bytes);
PLATFORM_API HLOCAL LocalReAlloc(HLOCAL p, size_t bytes, UINT flags);
PLATFORM_API HLOCAL LocalFree(HLOCAL p);   // null on success
PLATFORM_API size_t LocalSize(HLOCAL p);
PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
PLATFORM_API LPVOID GlobalLock(HGLOBAL h);
PLATFORM_API BOOL GlobalUnlock(HGLOBAL h);
PLATFORM_API size_t GlobalSize(HGLOBAL h);
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL h);   // null on success
// Linux has no safe probe: only null and wrapping ranges are bad.
PLATFORM_API BOOL IsBadReadPtr(LPCVOID p, UINT_PTR bytes);
PLATFORM_API BOOL IsBadWritePtr(LPVOID p, UINT_PTR bytes);
}
