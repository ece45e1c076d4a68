/*
 * Hands files to the shell and does small file jobs for the forms. A document path goes straight
 * to the shell, while a temporary copy must first pass the extension check, then replaces what the
 * copy folder held and is opened from there. The other functions stand alone: they measure a file,
 * name the temporary text file and rewrite a text as UTF-8.
 */
#include "forms/toolkit/ShellHelpers.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/text/Charset.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"

namespace {

// The shell opens every copy from here, so the folder is emptied each time.
constexpr WCHAR kTempCopyFolder[] = u"UATemp\\";
constexpr WCHAR kTempTextFile[] = u"Temp.txt";
constexpr BYTE kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

// Programs, installers, shortcuts and scripts: the shell would run them, and
// a file handed on here may have come in a received message.
constexpr LPCWSTR kRunnableExtensions[] = {u".exe", u".dll", u".cab", u".cpl", u".lnk", u".msi", u".bat",
                                           u".cmd", u".com", u".scr", u".js",  u".vbs", u".wsf"};

// Judges by the last extension alone, ignoring case: "photo.jpg.EXE" counts as runnable,
// "setup.exe.txt" does not.
bool IsRunnable(LPCWSTR path)
{
    CString name(path);
    // The folders are cut off first, so that the dot in "a.b\readme" is not taken for the start of
    // an extension.
    name = name.Mid(std::max(name.ReverseFind(u'\\'), name.ReverseFind(u'/')) + 1);
    // Trailing dots and blanks, which the file system may drop, hide no
    // extension: "x.exe." is a program too.
    while (!name.IsEmpty() && (name[name.GetLength() - 1] == u'.' || name[name.GetLength() - 1] == u' '))
        name = name.Left(name.GetLength() - 1);
    const int dot = name.ReverseFind(u'.');
    if (dot < 0)
        return false;
    const CString extension = name.Mid(dot);
    for (LPCWSTR runnable : kRunnableExtensions)
        if (lstrcmpiW(extension, runnable) == 0)
            return true;
    return false;
}

BOOL ShellOpen(LPCWSTR path, HWND owner)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = owner;
    info.lpVerb = u"open";
    info.lpFile = path;
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info);
}

CString TempCopyFolder()
{
    WCHAR temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too short, so
    // only a length between the two means that temp was filled.
    CString folder = length > 0 && length < MAX_PATH ? CString(temp) : CString(u"\\Temp");
    if (folder[folder.GetLength() - 1] != u'\\')
        folder += u'\\';
    return folder + kTempCopyFolder;
}

}  // namespace

BOOL Shell_OpenDocument(LPCWSTR path)
{
    return ShellOpen(path, nullptr);
}

BOOL Shell_OpenTempCopy(LPCWSTR path, HWND owner)
{
    CString name;
    if (!path || !*path || !Path_SplitDirAndFile(path, nullptr, &name))
        return FALSE;
    // Tested before the folder is touched, so a refusal leaves the previous copy in place.
    if (IsRunnable(path)) {
        Ui_MessageBoxId(owner, IDS_FILE_TYPE_REFUSED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const CString folder = TempCopyFolder();
    // The source must lie outside this folder, because the old contents go before the new copy is
    // made.
    if (File_Exists(folder))
        File_DeleteTree(folder);
    Path_CreateDirectoryTree(folder);
    const CString copy = folder + name;
    File_Copy(path, copy, FALSE);
    return ShellOpen(copy, owner);
}

DWORD File_QuerySize(LPCWSTR path)
{
    if (!path || !*path)
        return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    // Only the low 32 bits of the size are read, so the result holds for files below 4 GB.
    const DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return size == INVALID_FILE_SIZE ? 0 : size;
}

void Path_GetTempTextFile(CString *out)
{
    if (!out)
        return;
    CString folder;
    Path_GetContentTempFolder(&folder);
    // No separator is put in between, so the folder has to end with its own.
    out->Format(u"%s%s", static_cast<LPCWSTR>(folder), kTempTextFile);
}

BOOL File_WriteUtf8Text(LPCWSTR source, LPCWSTR target)
{
    CString text;
    if (!source || !target || !Text_LoadFile(&text, source, TEXT_CODE_DETECT) || text.IsEmpty())
        return FALSE;
    // A UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair four for its two
    // units; 10 units reserve 31 bytes.
    const int capacity = text.GetLength() * 3 + 1;
    std::unique_ptr<BYTE[]> utf8(new (std::nothrow) BYTE[size_t(capacity)]);
    if (!utf8)
        return FALSE;
    const int length = Text_EncodeUtf8(text, utf8.get(), capacity);
    if (length < 0)
        return FALSE;
    // Opening empties the target, so it waits until the bytes are ready; an earlier failure leaves
    // an existing target as it was.
    CRT_FILE *file = Crt_wfopen(target, u"wb");
    if (!file)
        return FALSE;
    const bool written = Crt_fwrite(kUtf8Bom, 1, sizeof(kUtf8Bom), file) == sizeof(kUtf8Bom) &&
                         Crt_fwrite(utf8.get(), 1, size_t(length), file) == size_t(length);
    // Closing flushes buffered bytes and can fail by itself, so it counts towards the result; it
    // also runs after a failed write.
    const bool closed = Crt_fclose(file) == 0;
    return written && closed;
}
