// The process's module table. One lock guards it; the lock is re-entrant so a
// DllMain or a library constructor may call back into the loader.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "loader/CodeModule.h"
#include "loader/DataModule.h"
#include "loader/ModuleName.h"

namespace plat {

class Loader {
public:
    static Loader &Instance();

    HMODULE Load(LPCWSTR name);
    HMODULE LoadData(LPCWSTR name);
    BOOL Free(HMODULE module);
    // ordinal is used when name is null.
    FARPROC Proc(HMODULE module, const char *name, DWORD ordinal);
    HMODULE Find(LPCWSTR name);
    DWORD FileName(HMODULE module, LPWSTR out, DWORD size);
    // The image of a data-file module, or with ownResources also the resources
    // of a code module; null otherwise.
    const BYTE *Image(HMODULE module, size_t *size, bool ownResources);
    // The index of a module's resource image (null: the program's); null
    // with the last error set when the handle is unknown or has no image.
    const ResourceImage *Resources(HMODULE module);
    void Hide(LPCWSTR name);

private:
    Loader() = default;

    // A parsed name that is not hidden; sets ERROR_MOD_NOT_FOUND otherwise.
    bool Resolve(LPCWSTR text, ModuleName *name);
    CodeModule *Open(const ModuleName &name, bool *fresh);
    CodeModule *OpenLibrary(const std::string &file, const ModuleName &name, bool *fresh);
    CodeModule *Platform(const PlatformModule &module);
    CodeModule *Program();
    CodeModule *Adopt(std::unique_ptr<CodeModule> module);
    CodeModule *ByLibrary(void *dl) const;
    CodeModule *CodeFrom(HMODULE module) const;
    DataModule *DataFrom(HMODULE module) const;
    bool Attach(CodeModule *module);
    void ForgetNames(CodeModule *module);
    BOOL FreeData(DataModule *module);

    std::recursive_mutex m_lock;
    // Every code module a handle was given out for; the handle is its address.
    std::unordered_map<const CodeModule *, std::unique_ptr<CodeModule>> m_code;
    // Folded names of the modules LoadLibraryW holds.
    std::unordered_map<std::u16string, CodeModule *> m_loaded;
    std::unordered_map<const PlatformModule *, CodeModule *> m_platform;
    CodeModule *m_program = nullptr;
    // Data-file modules by host file; the handle is the address with the low bit set.
    std::unordered_map<const DataModule *, std::unique_ptr<DataModule>> m_data;
    std::unordered_map<std::string, DataModule *> m_dataByFile;
    std::unordered_set<std::u16string> m_hidden;
};

}  // namespace plat
