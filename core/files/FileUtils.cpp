/*
 * Tests, measures, copies, deletes and reads files through Win32 calls on device paths. Copying
 * builds on the other helpers: File_CopyToSoundFolder picks a free name and hands over to
 * File_Copy, which compares the two files before it clears the target away through File_Delete.
 * The readers collect into a local buffer and hand the result to the caller only at the end. File
 * and search handles sit in holders, so an early return closes them too. Nothing is remembered
 * between calls, so an existence test holds only for the moment it was made.
 */
#include "core/files/FileUtils.h"

#include <algorithm>
#include <vector>

#include "core/files/FileSpace.h"
#include "core/files/PathUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/holders.h"

namespace {

// Sharing is for reading only, so the open fails while another handle has the file open for
// writing.
HANDLE OpenForReading(LPCWSTR path)
{
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Up to count bytes from the file's position; 0 when reading fails.
DWORD ReadSome(const FileHandle &file, void *buffer, DWORD count)
{
    // ReadFile also succeeds with 0 bytes at the end of the file, so a result of 0 covers both
    // that and a failure.
    DWORD read = 0;
    return ReadFile(file.Get(), buffer, count, &read, nullptr) ? read : 0;
}

// FindFirstFileW takes these two characters as a pattern, so a path holding one would resolve to
// whichever entry matches first.
bool HasWildcard(LPCWSTR path)
{
    for (; *path; ++path)
        if (*path == u'*' || *path == u'?')
            return true;
    return false;
}

// The path of an existing file with every component spelled as the device
// stores it, so that two spellings of one file compare equal. Empty when the
// path does not lead to an existing file.
CString ResolveDevicePath(LPCWSTR path)
{
    if (HasWildcard(path))
        return CString();
    CString resolved;
    // Each pass looks up one component below the part already resolved and appends the name found.
    // With a file stored as "\Temp\a.txt", the path "/temp//A.TXT" becomes "\Temp" and then
    // "\Temp\a.txt".
    LPCWSTR p = path;
    while (*p) {
        while (*p == u'\\' || *p == u'/')
            ++p;
        LPCWSTR start = p;
        while (*p && *p != u'\\' && *p != u'/')
            ++p;
        // Only closing separators were left, so "\Temp\" resolves like "\Temp".
        if (p == start)
            break;
        WIN32_FIND_DATAW data;
        FindHandle find(FindFirstFileW(resolved + u"\\" + CString(start, static_cast<int>(p - start)), &data));
        if (!find)
            return CString();
        resolved += u"\\";
        resolved += data.cFileName;
    }
    return resolved;
}

// The folder must not be empty, since the last character is looked at without a test;
// File_DeleteTree turns an empty one away first.
CString WithTrailingBackslash(LPCWSTR folder)
{
    CString path(folder);
    if (path[path.GetLength() - 1] != u'\\')
        path += u'\\';
    return path;
}

// A folder listing can contain these two entries; following them would make File_DeleteTree
// recurse into the folder itself or climb to its parent.
bool IsSelfOrParent(LPCWSTR name)
{
    return lstrcmpW(name, u".") == 0 || lstrcmpW(name, u"..") == 0;
}

}  // namespace

BOOL File_IsSameFile(LPCWSTR a, LPCWSTR b)
{
    CString first = ResolveDevicePath(a);
    // Two missing files both resolve to an empty text and would compare equal, hence the test of
    // the first. If only the second is missing, its empty text differs anyway.
    return !first.IsEmpty() && lstrcmpW(first, ResolveDevicePath(b)) == 0;
}

BOOL File_Exists(LPCWSTR path)
{
    if (!path || !*path)
        return FALSE;
    CString probe(path);
    // The root keeps its backslash: it is the only name it has.
    int length = probe.GetLength();
    if (length > 1 && probe[length - 1] == u'\\')
        probe = probe.Left(length - 1);
    return GetFileAttributesW(probe) != INVALID_FILE_ATTRIBUTES;
}

// Reads the directory entry and does not open the file, so a file held open by someone else can
// still be measured.
DWORD File_GetSize(LPCWSTR path)
{
    if (!path)
        return 0;
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(path, &data));
    return find ? data.nFileSizeLow : 0;
}

