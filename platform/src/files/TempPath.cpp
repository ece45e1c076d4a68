// The device's folder for temporary files, "\Temp\". It is made on first
// request, so a caller may put files there at once.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "files/HostError.h"
#include "files/HostStat.h"
#include "internal/Device.h"
#include "platform/files.h"
#include "platform/wstring.h"

using namespace plat;

namespace {

constexpr char16_t kTempPath[] = u"\\Temp\\";

// A file of that name stands in the folder's way and is left alone.
bool EnsureTempFolder()
{
    std::string host;
    if (!MapDevicePath(u"\\Temp", PathUse::CreateLast, &host))
        return false;
    HostStat st;
    if (StatHost(host, &st)) {
        if (st.isDir)
            return true;
        Fail(ERROR_ALREADY_EXISTS);
        return false;
    }
    if (::mkdir(host.c_str(), 0777) == 0 || errno == EEXIST)
        return true;
    FailFromErrno();
    return false;
}

}  // namespace

extern "C" PLATFORM_API DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    const DWORD length = DWORD(sizeof(kTempPath) / sizeof(kTempPath[0]) - 1);
    if (!EnsureTempFolder())
        return 0;
    if (!buffer || bufferLength <= length)
        return length + 1;
    wcscpy(buffer, kTempPath);
    return length;
}
