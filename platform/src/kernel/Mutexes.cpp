// Mutexes. An unnamed mutex lives in its process. A named one is shared by
// every process of the device through a file in the device's run folder: its
// owner holds an exclusive flock on the file, so the kernel frees it when the
// owning process dies, and every process with the name open holds a shared
// record lock on the file's first byte, which is how CreateMutexW knows that
// the name exists elsewhere. Within a process the owning thread is kept here:
// it may take the mutex again and releases it as often as it took it.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "files/HostError.h"
#include "internal/Clock.h"
#include "internal/Device.h"
#include "internal/KObject.h"
#include "internal/Mutexes.h"
#include "internal/NameTable.h"
#include "platform/kernel.h"

namespace plat {
namespace {

// How often a waiter looks at a lock another process may hold.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// Lock file names longer than this end in a digest of the mutex name.
constexpr size_t kMaxPlainName = 200;

bool IsThreadAlive(DWORD thread)
{
    return syscall(SYS_tgkill, getpid(), pid_t(thread), 0) == 0 || errno != ESRCH;
}

class Mutex;

// Named mutexes of this process by lock file.
NameTable<std::string, Mutex> &MutexNames()
{
    // Never destroyed: mutexes may go while the process exits.
    static auto *names = new NameTable<std::string, Mutex>;
    return *names;
}

class Mutex : public KObject {
public:
    Mutex() : KObject(KType::Mutex) {}
    // Takes over fd, the open lock file of a named mutex.
    Mutex(std::string path, int fd) : KObject(KType::Mutex), m_path(std::move(path)), m_fd(fd) {}

    // Closing the file drops both of its locks: the last handle of a process
    // gives up ownership and presence together.
    ~Mutex() override
    {
        if (m_fd < 0)
            return;
        {
            auto &names = MutexNames();
            std::lock_guard lock(names.Mutex());
            names.Forget(m_path, this);
        }
        close(m_fd);
    }

    bool TryTake()
    {
        std::lock_guard lock(m_mutex);
        return TryTakeLocked();
    }

    // A timeout of 0 tries once; any other looks again whenever a thread of
    // this process releases the mutex and at every poll interval, until the
    // platform clock passes the deadline.
    DWORD Wait(DWORD ms)
    {
        uint64_t deadline = ms == INFINITE ? UINT64_MAX : ClockTicks() + ms;
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (TryTakeLocked())
                return WAIT_OBJECT_0;
            uint64_t now = ClockTicks();
            if (now >= deadline)
                return WAIT_TIMEOUT;
            auto slice = std::chrono::duration_cast<std::chrono::microseconds>(kPollInterval);
            if (deadline != UINT64_MAX && !ClockDriven())
                slice = std::min(slice, ClockHostWait(deadline - now));
            m_released.wait_for(lock, slice);
        }
    }

