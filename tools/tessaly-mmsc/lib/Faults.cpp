/*
 * Keeps the pending faults in the order they were added, under one lock, and gives a request the
 * oldest one that fits its kind.
 */
#include "Faults.h"

namespace mmsc {

void FaultQueue::Add(RequestKind kind, int count, const Fault &fault)
{
    if (count <= 0)
        return;
    std::lock_guard guard(m_lock);
    m_pending.push_back(Pending{kind, count, fault});
}

void FaultQueue::Clear()
{
    std::lock_guard guard(m_lock);
    m_pending.clear();
}

std::optional<Fault> FaultQueue::Take(RequestKind kind)
{
    std::lock_guard guard(m_lock);
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->kind != kind && it->kind != RequestKind::Any)
            continue;
        // Copied before the count drops, because erase destroys the entry. A count of 2 serves two
        // requests.
        Fault fault = it->fault;
        if (--it->remaining == 0)
            m_pending.erase(it);
        return fault;
    }
    return std::nullopt;
}

}  // namespace mmsc
