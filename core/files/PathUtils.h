// Path names of the device: absolute, starting with "\", folders ending with
// a backslash.
#pragma once

#include "core/text/CString.h"

// The extension runs from the last '.' of the whole path (dot included), the
// name lies between the last backslash before it and the extension, and the
// folder is everything up to and including that backslash. Without a
// backslash the folder receives the whole path less its extension. Any out
// pointer may be null.
BOOL Path_Split(LPCWSTR path, CString *folder, CString *name, CString *extension);
// The folder path ending in exactly one added backslash when it had none.
CString Path_WithBackslash(LPCWSTR folder);
// Path_Split with the file name being name + extension.
BOOL Path_SplitDirAndFile(LPCWSTR path, CString *folder, CString *fileName);
// The folder of the module's file, with its trailing backslash.
BOOL Path_GetModuleFolder(HMODULE module, CString *folder);
// Creates every missing level of the folder path; 1 when every level exists
// as a folder at the end.
BOOL Path_CreateDirectoryTree(LPCWSTR path);
// Replaces the path by the first free folder + name + "_<n>" + extension,
// n = 0, 1, ..., creating the folder first when it is missing. The name as
// given is never used.
BOOL Path_MakeUniqueFileName(CString *path);
