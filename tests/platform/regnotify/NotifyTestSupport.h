// What the registry watch tests share: a log of callback notices, writes to
// the registry, and a barrier that proves the notification thread has dealt
// with everything written before it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/regnotify.h"
#include "support/TestDevice.h"

using Bytes = std::vector<BYTE>;

struct Notice {
    HREGNOTIFY notify;
    DWORD userData;
    std::optional<Bytes> data;  // empty after a deletion
};

inline Bytes DwordBytes(DWORD value)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

inline Bytes TextBytes(const std::u16string &text)
{
    Bytes bytes((text.size() + 1) * sizeof(WCHAR));
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
}

// Every notice any callback of the test program got, in arrival order.
class NoticeLog {
public:
    static NoticeLog &Instance()
    {
        static NoticeLog log;
        return log;
    }

    static void Callback(HREGNOTIFY notify, DWORD userData, const PBYTE data, const UINT cbData)
    {
        std::optional<Bytes> bytes;
        if (data)
            bytes = Bytes(data, data + cbData);
        Instance().Add({notify, userData, bytes});
    }

    void Add(const Notice &notice)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_notices.push_back(notice);
        m_changed.notify_all();
    }

    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_notices.clear();
    }

    // Waits up to `limit` of real time for a notice with this user data;
    // true when one came.
    bool WaitFor(DWORD userData, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, limit, [&] { return Count(userData) > 0; });
    }

    // The notices with this user data, in order; taken out of the log.
    std::vector<std::optional<Bytes>> Take(DWORD userData)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::optional<Bytes>> taken;
        std::vector<Notice> kept;
        for (const Notice &notice : m_notices) {
            if (notice.userData == userData)
                taken.push_back(notice.data);
            else
                kept.push_back(notice);
        }
        m_notices = std::move(kept);
        return taken;
    }

private:
    size_t Count(DWORD userData) const
    {
        size_t n = 0;
        for (const Notice &notice : m_notices)
            n += notice.userData == userData;
        return n;
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Notice> m_notices;
};

// Closes a watch when the test leaves its scope.
class WatchHandle {
public:
    WatchHandle() = default;
    ~WatchHandle() { Close(); }
    WatchHandle(const WatchHandle &) = delete;
    WatchHandle &operator=(const WatchHandle &) = delete;

    HREGNOTIFY *Out() { return &m_notify; }
    HREGNOTIFY Get() const { return m_notify; }
    HRESULT Close()
    {
        HRESULT hr = m_notify ? RegistryCloseNotification(m_notify) : S_OK;
        m_notify = nullptr;
        return hr;
    }

private:
    HREGNOTIFY m_notify = nullptr;
};

inline LONG WriteValue(LPCWSTR keyPath, LPCWSTR name, DWORD type, const Bytes &data)
{
    HKEY key = nullptr;
    LONG e = RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (e != ERROR_SUCCESS)
        return e;
    e = RegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size()));
    RegCloseKey(key);
    return e;
}

inline LONG WriteDword(LPCWSTR keyPath, LPCWSTR name, DWORD value)
{
    return WriteValue(keyPath, name, REG_DWORD, DwordBytes(value));
}

inline LONG WriteText(LPCWSTR keyPath, LPCWSTR name, const std::u16string &text)
{
    return WriteValue(keyPath, name, REG_SZ, TextBytes(text));
}

inline LONG DeleteValue(LPCWSTR keyPath, LPCWSTR name)
{
    HKEY key = nullptr;
    LONG e = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &key);
    if (e != ERROR_SUCCESS)
        return e;
    e = RegDeleteValueW(key, name);
    RegCloseKey(key);
    return e;
}

// Registry watch tests run on a fresh device each, with one extra watch
// whose notice, once it arrives, shows that every change written before it
// has been dealt with: the notification thread takes changes in order.
class NotifyTest : public DeviceTest {
protected:
    static constexpr DWORD kBarrier = 0xBA5E;

    void SetUp() override
    {
        NoticeLog::Instance().Clear();
        ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Barrier", u"Tick", &NoticeLog::Callback,
                                               kBarrier, nullptr, m_barrier.Out()));
    }

    void Barrier()
    {
        ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Barrier", u"Tick", ++m_ticks));
        ASSERT_TRUE(NoticeLog::Instance().WaitFor(kBarrier)) << "the barrier's notice never came";
        NoticeLog::Instance().Take(kBarrier);
    }

    // The notices of one watch, everything written so far dealt with.
    std::vector<std::optional<Bytes>> NoticesOf(DWORD userData)
    {
        Barrier();
        return NoticeLog::Instance().Take(userData);
    }

private:
    WatchHandle m_barrier;
    DWORD m_ticks = 0;
};
