/*
 * Loads and stores whole files as byte vectors, passing the data to the platform in pieces of at
 * most 1 MiB. Results are all or nothing, since a transfer that stops short counts as failure.
 * Replace is built on Write: it fills a sibling file first and then moves that over the target.
 */
#include "DeviceFile.h"

#include <algorithm>
#include <climits>

#include "platform/files.h"
#include "platform/holders.h"
#include "platform/kernel.h"

namespace device_file {

namespace {

constexpr DWORD kChunkBytes = 1u << 20;
constexpr std::u16string_view kTemporarySuffix = u".tspk~";

bool WriteAll(HANDLE file, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        DWORD chunk = DWORD(std::min<size_t>(bytes.size(), kChunkBytes));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written != chunk)
            return false;
        bytes = bytes.subspan(chunk);
    }
    return true;
}

}  // namespace

std::u16string Join(std::u16string_view folder, std::u16string_view name)
{
    std::u16string path(folder);
    if (path.empty() || path.back() != u'\\')
        path += u'\\';
    path += name;
    return path;
}

std::optional<std::vector<uint8_t>> Read(const std::u16string &path)
{
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;
    DWORD high = 0;
    DWORD size = GetFileSize(file.Get(), &high);
    // GetFileSize reports failure as 0xFFFFFFFF, which is above INT_MAX, so this one test turns
    // away both a failed query and an oversized file.
    if (high != 0 || size > INT_MAX)
        return std::nullopt;
    std::vector<uint8_t> bytes(size);
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, kChunkBytes));
        DWORD read = 0;
        // A read of zero bytes means the file ended before its reported size; without this check
        // the loop would never finish.
        if (!ReadFile(file.Get(), bytes.data() + done, chunk, &read, nullptr) || read == 0)
            return std::nullopt;
        done += read;
    }
    return bytes;
}

bool Write(const std::u16string &path, std::span<const uint8_t> bytes)
{
    // The inner scope closes the handle before DeleteFileW runs: the file is opened with share
    // mode 0, so deleting it while open would be refused.
    bool written = false;
    {
        FileHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return false;
        written = WriteAll(file.Get(), bytes);
    }
    if (!written)
        DeleteFileW(path.c_str());
    return written;
}

bool Replace(const std::u16string &path, std::span<const uint8_t> bytes)
{
    // Appended to a copy: gcc 12 at -O3 takes inserting the path before a
    // temporary string for an overlapping copy.
    std::u16string temporary = path;
    // The suffix goes on the full path, so both files share a folder and the move is a plain
    // rename.
    temporary += kTemporarySuffix;
    if (!Write(temporary, bytes))
        return false;
    if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

}  // namespace device_file
