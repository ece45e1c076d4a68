/*
 * Holds the process's registry watches and tells their recipients of changes from a single
 * notification thread. Threads that write, or receive a notice, queue observations; the thread
 * compares each one with what a watch last saw and delivers the differences its condition accepts.
 * One mutex guards the watches, the queue and the delivery state, and the thread lets go of it
 * only to wait or to call a recipient. The thread and the registry listener start with the first
 * Add.
 */
#include "regnotify/RegistryNotifyHub.h"

#include <algorithm>

#include "internal/Utf.h"
#include "platform/kernel.h"
#include "registry/ChangeHook.h"
#include "regnotify/RegistryNotifyDevice.h"

namespace plat::regnotify {

namespace {

void ChangeHook(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, void *context)
{
    static_cast<NotifyHub *>(context)->OnRegistryChange(root, keyPath, valueName);
}

}  // namespace

NotifyHub &NotifyHub::Instance()
{
    // Never destroyed: its thread and the registry's hook outlive exit.
    static NotifyHub &hub = *new NotifyHub;
    return hub;
}

HRESULT NotifyHub::Add(const WatchTarget &target, const NotifyCondition &condition,
                       const NotifyRecipient &recipient, HREGNOTIFY *out)
{
    Lock lock(m_lock);
    // A failed start leaves m_started false, so the next Add tries again.
    if (!m_started)
        StartLocked();
    if (!m_started)
        return E_OUTOFMEMORY;
    // Published before it is read: a write of another process made after the
    // read is then surely told.
    int64_t deviceId = PublishWatch(target);
    // The serial marks where the snapshot stands: if the next is 7, observations up to 6 are
    // already in it and 7 is the first applied. The lock is held throughout, so none can be queued
    // in between.
    Watch watch{target, condition, recipient, KeySnapshot{}, m_nextSerial, deviceId};
    if (!ReadSnapshot(target, &watch.seen)) {
        // Otherwise the row would stay and other processes would go on sending notices for a watch
        // that was never made.
        WithdrawWatch(watch.deviceId);
        return E_FAIL;
    }
    // Handles count upwards and are not taken again after Close, so a stale one is not found
    // rather than closing a newer watch.
    HREGNOTIFY notify = reinterpret_cast<HREGNOTIFY>(m_nextHandle++);
    m_watches.emplace(notify, std::move(watch));
    m_wake.notify_one();
    *out = notify;
    return S_OK;
}

HRESULT NotifyHub::Close(HREGNOTIFY notify)
{
    if (!notify)
        return E_INVALIDARG;
    Lock lock(m_lock);
    auto found = m_watches.find(notify);
    if (found == m_watches.end())
        return E_NOT_FOUND;
    WithdrawWatch(found->second.deviceId);
    // Erased before the wait, so DeliverAll drops whatever is still pending for this handle. Once
    // Close returns on another thread, no delivery to it is running or will start.
    m_watches.erase(found);
    // On the notification thread no other delivery can be running, and
    // waiting for its own would never end.
    if (GetCurrentThreadId() != m_threadId)
        m_delivered.wait(lock, [&] { return m_delivering != notify; });
    return S_OK;
}

template <typename Concerned>
NotifyHub::Snapshots NotifyHub::ReadWatches(Concerned concerned) const
{
    Snapshots read;
    for (const auto &[notify, watch] : m_watches) {
        KeySnapshot snapshot;
        // A watch whose read fails is left out; Apply then passes it over and its former snapshot
        // stays.
        if (concerned(watch) && ReadSnapshot(watch.target, &snapshot))
            read.emplace(notify, std::move(snapshot));
    }
    return read;
}

void NotifyHub::OnRegistryChange(HKEY root, LPCWSTR keyPath, LPCWSTR valueName)
{
    OnValueChange(root, keyPath, valueName, nullptr);
}

// A null known means the value has to be read here; a pointer to an empty state means it is known
// to be deleted.
void NotifyHub::OnValueChange(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, const ValueState *known)
{
    // Everything is read now, under the lock, so that each observation holds
    // the state right after its own write and they queue in the order they
    // were read.
    Lock lock(m_lock);
    Observation observation;
    observation.root = root;
    observation.foldedKey = FoldCase(std::u16string_view(keyPath));
    if (!valueName) {
        Snapshots read = ReadWatches(
            [&](const Watch &watch) { return watch.target.IsAtOrUnder(root, observation.foldedKey); });
        if (read.empty())
            return;
        observation.watchesRead = std::move(read);
        Queue(std::move(observation));
        return;
    }
    observation.foldedValue = FoldCase(std::u16string_view(valueName));
    auto covers = [&](const Watch &watch) {
        return watch.target.Covers(root, observation.foldedKey, observation.foldedValue);
    };
    // Asked before any reading, so a write nobody watches costs no registry access.
    if (!std::any_of(m_watches.begin(), m_watches.end(), [&](const auto &entry) { return covers(entry.second); }))
        return;
    if (known)
        observation.value = *known;
    else if (!ReadValue(root, keyPath, valueName, &observation.value))
        observation.watchesRead = ReadWatches(covers);
    Queue(std::move(observation));
}

void NotifyHub::StartLocked()
{
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &NotifyHub::ThreadMain, this, 0, &id);
    if (!thread)
        return;
    // Closing the handle does not end the thread; nothing waits for it to finish.
    CloseHandle(thread);
    // Add holds the lock here, so the new thread stops at the top of Run until these fields are
    // set.
    m_threadId = id;
    m_started = true;
    reg::SetNotifyListener(&ChangeHook, this);
}

