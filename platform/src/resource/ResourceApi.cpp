// The resource calls over the index of each module's image.
#include "loader/Loader.h"
#include "platform/kernel.h"
#include "resource/ResourceImage.h"
#include "resource/Resources.h"

using plat::Loader;
using plat::ResourceEntry;
using plat::ResourceId;
using plat::ResourceImage;

namespace {

// Answers the Win32 resource calls from the index of entries that the loader gives for a module. A
// resource handle is the address of a ResourceEntry in that index, so finding hands out an
// address, and loading or sizing checks it against the module's index before reading through it.
// Data is given in place, not copied.
const ResourceEntry *FindEntry(HMODULE module, LPCWSTR type, LPCWSTR name)
{
    ResourceId typeId;
    ResourceId nameId;
    if (!ResourceId::FromArgument(type, &typeId)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!ResourceId::FromArgument(name, &nameId)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Without an index, the last error stays as the loader call left it.
    const ResourceImage *image = Loader::Instance().Resources(module);
    if (!image)
        return nullptr;
    DWORD error = 0;
    const ResourceEntry *entry = image->Find(typeId, nameId, &error);
    if (!entry)
        SetLastError(error);
    return entry;
}

// The entry a resource handle names, when it is one of the module's.
const ResourceEntry *EntryOf(HMODULE module, HRSRC resource)
{
    const ResourceImage *image = Loader::Instance().Resources(module);
    if (!image)
        return nullptr;
    // The handle is checked by address alone before the cast, so a foreign value is refused
    // without being dereferenced.
    if (!image->Holds(resource)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<const ResourceEntry *>(resource);
}

}  // namespace

namespace plat {

bool FindResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name, std::span<const BYTE> *out)
{
    const ResourceEntry *entry = FindEntry(module, type, name);
    if (!entry)
        return false;
    *out = entry->data;
    return true;
}

}  // namespace plat

extern "C" {

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    // The cast only fits the handle type. Name and type come in the opposite order to FindEntry's.
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry *>(FindEntry(module, type, name)));
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    const ResourceEntry *entry = EntryOf(module, resource);
    return entry ? const_cast<BYTE *>(entry->data.data()) : nullptr;
}

LPVOID LockResource(HGLOBAL data)
{
    // LoadResource already gave the address of the bytes.
    return data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    const ResourceEntry *entry = EntryOf(module, resource);
    return entry ? DWORD(entry->data.size()) : 0;
}

BOOL FreeResource(HGLOBAL)
{
    // LoadResource allocates nothing, so nothing is released; in Win32, FALSE from this call means
    // success.
    return FALSE;
}

}  // extern "C"