BOOL File_Delete(LPCWSTR path)
{
    if (!path)
        return FALSE;
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    // DeleteFileW refuses a read-only file.
    SetFileAttributesW(path, 0);
    return DeleteFileW(path);
}

BOOL File_Copy(LPCWSTR source, LPCWSTR target, BOOL failIfExists)
{
    if (!source || !target)
        return FALSE;
    // Deleting the target first would destroy the source when both are one file.
    if (File_IsSameFile(source, target))
        return TRUE;
    // The result is not needed: if the old target is still there, CopyFileW decides by
    // failIfExists.
    File_Delete(target);
    BOOL copied = CopyFileW(source, target, failIfExists);
    // CopyFileW carries the attributes over, so a copy of a read-only source would be read-only as
    // well.
    if (copied)
        SetFileAttributesW(target, 0);
    return copied;
}

BOOL File_CopyToSoundFolder(LPCWSTR source, CString *out)
{
    if (!source || !out)
        return FALSE;
    // Only the last element of the source names the copy, so that the copy
    // stays inside the sound folder.
    CString name(source);
    // ReverseFind gives -1 when there is no such separator. With neither kind present slash is -1,
    // and Mid(0) keeps the whole source as the name.
    int slash = std::max(name.ReverseFind(u'\\'), name.ReverseFind(u'/'));
    name = name.Mid(slash + 1);
    if (name.IsEmpty() || wcscmp(name, u".") == 0 || wcscmp(name, u"..") == 0)
        return FALSE;
    // Folder and name are joined without a separator, so the folder setting has to come back with
    // its closing backslash.
    CString folder;
    Config_GetFolder(SETTING_FOLDER_SOUND, &folder);
    *out = folder + name;
    // With "ding.wav" taken, "ding_0.wav" is tried, then "ding_1.wav". A source that already lies
    // in the sound folder finds its own name taken and so gets a numbered copy.
    if (File_Exists(*out)) {
        int dot = name.ReverseFind(u'.');
        const CString stem = dot < 0 ? name : name.Left(dot);
        const CString extension = dot < 0 ? CString() : name.Mid(dot);
        for (int n = 0;; ++n) {
            out->Format(u"%s%s_%d%s", static_cast<LPCWSTR>(folder), static_cast<LPCWSTR>(stem), n,
                        static_cast<LPCWSTR>(extension));
            if (!File_Exists(*out))
                break;
        }
    }
    Path_CreateDirectoryTree(folder);
    if (!File_Copy(source, *out, FALSE))
        return FALSE;
    // The copy is already on the disk, so no further bytes are asked for. The answer does not
    // change the result, as the copy stays.
    File_CheckFreeSpace(0);
    return TRUE;
}

BOOL File_DeleteTree(LPCWSTR folder)
{
    if (!folder || !*folder)
        return FALSE;
    CString base = WithTrailingBackslash(folder);
    // Collect first: the walk must not run over entries it is deleting.
    std::vector<CString> files;
    std::vector<CString> folders;
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(base + u"*", &data));
    // A search that finds nothing gives an empty holder, so the loop body is skipped for a missing
    // folder.
    for (bool more = bool(find); more; more = FindNextFileW(find.Get(), &data)) {
        if (IsSelfOrParent(data.cFileName))
            continue;
        auto &list = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? folders : files;
        list.push_back(base + data.cFileName);
    }
    for (const CString &file : files)
        File_Delete(file);
    for (const CString &sub : folders)
        File_DeleteTree(sub);
    // The name goes without its closing backslash. RemoveDirectoryW takes only an empty folder, so
    // the folder stays when something in it could not be deleted; the result is 1 all the same.
    RemoveDirectoryW(base.Left(base.GetLength() - 1));
    return TRUE;
}

