// A received protected part as the device meets it: a DRM message stored
// (its rights installed, its content kept as a container), and a container
// asked about, its rights checked and its content opened and read.
#include <cstdint>

#include "FuzzDevice.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"

namespace {

constexpr LPCWSTR kReceived = u"\\Fuzz\\part.dm";
constexpr LPCWSTR kStored = u"\\Fuzz\\part.dcf";

void ReadContent(LPCWSTR path)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    if (FAILED(FileDrmCreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr, &file)))
        return;
    BYTE buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got == sizeof buffer)
        continue;
    CloseHandle(file);
}

void Inspect(LPCWSTR path)
{
    BOOL isDrm = FALSE;
    if (FAILED(FileDrmIsDRM(path, &isDrm)) || !isDrm)
        return;
    DWORD status = 0;
    for (DWORD right : {FDRRF_PLAY, FDRRF_DISPLAY, FDRRF_FORWARD})
        FileDrmVerifyRights(nullptr, path, right, 0, &status);
    ReadContent(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!FuzzDevice_WriteFile(kReceived, data, size))
        return 0;
    Inspect(kReceived);
    WCHAR contentType[FILEDRM_MAX_TYPE];
    if (SUCCEEDED(FileDrmStoreContent(kReceived, kStored, nullptr, contentType)))
        Inspect(kStored);
    return 0;
}
