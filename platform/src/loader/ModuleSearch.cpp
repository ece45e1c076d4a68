/*
 * Builds the folder list from the environment, finds the platform library's own folder, and probes
 * folders for a file. The environment is parsed again on each call, while the library's path and
 * folder are worked out once and kept.
 */
#include "loader/ModuleSearch.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/loader.h"

namespace plat {

std::vector<std::string> ModulePathFolders()
{
    std::vector<std::string> folders;
    const char *env = std::getenv("TESSALY_MODULE_PATH");
    if (!env)
        return folders;
    std::string_view rest = env;
    // Empty parts are skipped: "/a::/b" gives "/a" and "/b".
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        if (!folder.empty())
            folders.emplace_back(folder);
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return folders;
}

const std::string &PlatformLibraryFile()
{
    // The address of LoadLibraryW lies inside this library, so dladdr reports the file it was
    // loaded from.
    static const std::string file = [] {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void *>(&LoadLibraryW), &info) || !info.dli_fname)
            return std::string();
        return std::string(info.dli_fname);
    }();
    return file;
}

const std::string &PlatformLibFolder()
{
    static const std::string folder = FolderOf(PlatformLibraryFile());
    return folder;
}

std::optional<std::string> FindInFolders(const std::vector<std::string> &folders, const std::string &file)
{
    for (const std::string &folder : folders) {
        std::string path = folder + "/" + file;
        if (IsRegularFile(path))
            return path;
    }
    return std::nullopt;
}

bool IsRegularFile(const std::string &path)
{
    // stat follows symbolic links, so a link to a regular file is accepted.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FolderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/x.so" must give "/", not an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace plat
