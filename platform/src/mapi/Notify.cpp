/*
 * Delivers committed store changes to advise sinks from one background thread. The thread reads
 * journal rows past the last delivered sequence number, turns them into notifications and calls
 * each sink whose store and mask match. One mutex guards the sink map, the delivery position and
 * the thread's generation, and it is released while a sink runs, so sinks can call back in. The
 * first registration starts the thread, and removing the last one stops it.
 */
#include "mapi/Notify.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mapi/Db.h"

namespace plat::mapi::notify {

namespace {

using namespace std::chrono_literals;

// Wake reaches this process alone; changes committed by other processes are found by this polling.
constexpr auto kPollInterval = 50ms;
constexpr auto kStopWait = 2s;
constexpr size_t kBatch = 64;

struct Registration {
    int64_t store;
    ULONG mask;
    LPMAPIADVISESINK sink;
};

// One journal row with the storage its NOTIFICATION points into.
struct Event {
    int64_t seq = 0;
    int64_t store = 0;
    ULONG event = 0;
    ULONG objType = 0;
    std::vector<BYTE> id, parent, oldId, oldParent;
    std::vector<ULONG> tags;  // SPropTagArray layout: count, then tags

    // The result points into this event's vectors, so the event must stay in place, unchanged,
    // until the sink has returned.
    NOTIFICATION Notification()
    {
        NOTIFICATION n{};
        n.ulEventType = event;
        OBJECT_NOTIFICATION &o = n.info.obj;
        o.ulObjType = objType;
        o.cbEntryID = ULONG(id.size());
        o.lpEntryID = id.empty() ? nullptr : id.data();
        o.cbParentID = ULONG(parent.size());
        o.lpParentID = parent.empty() ? nullptr : parent.data();
        o.cbOldID = ULONG(oldId.size());
        o.lpOldID = oldId.empty() ? nullptr : oldId.data();
        o.cbOldParentID = ULONG(oldParent.size());
        o.lpOldParentID = oldParent.empty() ? nullptr : oldParent.data();
        // A lone count means no tags, which is passed on as null.
        o.lpPropTagArray = tags.size() > 1 ? reinterpret_cast<LPSPropTagArray>(tags.data()) : nullptr;
        return n;
    }
};

std::vector<BYTE> Blob(const devicedb::Statement &q, int column)
{
    std::span<const BYTE> bytes = q.Bytes(column);
    return {bytes.begin(), bytes.end()};
}

class Notifier {
public:
    // The first sink starts at the journal's end. One added while the thread runs joins at the
    // current position, so it may still receive a change committed shortly before it registered.
    HRESULT Advise(int64_t store, ULONG mask, LPMAPIADVISESINK sink, ULONG *connection)
    {
        std::unique_lock lock(m_lock);
        if (!m_thread.joinable() && FAILED(Start(lock)))
            return E_FAIL;
        // Number 0 is skipped on wrap-around (after 0xFFFFFFFF comes 1), because m_calling uses 0
        // for no call in progress.
        ULONG id = m_nextConnection++;
        if (m_nextConnection == 0)
            m_nextConnection = 1;
        sink->AddRef();
        m_sinks[id] = Registration{store, mask, sink};
        *connection = id;
        return S_OK;
    }

    HRESULT Unadvise(ULONG connection)
    {
        std::unique_lock lock(m_lock);
        auto it = m_sinks.find(connection);
        if (it == m_sinks.end())
            return MAPI_E_NOT_FOUND;
        LPMAPIADVISESINK sink = it->second.sink;
        // Erasing before the wait below keeps the thread from starting another call to this sink
        // while the lock is given up.
        m_sinks.erase(it);
        // A call to this sink in progress on the thread ends before Unadvise
        // returns, unless Unadvise is made from inside that very call.
        if (std::this_thread::get_id() != m_callingThread)
            m_changed.wait(lock, [&] { return m_calling != connection; });
        bool last = m_sinks.empty();
        // Release may run the sink's own code, which could call back in here and would block on
        // the mutex if it were still held.
        lock.unlock();
        sink->Release();
        if (last)
            Stop();
        return S_OK;
    }

    void Wake()
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
        m_wake.notify_all();
    }

