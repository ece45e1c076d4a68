// tessaly-regwatch: a process watching one registry value of its device, for
// checking that writes of other processes reach it.
//
//   tessaly-regwatch KEY VALUE
//
// KEY is a path under HKEY_LOCAL_MACHINE. It prints "ready" once the watch
// is set, then one line per notice: the DWORD value, "deleted", or the
// number of bytes for other data. It runs until it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/Utf8.h"
#include "platform/windows.h"

namespace {

void Notice(HREGNOTIFY, DWORD, const PBYTE data, const UINT size)
{
    if (!data)
        std::printf("deleted\n");
    else if (size == sizeof(DWORD)) {
        DWORD value = 0;
        std::memcpy(&value, data, sizeof value);
        std::printf("%u\n", value);
    } else
        std::printf("%u bytes\n", size);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessaly-regwatch KEY VALUE\n");
        return 2;
    }
    std::u16string key = Widen(argv[1]);
    std::u16string value = Widen(argv[2]);
    HREGNOTIFY notify = nullptr;  // kept until the process ends
    if (RegistryNotifyCallback(HKEY_LOCAL_MACHINE, key.c_str(), value.c_str(), &Notice, 0, nullptr, &notify) != S_OK)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
