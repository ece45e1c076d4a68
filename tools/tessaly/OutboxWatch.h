// Which message a send call without a user interface queued: the call does
// not name it, the store's notifications do.
#pragma once

#include <chrono>

#include "platform/holders.h"
#include "store/StoreSession.h"

class OutboxArrivals;

// A logon to the store with a watch advised on it, made before the call:
// the message created after that and then moved into the Outbox is the one
// the call queued. The store tells every process of the device of every
// arrival, so one watch at a time runs on a device: two sends at once would
// otherwise take each other's message.
class OutboxWatch {
public:
    OutboxWatch();
    ~OutboxWatch();
    OutboxWatch(const OutboxWatch &) = delete;
    OutboxWatch &operator=(const OutboxWatch &) = delete;

    // Whether this watch got its turn on the device within two minutes.
    bool HasTurn() const { return m_hasTurn; }
    bool IsWatching() const { return m_connection != 0; }
    // The key of that message, waiting up to limit for the store to report
    // its arrival; -1 when none came.
    int WaitForArrival(std::chrono::milliseconds limit);

private:
    KernelHandle m_turn;
    bool m_hasTurn = false;
    STORE_SESSION m_session{};
    OutboxArrivals *m_sink = nullptr;
    ULONG m_connection = 0;
};
