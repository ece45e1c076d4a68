// User notifications: timed triggers of this process that set a named event
// or start a program once their time comes. A driven clock fires them while
// it is advanced, on the advancing thread; on the host clock a thread of the
// platform waits for the next one.

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal/Clock.h"
#include "internal/Events.h"
#include "internal/HostDeadlines.h"
#include "platform/kernel.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "platform/wstring.h"

namespace plat {
namespace {

constexpr std::u16string_view kNamedEventPrefix = u"\\\\.\\Notifications\\NamedEvents\\";
constexpr uint64_t kUtcPerMs = 10000;
constexpr uint64_t kNever = UINT64_MAX;

struct Notification {
    std::u16string application;
    std::u16string arguments;
    SYSTEMTIME start;  // local, as set
    uint64_t due;      // UTC, 100-ns intervals since 1601
};

// The event an application names, or nothing when it names a program.
std::optional<std::u16string> NamedEventOf(const std::u16string &application)
{
    if (application.size() < kNamedEventPrefix.size() ||
        _wcsnicmp(application.c_str(), kNamedEventPrefix.data(), kNamedEventPrefix.size()) != 0)
        return std::nullopt;
    return application.substr(kNamedEventPrefix.size());
}

std::optional<uint64_t> UtcOfLocal(const SYSTEMTIME &local)
{
    FILETIME localFt, utc;
    if (!SystemTimeToFileTime(&local, &localFt) || !LocalFileTimeToFileTime(&localFt, &utc))
        return std::nullopt;
    return (uint64_t(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
}

std::optional<Notification> ReadTrigger(const CE_NOTIFICATION_TRIGGER *trigger)
{
    if (!trigger || trigger->dwSize != sizeof(CE_NOTIFICATION_TRIGGER) || trigger->dwType != CNT_TIME ||
        !trigger->lpszApplication || !*trigger->lpszApplication)
        return std::nullopt;
    Notification n{trigger->lpszApplication, trigger->lpszArguments ? trigger->lpszArguments : u"",
                   trigger->stStartTime, 0};
    std::optional<std::u16string> event = NamedEventOf(n.application);
    if (event && event->empty())
        return std::nullopt;
    std::optional<uint64_t> due = UtcOfLocal(n.start);
    if (!due)
        return std::nullopt;
    n.due = *due;
    return n;
}

// The thread a notification fires on keeps its last error: it may be a test
// advancing the clock, or any thread sleeping on a driven clock.
void Fire(const Notification &n)
{
    DWORD error = GetLastError();
    if (std::optional<std::u16string> event = NamedEventOf(n.application))
        SetNamedEvent(*event);
    else
        CreateProcessW(n.application.c_str(), n.arguments.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       nullptr, nullptr);
    SetLastError(error);
}

class Notifications {
public:
    static Notifications &Get()
    {
        // Never destroyed: its thread waits on it until the process exits.
        static Notifications *notifications = new Notifications;
        return *notifications;
    }

    // Null when the handle to replace is not pending.
    HANDLE Set(HANDLE replace, Notification n)
    {
        uintptr_t id = uintptr_t(replace);
        {
            std::lock_guard lock(m_mutex);
            if (id == 0)
                id = m_nextId++;
            else if (!m_pending.contains(id))
                return nullptr;
            m_pending[id] = std::move(n);
            m_changed.notify_all();
        }
        // One whose time has passed fires at once.
        FireDue();
        return HANDLE(id);
    }

    bool Clear(HANDLE handle)
    {
        std::lock_guard lock(m_mutex);
        return m_pending.erase(uintptr_t(handle)) != 0;
    }

    std::vector<TEST_USER_NOTIFICATION> List()
    {
        std::lock_guard lock(m_mutex);
        std::vector<TEST_USER_NOTIFICATION> list;
        for (const auto &[id, n] : m_pending)
            list.push_back({HANDLE(id), n.application, n.arguments, n.start});
        return list;
    }

private:
    Notifications()
    {
        AddClockListener([this](uint64_t) {
            {
                // A switch between host and driven mode changes what the
                // host thread waits for.
                std::lock_guard lock(m_mutex);
                m_changed.notify_all();
            }
            if (ClockDriven())
                FireDue();
        });
        std::thread([this] { WatchHostClock(); }).detach();
    }

    // Each fires once: it leaves the table before it fires, earliest first.
    void FireDue()
    {
        std::multimap<uint64_t, Notification> due;
        {
            std::lock_guard lock(m_mutex);
            uint64_t now = ClockUtc();
            std::erase_if(m_pending, [&](auto &entry) {
                if (entry.second.due > now)
                    return false;
                due.emplace(entry.second.due, std::move(entry.second));
                return true;
            });
        }
        for (const auto &[time, n] : due)
            Fire(n);
    }

    // Under the lock.
    uint64_t NextDue() const
    {
        uint64_t next = kNever;
        for (const auto &[id, n] : m_pending)
            next = std::min(next, n.due);
        return next;
    }

    void WatchHostClock()
    {
        std::unique_lock lock(m_mutex);
        WaitForHostDeadlines(lock, m_changed, {ClockUtc, kUtcPerMs}, [this] { return NextDue(); },
                             [this, &lock](uint64_t) {
                                 lock.unlock();
                                 FireDue();
                                 lock.lock();
                             });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<uintptr_t, Notification> m_pending;
    uintptr_t m_nextId = 1;
};

}  // namespace
}  // namespace plat

extern "C" {

PLATFORM_API HANDLE CeSetUserNotificationEx(HANDLE notification, CE_NOTIFICATION_TRIGGER *trigger,
                                            CE_USER_NOTIFICATION *)
{
    std::optional<plat::Notification> n = plat::ReadTrigger(trigger);
    if (!n) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE handle = plat::Notifications::Get().Set(notification, std::move(*n));
    if (!handle)
        SetLastError(ERROR_INVALID_HANDLE);
    return handle;
}

PLATFORM_API BOOL CeClearUserNotification(HANDLE notification)
{
    if (plat::Notifications::Get().Clear(notification))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

}  // extern "C"

PLATFORM_API std::vector<TEST_USER_NOTIFICATION> Test_ListUserNotifications()
{
    return plat::Notifications::Get().List();
}
