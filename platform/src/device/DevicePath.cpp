/*
 * Turns device paths into host paths under the device folder and back. SplitDevicePath cuts and
 * checks the text alone; MapDeviceComponents then walks the host tree from DeviceFsRoot, one
 * component at a time, matching names in any letter case. MapDevicePath chains the two, and a
 * failed split or mapping leaves its reason in the last error. DevicePathOfHost goes the other way
 * by comparing the path with the root.
 */
#include "device/DevicePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "internal/Utf.h"
#include "platform/kernel.h"

namespace plat {
namespace {

// Longest device path looked at; anything longer is no name of the device.
constexpr size_t kMaxPathUnits = 32767;
// Longest host name of one component, in UTF-8 bytes.
constexpr size_t kMaxNameBytes = 255;

bool IsSeparator(WCHAR c)
{
    return c == u'\\' || c == u'/';
}

bool IsWildcard(WCHAR c)
{
    return c == u'*' || c == u'?';
}

bool IsForbidden(WCHAR c)
{
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|';
}

bool IsHighSurrogate(WCHAR c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(WCHAR c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Surrogates must come in proper pairs, since a lone one has no UTF-8 form to look up on the host.
bool ValidName(std::u16string_view name, bool wildcardsAllowed)
{
    if (name == u"." || name == u"..")
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        WCHAR c = name[i];
        if (IsForbidden(c) || (IsWildcard(c) && !wildcardsAllowed))
            return false;
        if (IsLowSurrogate(c))
            return false;
        if (IsHighSurrogate(c)) {
            if (i + 1 >= name.size() || !IsLowSurrogate(name[i + 1]))
                return false;
            // Steps over the low half just checked; the next round would refuse it as a lone one.
            ++i;
        }
    }
    // The limit counts UTF-8 bytes, not UTF-16 units: 100 characters of three bytes each make 300
    // and are refused.
    return ToUtf8(name).size() <= kMaxNameBytes;
}

struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

enum class Lookup { Found, Missing, Failed };

// Finds the entry of a host folder whose name matches `name` in any letter
// case. An exact match wins; among several case variants the smallest host
// name is taken so the choice is stable.
Lookup FindEntry(const std::string &folder, std::u16string_view name, std::string *found)
{
    std::string exact = ToUtf8(name);
    struct stat st;
    // Trying the exact name first spares reading the folder. lstat reports a symlink itself, so
    // even a dangling one is found here and then refused by MapDeviceComponents.
    if (::lstat((folder + "/" + exact).c_str(), &st) == 0) {
        *found = exact;
        return Lookup::Found;
    }
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return Lookup::Failed;
    }
    std::u16string folded = FoldCase(name);
    found->clear();
    while (const dirent *entry = ::readdir(dir.get())) {
        std::string candidate = entry->d_name;
        if (FoldCase(FromUtf8(candidate)) != folded)
            continue;
        // readdir promises no order, so the names are compared: with "A.txt" and "a.TXT" on the
        // host, "a.txt" finds "A.txt".
        if (found->empty() || candidate < *found)
            *found = candidate;
    }
    return found->empty() ? Lookup::Missing : Lookup::Found;
}

}  // namespace

bool SplitDevicePath(LPCWSTR path, Wildcards wildcards, std::vector<std::u16string> *components)
{
    components->clear();
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    size_t length = 0;
    // Counting stops at 32768, one past the limit, which is enough to know that the path is too
    // long.
    while (path[length] && length <= kMaxPathUnits)
        ++length;
    if (length > kMaxPathUnits) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    std::u16string_view rest(path, length);
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        if (end > 0)
            components->emplace_back(rest.substr(0, end));
        // Drops the piece with its separator; the last piece may have none, and removing one more
        // unit would run past the view.
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
    }
    // A path of separators alone has no components, passes this loop and stands for the root.
    for (size_t i = 0; i < components->size(); ++i) {
        bool last = i + 1 == components->size();
        if (!ValidName((*components)[i], last && wildcards == Wildcards::InLast)) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
    }
    return true;
}

bool MapDeviceComponents(const std::vector<std::u16string> &components, PathUse use, std::string *hostPath)
{
    // Built in a local string, so *hostPath changes only on success. With no components the result
    // is the root itself, whatever the use.
    std::string host = DeviceFsRoot();
    for (size_t i = 0; i < components.size(); ++i) {
        bool last = i + 1 == components.size();
        std::string name;
        Lookup found = FindEntry(host, components[i], &name);
        if (found == Lookup::Failed)
            return false;
        if (found == Lookup::Missing) {
            // Only the last component may be missing, and only for CreateLast. Otherwise the error
            // tells which part was absent: if "\a" does not exist, "\a\b" gives
            // ERROR_PATH_NOT_FOUND and "\a" itself ERROR_FILE_NOT_FOUND.
            if (!last || use != PathUse::CreateLast) {
                SetLastError(last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
                return false;
            }
            // Appended piece by piece: gcc 12 at -O3 takes a literal put
            // before a temporary string for an overflowing copy.
            host += '/';
            // A new name keeps the caller's letter case; an existing one takes the host's spelling
            // below.
            host += ToUtf8(components[i]);
            break;
        }
        host += '/';
        host += name;
        struct stat st;
        if (::lstat(host.c_str(), &st) != 0) {
            SetLastError(last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
            return false;
        }
        // Only folders and files belong to the device: a host symlink, pipe or
        // socket is never followed or opened, so no path leads out of D/fs.
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (!last && !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
    }
    *hostPath = host;
    return true;
}

bool MapDevicePath(LPCWSTR devicePath, PathUse use, std::string *hostPath)
{
    std::vector<std::u16string> components;
    return SplitDevicePath(devicePath, Wildcards::Refused, &components) &&
           MapDeviceComponents(components, use, hostPath);
}

bool SameDeviceFile(LPCWSTR a, LPCWSTR b)
{
    std::string hostA, hostB;
    if (!MapDevicePath(a, PathUse::Existing, &hostA) || !MapDevicePath(b, PathUse::Existing, &hostB))
        return false;
    struct stat stA, stB;
    if (::lstat(hostA.c_str(), &stA) != 0 || ::lstat(hostB.c_str(), &stB) != 0)
        return false;
    // Device and inode together identify a file, so two hard links to it also count as the same.
    return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

std::string DeviceFsRoot()
{
    return DeviceRoot() + "/fs";
}

std::u16string DevicePathOfHost(const std::string &hostPath)
{
    std::string root = DeviceFsRoot();
    if (hostPath == root)
        return u"\\";
    // The slash test keeps out a sibling such as "D/fs2/a", whose text also begins with the root.
    // The root followed by a bare slash is refused too.
    if (hostPath.size() <= root.size() + 1 || hostPath.compare(0, root.size(), root) != 0 ||
        hostPath[root.size()] != '/')
        return std::u16string();
    // The cut keeps the slash after the root, which becomes the leading backslash: "D/fs/a/b"
    // gives "\a\b".
    std::u16string device = FromUtf8(std::string_view(hostPath).substr(root.size()));
    for (WCHAR &c : device)
        if (c == u'/')
            c = u'\\';
    return device;
}

}  // namespace plat