    // Waits for a call in progress, unless made from inside it, then takes the whole map at once,
    // so the thread finds no sink left to call.
    void StopAll()
    {
        std::map<ULONG, Registration> sinks;
        {
            std::unique_lock lock(m_lock);
            if (std::this_thread::get_id() != m_callingThread)
                m_changed.wait(lock, [&] { return m_calling == 0; });
            sinks.swap(m_sinks);
        }
        for (auto &entry : sinks)
            entry.second.sink->Release();
        Stop();
    }

    bool WaitDelivered(DWORD timeoutMs)
    {
        Db db;
        if (FAILED(db.Open(false)))
            return false;
        // The target is fixed here, so changes committed during the wait do not prolong it.
        devicedb::Statement q = db.Sql().Query("SELECT coalesce(max(seq), 0) FROM journal");
        int64_t end = q.Step() == SQLITE_ROW ? q.Int(0) : 0;
        std::unique_lock lock(m_lock);
        if (!m_thread.joinable())
            return true;
        m_woken = true;
        m_wake.notify_all();
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_delivered >= end || !m_thread.joinable(); });
    }

private:
    // The caller holds the lock, so the new thread cannot read the journal before the first sink
    // is in the map. The position is set from the journal's end, and older rows are not replayed.
    HRESULT Start(std::unique_lock<std::mutex> &)
    {
        auto db = std::make_unique<Db>();
        if (FAILED(db->Open(false)))
            return E_FAIL;
        devicedb::Statement q = db->Sql().Query("SELECT coalesce(max(seq), 0) FROM journal");
        if (q.Step() != SQLITE_ROW)
            return E_FAIL;
        m_delivered = q.Int(0);
        uint64_t generation = ++m_generation;
        m_thread = std::thread([this, generation, journal = std::move(db)]() mutable { Run(*journal, generation); });
        return S_OK;
    }

    void Stop()
    {
        // The lock was free since the last sink went, so another thread may have registered a new
        // one, which keeps the thread running.
        std::unique_lock lock(m_lock);
        if (!m_thread.joinable() || !m_sinks.empty())
            return;
        // The running thread ends when it sees the generation change; a thread
        // detached here may still be finishing while a later one starts.
        uint64_t stopped = m_generation++;
        m_wake.notify_all();
        std::thread thread = std::move(m_thread);
        // A sink that removes the last registration gets here on the delivery thread, which cannot
        // join itself.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
            return;
        }
        // A sink may block for long, so the wait is bounded. The thread is joined only once it has
        // reported its end, and detached otherwise.
        bool finished = m_changed.wait_for(lock, kStopWait, [&] { return m_finished >= stopped; });
        lock.unlock();
        if (finished)
            thread.join();
        else
            thread.detach();
    }

    std::vector<Event> Read(Db &db, int64_t after)
    {
        std::vector<Event> events;
        devicedb::Statement q = db.Sql().Query("SELECT seq, store, event, objtype, id, parent, old_id, old_parent, tags"
                                          " FROM journal WHERE seq > ? ORDER BY seq LIMIT 256");
        q.Bind(1, after);
        while (q.Step() == SQLITE_ROW) {
            Event e;
            e.seq = q.Int(0);
            e.store = q.Int(1);
            e.event = ULONG(q.Int(2));
            e.objType = ULONG(q.Int(3));
            e.id = Blob(q, 4);
            e.parent = Blob(q, 5);
            e.oldId = Blob(q, 6);
            e.oldParent = Blob(q, 7);
            std::vector<BYTE> tags = Blob(q, 8);
            // Eight bytes of tags become {2, tag, tag}; an empty column becomes {0}.
            e.tags.assign(1 + tags.size() / sizeof(ULONG), 0);
            e.tags[0] = ULONG(tags.size() / sizeof(ULONG));
            if (!tags.empty())
                std::memcpy(e.tags.data() + 1, tags.data(), e.tags[0] * sizeof(ULONG));
            events.push_back(std::move(e));
        }
        return events;
    }

    // Hands a run of events to every sink that wants them, in batches.
    void Deliver(std::vector<Event> &events)
    {
        std::unique_lock lock(m_lock);
        std::vector<ULONG> connections;
        // Call gives up the lock, so the map can change between sinks. The connection numbers are
        // copied first and each is looked up again before use.
        for (auto &entry : m_sinks)
            connections.push_back(entry.first);
        for (ULONG connection : connections) {
            auto it = m_sinks.find(connection);
            if (it == m_sinks.end())
                continue;
            Registration reg = it->second;
            std::vector<NOTIFICATION> batch;
            for (Event &e : events) {
                if (e.store != reg.store || !(e.event & reg.mask))
                    continue;
                batch.push_back(e.Notification());
                // With 130 matching events a sink gets calls of 64, 64 and 2.
                if (batch.size() == kBatch) {
                    if (!Call(lock, connection, reg.sink, batch))
                        break;
                }
            }
            if (!batch.empty())
                Call(lock, connection, reg.sink, batch);
        }
    }

    // Calls one sink without holding the lock; false when it was unadvised.
    bool Call(std::unique_lock<std::mutex> &lock, ULONG connection, LPMAPIADVISESINK sink,
              std::vector<NOTIFICATION> &batch)
    {
        if (!m_sinks.count(connection)) {
            batch.clear();
            return false;
        }
        m_calling = connection;
        m_callingThread = std::this_thread::get_id();
        // This reference keeps the sink alive through the call even if it unadvises itself, which
        // drops the map's reference.
        sink->AddRef();
        lock.unlock();
        sink->OnNotify(ULONG(batch.size()), batch.data());
        sink->Release();
        lock.lock();
        m_calling = 0;
        m_callingThread = std::thread::id();
        m_changed.notify_all();
        batch.clear();
        return m_sinks.count(connection) != 0;
    }

    void Run(Db &db, uint64_t generation)
    {
        std::unique_lock lock(m_lock);
        auto current = [&] { return generation == m_generation; };
        while (current()) {
            // The predicate catches a wake or stop that came before the wait began.
            m_wake.wait_for(lock, kPollInterval, [&] { return m_woken || !current(); });
            m_woken = false;
            if (!current())
                break;
            int64_t after = m_delivered;
            lock.unlock();
            std::vector<Event> events;
            {
                devicedb::Transaction tx(db.Sql(), devicedb::Transaction::Kind::Read);
                events = Read(db, after);
            }
            if (!events.empty())
                Deliver(events);
            lock.lock();
            if (!current())
                break;
            if (!events.empty()) {
                // The position moves only after delivery, so WaitDelivered does not return early.
                // It also passes rows that no sink wanted. A full read of 256 rows, the query's
                // limit, may leave more behind, so the next round starts without waiting.
                m_delivered = events.back().seq;
                m_woken = events.size() == 256;
            }
            m_changed.notify_all();
        }
        // A detached older thread may end after a newer one, and the maximum keeps the value from
        // going back.
        m_finished = std::max(m_finished, generation);
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_wake;     // the thread waits here
    std::condition_variable m_changed;  // callers wait for delivery progress
    std::map<ULONG, Registration> m_sinks;
    ULONG m_nextConnection = 1;
    ULONG m_calling = 0;                // the sink being called, 0 for none
    std::thread::id m_callingThread;  // the thread calling it
    int64_t m_delivered = 0;
    bool m_woken = false;
    uint64_t m_generation = 0;  // of the thread that should run
    uint64_t m_finished = 0;    // highest generation whose thread has ended
    std::thread m_thread;
};

Notifier &Instance()
{
    // Never destroyed, so a thread still running at process exit does not lose the mutex it uses.
    static Notifier *notifier = new Notifier();
    return *notifier;
}

}  // namespace

HRESULT Advise(int64_t store, ULONG eventMask, LPMAPIADVISESINK sink, ULONG *connection)
{
    if (!sink || !connection)
        return E_INVALIDARG;
    *connection = 0;
    return Instance().Advise(store, eventMask, sink, connection);
}

HRESULT Unadvise(ULONG connection)
{
    return Instance().Unadvise(connection);
}

void Wake()
{
    Instance().Wake();
}

void StopAll()
{
    Instance().StopAll();
}

bool WaitDelivered(DWORD timeoutMs)
{
    return Instance().WaitDelivered(timeoutMs);
}

}  // namespace plat::mapi::notify
