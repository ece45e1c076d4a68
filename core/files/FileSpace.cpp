#include "core/files/FileSpace.h"

#include <memory>
#include <new>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/holders.h"

namespace {

const DWORD kVolumeNameChars = 256;

// Named mutexes are the device's, one for all its processes. The first is
// open in every process that works in the contents folder, so its name
// exists while any does; the second is owned while a hold is taken, so that
// no process begins to work there while another cleans.
constexpr WCHAR kContentsInUse[] = u"MMSContentsInUse";
constexpr WCHAR kContentsGate[] = u"MMSContentsGate";
// A clean-up deletes a few folders; a gate owned for longer belongs to a
// process that is stuck, and a start does not wait on it for ever.
constexpr DWORD kGateWaitMs = 10000;

bool IsDotEntry(LPCWSTR name)
{
    return lstrcmpW(name, u".") == 0 || lstrcmpW(name, u"..") == 0;
}

// The folders directly below folder (which ends with a backslash), each
// with its trailing backslash.
std::vector<CString> SubFolders(const CString &folder)
{
    std::vector<CString> found;
    WIN32_FIND_DATAW data;
    FindHandle search(FindFirstFileW(folder + u"*", &data));
    for (bool more = bool(search); more; more = FindNextFileW(search.Get(), &data)) {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDotEntry(data.cFileName))
            found.push_back(folder + data.cFileName + u'\\');
    }
    return found;
}

}  // namespace

BOOL Db_UnmountAllVolumes()
{
    std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[kVolumeNameChars]);
    if (!name)
        return FALSE;
    CEGUID guid;
    CREATE_INVALIDGUID(&guid);
    // The enumeration goes on from an unmounted volume's GUID to the next.
    while (CeEnumDBVolumes(&guid, name.get(), kVolumeNameChars))
        CeUnmountDBVol(&guid);
    return TRUE;
}

BOOL File_HasFreeSpace(DWORD bytesNeeded)
{
    ULARGE_INTEGER totalFree{};
    if (!GetDiskFreeSpaceExW(u"\\", nullptr, nullptr, &totalFree))
        return FALSE;
    ULONGLONG freeKb = totalFree.QuadPart / 1024;
    ULONGLONG neededKb = bytesNeeded / 1024;
    // Added on the need's side, so a need beyond the free space never wraps
    // round into plenty.
    return freeKb > neededKb + Config_GetDword(SETTING_DWORD_RESERVED_SPACE);
}

BOOL File_CheckFreeSpace(DWORD bytesNeeded)
{
    if (File_HasFreeSpace(bytesNeeded))
        return TRUE;
    if (HWND transport = Wnd_FindMainFrame())
        PostMessageW(transport, WM_MMS_WARNING, 0, 0);
    return FALSE;
}

void File_CleanContentsFolder()
{
    CString contents;
    CString templates;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &contents);
    Config_GetFolder(SETTING_FOLDER_TEMPLATES, &templates);
    for (const CString &folder : SubFolders(contents)) {
        if (lstrcmpiW(folder, templates) != 0)
            File_DeleteTree(folder);
    }
}

BOOL CContentsHold::Take(BOOL clean)
{
    if (m_inUse)
        return TRUE;
    KernelHandle gate(CreateMutexW(nullptr, FALSE, kContentsGate));
    const DWORD waited = gate ? WaitForSingleObject(gate.Get(), kGateWaitMs) : WAIT_FAILED;
    const bool gated = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    HANDLE inUse = CreateMutexW(nullptr, FALSE, kContentsInUse);
    const bool alone = inUse && GetLastError() != ERROR_ALREADY_EXISTS;
    m_inUse.Reset(inUse);
    if (clean && alone && gated)
        File_CleanContentsFolder();
    if (gated)
        ReleaseMutex(gate.Get());
    return IsHeld();
}

void CContentsHold::Release()
{
    m_inUse.Reset();
}

BOOL Path_GetContentTempFolder(CString *out)
{
    if (!out)
        return FALSE;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, out);
    *out += u"temp\\";
    return Path_CreateDirectoryTree(*out);
}
