// The shell's special folders: fixed device paths by folder id.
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
    {CSIDL_WINDOWS, u"\\Windows"},
};

LPCWSTR SpecialFolderPath(int id)
{
    for (const SpecialFolder &folder : kSpecialFolders) {
        if (folder.id == id)
            return folder.path;
    }
    return nullptr;
}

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

}  // namespace

extern "C" PLATFORM_API BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int folder, BOOL create)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Callers that do not look at the result read an empty path, not stale text.
    path[0] = 0;
    LPCWSTR known = SpecialFolderPath(folder);
    if (!known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (create && !MakeFolder(known))
        return FALSE;
    lstrcpynW(path, known, MAX_PATH);
    return TRUE;
}
