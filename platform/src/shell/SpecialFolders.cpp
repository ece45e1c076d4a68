// The shell's special folders: fixed device paths by folder id.
#include "shell/SpecialFolders.h"

#include <string>

#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/wstring.h"

namespace {

struct SpecialFolder {
    int id;
    LPCWSTR path;
};

constexpr SpecialFolder kSpecialFolders[] = {
    {CSIDL_FAVORITES, u"\\Windows\\Favorites"},
    {CSIDL_WINDOWS, u"\\Windows"},
};

bool IsFolder(LPCWSTR path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file of the folder's name is no folder: the error of the make stays.
bool MakeFolder(LPCWSTR path)
{
    if (CreateDirectoryW(path, nullptr))
        return true;
    DWORD error = GetLastError();
    if (IsFolder(path))
        return true;
    SetLastError(error);
    return false;
}

// Each folder on the way down is made in turn; the first that cannot be
// made ends it with its error.
bool MakeFolderAndParents(LPCWSTR path)
{
    std::u16string_view whole(path);
    for (size_t end = whole.find(u'\\', 1); end != std::u16string_view::npos; end = whole.find(u'\\', end + 1)) {
        if (!MakeFolder(std::u16string(whole.substr(0, end)).c_str()))
            return false;
    }
    return MakeFolder(path);
}

}  // namespace

namespace plat {

LPCWSTR SpecialFolderPath(int id)
{
    for (const SpecialFolder &folder : kSpecialFolders) {
        if (folder.id == id)
            return folder.path;
    }
    return nullptr;
}

}  // namespace plat

extern "C" PLATFORM_API BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int folder, BOOL create)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Callers that do not look at the result read an empty path, not stale text.
    path[0] = 0;
    LPCWSTR known = plat::SpecialFolderPath(folder);
    if (!known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (create && !MakeFolderAndParents(known))
        return FALSE;
    lstrcpynW(path, known, MAX_PATH);
    return TRUE;
}
