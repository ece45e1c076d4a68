/*
 * Writes a file under a temporary name and moves it over the old one once complete, with exact
 * reads and writes for the records inside.
 */
#include "core/files/SafeSave.h"

bool File_ReadExactly(const FileHandle &file, void *data, DWORD size)
{
    DWORD got = 0;
    // ReadFile succeeds with fewer bytes at the end of a file, so the count must be compared too.
    return ReadFile(file.Get(), data, size, &got, nullptr) && got == size;
}

bool File_WriteExactly(const FileHandle &file, const void *data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file.Get(), data, size, &written, nullptr) && written == size;
}

bool File_WriteCountedText(const FileHandle &file, const CString &text)
{
    // "ab" takes 8 bytes: 4 for the count 2, then 4 for the characters.
    DWORD count = DWORD(text.GetLength());
    return File_WriteExactly(file, &count, sizeof count) &&
           File_WriteExactly(file, static_cast<LPCWSTR>(text), count * DWORD(sizeof(WCHAR)));
}

BOOL File_SaveReplacing(LPCWSTR path, const std::function<bool(const FileHandle &)> &write)
{
    if (!path || !*path)
        return FALSE;
    CString temporary = CString(path) + u".new";
    bool written;
    {
        FileHandle file(CreateFileW(temporary, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return FALSE;
        written = write(file);
        // Close stands first so that it runs even after a failed write; the file must be closed
        // before it can be moved or deleted.
        written = file.Close() && written;
    }
    if (written && MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    DeleteFileW(temporary);
    return FALSE;
}
