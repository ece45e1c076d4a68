// File helpers over device paths. Results are BOOLs (1 or 0); nothing is ever
// shown to the user.
#pragma once

#include <string>

#include "core/text/CString.h"

// Text encodings told apart by their byte-order mark.
enum {
    TEXT_BOM_NONE = 0,
    TEXT_BOM_UTF16BE = 1,
    TEXT_BOM_UTF16LE = 2,
    TEXT_BOM_UTF8 = 3,
};

// A file or a folder; a trailing backslash is ignored.
BOOL File_Exists(LPCWSTR path);
// Low 32 bits of the file's size; 0 for a missing file.
DWORD File_GetSize(LPCWSTR path);
// Clears the attributes first, so a read-only file goes too. 1 when the file
// does not exist.
BOOL File_Delete(LPCWSTR path);
// Replaces the target by a copy of the source and clears the copy's
// attributes. When both name one file nothing is touched and 1 is returned.
// TRUE when both paths name one existing file, as the device's file system
// resolves them (letter case and separators do not matter).
BOOL File_IsSameFile(LPCWSTR a, LPCWSTR b);
BOOL File_Copy(LPCWSTR source, LPCWSTR target, BOOL failIfExists);
// Copies a sound into the sound folder (setting SoundPath) under its own
// file name, or name_<n>.ext with the first n = 0, 1, ... that is free when
// that name is taken; *out receives the path chosen. After a copy the free
// space is checked, which may warn the transport. FALSE when the copy failed
// or the source path ends in no file name.
BOOL File_CopyToSoundFolder(LPCWSTR source, CString *out);
// Deletes everything below the folder, then the folder itself.
BOOL File_DeleteTree(LPCWSTR folder);
// One of TEXT_BOM_*.
int Text_DetectBom(const BYTE *bytes, int length);
// The byte-order mark of an existing file; TEXT_BOM_NONE for a missing one.
int File_GetTextBom(LPCWSTR path);
// Reads a UTF-16 little-endian file that starts with FF FE. shortText reads at
// most 80 characters and keeps 40; joinLines turns every CR LF into a blank.
// out is changed only on success.
BOOL File_ReadUcs2Text(LPCWSTR path, CString *out, BOOL shortText, BOOL joinLines);
// The whole file's bytes, which std::string follows with a NUL. FALSE when
// the file cannot be opened or read to its end, or holds more than maxBytes;
// bytes is changed only on success.
BOOL File_ReadAll(LPCWSTR path, std::string *bytes, DWORD maxBytes = INVALID_FILE_SIZE - 1);
// Frees each text of an array made with new[] and then the array. Returns 1.
BOOL Mem_FreePtrArray(WCHAR **array, int count);
