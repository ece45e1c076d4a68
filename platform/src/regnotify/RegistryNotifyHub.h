// The process's registry watches and the one thread that tells them of
// changes.
//
// Changes reach the thread as observations, made on the writing thread right
// after each write: a value written or deleted, with the value as it then
// stood, or a key made or deleted, with what every watch at or under it then
// held. A series of writes is thus told change by change, however late the
// thread comes to it. Observations are numbered; when a watch reads its key
// itself (when it is made, or when another process wrote the registry) it
// skips the observations queued before that read, which the read includes.
// Writes of other processes come as their notices, and are observed the same
// way on the thread that receives them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/regnotify.h"
#include "regnotify/RegistryNotifyCondition.h"
#include "regnotify/RegistryNotifyRecipient.h"
#include "regnotify/RegistryNotifyState.h"

namespace plat::regnotify {

class NotifyHub {
public:
    static NotifyHub &Instance();

    // Remembers what the target holds now and starts watching it.
    HRESULT Add(const WatchTarget &target, const NotifyCondition &condition, const NotifyRecipient &recipient,
                HREGNOTIFY *out);
    // Waits for a delivery to this watch in progress, unless called on the
    // notification thread itself.
    HRESULT Close(HREGNOTIFY notify);

    // A committed registry write of this process: the key path from the
    // root, and the value name, null for a key made or deleted.
    void OnRegistryChange(HKEY root, LPCWSTR keyPath, LPCWSTR valueName);
    // The same with the value as the writer saw it, when it is known.
    void OnValueChange(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, const ValueState *known);

private:
    struct Watch {
        WatchTarget target;
        NotifyCondition condition;
        NotifyRecipient recipient;
        KeySnapshot seen;
        uint64_t syncedAt = 0;  // observations numbered below this are in `seen`
        int64_t deviceId = 0;   // its row in the device's run table
    };

    using Snapshots = std::map<HREGNOTIFY, KeySnapshot>;

    struct Observation {
        uint64_t serial = 0;
        // A value written or deleted...
        HKEY root = nullptr;
        std::u16string foldedKey;
        std::u16string foldedValue;
        ValueState value;
        // ...or what each watch concerned held after a key was made or
        // deleted (or after a value that could not be read).
        std::optional<Snapshots> watchesRead;
    };

    struct Delivery {
        HREGNOTIFY notify;
        NotifyRecipient recipient;
        ValueState value;
    };

    using Lock = std::unique_lock<std::mutex>;

    NotifyHub() = default;

    void StartLocked();
    static DWORD ThreadMain(LPVOID param);
    void Run();
    void WaitForWork(Lock &lock);
    void TakeObservations(std::vector<Delivery> *deliveries);
    void Apply(const Observation &observation, HREGNOTIFY notify, Watch &watch,
               std::vector<Delivery> *deliveries);
    void Report(HREGNOTIFY notify, const Watch &watch, const KeySnapshot &before, const KeySnapshot &after,
                std::vector<Delivery> *deliveries) const;
    void DeliverAll(Lock &lock, std::vector<Delivery> &deliveries);

    template <typename Concerned>
    Snapshots ReadWatches(Concerned concerned) const;
    void Queue(Observation observation);

    std::mutex m_lock;
    std::condition_variable m_wake;       // the thread: an observation, or the first watch
    std::condition_variable m_delivered;  // closers waiting for a delivery to end
    std::map<HREGNOTIFY, Watch> m_watches;
    std::deque<Observation> m_queue;
    uint64_t m_nextSerial = 1;
    uintptr_t m_nextHandle = 0x10000;
    HREGNOTIFY m_delivering = nullptr;
    bool m_started = false;
    DWORD m_threadId = 0;
};

}  // namespace plat::regnotify
