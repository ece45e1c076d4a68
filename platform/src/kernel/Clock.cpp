// The platform clock: the host clocks, or a clock a test drives. Sleep and
// the tick count read it; timed waits and timers hear of every advance.
// TESSALY_CLOCK_RATE=N (1 to 1000) in the environment makes the host clock of
// the process run N times as fast from the clock's start, so a whole program
// can live through minutes of retries in seconds.

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/Clock.h"
#include "platform/kernel.h"
#include "platform/systime.h"
#include "platform/testing.h"

namespace plat {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kEpochDelta = 11644473600ull;

constexpr uint64_t kMaxRate = 1000;
// A host wait for a deadline further off than any DWORD timeout is cut to
// this length (its waiter looks again), so the host's clock arithmetic never
// overflows.
constexpr uint64_t kMaxHostWaitMs = 0xFFFFFFFFull;

uint64_t MonotonicMicros()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000 + uint64_t(ts.tv_nsec) / 1000;
}

uint64_t RealUtc()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (uint64_t(ts.tv_sec) + kEpochDelta) * 10000000 + uint64_t(ts.tv_nsec) / 100;
}

// Only a plain decimal integer in range counts; anything else leaves the
// clock at the host's pace.
uint64_t RateFromEnvironment()
{
    const char *text = std::getenv("TESSALY_CLOCK_RATE");
    if (!text)
        return 1;
    const char *end = text + std::strlen(text);
    uint64_t rate = 0;
    auto [stop, error] = std::from_chars(text, end, rate);
    if (error != std::errc() || stop != end || rate < 1 || rate > kMaxRate)
        return 1;
    return rate;
}

class PlatformClock {
public:
    static PlatformClock &Get()
    {
        // Never destroyed: detached threads may read it while the process exits.
        static PlatformClock *clock = new PlatformClock;
        return *clock;
    }

    uint64_t Ticks()
    {
        std::lock_guard lock(m_mutex);
        return m_driven ? m_ticks : HostTicks() + m_hostOffset;
    }

    uint64_t Utc()
    {
        std::lock_guard lock(m_mutex);
        return m_driven ? m_utc : HostUtc();
    }

    // Rounded up, so a host wait of that length never ends before the
    // platform clock moved ms on.
    std::chrono::microseconds HostWait(uint64_t ms) const
    {
        ms = std::min(ms, kMaxHostWaitMs);
        return std::chrono::microseconds((ms * 1000 + m_rate - 1) / m_rate);
    }

    bool Driven()
    {
        std::lock_guard lock(m_mutex);
        return m_driven;
    }

    // The tick count carries on across switches and never runs backwards, so
    // intervals and deadlines measured across a switch stay sensible.
    void Drive(uint64_t utc)
    {
        uint64_t ticks;
        {
            std::lock_guard lock(m_mutex);
            if (!m_driven)
                m_ticks = HostTicks() + m_hostOffset;
            m_driven = true;
            m_utc = utc;
            ticks = m_ticks;
        }
        Tell(ticks);
    }

    void UseHost()
    {
        uint64_t ticks;
        {
            std::lock_guard lock(m_mutex);
            if (m_driven && m_ticks > HostTicks() + m_hostOffset)
                m_hostOffset = m_ticks - HostTicks();
            m_driven = false;
            ticks = HostTicks() + m_hostOffset;
        }
        Tell(ticks);
    }

    // Returns false in host mode, where only the host moves the clock.
    bool Advance(uint64_t ms)
    {
        uint64_t ticks;
        {
            std::lock_guard lock(m_mutex);
            if (!m_driven)
                return false;
            m_ticks += ms;
            m_utc += ms * 10000;
            ticks = m_ticks;
        }
        Tell(ticks);
        return true;
    }

    int AddListener(std::function<void(uint64_t)> listener)
    {
        std::lock_guard lock(m_listenerMutex);
        int id = m_nextId++;
        m_listeners.emplace(id, std::move(listener));
        return id;
    }

    void RemoveListener(int id)
    {
        std::lock_guard lock(m_listenerMutex);
        m_listeners.erase(id);
    }

private:
    PlatformClock() : m_rate(RateFromEnvironment()), m_startMicros(MonotonicMicros()) {}

    // The host clocks as this process sees them: from the clock's start they
    // advance m_rate times as fast as the host's.
    uint64_t RatedMicros() const { return m_startMicros + (MonotonicMicros() - m_startMicros) * m_rate; }
    uint64_t HostTicks() const { return RatedMicros() / 1000; }
    uint64_t HostUtc() const
    {
        uint64_t gained = (MonotonicMicros() - m_startMicros) * (m_rate - 1);
        return RealUtc() + gained * 10;
    }

    // A listener may add or remove listeners, itself included, so each is
    // looked up again before it is called.
    void Tell(uint64_t ticks)
    {
        std::lock_guard lock(m_listenerMutex);
        std::vector<int> ids;
        for (const auto &entry : m_listeners)
            ids.push_back(entry.first);
        for (int id : ids) {
            auto it = m_listeners.find(id);
            if (it == m_listeners.end())
                continue;
            auto listener = it->second;
            listener(ticks);
        }
    }

    const uint64_t m_rate;
    const uint64_t m_startMicros;
    std::mutex m_mutex;
    bool m_driven = false;
    uint64_t m_ticks = 0;
    uint64_t m_utc = 0;
    uint64_t m_hostOffset = 0;

    std::recursive_mutex m_listenerMutex;
    std::map<int, std::function<void(uint64_t)>> m_listeners;
    int m_nextId = 1;
};

}  // namespace

uint64_t ClockTicks()
{
    return PlatformClock::Get().Ticks();
}

uint64_t ClockUtc()
{
    return PlatformClock::Get().Utc();
}

bool ClockDriven()
{
    return PlatformClock::Get().Driven();
}

int AddClockListener(std::function<void(uint64_t ticks)> listener)
{
    return PlatformClock::Get().AddListener(std::move(listener));
}

void RemoveClockListener(int id)
{
    PlatformClock::Get().RemoveListener(id);
}

std::chrono::microseconds ClockHostWait(uint64_t ms)
{
    return PlatformClock::Get().HostWait(ms);
}

}  // namespace plat

extern "C" {

PLATFORM_API void Sleep(DWORD ms)
{
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    if (ms == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    if (plat::PlatformClock::Get().Advance(ms))
        return;
    std::this_thread::sleep_for(plat::ClockHostWait(ms));
}

PLATFORM_API DWORD GetTickCount()
{
    return DWORD(plat::ClockTicks());
}

}  // extern "C"

PLATFORM_API void Test_DriveClock(const SYSTEMTIME &utc)
{
    FILETIME ft;
    if (!SystemTimeToFileTime(&utc, &ft))
        return;
    plat::PlatformClock::Get().Drive((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

PLATFORM_API void Test_AdvanceClock(ULONGLONG ms)
{
    plat::PlatformClock::Get().Advance(ms);
}

PLATFORM_API void Test_UseHostClock()
{
    plat::PlatformClock::Get().UseHost();
}
