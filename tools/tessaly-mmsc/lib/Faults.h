// The fault controls: the next requests of a kind answered otherwise.
#pragma once

#include <deque>
#include <mutex>
#include <optional>

#include "Mmsc.h"

namespace mmsc {

class FaultQueue {
public:
    void Add(RequestKind kind, int count, const Fault &fault);
    void Clear();
    // The first pending fault aimed at the kind (or at any kind), used up
    // by one request.
    std::optional<Fault> Take(RequestKind kind);

private:
    struct Pending {
        RequestKind kind;
        int remaining;
        Fault fault;
    };

    std::mutex m_lock;
    std::deque<Pending> m_pending;
};

}  // namespace mmsc
