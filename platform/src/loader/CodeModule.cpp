/*
 * Wraps a dynamic linker handle or one of the platform's own modules and answers export lookups
 * for it. Construction finds the link map, which later tells the module's own symbols from those
 * of its dependencies. A lookup by name tries the library's symbols and then the ordinal table; a
 * lookup by ordinal uses the table alone. The load count and the list of names are kept here, but
 * the caller acts on them.
 */
#include "loader/CodeModule.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace plat {

CodeModule::CodeModule(void *dl, std::u16string name, Origin origin)
    : m_dl(dl), m_name(std::move(name)), m_origin(origin)
{
    BindTables();
}

CodeModule::CodeModule(const PlatformModule &module, void *platformLibrary)
    : m_dl(module.servesPlatformExports ? platformLibrary : nullptr),
      m_name(module.name),
      m_origin(Origin::Platform),
      m_ordinals(module.ordinals)
{
    if (m_dl)
        dlinfo(m_dl, RTLD_DI_LINKMAP, &m_map);
}

CodeModule::~CodeModule()
{
    // For the other origins the handle stays open, so their code stays in the process.
    if (m_origin == Origin::Loader && m_dl)
        dlclose(m_dl);
}

void CodeModule::BindTables()
{
    link_map *map = nullptr;
    if (!m_dl || dlinfo(m_dl, RTLD_DI_LINKMAP, &map) != 0)
        return;
    // Must be set before the lookups below, since OwnSymbol answers null without it.
    m_map = map;
    m_ordinals = static_cast<const MODULE_ORDINAL_EXPORT *>(OwnSymbol("ModuleOrdinalExports"));
    if (m_origin != Origin::Program)
        m_entryPoint = reinterpret_cast<DLLMAIN_PROC>(OwnSymbol("DllMain"));
}

void *CodeModule::OwnSymbol(const char *name) const
{
    if (!m_dl || !m_map)
        return nullptr;
    void *symbol = dlsym(m_dl, name);
    if (!symbol)
        return nullptr;
    // dlsym also answers from the libraries this one uses; those are not its exports.
    Dl_info info{};
    link_map *owner = nullptr;
    if (!dladdr1(symbol, &info, reinterpret_cast<void **>(&owner), RTLD_DL_LINKMAP) || owner != m_map)
        return nullptr;
    return symbol;
}

FARPROC CodeModule::ByName(const char *name) const
{
    if (void *symbol = OwnSymbol(name))
        return reinterpret_cast<FARPROC>(symbol);
    // An entry with a null function ends the table.
    for (const MODULE_ORDINAL_EXPORT *e = m_ordinals; e && e->function; ++e) {
        if (e->name && std::strcmp(e->name, name) == 0)
            return reinterpret_cast<FARPROC>(e->function);
    }
    return nullptr;
}

FARPROC CodeModule::ByOrdinal(DWORD ordinal) const
{
    if (ordinal == 0)
        return nullptr;
    for (const MODULE_ORDINAL_EXPORT *e = m_ordinals; e && e->function; ++e) {
        if (e->ordinal == ordinal)
            return reinterpret_cast<FARPROC>(e->function);
    }
    return nullptr;
}

void CodeModule::AddLoad(const std::u16string &key)
{
    ++m_loads;
    if (std::find(m_keys.begin(), m_keys.end(), key) == m_keys.end())
        m_keys.push_back(key);
}

bool CodeModule::DropLoad()
{
    // A surplus call reports no last load and does not push the count below zero.
    if (m_loads == 0)
        return false;
    return --m_loads == 0;
}

std::string CodeModule::File() const
{
    if (m_origin == Origin::Platform || !m_map || !m_map->l_name)
        return std::string();
    return m_map->l_name;
}

}  // namespace plat