    // Not Release, which drops a reference of the kernel object.
    bool GiveUp()
    {
        std::lock_guard lock(m_mutex);
        if (m_owner != GetCurrentThreadId())
            return false;
        if (--m_count > 0)
            return true;
        m_owner = 0;
        if (m_fd >= 0)
            flock(m_fd, LOCK_UN);
        m_released.notify_all();
        return true;
    }

private:
    // Under m_mutex. A thread of this process that ended owning the mutex
    // leaves it to the next taker, as the kernel does for an owning process
    // that dies; the device's lock stays with this process meanwhile.
    bool TryTakeLocked()
    {
        DWORD self = GetCurrentThreadId();
        if (m_owner == self) {
            ++m_count;
            return true;
        }
        if (m_owner != 0 && IsThreadAlive(m_owner))
            return false;
        if (m_owner == 0 && m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            return false;
        m_owner = self;
        m_count = 1;
        return true;
    }

    const std::string m_path;
    const int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_released;
    DWORD m_owner = 0;
    DWORD m_count = 0;
};

// The name, with every UTF-16 unit but letters, digits, '-', '_' and '.'
// written as %XXXX, so that names that differ in any unit get files of their
// own; a long one is cut and ends in '~' and a digest of the whole name.
std::string LockFileName(const std::u16string &name)
{
    std::string file = "mutex-";
    for (char16_t c : name) {
        bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                     c == u'_' || c == u'.';
        if (plain) {
            file += char(c);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "%%%04X", unsigned(c));
        file += escaped;
    }
    if (file.size() <= kMaxPlainName)
        return file;
    uint64_t digest = 0xcbf29ce484222325ull;  // FNV-1a
    for (char16_t c : name) {
        digest = (digest ^ (c & 0xFF)) * 0x100000001b3ull;
        digest = (digest ^ (c >> 8)) * 0x100000001b3ull;
    }
    char tail[24];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(digest));
    return file.substr(0, kMaxPlainName) + tail;
}

std::string LockFilePath(const std::u16string &name)
{
    std::string folder = DeviceFile("run");
    mkdir(folder.c_str(), 0700);
    return folder + "/" + LockFileName(name);
}

// Marks the name open in this process; *existed tells whether another
// process had it open already. The first one gets the write lock on the
// first byte and turns it into a read lock at once (a record lock changes
// type atomically); the others wait for the read lock only while a first
// one is between the two.
bool MarkOpen(int fd, bool *existed)
{
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    record.l_start = 0;
    record.l_len = 1;
    *existed = fcntl(fd, F_OFD_SETLK, &record) != 0;
    if (*existed && errno != EAGAIN && errno != EACCES)
        return false;
    record.l_type = F_RDLCK;
    while (fcntl(fd, F_OFD_SETLKW, &record) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Opens the device's mutex of that name: the process's own object when it
// has one, else a new one over the lock file.
HANDLE CreateNamedMutex(bool initialOwner, const std::u16string &name)
{
    if (name.size() > MAX_PATH)
        return FailNull(ERROR_FILENAME_EXCED_RANGE);
    std::string path = LockFilePath(name);
    auto &names = MutexNames();
    std::lock_guard lock(names.Mutex());
    Mutex *existing = names.Find(path);
    if (existing && existing->TryAddRef()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return HandleFromObject(existing);
    }
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return FailNull(ErrorFromErrno(errno));
    bool existed = false;
    if (!MarkOpen(fd, &existed)) {
        DWORD error = ErrorFromErrno(errno);
        close(fd);
        return FailNull(error);
    }
    auto *mutex = new Mutex(path, fd);
    names.Put(path, mutex);
    if (initialOwner && !existed)
        mutex->TryTake();
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return HandleFromObject(mutex);
}

}  // namespace

bool WaitIfMutex(HANDLE h, DWORD ms, DWORD *result)
{
    // Peeks without touching the last error: for any other handle the
    // dispatcher's wait reports what is wrong.
    DWORD error = GetLastError();
    KRef<Mutex> mutex = RefFromHandle<Mutex>(h, KType::Mutex);
    if (!mutex) {
        SetLastError(error);
        return false;
    }
    *result = mutex->Wait(ms);
    return true;
}

}  // namespace plat

extern "C" {

PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    if (name)
        return plat::CreateNamedMutex(initialOwner != FALSE, name);
    auto *mutex = new plat::Mutex;
    if (initialOwner)
        mutex->TryTake();
    SetLastError(ERROR_SUCCESS);
    return plat::HandleFromObject(mutex);
}

PLATFORM_API BOOL ReleaseMutex(HANDLE mutex)
{
    plat::KRef<plat::Mutex> object = plat::RefFromHandle<plat::Mutex>(mutex, plat::KType::Mutex);
    if (!object)
        return FALSE;
    if (!object->GiveUp())
        return plat::Fail(ERROR_NOT_OWNER);
    return TRUE;
}

}  // extern "C"
