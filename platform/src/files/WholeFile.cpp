/*
 * Reads a device file into a string through the platform's own file calls, checking the size
 * before taking memory for it.
 */
#include "files/WholeFile.h"

#include "platform/holders.h"

namespace plat::files {

bool ReadWholeFile(LPCWSTR path, DWORD maxBytes, std::string *bytes)
{
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    DWORD high = 0;
    DWORD size = GetFileSize(file.Get(), &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size > maxBytes)
        return false;
    bytes->resize(size);
    DWORD read = 0;
    if (size > 0 && !ReadFile(file.Get(), bytes->data(), size, &read, nullptr))
        return false;
    // Cuts the string to the bytes that arrived; an empty file skips ReadFile and succeeds with an
    // empty string.
    bytes->resize(read);
    return true;
}

}  // namespace plat::files
