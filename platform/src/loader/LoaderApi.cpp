// The loader's calls: thin entries over the process's module table.
#include <string>

#include "internal/Utf.h"
#include "loader/Loader.h"
#include "platform/kernel.h"
#include "platform/loader.h"
#include "platform/testing.h"

using plat::Loader;

namespace {

// A name pointer whose value fits 16 bits is an ordinal, not text.
bool IsOrdinal(const void *name)
{
    // Null also fits in 16 bits, so a null name counts as ordinal 0.
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

DWORD OrdinalOf(const void *name)
{
    // The narrowing loses nothing because callers test IsOrdinal first: pointer value 0x11 gives
    // ordinal 17.
    return DWORD(reinterpret_cast<uintptr_t>(name));
}

}  // namespace

extern "C" {

HMODULE LoadLibraryW(LPCWSTR name)
{
    return Loader::Instance().Load(name);
}

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags)
{
    // The reserved handle must be null; otherwise the call fails before the module table is
    // touched.
    if (reserved) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // This tests one bit, so the data-file path is taken whatever other flags are set, and without
    // that bit the remaining flags have no effect.
    if (flags & LOAD_LIBRARY_AS_DATAFILE)
        return Loader::Instance().LoadData(name);
    return Loader::Instance().Load(name);
}

BOOL FreeLibrary(HMODULE module)
{
    return Loader::Instance().Free(module);
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name)
{
    // This test must come before the conversion, which would otherwise read an ordinal as the
    // address of text. The null name tells Proc to use the ordinal.
    if (IsOrdinal(name))
        return Loader::Instance().Proc(module, nullptr, OrdinalOf(name));
    // The named local keeps the converted text alive until Proc returns.
    std::string narrow = plat::ToUtf8(name);
    return Loader::Instance().Proc(module, narrow.c_str(), 0);
}

FARPROC GetProcAddressA(HMODULE module, LPCSTR name)
{
    if (IsOrdinal(name))
        return Loader::Instance().Proc(module, nullptr, OrdinalOf(name));
    return Loader::Instance().Proc(module, name, 0);
}

HMODULE GetModuleHandleW(LPCWSTR name)
{
    return Loader::Instance().Find(name);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size)
{
    return Loader::Instance().FileName(module, out, size);
}

}  // extern "C"

const BYTE *Module_GetDataImage(HMODULE module, size_t *size)
{
    // False limits the answer to data-file modules; Module_GetResourceImage passes true to accept
    // code modules with resources too.
    return Loader::Instance().Image(module, size, false);
}

const BYTE *Module_GetResourceImage(HMODULE module, size_t *size)
{
    return Loader::Instance().Image(module, size, true);
}

void Test_HideModule(LPCWSTR name)
{
    Loader::Instance().Hide(name);
}
