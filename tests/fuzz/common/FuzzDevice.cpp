#include "FuzzDevice.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/kernel.h"

namespace {

void RemoveDevice()
{
    std::error_code ec;
    std::filesystem::remove_all(FuzzDevice_Root(), ec);
}

std::string MakeDevice()
{
    // TMPDIR may name a memory file system: the harnesses write and sync
    // files on every input.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-fuzz-XXXXXX").string();
    const char *folder = mkdtemp(pattern.data());
    if (!folder) {
        std::perror("fuzz: no scratch device");
        std::abort();
    }
    setenv("TESSALY_DEVICE", folder, 1);
    return folder;
}

// The folders of a device path, made one by one.
void MakeFolders(const std::u16string &path)
{
    for (size_t at = path.find(u'\\', 1); at != std::u16string::npos; at = path.find(u'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

}  // namespace

const std::string &FuzzDevice_Root()
{
    // Never destroyed: the device goes at exit, after static objects may have.
    static const std::string &root = *new std::string(MakeDevice());
    static const int removal = std::atexit(RemoveDevice);
    (void)removal;
    return root;
}

bool FuzzDevice_WriteFile(LPCWSTR path, const uint8_t *data, size_t size)
{
    MakeFolders(path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = size == 0 || (WriteFile(file, data, DWORD(size), &written, nullptr) && written == size);
    CloseHandle(file);
    return ok;
}

void FuzzDevice_RemoveFolder(const std::string &folder)
{
    std::error_code ec;
    std::filesystem::remove_all(FuzzDevice_Root() + "/fs/" + folder, ec);
}

// The device is chosen before anything of the platform runs: libFuzzer and
// the replay driver both call this first.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzDevice_Root();
    return 0;
}
