// A session: the network its operations use and the status text of its last
// operation. The transport calls one session from several threads.
#pragma once

#include <mutex>

#include "EncodedString.h"
#include "tarvik/Tarvik.h"

class Session {
public:
    Session() = default;
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Keeps 1 (GSM) or 2 (CDMA); false for any other value.
    bool SetNetwork(int network);
    int Network() const;
    // The status text of the last operation, owned by the session until its
    // next operation or close; null when the last operation left none.
    EncodedString *StatusText() const;

private:
    mutable std::mutex m_lock;
    int m_network = MM1_NETWORK_GSM;
    EncodedString *m_statusText = nullptr;
};
