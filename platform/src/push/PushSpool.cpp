#include "push/PushSpool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "files/HostError.h"
#include "internal/HostFd.h"
#include "platform/push.h"

namespace plat::push {
namespace {

constexpr const char *kSequenceFile = ".sequence";
constexpr const char *kNameSuffix = ".push";
constexpr std::string_view kTakenPrefix = ".taken-";
constexpr int kNameDigits = 12;

std::string SequenceName(unsigned long long number)
{
    char name[40];
    std::snprintf(name, sizeof(name), "%0*llu%s", kNameDigits, number, kNameSuffix);
    return name;
}

// The number of a name the writer gave; 0 for any other name.
unsigned long long NumberOf(const std::string &name)
{
    std::string_view suffix(kNameSuffix);
    if (name.size() != kNameDigits + suffix.size() || name.compare(kNameDigits, suffix.size(), suffix) != 0)
        return 0;
    if (!std::all_of(name.begin(), name.begin() + kNameDigits, [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::strtoull(name.c_str(), nullptr, 10);
}

std::string TakenName(const std::string &name)
{
    return std::string(kTakenPrefix) + name;
}

// The spool name of a taken push's file; empty for any other name.
std::string SpoolNameOf(const std::string &taken)
{
    if (taken.compare(0, kTakenPrefix.size(), kTakenPrefix) != 0)
        return {};
    std::string name = taken.substr(kTakenPrefix.size());
    return NumberOf(name) ? name : std::string();
}

// Both name the same file.
bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

PushSpool::PushSpool(const std::string &deviceRoot) : m_folder(deviceRoot + "/push") {}

std::string PushSpool::Path(std::string_view name) const
{
    return m_folder + "/" + std::string(name);
}

DWORD PushSpool::Make() const
{
    if (::mkdir(m_folder.c_str(), 0755) == 0)
        return ERROR_SUCCESS;
    int err = errno;
    struct stat st;
    if (err == EEXIST && ::stat(m_folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_SUCCESS;
    return err == EEXIST ? ERROR_DIRECTORY : plat::ErrorFromErrno(err);
}

// The stored counter, but never below a name already pending, so a lost or
// damaged counter file cannot make a new push look older than a waiting one.
unsigned long long PushSpool::NextNumber(int sequenceFd) const
{
    char text[32] = {};
    ssize_t n = ::pread(sequenceFd, text, sizeof(text) - 1, 0);
    unsigned long long stored = n > 0 ? std::strtoull(text, nullptr, 10) : 0;
    for (const std::string &name : Pending())
        stored = std::max(stored, NumberOf(name));
    return stored + 1;
}

DWORD PushSpool::Write(std::string_view push, std::string *name) const
{
    if (DWORD err = Make())
        return err;
    HostFd sequence(::open(Path(kSequenceFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!sequence || ::flock(sequence.Get(), LOCK_EX) != 0)
        return plat::ErrorFromErrno(errno);
    unsigned long long number = NextNumber(sequence.Get());
    std::string counter = std::to_string(number);
    if (::pwrite(sequence.Get(), counter.data(), counter.size(), 0) != ssize_t(counter.size()) ||
        ::ftruncate(sequence.Get(), off_t(counter.size())) != 0)
        return plat::ErrorFromErrno(errno);

    std::string final = SequenceName(number);
    std::string temp = Path(".incoming-" + std::to_string(::getpid()) + "-" + final);
    HostFd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!file)
        return plat::ErrorFromErrno(errno);
    bool written = WriteAll(file.Get(), push);
    int err = errno;
    file = HostFd();
    if (!written || ::rename(temp.c_str(), Path(final).c_str()) != 0) {
        err = written ? errno : err;
        ::unlink(temp.c_str());
        return plat::ErrorFromErrno(err);
    }
    *name = final;
    return ERROR_SUCCESS;
}

std::vector<std::string> PushSpool::Pending() const
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(m_folder.c_str());
    if (!dir)
        return names;
    while (dirent *entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

PushSpool::Read PushSpool::Load(const std::string &name, std::string *bytes) const
{
    // No symbolic link is followed and no pipe waited on: the spool is
    // written by other processes.
    HostFd file(::open(Path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file) {
        if (errno == ENOENT)
            return Read::Gone;
        return errno == ELOOP || errno == ENXIO ? Read::Unusable : Read::Failed;
    }
    struct stat st;
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > off_t(PUSH_MAX_BYTES))
        return Read::Unusable;
    // It may have grown since: one byte more than a push holds says so.
    if (!ReadUpTo(file.Get(), PUSH_MAX_BYTES + 1, bytes))
        return Read::Failed;
    return bytes->size() > PUSH_MAX_BYTES ? Read::Unusable : Read::Ok;
}

// The lock comes before the rename, so no router ever sees a taken push
// unlocked while its taker lives.
PushSpool::Taking PushSpool::Take(const std::string &name, std::optional<HeldPush> *held) const
{
    const std::string path = Path(name);
    HostFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file)
        return Taking::Gone;
    struct stat locked, named;
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
        return ::stat(path.c_str(), &named) == 0 ? Taking::Busy : Taking::Gone;
    // The name may have gone to another router, and back, since the open.
    if (::fstat(file.Get(), &locked) != 0 || ::stat(path.c_str(), &named) != 0 || !SameFile(locked, named) ||
        ::rename(path.c_str(), Path(TakenName(name)).c_str()) != 0)
        return Taking::Gone;
    held->emplace(HeldPush{name, std::move(file)});
    return Taking::Taken;
}

// Unlinked before the lock goes with the descriptor: no router finds it
// unlocked in between.
void PushSpool::Remove(HeldPush held) const
{
    ::unlink(Path(TakenName(held.name)).c_str());
}

void PushSpool::PutBack(HeldPush held) const
{
    ::rename(Path(TakenName(held.name)).c_str(), Path(held.name).c_str());
}

void PushSpool::Reclaim() const
{
    DIR *dir = ::opendir(m_folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> taken;
    while (dirent *entry = ::readdir(dir))
        if (!SpoolNameOf(entry->d_name).empty())
            taken.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string &name : taken) {
        // A lock nobody holds: the taker is gone, or let go of it this
        // moment, in which case the rename finds nothing.
        HostFd file(::open(Path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (file && ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0)
            ::rename(Path(name).c_str(), Path(SpoolNameOf(name)).c_str());
    }
}

void PushSpool::Discard(const std::string &name) const
{
    ::unlink(Path(name).c_str());
}

}  // namespace plat::push
