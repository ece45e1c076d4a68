// A module that runs code: a library the loader opened, one the dynamic linker
// had loaded, one of the platform's own modules, or the program itself.
#pragma once

#include <string>
#include <vector>

#include "loader/ModuleImage.h"
#include "loader/PlatformModules.h"
#include "platform/loader.h"

struct link_map;

namespace plat {

class CodeModule {
public:
    enum class Origin {
        Loader,     // opened by LoadLibraryW; closed at its last FreeLibrary
        Linker,     // found loaded by the dynamic linker; stays
        Platform,   // served by libplatform.so; stays
        Program,    // the main program; stays
    };

    // Takes over one reference of the dynamic linker's handle dl.
    CodeModule(void *dl, std::u16string name, Origin origin);
    // platformLibrary: libplatform.so's own handle, for the modules that serve its exports.
    CodeModule(const PlatformModule &module, void *platformLibrary);
    ~CodeModule();
    CodeModule(const CodeModule &) = delete;
    CodeModule &operator=(const CodeModule &) = delete;

    // Only the module's own exports answer, never those of a library it uses.
    FARPROC ByName(const char *name) const;
    FARPROC ByOrdinal(DWORD ordinal) const;

    void *Library() const { return m_dl; }
    Origin From() const { return m_origin; }
    // The name as first loaded ("Tarvik.dll").
    const std::u16string &Name() const { return m_name; }
    DLLMAIN_PROC EntryPoint() const { return m_entryPoint; }
    ModuleImage &Resources() { return m_resources; }

    // Host path of the library file; empty for the platform's modules.
    std::string File() const;

    // LoadLibraryW counts per module and the names it was loaded under.
    void AddLoad(const std::u16string &key);
    // True when that was the last load.
    bool DropLoad();
    int Loads() const { return m_loads; }
    const std::vector<std::u16string> &Keys() const { return m_keys; }
    void ForgetKeys() { m_keys.clear(); }

private:
    void *OwnSymbol(const char *name) const;
    void BindTables();

    void *m_dl = nullptr;
    const link_map *m_map = nullptr;
    std::u16string m_name;
    Origin m_origin;
    const MODULE_ORDINAL_EXPORT *m_ordinals = nullptr;
    DLLMAIN_PROC m_entryPoint = nullptr;
    ModuleImage m_resources;
    int m_loads = 0;
    std::vector<std::u16string> m_keys;
};

}  // namespace plat