int Text_DetectBom(const BYTE *bytes, int length)
{
    if (!bytes || length < 2)
        return TEXT_BOM_NONE;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF)
        return TEXT_BOM_UTF16BE;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE)
        return TEXT_BOM_UTF16LE;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return TEXT_BOM_UTF8;
    return TEXT_BOM_NONE;
}

int File_GetTextBom(LPCWSTR path)
{
    if (!path)
        return TEXT_BOM_NONE;
    FileHandle file(OpenForReading(path));
    if (!file)
        return TEXT_BOM_NONE;
    // A file shorter than the array leaves its tail unset; the count passed along keeps
    // Text_DetectBom from looking there.
    BYTE head[3];
    return Text_DetectBom(head, static_cast<int>(ReadSome(file, head, sizeof(head))));
}

BOOL File_ReadUcs2Text(LPCWSTR path, CString *out, BOOL shortText, BOOL joinLines)
{
    if (!path || !out)
        return FALSE;
    FileHandle file(OpenForReading(path));
    if (!file)
        return FALSE;
    BYTE bom[2];
    if (ReadSome(file, bom, sizeof(bom)) != sizeof(bom) || Text_DetectBom(bom, sizeof(bom)) != TEXT_BOM_UTF16LE)
        return FALSE;

    DWORD fileSize = GetFileSize(file.Get(), nullptr);
    // The mark has been read already, so only the rest is wanted. The size test comes first
    // because the unsigned subtraction would wrap for a size below 2.
    DWORD wanted = fileSize == INVALID_FILE_SIZE || fileSize < sizeof(bom) ? 0 : fileSize - sizeof(bom);
    // 160 bytes are 80 characters, twice what is kept: even if all of them were CR LF pairs,
    // joining would still leave 40.
    if (shortText && wanted > 160)
        wanted = 160;
    std::vector<BYTE> bytes(wanted);
    DWORD got = wanted ? ReadSome(file, bytes.data(), wanted) : 0;

    // The text ends at the first NUL, if there is one before the end.
    std::vector<WCHAR> units;
    // Puts each unit together low byte first, so 41 00 gives 0x0041. An odd last byte is dropped:
    // 5 bytes give 2 units.
    for (DWORD i = 0; i + 1 < got; i += 2) {
        WCHAR unit = static_cast<WCHAR>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    CString text = units.empty() ? CString() : CString(units.data(), static_cast<int>(units.size()));

    if (joinLines)
        text.Replace(u"\r\n", u" ");
    // Cut after joining, so that a line break counts as one character of the 40.
    if (shortText && text.GetLength() > 40)
        text = text.Left(40);
    *out = text;
    return TRUE;
}

BOOL File_ReadAll(LPCWSTR path, std::string *bytes, DWORD maxBytes)
{
    if (!path || !bytes)
        return FALSE;
    FileHandle file(OpenForReading(path));
    if (!file)
        return FALSE;
    DWORD high = 0;
    const DWORD size = GetFileSize(file.Get(), &high);
    // INVALID_FILE_SIZE signals failure, and a nonzero high half means 4 GB or more, which the
    // 32-bit count below could not hold.
    if (size == INVALID_FILE_SIZE || high != 0 || size > maxBytes)
        return FALSE;
    std::string whole(size, '\0');
    // One call may deliver less than asked, so reading goes on from done. A read of 0 bytes before
    // size is reached means the file has become shorter, and the call fails. An empty file skips
    // the loop and succeeds.
    for (DWORD done = 0; done < size;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), whole.data() + done, size - done, &read, nullptr) || read == 0)
            return FALSE;
        done += read;
    }
    bytes->swap(whole);
    return TRUE;
}

BOOL Mem_FreePtrArray(WCHAR **array, int count)
{
    if (!array || count <= 0)
        return TRUE;
    // Entries may be null, since delete[] ignores a null pointer.
    for (int i = 0; i < count; ++i)
        delete[] array[i];
    delete[] array;
    return TRUE;
}
