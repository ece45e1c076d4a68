/*
 * Reads a host file's state with statx and translates it into device terms. Both StatHost
 * overloads go through Fill, one with a path and one with an open descriptor. AttributesOf joins
 * the folder and read-only flags of a HostStat with the bits KeptAttributesOf reads from an
 * extended attribute, which KeepAttributes writes.
 */
#include "files/HostStat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <cerrno>

#include "platform/files.h"

namespace plat {
namespace {

// The attributes the host has no place for, as a little-endian DWORD.
constexpr char kKeptAttributesName[] = "user.device.attributes";
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

DWORD KeptAttributesOf(const std::string &hostPath)
{
    BYTE bytes[4];
    // A missing, unreadable or wrongly sized value counts as no attributes, not as a failure.
    if (::lgetxattr(hostPath.c_str(), kKeptAttributesName, bytes, sizeof bytes) != ssize_t(sizeof bytes))
        return 0;
    DWORD value = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
    return value & kKeptAttributes;
}

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDelta = 11644473600LL;

FILETIME FileTimeOf(const statx_timestamp &t)
{
    int64_t seconds = t.tv_sec + kEpochDelta;
    // Counts in units of 100 ns, so 1970-01-01 becomes 116444736000000000. Times before 1601
    // cannot be expressed and become 0.
    ULONGLONG ticks = seconds < 0 ? 0 : ULONGLONG(seconds) * 10000000ULL + t.tv_nsec / 100;
    return FILETIME{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
}

bool Fill(int dirfd, const char *path, int flags, HostStat *st)
{
    struct statx sx;
    if (::statx(dirfd, path, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    st->key = FileKey{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
    st->mode = sx.stx_mode;
    st->isDir = S_ISDIR(sx.stx_mode);
    st->isFile = S_ISREG(sx.stx_mode);
    st->readOnly = !(sx.stx_mode & S_IWUSR);
    st->size = st->isFile ? sx.stx_size : 0;
    st->accessed = FileTimeOf(sx.stx_atime);
    st->written = FileTimeOf(sx.stx_mtime);
    // Not every host file system keeps a birth time; the last write is then
    // the closest the device can tell.
    st->created = FileTimeOf((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
    return true;
}

}  // namespace

bool StatHost(const std::string &hostPath, HostStat *st)
{
    return Fill(AT_FDCWD, hostPath.c_str(), 0, st);
}

bool StatHost(int fd, HostStat *st)
{
    // The empty path with AT_EMPTY_PATH asks about the descriptor itself, so the answer holds even
    // if the name now leads to another file.
    return Fill(fd, "", AT_EMPTY_PATH, st);
}

DWORD AttributesOf(const std::string &hostPath, const HostStat &st)
{
    DWORD attributes = KeptAttributesOf(hostPath);
    if (st.isDir)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (st.readOnly)
        attributes |= FILE_ATTRIBUTE_READONLY;
    // NORMAL is given only when no other attribute is set.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool KeepAttributes(const std::string &hostPath, DWORD attributes)
{
    DWORD kept = attributes & kKeptAttributes;
    // A missing attribute reads as 0, so clearing bits that were never stored succeeds without a
    // write.
    if (kept == KeptAttributesOf(hostPath))
        return true;
    int result;
    if (kept) {
        const BYTE bytes[4] = {BYTE(kept), BYTE(kept >> 8), BYTE(kept >> 16), BYTE(kept >> 24)};
        result = ::lsetxattr(hostPath.c_str(), kKeptAttributesName, bytes, sizeof bytes, 0);
    } else {
        result = ::lremovexattr(hostPath.c_str(), kKeptAttributesName);
        // The attribute was already gone, which is the state wanted.
        if (result != 0 && errno == ENODATA)
            result = 0;
    }
    return result == 0 || errno == ENOTSUP;
}

}  // namespace plat