DWORD NotifyHub::ThreadMain(LPVOID param)
{
    static_cast<NotifyHub *>(param)->Run();
    return 0;
}

void NotifyHub::Run()
{
    Lock lock(m_lock);
    for (;;) {
        WaitForWork(lock);
        std::vector<Delivery> deliveries;
        TakeObservations(&deliveries);
        DeliverAll(lock, deliveries);
    }
}

void NotifyHub::WaitForWork(Lock &lock)
{
    // Add also signals m_wake; with nothing queued, the thread goes back to waiting.
    m_wake.wait(lock, [&] { return !m_queue.empty(); });
}

void NotifyHub::TakeObservations(std::vector<Delivery> *deliveries)
{
    while (!m_queue.empty()) {
        Observation observation = std::move(m_queue.front());
        m_queue.pop_front();
        // Observations are taken oldest first, so each watch's snapshot moves forward in the order
        // of the writes.
        for (auto &[notify, watch] : m_watches)
            if (observation.serial >= watch.syncedAt)
                Apply(observation, notify, watch, deliveries);
    }
}

void NotifyHub::Apply(const Observation &observation, HREGNOTIFY notify, Watch &watch,
                      std::vector<Delivery> *deliveries)
{
    KeySnapshot after;
    if (observation.watchesRead) {
        auto read = observation.watchesRead->find(notify);
        if (read == observation.watchesRead->end())
            return;
        after = read->second;
    } else {
        if (!watch.target.Covers(observation.root, observation.foldedKey, observation.foldedValue))
            return;
        // Built from the last snapshot, not from the registry, which may have moved on. If a value
        // goes from 0 to 1 and then 2 before the thread wakes, it is told as 1 and then as 2.
        after = WithValue(watch.seen, observation.foldedValue, observation.value);
    }
    Report(notify, watch, watch.seen, after, deliveries);
    // Moves on even when the condition refused the change. With a condition of greater than 5, the
    // values 3, 7, 8 give deliveries for 7 and 8, each compared with the value just before it.
    watch.seen = std::move(after);
}

void NotifyHub::Report(HREGNOTIFY notify, const Watch &watch, const KeySnapshot &before, const KeySnapshot &after,
                       std::vector<Delivery> *deliveries) const
{
    for (ValueState &value : Differences(before, after))
        if (watch.condition.HoldsFor(value))
            deliveries->push_back({notify, watch.recipient, std::move(value)});
}

void NotifyHub::DeliverAll(Lock &lock, std::vector<Delivery> &deliveries)
{
    for (Delivery &delivery : deliveries) {
        // A watch closed since its change was seen loses what was pending.
        if (!m_watches.contains(delivery.notify))
            continue;
        // Set before the lock is released, so a Close that gets in during the call sees that it
        // must wait.
        m_delivering = delivery.notify;
        lock.unlock();
        // Called without the lock, which is not recursive: a recipient that calls Add or Close
        // from here would otherwise block on itself.
        Deliver(delivery.recipient, delivery.notify, std::move(delivery.value));
        lock.lock();
        // Cleared under the lock before the signal, so a waiting Close finds its condition true
        // when it wakes.
        m_delivering = nullptr;
        m_delivered.notify_all();
    }
}

void NotifyHub::Queue(Observation observation)
{
    // The caller holds m_lock, so numbering and appending are one step and the queue stays in
    // serial order.
    observation.serial = m_nextSerial++;
    m_queue.push_back(std::move(observation));
    m_wake.notify_one();
}

}  // namespace plat::regnotify
