/*
 * Reports the device's free and total space from the host file system that holds its folder,
 * unless the registry sets the free space instead. A given path only has to exist; it does not
 * choose what is measured.
 */
#include <sys/statvfs.h>

#include <algorithm>

#include "device/DevicePath.h"
#include "files/HostError.h"
#include "platform/files.h"
#include "platform/registry.h"

using namespace plat;

namespace {

// Closes the key on every return after the open. Copying is deleted because two owners would close
// it twice.
class KeyCloser {
public:
    explicit KeyCloser(HKEY key) : m_key(key) {}
    ~KeyCloser() { RegCloseKey(m_key); }
    KeyCloser(const KeyCloser &) = delete;
    KeyCloser &operator=(const KeyCloser &) = delete;

private:
    HKEY m_key;
};

// The free space a device was set to report, in KB, when it was set.
bool ConfiguredFreeKB(ULONGLONG *kb)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Platform\\Storage", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    KeyCloser closer(key);
    DWORD type = 0, value = 0, size = sizeof(value);
    // A value of another type or size counts as not set, so the host's numbers stand.
    if (RegQueryValueExW(key, u"FreeKB", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return false;
    *kb = value;
    return true;
}

}  // namespace

extern "C" PLATFORM_API BOOL GetDiskFreeSpaceExW(LPCWSTR path, PULARGE_INTEGER freeToCaller,
                                                 PULARGE_INTEGER total, PULARGE_INTEGER totalFree)
{
    std::string host;
    if (path && *path && !MapDevicePath(path, PathUse::Existing, &host))
        return FALSE;
    struct statvfs vfs;
    if (::statvfs(DeviceFsRoot().c_str(), &vfs) != 0)
        return FailFromErrno();
    // statvfs counts blocks in units of f_frsize; f_bsize serves when that is 0.
    ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    ULONGLONG available = ULONGLONG(vfs.f_bavail) * unit;
    ULONGLONG free = ULONGLONG(vfs.f_bfree) * unit;
    ULONGLONG size = ULONGLONG(vfs.f_blocks) * unit;
    ULONGLONG kb = 0;
    if (ConfiguredFreeKB(&kb)) {
        // The product is 64-bit: 4194304 KB gives 4294967296 bytes, one more than a DWORD holds.
        available = free = kb * 1024;
        // Raises the total where needed, so that the free space does not exceed it.
        size = std::max(size, free);
    }
    if (freeToCaller)
        freeToCaller->QuadPart = available;
    if (total)
        total->QuadPart = size;
    if (totalFree)
        totalFree->QuadPart = free;
    return TRUE;
}
