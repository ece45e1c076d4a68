/*
 * Takes device paths apart, creates folder trees and finds unused file names. The splitting is
 * pure text work and never asks the file system, while the tree and unique-name functions test
 * what exists at that moment. Path_MakeUniqueFileName combines both: it splits, makes the folder,
 * then probes numbered names.
 */
#include "core/files/PathUtils.h"

#include <climits>

#include "core/files/FileUtils.h"

namespace {

bool IsFolder(LPCWSTR path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Another process may create the level between our test and our call, so
// what counts is whether a folder stands there afterwards.
bool EnsureFolder(LPCWSTR path)
{
    if (IsFolder(path))
        return true;
    CreateDirectoryW(path, nullptr);
    return IsFolder(path);
}

}  // namespace

BOOL Path_Split(LPCWSTR path, CString *folder, CString *name, CString *extension)
{
    if (!path || !*path)
        return FALSE;
    CString whole(path);
    // The dot is cut off before the backslash is sought: "\Temp\a.b.txt" gives the extension
    // ".txt", the folder "\Temp\" and the name "a.b".
    int dot = whole.ReverseFind(u'.');
    CString stem = dot < 0 ? whole : whole.Left(dot);
    if (extension)
        *extension = dot < 0 ? CString() : whole.Mid(dot);

    int slash = stem.ReverseFind(u'\\');
    if (folder)
        *folder = slash < 0 ? stem : stem.Left(slash + 1);
    if (name)
        *name = slash < 0 ? CString() : stem.Mid(slash + 1);
    return TRUE;
}

BOOL Path_SplitDirAndFile(LPCWSTR path, CString *folder, CString *fileName)
{
    CString name;
    CString extension;
    if (!Path_Split(path, folder, &name, &extension))
        return FALSE;
    if (fileName)
        *fileName = name + extension;
    return TRUE;
}

BOOL Path_GetModuleFolder(HMODULE module, CString *folder)
{
    if (!folder)
        return FALSE;
    WCHAR fileName[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, fileName, MAX_PATH);
    // A path too long for the buffer is cut off and reported with a length of MAX_PATH, so that
    // length counts as failure.
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    CString path(fileName, static_cast<int>(length));
    int slash = path.ReverseFind(u'\\');
    if (slash < 0)
        return FALSE;
    *folder = path.Left(slash + 1);
    return TRUE;
}

BOOL Path_CreateDirectoryTree(LPCWSTR path)
{
    if (!path || path[0] != u'\\')
        return FALSE;
    // For "\a\\b" the loop makes "\a", skips the doubled backslash and makes "\a\\b". Parents come
    // first because CreateDirectoryW makes one level only. The root alone has no level to make and
    // gives 1.
    CString tree(path);
    if (tree[tree.GetLength() - 1] != u'\\')
        tree += u'\\';
    // Each backslash after the first closes one level; doubled ones add none.
    for (int end = tree.Find(u'\\', 1); end >= 0; end = tree.Find(u'\\', end + 1)) {
        if (tree[end - 1] == u'\\')
            continue;
        if (!EnsureFolder(tree.Left(end)))
            return FALSE;
    }
    return TRUE;
}

BOOL Path_MakeUniqueFileName(CString *path)
{
    CString folder;
    CString name;
    CString extension;
    if (!path || !Path_Split(*path, &folder, &name, &extension))
        return FALSE;
    if (!folder.IsEmpty() && !File_Exists(folder))
        Path_CreateDirectoryTree(folder);
    // "\Temp\a.txt" is tried as "\Temp\a_0.txt" first. The name is only found, not reserved:
    // another process can take it until the caller creates the file.
    for (int n = 0; n < INT_MAX; ++n) {
        CString candidate;
        candidate.Format(u"%s%s_%d%s", static_cast<LPCWSTR>(folder), static_cast<LPCWSTR>(name), n,
                         static_cast<LPCWSTR>(extension));
        if (!File_Exists(candidate)) {
            *path = candidate;
            return TRUE;
        }
    }
    return FALSE;
}

CString Path_WithBackslash(LPCWSTR folder)
{
    CString path(folder);
    // An empty folder becomes "\"; the emptiness test must come before the last character is read.
    if (path.IsEmpty() || path[path.GetLength() - 1] != u'\\')
        path += u'\\';
    return path;
}
