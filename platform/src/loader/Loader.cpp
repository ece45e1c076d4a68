/*
 * Keeps the process's table of modules and hands out handles to them. Code modules are found by
 * name in m_loaded and owned by m_code; data modules are found by host path in m_dataByFile and
 * owned by m_data. A load resolves the name, searches the folders and the platform's modules, and
 * runs DllMain for a library it has just opened; the last free undoes this in reverse. The public
 * calls on modules take m_lock, and the helpers rely on their caller holding it.
 */
#include "loader/Loader.h"

#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <optional>
#include <unistd.h>

#include "internal/Device.h"
#include "internal/HostMap.h"
#include "internal/Utf.h"
#include "loader/ModuleSearch.h"
#include "platform/kernel.h"
#include "platform/resource.h"

namespace plat {

namespace {

// Module objects are aligned to more than one byte, so the lowest bit of their address is free to
// mark data handles.
constexpr uintptr_t kDataTag = 1;

HMODULE CodeHandle(CodeModule *module)
{
    return reinterpret_cast<HMODULE>(module);
}

HMODULE DataHandle(DataModule *module)
{
    return reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(module) | kDataTag);
}

bool IsDataHandle(HMODULE module)
{
    return (reinterpret_cast<uintptr_t>(module) & kDataTag) != 0;
}

// The dynamic linker also answers a no-load open for a library of another
// file name whose SONAME is that name, as a renamed copy is: a module is
// found only under the file name it was loaded from.
bool IsLoadedFrom(void *dl, const std::string &file)
{
    link_map *map = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map->l_name)
        return false;
    const std::string path = map->l_name;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is compared.
    return path.substr(path.rfind('/') + 1) == file;
}

void *OpenLoadedFile(const std::string &file)
{
    // A no-load open still adds a reference when it succeeds, which is why a rejected match is
    // closed below.
    void *dl = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!dl || IsLoadedFrom(dl, file))
        return dl;
    dlclose(dl);
    return nullptr;
}

std::string ProgramHostPath()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string("program");
}

std::string ProgramHostFile()
{
    std::string path = ProgramHostPath();
    return path.substr(path.rfind('/') + 1);
}

std::u16string ProgramFileName()
{
    return FromUtf8(ProgramHostFile()) + u".exe";
}

// A code module's own resources sit beside its library file.
std::string OwnResourceFile(const CodeModule &module)
{
    return ToUtf8(FoldCase(module.Name())) + ".res";
}

std::u16string DevicePathOf(const CodeModule &module)
{
    // The program answers its device path in the host map when it has one.
    if (module.From() == CodeModule::Origin::Program)
        if (std::optional<std::u16string> mapped = HostMapDevicePathOf(ProgramHostFile()))
            return *mapped;
    return u"\\Windows\\" + module.Name();
}

