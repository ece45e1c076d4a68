// Module loader. "Name.dll" is lib<name>.so from TESSALY_MODULE_PATH, the
// platform's own modules, or the lib/ folder beside libplatform.so.
#pragma once

#include "platform/types.h"

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u

// A library that exports by ordinal exports one table of these, ended by an
// entry without a function, under the symbol ModuleOrdinalExports. An entry
// of ordinal 0 is bound by name only.
struct MODULE_ORDINAL_EXPORT {
    DWORD ordinal;
    const char *name;
    void *function;
};

typedef BOOL (*DLLMAIN_PROC)(HINSTANCE module, DWORD reason, LPVOID reserved);

extern "C" {
PLATFORM_API HMODULE LoadLibraryW(LPCWSTR name);
PLATFORM_API HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
PLATFORM_API BOOL FreeLibrary(HMODULE module);
// By name, or by ordinal when the value of name is at most 0xFFFF.
PLATFORM_API FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
PLATFORM_API FARPROC GetProcAddressA(HMODULE module, LPCSTR name);
PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR name);
PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size);
}

// Converts a function address returned by GetProcAddressW to its real type.
template <typename Fn>
inline Fn ProcAs(FARPROC p)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(p));
}

// Bytes of a module loaded with LOAD_LIBRARY_AS_DATAFILE (null otherwise);
// the resource loader reads the image through this.
PLATFORM_API const BYTE *Module_GetDataImage(HMODULE module, size_t *size);
// The resources of a module: the image of a data-file module, or the
// "<name>.res" found beside a code module's library (null when it has none).
PLATFORM_API const BYTE *Module_GetResourceImage(HMODULE module, size_t *size);