// Win32 rules: a short buffer gets what fits, terminated, and the call
// answers the buffer size with ERROR_INSUFFICIENT_BUFFER.
DWORD CopyOut(const std::u16string &text, LPWSTR out, DWORD size)
{
    // A null buffer is accepted with size 0 only; that call ends in ERROR_INSUFFICIENT_BUFFER and
    // returns 0.
    if (!out && size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Strictly less, to leave room for the terminator. Five characters fit a size of 6; with size
    // 5 the caller gets four and a terminator, and the answer is 5.
    if (text.size() < size) {
        text.copy(out, text.size());
        out[text.size()] = 0;
        return DWORD(text.size());
    }
    if (size) {
        text.copy(out, size - 1);
        out[size - 1] = 0;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// Images from the module and platform folders are mapped. A device file is read into memory,
// because a mapped file must not shrink while it is held.
struct DataFile {
    std::string path;
    ModuleImage::Hold hold;
};

// A data-file module is "<name>.res" in the module folders, else a file of
// the device the name is a path of.
std::optional<DataFile> FindDataFile(LPCWSTR text, const ModuleName &name)
{
    std::string image = name.ResourceFile();
    if (auto file = FindInFolders(ModulePathFolders(), image))
        return DataFile{*file, ModuleImage::Hold::Map};
    if (auto file = FindInFolders({PlatformLibFolder()}, image))
        return DataFile{*file, ModuleImage::Hold::Map};
    std::string host;
    if (MapDevicePath(text, PathUse::Existing, &host) && IsRegularFile(host))
        return DataFile{host, ModuleImage::Hold::Read};
    return std::nullopt;
}

}  // namespace

Loader &Loader::Instance()
{
    // Never destroyed: libraries still call in while the process exits.
    static Loader *loader = new Loader;
    return *loader;
}

// A hidden name fails just like a malformed one, before any table or folder is looked at.
bool Loader::Resolve(LPCWSTR text, ModuleName *name)
{
    if (!ModuleName::Parse(text, name) || m_hidden.contains(name->Key())) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    return true;
}

// The lock stays held while DllMain runs, so calls that it makes back into the loader take it
// again on the same thread.
HMODULE Loader::Load(LPCWSTR text)
{
    std::lock_guard lock(m_lock);
    ModuleName name;
    if (!Resolve(text, &name))
        return nullptr;
    // Set only when OpenLibrary opens a library not yet in the table; further loads add to the
    // count without running DllMain again.
    bool fresh = false;
    CodeModule *module = nullptr;
    if (auto it = m_loaded.find(name.Key()); it != m_loaded.end())
        module = it->second;
    else if (!(module = Open(name, &fresh)))
        return nullptr;
    // Count and name are recorded before Attach, so a lookup from within DllMain finds the module,
    // and a refused attach can take the name out again.
    module->AddLoad(name.Key());
    m_loaded[name.Key()] = module;
    if (fresh && !Attach(module))
        return nullptr;
    return CodeHandle(module);
}

CodeModule *Loader::Open(const ModuleName &name, bool *fresh)
{
    // The order decides who wins: a library in the module folders comes before a platform module
    // of the same name, and the platform's library folder is tried last.
    std::string library = name.SharedObject();
    if (auto file = FindInFolders(ModulePathFolders(), library))
        return OpenLibrary(*file, name, fresh);
    if (const PlatformModule *platform = FindPlatformModule(name.Key()))
        return Platform(*platform);
    if (auto file = FindInFolders({PlatformLibFolder()}, library))
        return OpenLibrary(*file, name, fresh);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

CodeModule *Loader::OpenLibrary(const std::string &file, const ModuleName &name, bool *fresh)
{
    void *dl = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The same library under another name, or one the dynamic linker holds.
    if (CodeModule *known = ByLibrary(dl)) {
        // dlopen returned the handle already held and added a reference. The module gives back
        // only one, so the extra one goes now.
        dlclose(dl);
        return known;
    }
    *fresh = true;
    return Adopt(std::make_unique<CodeModule>(dl, name.Display(), CodeModule::Origin::Loader));
}

CodeModule *Loader::Platform(const PlatformModule &platform)
{
    // One module per entry of the platform's table, made at first use, so repeated lookups give
    // the same handle.
    if (auto it = m_platform.find(&platform); it != m_platform.end())
        return it->second;
    // The no-load open only fetches a handle to the library already in the process. Modules that
    // do not serve its exports get none and answer from their ordinal table alone.
    void *self = platform.servesPlatformExports
                     ? dlopen(PlatformLibraryFile().c_str(), RTLD_NOW | RTLD_NOLOAD)
                     : nullptr;
    CodeModule *module = Adopt(std::make_unique<CodeModule>(platform, self));
    // File() is empty for platform modules, so Adopt has attached no resources to them.
    module->Resources().Attach(PlatformLibFolder() + "/" + OwnResourceFile(*module));
    m_platform[&platform] = module;
    return module;
}

// Made on the first call that needs it, then kept for good.
CodeModule *Loader::Program()
{
    if (m_program)
        return m_program;
    m_program = Adopt(std::make_unique<CodeModule>(dlopen(nullptr, RTLD_NOW), ProgramFileName(),
                                                   CodeModule::Origin::Program));
    // The program's own image is "<executable>.res" beside it.
    m_program->Resources().Attach(ProgramHostPath() + ".res");
    return m_program;
}

CodeModule *Loader::Adopt(std::unique_ptr<CodeModule> module)
{
    // The address serves as both key and handle, so it is taken before ownership moves into the
    // map.
    CodeModule *raw = module.get();
    std::string file = raw->File();
    if (!file.empty())
        raw->Resources().Attach(FolderOf(file) + "/" + OwnResourceFile(*raw));
    m_code.emplace(raw, std::move(module));
    return raw;
}

CodeModule *Loader::ByLibrary(void *dl) const
{
    for (const auto &[raw, module] : m_code) {
        if (module->Library() == dl)
            return module.get();
    }
    return nullptr;
}

CodeModule *Loader::CodeFrom(HMODULE handle) const
{
    if (IsDataHandle(handle))
        return nullptr;
    // The handle is only compared with the keys and not dereferenced, so a stale or made-up value
    // gives null.
    auto it = m_code.find(reinterpret_cast<const CodeModule *>(handle));
    return it == m_code.end() ? nullptr : it->second.get();
}

DataModule *Loader::DataFrom(HMODULE handle) const
{
    if (!IsDataHandle(handle))
        return nullptr;
    // The tag must come off first, as the map is keyed by the plain address.
    auto it = m_data.find(reinterpret_cast<const DataModule *>(reinterpret_cast<uintptr_t>(handle) & ~kDataTag));
    return it == m_data.end() ? nullptr : it->second.get();
}

bool Loader::Attach(CodeModule *module)
{
    DLLMAIN_PROC entry = module->EntryPoint();
    HMODULE handle = CodeHandle(module);
    // A module without an entry point counts as attached.
    if (!entry || entry(handle, DLL_PROCESS_ATTACH, nullptr))
        return true;
    // A library that refuses to attach is told it is leaving, then unloaded.
    entry(handle, DLL_PROCESS_DETACH, nullptr);
    // The names go first: the list of keys lives in the module, and m_loaded would otherwise keep
    // pointers to a destroyed object. Erasing the module closes its library.
    ForgetNames(module);
    m_code.erase(module);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return false;
}

void Loader::ForgetNames(CodeModule *module)
{
    // An entry is removed only if it still points to this module.
    for (const std::u16string &key : module->Keys()) {
        if (auto it = m_loaded.find(key); it != m_loaded.end() && it->second == module)
            m_loaded.erase(it);
    }
    module->ForgetKeys();
}

BOOL Loader::Free(HMODULE handle)
{
    std::lock_guard lock(m_lock);
    if (DataModule *data = DataFrom(handle))
        return FreeData(data);
    CodeModule *module = CodeFrom(handle);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Also false when the count was already zero, as for a module that was only looked up with
    // Find; the call then succeeds and changes nothing.
    if (!module->DropLoad())
        return TRUE;
    // Done before DllMain is told to detach, so a lookup by name made from there does not meet the
    // departing module in m_loaded.
    ForgetNames(module);
    // Modules the loader did not open stay for the life of the process.
    if (module->From() != CodeModule::Origin::Loader)
        return TRUE;
    if (DLLMAIN_PROC entry = module->EntryPoint())
        entry(handle, DLL_PROCESS_DETACH, nullptr);
    // Destroys the module and closes its library, which is possible only after DllMain has
    // returned.
    m_code.erase(module);
    return TRUE;
}

HMODULE Loader::LoadData(LPCWSTR text)
{
    std::lock_guard lock(m_lock);
    ModuleName name;
    if (!Resolve(text, &name))
        return nullptr;
    std::optional<DataFile> file = FindDataFile(text, name);
    if (!file) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    DataModule *data = nullptr;
    // Two names that lead to the same host file share one module and one count.
    if (auto it = m_dataByFile.find(file->path); it != m_dataByFile.end()) {
        data = it->second;
    } else {
        auto module = std::make_unique<DataModule>();
        module->file = file->path;
        // A file that is not a well-formed image is refused here, so the
        // resource calls never meet one.
        switch (module->image.Attach(file->path, file->hold)) {
        case ModuleImage::Status::Attached:
            break;
        case ModuleImage::Status::Missing:
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        case ModuleImage::Status::Malformed:
            SetLastError(ERROR_BAD_FORMAT);
            return nullptr;
        }
        data = module.get();
        // Entered in the tables only after the image was attached; on the failures above the new
        // module is simply destroyed.
        m_dataByFile[file->path] = data;
        m_data.emplace(data, std::move(module));
    }
    ++data->loads;
    return DataHandle(data);
}

BOOL Loader::FreeData(DataModule *data)
{
    if (--data->loads > 0)
        return TRUE;
    // The path is a member of the object that the next line destroys, so this entry has to go
    // first.
    m_dataByFile.erase(data->file);
    m_data.erase(data);
    return TRUE;
}

FARPROC Loader::Proc(HMODULE handle, const char *name, DWORD ordinal)
{
    std::lock_guard lock(m_lock);
    // A null handle means the program itself.
    CodeModule *module = handle ? CodeFrom(handle) : Program();
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The ordinal counts only when name is null.
    FARPROC proc = name ? module->ByName(name) : module->ByOrdinal(ordinal);
    if (!proc)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

// Adds no load, so the handle does not keep a module opened by Load alive past its last free.
HMODULE Loader::Find(LPCWSTR text)
{
    std::lock_guard lock(m_lock);
    if (!text)
        return CodeHandle(Program());
    ModuleName name;
    if (!Resolve(text, &name))
        return nullptr;
    if (auto it = m_loaded.find(name.Key()); it != m_loaded.end())
        return CodeHandle(it->second);
    if (const PlatformModule *platform = FindPlatformModule(name.Key()))
        return CodeHandle(Platform(*platform));
    // A library the dynamic linker loaded as a dependency, or someone opened.
    void *dl = OpenLoadedFile(name.SharedObject());
    if (!dl) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (CodeModule *known = ByLibrary(dl)) {
        // Gives back the reference taken by the no-load open, since the known module has its own.
        dlclose(dl);
        return CodeHandle(known);
    }
    // Here the reference is kept and never closed, which keeps the library in the process for as
    // long as the handle may be used.
    return CodeHandle(Adopt(std::make_unique<CodeModule>(dl, name.Display(), CodeModule::Origin::Linker)));
}

DWORD Loader::FileName(HMODULE handle, LPWSTR out, DWORD size)
{
    std::u16string path;
    {
        std::lock_guard lock(m_lock);
        CodeModule *module = handle ? CodeFrom(handle) : Program();
        if (!module) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        // The path is copied under the lock, so CopyOut can run after its release even if the
        // module is freed meanwhile.
        path = DevicePathOf(*module);
    }
    return CopyOut(path, out, size);
}

// Code modules answer only when ownResources is set. An unknown handle, a null one or a module
// without resources gives null and size 0, and no error is set.
const BYTE *Loader::Image(HMODULE handle, size_t *size, bool ownResources)
{
    std::lock_guard lock(m_lock);
    const ModuleImage *image = nullptr;
    if (DataModule *data = DataFrom(handle))
        image = &data->image;
    else if (CodeModule *module = ownResources ? CodeFrom(handle) : nullptr)
        image = module->Resources().IsAttached() ? &module->Resources() : nullptr;
    if (size)
        *size = image ? image->Size() : 0;
    return image ? image->Data() : nullptr;
}

// Unlike Image, takes null for the program and sets an error on failure. The index belongs to the
// module, so the pointer is good only until that module is freed.
const ResourceImage *Loader::Resources(HMODULE handle)
{
    std::lock_guard lock(m_lock);
    const ModuleImage *image = nullptr;
    if (DataModule *data = DataFrom(handle))
        image = &data->image;
    else if (CodeModule *module = handle ? CodeFrom(handle) : Program())
        image = &module->Resources();
    if (!image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!image->IsAttached()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return &image->Index();
}

// Null clears the whole list, and a name that does not parse is ignored. Hiding affects later
// lookups by name; handles already given out keep working.
void Loader::Hide(LPCWSTR text)
{
    std::lock_guard lock(m_lock);
    ModuleName name;
    if (!text)
        m_hidden.clear();
    else if (ModuleName::Parse(text, &name))
        m_hidden.insert(name.Key());
}

}  // namespace plat
